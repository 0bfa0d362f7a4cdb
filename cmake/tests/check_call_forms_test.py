#!/usr/bin/env python3
"""The check of the routines whose arguments differ between libraries, on a
small image tree: which bodies' parameter lists differ, what counts as a
direct call, and the check's way of failing."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_call_forms.py")

MAP = """\
code Award      -
alias AwardAlso Award
code Link       -
code Free       -
code Spread     -
alias SpreadAlso Spread
code Pick       -
"""

LIST = """\
# routine, entry, forms
Award objects/award.h the first library: (hit, points); the others: (object, hit, points)
Link objects/link.cpp three words in the first library, six in the others
"""

# The entries, and code that uses the listed routines without calling them
# past their entries.
ENTRIES = {
    "objects/award.h": """\
        template <typename H>
        uint32_t AwardBy(GuestContext& c, uint32_t o, H h, uint32_t p) {
          if (Build().short_award) return c.Call<uint32_t>(sym::Award, h, p);
          return c.Call<uint32_t>(sym::Award, o, h, p);
        }
        """,
    "objects/award_bodies.cpp": """\
        uint32_t AwardLong(GuestContext& c, uint32_t o, gp<Hit> h, uint32_t p) { return p; }
        uint32_t AwardShort(GuestContext& c, gp<Hit> h, uint32_t p) { return p; }
        ORVANE_ROUTINE_VERSIONS(sym::Award, &BuildDescriptor::award, &AwardLong, &AwardShort, kNotBuilt);
        """,
    "objects/award_bodies.h": """\
        uint32_t AwardLong(GuestContext& c, uint32_t o, gp<Hit> h, uint32_t p);
        uint32_t AwardShort(GuestContext& c, gp<Hit> h, uint32_t p);
        """,
    "objects/link.h": "uint32_t LinkBody(GuestContext& c, uint32_t e, uint32_t a, uint32_t b);\n",
    "objects/link.cpp": """\
        uint32_t LinkBody(GuestContext& c, uint32_t e, uint32_t a, uint32_t b) { return e; }
        uint32_t LinkBy(GuestContext& c, uint32_t e) { return c.Call(sym::Link, e, 0u, 0u); }
        uint32_t LinkAgain(GuestContext& c, uint32_t e) { return LinkBody(c, e, 0u, 0u); }
        XRT_GUEST_ROUTINE(sym::Link, LinkBody);
        """,
    # The bodies of one routine that take one list, however it is written.
    "objects/spread.cpp": """\
        #define ORVANE_SPREAD_VERSIONS(symbol, common) \\
          ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::spread, kNotBuilt, &common)
        namespace spread {
        uint32_t SpreadBase(GuestContext& c, const gp<Record>& record, int32_t step = 1) { return 0; }
        }  // namespace spread
        uint32_t SpreadCommon(GuestContext&, gp<Record> r, int32_t s, uint32_t) { return 0; }
        XRT_GUEST_ROUTINE(sym::SpreadAlso, spread::SpreadBase);
        ORVANE_SPREAD_VERSIONS(sym::Spread, SpreadCommon);
        """,
    # An entry that runs the version RunVersion picks: its versions are the
    # routine's bodies.
    "objects/pick.cpp": """\
        uint32_t PickBase(GuestContext& c, uint32_t a, uint32_t b) { return a + b; }
        uint32_t PickCommon(GuestContext& c, uint32_t a, uint32_t b) { return a - b; }
        uint32_t Pick(GuestContext& c, uint32_t a, uint32_t b) {
          return RunVersion<&PickBase, &PickCommon>(Build().pick, c, a, b);
        }
        XRT_GUEST_ROUTINE(sym::Pick, Pick);
        """,
    # Two functions of one name: the registration means one of them.
    "enemies/free.cpp": """\
        uint32_t FreeBody(GuestContext& c, uint32_t o) { return o; }
        XRT_GUEST_ROUTINE(sym::Free, FreeBody);
        """,
    "enemies/free.h": "uint32_t FreeBody(GuestContext& c, uint32_t o);\n",
    "screens/free.cpp": """\
        #include "enemies/free.h"
        uint32_t FreeBody(GuestContext& c, uint32_t o, uint32_t p) { return p; }
        """,
    "enemies/unit.cpp": """\
        // c.Call(sym::Award, object, hit, 10);  a comment
        void Kill(GuestContext& c, uint32_t o, uint32_t h) {
          AwardBy(c, o, h, 10);
          LinkBy(c, o);
          c.Call(sym::Free, o);
          Log("c.Call(sym::Award, o)");
          entry->handler = c.Address(sym::Link);
        }
        """,
    "tests/unit_test.cpp": """\
        void Test(GuestContext& c) { c.Call(sym::Award, 1u, 2u, 3u); }
        """,
}


class CallFormsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.folder.name, "image")
        self.write("symbols.map", MAP, root=self.folder.name)
        self.write("call_forms.txt", LIST, root=self.folder.name)
        for name, text in ENTRIES.items():
            self.write(name, textwrap.dedent(text))

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text, root=None):
        path = os.path.join(root or self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self):
        return subprocess.run([sys.executable, SCRIPT, "--list", os.path.join(self.folder.name, "call_forms.txt"),
                               "--map", os.path.join(self.folder.name, "symbols.map"), "--sources", self.root],
                              capture_output=True, text=True)

    def test_accepts_calls_through_the_entries_only(self):
        run = self.run_check()
        self.assertEqual((run.returncode, run.stdout), (0, ""), run.stderr)

    def test_refuses_a_call_past_the_entry_under_any_name_and_receiver(self):
        # Through the dispatcher by any name of the symbol, or as a plain
        # call of one of its bodies, which runs that body whatever the library
        # registers at the symbol; the entry's file may call either.
        other = "enemies/other.cpp"

        def through(called, routine, entry):
            return f"calls {called} directly; call {routine} through its entry in {entry}"

        def plain(body, routine, entry):
            return f"calls {body}, a body of {routine}, by its name; call {routine} through its entry in {entry}"

        cases = [
            ("the routine's name", other, "c.Call<uint32_t>(sym::Award, o, h, 10u);",
             through("Award", "Award", "objects/award.h")),
            ("another name of its symbol", other, "c.Call(sym::AwardAlso, h, 10u);",
             through("AwardAlso", "Award", "objects/award.h")),
            ("another receiver", other, "run.c().Call<uint32_t>(sym::Link, e, 1u, 2u, 3u, 4u, 5u);",
             through("Link", "Link", "objects/link.cpp")),
            ("the other routine's entry file", "objects/award.h", "c.Call(sym::Link, 0u);",
             through("Link", "Link", "objects/link.cpp")),
            ("a target that picks among symbols", other, "c.Call(kind ? sym::Free : sym::AwardAlso, h, 10u);",
             through("AwardAlso", "Award", "objects/award.h")),
            ("a version's body", other, "AwardShort(c, h, 10u);", plain("AwardShort", "Award", "objects/award.h")),
            ("a body with its namespace", other, "::orvane::AwardLong(c, o, h, 10u);",
             plain("AwardLong", "Award", "objects/award.h")),
            ("a body handed on", other, "RunVersion<&AwardLong, &AwardLong>(v, c, o, h, 1u);",
             plain("AwardLong", "Award", "objects/award.h")),
            ("the body of a plain registration", other, "LinkBody(c, e, 1u, 2u);",
             plain("LinkBody", "Link", "objects/link.cpp")),
        ]
        for name, path, call, message in cases:
            with self.subTest(name):
                self.write(path, f"void Hit(GuestContext& c) {{\n  {call}\n}}\n")
                run = self.run_check()
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stdout.splitlines(), [f"{os.path.join(self.root, path)}:2: {message}"])
                if path == other:
                    os.remove(os.path.join(self.root, path))
                else:
                    self.write(path, textwrap.dedent(ENTRIES[path]))

    def test_refuses_a_routine_whose_bodies_take_other_parameters_without_a_line(self):
        # Each row rewrites one body: Spread's common body (objects/spread.cpp)
        # or Pick's common version (objects/pick.cpp).
        spread_common = "uint32_t SpreadCommon(GuestContext&, gp<Record> r, int32_t s, uint32_t) { return 0; }"

        def spread(parameters, types):
            return ("objects/spread.cpp", 4, "Spread", spread_common,
                    f"uint32_t SpreadCommon(GuestContext&, {parameters}) {{ return 0; }}",
                    f"SpreadBase at objects/spread.cpp:4 takes (gp<Record>, int32_t); "
                    f"SpreadCommon at objects/spread.cpp:6 takes ({types})")

        cases = [
            ("another count",) + spread("gp<Record> r", "gp<Record>"),
            ("another type",) + spread("uint32_t r, int32_t s", "uint32_t, int32_t"),
            ("another order",) + spread("int32_t s, gp<Record> r", "int32_t, gp<Record>"),
            ("a word one body leaves unread",) + spread("gp<Record> r, int32_t", "gp<Record>"),
            ("a version RunVersion picks", "objects/pick.cpp", 1, "Pick",
             "uint32_t PickCommon(GuestContext& c, uint32_t a, uint32_t b) { return a - b; }",
             "uint32_t PickCommon(GuestContext& c, uint32_t a, uint32_t) { return a; }",
             "PickBase at objects/pick.cpp:1 takes (uint32_t, uint32_t); "
             "PickCommon at objects/pick.cpp:2 takes (uint32_t)"),
        ]
        for name, path, line, routine, body, other, forms in cases:
            with self.subTest(name):
                self.write(path, textwrap.dedent(ENTRIES[path]).replace(body, other))
                run = self.run_check()
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stdout.splitlines(),
                                 [f"{os.path.join(self.root, path)}:{line}: {routine}'s bodies take different "
                                  f"parameters, {forms}; give it a line in "
                                  f"{os.path.join(self.folder.name, 'call_forms.txt')} and an entry"])
                # With its line it passes, also under another of its names.
                listed = {"Spread": "SpreadAlso"}.get(routine, routine)
                self.write("call_forms.txt", LIST + f"{listed} - started as a task, never called\n",
                           root=self.folder.name)
                self.assertEqual(self.run_check().returncode, 0)
                self.write("call_forms.txt", LIST, root=self.folder.name)
                self.write(path, textwrap.dedent(ENTRIES[path]))

    def test_refuses_any_call_of_a_routine_listed_without_an_entry(self):
        self.write("call_forms.txt", LIST + "Spread - started as a task, never called\n", root=self.folder.name)
        self.assertEqual(self.run_check().returncode, 0)
        self.write("enemies/other.cpp", "void Hit(GuestContext& c) {\n  c.Call(sym::Spread, 1u);\n}\n")
        run = self.run_check()
        self.assertEqual((run.returncode, run.stdout.splitlines()),
                         (1, [f"{os.path.join(self.root, 'enemies/other.cpp')}:2: calls Spread directly; Spread has "
                              f"no entry: give it one in {os.path.join(self.folder.name, 'call_forms.txt')}"]))

    def test_refuses_a_listed_routine_the_map_does_not_name(self):
        self.write("call_forms.txt", LIST + "Unknown objects/x.h one form\n", root=self.folder.name)
        run = self.run_check()
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("Unknown", run.stderr)


if __name__ == "__main__":
    unittest.main()
