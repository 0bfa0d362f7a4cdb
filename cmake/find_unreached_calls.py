#!/usr/bin/env python3
"""Lists the calls of an image's code that reach no routine, the routines
registered that nothing reaches, the calls of a body by its name where the
library runs another routine at its symbol, and the routine addresses placed
where the library registers no routine.

Guest code reaches a routine by its symbol (`sym::Name`): it calls it,
starts it as a task, switches a task to it, stores its address as a routine
word or installs it in a virtual table. Every such use of a code symbol is a
reach, except the registrations themselves (XRT_GUEST_ROUTINE and
ORVANE_ROUTINE_VERSIONS, and the project's macros built on them, expanded as
the preprocessor would, each where it is in force: in its file from its
#define to its #undef, and in the files that include that file; a body may
be written in parentheses or with a template's commas; also the registrar's
construction and the image's AddRoutine where their entry is a body's,
`&Entry<&Body, &ThisImage>`) and a routine's body naming its own symbol (an
init that tags its work with it), itself or through a function that only
that body runs, however deep. A registration that reads its symbol from
a table (`kPresets[kIndex].symbol`, in a pack's expansion) registers every
symbol the table holds, each at an instance of its own of the body, and the
table reaches none of them. A registration's body's template arguments run
where the registration does: the symbols they name (the task a starter
starts) are reached there, the functions they name (the step a wrapper
runs) run there. Code reaches what it names only in a library it runs in: a
routine's body runs in a library that registers it at its symbol (where a
table of versions registers the symbol, only the body of the library's
version); any function, a body too, runs in a library where code that runs
there names it (calls it or hands it on); of the versions that a RunVersion
call picks among by a descriptor field (`RunVersion<&Base, &Common>(
Build().field, c)`), only the one the library's descriptor picks there (all
of them where the descriptor doesn't give the field). A member's name
called through an object (`p.Start(c)`) or named in its class's code (its
own or a class it derives from) names a member function of that name, never
a free function, and a template's parameter names no function. A table, a
class and an initialiser run in every library, with all they name; a
constant (`constexpr CodeSymbol kMove = sym::Move;`) runs where code that
names it runs (in every library where no code names it: it runs when the
library is loaded), and so does a class's constant (`static constexpr
CodeSymbol kMove = sym::Move;` in its body), each of which names what its
initialiser names only in code that names it (`Unit::kMove`, `kMove` in the
class's own code, or `Class::kMove` in a template whose parameter Class an
instantiation such as a registration's `Step<Unit>` binds to the class); a
function whose first statement returns by the library's descriptor reaches
there only what that statement names. A reached symbol with no routine
registered for a library (as orvane_registered_routines lists them) is an
unreached call of that library: the guest thread that makes it stops. A
routine registered in a library that no code of the library reaches by
symbol and that no known guest address places there is an unreached routine
of the library: only a guest address the library doesn't know (a table of
the game's data, an entry of the program) can reach it.
Where code calls such a routine's body by its C++ name (or the function
that a body only hands its own arguments on to, with what it works out
from them through functions, such as the owner of a record it is handed;
of a template's body, the instance that the registration takes, written
with the same template arguments, or named without them), its reason says
whether that code is live in the library: run from an entry of the image, from a routine an
address places or from one that live code reaches by symbol, or called or
read by live code. A table, a class, an initialiser or a constant that code
names is live only where live code names it, and so is what it names: one
that only unreached routines read, directly or through other tables, runs
nowhere there (one that no code names is live everywhere). Where the
calling code isn't live, the reason names what keeps it from running: the
routines, unreached too, it runs from (followed back through what calls,
reads or reaches it), the tables that only code the library doesn't run
reads, or the function whose first statement returns by the library's
descriptor before it.

Code that calls a routine's body by its C++ name, not through the symbol,
runs that body whatever the library registers at the symbol. Where code
running in a library calls a body (a template's instance) that the library
runs at none of the symbols it is registered at (the library runs another
version there, or none is built), the call runs a routine the library
doesn't have: a plain call of another version. A version may run another
version of its own symbol as one of its steps. For this list a table or a
class runs where code that runs names it, and what only such a body calls
isn't followed, so that each wrong step is listed once, where it is taken.

    find_unreached_calls.py list --map M --image NAME --libraries L1,L2..
        --sources DIR.. --registered FILE --lists FILE1 FILE2..
        --routine-lists FILE1 FILE2.. --other-version-lists FILE1 FILE2..
        --address-lists FILE1 FILE2.. [--addresses FILE1 FILE2..]
        [--descriptors FILE1 FILE2..] [--entries NAME..]
    writes each library's four lists (the unreached calls, one line per
    symbol with the files that reach it; the unreached routines, one line
    per symbol; the plain calls of other versions, one line per symbol with
    the files that call its body; the placed addresses with no routine, one
    line per symbol with its address) and prints the counts per library; a
    library's address file places its routines, the map's addresses those
    of an image of one build; a library's descriptor file gives the values
    its functions' first statements may return by; the entries are the
    routines that the program enters from outside the image's code (an
    export of the image): they are live, and stay on the list of routines
    that nothing reaches;

    find_unreached_calls.py check --image NAME --libraries L1,L2..
        --known FILE --lists FILE1 FILE2.. [--update] [--write-missing]
    compares one kind of list with the image's file of known entries
    (known_unreached.txt for the calls, known_unreached_routines.txt for
    the routines, known_other_version_calls.txt for the plain calls of
    other versions, known_empty_addresses.txt for the placed addresses
    with no routine): every entry of a list must be in the file with its
    reason, every entry of the file must still be in a list, and a reason
    of the kinds the lists compute (with the routines the code runs from)
    must be the one its list computes now (an entry whose list computes
    none has a reason of another kind). A failing check prints the lines
    to add; --update takes the stale entries off the file, and
    --write-missing adds the entries whose list line states their reason
    (an unreached routine's, where the code shows it); together they put a
    list's reason in the place of one it no longer computes, and leave the
    entries whose list computes none for their reasons to be written.

Known-entry lines ('#' comments): `<symbol> <libraries> <reason>`,
<libraries> being `*` or names joined by commas, for an image built as
several libraries; `<symbol> <reason>` for an image of one build.
"""

import argparse
import bisect
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_module_table  # noqa: E402
import generate_symbols  # noqa: E402

# The two forms that register a routine at a symbol; every macro of the
# project that expands to one of them registers too.
REGISTRATION_FORMS = ("XRT_GUEST_ROUTINE", "ORVANE_ROUTINE_VERSIONS")
# What those forms are made of, which code may also call itself: the
# registrar's construction (image, symbol, entry) and the image's AddRoutine
# (symbol, entry). Either registers only where its entry is a body's
# (`&Entry<&Body, &ThisImage>`); any other entry is the program's or a
# thunk's, which the code doesn't show.
REGISTRAR_FORMS = {"RoutineRegistrar": 1, "AddRoutine": 0}
BODY_ENTRY = re.compile(r"&?\s*(?:::\s*)?(?:\w+\s*::\s*)*Entry\s*<")
SOURCE_SUFFIXES = (".cpp", ".h")
# Folders of an image's tree that hold no code of the image.
SKIPPED_FOLDERS = ("tests", "bench")

# What the check prints in place of a reason that a missing line needs.
PLACEHOLDER_REASON = "<reason>"

