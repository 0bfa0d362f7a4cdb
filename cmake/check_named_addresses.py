#!/usr/bin/env python3
"""Checks that every known pair of a name and a guest address is placed.

The image's file of named addresses lists each pair of a name and a guest
address known for its routines and data, per library of the module code
(`default` for the main image, whose map places its symbols):

    <library> <address> <name or -> [in <Block>+<offset> <View>::<field>] [: <reason>]

A pair holds when the library places the symbol of that name (the name or
any alias of it) at that address; a pair without a name when the address
holds any symbol. Otherwise its line says why:
- `in Block+offset View::field`: the address lies inside the placed data
  block, `offset` (decimal) bytes from its start, where the view the code
  reads the block through has that field; the check finds the block's
  placement, the offset, and the field in the view's definition (or, where
  the code reads the block by named word indices, `Block::kName` names the
  constant);
- `: reason`: why the project doesn't place it (a branch target inside a
  routine, a datum no code reads, ...).
A pair that is placed fails the check when its line still has a note, so
that the file stays exact; so does a pair that is neither placed nor
noted, a name placed at the address under another symbol with neither an
alias nor a reason, and a line given twice.

    check_named_addresses.py --list FILE --map M [--addresses FILE..]
        --sources DIR..
    --addresses gives the libraries' address files of the module code, each
    in a folder named after its library (generated/<library>/addresses.txt);
    without it, the map's own addresses place the symbols (library
    `default`).
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_unreached_calls  # noqa: E402
import generate_module_table  # noqa: E402
import generate_symbols  # noqa: E402

LINE = re.compile(r"^(?P<library>[a-z_]+)\s+(?P<address>0x[0-9A-F]{8})\s+(?P<name>\S+)"
                  r"(?:\s+in\s+(?P<block>[A-Za-z_][\w:]*)\+(?P<offset>\d+)\s+(?P<field>[A-Za-z_][\w:]*\S*))?"
                  r"(?:\s+:\s+(?P<reason>\S.*))?$")
# The view's member a field note names: `View::member` or, in an array of
# views, `View[2]::member`, then anything (an element `[3]`, a nested field
# `.x`). A view is a struct or class, or an enumeration or namespace of
# named offsets.
FIELD = re.compile(r"^(?P<view>[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*?)(?:\[\d+\])?::(?P<member>[A-Za-z_]\w*)")
NO_NAME = "-"
DEFAULT = "default"


def read_lines(path, pattern, form, key=None):
    """The list's lines that `pattern` matches, as (line number, match);
    '#' comments and blank lines skipped. A line of another form stops the
    check with `form` as the expected one; where `key` is given, so does a
    second line with the same key."""
    entries = []
    seen = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            m = pattern.match(line)
            if not m:
                raise SystemExit(f"{path}:{number}: expected '{form}'")
            if key is not None:
                k = key(m)
                if k in seen:
                    raise SystemExit(f"{path}:{number}: {' '.join(k)} is listed twice (line {seen[k]})")
                seen[k] = number
            entries.append((number, m))
    return entries


def read_list(path):
    return read_lines(path, LINE, "<library> <address> <name or -> [in <Block>+<offset> <View>::<field>] [: <reason>]",
                      key=lambda m: (m["library"], m["address"], m["name"]))


def placements(map_path, address_paths):
    """{library: {address: symbol entry}} and the map's names."""
    symbols, names = generate_symbols.parse(map_path)
    if not address_paths:
        return {DEFAULT: {s["address"]: s for s in symbols if s["address"]}}, names
    libraries = {}
    for path in address_paths:
        library = os.path.basename(os.path.dirname(os.path.abspath(path)))
        _, addresses, _ = generate_module_table.place(path, symbols, names)
        libraries[library] = {address: symbols[i] for i, (address, _) in addresses.items()}
    return libraries, names


