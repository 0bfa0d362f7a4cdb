#!/usr/bin/env python3
"""Checks the list of the module's data symbols that no library places.

A data symbol of the module's map that no library's address file places
(by its own name or by one of its aliases) lives in the project's data
area in every library, with storage of its own. Each such symbol has a line
in the file of known entries, `<symbol> <reason>`, the reason saying what
the block is and why no placed block and no other symbol is it. The check
keeps that file exact both ways: a symbol that no address places and that
the file lacks fails it, and so does a line whose symbol an address now
places or the map no longer holds as a data symbol.

    find_unplaced_data.py check --map M --addresses FILE1 FILE2..
        --known FILE [--update] [--write-missing REASONS..]
    --update takes the stale lines off the file; --write-missing adds the
    missing symbols that the files of reasons (lines `<symbol> <reason>`,
    '#' comments) give a reason for, in the file's order.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_unreached_calls  # noqa: E402
import generate_module_table  # noqa: E402
import generate_symbols  # noqa: E402

IMAGE = "module"
# Where the entries come from, as the check's messages name it.
SOURCE = "data symbols that no address places"


def unplaced_data(map_path, address_paths):
    """The names of the map's data symbols that none of the address files places, in map order."""
    symbols, names = generate_symbols.parse(map_path)
    placed = set()
    for path in address_paths:
        _, addresses, _ = generate_module_table.place(path, symbols, names)
        placed.update(addresses)
    return [s["name"] for i, s in enumerate(symbols) if s["kind"] == "data" and i not in placed]


def check(args):
    reasons = {}
    for path in args.write_missing or ():
        reasons.update(find_unreached_calls.read_unreached(path))
    found = {(name, IMAGE): reasons.get(name, "").strip()
             for name in unplaced_data(args.map, args.addresses)}
    find_unreached_calls.compare_known(IMAGE, [IMAGE], args.known, found, {IMAGE: SOURCE}, args.update)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="job", required=True)
    p = sub.add_parser("check")
    p.add_argument("--map", required=True)
    p.add_argument("--addresses", required=True, nargs="+", help="every library's address file")
    p.add_argument("--known", required=True)
    p.add_argument("--update", action="store_true", help="take the lines the check no longer finds off the file")
    p.add_argument("--write-missing", nargs="+", metavar="REASONS",
                   help="add the missing symbols that these files give a reason for")
    args = parser.parse_args()
    try:
        check(args)
    except (generate_symbols.MapError, generate_module_table.AddressError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