IDENT = re.compile(r"[A-Za-z_]\w*")
SYMBOL_USE = re.compile(r"\bsym::([A-Za-z_]\w*)")
# A name called, with its template arguments: `Step(`, `Run<&Body>(`.
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*(?:<(?:[^<>;{}()]|<[^<>;{}()]*>)*>\s*)?\(")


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
    """(the text without preprocessor lines, its directives as (the line
    each starts on, counted from 0, its text after the '#', its continued
    lines joined))."""
    code, directives = [], []
    lines = text.split("\n")
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.lstrip().startswith("#"):
            start, directive = k, line
            while directive.endswith("\\") and k + 1 < len(lines):
                k += 1
                directive = directive[:-1] + " " + lines[k]
                code.append("")
            code.append("")
            directives.append((start, directive.lstrip()[1:].strip()))
        else:
            code.append(line)
        k += 1
    return "\n".join(code), directives


# A directive that defines or undefines a macro, or includes a file by the
# name that a raw line gives.
DEFINE = re.compile(r"define\s+(.*)$", re.S)
UNDEFINE = re.compile(r"undef\s+([A-Za-z_]\w*)")
INCLUDED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Macros:
    """The function-like macros that the preprocessor has in force in each
    file of the code, as it reads them: a file's own from its #define to its
    #undef, and from an #include on those that the included file (and what
    it includes in turn) leaves defined. A file includes another of the code
    by its name beside it, else by the end of its path."""

    def __init__(self, files):
        # files: {path: (its directives, its raw lines)}
        self.files = files
        self.by_end = {}
        for path in files:
            parts = os.path.normpath(path).split(os.sep)
            for k in range(len(parts)):
                self.by_end.setdefault("/".join(parts[k:]), []).append(path)
        self.left = {}

    def included(self, path, line):
        m = INCLUDED.match(self.files[path][1][line])
        if m is None:
            return None
        beside = os.path.normpath(os.path.join(os.path.dirname(path), m.group(1)))
        if beside in self.files:
            return beside
        found = self.by_end.get(os.path.normpath(m.group(1)).replace(os.sep, "/"))
        return sorted(found)[0] if found else None

    def in_force(self, path, reading=frozenset()):
        """[(line, {name: (parameters, body)})]: the macros in force in the
        file from each line on, and those it leaves defined at its end."""
        table, tables = {}, [(0, {})]
        for line, text in self.files[path][0]:
            if (m := DEFINE.match(text)):
                parsed = parse_define(m.group(1))
                if parsed is None or parsed[0] in REGISTRATION_FORMS:
                    continue
                table[parsed[0]] = (parsed[1], parsed[2])
            elif (m := UNDEFINE.match(text)):
                if table.pop(m.group(1), None) is None:
                    continue
            elif text.startswith("include"):
                header = self.included(path, line)
                # A file included while it is read (a cycle of includes,
                # which #pragma once ends) adds nothing.
                if header is None or header in reading:
                    continue
                table.update(self.left_by(header, reading | {path}))
            else:
                continue
            tables.append((line, dict(table)))
        return tables, table

    def left_by(self, path, reading):
        if path not in self.left:
            self.left[path] = self.in_force(path, reading)[1]
        return self.left[path]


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


def without_parentheses(argument):
    """A registration's body without the parentheses it may be written in
    (`(Starter<32, +1>)`, which lets a template's commas through a macro)."""
    text = argument.strip()
    while text.startswith("(") and arguments_at(text, 0)[1] == len(text):
        text = text[1:-1].strip()
    return text


def without_template_arguments(text):
    """The text without its template argument lists, nested ones whole
    (`gp<Pair<A, B>>(p)` is `gp(p)`)."""
    while True:
        stripped = re.sub(r"<[^<>]*>", "", text)
        if stripped == text:
            return text
        text = stripped


def template_arguments(args):
    """A registration's arguments with those that a template's commas split
    joined again (`&Set<A, true>` is one body)."""
    joined = []
    for arg in args:
        if joined and joined[-1].count("<") > joined[-1].count(">"):
            joined[-1] += ", " + arg
        else:
            joined.append(arg)
    return joined


def body_name(argument):
    """The function a registration's body argument names (`&ns::Body<A>` and
    `(Body<A, B>)` are Body), or None for kNotBuilt and other non-names."""
    text = re.sub(r"<.*>", "", without_parentheses(argument).lstrip("&").strip())
    if not re.fullmatch(r"[A-Za-z_][\w:]*", text):
        return None
    return text.split("::")[-1]


def registrar_registrations(args, at):
    """The registrations a registrar's construction or an AddRoutine call
    makes, its symbol being its argument `at` and its entry the next, as
    (symbol, None, its body's name, its body as written without spaces and
    '&', its body's text); None where its entry is no body's. A symbol read
    from a table (`kPresets[kIndex].symbol`, in a pack's expansion) stands
    as ("table", the text that reads it): each symbol the table holds."""
    args = template_arguments(args)
    if len(args) != at + 2:
        return None
    entry = BODY_ENTRY.match(args[at + 1])
    inner = entry and template_argument_list(args[at + 1], entry.end() - 1)
    if not inner or not inner[0] or not body_name(inner[0][0]):
        return None
    body = inner[0][0]
    written = re.sub(r"[\s&]", "", without_parentheses(body))
    symbols = SYMBOL_USE.findall(args[at]) or [("table", args[at])]
    return [(symbol, None, body_name(body), written, body) for symbol in symbols]


# Where the expanded text had a registration: its number between two NULs.
REGISTRATION_MARK = re.compile(r"\x00(\d+)\x00")


class Scanner:
    def __init__(self):
        self.registered = 0

    def expand(self, text, macros, depth=0, active=frozenset()):
        """The text with the project's macros expanded and the registration
        forms taken out, each leaving its mark, on the lines they stood on
        (each line of the text stays where it was); `macros` gives the
        macros in force from each offset of the text on, as [(offset,
        {name: (parameters, body)})], a macro's expansion being read with
        those in force where it is called. Returns (text, registrations),
        each registration being (its symbol, its version's index or None,
        its body's name, its body as written without spaces and '&', its
        body's text, its mark's number)."""
        out, registrations = [], []
        pos = 0
        names = set(REGISTRATION_FORMS).union(REGISTRAR_FORMS, *(table for _, table in macros))
        for m in IDENT.finditer(text):
            if m.start() < pos or m.group(0) not in names:
                continue
            name = m.group(0)
            in_force = macros[bisect.bisect_right(macros, m.start(), key=lambda table: table[0]) - 1][1]
            if name not in in_force and name not in REGISTRATION_FORMS and name not in REGISTRAR_FORMS:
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
            registered = registrar_registrations(args, REGISTRAR_FORMS[name]) if name in REGISTRAR_FORMS else None
            if name in REGISTRAR_FORMS and registered is None:
                continue
            out.append(text[pos:m.start()])
            # What takes the call's place keeps its line breaks, after it.
            breaks = "\n" * text.count("\n", m.start(), end)
            pos = end
            if registered is not None:
                self.registered += 1
                out.append(f"\x00{self.registered}\x00{breaks}")
                registrations += [registration + (self.registered,) for registration in registered]
                continue
            if name in REGISTRATION_FORMS:
                if args:
                    # XRT_GUEST_ROUTINE(symbol, body): the body, at no version;
                    # ORVANE_ROUTINE_VERSIONS(symbol, field, body...): each
                    # body at its version's index.
                    args = template_arguments(args)
                    bodies = ([(None, body) for body in args[1:2]] if name == "XRT_GUEST_ROUTINE"
                              else list(enumerate(args[2:])))
                    self.registered += 1
                    out.append(f"\x00{self.registered}\x00{breaks}")
                    registrations += [(symbol, version, body_name(body),
                                       re.sub(r"[\s&]", "", without_parentheses(body)), body, self.registered)
                                      for symbol in SYMBOL_USE.findall(args[0])
                                      for version, body in bodies if body_name(body)]
                continue
            if name in active or depth > 16:
                out.append(breaks)
                continue
            params, body = in_force[name]
            expanded, more = self.expand(substitute(params, body, args), [(0, in_force)], depth + 1, active | {name})
            out.append(expanded.replace("\n", " ") + breaks)
            registrations += more
        out.append(text[pos:])
        return "".join(out), registrations


TRANSPARENT_BLOCK = re.compile(r"(\bnamespace\b[\w:\s]*|\bextern\s*\"\"\s*)$")
FUNCTION_NAME = re.compile(r"([A-Za-z_~][\w:~]*)\s*\(")
NOT_NAMES = {"decltype", "alignas", "__attribute__", "noexcept", "requires", "sizeof", "static_assert"}


# A member's name where code reaches it through an object: `p.Start`,
# `p->Start`, `p.template Start` (not the dots of a pack's `...`).
MEMBER_ACCESS = re.compile(r"(?:(?<!\.)\.(?![.\d])|->)\s*(?:template\s+)?(~?[A-Za-z_]\w*)")
# A name with the namespaces or class it is looked up in: `slot_flow::Run`.
QUALIFIED_NAME = re.compile(r"((?:\b[A-Za-z_]\w*\s*::\s*)+)(~?[A-Za-z_]\w*)")


def qualifier_of(text):
    """The names of a qualifier as written (`a::b::`, `::a::b`)."""
    return tuple(IDENT.findall(text))


def split_units(text):
    """The text's namespace-scope units as (function name or None, the
    names of its namespaces, its text, the name a class, an initialiser or
    a constant declares or None, the lines its text starts on as (offset in
    its text, line of `text`)): a function's body with its header, or a
    class or an initialiser (a block of no function name), or a statement
    that defines a constant (`constexpr CodeSymbol kMove = sym::Move;`), a
    unit per name it defines. The other statements outside every block are
    one unit of no name, without the names they declare. Also {the number
    of a registration's mark: (the names of the namespaces it stands in,
    its line)}."""
    units, loose, starts, marks = [], [], [], {}
    loose_length = 0
    breaks = [k for k, c in enumerate(text) if c == "\n"]

    def line_at(offset):
        return bisect.bisect_left(breaks, offset) + 1

    depth_stack = []  # for each open '{': a namespace's names, else None
    header_start, block_start = 0, None
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "{":
            if block_start is None:
                header = text[header_start:i]
                transparent = TRANSPARENT_BLOCK.search(header.strip())
                if transparent:
                    # An anonymous namespace's name is empty.
                    names = re.findall(r"\w+", transparent.group(1))[1:] or [""]
                    depth_stack.append(tuple(names) if transparent.group(1).startswith("namespace") else ())
                    header_start = i + 1
                else:
                    depth_stack.append(None)
                    block_start = (header_start, len(depth_stack))
            else:
                depth_stack.append(None)
        elif c == "}":
            if not depth_stack:
                i += 1
                continue
            depth_stack.pop()
            if block_start is not None and len(depth_stack) == block_start[1] - 1:
                header = text[block_start[0]:text.index("{", block_start[0])]
                namespaces = tuple(part for names in depth_stack if names for part in names)
                # A registration made inside a function's body.
                for mark in REGISTRATION_MARK.finditer(text, block_start[0], i):
                    marks[int(mark.group(1))] = (namespaces, line_at(mark.start()))
                name = unit_name(header)
                units.append((name, namespaces, text[block_start[0]:i + 1], None if name else declared_name(header),
                              [(0, line_at(block_start[0]))]))
                block_start = None
                header_start = i + 1
            elif block_start is None:
                header_start = i + 1
        elif c == ";" and block_start is None:
            namespaces = tuple(part for names in depth_stack if names for part in names)
            for mark in REGISTRATION_MARK.findall(text, header_start, i):
                marks[int(mark)] = (namespaces,
                                    line_at(header_start + text[header_start:i].find(f"\x00{mark}\x00")))
            statement = text[header_start:i + 1]
            constants = [name for name, _ in defined_constants(statement)]
            units += [(None, namespaces, statement, name, [(0, line_at(header_start))]) for name in constants]
            if not constants:
                starts.append((loose_length, line_at(header_start)))
                loose.append(without_declared_name(statement))
                loose_length += len(loose[-1])
            header_start = i + 1
        i += 1
    rest = header_start if block_start is None else block_start[0]
    starts.append((loose_length, line_at(rest)))
    loose.append(text[rest:])
    units.append((None, (), "".join(loose), None, starts))
    return units, marks


# A declarator's name where it stands in parentheses: `(*const kStep)`,
# `(&kVariants)`.
PARENTHESISED_DECLARATOR = re.compile(r"\(\s*[*&]+\s*(?:const\s+)?([A-Za-z_]\w*)\s*\)")


def defined_constants(statement):
    """(name, initialiser) of each name that a namespace-scope statement
    defines with an initialiser after `=` (`constexpr CodeSymbol kA =
    sym::A, kB = sym::B;`), none for an alias, an assertion or a
    declaration."""
    original = without_template_heads(statement.strip())
    # The template arguments blanked, so that their commas split nothing.
    text = original
    while (blanked := re.sub(r"<[^<>]*>", lambda m: " " * len(m.group(0)), text)) != text:
        text = blanked
    if re.match(r"(?:using|typedef|namespace|static_assert|extern)\b", text):
        return []
    constants, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += {"(": 1, "[": 1, "{": 1, ")": -1, "]": -1, "}": -1}.get(c, 0)
        if depth or c not in ",;":
            continue
        part, at = text[start:i], start
        start = i + 1
        assign = re.search(r"(?<![=!<>])=(?!=)", part)
        if assign is None or "(" in part[:assign.start()] and not PARENTHESISED_DECLARATOR.search(part):
            continue
        declarator = re.sub(r"\[[^\[\]]*\]", "", part[:assign.start()])
        parenthesised = PARENTHESISED_DECLARATOR.search(declarator)
        idents = [parenthesised.group(1)] if parenthesised else IDENT.findall(declarator)
        if idents:
            constants.append((idents[-1], original[at + assign.end():i]))
    return constants


# A class's head, and where a statement of its body starts after its
# access specifiers.
CLASS_HEAD = re.compile(r"\b(?:class|struct|union)\b")
ACCESS_SPECIFIERS = re.compile(r"\s*(?:(?:public|protected|private)\s*:(?!:)\s*)*")


def member_function_names(block):
    """The names of the member functions that a class's block declares or
    defines in its own body (not in a nested class)."""
    names, depth, start = set(), 0, 0
    for i, c in enumerate(block):
        if c in "{;" and depth == 1:
            head = without_template_heads(block[start:i][ACCESS_SPECIFIERS.match(block, start).end() - start:].strip())
            declaration = FUNCTION_DECLARATION.match(head)
            if declaration:
                names.add(IDENT.findall(re.sub(r"<[^<>]*>", "", declaration.group(0)))[-1])
        if c == "{":
            depth += 1
            if depth == 1:
                start = i + 1
        elif c == "}":
            depth -= 1
            if depth == 1:
                start = i + 1
        elif c == ";" and depth == 1:
            start = i + 1
    return names


def base_names(header):
    """The names of the classes that a class's header derives it from
    (`struct Pod : PhaseTask, public Base<2>`: PhaseTask, Base)."""
    bases = re.search(r"(?<!:):(?!:)(.*)$", without_template_heads(header.strip()), re.S)
    if not bases:
        return []
    text = bases.group(1)
    while (stripped := re.sub(r"<[^<>]*>", "", text)) != text:
        text = stripped
    return [IDENT.findall(part)[-1] for part in text.split(",") if IDENT.findall(part)]


def without_class_constants(block):
    """A class's block with its constants' statements (`static constexpr
    CodeSymbol kInit = sym::Init, kStep = sym::Step;`) blanked, their
    lines kept; and {each constant's name: its initialiser}."""
    constants, blanks = {}, []
    depth, start, initialiser = 0, None, False
    for i, c in enumerate(block):
        if c == "{":
            depth += 1
            if depth == 1:
                start = i + 1
            elif depth == 2:
                # A brace after the statement's `=` opens its initialiser;
                # any other opens a member function's body or a nested type.
                before = block[start:i]
                while (inner := re.sub(r"\([^()]*\)", "", before)) != before:
                    before = inner
                initialiser = bool(re.search(r"(?<![=!<>])=(?!=)", re.sub(r"\boperator\b\W*", "", before)))
        elif c == "}":
            depth -= 1
            if depth == 1 and not initialiser:
                start = i + 1
        elif c == ";" and depth == 1:
            statement = block[start:i + 1]
            head = ACCESS_SPECIFIERS.match(statement).end()
            if re.match(r"static\b", statement[head:]):
                found = defined_constants(re.sub(r"^static\b", "", statement[head:]))
                constants.update(found)
                if found:
                    blanks.append((start + head, i + 1))
            start, initialiser = i + 1, False
    for begin, end in reversed(blanks):
        block = block[:begin] + re.sub(r"[^\n]", " ", block[begin:end]) + block[end:]
    return block, constants


def template_parameters(header):
    """The names of the parameters of the template heads a header begins
    with (`template <typename Class, uint32_t kSlot>`: Class, kSlot)."""
    names = []
    while (m := re.match(r"\s*template\s*<", header)):
        args = template_argument_list(header, m.end() - 1)
        if args is None:
            break
        for arg in args[0]:
            declarator = re.sub(r"=.*", "", arg, flags=re.S)
            pointer = PARENTHESISED_DECLARATOR.search(declarator)
            names.append(pointer.group(1) if pointer else (IDENT.findall(declarator) or [""])[-1])
        header = header[args[1]:]
    return names


def template_argument_list(text, open_angle):
    """The top-level arguments of the template argument list whose '<' is
    at open_angle, and the index after its '>'; None when it isn't closed."""
    depth, start, args = 0, open_angle + 1, []
    for i in range(open_angle, len(text)):
        c = text[i]
        if c in "<([{":
            depth += 1
        elif c in ">)]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i])
                return [a.strip() for a in args if a.strip()], i + 1
        elif c == "," and depth == 1:
            args.append(text[start:i])
            start = i + 1
    return None


# A function's declaration up to its parameters: its return type, then its
# name, with template arguments where it instantiates a template.
FUNCTION_DECLARATION = re.compile(r"\s*(?:template\s+)?(?:(?:[A-Za-z_][\w:]*\s*(?:<[^;{}()]*>)?\s*[*&]*\s+|[*&]+\s*)+)"
                                  r"~?[A-Za-z_][\w:]*\s*(?:<[^;{}()]*>\s*)?\(")
# What may follow a declaration's parameters.
DECLARATION_END = re.compile(r"(?:\b(?:const|volatile|noexcept|override|final)\b|&|->[^;]*"
                             r"|=\s*(?:delete|default|0)|\s)*;")
BUILTIN_TYPES = {"void", "bool", "char", "short", "int", "long", "unsigned", "signed", "float", "double", "auto"}


def declares_parameter(text):
    """Whether a declaration's argument reads as a parameter: a type with or
    without a name (`const Task& t`, `gp<Record>`, `uint32_t`), not a value
    (`sym::Step`, `3`, `Run(c)`)."""
    text = re.sub(r"=.*", "", text, flags=re.S).strip()
    plain = without_template_arguments(text).replace("...", " ")
    if text in ("", "void") or re.search(r"[&*\]]\s*$", plain):
        return True
    tokens = re.findall(r"[A-Za-z_][\w:]*|\S", plain)
    names = [t for t in tokens if t not in "&*"]
    if len(names) != len([t for t in tokens if re.fullmatch(r"[A-Za-z_][\w:]*", t)]):
        return False
    return len(names) >= 2 or len(names) == 1 and (names[0] in BUILTIN_TYPES or names[0].endswith("_t") or "<" in text)


def declares_function(statement):
    """Whether a namespace-scope statement only declares a function or
    instantiates a template (`void Step(GuestContext& c, const Task& t);`),
    where its parameters read as declarations; a variable initialised by
    its arguments (`Holder kHolder(sym::Step);`) is no declaration."""
    text = without_template_heads(statement.strip())
    head = FUNCTION_DECLARATION.match(text)
    call = head and arguments_at(text, head.end() - 1)
    return (bool(call) and all(declares_parameter(a) for a in call[0])
            and bool(DECLARATION_END.fullmatch(text[call[1]:])))


def without_declared_name(statement):
    """A namespace-scope statement without the name it declares: a variable
    declared there (`extern const Entry kSteps[];`) or a name brought into
    the namespace (`using ns::Step;`) is no use of it, and a function's
    declaration (`void Step(GuestContext& c, const Task& t);`) runs nothing:
    it names neither the function nor its parameters' types."""
    if re.match(r"\s*(?:using\b[^=]*|extern\b.*);$", statement, re.S) or declares_function(statement):
        return ""
    call = CALL.search(statement)
    if call is None or "=" in statement[:call.start()]:
        return statement
    return statement[:call.start()] + statement[call.end(1):]


def without_own_name(name, block):
    """A function's block without the name its header declares, which is no
    use of the functions of that name."""
    if name is None or name.startswith("~") or name == "operator":
        return block
    header_end = block.find("{")
    header = re.sub(r"\b" + re.escape(name) + r"(?=\s*(?:<[^(){};]*>\s*)?\()", " ", block[:header_end], count=1)
    return header + block[header_end:]


def declared_name(header):
    """The name a class's or an initialiser's header declares (`struct
    Holder`, `const Handler kHandlers[] =`), or None."""
    header = re.sub(r"\[[^\[\]]*\]", "", without_template_arguments(header.strip().rstrip("=").strip()))
    kind = re.search(r"\b(?:class|struct|union|enum)\s+(?:class\s+|struct\s+)?([A-Za-z_]\w*)", header)
    names = IDENT.findall(header)
    return kind.group(1) if kind else names[-1] if names else None


def without_template_heads(header):
    """The header without its leading template parameter lists, whose
    parameters may be function types (`template <void (*Step)(int)>`)."""
    while (m := re.match(r"template\s*<", header)):
        depth, i = 1, m.end()
        while i < len(header) and depth:
            depth += {"<": 1, ">": -1}.get(header[i], 0)
            i += 1
        header = header[i:].lstrip()
    return header


def unit_name(header):
    """The name of the function a block's header declares, or None for a
    class, an enumeration or an initialiser."""
    header = without_template_heads(header.strip())
    if header.endswith("=") or re.search(r"\b(class|struct|union|enum)\b[^()]*$", header):
        return None
    for m in FUNCTION_NAME.finditer(re.sub(r"<[^<>()]*>", "", header)):
        name = m.group(1).split("::")[-1]
        if name not in NOT_NAMES:
            return name
    return None


# RunVersion's call (`RunVersion<&Base, &Common>(Build().field, c, a)`): the
# descriptor field whose value picks the version that runs.
RUN_VERSION = re.compile(r"\bRunVersion\s*<")
PICKED_BY = re.compile(r"\s*\(\s*Build\s*\(\s*\)\s*\.\s*(\w+)")
# An enumeration's enumerators, whose order gives a descriptor's value its
# version's index.
ENUMERATION = re.compile(r"\benum\s+(?:class\s+|struct\s+)?([A-Za-z_]\w*)\s*(?::[^{};]*)?\{([^{}]*)\}")


def version_picks(code):
    """[(descriptor field, the versions' template arguments, (start, end)
    of their list)] of each RunVersion call of the code."""
    picks = []
    for m in RUN_VERSION.finditer(code):
        found = template_argument_list(code, m.end() - 1)
        by = found and PICKED_BY.match(code, found[1])
        if by:
            picks.append((by.group(1), found[0], (m.end() - 1, found[1])))
    return picks


def enumerator_values(code):
    """{(enumeration, enumerator): value} of the code's enumerations whose
    values it tells (counted on from 0 or from a written number)."""
    values = {}
    for m in ENUMERATION.finditer(code):
        value = 0
        for item in filter(None, (part.strip() for part in m.group(2).split(","))):
            name, _, written = (part.strip() for part in item.partition("="))
            if written:
                try:
                    value = int(written.rstrip("uUlL"), 0)
                except ValueError:
                    break
            values[(m.group(1), name)] = value
            value += 1
    return values


def same_instance(named, instances):
    """Whether code that names a template's instances `named` (None or a
    set holding None: any of them) names one of `instances` (where these
    hold None, the code doesn't tell which its registration takes)."""
    return named is None or None in named or None in instances or bool(named & instances)


def instance_key(args):
    """A template's instance by its arguments as written, without spaces,
    '&' and qualifiers (`<&ns::kSeek, 2>` and `<kSeek,2>` are one)."""
    return tuple(re.sub(r"\s+|&|\b[A-Za-z_]\w*\s*::\s*", "", arg) for arg in args)


# A function's first statement that returns by a descriptor field's value:
# `if (Build().pool == PoolVersion::kCommon) return StepCommonPool(c);`.
DESCRIPTOR_GUARD = re.compile(r"\s*if\s*\(\s*Build\(\)\.(\w+)\s*([!=]=)\s*([\w:]+)\s*\)\s*(return\b[^;{}]*;)")
# A library's descriptor's value of a field: `.pool = PoolVersion::kBase,`.
DESCRIPTOR_VALUE = re.compile(r"^\s*\.(\w+)\s*=\s*([\w:]+)\s*,?\s*$", re.M)

# A parameter handed on as it is or converted: `ship`, `gp<PlayerShip>(ship)`.
HANDED_ON = re.compile(r"(?:[A-Za-z_][\w:]*\s*\(\s*)?([A-Za-z_]\w*)\s*\)?")


def passes_on(name, block):
    """What the function `name` whose block is `block` calls where it does
    nothing but call one function (not one of a template's bodies, which
    the code doesn't tell apart) with its own parameters, each in its
    order, as they are or converted (a routine's entry that converts its
    arguments), and after them only values it works out from them through
    functions alone (the owner of the record it is handed, not a field of
    it): it runs what that function runs, and nothing of its own. (the
    called function's name, whether it hands on values it works out), or
    None."""
    header, inner = block[:block.find("{")], block[block.find("{") + 1:block.rfind("}")].strip()
    declared = re.search(r"\b" + re.escape(name) + r"\s*(?:<[^(){};]*>\s*)?\(", header)
    call = re.match(r"(?:return\s+)?([A-Za-z_][\w:]*)\s*\(", inner)
    if declared is None or call is None or not inner.endswith(";") or re.search(r"[;{]", inner[:-1]):
        return None
    declared_args, called_args = arguments_at(header, declared.end() - 1), arguments_at(inner, call.end() - 1)
    if declared_args is None or called_args is None or called_args[1] != len(inner) - 1:
        return None
    named = [(p, IDENT.findall(re.sub(r"=.*", "", without_template_arguments(p)))[-1:]) for p in declared_args[0] if p]
    parameters = [ident[0] for _, ident in named if ident]
    contexts = {ident[0] for p, ident in named if ident and re.search(r"\b(?:GuestContext|PPCContext)\b", p)}
    arguments = [without_template_arguments(a) for a in called_args[0] if a]
    handed = [HANDED_ON.fullmatch(a) for a in arguments[:len(parameters)]]
    if len(handed) < len(parameters) or not all(handed) or [m.group(1) for m in handed] != parameters:
        return None
    for extra in arguments[len(parameters):]:
        # A value of its own (a constant, a symbol's address, a word of its
        # own, a field of what it is handed) is no value worked out from the
        # parameters.
        values = set(WORKED_OUT_VALUE.findall(extra))
        if re.search(r"sym::|->|[.\[]", extra) or not values - contexts or not values <= set(parameters):
            return None
    return call.group(1).rpartition("::")[2], len(arguments) > len(parameters)


# The values an argument reads: its names that no call or qualifier takes
# (`r` in `OwnerOf(PlayerBlock(r))`).
WORKED_OUT_VALUE = re.compile(r"(?<![\w:])([A-Za-z_]\w*)\b(?!\s*(?:\(|::))")


# A parameter's name after its type (`gp<Record> record`, `char* text`).
PARAMETER_NAME = re.compile(r"(.*?[\w>*\]])(?:\s+|(?<=[*>\]]))[A-Za-z_]\w*", re.S)


def parameter_types(name, header):
    """The types of the parameters that the header of the function `name`
    declares, as its routine's entry reads them: without the guest context
    first, the parameters' names and default values, `const`, references
    and namespaces; None for a parameter left without a name, which the
    function doesn't read, and none for those after the last it reads.
    None where the header declares no such function."""
    declared = re.search(r"\b" + re.escape(name) + r"\s*(?:<[^(){};]*>\s*)?\(", without_template_heads(header.strip()))
    call = declared and arguments_at(declared.string, declared.end() - 1)
    if not call:
        return None
    types = []
    for k, parameter in enumerate(call[0]):
        text = re.sub(r"\b(?:const|volatile)\b|&", " ", re.sub(r"=.*", "", parameter, flags=re.S)).strip()
        named = PARAMETER_NAME.fullmatch(text)
        text = re.sub(r"\b[A-Za-z_]\w*\s*::\s*|^\s*::", "", named.group(1) if named else text)
        text = re.sub(r"\s*([<>,*()\[\]])\s*", r"\1", re.sub(r"\s+", " ", text)).strip()
        if text and text != "void" and not (k == 0 and text == "GuestContext"):
            types.append(text if named else None)
    while types and types[-1] is None:
        types.pop()
    return tuple(types)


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
    """What an image's code names by symbol, and which of it runs in a
    library. A routine's body runs in a library that registers it at its
    symbol (at the library's version, where a table of versions registers
    the symbol). A function runs in a library where code that runs there
    names it: calls it, or hands it on to be called; of the versions that
    a RunVersion call picks among, the library's descriptor's (CodeModel.
    view). A table, a class or an initialiser runs in every library, and so
    does every function it names (a class's destructor runs where the class
    is named, an operator everywhere); a constant runs where code that runs
    names it, or everywhere where no code names it; each is live only where
    live code reads it (CodeModel.live). A class's constant is read as part
    of the code that names it: what its initialiser names, that code names.
    Functions are told apart by name and file: a name reaches the functions
    of that name of its own file and of the headers where its file defines
    one, else every function of that name its file sees (one of another
    source file only where a header names it, and never one of an anonymous
    namespace there); `ns::Name` reaches those of a namespace ending in ns,
    where the code has one, and a registration's body those of the
    namespaces the registration stands in or of those around them, where
    there are any; a member's name after `.` or `->`, or in its class's
    code, reaches only the member functions of that name defined outside
    their classes; a template's parameter reaches nothing; a table, a class
    or a constant is seen as a function is. A template's instances are told
    apart by their template arguments where code names them with these. A
    function's header doesn't name the function it declares, and a
    function's declaration names nothing. What runs in a library reaches
    there what it names by symbol."""

    def __init__(self, roots, project_root):
        texts, directives = {}, {}
        for path in source_files(roots):
            with open(path, encoding="utf-8") as f:
                raw = f.read()
            texts[path], found = split_directives(strip_comments_and_literals(raw))
            directives[path] = (found, raw.split("\n"))
        macros, scanner = Macros(directives), Scanner()
        self.enumerators = {}
        for code in texts.values():
            self.enumerators.update(enumerator_values(code))
        # (name, file, namespaces, block, declared name); (file, symbol,
        # version, body, body as written, the namespaces it stands in, its
        # line); per unit, the lines its block starts on
        units, registrations, self.starts = [], [], []
        for path, code in texts.items():
            line_starts = [0] + [k + 1 for k, c in enumerate(code) if c == "\n"]
            expanded, found = scanner.expand(code, [(line_starts[line], table)
                                                    for line, table in macros.in_force(path)[0]])
            where = os.path.relpath(path, project_root)
            file_units, marks = split_units(expanded)
            registrations += [(where,) + registration[:-1] + marks.get(registration[-1], ((), None))
                              for registration in found]
            units += [(name, where, namespaces, block, declared) for name, namespaces, block, declared, _ in file_units]
            self.starts += [starts for _, _, _, _, starts in file_units]
        # A class's constants, taken out of its text: {class unit: {name:
        # initialiser}}, and the classes that have any by their names.
        members, with_members = {}, {}
        for k, (name, where, namespaces, block, declared) in enumerate(units):
            if name is None and declared and CLASS_HEAD.search(block[:block.find("{")]):
                block, constants = without_class_constants(block)
                if constants:
                    units[k] = (name, where, namespaces, block, declared)
                    members[k] = constants
                    with_members.setdefault(declared, set()).add(k)
        of_name, in_headers, of_file_name = {}, {}, {}
        for k, (name, where, _, _, _) in enumerate(units):
            of_name.setdefault(name, set()).add(k)
            of_file_name.setdefault((where, name), set()).add(k)
            if where.endswith(".h"):
                in_headers.setdefault(name, set()).add(k)

        # A unit's namespaces as a name qualifies them (anonymous ones left
        # out), and the qualifiers that name a namespace of the code.
        paths = [tuple(part for part in namespaces if part) for _, _, namespaces, _, _ in units]
        namespace_qualifiers = {path[k:] for path in paths for k in range(len(path))}

        # A function, a table, a class or a constant of a source file is
        # seen from other files only where a header names it, and never from
        # an anonymous namespace.
        in_any_header = {ident for path, code in texts.items() if path.endswith(".h") for ident in IDENT.findall(code)}

        def seen_from(where, k):
            name, defined_in, namespaces, _, declared = units[k]
            return (defined_in == where or defined_in.endswith(".h")
                    or ("" not in namespaces and (name or declared).lstrip("~") in in_any_header))

        def named(where, name, qualifier=(), scope=None):
            # `ns::Name` names the functions of that name in a namespace
            # ending in ns; a plain name in the namespaces `scope`, those of
            # these namespaces and the ones around them, where there are any.
            seen = {k for k in of_name.get(name, set()) if seen_from(where, k)}
            if qualifier in namespace_qualifiers:
                return {k for k in seen if paths[k][-len(qualifier):] == qualifier}
            around = {k for k in seen if scope is not None and scope[:len(paths[k])] == paths[k]}
            if around:
                return around
            own = of_file_name.get((where, name))
            return own | in_headers.get(name, set()) if own else seen

        # The tables, classes and constants by the names they declare; the
        # constants (`constexpr CodeSymbol kMove = sym::Move;`, a statement,
        # not a block).
        of_declared, constant_units = {}, set()
        for k, (name, _, _, block, declared) in enumerate(units):
            if declared:
                of_declared.setdefault(declared, set()).add(k)
                if name is None and block.rstrip().endswith(";"):
                    constant_units.add(k)
        # The member functions defined outside their classes (`Thrown::Step`).
        namespace_names = {part for path in paths for part in path}
        member_functions = set()
        for k, (name, _, _, block, _) in enumerate(units):
            owner = name and re.search(r"(\w+)\s*(?:<[^(){};]*>\s*)?::\s*~?" + re.escape(name)
                                       + r"\s*(?:<[^(){};]*>\s*)?\(", block[:block.find("{")])
            if owner and owner.group(1) not in namespace_names:
                member_functions.add(k)
        # Per unit: [where it is registered as (symbol, version), its file,
        # the symbols it names, the units it names]; the tables, classes and
        # constants it names that its file sees.
        def units_named(where, code, scope=None, methods=frozenset(), parameters=()):
            # The functions and the tables, classes and constants that code
            # names; within a class's code (`methods` being the names of its
            # member functions), a member's name alone names the member, and
            # within a template's, a name of its parameters names none.
            callees = set()
            plain = SYMBOL_USE.sub(" ", code)
            # A member's name after `.` or `->` (`p.Start(c)`) names a
            # class's member function, never a free function or a table.
            accessed = set(MEMBER_ACCESS.findall(plain))
            plain = MEMBER_ACCESS.sub(" ", plain)
            mentioned = {((), ident) for ident in IDENT.findall(QUALIFIED_NAME.sub(" ", plain))} - {
                ((), parameter) for parameter in parameters}
            mentioned |= {(qualifier_of(m.group(1)), m.group(2)) for m in QUALIFIED_NAME.finditer(plain)}
            # A class's destructor runs where the class is named.
            for qualifier, ident in mentioned:
                for called in {ident, "~" + ident} & of_name.keys():
                    found = named(where, called, qualifier, scope)
                    callees |= found & member_functions if not qualifier and ident in methods else found
            for ident in accessed & of_name.keys():
                callees |= named(where, ident, (), scope) & member_functions
            records = {j for _, ident in mentioned for j in of_declared.get(ident, set()) if seen_from(where, j)}
            return callees, records

        # A class's constant names what its initialiser names where code
        # names the constant: as `Class::kName` (or `kName` in the class's
        # own code), or as `P::kName` in a template whose parameter P an
        # instantiation binds to the class (`Init<Thrown>`); a parameter
        # that no template argument binds to a class stands for every class
        # of such a constant. {function unit: {its template parameter's
        # index: the names it reads through that parameter}}; {constant: the
        # symbols, functions, tables and classes, and constants it names}.
        through_parameters, of_constant = {}, {}
        for k, (name, _, _, block, _) in enumerate(units):
            parameters = template_parameters(block[:block.find("{")]) if name else []
            for index, parameter in enumerate(parameters):
                used = {m.group(2) for m in QUALIFIED_NAME.finditer(SYMBOL_USE.sub(" ", block))
                        if qualifier_of(m.group(1))[-1:] == (parameter,)}
                if used:
                    through_parameters.setdefault(k, {})[index] = used

        def classes_of(where, name):
            # The classes of that name with constants that code of `where`
            # sees; None where no type of that name is seen.
            if not any(seen_from(where, j) for j in of_declared.get(name, ())):
                return None
            return {j for j in with_members.get(name, ()) if seen_from(where, j)}

        def constants_named(where, plain, own, parameters, instances):
            found = set()
            for m in QUALIFIED_NAME.finditer(plain):
                qualifier = qualifier_of(m.group(1))
                if qualifier[-1] not in parameters:
                    found |= {(j, m.group(2)) for j in classes_of(where, qualifier[-1]) or ()
                              if m.group(2) in members[j]}
            alone = set(IDENT.findall(QUALIFIED_NAME.sub(" ", plain)))
            found |= {(j, ident) for j in own for ident in alone & members[j].keys()}
            for k, args in instances:
                for index, used in through_parameters.get(k, {}).items():
                    bound = classes_of(where, IDENT.findall(args[index])[-1]) if index < len(args) and \
                        IDENT.findall(args[index]) else None
                    classes = bound if bound is not None else {j for j in members if seen_from(units[k][1], j)}
                    found |= {(j, name) for j in classes for name in used & members[j].keys()}
            return found

        def instances_in(plain, callees):
            # The templates among `callees` that code instantiates, with
            # their template arguments, or with none where it names one
            # without them.
            instances = []
            for k in callees & through_parameters.keys():
                for m in re.finditer(r"\b" + re.escape(unit_names[k]) + r"\b(\s*<)?", plain):
                    args = template_argument_list(plain, m.end() - 1) if m.group(1) else None
                    instances.append((k, args[0] if args else []))
            return instances

        def names_in(where, code, scope=None, own=(), parameters=(), instances=(), methods=frozenset()):
            # The symbols, the functions and the tables, classes and
            # constants that code names, with what the class constants it
            # names name.
            plain = SYMBOL_USE.sub(" ", code)
            callees, records = units_named(where, code, scope, methods, parameters)
            symbols = set(SYMBOL_USE.findall(code))
            instances = list(instances) + instances_in(plain, callees)
            pending = list(constants_named(where, plain, own, parameters, instances))
            seen = set(pending)
            while pending:
                j, name = pending.pop()
                if (j, name) not in of_constant:
                    initialiser = members[j][name]
                    # What a constant names is read as the class's own code.
                    of_constant[(j, name)] = (
                        set(SYMBOL_USE.findall(initialiser)), *units_named(units[j][1], initialiser, paths[j]),
                        constants_named(units[j][1], SYMBOL_USE.sub(" ", initialiser), (j,), (), ()))
                more_symbols, more_callees, more_records, more = of_constant[(j, name)]
                symbols |= more_symbols
                callees |= more_callees
                records |= more_records
                pending += list(more - seen)
                seen |= more
            return symbols, callees, records

        def add_unit(where, code, registered=(), scope=None, own=(), parameters=(), instances=(), methods=frozenset()):
            # What the versions that RunVersion picks among name is told
            # apart from the rest of the code (whose lines stay where they
            # are); the unit names all of it.
            k = len(self.units)
            picks, rest = version_picks(code), code
            for _, _, (start, end) in picks:
                rest = rest[:start] + re.sub(r"[^\n]", " ", rest[start:end]) + rest[end:]
            symbols, callees, records = names_in(where, rest, scope, own, parameters, instances, methods)
            if picks:
                versions = []
                for field, args, _ in picks:
                    named_by = [names_in(where, arg, scope, own, parameters, methods=methods) for arg in args]
                    versions.append((field, [(more_callees - {k}, more_symbols, more_records - {k})
                                             for more_symbols, more_callees, more_records in named_by]))
                self.picks[k] = ((callees - {k}, set(symbols), records - {k}), versions)
                for _, named_by in versions:
                    for more_callees, more_symbols, more_records in named_by:
                        callees, symbols, records = callees | more_callees, symbols | more_symbols, records | more_records
            self.units.append([set(registered), where, symbols, callees - {k}])
            self.texts.append(code)
            self.records_named.append(records - {k})
            self.instances.append(instances_named(code, callees - {k}, parameters))

        def instances_named(code, callees, parameters):
            # {template among `callees`: the instances that code names, each
            # by its template arguments (instance_key), None where code names
            # it without them or through a parameter of its own template}.
            found = {}
            plain = SYMBOL_USE.sub(lambda m: " " * len(m.group(0)), code)
            for k in callees & template_units:
                for m in re.finditer(r"\b" + re.escape(unit_names[k]) + r"\b(\s*<)?", plain):
                    args = template_argument_list(code, m.end() - 1) if m.group(1) else None
                    own = args and set(parameters) & {ident for arg in args[0] for ident in IDENT.findall(arg)}
                    found.setdefault(k, set()).add(instance_key(args[0]) if args and not own else None)
            return found

        # Per function: the one it wraps; the test of its first statement
        # where that returns by a descriptor field's value, as (field, whether
        # it returns at that value or at any other, value, the symbols,
        # functions and tables, classes and constants the statement names);
        # its name; a function's header; the text the model reads of each
        # unit.
        self.units, self.records_named, self.wraps, self.guards, self.names = [], [], {}, {}, {}
        self.headers, self.texts, self.picks, self.instances = {}, [], {}, []
        unit_names = {k: name for k, (name, _, _, _, _) in enumerate(units)}
        template_units = {k for k, (name, _, _, block, _) in enumerate(units)
                          if name and template_parameters(block[:block.find("{")])}
        # The classes, and the member functions of each, with those of the
        # classes it derives from.
        class_units = {k for k, (name, _, _, block, declared) in enumerate(units)
                       if name is None and declared and CLASS_HEAD.search(block[:block.find("{")])}
        method_names = {}

        def methods_of(k, deriving=frozenset()):
            if k not in method_names:
                found = member_function_names(units[k][3])
                for base in base_names(units[k][3][:units[k][3].find("{")]):
                    for j in of_declared.get(base, set()) & class_units - deriving - {k}:
                        if seen_from(units[k][1], j):
                            found |= methods_of(j, deriving | {k})
                if deriving:
                    return found
                method_names[k] = frozenset(found)
            return method_names[k]

        for k, (name, where, _, block, declared) in enumerate(units):
            # A class's own code, and a member function defined outside its
            # class (`Thrown::Step`), name its constants by their names alone,
            # and its member functions too.
            header = block[:block.find("{")]
            owner = name and re.search(r"(\w+)\s*::\s*~?" + re.escape(name) + r"\s*(?:<[^(){};]*>\s*)?\(", header)
            own = ({k} & members.keys() if declared else set()) | (owner and classes_of(where, owner.group(1)) or set())
            home = {k} & class_units | {j for j in of_declared.get(owner.group(1), set()) & class_units
                                        if seen_from(where, j)} if owner else {k} & class_units
            parameters = template_parameters(header) if name else []
            add_unit(where, without_own_name(name, block), own=own, parameters=parameters,
                     methods=frozenset().union(*(methods_of(j) for j in home)))
            self.names[k] = name
            if name:
                self.headers[k] = block[:block.find("{")]
            handed = passes_on(name, block) if name else None
            if handed:
                called, worked_out = handed
                called_units = {j for j in self.units[k][3] if unit_names.get(j) == called}
                if worked_out and len(called_units) == 1:
                    self.wraps[k] = next(iter(called_units))
                elif not worked_out and len(self.units[k][3]) == 1:
                    self.wraps[k] = next(iter(self.units[k][3]))
            guard = DESCRIPTOR_GUARD.match(block, block.find("{") + 1) if name else None
            if guard:
                symbols, callees, records = names_in(where, guard.group(4), own=own, parameters=parameters)
                self.guards[k] = (guard.group(1), guard.group(2) == "==", guard.group(3), symbols, callees - {k},
                                  records - {k})
        # A registration that reads its symbol from a table registers every
        # symbol the table holds, each entry an instance of its own of the
        # body; the table names them for no reach.
        registrations, found = [], registrations
        for where, symbol, version, name, written, text, scope, line in found:
            if not isinstance(symbol, tuple):
                registrations.append((where, symbol, version, name, written, None, text, scope, line))
                continue
            tables = {j for ident in IDENT.findall(SYMBOL_USE.sub(" ", symbol[1]))
                      for j in of_declared.get(ident, ()) if seen_from(where, j)}
            for j in sorted(tables):
                for entry in dict.fromkeys(SYMBOL_USE.findall(units[j][3])):
                    registrations.append((where, entry, version, name, written, entry, text, scope, line))
                    self.units[j][2].discard(entry)
        self.records = set().union(*of_declared.values())
        # A registration's body's template arguments run where the library
        # runs that registration: the symbols they name (a task a starter
        # starts) are reached there, the functions they name (the step a
        # wrapper runs) run there.
        # They instantiate the body: what the body reads through its type
        # parameters is that of the classes they name.
        for where, symbol, version, name, written, _, text, scope, line in registrations:
            body = without_parentheses(text)
            if "<" in body:
                scope = tuple(part for part in scope if part)
                qualifier = qualifier_of(re.sub(r"<.*>", "", written).rpartition("::")[0])
                args = template_argument_list(body, body.index("<"))
                add_unit(where, body[body.index("<"):], [(symbol, version)], scope,
                         instances=[(k, args[0] if args else []) for k in named(where, name, qualifier, scope)])
                self.starts.append([(0, line)])
        # (symbol, version): its body's units, and the body as written with
        # its file; that body: the (symbol, version) pairs it is registered
        # at; unit: the units that name it.
        # A body's units by the instance each registration takes of it
        # (instance_key; None where the code doesn't tell which: a body of
        # no template arguments, a table's entry): {unit: {(symbol,
        # version): instances}}.
        self.bodies, self.written, self.registered_at, self.namers, self.instances_at = {}, {}, {}, {}, {}
        for where, symbol, version, body, written, entry, _, scope, line in registrations:
            qualifier = qualifier_of(re.sub(r"<.*>", "", written).rpartition("::")[0])
            arguments = template_argument_list(written, written.index("<")) if "<" in written else None
            instance = instance_key(arguments[0]) if arguments and entry is None else None
            for k in named(where, body, qualifier, tuple(part for part in scope if part)):
                self.units[k][0].add((symbol, version))
                self.bodies.setdefault((symbol, version), set()).add(k)
                self.instances_at.setdefault(k, {}).setdefault((symbol, version), set()).add(instance)
            self.written.setdefault((symbol, version), set()).add((where, written, entry))
            self.registered_at.setdefault((where, written, entry), set()).add((symbol, version))
        for j, unit in enumerate(self.units):
            for k in unit[3]:
                self.namers.setdefault(k, set()).add(j)
        # The tables, classes and constants by the units that name them, and
        # their names.
        self.readers = {}
        for j, records in enumerate(self.records_named):
            for k in records:
                self.readers.setdefault(k, set()).add(j)
        self.declared = {k: declared for k, (_, _, _, _, declared) in enumerate(units) if declared}
        # What runs in every library: the code outside functions, the
        # tables, classes and initialisers, the operators (which run where
        # their operands are used), and the constants that no code names
        # (their initialisers run when the library is loaded). A constant
        # that code names runs where that code does.
        self.roots = ((of_name.get(None, set()) - constant_units) | of_name.get("operator", set())
                      | (constant_units - self.readers.keys()))

    def definition_line(self, k):
        """The line where the header of function unit `k` names it."""
        header = self.headers[k]
        at = re.search(r"\b" + re.escape(self.names[k]) + r"\s*(?:<[^(){};]*>\s*)?\(", header)
        return self.starts[k][0][1] + header.count("\n", 0, at.start() if at else 0)

    def lines_naming(self, j, name):
        """The lines where unit `j`'s code names the function `name`, with any
        qualification (its symbol is no such name)."""
        text = self.texts[j]
        plain = SYMBOL_USE.sub(lambda m: " " * len(m.group(0)), text)
        lines = []
        for m in re.finditer(r"\b" + re.escape(name) + r"\b", plain):
            offset, line = max((start for start in self.starts[j] if start[0] <= m.start()), default=(0, None))
            if line is not None:
                lines.append(line + text.count("\n", offset, m.start()))
        return lines

    def version_index(self, field, descriptor):
        """The index of the version that RunVersion picks by `field` in a
        library of `descriptor`, or None where that doesn't tell it."""
        value = descriptor.get(field)
        if value in ("false", "true"):
            return int(value == "true")
        parts = (value or "").split("::")
        if len(parts) >= 2:
            return self.enumerators.get((parts[-2], parts[-1]))
        return int(value, 0) if value and re.fullmatch(r"\d+|0[xX][0-9a-fA-F]+", value) else None

    def view(self, k, descriptor):
        """The functions, the symbols and the tables, classes and constants
        that unit `k` names in a library of `descriptor`: of the versions
        that its RunVersion calls pick among, the one the library's
        descriptor picks (all of them where it doesn't tell)."""
        if k not in self.picks:
            return self.units[k][3], self.units[k][2], self.records_named[k]
        (callees, symbols, records), versions = self.picks[k]
        for field, named_by in versions:
            index = self.version_index(field, descriptor)
            for more_callees, more_symbols, more_records in (
                    named_by if index is None or index >= len(named_by) else named_by[index:index + 1]):
                callees, symbols, records = callees | more_callees, symbols | more_symbols, records | more_records
        return callees, symbols, records

    def namers_in(self, k, runs, descriptor, instances=None):
        """The units of `runs` that name unit `k` in a library of
        `descriptor`; with `instances` (instance_key, None for any), only
        those that name one of these instances of a template (or any)."""
        return {j for j in self.namers.get(k, set()) & runs if k in self.view(j, descriptor)[0]
                and (instances is None or same_instance(self.instances[j].get(k), instances))}

    def runs(self, versions, descriptor):
        """The units that run in a library whose registered symbols'
        identifiers map to the version the library runs (None where no table
        of versions registers the symbol) and that has `descriptor`."""
        runs = set(self.roots)
        for k, (registered, _, _, _) in enumerate(self.units):
            if any(symbol in versions and versions[symbol] == version for symbol, version in registered):
                runs.add(k)
        pending = list(runs)
        while pending:
            callees, _, records = self.view(pending.pop(), descriptor)
            for k in (callees | records) - runs:
                runs.add(k)
                pending.append(k)
        return runs

    def plain_calls_of_other_versions(self, versions, descriptor):
        """{symbol: the files that name its body} for each body registered at
        the symbol that code running in a library of `descriptor` names
        where the library runs the body (the instance of a template that
        the code names) at none of the symbols it is registered at: the call
        runs a routine the library doesn't have there, another library's
        version or one not built. A version may run another version of its
        own symbol as a step. What only such a body calls isn't followed."""
        def registered(k, instances=None):
            # The (symbol, version) pairs of the registrations of unit `k`
            # (of those of the instances `instances` of a template).
            at = self.instances_at.get(k, {})
            return {pair for pair in self.units[k][0] if same_instance(instances, at.get(pair, {None}))}

        def in_force(k, instances=None):
            return {symbol for symbol, version in registered(k, instances)
                    if symbol in versions and versions[symbol] == version}

        # Here a table or a class runs where code that runs names it.
        runs = (self.roots - self.records) | {k for k in range(len(self.units)) if in_force(k)}
        found, pending = {}, list(runs)
        while pending:
            j = pending.pop()
            steps_of = in_force(j)
            callees, _, records = self.view(j, descriptor)
            for k in callees | records:
                named = self.instances[j].get(k)
                bodies_of = {symbol for symbol, _ in registered(k, named)}
                if bodies_of and not in_force(k, named) and not steps_of & {symbol for symbol, _ in self.units[k][0]}:
                    for symbol in bodies_of:
                        found.setdefault(symbol, set()).add(self.units[j][1])
                elif k not in runs:
                    runs.add(k)
                    pending.append(k)
        return found

    def own_symbols(self, runs, versions, descriptor):
        """{unit: the symbols that are its own} of the units `runs` in a
        library that runs `versions` and has `descriptor`: a body's, the
        symbols the library runs it at; a function's that only such bodies
        run (directly or through such functions), the symbols all of them
        share. A unit names its own symbol without reaching it: an init
        that tags its work with it, in its body or in a helper that only
        the init runs, is still only its routine."""
        own = {k: {ident for ident, version in self.units[k][0]
                   if ident in versions and versions[ident] == version} for k in runs}
        callers = {}
        for k in runs:
            callees, _, records = self.steps(k, descriptor)
            for j in (callees | records) & runs:
                callers.setdefault(j, set()).add(k)
        # What runs from another unit and is no body itself takes what its
        # callers share, down to a fixed point (None: not known yet).
        helpers = {j for j in callers if not own[j] and j not in self.roots}
        shared = {j: None for j in helpers}
        changed = True
        while changed:
            changed = False
            for j in helpers:
                known = [symbols for symbols in (shared[k] if k in helpers else own[k] for k in callers[j])
                         if symbols is not None]
                if known and set.intersection(*known) != shared[j]:
                    shared[j] = set.intersection(*known)
                    changed = True
        for j in helpers:
            own[j] = shared[j] or set()
        return own

    def reached(self, runs, versions, descriptor, own):
        """{identifier: files} that the units `runs` reach in a library that
        runs `versions` and has `descriptor`. A unit that names its own
        symbol (`own`, from own_symbols) doesn't reach it; a function whose
        first statement returns by the descriptor reaches only what that
        statement names."""
        reached = {}
        for k in runs:
            where = self.units[k][1]
            for ident in self.steps(k, descriptor)[1]:
                if ident not in own[k]:
                    reached.setdefault(ident, set()).add(where)
        return reached

    def registers(self, idents):
        """Whether the image's code registers a routine at one of `idents`."""
        return any(symbol in idents for symbol, _ in self.written)

    def steps(self, k, descriptor):
        """The functions, the symbols and the tables, classes and constants
        that unit `k` names and runs, reaches or reads in a library of
        `descriptor` ({field: value}): where its first statement returns by
        the field's value there, only what that statement names."""
        guard = self.guards.get(k)
        if guard and guard[0] in descriptor and (descriptor[guard[0]] == guard[2]) == guard[1]:
            return guard[4], guard[3], guard[5]
        return self.view(k, descriptor)

    def live(self, runs, versions, name_of, placed, descriptor, own):
        """The units of `runs` that run from what reaches a library that
        runs `versions` (`name_of` giving an identifier's name in the map)
        and has `descriptor`: the code outside functions that nothing names,
        the bodies of the routines that an address the library knows places
        (names in `placed`) or that live code reaches by symbol, and what
        live code calls or reads; with {name: the units of `runs` that reach
        that routine by symbol there} and {name: those that name its
        symbol}. A body whose routine only code that runs from nothing
        reaches (or nothing at all) runs there, but isn't live; so is a
        table, a class or a constant that only such code or code the library
        doesn't run (another library's version) names, and what it names."""
        at, users, naming = {}, {}, {}
        for k in runs:
            registered, symbols = self.units[k][0], self.view(k, descriptor)[1]
            for symbol, version in registered:
                if symbol in versions and versions[symbol] == version:
                    at.setdefault(name_of.get(symbol, symbol), set()).add(k)
            reaching = self.steps(k, descriptor)[1]
            for ident in symbols:
                if ident not in own[k]:
                    naming.setdefault(name_of.get(ident, ident), set()).add(k)
                    if ident in reaching:
                        users.setdefault(name_of.get(ident, ident), set()).add(k)
        live = (((self.roots - self.readers.keys()) & runs) | {k for name in placed for k in at.get(name, ())})
        pending, reached = list(live), set()
        while pending:
            k = pending.pop()
            callees, symbols, records = self.steps(k, descriptor)
            more = callees | records
            for ident in symbols:
                name = name_of.get(ident, ident)
                if k in users.get(name, ()) and name not in reached:
                    reached.add(name)
                    more |= at.get(name, set())
            for j in more - live:
                live.add(j)
                pending.append(j)
        return live, users, naming

    def how_run(self, idents, version, runs, descriptor):
        """What the code shows of a routine registered at one of `idents`
        at `version`, where `runs` run in a library of `descriptor`:
        (whether the image has its body, the other units of `runs` that call
        the body (the instance of a template it registers) or the function
        it wraps, the units they call of these, whether they call a wrapped
        one, the other (symbol, version) pairs the same body is registered
        at)."""
        bodies = set().union(*(self.bodies.get((ident, version), set()) for ident in idents))
        wrapped = {self.wraps[k] for k in bodies if k in self.wraps} - bodies
        callers = {j for k in bodies for j in self.namers_in(k, runs, descriptor, set().union(
            *(self.instances_at[k].get((ident, version), set()) for ident in idents)))} - bodies
        wrapped_callers = {j for k in wrapped for j in self.namers_in(k, runs, descriptor)} - bodies - wrapped
        twins = {pair for ident in idents for body in self.written.get((ident, version), set())
                 for pair in self.registered_at[body] if pair[0] not in idents}
        return (bool(bodies), callers or wrapped_callers, bodies if callers else wrapped,
                not callers and bool(wrapped_callers), twins)

    def starts_of(self, units, runs, versions, live, name_of, descriptor):
        """Where the code of `units` (none of them live) runs from: following
        back the units of `runs` that call them, read them or reach them by
        symbol, (the units that nothing calls, reads or reaches, the units
        whose first statement returns by the library's descriptor before
        they call, read or reach one that follows, all the units met)."""
        _, users, naming = live
        seen, pending, starts, guarded = set(units), list(units), set(), set()
        while pending:
            k = pending.pop()
            namers = self.namers_in(k, runs, descriptor)
            readers = {j for j in self.readers.get(k, set()) & runs if k in self.view(j, descriptor)[2]}
            before = ({j for j in namers if k in self.steps(j, descriptor)[0]}
                      | {j for j in readers if k in self.steps(j, descriptor)[2]})
            cut = (namers | readers) - before
            for symbol, version in self.units[k][0]:
                if symbol in versions and versions[symbol] == version:
                    name = name_of.get(symbol, symbol)
                    before |= users.get(name, set())
                    cut |= naming.get(name, set()) - users.get(name, set())
            before -= {k}
            guarded |= cut - before - {k}
            if not before and not cut - {k}:
                starts.add(k)
            for j in before - seen:
                seen.add(j)
                pending.append(j)
        return starts, guarded, seen


# --- the lists ----------------------------------------------------------------

def read_registered(path):
    """{library: {symbol: the index of its version or None}}."""
    registered = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) in (2, 3):
                version = int(fields[2]) if len(fields) == 3 else None
                registered.setdefault(fields[0], {})[fields[1]] = version
    return registered


