#!/usr/bin/env python3
"""Checks that the routines whose arguments differ between libraries are
called through their one entry only.

A routine of the module libraries may take other arguments in one library
than in another (another count, order or record). Each such routine has one
entry that takes what every form needs and passes the library's form; the
list of them (routine, the file of its entry, the forms) is a data file of
the image. Code that calls a listed routine through the dispatcher by its
symbol (`c.Call(sym::Name, ...)`, any receiver, any result type), or by
another name of its symbol in the map, anywhere but in its entry's file,
passes one form in every library; the check lists each such call with its
file and line and fails. Registrations and addresses taken are no calls.
Comments and literals don't count; the test folders are not read.

    check_call_forms.py --list FILE --map M --sources DIR
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_unreached_calls  # noqa: E402
import generate_symbols  # noqa: E402

# A call through the dispatcher by symbol: `.Call(sym::X`, `.Call<uint32_t>(sym::X`.
DIRECT_CALL = re.compile(r"\.Call\s*(?:<[^<>;{}()]*>\s*)?\(\s*sym::([A-Za-z_]\w*)\b")


def read_list(path):
    """The listed routines: name -> the entry's file, relative to the image's
    folder. Lines: `<routine> <entry file> <forms in words>`; '#' comments."""
    routines = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                raise SystemExit(f"{path}:{number}: expected '<routine> <entry file> <forms>'")
            routines[fields[0]] = fields[1]
    return routines


def direct_calls(routines, names, root):
    """(file, line, name, routine) for each call of a listed routine, under
    any of its names, outside its entry's file."""
    routine_of = {name: entry["name"] for name, entry in names.items() if entry["name"] in routines}
    found = []
    for path in find_unreached_calls.source_files([root]):
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        with open(path, encoding="utf-8") as f:
            text = find_unreached_calls.strip_comments_and_literals(f.read())
        for match in DIRECT_CALL.finditer(text):
            routine = routine_of.get(match.group(1))
            if routine is None or routines[routine] == relative:
                continue
            found.append((relative, text.count("\n", 0, match.start()) + 1, match.group(1), routine))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--sources", required=True)
    args = parser.parse_args()
    routines = read_list(args.list)
    _, names = generate_symbols.parse(args.map)
    unknown = sorted(r for r in routines if r not in names)
    if unknown:
        raise SystemExit(f"{args.list}: not in {args.map}: {', '.join(unknown)}")
    found = direct_calls(routines, names, args.sources)
    for relative, line, name, routine in found:
        print(f"{os.path.join(args.sources, relative)}:{line}: calls {name} directly; "
              f"call {routine} through its entry in {routines[routine]}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
