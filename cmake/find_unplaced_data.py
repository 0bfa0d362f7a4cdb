#!/usr/bin/env python3
"""Checks the list of an image's data symbols that nothing places or fills.

An image's data symbol that has no address lives in the image's data area,
in room of its own that binding the image zeroes. For the module code,
shared by the gameplay libraries, a symbol has an address where a
library's address file places it (by its own name or by one of its
aliases); for an image of one build (the main image), where its map gives
it one. A symbol that a filler of the image's code
(`XRT_GUEST_DATA_FILLER(sym::X, ..)`, outside the test folders) writes
when the image is bound is not left at zero, and is not listed either.
Each other symbol without an address has a line in the file of known
entries, `<symbol> <reason>`, the reason saying what the block is and what
its zero room means. The check keeps that file exact both ways: a symbol
that the check finds and that the file lacks fails it, and so does a line
whose symbol is now placed or filled, or that the map no longer holds as
a data symbol.

    find_unplaced_data.py check --image NAME --map M --sources DIR..
        [--addresses FILE1 FILE2..] --known FILE [--update]
        [--write-missing REASONS..]
    --addresses gives the libraries' address files of the module code;
    without it, the map's own addresses place the symbols. --update takes
    the stale lines off the file; --write-missing adds the missing symbols
    that the files of reasons (lines `<symbol> <reason>`, '#' comments) give
    a reason for, in the file's order.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_unreached_calls  # noqa: E402
import generate_module_table  # noqa: E402
import generate_symbols  # noqa: E402

# Where the entries come from, as the check's messages name it.
SOURCE = "data symbols that nothing places or fills"
# A filler's registration, by the identifier of its symbol's handle.
FILLER = re.compile(r"\bXRT_GUEST_DATA_FILLER\s*\(\s*(?:[\w:]*::)?sym::([A-Za-z_]\w*)")


def filled_identifiers(roots):
    """The handles' identifiers of the symbols that the code's fillers write
    (comments, literals and the test folders left out)."""
    filled = set()
    for path in find_unreached_calls.source_files(roots):
        with open(path, encoding="utf-8") as f:
            code, _ = find_unreached_calls.split_directives(find_unreached_calls.strip_comments_and_literals(f.read()))
        filled.update(FILLER.findall(code))
    return filled


def unplaced_data(map_path, address_paths, source_roots):
    """The names of the map's data symbols that have no address (by the
    address files where there are any, else by the map) and that no filler
    writes, in map order."""
    symbols, names = generate_symbols.parse(map_path)
    if address_paths:
        placed = set()
        for path in address_paths:
            _, addresses, _ = generate_module_table.place(path, symbols, names)
            placed.update(addresses)
    else:
        placed = {i for i, s in enumerate(symbols) if s["address"]}
    filled_ids = filled_identifiers(source_roots)
    filled = {id(entry) for name, entry in names.items() if generate_symbols.identifier(name) in filled_ids}
    return [s["name"] for i, s in enumerate(symbols)
            if s["kind"] == "data" and i not in placed and id(s) not in filled]


def check(args):
    reasons = {}
    for path in args.write_missing or ():
        reasons.update(find_unreached_calls.read_unreached(path))
    found = {(name, args.image): reasons.get(name, "").strip()
             for name in unplaced_data(args.map, args.addresses, args.sources)}
    find_unreached_calls.compare_known(args.image, [args.image], args.known, found, {args.image: SOURCE},
                                       args.update)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="job", required=True)
    p = sub.add_parser("check")
    p.add_argument("--image", required=True, help="the image's name, as the messages give it")
    p.add_argument("--map", required=True)
    p.add_argument("--sources", required=True, nargs="+", help="the image's code, where its fillers stand")
    p.add_argument("--addresses", nargs="+",
                   help="every library's address file (the module code); without them the map places")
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