def read_descriptor(path):
    """{field: value} of a library's descriptor (`.pool = PoolVersion::kBase,`)."""
    with open(path, encoding="utf-8") as f:
        return dict(DESCRIPTOR_VALUE.findall(f.read()))


def placed_routines(symbols, names, addresses):
    """{name: address} of the routines that an address places: the
    library's address file's, or the map's own addresses without one."""
    if addresses is None:
        return {s["name"]: s["address"] for s in symbols if s["kind"] == "code" and s["address"]}
    _, placed, _ = generate_module_table.place(addresses, symbols, names)
    return {symbols[i]["name"]: address for i, (address, _) in placed.items() if symbols[i]["kind"] == "code"}


def routine_reason(library, name, idents, version, model, runs, found, name_of, live, descriptor, reason_of):
    """Why nothing reaches the routine `name` of `library` by symbol, as far
    as the code shows it (None where it shows nothing): `found` holds each
    library's (reached names, placed names, versions of the registered
    identifiers), `name_of` the map's name of an identifier, `live` what
    CodeModel.live tells of the library, `descriptor` its descriptor's
    values and `reason_of` gives another unreached routine's reason by its
    name."""
    has_body, callers, called, of_wrapped, twins = model.how_run(idents, version, runs, descriptor)
    if not has_body:
        # The image's code registers the symbol and no body of it is found:
        # that shows nothing. Only a symbol the code never registers is a
        # routine of the console's libraries that the runtime registers.
        if model.registers(idents):
            return None
        return "the runtime registers this routine of the console's libraries in every image; the code never calls it"
    reached, placed, versions = found[library]
    if callers:
        what = "of the function its body wraps" if of_wrapped else "of its body"
        files = ", ".join(sorted({os.path.basename(model.units[k][1]) for k in callers}))
        calling = {j for j in callers if model.steps(j, descriptor)[0] & called}
        if calling & live[0]:
            return f"runs as a plain call {what} from {files}"
        # The code that makes the call runs only from routines that nothing
        # reaches here either, whose reasons are this one's, or from code
        # that returns before it by this library's descriptor.
        starts, guarded, seen = model.starts_of(calling, runs, versions, live, name_of, descriptor)
        guarded |= callers - calling
        facts = []
        # The tables and classes it runs from that only code this library
        # doesn't run reads start nothing here.
        tables = starts & model.records
        if starts - tables or not (starts or guarded):
            routines = sorted({name_of.get(symbol, symbol) for k in starts - tables or seen
                               for symbol, version in model.units[k][0]
                               if symbol in versions and versions[symbol] == version})
            by_reason = {}
            for routine in routines[:3]:
                # A routine that runs as a plain call itself tells its own line.
                why = reason_of(routine) if starts else None
                by_reason.setdefault(None if why is None or why.startswith("runs as a plain call") else why,
                                     []).append(routine)
            more = f" and {len(routines) - 3} more" if len(routines) > 3 else ""
            facts.append(("it runs only from routines unreached here too, " if starts else
                          "it runs only from routines that nothing but they themselves reach, ")
                         + ", ".join(", ".join(names) + ("" if why is None else
                                                         f" ({'each: ' if len(names) > 1 else ''}{why})")
                                     for why, names in by_reason.items()) + more)
        if tables:
            facts.append("only code that this library doesn't run reads "
                         + ", ".join(sorted(model.declared[k] for k in tables)))
        for k in sorted(guarded, key=lambda k: model.names[k]):
            field = model.guards[k][0]
            value = descriptor[field].split("::")[-1]
            facts.append(f"{model.names[k]} returns before it, {field} being {value}")
        return f"runs as a plain call {what} from {files}, in code that runs nowhere in this library: " + "; ".join(facts)
    shared = sorted({name_of[ident] for ident, twin_version in twins
                     if versions.get(ident, -1) == twin_version and (name_of[ident] in reached or name_of[ident] in placed)})
    if shared:
        more = f" and {len(shared) - 3} more" if len(shared) > 3 else ""
        return f"its body runs at {', '.join(shared[:3])}{more} too, which the code reaches or an address places"
    elsewhere = sorted(other for other, (other_reached, _, _) in found.items() if name in other_reached)
    if elsewhere:
        return f"only code that other libraries run names it ({','.join(elsewhere)})"
    placing = sorted(other for other, (_, placed, _) in found.items() if name in placed)
    if placing:
        return f"only its address reaches it, which {','.join(placing)} place and this library doesn't"
    return None


