#!/usr/bin/env python3
"""The unreached-call lists on a small image tree: what counts as a reach,
and the check's two ways of failing."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "find_unreached_calls.py")

MAP = """\
code Called          -
code Commented       -
code Quoted          -
code Registered      -
code MacroRegistered -
code MacroCalled     -
code TestOnly        -
code FirstVersion    -
code FirstOnlyCallee -
code Named           -
alias OtherName Named
data Table - 4
"""

SOURCE = """\
#define REGISTER_AT(symbol, body) XRT_GUEST_ROUTINE(symbol, body)
#define CALL_IT(c) (c).Call(sym::MacroCalled, \\
                           1)
namespace image {
void Run(GuestContext& c) {
  c.Call(sym::Called);      // sym::Commented is only named here
  Log("sym::Quoted");
  c.Call(sym::OtherName);
  CALL_IT(c);
  c.Data<uint32_t>(sym::Table);
}
namespace versions {
template <typename T>
void First(GuestContext& c) { if (true) { c.Call(sym::FirstOnlyCallee); } }
}  // namespace versions
XRT_GUEST_ROUTINE(sym::Registered, Run);
REGISTER_AT(sym::MacroRegistered, Run);
ORVANE_ROUTINE_VERSIONS(sym::FirstVersion, &BuildDescriptor::first_version, &versions::First<int>, kNotBuilt);
}  // namespace image
"""


class UnreachedCallsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.write("image/symbols.map", MAP)
        self.write("image/code/run.cpp", SOURCE)
        self.write("image/tests/run_test.cpp", "void T(GuestContext& c) { c.Call(sym::TestOnly); }\n")
        self.write("registered.txt", "first Called\nfirst Registered\nfirst FirstVersion\nsecond Called\nsecond Registered\n")
        self.lists = [os.path.join(self.root, "first.txt"), os.path.join(self.root, "second.txt")]

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, *args, "--image", "image", "--libraries", "first,second",
                               "--lists", *self.lists], capture_output=True, text=True)

    def listed(self, path):
        with open(path, encoding="utf-8") as f:
            return {line.split()[0] for line in f if line.strip() and not line.startswith("#")}

    def make_lists(self):
        result = self.run_script("list", "--map", os.path.join(self.root, "image/symbols.map"),
                                 "--sources", os.path.join(self.root, "image"),
                                 "--registered", os.path.join(self.root, "registered.txt"))
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_lists_only_code_reached_outside_registrations_tests_comments_and_literals(self):
        result = self.make_lists()
        # An alias is listed under the name the map defines; a macro's call is
        # a reach, a macro's registration is not; data is no call; a version's
        # body reaches its callee only in the library that registers it.
        self.assertEqual(self.listed(self.lists[0]), {"MacroCalled", "Named", "FirstOnlyCallee"})
        self.assertEqual(self.listed(self.lists[1]), {"MacroCalled", "Named"})
        self.assertIn("first 3, second 2", result.stdout)
        with open(self.lists[0], encoding="utf-8") as f:
            self.assertRegex(f.read(), r"(?m)^FirstOnlyCallee \S*image/code/run\.cpp$")

    def test_check_accepts_the_exact_list_and_refuses_a_missing_or_stale_entry(self):
        self.make_lists()
        cases = [
            ("exact", "MacroCalled * not described\nNamed * not described\nFirstOnlyCallee first not here\n", 0, ""),
            ("missing", "MacroCalled * not described\nNamed * not described\n", 1,
             "the call of FirstOnlyCallee reaches no routine"),
            ("stale", "MacroCalled * x\nNamed * x\nFirstOnlyCallee * x\n", 1,
             "FirstOnlyCallee is no longer unreached in second"),
            ("no reason", "MacroCalled *\nNamed * x\nFirstOnlyCallee first x\n", 1, "expected '<symbol> <libraries>"),
            ("unknown library", "MacroCalled * x\nNamed * x\nFirstOnlyCallee third x\n", 1, "unknown library 'third'"),
        ]
        for name, known, code, message in cases:
            with self.subTest(name):
                result = self.run_script("check", "--known", self.write("known.txt", known))
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
