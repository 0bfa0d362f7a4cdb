#!/usr/bin/env python3
"""The check of the step words that two accounts of a routine name apart, on
a small map: what stays listed, and what it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_step_word_pairs.py")

MAP = """\
code Enter      -
data ModeWord   - 4
data VetoWord   - 4
alias HoldWord VetoWord
data Block      - 16
data Loose      - 4
"""

ADDRESSES = """\
range 0x88080000 0x10000 0x800000
Enter     0x88081000
VetoWord  0x88400000
Block     0x88400100
"""


class StepWordPairsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        for name, text in (("symbols.map", MAP), ("base/addresses.txt", ADDRESSES)):
            path = os.path.join(self.folder.name, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.folder.cleanup()

    def check(self, line):
        f = self.folder.name
        with open(f"{f}/step_word_pairs.txt", "w", encoding="utf-8") as out:
            out.write("# routine word other : reason\n" + line + "\n")
        run = subprocess.run([sys.executable, SCRIPT, "--list", f"{f}/step_word_pairs.txt", "--map", f"{f}/symbols.map",
                              "--addresses", f"{f}/base/addresses.txt"], capture_output=True, text=True)
        return run.returncode, run.stdout

    def test_lines(self):
        cases = [
            ("two data, with a reason", "Enter ModeWord VetoWord : the mode and the veto are two words", 0, ""),
            ("an address, with a reason", "Enter Loose 0x88400200 : another datum", 0, ""),
            ("no reason", "Enter ModeWord 0x88400000", 1, "join them or give the line a reason"),
            ("one symbol by an alias", "Enter HoldWord VetoWord : two words", 1, "one datum now"),
            ("the symbol's own address", "Enter VetoWord 0x88400000 : two words", 1, "one datum now"),
            ("a block field at the address", "Enter Block+4 0x88400104 : two words", 1, "one datum now"),
            ("a word the map lacks", "Enter GoneWord VetoWord : two words", 1, "knows no datum GoneWord"),
            ("no routine", "Missing ModeWord VetoWord : two words", 1, "no routine"),
        ]
        for what, line, code, message in cases:
            with self.subTest(what):
                got, out = self.check(line)
                self.assertEqual(got, code, out)
                self.assertIn(message, out)


if __name__ == "__main__":
    unittest.main()
