#!/usr/bin/env python3
"""Checks that the routines whose arguments differ between libraries are
listed, and called through their one entry only.

A routine of the module libraries may take other arguments in one library
than in another (another count, order or record). The code shows it: the
bodies that the registrations give one symbol under any of its names (the
rows of versions, ORVANE_ROUTINE_VERSIONS and the project's macros built on
it, and XRT_GUEST_ROUTINE), or the versions that a body picks with
RunVersion when that is all it does, take different parameter lists. They
are told apart by count and types as the routine's entry reads them (the
guest context, the parameters' names and default values, `const`,
references and namespaces aside); a parameter left without a name is read
by none of them, and the trailing ones a body doesn't read don't count.
The bodies and the calls are those of the unreached-call lists' model of
the code (find_unreached_calls.CodeModel). Each such routine has a line in
the list of them (routine, the file of its entry, the forms), a data file
of the image; one whose bodies differ and that has no line fails the check.
A routine may be listed whose bodies take one list and read different
words of it.

A listed routine has one entry that takes what every form needs and passes
the library's form. Code anywhere but in its entry's file that calls it
through the dispatcher by its symbol (`c.Call(sym::Name, ...)`, any
receiver, any result type, a target that picks among symbols too:
`c.Call(kind ? sym::Name : sym::Other, ...)`) or by another name of its
symbol in the map passes one form in every library; so does code that
calls one of its bodies by the body's C++ name (with any qualification),
which runs that body whatever the library registers. The check lists each
such call with its file and line and fails. A line whose entry file is `-`
names a routine that no code of the module calls (the task manager, a hit
test or a walk runs it with the same words in every library, or only the
game's own code reaches it): every call of it fails. Registrations and
addresses taken are no calls. Comments and literals don't count; the test
folders are not read.

    check_call_forms.py --list FILE --map M --sources DIR
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_unreached_calls  # noqa: E402
import generate_symbols  # noqa: E402

# A call through the dispatcher: `.Call(`, `.Call<uint32_t>(`; the symbols
# its target names (`sym::X`, `kind ? sym::X : sym::Y`) are called.
DISPATCHER_CALL = re.compile(r"\.Call\s*(?:<[^<>;{}()]*>\s*)?\(")

# The entry file of a routine that no code calls.
NO_ENTRY = "-"


def read_list(path):
    """The listed routines: name -> the entry's file, relative to the image's
    folder, or None. Lines: `<routine> <entry file or -> <forms in words>`;
    '#' comments."""
    routines = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                raise SystemExit(f"{path}:{number}: expected '<routine> <entry file> <forms>'")
            if fields[0] in routines:
                raise SystemExit(f"{path}:{number}: {fields[0]} is listed twice")
            routines[fields[0]] = None if fields[1] == NO_ENTRY else fields[1]
    return routines


def routine_names(names):
    """{identifier of a code symbol's name: the name the map defines it by}."""
    return {generate_symbols.identifier(name): entry["name"] for name, entry in names.items()
            if entry["kind"] == "code"}


# A body that only runs the version RunVersion picks, with its own
# arguments: `return RunVersion<&Base, &Common>(Build().field, c, a, b);`.
PICKING_BODY = re.compile(r"(?:return\s+)?RunVersion\s*<([^;]*?)>\s*\([^;]*\)\s*;", re.S)


def version_bodies(model, routine_of):
    """{routine: [the units of one of its bodies, ...]}: the body of each
    registration under any of the routine's names, at each version, or,
    where that body only runs RunVersion's pick, each version it picks.
    Where the code has several functions of a body's name that the
    registration may mean, they are all that body's units."""
    found = {}
    for (ident, _), units in sorted(model.bodies.items(), key=lambda item: (item[0][0], str(item[0][1]))):
        bodies, plain = [], set()
        for k in units:
            text = model.texts[k]
            pick = PICKING_BODY.fullmatch(text[text.find("{") + 1:text.rfind("}")].strip())
            picked = [{j for j in model.units[k][3] if model.names.get(j) == name}
                      for name in re.findall(r"&\s*(?:\w+\s*::\s*)*(\w+)", pick.group(1))] if pick else []
            if any(picked):
                bodies += [versions for versions in picked if versions]
            else:
                plain.add(k)
        bodies.append(plain)
        found.setdefault(routine_of.get(ident, ident), []).extend(body for body in bodies if body)
    return found


def body_forms(model, routine_of):
    """{routine: [the forms one of its bodies may take, as {parameter types:
    {(file, line, function)}}]}, a body's several functions each one of its
    forms."""
    def forms_of(units):
        by_types = {}
        for k in units:
            types = find_unreached_calls.parameter_types(model.names[k], model.headers[k])
            if types is not None:
                by_types.setdefault(types, set()).add((model.units[k][1], model.definition_line(k), model.names[k]))
        return by_types

    return {routine: [forms for forms in map(forms_of, bodies) if forms]
            for routine, bodies in version_bodies(model, routine_of).items()}


def same_form(a, b):
    """Whether two parameter lists take the same words: as many, and of the
    same type wherever both read it."""
    return len(a) == len(b) and all(x == y or x is None or y is None for x, y in zip(a, b))


def written(types):
    """A parameter list as the check prints it."""
    return "(" + ", ".join("unread" if t is None else t for t in types) + ")"


def unlisted_forms(forms, routines):
    """(file, line, routine, its forms written out) for each routine that
    the list doesn't name and two of whose bodies take different parameter
    lists, whichever functions they mean."""
    found = []
    for routine in sorted(r for r in forms if r not in routines):
        bodies = forms[routine]
        if all(any(same_form(x, y) for x in a for y in b) for a in bodies for b in bodies):
            continue
        where = {}
        for by_types in bodies:
            for types, functions in by_types.items():
                where.setdefault(types, set()).update(functions)
        listed = sorted((min(functions), types) for types, functions in where.items())
        found.append(listed[0][0][:2] + (routine, "; ".join(
            ", ".join(f"{function} at {file}:{line}" for file, line, function in sorted(where[types]))
            + f" takes {written(types)}" for _, types in listed)))
    return found


def direct_calls(routines, names, root):
    """(file, line, name, routine) for each call of a listed routine through
    the dispatcher, under any of its names, outside its entry's file."""
    routine_of = {ident: name for ident, name in routine_names(names).items() if name in routines}
    found = []
    for path in find_unreached_calls.source_files([root]):
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        with open(path, encoding="utf-8") as f:
            text = find_unreached_calls.strip_comments_and_literals(f.read())
        for match in DISPATCHER_CALL.finditer(text):
            call = find_unreached_calls.arguments_at(text, match.end() - 1)
            target = call[0][0] if call and call[0] else ""
            for name in find_unreached_calls.SYMBOL_USE.findall(target):
                routine = routine_of.get(name)
                if routine is not None and routines[routine] != relative:
                    found.append((relative, text.count("\n", 0, match.start()) + 1, name, routine))
    return found


def body_calls(model, routines, routine_of):
    """(file, line, body, routine) for each plain call of a listed routine's
    body by its C++ name outside the routine's entry's file."""
    bodies = {}
    for (ident, _), units in model.bodies.items():
        if routine_of.get(ident, ident) in routines:
            for k in units:
                bodies[k] = routine_of.get(ident, ident)
    found = set()
    for k, routine in bodies.items():
        for j in model.namers.get(k, set()) - {k}:
            where = model.units[j][1].replace(os.sep, "/")
            if where != routines[routine]:
                found |= {(where, line, model.names[k], routine) for line in model.lines_naming(j, model.names[k])}
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--sources", required=True)
    args = parser.parse_args()
    listed = read_list(args.list)
    _, names = generate_symbols.parse(args.map)
    unknown = sorted(r for r in listed if r not in names)
    if unknown:
        raise SystemExit(f"{args.list}: not in {args.map}: {', '.join(unknown)}")
    routines = {names[r]["name"]: entry for r, entry in listed.items()}
    routine_of = routine_names(names)
    model = find_unreached_calls.CodeModel([args.sources], args.sources)
    failures = []
    for where, line, routine, forms in unlisted_forms(body_forms(model, routine_of), routines):
        failures.append(f"{os.path.join(args.sources, where)}:{line}: {routine}'s bodies take different "
                        f"parameters, {forms}; give it a line in {args.list} and an entry")
    for where, line, name, routine in direct_calls(routines, names, args.sources):
        failures.append(f"{os.path.join(args.sources, where)}:{line}: calls {name} directly; "
                        + (f"call {routine} through its entry in {routines[routine]}" if routines[routine]
                           else f"{routine} has no entry: give it one in {args.list}"))
    for where, line, body, routine in body_calls(model, routines, routine_of):
        failures.append(f"{os.path.join(args.sources, where)}:{line}: calls {body}, a body of {routine}, "
                        "by its name; "
                        + (f"call {routine} through its entry in {routines[routine]}" if routines[routine]
                           else f"{routine} has no entry: give it one in {args.list}"))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
