#!/usr/bin/env python3
"""The check of the named addresses on two small libraries: which pairs hold
by their placement, which need a note, and the notes it refuses."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_named_addresses.py")

MAP = """\
code Spawn      -
alias SpawnParticle Spawn
code Shade      -
data SpawnBlock - 24
alias CreationWords SpawnBlock
data Counter    - 4
data Loose      - 4
data Record     - 64
"""

BASE = """\
range 0x88080000 0x10000 0x800000
Spawn       0x88081000
Shade       0x88082000
SpawnBlock  0x88400000
Counter     0x88400100
Record      0x883FFFF0
"""

# The second library moves the routines after Spawn and places its data on
# its own.
OTHER = """\
range 0x88080000 0x10000 0x800000
derive ../base/addresses.txt -16 after Spawn
SpawnBlock  0x88300000
"""

VIEW = """\
struct CreationWords {
  be<int32_t> x;
  be<uint32_t> value;
  be<int32_t> y;  // +8
};
namespace RecordOffsets {
constexpr uint32_t kFlags = 40;
}
inline constexpr uint32_t kCounterWord = 0;
enum SpawnWord : uint32_t { kSpawnX, kSpawnValue, kSpawnY };
"""


class NamedAddressesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.write("symbols.map", MAP)
        self.write("base/addresses.txt", BASE)
        self.write("other/addresses.txt", OTHER)
        self.write("code/creation_words.h", VIEW)

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def check(self, *lines):
        self.write("named_addresses.txt", "# library address name\n" + "".join(line + "\n" for line in lines))
        f = self.folder.name
        run = subprocess.run([sys.executable, SCRIPT, "--list", f"{f}/named_addresses.txt", "--map", f"{f}/symbols.map",
                              "--addresses", f"{f}/base/addresses.txt", f"{f}/other/addresses.txt",
                              "--sources", f"{f}/code"], capture_output=True, text=True)
        return run.returncode, run.stdout

    def test_pairs_that_hold(self):
        cases = [
            ("by its name", "base 0x88081000 Spawn"),
            ("by an alias", "base 0x88081000 SpawnParticle"),
            ("derived routine", "other 0x88081FF0 Shade"),
            ("address alone", "base 0x88400100 -"),
            ("field of a block's view", "base 0x88400008 SpawnY in SpawnBlock+8 CreationWords::y"),
            ("a block by its alias", "other 0x88300004 - in CreationWords+4 CreationWords::value"),
            ("a view's first field", "base 0x88400000 SpawnX in SpawnBlock+0 CreationWords::x"),
            ("a block inside a larger one", "base 0x88400008 - in SpawnBlock+8 CreationWords::y"),
            ("an element of an array of views", "base 0x88400008 - in Record+24 CreationWords[1]::x"),
            ("a named offset", "base 0x88400018 - in Record+40 RecordOffsets::kFlags"),
            ("the block by a named word index", "base 0x88400004 - in SpawnBlock+4 SpawnBlock::kCounterWord"),
            ("an enumeration of word numbers", "base 0x88400008 - in SpawnBlock+8 SpawnWord::kSpawnY"),
            ("a reason", "base 0x88081010 - : a branch target inside Spawn"),
            ("unplaced data with a reason", "base 0x88400200 Loose : no code reads it"),
        ]
        for what, line in cases:
            with self.subTest(what):
                code, out = self.check(line)
                self.assertEqual(code, 0, out)

    def test_pairs_that_fail(self):
        cases = [
            ("unplaced without a reason", "base 0x88400200 Loose", "is not placed"),
            ("another library's address", "other 0x88082000 Shade", "is not placed"),
            ("another symbol at the address", "base 0x88082000 Spawn", "the address holds Shade"),
            ("a name the map lacks", "base 0x88082000 ShadeRoutine", "alias the name"),
            ("placed, with a stale reason", "base 0x88081000 Spawn : not built", "take its note off"),
            ("inside a block, no note", "base 0x88400008 SpawnY", "lies in SpawnBlock+8"),
            ("wrong offset", "base 0x88400008 - in SpawnBlock+4 CreationWords::value", "not +4"),
            ("wrong block", "base 0x88400008 - in Counter+8 CreationWords::y", "not in Counter"),
            ("no such field", "base 0x88400008 - in SpawnBlock+8 CreationWords::z", "no view"),
            ("another block's word index", "base 0x88400004 - in SpawnBlock+4 Counter::kCounterWord", "no view"),
            ("no such library", "gone 0x88081000 Spawn", "no address file"),
        ]
        for what, line, message in cases:
            with self.subTest(what):
                code, out = self.check(line)
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def test_a_pair_listed_twice_is_refused(self):
        code, out = self.check("base 0x88081000 Spawn", "base 0x88081000 Spawn")
        self.assertNotEqual(code, 0)


if __name__ == "__main__":
    unittest.main()
