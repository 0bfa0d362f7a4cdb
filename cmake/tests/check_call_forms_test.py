#!/usr/bin/env python3
"""The check of the routines called through their one entry, on a small
image tree: what counts as a direct call, and the check's way of failing."""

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
    "objects/link.cpp": """\
        uint32_t LinkBy(GuestContext& c, uint32_t e) { return c.Call(sym::Link, e, 0u, 0u); }
        XRT_GUEST_ROUTINE(sym::Link, LinkBody);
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

    def test_refuses_a_direct_call_under_any_name_and_receiver(self):
        other = "enemies/other.cpp"
        cases = [
            ("the routine's name", other, "c.Call<uint32_t>(sym::Award, o, h, 10u);", "Award", "Award",
             "objects/award.h"),
            ("another name of its symbol", other, "c.Call(sym::AwardAlso, h, 10u);", "AwardAlso", "Award",
             "objects/award.h"),
            ("another receiver", other, "run.c().Call<uint32_t>(sym::Link, e, 1u, 2u, 3u, 4u, 5u);", "Link", "Link",
             "objects/link.cpp"),
            ("the other routine's entry file", "objects/award.h", "c.Call(sym::Link, 0u);", "Link", "Link",
             "objects/link.cpp"),
        ]
        for name, path, call, called, routine, entry in cases:
            with self.subTest(name):
                self.write(path, f"void Hit(GuestContext& c) {{\n  {call}\n}}\n")
                run = self.run_check()
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stdout.splitlines(),
                                 [f"{os.path.join(self.root, path)}:2: calls {called} directly; "
                                  f"call {routine} through its entry in {entry}"])
                if path == other:
                    os.remove(os.path.join(self.root, path))
                else:
                    self.write(path, textwrap.dedent(ENTRIES[path]))

    def test_refuses_a_listed_routine_the_map_does_not_name(self):
        self.write("call_forms.txt", LIST + "Unknown objects/x.h one form\n", root=self.folder.name)
        run = self.run_check()
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("Unknown", run.stderr)


if __name__ == "__main__":
    unittest.main()
