#!/usr/bin/env python3
"""The check of unplaced data on small maps: the module's form with two
address files, the one-build form placed by its map, what counts as placed
or filled, and the check's two ways of failing."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "find_unplaced_data.py")

MAP = """\
code Routine   -
code Boundary  -
data Placed    - 4
data ByAlias   - 8
alias OtherName ByAlias
data Free      - 4
data Loose     - 16
"""

# The first library places Placed by its name and ByAlias by its other
# name; the second carries the first one's routines over and places none of
# the data itself.
FIRST = """\
range 0x82000000 0x1000 0x10000
Routine   0x82000100
Boundary  0x82000080
Placed    0x82008000
OtherName 0x82008010
"""
SECOND = """\
range 0x82000000 0x1000 0x10000
derive ../first/addresses.txt 8 after Boundary
"""

# An image of one build: its map places Placed itself, and its code fills
# Loose by the other name; a comment, a text and a test don't fill Free.
ONE_BUILD_MAP = """\
code Routine   0x82000100
data Placed    0x82008000 4
data Free      - 4
data Loose     - 16
alias Loose::Other Loose
"""
ONE_BUILD_CODE = {
    "game/tables.cpp": "XRT_GUEST_DATA_FILLER(::game::sym::Loose_Other, FillLoose);\n"
                       "// XRT_GUEST_DATA_FILLER(sym::Free, FillFree);\n"
                       'const char* kNote = "XRT_GUEST_DATA_FILLER(sym::Free, FillFree)";\n',
    "tests/tables_test.cpp": "XRT_GUEST_DATA_FILLER(sym::Free, FillFree);\n",
}


class UnplacedDataTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.map = self.write("module/symbols.map", MAP)
        self.addresses = [self.write("first/addresses.txt", FIRST), self.write("second/addresses.txt", SECOND)]
        self.sources = os.path.join(self.dir.name, "module")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def read(self, path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    def run_script(self, known, *options, image="module"):
        where = ["--addresses", *self.addresses] if image == "module" else []
        return subprocess.run([sys.executable, SCRIPT, "check", "--image", image, "--map", self.map,
                               "--sources", self.sources, *where, "--known", known, *options],
                              capture_output=True, text=True)

    def check_cases(self, cases, image="module"):
        """Each case's file of known entries checked: (name, file, exit code, what the output says)."""
        for name, known, code, message in cases:
            with self.subTest(name):
                result = self.run_script(self.write("known.txt", known), image=image)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stdout + result.stderr)

    def use_one_build(self):
        self.map = self.write("default/symbols.map", ONE_BUILD_MAP)
        self.sources = os.path.join(self.dir.name, "default")
        for name, text in ONE_BUILD_CODE.items():
            self.write(os.path.join("default", name), text)

    def test_check_accepts_the_exact_list_and_refuses_a_missing_or_stale_line(self):
        cases = [
            ("exact", "# what the file is\nFree no address\nLoose a table\n", 0, ""),
            ("missing", "Free no address\n", 1, "  Loose <reason>\n"),
            ("stale: placed by its own name", "Free x\nLoose y\nPlaced z\n", 1,
             "Placed is no longer in module's"),
            ("stale: placed by another name", "ByAlias x\nFree x\nLoose y\n", 1,
             "ByAlias is no longer in module's"),
            ("stale: a routine", "Free x\nLoose y\nRoutine z\n", 1, "Routine is no longer in module's"),
            ("no reason", "Free\nLoose y\n", 1, "expected '<symbol> <reason>'"),
            ("the reason still to write", "Free <reason>\nLoose y\n", 1, "Free waits for its reason"),
            ("twice", "Free x\nFree y\nLoose z\n", 1, "Free is listed twice"),
        ]
        self.check_cases(cases)

    def test_one_build_is_placed_by_its_map_and_leaves_out_what_its_code_fills(self):
        self.use_one_build()
        cases = [
            ("exact", "Free no address\n", 0, "default: every entry"),
            ("missing", "# nothing yet\n", 1, "  Free <reason>\n"),
            ("stale: placed by the map", "Free x\nPlaced y\n", 1, "Placed is no longer in default's"),
            ("stale: filled by the code", "Free x\nLoose y\n", 1, "Loose is no longer in default's"),
        ]
        self.check_cases(cases, image="default")

    def test_update_and_write_missing_mend_the_file_in_its_order(self):
        known = self.write("known.txt", "# why\nGone went\nLoose a table\n")
        reasons = self.write("reasons.txt", "# found so far\nFree no address\nPlaced not needed\n")
        result = self.run_script(known, "--update", "--write-missing", reasons)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read(known), "# why\nFree no address\nLoose a table\n")
        # A symbol that no file of reasons names keeps the check failing.
        self.write("known.txt", "Loose a table\n")
        self.write("reasons.txt", "Other x\n")
        result = self.run_script(known, "--write-missing", reasons)
        self.assertEqual(result.returncode, 1)
        self.assertIn("  Free <reason>", result.stderr)
        self.assertEqual(self.read(known), "Loose a table\n")


if __name__ == "__main__":
    unittest.main()
