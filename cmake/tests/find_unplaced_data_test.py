#!/usr/bin/env python3
"""The check of the module's unplaced data on a small map and two address
files: what counts as placed, and the check's two ways of failing."""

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


class UnplacedDataTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.map = self.write("module/symbols.map", MAP)
        self.addresses = [self.write("first/addresses.txt", FIRST), self.write("second/addresses.txt", SECOND)]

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

    def run_script(self, known, *options):
        return subprocess.run([sys.executable, SCRIPT, "check", "--map", self.map,
                               "--addresses", *self.addresses, "--known", known, *options],
                              capture_output=True, text=True)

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
        for name, known, code, message in cases:
            with self.subTest(name):
                result = self.run_script(self.write("known.txt", known))
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)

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