# How the reasons that the code shows begin: a known entry's reason that
# begins so is one the lists compute, and stays what they compute.
COMPUTED_REASONS = ("runs as a plain call ", "its body runs at ", "only code that other libraries run names it",
                    "only its address reaches it", "the runtime registers this routine")


def write_list(path, comment, lines):
    """Writes a library's list: its comment lines, an empty line, then one
    line per entry (the file is left alone where it holds that already)."""
    text = [f"# {line}" for line in comment] + [""] + lines
    generate_symbols.write_if_changed(path, "\n".join(text) + "\n")


def list_unreached(args):
    symbols, names = generate_symbols.parse(args.map)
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
    counts, routine_counts, other_counts, address_counts, all_reached = [], [], [], [], set()
    found, runs, own = {}, {}, {}
    for k, library in enumerate(args.libraries):
        have = registered.get(library, {})
        versions = {ident: version for name, version in have.items()
                    for ident in idents_of.get(name, {generate_symbols.identifier(name)})}
        descriptor = read_descriptor(args.descriptors[k]) if args.descriptors else {}
        runs[library] = model.runs(versions, descriptor)
        # One line per symbol of the map, under the name the map defines it
        # by; the files of all its names together.
        by_symbol = {}
        own[library] = model.own_symbols(runs[library], versions, descriptor)
        for ident, files in model.reached(runs[library], versions, descriptor, own[library]).items():
            entry = code_by_ident.get(ident)
            if entry is not None:
                by_symbol.setdefault(entry["name"], set()).update(files)
        all_reached |= set(by_symbol)
        unreached = sorted(name for name in by_symbol if name not in have)
        write_list(args.lists[k],
                   [f"{library}: routines that {args.image}'s code reaches by symbol and that have no",
                    "routine registered in this library, with the files that reach them."],
                   [f"{name} {' '.join(sorted(by_symbol[name]))}" for name in unreached])
        counts.append(f"{library} {len(unreached)}")
        # Bodies called by their names where the library runs another
        # routine at their symbols.
        other = {}
        for ident, files in model.plain_calls_of_other_versions(versions, descriptor).items():
            other.setdefault(code_by_ident[ident]["name"] if ident in code_by_ident else ident, set()).update(files)
        write_list(args.other_version_lists[k],
                   [f"{library}: routines whose bodies {args.image}'s code calls by name where this",
                    "library registers another version at their symbols or none, with the files",
                    "that call them."],
                   [f"{name} {' '.join(sorted(other[name]))}" for name in sorted(other)])
        other_counts.append(f"{library} {len(other)}")
        placed = placed_routines(symbols, names, args.addresses[k] if args.addresses else None)
        found[library] = (set(by_symbol), set(placed), versions)
        # The routine addresses placed where the library registers nothing:
        # the game's own code and tables jump there, and the thread stops.
        empty = sorted(name for name in placed if name not in have)
        write_list(args.address_lists[k],
                   [f"{library}: routine addresses that {'its address file' if args.addresses else 'the map'} "
                    "places and at which this library",
                    "registers no routine under any of the symbol's names."],
                   [f"{name} 0x{placed[name]:08X}" for name in empty])
        address_counts.append(f"{library} {len(empty)}")
    # The other way round: routines registered in a library that only a
    # guest address it doesn't know could reach, with what the code shows
    # of the reason.
    name_of = {ident: entry["name"] for ident, entry in code_by_ident.items()}
    for k, library in enumerate(args.libraries):
        reached, placed, versions = found[library]
        have = registered.get(library, {})
        descriptor = read_descriptor(args.descriptors[k]) if args.descriptors else {}
        live = model.live(runs[library], versions, name_of, placed | set(args.entries or ()), descriptor, own[library])
        reasons = {}

        def reason_of(name):
            # Each routine's reason once; a routine met again on the way to
            # its own reason (code that runs only from itself) shows nothing.
            if name not in reasons:
                reasons[name] = None
                idents = idents_of.get(name, {generate_symbols.identifier(name)})
                reasons[name] = routine_reason(library, name, idents, have[name], model, runs[library], found,
                                               name_of, live, descriptor, reason_of)
            return reasons[name]

        lines = []
        for name in sorted(name for name in have if name not in reached and name not in placed):
            reason = reason_of(name)
            lines.append(name if reason is None else f"{name} {reason}")
        write_list(args.routine_lists[k],
                   [f"{library}: routines registered in this library that {args.image}'s code never",
                    "reaches by symbol and that no known guest address places, with the reason",
                    "where the code shows it."],
                   lines)
        routine_counts.append(f"{library} {len(lines)}")
    print(f"unreached calls of image {args.image}: {', '.join(counts)} "
          f"(of {len(all_reached)} routines reached; each library's list in its unreached_calls.txt)")
    print(f"unreached routines of image {args.image}: {', '.join(routine_counts)} "
          "(registered, reached by no symbol, placed by no address; each library's list in its "
          "unreached_routines.txt)")
    print(f"plain calls of other versions in image {args.image}: {', '.join(other_counts)} "
          "(bodies called by name where the library runs another routine at their symbols; each "
          "library's list in its other_version_calls.txt)")
    print(f"placed addresses with no routine in image {args.image}: {', '.join(address_counts)} "
          "(each library's list in its empty_addresses.txt)")