def view_members(roots):
    """{view name: its members' names}, from the structs, classes,
    enumerations (of word numbers) and namespaces of the sources (comments and literals left out), and under
    the key None the named constants the sources define (the word indices
    and offsets that code reads a block by)."""
    members = {None: set()}
    head = re.compile(r"\b(?:struct|class|namespace|enum(?:\s+class)?)\s+([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^{;]*)?\{")
    for path in find_unreached_calls.source_files(roots):
        with open(path, encoding="utf-8") as f:
            code = find_unreached_calls.strip_comments_and_literals(f.read())
        for m in head.finditer(code):
            depth, i = 1, m.end()
            while depth and i < len(code):
                depth += {"{": 1, "}": -1}.get(code[i], 0)
                i += 1
            members.setdefault(m.group(1), set()).update(re.findall(r"\b([A-Za-z_]\w*)\b", code[m.end():i]))
        members[None].update(re.findall(r"\bconstexpr\s+[\w:<>]+\s+([A-Za-z_]\w*)\s*=", code))
    return members


def blocks_at(table, address, from_start=False):
    """The placed data symbols whose room holds the address past their
    start (or at it, for a view's first field), the innermost (the latest
    start) first: a block's view may lie inside a larger one (a table inside
    the game record)."""
    first = 0 if from_start else 1
    found = [(start, entry) for start, entry in table.items()
             if entry["kind"] == "data" and start + first <= address < start + entry["size"]]
    return sorted(found, key=lambda pair: pair[0], reverse=True)


def problems(entries, libraries, names, members):
    found = []
    for number, m in entries:
        library, address, name = m["library"], int(m["address"], 16), m["name"]
        pair = f"{library} {m['address']} {name}"
        table = libraries.get(library)
        if table is None:
            found.append(f"line {number}: no address file of library '{library}'")
            continue
        noted = m["block"] or m["reason"]
        held = table.get(address)
        named = names.get(name)
        if held is not None and (name == NO_NAME or named is held):
            if noted:
                found.append(f"line {number}: {pair} is placed as {held['name']}; take its note off")
            continue
        if m["block"]:
            around = blocks_at(table, address, from_start=True)
            block = names.get(m["block"])
            inside = next((pair for pair in around if pair[1] is block), None)
            if inside is None:
                where = f"lies in {around[0][1]['name']}" if around else "lies in no placed block"
                found.append(f"line {number}: {pair} {where}, not in {m['block']}")
                continue
            if address - inside[0] != int(m["offset"]):
                found.append(f"line {number}: {pair} is {m['block']}+{address - inside[0]}, not +{m['offset']}")
                continue
            field = FIELD.match(m["field"])
            # The view is a struct, class or namespace of the sources, or the
            # block itself read by a named word index or offset.
            known = field and (field["member"] in members.get(field["view"].split("::")[-1], ())
                               or (names.get(field["view"]) is block and field["member"] in members[None]))
            if not known:
                found.append(f"line {number}: {pair}: no view {m['field']} in the sources")
            continue
        if m["reason"]:
            continue
        if held is not None:
            found.append(f"line {number}: {pair}: the address holds {held['name']}; "
                         f"alias the name to it or give the line a reason")
        elif around := blocks_at(table, address):
            start, block = around[0]
            found.append(f"line {number}: {pair} lies in {block['name']}+{address - start}; "
                         f"name the view's field or give the line a reason")
        else:
            found.append(f"line {number}: {pair} is not placed; place it or give the line a reason")
    return found


def report(list_path, found, total, failed, held):
    """Prints each problem of the list and the summary; the exit code."""
    for line in found:
        print(f"{list_path}: {line}")
    if found:
        print(f"{len(found)} of {total} {failed}")
        return 1
    print(f"{total} {held}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--addresses", nargs="*", default=[])
    parser.add_argument("--sources", nargs="+", required=True)
    args = parser.parse_args()
    try:
        libraries, names = placements(args.map, args.addresses)
    except (generate_symbols.MapError, generate_module_table.AddressError) as error:
        raise SystemExit(str(error))
    entries = read_list(args.list)
    found = problems(entries, libraries, names, view_members(args.sources))
    return report(args.list, found, len(entries), "named addresses are neither placed nor noted as they should be",
                  "named addresses: each placed, or its line says where or why not")


if __name__ == "__main__":
    sys.exit(main())
