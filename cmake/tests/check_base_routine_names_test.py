#!/usr/bin/env python3
"""The check of the routines that the module's descriptions name as the base
build's, on a small image tree of two libraries: which body a name reaches
in the base library, directly, through another name of its symbol and at
the version a row of versions gives that library; the decisions a line
gives a name that reaches none; and the check's way of failing."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_base_routine_names.py")

MAP = """\
code Spawn      -
code Step       -
alias StepAlso  Step
code Own        -
code Sample     -
alias SampleAlso Sample
code Never      -
data Block      - 16
"""

# What each library registers, at which version of a row.
REGISTERED = """\
base Spawn
base Step 0
base Sample
common Spawn
common Step 1
common Own 1
common Sample
"""

SOURCES = {
    "effects/spawn.cpp": """\
        void SpawnBody(GuestContext& c, gp<ObjectRecord> object) {}
        XRT_GUEST_ROUTINE(sym::Spawn, SpawnBody);
        """,
    # The base library runs the row's first body, the other library the
    # second.
    "effects/step.cpp": """\
        void StepBase(GuestContext& c) {}
        void StepCommon(GuestContext& c) {}
        ORVANE_ROUTINE_VERSIONS(sym::Step, &BuildDescriptor::step, &StepBase, &StepCommon);
        """,
    # The other library's own version, which the base library doesn't have.
    "effects/own.cpp": """\
        void OwnCommon(GuestContext& c) {}
        ORVANE_ROUTINE_VERSIONS(sym::Own, &BuildDescriptor::step, kNotBuilt, &OwnCommon);
        """,
    "screens/sample.cpp": """\
        namespace sample {
        void SamplePoint(GuestContext& c) {}
        }  // namespace sample
        XRT_GUEST_ROUTINE(sym::Sample, sample::SamplePoint);
        """,
}


class BaseRoutineNamesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.folder.name, "image")
        self.names = os.path.join(self.folder.name, "names.txt")
        self.write(os.path.join(self.folder.name, "symbols.map"), MAP)
        self.write(os.path.join(self.folder.name, "registered.txt"), REGISTERED)
        for name, text in SOURCES.items():
            self.write(os.path.join(self.root, name), textwrap.dedent(text))

    def tearDown(self):
        self.folder.cleanup()

    @staticmethod
    def write(path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self, names, *options):
        self.write(self.names, "# names\n" + names)
        return subprocess.run([sys.executable, SCRIPT, "--names", self.names,
                               "--map", os.path.join(self.folder.name, "symbols.map"), "--sources", self.root,
                               "--registered", os.path.join(self.folder.name, "registered.txt"),
                               "--library", "base", *options], capture_output=True, text=True)

    def test_decides_each_name(self):
        own_missing = "base registers no routine at Own (only common registers one there)"
        cases = [
            ("a name at its own symbol", "Spawn\n",
             "Spawn: reaches the base body SpawnBody (effects/spawn.cpp:1) at its own symbol"),
            ("another name of the symbol, at the base library's version", "StepAlso\n",
             "StepAlso: reaches the base body StepBase (effects/step.cpp:1) at Step, the symbol it names in the map"),
            ("the base routine meant", "Own SampleAlso the same block and caller\n",
             "Own: the base routine meant is SampleAlso, whose base body is SamplePoint (screens/sample.cpp:2) at "
             f"Sample, the symbol it names in the map; Own itself reaches none, {own_missing}: "
             "the same block and caller"),
            ("no base routine", "Own none the base library has no routine of this role\n",
             f"Own: no base routine; it reaches none, {own_missing}: the base library has no routine of this role"),
        ]
        for name, names, decision in cases:
            with self.subTest(name):
                run = self.run_check(names)
                self.assertEqual((run.returncode, run.stdout.splitlines()[:-1]), (0, [decision]), run.stderr)

    def test_refuses_what_reaches_no_base_body_without_a_sound_decision(self):
        def no_line(name, why):
            return (f"{self.names}:3: {name} reaches no base body: {why}; give its line the base routine meant "
                    "(the one with that role, work area and callers) or none, and why")

        cases = [
            ("a version only the other library has", "Own\n",
             no_line("Own", "base registers no routine at Own (only common registers one there)")),
            ("a routine no library registers", "Never\n",
             no_line("Never", "base registers no routine at Never (no library registers one there)")),
            ("a name the map doesn't have", "Missing\n", no_line("Missing", "the map has no symbol of that name")),
            ("a data symbol", "Block\n", no_line("Block", "the map has it as a data symbol")),
            ("a base routine meant that reaches none either", "Own Never the same block\n",
             f"{self.names}:3: Own's line names Never as the base routine meant, which reaches no base body "
             "either: base registers no routine at Never (no library registers one there)"),
            ("a stale decision", "StepAlso Sample the same block\n",
             f"{self.names}:3: StepAlso reaches the base body StepBase (effects/step.cpp:1) at Step, the symbol it "
             "names in the map now; its line's decision (Sample) is stale: take it off (--update does)"),
        ]
        for name, names, failure in cases:
            with self.subTest(name):
                run = self.run_check("Spawn\n" + names)
                self.assertEqual((run.returncode, run.stderr.splitlines()), (1, [failure]))

    def test_update_takes_the_stale_decisions_off(self):
        kept = "Own none the base library has no routine of this role\n"
        run = self.run_check("Spawn none no longer true\n" + kept, "--update")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("Spawn: reaches the base body SpawnBody (effects/spawn.cpp:1) at its own symbol",
                      run.stdout.splitlines())
        with open(self.names, encoding="utf-8") as f:
            self.assertEqual(f.read(), "# names\nSpawn\n" + kept)

    def test_refuses_a_malformed_list(self):
        cases = [
            ("a decision without its reason", "Own none\n", "Own's decision none needs its reason"),
            ("a name listed twice", "Spawn\nSpawn\n", "Spawn is listed twice"),
        ]
        for name, names, error in cases:
            with self.subTest(name):
                run = self.run_check(names)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(error, run.stderr)


if __name__ == "__main__":
    unittest.main()