def read_unreached(path):
    """{symbol: the rest of its line}."""
    with open(path, encoding="utf-8") as f:
        return dict((line.split(None, 1) + [""])[:2] for line in f if line.strip() and not line.startswith("#"))


def read_known(path, libraries, per_library):
    """The file's lines as (text, symbol or None, its libraries), the
    {(symbol, library): where} it lists and its errors."""
    lines, known, errors = [], {}, []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            fields = raw.split("#", 1)[0].split()
            lines.append((raw, fields[0] if fields else None, []))
            if not fields:
                continue
            where = f"{path}:{number}"
            if per_library:
                if len(fields) < 3:
                    errors.append(f"{where}: expected '<symbol> <libraries> <reason>'")
                    continue
                named = sorted(libraries) if fields[1] == "*" else fields[1].split(",")
            else:
                if len(fields) < 2:
                    errors.append(f"{where}: expected '<symbol> <reason>'")
                    continue
                named = libraries[:1]
            if fields[2 if per_library else 1:] == [PLACEHOLDER_REASON]:
                errors.append(f"{where}: {fields[0]} waits for its reason")
                continue
            for library in named:
                if library not in libraries:
                    errors.append(f"{where}: unknown library '{library}'")
                elif (fields[0], library) in known:
                    errors.append(f"{where}: {fields[0]} is listed twice for {library}")
                else:
                    known[(fields[0], library)] = where
                    lines[-1][2].append(library)
    return lines, known, errors


