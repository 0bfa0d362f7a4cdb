#!/usr/bin/env python3
"""Turns a guest image's symbol map into C++ symbol handles and a symbol table.

Map lines (blank lines and '#' comments are ignored):
    code  <name> <address|->
    data  <name> <address|-> <size>
    alias <other-name> <name>

A placed symbol is identified by its address; other names for it are aliases.
Two addresses under one name, or two definitions at one address, are errors.
"""

import argparse
import os
import re
import sys


class MapError(Exception):
    pass


def identifier(name):
    parts = []
    for part in name.split("::"):
        if part.startswith("~"):
            part = "Destructor"
        parts.append(re.sub(r"[^A-Za-z0-9_]", "_", part))
    ident = "_".join(parts)
    if not ident or ident[0].isdigit():
        ident = "_" + ident
    return ident


def parse(path):
    symbols = []  # dicts: name, kind, address, size
    by_name = {}
    by_address = {}
    aliases = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{number}"
            fields = line.split()
            kind = fields[0]
            if kind == "alias":
                if len(fields) != 3:
                    raise MapError(f"{where}: expected 'alias <other-name> <name>'")
                aliases.append((fields[1], fields[2], where))
                continue
            if kind not in ("code", "data"):
                raise MapError(f"{where}: unknown kind '{kind}'")
            if len(fields) != (3 if kind == "code" else 4):
                raise MapError(f"{where}: expected '{kind} <name> <address|->"
                               + (" <size>'" if kind == "data" else "'"))
            name = fields[1]
            address = 0 if fields[2] == "-" else int(fields[2], 16)
            if fields[2] != "-" and address == 0:
                raise MapError(f"{where}: address 0 is not a symbol address")
            size = int(fields[3], 0) if kind == "data" else 0
            entry = {"name": name, "kind": kind, "address": address, "size": size, "where": where}
            if name in by_name:
                old = by_name[name]
                if (old["kind"], old["address"], old["size"]) != (kind, address, size):
                    raise MapError(f"{where}: '{name}' is already defined differently at "
                                   f"{old['where']}")
                continue
            if address and address in by_address:
                old = by_address[address]
                raise MapError(f"{where}: {address:08X} already holds '{old['name']}' "
                               f"({old['where']}); name it with an alias line instead")
            by_name[name] = entry
            if address:
                by_address[address] = entry
            symbols.append(entry)
    names = dict(by_name)
    for other, name, where in aliases:
        if name not in by_name:
            raise MapError(f"{where}: alias of unknown symbol '{name}'")
        if other in names and names[other] is not by_name[name]:
            raise MapError(f"{where}: '{other}' already names another symbol")
        names[other] = by_name[name]
    return symbols, names


def write_if_changed(path, text):
    """Writes the file only when its text changes, so that what depends on
    it isn't rebuilt for nothing."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def alias_table(symbols, names):
    """The source lines of the table of other names, by symbol index."""
    index = {id(s): i for i, s in enumerate(symbols)}
    aliases = [(name, entry) for name, entry in names.items() if entry["name"] != name]
    lines = ["const ::xrt::kit::SymbolAlias kAliases[] = {"]
    for name, entry in aliases:
        lines.append(f'    {{"{name}", {index[id(entry)]}u}},')
    if not aliases:
        lines.append('    {"", 0u},')
    return lines + ["};", f"const size_t kAliasCount = {len(aliases)};", ""]


def generate(args):
    symbols, names = parse(args.map)
    index = {id(s): i for i, s in enumerate(symbols)}
    idents = {}
    for name, entry in names.items():
        ident = identifier(name)
        if ident in idents and idents[ident] is not entry:
            raise MapError(f"'{name}' and '{idents[ident]['name']}' both become '{ident}'")
        idents[ident] = entry

    ns = args.namespace
    header = ["// Generated from the image's symbol map; do not edit.", "#pragma once", "",
              "#include <cstddef>", "", '#include "xrt/kit/guest_image.h"', "",
              f"namespace {ns} {{", "",
              "extern const ::xrt::kit::SymbolInfo kSymbols[];",
              "extern const size_t kSymbolCount;",
              "extern const ::xrt::kit::SymbolAlias kAliases[];",
              "extern const size_t kAliasCount;", "", "}", "", f"namespace {ns}::sym {{", ""]
    for ident in sorted(idents):
        entry = idents[ident]
        handle = "CodeSymbol" if entry["kind"] == "code" else "DataSymbol"
        placed = f", 0x{entry['address']:08X}u" if entry["address"] else ""
        header.append(f"inline constexpr ::xrt::kit::{handle} {ident}{{{index[id(entry)]}{placed}}};")
    header += ["", "}", ""]

    source = ["// Generated from the image's symbol map; do not edit.",
              f'#include "{args.header_name}"', "", f"namespace {ns} {{", "",
              "const ::xrt::kit::SymbolInfo kSymbols[] = {"]
    for s in symbols:
        kind = "kCode" if s["kind"] == "code" else "kData"
        source.append(f'    {{"{s["name"]}", ::xrt::kit::SymbolKind::{kind}, '
                      f'0x{s["address"]:08X}u, {s["size"]}u}},')
    if not symbols:
        source.append('    {"", ::xrt::kit::SymbolKind::kData, 0u, 0u},')
    source += ["};", f"const size_t kSymbolCount = {len(symbols)};", ""]
    source += alias_table(symbols, names) + ["}", ""]

    for path, lines in ((args.header, header), (args.source, source)):
        write_if_changed(path, "\n".join(lines))

    def count(kind, placed):
        return sum(1 for s in symbols if s["kind"] == kind and bool(s["address"]) == placed)

    placed = count("code", True) + count("data", True)
    unplaced = count("code", False) + count("data", False)
    print(f"symbols of image {args.image}: {placed} placed, {unplaced} unplaced "
          f"(code {count('code', True)}/{count('code', False)}, "
          f"data {count('data', True)}/{count('data', False)})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--map", required=True)
    parser.add_argument("--image", required=True)
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("--header-name", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    try:
        generate(args)
    except MapError as error:
        print(f"error: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
