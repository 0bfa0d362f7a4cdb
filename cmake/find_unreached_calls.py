#!/usr/bin/env python3
"""Lists the calls of an image's code that reach no routine.

Guest code reaches a routine by its symbol (`sym::Name`): it calls it, starts
it as a task, switches a task to it, stores its address as a routine word or
installs it in a virtual table. Every such use of a code symbol is a reach,
except the registrations themselves (XRT_GUEST_ROUTINE and
ORVANE_ROUTINE_VERSIONS, and the project's macros built on them, expanded as
the preprocessor would). A routine's body reaches what it names only in a
library that registers the routine; every other function, table or class
reaches in every library. A reached symbol with no routine registered for a
library (as orvane_registered_routines lists them) is an unreached call of
that library: the guest thread that makes it stops.

    find_unreached_calls.py list --map M --image NAME --libraries L1,L2..
        --sources DIR.. --registered FILE --lists FILE1 FILE2..
    writes each library's list (one line per symbol with the files that
    reach it) and prints the count per library;

    find_unreached_calls.py check --image NAME --libraries L1,L2..
        --known FILE --lists FILE1 FILE2..
    compares those lists with the image's known_unreached.txt: every
    unreached call must be listed there with its reason, and every listed
    call must still be unreached.

known_unreached.txt lines ('#' comments): `<symbol> <libraries> <reason>`,
<libraries> being `*` or names joined by commas, for an image built as
several libraries; `<symbol> <reason>` for an image of one build.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_symbols  # noqa: E402

# The two forms that register a routine at a symbol; every macro of the
# project that expands to one of them registers too.
REGISTRATION_FORMS = ("XRT_GUEST_ROUTINE", "ORVANE_ROUTINE_VERSIONS")
SOURCE_SUFFIXES = (".cpp", ".h")
# Folders of an image's tree that hold no code of the image.
SKIPPED_FOLDERS = ("tests", "bench")

IDENT = re.compile(r"[A-Za-z_]\w*")
SYMBOL_USE = re.compile(r"\bsym::([A-Za-z_]\w*)")


# --- reading sources --------------------------------------------------------

def strip_comments_and_literals(text):
    """The text with comments removed and string/char literals emptied; line
    breaks are kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            while i < n and text[i] != "\n":
                i += 1
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # A digit separator (0x1'000), not a character literal.
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def split_directives(text):
    """(the text without preprocessor lines, the #define lines joined)."""
    code, defines = [], []
    lines = text.split("\n")
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.lstrip().startswith("#"):
            directive = line
            while directive.endswith("\\") and k + 1 < len(lines):
                k += 1
                directive = directive[:-1] + " " + lines[k]
                code.append("")
            code.append("")
            body = directive.lstrip()[1:].lstrip()
            if body.startswith("define"):
                defines.append(body[len("define"):].strip())
        else:
            code.append(line)
        k += 1
    return "\n".join(code), defines


def parse_define(text):
    """(name, parameters, body) of a function-like macro, or None."""
    m = re.match(r"([A-Za-z_]\w*)\(([^)]*)\)\s*(.*)$", text, re.S)
    if not m:
        return None
    params = [p.strip() for p in m.group(2).split(",") if p.strip()]
    return m.group(1), params, m.group(3).strip()