def libraries_field(named, libraries):
    """A line's libraries field: `*` for all of them, else their names."""
    return "*" if set(named) == set(libraries) else ",".join(named)


def without_stale(lines, found, libraries, per_library):
    """The file's lines with the entries that `found` no longer holds taken
    off them (a line with none left goes), order and reasons kept."""
    out = []
    for raw, symbol, named in lines:
        kept = [library for library in named if (symbol, library) in found]
        if kept == named:
            out.append((raw, symbol, named))
        elif kept and per_library:
            field = libraries_field(kept, libraries)
            out.append((re.sub(r"^(\s*\S+\s+)\S+", lambda m: m.group(1) + field, raw, count=1), symbol, kept))
    return out


def with_entries(lines, entries, per_library, libraries):
    """The file's lines with `entries` ({(symbol, reason): libraries}) added,
    each before the first line of a symbol that sorts after it."""
    out = list(lines)
    for (name, reason), named in sorted(entries.items()):
        field = libraries_field(sorted(named), libraries) + " " if per_library else ""
        at = next((k for k, (_, symbol, _) in enumerate(out) if symbol is not None and symbol > name), len(out))
        out.insert(at, (f"{name} {field}{reason}\n", name, named))
    return out


def check_known(args):
    found, lists = {}, dict(zip(args.libraries, args.lists))  # (symbol, library): the reason its list states
    for library, path in lists.items():
        for name, rest in read_unreached(path).items():
            found[(name, library)] = rest.strip()
    compare_known(args.image, args.libraries, args.known, found, lists, args.update, args.write_missing)


