#!/usr/bin/env python3
"""Checks that every routine the module's descriptions name as the base
build's reaches a body that the base library runs.

The descriptions of the other libraries' routines name many routines as the
base build's (the base module's version of a routine, the base routine that
a library's own version differs from). The list of them, a data file of the
image, gives each name on a line. A name reaches a base body where the map
has it as a code symbol, under that name or as another name of a symbol
(an alias line), at which the base library registers a routine: the body
that its registrations and its rows of versions give that library there
(orvane_registered_routines lists what each library registers and at which
version; the bodies are those of the unreached-call lists' model of the
code, find_unreached_calls.CodeModel). A name that reaches none has the
rest of its line say which base routine is meant (the one with that role,
work area and callers), which must reach a base body itself, or `none`,
and why:

    <name>
    <name> <base routine meant> <reason>
    <name> none <reason>

The check prints each name with its decision: the body it reaches and
through which name, or the base routine meant, or none. It fails on a name
that reaches no base body and has no decision on its line, on a base
routine meant that reaches none either, and on a decision that has gone
stale because the name reaches a base body now (--update takes such
decisions off their lines). '#' starts a comment line.

    check_base_routine_names.py --names FILE --map M --sources DIR
        --registered FILE --library NAME [--update]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_unreached_calls  # noqa: E402
import generate_symbols  # noqa: E402

# The decision of a name that no base routine stands behind.
NO_ROUTINE = "none"


def read_names(path):
    """[(name, the base routine meant or `none` or None, its reason, the
    line's number)], in the file's order."""
    entries, seen = [], set()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 2)
            if len(fields) == 2:
                raise SystemExit(f"{path}:{number}: {fields[0]}'s decision {fields[1]} needs its reason")
            if fields[0] in seen:
                raise SystemExit(f"{path}:{number}: {fields[0]} is listed twice")
            seen.add(fields[0])
            entries.append((fields[0], *(fields[1:] if len(fields) == 3 else (None, None)), number))
    return entries


class BaseBodies:
    """What the base library runs under a name of the map."""

    def __init__(self, names, registered, library, model):
        if library not in registered:
            raise SystemExit(f"no routine is registered for library {library}")
        self.names, self.registered, self.library, self.model = names, registered, library, model
        self.idents = {}
        for name, entry in names.items():
            if entry["kind"] == "code":
                self.idents.setdefault(entry["name"], set()).add(generate_symbols.identifier(name))

    def reach(self, name):
        """(the base bodies the name reaches, written out, or None; how it
        reaches them, or why it reaches none)."""
        entry = self.names.get(name)
        if entry is None:
            return None, "the map has no symbol of that name"
        if entry["kind"] != "code":
            return None, "the map has it as a data symbol"
        symbol = entry["name"]
        have = self.registered[self.library]
        if symbol not in have:
            others = sorted(library for library, routines in self.registered.items() if symbol in routines)
            where = (f"only {', '.join(others)} {'registers' if len(others) == 1 else 'register'} one there"
                     if others else "no library registers one there")
            return None, f"{self.library} registers no routine at {symbol} ({where})"
        units = set().union(*(self.model.bodies.get((ident, have[symbol]), set()) for ident in self.idents[symbol]))
        bodies = ", ".join(sorted(f"{self.model.names[k]} ({self.model.units[k][1].replace(os.sep, '/')}:"
                                  f"{self.model.definition_line(k)})" for k in units)) or "the runtime's routine"
        return bodies, ("at its own symbol" if symbol == name else f"at {symbol}, the symbol it names in the map")


def decide(entries, bodies, path):
    """(the decision lines, the failures, {name: (its decision line once its
    stale decision is off, the failure of that decision)})."""
    lines, failures, stale = [], [], {}
    for name, meant, reason, number in entries:
        reached, how = bodies.reach(name)
        where = f"{path}:{number}"
        if reached is not None:
            line = f"{name}: reaches the base body {reached} {how}"
            if meant is None:
                lines.append(line)
            else:
                stale[name] = (line, f"{where}: {name} reaches the base body {reached} {how} now; its line's "
                                     f"decision ({meant}) is stale: take it off (--update does)")
        elif meant is None:
            failures.append(f"{where}: {name} reaches no base body: {how}; give its line the base routine "
                            f"meant (the one with that role, work area and callers) or {NO_ROUTINE}, and why")
        elif meant == NO_ROUTINE:
            lines.append(f"{name}: no base routine; it reaches none, {how}: {reason}")
        else:
            meant_reached, meant_how = bodies.reach(meant)
            if meant_reached is None:
                failures.append(f"{where}: {name}'s line names {meant} as the base routine meant, which "
                                f"reaches no base body either: {meant_how}")
            else:
                lines.append(f"{name}: the base routine meant is {meant}, whose base body is {meant_reached} "
                             f"{meant_how}; {name} itself reaches none, {how}: {reason}")
    return lines, failures, stale


def without_decisions(path, stale):
    """Takes the decisions of the names `stale` off their lines."""
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    out = []
    for raw in lines:
        fields = raw.split()
        out.append(fields[0] + "\n" if fields and not raw.lstrip().startswith("#") and fields[0] in stale else raw)
    generate_symbols.write_if_changed(path, "".join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--names", required=True, help="the list of the names and their decisions")
    parser.add_argument("--map", required=True)
    parser.add_argument("--sources", required=True, help="the image's code")
    parser.add_argument("--registered", required=True, help="what orvane_registered_routines lists")
    parser.add_argument("--library", required=True, help="the base build's library")
    parser.add_argument("--update", action="store_true", help="take the stale decisions off their lines")
    args = parser.parse_args()
    try:
        _, names = generate_symbols.parse(args.map)
        registered = find_unreached_calls.read_registered(args.registered)
        entries = read_names(args.names)
    except (generate_symbols.MapError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    model = find_unreached_calls.CodeModel([args.sources], args.sources)
    lines, failures, stale = decide(entries, BaseBodies(names, registered, args.library, model), args.names)
    if args.update and stale:
        without_decisions(args.names, set(stale))
        print(f"{args.names}: took the stale decisions off {', '.join(sorted(stale))}")
        lines += [line for line, _ in stale.values()]
    else:
        failures += [failure for _, failure in stale.values()]
    for line in lines:
        print(line)
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(entries)} routines the module's descriptions name as the base build's: "
          f"{len(lines)} decided, {len(failures)} failing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
