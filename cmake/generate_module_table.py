#!/usr/bin/env python3
"""Turns a module library's address file into its symbol table.

All eight module libraries are built from one body of code, written against
one symbol map (code and data names, no addresses). Each library has an
address file that places the names its module image has at known guest
addresses; this script gives the library its symbol table (the map's symbols
in the map's order, with the library's addresses), lists the routines whose
address is not known, and prints how many are known and missing.

Address file lines (blank lines and '#' comments are ignored):
    range <code base> <code size> <image size>
    stubs                      the import stubs (the map's '__imp__' routines, in
                               map order): 16 bytes each without a gap, ending
                               48 bytes before the end of the code range
    derive <file> <shift> after <name>
                               the routine addresses of another library's
                               file; those above the address of <name> there
                               move by <shift> bytes (a library whose routines
                               from one point on lie that much lower or higher)
    <name> <address>           one symbol's address

A derivation needs the boundary's address: without it, the other file's
addresses can't be carried over and stay unknown.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_symbols  # noqa: E402

STUB_SIZE = 16
STUB_TAIL = 48
STUB_PREFIX = "__imp__"


class AddressError(Exception):
    pass


def read_address_file(path):
    """Returns (range or None, stubs flag, explicit {name: (address, where)}, derivations)."""
    code_range = None
    stubs = False
    explicit = {}
    derivations = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{number}"
            fields = line.split()
            if fields[0] == "range":
                if len(fields) != 4:
                    raise AddressError(f"{where}: expected 'range <code base> <code size> <image size>'")
                code_range = tuple(int(v, 16) for v in fields[1:])
            elif fields[0] == "stubs":
                stubs = True
            elif fields[0] == "derive":
                if len(fields) != 5 or fields[3] != "after":
                    raise AddressError(f"{where}: expected 'derive <file> <shift> after <name>'")
                other = os.path.join(os.path.dirname(path), fields[1])
                derivations.append((other, int(fields[2], 0), fields[4], where))
            else:
                if len(fields) != 2:
                    raise AddressError(f"{where}: expected '<name> <address>'")
                if fields[0] in explicit:
                    raise AddressError(f"{where}: '{fields[0]}' is placed twice")
                explicit[fields[0]] = (int(fields[1], 16), where)
    return code_range, stubs, explicit, derivations


def place(path, symbols, names):
    code_range, stubs, explicit, derivations = read_address_file(path)
    if code_range is None:
        raise AddressError(f"{path}: no 'range' line")
    code_base, code_size, image_size = code_range
    image_base = code_base & 0xFF000000
    addresses = {}  # symbol index -> (address, how)
    index = {id(s): i for i, s in enumerate(symbols)}

    def put(name, address, how):
        if name not in names:
            raise AddressError(f"{how}: '{name}' is not in the module's symbol map")
        entry = names[name]
        i = index[id(entry)]
        if i in addresses and addresses[i][0] != address:
            raise AddressError(f"{how}: '{name}' is placed at {address:08X} and at "
                               f"{addresses[i][0]:08X} ({addresses[i][1]})")
        addresses[i] = (address, how)

    unresolved = []
    for other, shift, boundary, where in derivations:
        _, _, other_explicit, _ = read_address_file(other)
        if boundary not in other_explicit:
            unresolved.append(f"{os.path.basename(os.path.dirname(other))}: the address of '{boundary}' is not known")
            continue
        limit = other_explicit[boundary][0]
        for name, (address, _) in other_explicit.items():
            # Only routines move; the image's data keeps its place.
            if name in names and names[name]["kind"] == "code":
                put(name, address + shift if address > limit else address, where)
    for name, (address, where) in explicit.items():
        put(name, address, where)
    if stubs:
        stub_names = [s["name"] for s in symbols
                      if s["kind"] == "code" and s["name"].startswith(STUB_PREFIX)]
        first = code_base + code_size - STUB_TAIL - STUB_SIZE * len(stub_names)
        for k, name in enumerate(stub_names):
            put(name, first + STUB_SIZE * k, f"{path}: stubs")

    # Checks of the placement.
    by_address = {}
    for i, (address, how) in addresses.items():
        s = symbols[i]
        if s["kind"] == "code":
            if address % 4 or not code_base <= address < code_base + code_size:
                raise AddressError(f"{how}: routine '{s['name']}' at {address:08X} is not an "
                                   f"instruction of the code range {code_base:08X}+{code_size:X}")
        elif not image_base <= address < image_base + image_size:
            raise AddressError(f"{how}: '{s['name']}' at {address:08X} lies outside the image")
        if address in by_address:
            raise AddressError(f"{how}: {address:08X} holds both '{symbols[by_address[address]]['name']}'"
                               f" and '{s['name']}'")
        by_address[address] = i
    return code_range, addresses, unresolved


def generate(args):
    symbols, names = generate_symbols.parse(args.map)
    for s in symbols:
        if s["address"]:
            raise AddressError(f"{s['where']}: the module map holds names only; "
                               f"'{s['name']}' is placed in the libraries' address files")
    code_range, addresses, unresolved = place(args.addresses, symbols, names)

    ns = args.namespace
    source = ["// Generated from the library's address file; do not edit.",
              f'#include "{args.header_name}"', "", f"namespace {ns} {{", "",
              "const ::xrt::kit::SymbolInfo kSymbols[] = {"]
    for i, s in enumerate(symbols):
        kind = "kCode" if s["kind"] == "code" else "kData"
        address = addresses.get(i, (0, None))[0]
        source.append(f'    {{"{s["name"]}", ::xrt::kit::SymbolKind::{kind}, '
                      f'0x{address:08X}u, {s["size"]}u}},')
    source += ["};", f"const size_t kSymbolCount = {len(symbols)};", ""]
    source += generate_symbols.alias_table(symbols, names) + ["}", ""]
    generate_symbols.write_if_changed(args.source, "\n".join(source))

    routines = [i for i, s in enumerate(symbols) if s["kind"] == "code"]
    missing = [symbols[i]["name"] for i in routines if i not in addresses]
    data = [i for i, s in enumerate(symbols) if s["kind"] == "data"]
    missing_data = [symbols[i]["name"] for i in data if i not in addresses]
    lines = [f"# {args.library}: routines and data without a known guest address.",
             "# They are built and reachable through their symbols at addresses of the",
             "# dispatcher's own range (routines) or the library's data block (data).", ""]
    lines += [f"# {note}" for note in unresolved]
    lines += [f"code {name}" for name in missing] + [f"data {name}" for name in missing_data]
    generate_symbols.write_if_changed(args.missing, "\n".join(lines) + "\n")
    print(f"module library {args.library}: routine addresses {len(routines) - len(missing)} known, "
          f"{len(missing)} missing; data {len(data) - len(missing_data)} known, "
          f"{len(missing_data)} missing (list in {args.missing})")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--map", required=True)
    parser.add_argument("--addresses", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--header-name", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--missing", required=True)
    args = parser.parse_args()
    try:
        generate(args)
    except (AddressError, generate_symbols.MapError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
