#!/usr/bin/env python3
"""Checks the list of words that two accounts of one routine's step name
apart.

Where a routine is told twice (under two names of its symbol, in the
routine's own account and in a summary of the services it gives, or as a
library's version beside the base body), the data each account names at
the same step are paired. Each pair of which one side is a data symbol
that the base library doesn't place and the other an address or another
symbol has a line in the module's step_word_pairs.txt:

    <routine> <word> <other word> : <why they are not one datum>

A word is a symbol of the module's map, a placed block and an offset
(`Block+12`), or a guest address. The check fails on a line whose routine
or words the map no longer knows, on a line without a reason, and on a
pair that is now joined (both sides name one symbol, or the address or
block field of one side is where the base library places the other), so
that the file stays exact.

    check_step_word_pairs.py --list FILE --map M --addresses BASE_FILE
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_named_addresses  # noqa: E402
import generate_module_table  # noqa: E402
import generate_symbols  # noqa: E402

LINE = re.compile(r"^(?P<routine>\S+)\s+(?P<word>\S+)\s+(?P<other>\S+)(?:\s+:\s+(?P<reason>\S.*))?$")
ADDRESS = re.compile(r"^0x[0-9A-F]{8}$")
FIELD = re.compile(r"^(?P<block>[A-Za-z_][\w:]*)\+(?P<offset>\d+)$")


def read_list(path):
    return check_named_addresses.read_lines(path, LINE, "<routine> <word> <other word> : <reason>")


def where(word, names, placed):
    """What a word stands for: ('symbol', entry) or ('address', address);
    None when the map doesn't know it."""
    if ADDRESS.match(word):
        return "address", int(word, 16)
    field = FIELD.match(word)
    if field:
        block = names.get(field["block"])
        if block is None or block["kind"] != "data" or id(block) not in placed:
            return None
        return "address", placed[id(block)] + int(field["offset"])
    entry = names.get(word)
    return ("symbol", entry) if entry is not None and entry["kind"] == "data" else None


def joined(a, b, placed):
    if a[0] == "symbol" and b[0] == "symbol":
        return a[1] is b[1]
    if a[0] == "address" and b[0] == "address":
        return a[1] == b[1]
    symbol, address = (a[1], b[1]) if a[0] == "symbol" else (b[1], a[1])
    return placed.get(id(symbol)) == address


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--addresses", required=True, help="the base library's address file")
    args = parser.parse_args()
    try:
        symbols, names = generate_symbols.parse(args.map)
        _, addresses, _ = generate_module_table.place(args.addresses, symbols, names)
    except (generate_symbols.MapError, generate_module_table.AddressError) as error:
        raise SystemExit(str(error))
    placed = {id(symbols[i]): address for i, (address, _) in addresses.items()}
    entries = read_list(args.list)
    found = []
    for number, m in entries:
        pair = f"{m['routine']}: {m['word']} and {m['other']}"
        routine = names.get(m["routine"])
        sides = [where(m["word"], names, placed), where(m["other"], names, placed)]
        if routine is None or routine["kind"] != "code":
            found.append(f"line {number}: {m['routine']} is no routine of the map")
        elif None in sides:
            unknown = m["word"] if sides[0] is None else m["other"]
            found.append(f"line {number}: {pair}: the map knows no datum {unknown}")
        elif joined(sides[0], sides[1], placed):
            found.append(f"line {number}: {pair} are one datum now; take the line off")
        elif not m["reason"]:
            found.append(f"line {number}: {pair}: join them or give the line a reason")
    return check_named_addresses.report(args.list, found, len(entries), "pairs of step words are neither joined nor explained",
                                        "pairs of step words, each with the reason they are two data")


if __name__ == "__main__":
    sys.exit(main())