def arguments_at(text, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren, and
    the index after its ')'; None when it isn't closed."""
    depth, start, args = 0, open_paren + 1, []
    for i in range(open_paren, len(text)):
        c = text[i]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                args.append(text[start:i])
                return [a.strip() for a in args], i + 1
        elif c == "," and depth == 1:
            args.append(text[start:i])
            start = i + 1
    return None


def substitute(params, body, args):
    variadic = params and params[-1] == "..."
    names = params[:-1] if variadic else params
    values = dict(zip(names, args))
    if variadic:
        values["__VA_ARGS__"] = ", ".join(args[len(names):])

    def replace(m):
        return values.get(m.group(0), m.group(0))

    # Stringified parameters become empty strings; pasted ones join.
    body = re.sub(r"(?<!#)#\s*([A-Za-z_]\w*)", lambda m: '""' if m.group(1) in values else m.group(0), body)
    body = IDENT.sub(replace, body)
    return re.sub(r"\s*##\s*", "", body)


def body_name(argument):
    """The function a registration's body argument names (`&ns::Body<A>` is
    Body), or None for kNotBuilt and other non-names."""
    text = re.sub(r"<.*>", "", argument.strip().lstrip("&").strip())
    if not re.fullmatch(r"[A-Za-z_][\w:]*", text):
        return None
    return text.split("::")[-1]


class Scanner:
    def __init__(self, macros):
        self.macros = macros

    def expand(self, text, depth=0, active=frozenset()):
        """The text with the project's macros expanded and the registration
        forms taken out; returns (text, registrations), each registration
        being (its symbols, the names of its bodies)."""
        out, registrations = [], []
        pos = 0
        for m in IDENT.finditer(text):
            if m.start() < pos:
                continue
            name = m.group(0)
            if name not in self.macros and name not in REGISTRATION_FORMS:
                continue
            rest = m.end()
            while rest < len(text) and text[rest] in " \t\n":
                rest += 1
            if rest >= len(text) or text[rest] != "(":
                continue
            call = arguments_at(text, rest)
            if call is None:
                continue
            args, end = call
            out.append(text[pos:m.start()])
            pos = end
            if name in REGISTRATION_FORMS:
                if args:
                    # XRT_GUEST_ROUTINE(symbol, body);
                    # ORVANE_ROUTINE_VERSIONS(symbol, field, body...).
                    bodies = args[1:2] if name == "XRT_GUEST_ROUTINE" else args[2:]
                    registrations.append((SYMBOL_USE.findall(args[0]),
                                          {b for b in map(body_name, bodies) if b}))
                continue
            if name in active or depth > 16:
                continue
            params, body = self.macros[name]
            expanded, more = self.expand(substitute(params, body, args), depth + 1, active | {name})
            out.append(expanded)
            registrations += more
        out.append(text[pos:])
        return "".join(out), registrations


TRANSPARENT_BLOCK = re.compile(r"(\bnamespace\b[\w:\s]*|\bextern\s*\"\"\s*)$")
FUNCTION_NAME = re.compile(r"([A-Za-z_~][\w:~]*)\s*\(")
NOT_NAMES = {"decltype", "alignas", "__attribute__", "noexcept", "requires", "sizeof", "static_assert"}


def split_units(text):
    """The text's namespace-scope blocks as (function name or None, block
    text): a function's body with its header, or a class or an initialiser
    (no name). Text outside every block is one unit of no name."""
    units, loose = [], []
    depth_stack = []  # for each open '{': whether it is a namespace's
    header_start, block_start = 0, None
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "{":
            if block_start is None:
                header = text[header_start:i]
                if TRANSPARENT_BLOCK.search(header.strip()):
                    depth_stack.append(True)
                    header_start = i + 1
                else:
                    depth_stack.append(False)
                    block_start = (header_start, len(depth_stack))
            else:
                depth_stack.append(False)
        elif c == "}":
            if not depth_stack:
                i += 1
                continue
            depth_stack.pop()
            if block_start is not None and len(depth_stack) == block_start[1] - 1:
                header = text[block_start[0]:text.index("{", block_start[0])]
                units.append((unit_name(header), text[block_start[0]:i + 1]))
                block_start = None
                header_start = i + 1
            elif block_start is None:
                header_start = i + 1
        elif c == ";" and block_start is None:
            loose.append(text[header_start:i + 1])
            header_start = i + 1
        i += 1
    loose.append(text[header_start:] if block_start is None else text[block_start[0]:])
    units.append((None, "".join(loose)))
    return units


def unit_name(header):
    """The name of the function a block's header declares, or None for a
    class, an enumeration or an initialiser."""
    header = header.strip()
    if header.endswith("=") or re.search(r"\b(class|struct|union|enum)\b[^()]*$", header):
        return None
    for m in FUNCTION_NAME.finditer(re.sub(r"<[^<>()]*>", "", header)):
        name = m.group(1).split("::")[-1]
        if name not in NOT_NAMES:
            return name
    return None


def source_files(roots):
    for root in roots:
        if os.path.isfile(root):
            yield root
            continue
        for folder, dirs, files in os.walk(root):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


class CodeModel:
    """What an image's code names by symbol, per function: a routine's body
    reaches what it names only in a library that registers the routine, and
    every other function (a helper, a table, a class) reaches what it names
    in every library."""

    def __init__(self, roots, project_root):
        texts, macros = {}, {}
        for path in source_files(roots):
            with open(path, encoding="utf-8") as f:
                code, defines = split_directives(strip_comments_and_literals(f.read()))
            for define in defines:
                parsed = parse_define(define)
                if parsed and parsed[0] not in REGISTRATION_FORMS:
                    macros[parsed[0]] = (parsed[1], parsed[2])
            texts[path] = code
        scanner = Scanner(macros)
        # The symbols a body is registered at: by its file and name where
        # its file registers it, else by name.
        in_file, anywhere = {}, {}
        units = []
        for path, code in texts.items():
            expanded, registrations = scanner.expand(code)
            where = os.path.relpath(path, project_root)
            for symbols, bodies in registrations:
                for body in bodies:
                    in_file.setdefault((where, body), set()).update(symbols)
                    anywhere.setdefault(body, set()).update(symbols)
            units += [(name, where, block) for name, block in split_units(expanded)]
        self.uses = []  # (symbols of the body or None, file, identifiers named)
        for name, where, block in units:
            named = set(SYMBOL_USE.findall(block))
            if named:
                self.uses.append((in_file.get((where, name)) or anywhere.get(name), where, named))

    def reached(self, registered):
        """{identifier: files} that the code reaches in a library whose
        registered symbols' identifiers are `registered`."""
        reached = {}
        for symbols, where, named in self.uses:
            if symbols and not symbols & registered:
                continue
            for ident in named:
                reached.setdefault(ident, set()).add(where)
        return reached


# --- the lists ----------------------------------------------------------------

def read_registered(path):
    registered = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2:
                registered.setdefault(fields[0], set()).add(fields[1])
    return registered


def list_unreached(args):
    _, names = generate_symbols.parse(args.map)
    code_by_ident = {}
    for name, entry in names.items():
        if entry["kind"] == "code":
            code_by_ident[generate_symbols.identifier(name)] = entry
    idents_of = {}
    for ident, entry in code_by_ident.items():
        idents_of.setdefault(entry["name"], set()).add(ident)
    project_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    model = CodeModel(args.sources, project_root)
    registered = read_registered(args.registered)
    counts, all_reached = [], set()
    for library, path in zip(args.libraries, args.lists):
        have = registered.get(library, set())
        have_idents = set().union(*(idents_of.get(name, {generate_symbols.identifier(name)}) for name in have))
        # One line per symbol of the map, under the name the map defines it
        # by; the files of all its names together.
        by_symbol = {}
        for ident, files in model.reached(have_idents).items():
            entry = code_by_ident.get(ident)
            if entry is not None:
                by_symbol.setdefault(entry["name"], set()).update(files)
        all_reached |= set(by_symbol)
        unreached = sorted(name for name in by_symbol if name not in have)
        lines = [f"# {library}: routines that {args.image}'s code reaches by symbol and that have no",
                 "# routine registered in this library, with the files that reach them.", ""]
        lines += [f"{name} {' '.join(sorted(by_symbol[name]))}" for name in unreached]
        generate_symbols.write_if_changed(path, "\n".join(lines) + "\n")
        counts.append(f"{library} {len(unreached)}")
    print(f"unreached calls of image {args.image}: {', '.join(counts)} "
          f"(of {len(all_reached)} routines reached; each library's list in its unreached_calls.txt)")


def read_unreached(path):
    with open(path, encoding="utf-8") as f:
        return {line.split()[0] for line in f if line.strip() and not line.startswith("#")}


def read_known(path, libraries, per_library):
    """{(symbol, library)} and the errors of the file."""
    known, errors = {}, []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            fields = raw.split("#", 1)[0].split()
            if not fields:
                continue
            where = f"{path}:{number}"
            if per_library:
                if len(fields) < 3:
                    errors.append(f"{where}: expected '<symbol> <libraries> <reason>'")
                    continue
                named = libraries if fields[1] == "*" else fields[1].split(",")
                for library in named:
                    if library not in libraries:
                        errors.append(f"{where}: unknown library '{library}'")
                    elif (fields[0], library) in known:
                        errors.append(f"{where}: {fields[0]} is listed twice for {library}")
                    else:
                        known[(fields[0], library)] = where
            else:
                if len(fields) < 2:
                    errors.append(f"{where}: expected '<symbol> <reason>'")
                    continue
                known[(fields[0], libraries[0])] = where
    return known, errors


def check_unreached(args):
    known, errors = read_known(args.known, args.libraries, len(args.libraries) > 1)
    found, lists = set(), dict(zip(args.libraries, args.lists))
    for library, path in lists.items():
        for name in read_unreached(path):
            found.add((name, library))
    for name, library in sorted(found - set(known)):
        errors.append(f"{library}: the call of {name} reaches no routine and {args.known} doesn't list it "
                      f"(see {lists[library]})")
    for name, library in sorted(set(known) - found):
        errors.append(f"{known[(name, library)]}: {name} is no longer unreached in {library}; "
                      "take it off the list")
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        sys.exit(1)
    print(f"{args.image}: every unreached call is listed with its reason ({len(found)} in all)")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="job", required=True)
    for job in ("list", "check"):
        p = sub.add_parser(job)
        p.add_argument("--image", required=True)
        p.add_argument("--libraries", required=True, type=lambda v: v.split(","))
        p.add_argument("--lists", required=True, nargs="+",
                       help="each library's unreached_calls.txt, in the order of --libraries")
        if job == "list":
            p.add_argument("--map", required=True)
            p.add_argument("--sources", required=True, nargs="+")
            p.add_argument("--registered", required=True)
        else:
            p.add_argument("--known", required=True)
    args = parser.parse_args()
    if len(args.lists) != len(args.libraries):
        parser.error("--lists needs one file per library")
    try:
        (list_unreached if args.job == "list" else check_unreached)(args)
    except (generate_symbols.MapError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