def compare_known(image, libraries, known_path, found, lists, update, write_missing=True):
    """Compares the file of known entries with what was found ({(symbol,
    library): the reason stated for it, or ""}, `lists` naming where each
    library's entries come from): exits with the lines to add or take off,
    after writing the entries with a stated reason (with `write_missing`)
    and, with `update`, taking the stale ones off."""
    per_library = len(libraries) > 1
    lines, known, errors = read_known(known_path, libraries, per_library)
    # An entry whose reason is one the lists compute (its root among them)
    # must state what its list computes now, where it computes none too;
    # else it is stale, and its list's reason (or one to write) is missing.
    written = {(symbol, library): raw.split("#", 1)[0].split(None, 2 if per_library else 1)[-1].strip()
               for raw, symbol, named in lines for library in named}
    changed = {entry for entry in set(known) & set(found)
               if written[entry].startswith(COMPUTED_REASONS) and written[entry] != found[entry]}
    stale = sorted(set(known) - set(found) | changed)
    missing = sorted(set(found) - set(known) | (changed if update else set()))
    stated = {}
    for name, library in missing:
        if write_missing and found[(name, library)]:
            stated.setdefault((name, found[(name, library)]), []).append(library)
    if not errors and (stated or update and stale):
        if update:
            lines = without_stale(lines, set(found) - changed, libraries, per_library)
        lines = with_entries(lines, stated, per_library, libraries)
        generate_symbols.write_if_changed(known_path, "".join(raw for raw, _, _ in lines))
        added = {(name, library) for (name, _), named in stated.items() for library in named}
        print(f"{known_path}: took off {len(stale) if update else 0} entries that the lists no longer "
              f"hold, added {len(added)} with the reasons their lists state")
        missing = [entry for entry in missing if entry not in added]
        stale = [] if update else stale
    for name, library in stale:
        if (name, library) in changed and not found[(name, library)]:
            errors.append(f"{known[(name, library)]}: {name}'s reason is one that {library}'s "
                          f"{os.path.basename(lists[library])} no longer computes, and it computes none; "
                          "write its reason")
        elif (name, library) in changed:
            errors.append(f"{known[(name, library)]}: {name}'s reason is not what {library}'s "
                          f"{os.path.basename(lists[library])} computes now, '{found[(name, library)]}'; "
                          "--update --write-missing put that in its place")
        else:
            errors.append(f"{known[(name, library)]}: {name} is no longer in {library}'s "
                          f"{os.path.basename(lists[library])}; take it off the line (--update does)")
    # What to add: one line per symbol, waiting for its reason.
    to_add = {}
    for name, library in missing:
        errors.append(f"{library}: {lists[library]} lists {name} and {known_path} doesn't")
        to_add.setdefault(name, []).append(library)
    if to_add:
        errors.append(f"lines to add to {known_path}, each with its reason:")
        for name, named in to_add.items():
            field = libraries_field(named, libraries) + " " if per_library else ""
            errors.append(f"  {name} {field}{PLACEHOLDER_REASON}")
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        sys.exit(1)
    print(f"{image}: every entry of the lists is in {os.path.basename(known_path)} with its reason "
          f"({len(found)} in all)")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="job", required=True)
    for job in ("list", "check"):
        p = sub.add_parser(job)
        p.add_argument("--image", required=True)
        p.add_argument("--libraries", required=True, type=lambda v: v.split(","))
        p.add_argument("--lists", required=True, nargs="+",
                       help="each library's list, in the order of --libraries: its unreached_calls.txt "
                            "(for check, or its unreached_routines.txt)")
        if job == "list":
            p.add_argument("--map", required=True)
            p.add_argument("--sources", required=True, nargs="+")
            p.add_argument("--registered", required=True)
            p.add_argument("--routine-lists", required=True, nargs="+",
                           help="each library's unreached_routines.txt, in the order of --libraries")
            p.add_argument("--other-version-lists", required=True, nargs="+",
                           help="each library's other_version_calls.txt, in the order of --libraries")
            p.add_argument("--address-lists", required=True, nargs="+",
                           help="each library's empty_addresses.txt, in the order of --libraries")
            p.add_argument("--descriptors", nargs="+",
                           help="each library's build_descriptor.cpp, in the order of --libraries (without "
                                "them, no function's first statement returns by a descriptor's value)")
            p.add_argument("--entries", nargs="+",
                           help="the routines that the program enters from outside the image's code (an "
                                "image's export), live in every library that registers them")
            p.add_argument("--addresses", nargs="+",
                           help="each library's address file, in the order of --libraries "
                                "(without them, the map's addresses place the routines)")
        else:
            p.add_argument("--known", required=True)
            p.add_argument("--update", action="store_true",
                           help="take the entries the lists no longer hold off the file")
            p.add_argument("--write-missing", action="store_true",
                           help="add to the file the missing entries whose list line states their reason "
                                "(the unreached routines' lists do where the code shows it)")
    args = parser.parse_args()
    for option in ("lists", "routine_lists", "other_version_lists", "address_lists", "addresses", "descriptors"):
        if getattr(args, option, None) and len(getattr(args, option)) != len(args.libraries):
            parser.error(f"--{option.replace('_', '-')} needs one file per library")
    try:
        (list_unreached if args.job == "list" else check_known)(args)
    except (generate_symbols.MapError, generate_module_table.AddressError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
