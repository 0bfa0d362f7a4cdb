#!/usr/bin/env python3
"""Checks the list of the module's words that its code only reads or only
writes.

A word is a data symbol of the module's map (under any of its names), or a
field of a record view that the code lays over a placed data symbol (the
record the symbol's address is taken as, the records nested in it or
reached from it, and the accessors of a view class built from such an
address, `GameBlock::sound_hold`). The check reads the code as the compiler
sees it: clang dumps each translation unit of the module's sources (the
build's compile commands, the batches the build makes of them; the test
and bench folders are not read) as a JSON syntax tree, limited to the
declarations of the module's namespace, and the check follows each use of a
symbol or a field through what the code makes of it:

- a write is an assignment, a compound assignment (a read too), an
  increment, `.set(`, a store through the kit's `be<T>`/`be_gp<T>`, a
  `memset`/`memcpy`/`memmove` destination;
- a read is a load (`.get()`, the conversion of a `be<T>`, an lvalue's
  value, a copy of a record, a `memcpy`/`memmove` source);
- an address handed to a routine that isn't the module's own (the
  dispatcher's calls, a task start, the runtime), stored into guest memory
  or into a record's initialiser counts as both;
- an address handed to one of the module's own functions is followed into
  that function's parameter, and what a function returns of it is followed
  at each of its calls (so that `Word(c, sym::X) = 0` writes X); a local
  variable, a reference or a pointer bound to it is followed through its
  uses; an address tested or compared touches nothing, and so does the
  guest context that a class keeps (what it hands out is its own);
- a whole record written, read or handed on counts so for each of its
  fields, and for each field of the records it holds by value (a block
  cleared whole clears its entries);
- a data symbol that a table holds, outside the functions or in one (in a
  record's field, also the field a constructor sets to the symbol it is
  handed, an array or an initializer list of symbols, a template's
  instance handed on as a template argument), is followed from each use of
  that field or entry (a subscript, a loop over the table), so that
  `Word(c, shots.timer_still).get()` reads every symbol a table puts in
  `timer_still`, whichever table `shots` is; a record that a view class
  holds by value (such a table's row) is none of the word.

A word that the code only reads, or only writes, has a line in the file of
known entries, `<word> <read-only|write-only> <reason>`, the reason saying
who does the other half: the game's image (a constant or a table of the
module's data), the main image, the host, or a routine that no description
of the game gives (which), or `split: ...` naming the other name the same
word has. The check keeps the file exact both ways: a one-sided word that
the file lacks fails it, a line whose word the code now reads and writes
(or doesn't touch, or that names no word) fails it, and so does a line
whose half is not the one the code does.

A word of one version is one that only one body of a routine whose steps
differ by library touches (the bodies a row of versions or RunVersion's
pick gives one symbol, as check_call_forms.py reads them), itself or
through functions that no other code names. A version body mostly does
what the base routine does with the same words, so such a word is often
the word the other bodies touch at that step, under another name: its line
says which, `other versions: <word>` (a word of the list, a field of a
record the code declares or an accessor of such a record, that one of the
other bodies runs a routine touching), or says that they have no such
step, `other versions: none`. A line of such a word without the decision fails, and so
does a decision on the line of a word of no one version, or one naming a
word that none of the other bodies touches.

    find_one_sided_words.py check --map M --addresses FILE1 FILE2..
        --compile-commands FILE --sources DIR --known FILE
        [--update] [--write-missing REASONS..] [--show WORD..]
    --update takes the stale lines off the file; --write-missing adds the
    missing words that the files of reasons (lines `<word> <half>
    <reason>`, '#' comments) give, where their half is the code's, in the
    file's order; --show prints the routines that read and write the words
    named.

The translation units are dumped and read in parallel, one process per
core: the module's 118 units take about 5 minutes of processor time in all,
so 35 to 50 s on a 15-core machine and about a minute on the CI's 8 cores
(80 s there beside the other tests); a unit's dump is about 1.5 s of clang
and 1 s of reading.
"""

import argparse
import json
import multiprocessing
import os
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_call_forms  # noqa: E402
import find_unplaced_data  # noqa: E402
import find_unreached_calls  # noqa: E402
import generate_module_table  # noqa: E402
import generate_symbols  # noqa: E402

IMAGE = "module"
# Where the entries come from, as the check's messages name it.
SOURCE = "words that the code only reads or only writes"
HALVES = {frozenset("R"): "read-only", frozenset("W"): "write-only"}
NAMESPACE = "orvane::module"

# The kinds of a terminal use: read, write, both (an address handed on).
READ, WRITE, BOTH = "R", "W", "RW"

# How a value stands to the word it came from: the symbol's handle, an
# address into the word (a pointer, a `gp<T>`, a guest address, a view class
# holding one), the word's storage itself (an lvalue), an offset into a
# record (`offsetof`).
HANDLE, ADDRESS, STORAGE, OFFSET, VIEW = "handle", "address", "storage", "offset", "view"

TRANSPARENT = {"ParenExpr", "ExprWithCleanups", "MaterializeTemporaryExpr", "CXXBindTemporaryExpr",
               "ConstantExpr", "CXXDefaultArgExpr", "CXXDefaultInitExpr"}
CASTS = {"ImplicitCastExpr", "CStyleCastExpr", "CXXStaticCastExpr", "CXXReinterpretCastExpr",
         "CXXConstCastExpr", "CXXFunctionalCastExpr", "BuiltinBitCastExpr"}
FUNCTIONS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl"}
RECORDS = {"CXXRecordDecl", "ClassTemplateSpecializationDecl"}
# The parameters that carry no word: the guest context and the register file.
CONTEXT_TYPES = ("GuestContext", "PPCContext")
BUILTIN_TYPES = {"void", "bool", "char", "short", "int", "long", "float", "double", "unsigned", "signed",
                 "uint8_t", "int8_t", "uint16_t", "int16_t", "uint32_t", "int32_t", "uint64_t", "int64_t", "size_t"}
# The sizes of the byte fields of guest layouts, and of what a `be<T>` holds.
SCALAR_SIZES = {"unsigned char": 1, "signed char": 1, "char": 1, "bool": 1, "uint8_t": 1, "int8_t": 1}
BE_SIZES = {"unsigned char": 1, "signed char": 1, "char": 1, "unsigned short": 2, "short": 2, "unsigned int": 4,
            "int": 4, "float": 4, "unsigned long": 8, "long": 8, "unsigned long long": 8, "long long": 8,
            "double": 8, "uint8_t": 1, "int8_t": 1, "uint16_t": 2, "int16_t": 2, "uint32_t": 4, "int32_t": 4,
            "uint64_t": 8, "int64_t": 8}
# Results of calls that carry no address.
UNTRACKED_RESULTS = {"void", "bool", "float", "double", "const bool", "const float", "const double"}
MEMORY_FUNCTIONS = {"memset": (WRITE,), "memcpy": (WRITE, READ), "memmove": (WRITE, READ)}
# What a standard array or initializer list hands out of its entries: an
# entry, or a pointer to one.
TABLE_ACCESS = {"operator[]", "at", "begin", "end", "data", "front", "back"}
# A data symbol among a specialization's template arguments, in its mangled
# name: `DataSymbol{index}` or `DataSymbol{index, placed}`.
DATA_SYMBOL_ARGUMENT = re.compile(r"10DataSymbolELj(\d+)E")
OFFSETOF = re.compile(r"(?:offsetof|__builtin_offsetof)\s*\(\s*([\w:<>, ]+?)\s*,\s*([A-Za-z_]\w*)")


def type_of(node):
    t = node.get("type") or {}
    return t.get("desugaredQualType") or t.get("qualType") or ""


def record_name(type_text):
    """The module record a type names or points at (`gp<R>`, `R*`, `const
    R&`, `R[4]`), without the module's namespace, or None."""
    text = re.sub(r"\b(const|volatile|struct|class|union)\b", "", type_text).strip()
    m = re.fullmatch(r"(?:::)?xrt::kit::(?:gp|be_gp)<(.*)>", text)
    if m:
        text = m.group(1).strip()
    text = re.sub(r"(\s*[*&]+|\s*\[\d*\])+$", "", text).strip()
    # A record of an anonymous namespace is named as its declaration names
    # it, without that namespace (so two records of one name in two files'
    # anonymous namespaces are one record here).
    text = re.sub(r"^(?:::)?" + re.escape(NAMESPACE) + "::", "", text).replace("(anonymous namespace)::", "")
    if text == "" or "(" in text or text.startswith(("xrt::", "std::", "::")) or text in BUILTIN_TYPES:
        return None
    return text if re.fullmatch(r"[A-Za-z_][\w:]*", text) else None


def is_pointer_like(type_text):
    text = type_text.strip()
    return text.endswith("*") or re.match(r"(const\s+)?(::)?xrt::kit::gp<", text) is not None


# --- one translation unit ----------------------------------------------------


class Unit:
    """What one translation unit shows: its functions' events and its
    records' fields."""

    def __init__(self, symbol_names, files):
        self.symbol_names = symbol_names  # identifier of a sym:: handle: the map's name
        self.files = files                # the source texts, by path (for offsetof)
        self.functions = {}               # declaration id: mangled name
        self.function_names = {}          # mangled name: (qualified name, file, line)
        self.fields = {}                  # field declaration id: (record, field)
        self.record_fields = {}           # record: [field, ...] in order
        self.record_field_types = {}      # record: {field: record of its type}
        self.record_value_fields = {}     # record: {field: record it holds by value (one or an array)}
        self.methods = {}                 # method declaration id: (record, name, returns a reference)
        self.sym_ids = set()
        self.symbol_fields = {}           # declaration id of a field that holds a data symbol: (record, field)
        self.record_members = {}          # record (a template's, for its instances): its fields in order
        self.held_fields = {}             # (record, field): the data symbols the unit's tables put in it
        self.held_vars = {}               # a table's declaration id: the data symbols it holds
        self.constants = {}               # constant's declaration id: its value
        self.layouts = {}                 # record: ({field: offset}, size)
        self.constructors = {}            # (record, constructor's type): {parameter's index: field it sets}
        self.local_records = {}           # the function's own records, by name: their key (name@function)
        self.events = set()               # (function, source, result)
        self.file = None
        self.line = 0
        self.offset = 0

    # Locations: the dump names a file only where it changes.
    def _location(self, loc):
        if not loc:
            return
        if "spellingLoc" in loc:
            self._location(loc["spellingLoc"])
            self._location(loc["expansionLoc"])
            return
        if "file" in loc:
            self.file = loc["file"]
        if "line" in loc:
            self.line = loc["line"]
        if "offset" in loc:
            self.offset = loc["offset"]

    def _locate(self, node):
        self._location(node.get("loc"))
        r = node.get("range")
        if r:
            self._location(r.get("begin"))
            begin = (self.file, self.offset, self.line)
            self._location(r.get("end"))
            return begin
        return (self.file, self.offset, self.line)

    def read_namespace(self, node):
        """Reads one of the dump's top-level objects: the module's
        namespace, as often as a unit opens it."""
        self._locate(node)
        for child in node.get("inner", ()):
            self.read(child)

    # The declarations: names, fields, functions, in the dump's order.
    def read(self, node, scope=()):
        kind = node.get("kind")
        where = self._locate(node)
        inner = node.get("inner", ())
        if kind == "NamespaceDecl":
            name = node.get("name")
            scope = scope + ((name,) if name else ())
            if scope == ("sym",):
                for child in inner:
                    self._locate(child)
                    if child.get("kind") == "VarDecl" and "DataSymbol" in type_of(child):
                        self.sym_ids.add(child["id"])
                        self.symbol_names.setdefault(child["id"], child["name"])
                    self._skip(child)
                return
            for child in inner:
                self.read(child, scope)
            return
        if kind in ("FunctionTemplateDecl", "ClassTemplateDecl", "VarTemplateDecl", "TypeAliasTemplateDecl"):
            # The first function or record is the pattern, left out: what
            # runs is its instantiations, which follow it.
            pattern_left = False
            for child in inner:
                if not pattern_left and child.get("kind") in FUNCTIONS | {"CXXRecordDecl", "VarDecl"}:
                    pattern_left = True
                    self._skip(child)
                    continue
                self.read(child, scope)
            return
        if kind == "ClassTemplatePartialSpecializationDecl":
            self._skip(node, located=True)
            return
        if kind in RECORDS:
            name = node.get("name")
            if node.get("isImplicit"):
                for child in inner:
                    self._skip(child)
                return
            record = "::".join(scope + ((name,) if name else ()))
            if kind == "ClassTemplateSpecializationDecl":
                record = None  # a specialization's fields: not a view's
            fields = self.record_fields.setdefault(record, []) if record else []
            members = []
            field_types = self.record_field_types.setdefault(record, {}) if record else {}
            value_fields = self.record_value_fields.setdefault(record, {}) if record else {}
            layout = []
            named = scope + ((name,) if name else ())
            for child in inner:
                ck = child.get("kind")
                if ck == "FieldDecl":
                    self._locate(child)
                    fname = child.get("name")
                    members.append(fname)
                    if fname and "DataSymbol" in type_of(child):
                        self.symbol_fields[child["id"]] = ("::".join(named), fname)
                    if record and fname:
                        self.fields[child["id"]] = (record, fname)
                        fields.append(fname)
                        layout.append((fname, type_of(child)))
                        inner_record = record_name(type_of(child))
                        if inner_record:
                            field_types[fname] = inner_record
                            if not re.search(r"[<*&]", type_of(child)):
                                value_fields[fname] = inner_record
                    elif record and not fname:
                        layout.append(("", "?"))  # an anonymous union: no layout of ours
                    self._skip_children(child)
                elif ck in RECORDS and not child.get("name") and record:
                    self._anonymous(child, record, fields)
                else:
                    if ck == "CXXConstructorDecl" and record:
                        self._constructor(record, child)
                    self.read(child, named)
            if record and node.get("completeDefinition") and record not in self.layouts:
                self._layout(record, layout)
            if node.get("completeDefinition") or kind == "ClassTemplateSpecializationDecl":
                self.record_members.setdefault("::".join(named), members)
            return
        if kind == "VarDecl" and node.get("constexpr") and inner:
            value = self.constant(inner[0])
            if value is not None:
                self.constants[node["id"]] = value
        if kind == "VarDecl" and inner:
            self._table(node)
        if kind in FUNCTIONS:
            mangled = node.get("mangledName")
            if mangled:
                self.functions[node["id"]] = mangled
                if node.get("previousDecl"):
                    self.functions[node["previousDecl"]] = mangled
                qualified = "::".join(scope + (node.get("name", ""),))
                if kind in ("CXXMethodDecl", "CXXConversionDecl") and scope:
                    ret = node.get("type", {}).get("qualType", "")
                    returns_ref = bool(re.match(r"[^(]*&\s*\(", ret))
                    self.methods[node["id"]] = ("::".join(scope), node.get("name", ""), returns_ref)
                    if node.get("previousDecl"):
                        self.methods[node["previousDecl"]] = self.methods[node["id"]]
            body = [c for c in inner if c.get("kind") in ("CompoundStmt", "CXXTryStmt")]
            if not mangled or not body:
                for child in inner:
                    self._skip(child)
                return
            self.function_names.setdefault(mangled, (qualified, where[0], where[2]))
            self._function(node, mangled)
            return
        for child in inner:
            self.read(child, scope)

    def constant(self, node):
        """The value of a constant integer expression, or None."""
        kind = node.get("kind")
        inner = node.get("inner", ())
        if kind == "IntegerLiteral":
            return int(node["value"])
        if kind in CASTS | TRANSPARENT and inner:
            return self.constant(inner[0])
        if kind == "DeclRefExpr":
            return self.constants.get(node.get("referencedDecl", {}).get("id"))
        if kind == "UnaryExprOrTypeTraitExpr" and node.get("name") == "sizeof" and "argType" in node:
            return self.size_of(node["argType"].get("desugaredQualType") or node["argType"].get("qualType", ""))
        if kind == "BinaryOperator" and len(inner) == 2:
            a, b = self.constant(inner[0]), self.constant(inner[1])
            if a is None or b is None:
                return None
            return {"+": a + b, "-": a - b, "*": a * b}.get(node.get("opcode"))
        return None

    def size_of(self, type_text):
        """(size) of a guest layout's type, or None where it isn't one the
        layouts are made of."""
        text = re.sub(r"\b(const|volatile|struct|class|union)\b", "", type_text).strip()
        m = re.fullmatch(r"(.*?)\s*\[(\d+)\]", text)
        if m:
            inner = self.size_of(m.group(1))
            return None if inner is None else inner * int(m.group(2))
        m = re.fullmatch(r"(?:(?:::)?xrt::kit::)?be<(.*)>", text)
        if m:
            return BE_SIZES.get(m.group(1).strip())
        if re.fullmatch(r"(?:(?:::)?xrt::kit::)?be_gp<.*>", text):
            return 4
        if text in SCALAR_SIZES:
            return SCALAR_SIZES[text]
        record = record_name(text)
        layout = self.layouts.get(record)
        return layout[1] if layout else None

    def _layout(self, record, field_nodes):
        """Each field's offset, byte-aligned as the guest layouts are (their
        fields are `be<T>` and bytes), and the size; None past a field of
        another kind."""
        offsets, offset = {}, 0
        for name, type_text in field_nodes:
            size = self.size_of(type_text)
            if size is None:
                return
            offsets[name] = offset
            offset += size
        self.layouts[record] = (offsets, offset)

    def _anonymous(self, node, record, fields):
        self._locate(node)
        for child in node.get("inner", ()):
            if child.get("kind") == "FieldDecl" and child.get("name"):
                self._locate(child)
                self.fields[child["id"]] = (record, child["name"])
                fields.append(child["name"])
                self._skip_children(child)
            elif child.get("kind") in RECORDS and not child.get("name"):
                self._anonymous(child, record, fields)
            else:
                self._skip(child)

    def _constructor(self, record, node):
        """The fields that a record's constructor sets to one of its
        parameters as it is (`Slot(DataSymbol word) : symbol(word)`)."""
        inner = node.get("inner", ())
        params = [child["id"] for child in inner if child.get("kind") == "ParmVarDecl"]
        sets = {}
        for child in inner:
            field = child.get("anyInit", {})
            if child.get("kind") != "CXXCtorInitializer" or field.get("kind") != "FieldDecl" or not child.get("inner"):
                continue
            value = child["inner"][0]
            while value.get("kind") in CASTS | TRANSPARENT or (
                    value.get("kind") == "CXXConstructExpr" and "DataSymbol" in type_of(value)):
                if not value.get("inner"):
                    break
                value = value["inner"][0]
            param = value.get("referencedDecl", {}).get("id") if value.get("kind") == "DeclRefExpr" else None
            if param in params:
                sets[params.index(param)] = field.get("name")
        if sets:
            self.constructors[(record, node.get("type", {}).get("qualType", ""))] = sets

    def _table(self, var):
        """The data symbols a table holds: each in the field of the record
        its initialiser fills (`CdShots::timer_still` of `constexpr CdShots
        kShotsC{sym::A, sym::B}`, or of a record whose constructor sets the
        field to the symbol it is handed), or in the table itself
        (`constexpr DataSymbol kTimers[] = {...}`). Nothing runs there; a
        function reads the symbol where it takes the field's or the table's
        value. The ids of the symbols' nodes that land there."""
        landed = set()

        def walk(n, chain):
            if n.get("kind") == "DeclRefExpr" and n.get("referencedDecl", {}).get("id") in self.sym_ids:
                carrier = self._carrier(var, chain)
                if carrier is not None:
                    held = self.held_vars if carrier == var["id"] else self.held_fields
                    held.setdefault(carrier, set()).add(self.symbol_names[n["referencedDecl"]["id"]])
                    landed.add(id(n))
                return
            for k, child in enumerate(n.get("inner", ())):
                walk(child, chain + ((n, k),))

        walk(var, ())
        return landed

    def _record_key(self, type_text):
        """A record as its declaration names it, from a type (a template's
        instances by the template's name; a function's own record by its
        key)."""
        declared = re.sub(r"\b(const|volatile|struct|class)\b", "", type_text).strip()
        record = re.sub(r"^(::)?" + re.escape(NAMESPACE) + "::", "", re.sub(r"<.*>$", "", declared))
        record = record.replace("(anonymous namespace)::", "")
        return self.local_records.get(record, record)

    def _carrier(self, var, chain):
        """Where the symbol a table's initialiser names lands: the table's
        declaration id (an entry of an array or of an initializer list), a
        (record, field), or None (handed to a function, or to a constructor
        that keeps it in no field as it is)."""
        for parent, k in reversed(chain):
            kind = parent.get("kind")
            if kind in CASTS | TRANSPARENT or kind == "CXXConstructExpr" and "DataSymbol" in type_of(parent):
                continue
            if kind == "CXXStdInitializerListExpr":
                continue  # the list holds its array's entries
            if kind == "InitListExpr":
                declared = re.sub(r"\b(const|volatile|struct|class)\b", "", type_of(parent)).strip()
                if re.search(r"\[\d*\]$", declared) or re.match(r"(::)?std::array<", declared):
                    continue  # an array's element: the array holds it
                record = self._record_key(type_of(parent))
                members = self.record_members.get(record, ())
                return (record, members[k]) if k < len(members) and members[k] else None
            if kind in ("CXXConstructExpr", "CXXTemporaryObjectExpr"):
                record = self._record_key(type_of(parent))
                field = self.constructors.get((record, parent.get("ctorType", {}).get("qualType", "")), {}).get(k)
                return (record, field) if field else None
            return var["id"] if parent is var else None
        return None

    def _skip(self, node, located=False):
        """Walks a node for its locations (and the functions' ids) without
        reading it."""
        if not located:
            self._locate(node)
        kind = node.get("kind")
        if kind in FUNCTIONS and node.get("mangledName"):
            self.functions[node["id"]] = node["mangledName"]
        self._skip_children(node)

    def _skip_children(self, node):
        for child in node.get("inner", ()):
            self._skip(child)

    # One function's body.
    def _function(self, node, mangled):
        parents = {}
        refs = {}        # declaration id: [DeclRefExpr]
        sources = []     # (source, node, state)
        calls = []       # (module function, call)
        template_symbols = {}  # template parameter object: the map index of its symbol
        params = []
        this_nodes = []
        locations = {}
        # The symbols that land in the function's own tables (an array, an
        # initializer list, a record of the function's own or another), read
        # where the code takes their entries' or fields' values as the
        # tables outside the functions are.
        tabled = set()
        self.local_records = {}

        def walk(n, parent):
            parents[id(n)] = parent
            where = self._locate(n) if parent is not None else None
            kind = n.get("kind")
            if kind == "CXXRecordDecl" and parent is not None and n.get("name") and n.get("completeDefinition"):
                self._local_record(n, mangled)
            if kind == "VarDecl" and parent is not None and n.get("inner"):
                tabled.update(self._table(n))
            if kind == "DeclRefExpr":
                decl = n.get("referencedDecl", {})
                refs.setdefault(decl.get("id"), []).append(n)
                if decl.get("id") in self.sym_ids:
                    if id(n) not in tabled:
                        sources.append((("sym", self.symbol_names[decl["id"]]), n, HANDLE))
                elif decl.get("id") in template_symbols:
                    sources.append((("sym", template_symbols[decl["id"]]), n, HANDLE))
                for held in sorted(self.held_vars.get(decl.get("id"), ())):
                    sources.append((("sym", held), n, HANDLE))
            elif kind == "MemberExpr":
                field = self.fields.get(n.get("referencedMemberDecl"))
                if field:
                    sources.append((("field",) + field, n, STORAGE))
                held = self.symbol_fields.get(n.get("referencedMemberDecl"))
                if held:
                    # The symbols the tables put in the field, whichever
                    # table the record is.
                    sources.append((("held",) + held, n, HANDLE))
            elif kind == "CXXThisExpr":
                this_nodes.append(n)
            elif kind == "VarDecl" and n.get("constexpr") and n.get("inner"):
                value = self.constant(n["inner"][0])
                if value is not None:
                    self.constants[n["id"]] = value
            elif kind == "OffsetOfExpr":
                locations[id(n)] = where
                field = self._offsetof(where)
                if field:
                    sources.append((("field",) + field, n, OFFSET))
            if kind in ("CallExpr", "CXXMemberCallExpr", "CXXOperatorCallExpr"):
                callee = self._callee_id(n)
                method = self.methods.get(callee)
                if method and method[2] and method[0] and n.get("valueCategory") == "lvalue":
                    sources.append((("method", method[0], method[1]), n, STORAGE))
                called = self.functions.get(callee)
                if called and type_of(n) not in UNTRACKED_RESULTS:
                    calls.append((called, n))
            for child in n.get("inner", ()):
                if child.get("kind") == "ParmVarDecl" and n is node:
                    params.append(child)
                walk(child, n)

        # A data symbol passed as a template argument: its object stands in
        # the body for it; the mangled name gives its index in the map.
        indexes = iter(DATA_SYMBOL_ARGUMENT.findall(mangled))
        for child in node.get("inner", ()):
            decl = child.get("decl", {}) if child.get("kind") == "TemplateArgument" else {}
            if decl.get("kind") == "TemplateParamObjectDecl" and "DataSymbol" in type_of(decl):
                index = next(indexes, None)
                if index is not None:
                    template_symbols[decl.get("id")] = int(index)
        walk(node, None)
        context = Climber(self, parents, refs, mangled)
        for source, n, state in sources:
            self._event(mangled, source, context.climb(n, state))
        for called, n in calls:
            # What the caller does with a call's result, for the words the
            # function returns.
            self._event(mangled, ("call", called), context.climb(n, context.result_state(n)))
        for index, param in enumerate(params):
            declared = type_of(param)
            state = self._param_state(declared)
            if state is None:
                continue
            # A reference to a module record: a record laid over the word,
            # or a view class holding its address; the caller's value picks.
            states = [state] + ([VIEW] if state == STORAGE and record_name(declared) else [])
            for state in states:
                for n in refs.get(param["id"], ()):
                    self._event(mangled, ("param", mangled, (index, state)), context.climb(n, state))
        for n in this_nodes:
            # `this` of a record laid over guest memory, and of a view class
            # that holds an address: both readings, the call's object picks.
            self._event(mangled, ("param", mangled, "this"), context.climb(n, ADDRESS))
            self._event(mangled, ("param", mangled, "view"), context.climb(n, VIEW))
        self.local_records = {}

    def _local_record(self, node, function):
        """A record that a function declares, under a key of its own
        (name@function): its fields, those that hold a data symbol, and its
        constructors."""
        key = f"{node['name']}@{function}"
        self.local_records[node["name"]] = key
        members = []
        for child in node.get("inner", ()):
            if child.get("kind") == "FieldDecl":
                members.append(child.get("name"))
                if child.get("name") and "DataSymbol" in type_of(child):
                    self.symbol_fields[child["id"]] = (key, child["name"])
            elif child.get("kind") == "CXXConstructorDecl":
                self._constructor(key, child)
        self.record_members[key] = members

    def _event(self, function, source, result):
        if result is not None:
            self.events.add((function, source, result))

    @staticmethod
    def _param_state(type_text):
        if any(t in type_text for t in CONTEXT_TYPES):
            return None
        if "DataSymbol" in type_text:
            return HANDLE
        if type_text.rstrip().endswith("&"):
            return STORAGE
        name = record_name(type_text)
        if name and not is_pointer_like(type_text):
            return VIEW
        return ADDRESS

    @staticmethod
    def _callee_id(call):
        inner = call.get("inner", ())
        if not inner:
            return None
        callee = inner[0]
        while callee.get("kind") in CASTS | TRANSPARENT and callee.get("inner"):
            callee = callee["inner"][0]
        if callee.get("kind") == "MemberExpr":
            return callee.get("referencedMemberDecl")
        if callee.get("kind") == "DeclRefExpr":
            return callee.get("referencedDecl", {}).get("id")
        return None

    def _offsetof(self, where):
        path, offset, _ = where
        text = self.files.get(path)
        if text is None:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = self.files[path] = f.read()
            except OSError:
                return None
        m = OFFSETOF.match(text, offset)
        if not m:
            return None
        record = record_name(m.group(1))
        return (record, m.group(2)) if record else None


class Climber:
    """Follows a value up the tree of one function to what is done with it.

    A result is a tuple: (READ|WRITE|BOTH, records) for a use, ("arg",
    function, parameter, continuation, records) for an address handed to one
    of the module's functions (the continuation: what the caller does with
    the call's result), ("ret", records) for a value the function returns,
    or None for no use. `records` are the module records the value was seen
    as on the way (the views)."""

    def __init__(self, unit, parents, refs, function):
        self.unit = unit
        self.parents = parents
        self.refs = refs
        self.function = function
        self.following = set()

    def climb(self, node, state):
        self.following = set()
        return self._climb(node, state, frozenset())

    def _seen(self, node, state, seen):
        """The records a value is seen as: the record laid over the word
        (`R`), a view class holding its address (`view:R`)."""
        if state in (ADDRESS, STORAGE, VIEW):
            name = record_name(type_of(node))
            if name:
                return seen | {("view:" if state == VIEW else "") + name}
        return seen

    def _terminal(self, kind, node, seen):
        whole = record_name(type_of(node))
        return (kind, seen | ({"whole:" + whole} if whole else set()))

    def _climb(self, node, state, seen):
        seen = self._seen(node, state, seen)
        parent = self.parents.get(id(node))
        if parent is None:
            return None
        kind = parent.get("kind")
        inner = parent.get("inner", ())
        index = next((k for k, c in enumerate(inner) if c is node), -1)
        if kind in TRANSPARENT:
            return self._climb(parent, state, seen)
        if kind in CASTS:
            cast = parent.get("castKind")
            if cast == "LValueToRValue":
                if state == STORAGE:
                    return self._terminal(READ, node, seen)
                return self._climb(parent, state, seen)
            if cast == "ArrayToPointerDecay":
                return self._climb(parent, ADDRESS if state == STORAGE else state, seen)
            if cast in ("NoOp", "DerivedToBase", "UncheckedDerivedToBase", "BaseToDerived", "BitCast",
                        "IntegralCast", "ReinterpretCast", "ConstructorConversion", "UserDefinedConversion",
                        "LValueBitCast", "PointerToIntegral", "IntegralToPointer", "Dependent"):
                return self._climb(parent, state, seen)
            return None
        if kind == "UnaryOperator":
            op = parent.get("opcode")
            if op == "*" and state == ADDRESS:
                return self._climb(parent, STORAGE, seen)
            if op == "*" and state == HANDLE:
                return self._climb(parent, HANDLE, seen)  # an entry of a table of symbols, through its pointer
            if op == "&" and state == STORAGE:
                return self._climb(parent, ADDRESS, seen)
            if op in ("++", "--"):
                return self._terminal(BOTH, node, seen) if state == STORAGE else None
            return None
        if kind == "MemberExpr":
            member = parent.get("referencedMemberDecl")
            grand = self.parents.get(id(parent))
            if any(t in type_of(parent) for t in CONTEXT_TYPES):
                return None  # a class's guest context carries no word
            if member in self.unit.fields or member not in self.unit.methods and not self._is_callee(parent, grand):
                if parent.get("isArrow"):
                    target = STORAGE if state in (ADDRESS, STORAGE) else ADDRESS if state == VIEW else None
                else:
                    target = STORAGE if state == STORAGE else ADDRESS if state in (VIEW, ADDRESS) else None
                held = type_of(parent)
                if state == VIEW and record_name(held) and not is_pointer_like(held) and not held.rstrip().endswith("&"):
                    # A record a view class holds by value (the shape of the
                    # pool a shot group walks, a table's row) holds no
                    # address: none of the word.
                    target = None
                if target is None:
                    return None
                return self._climb(parent, target, seen)
            # A method called on the value.
            if grand is None:
                return None
            object_state = STORAGE if parent.get("isArrow") and state == ADDRESS else state
            return self._method(grand, parent.get("name", ""), type_of(node), object_state, member, seen, arrow=parent.get("isArrow"))
        if kind == "ArraySubscriptExpr":
            if index == 0 and state == ADDRESS:
                return self._climb(parent, STORAGE, seen)
            if index == 0 and state == HANDLE:
                return self._climb(parent, HANDLE, seen)  # an entry of a table of symbols
            return None
        if kind in ("BinaryOperator", "CompoundAssignOperator"):
            op = parent.get("opcode")
            if kind == "CompoundAssignOperator":
                return self._terminal(BOTH, node, seen) if index == 0 and state == STORAGE else None
            if op == "=":
                if index == 0:
                    return self._terminal(WRITE, node, seen) if state == STORAGE else None
                if state in (ADDRESS, VIEW, HANDLE):
                    target = inner[0] if inner else {}
                    var = self._local_var(target)
                    if var is not None:
                        return self._follow(var, state, seen)
                    return self._terminal(BOTH, node, seen)
                return None
            if op == ",":
                return self._climb(parent, state, seen) if index == 1 else None
            if op in ("+", "-") and state in (ADDRESS, OFFSET):
                other = inner[1 - index] if len(inner) == 2 else {}
                if op == "-" and index == 1:
                    return None
                if is_pointer_like(type_of(other)) and state == ADDRESS:
                    return None  # a difference of two addresses
                return self._climb(parent, ADDRESS, seen)
            return None
        if kind in ("ConditionalOperator", "BinaryConditionalOperator"):
            return self._climb(parent, state, seen) if index > 0 else None
        if kind in ("CallExpr", "CXXMemberCallExpr", "CXXOperatorCallExpr"):
            if index <= 0 and kind != "CXXOperatorCallExpr":
                return None
            return self._argument(parent, index, node, state, seen)
        if kind in ("CXXConstructExpr", "CXXTemporaryObjectExpr"):
            built = type_of(parent)
            if re.search(r"xrt::kit::gp<", built):
                return self._climb(parent, ADDRESS, seen) if state in (ADDRESS, STORAGE) else None
            if "DataSymbol" in built:
                return self._climb(parent, HANDLE, seen)
            name = record_name(built)
            ctor = parent.get("ctorType", {}).get("qualType", "")
            copying = re.search(r"\(\s*(const\s+)?[\w:<>, ]+\s*&&?\s*\)", ctor) is not None
            if copying and state == STORAGE:
                return self._terminal(READ, node, seen)
            if copying and state in (VIEW, ADDRESS):
                return self._climb(parent, state, seen)
            if name and state == ADDRESS:
                return self._climb(parent, VIEW, seen)
            return self._terminal(BOTH, node, seen)
        if kind == "InitListExpr":
            if state == STORAGE:
                return self._terminal(READ, node, seen)
            return self._terminal(BOTH, node, seen)
        if kind == "ReturnStmt":
            return ("ret", seen)
        if kind == "VarDecl":
            declared = type_of(parent)
            if state == STORAGE and not declared.rstrip().endswith("&"):
                return self._terminal(READ, node, seen)
            if state == OFFSET:
                return None
            return self._follow(parent.get("id"), state, seen)
        if kind in ("IfStmt", "WhileStmt", "DoStmt", "ForStmt", "SwitchStmt", "CompoundStmt", "CaseStmt",
                    "DefaultStmt", "UnaryExprOrTypeTraitExpr", "CXXNoexceptExpr", "DeclStmt", "NullStmt"):
            return None
        if state == OFFSET:
            return None
        return self._terminal(BOTH, node, seen)

    @staticmethod
    def _is_callee(member, call):
        return call is not None and call.get("kind") == "CXXMemberCallExpr" and call.get("inner", [None])[0] is member

    @staticmethod
    def _local_var(target):
        while target.get("kind") in CASTS | TRANSPARENT and target.get("inner"):
            target = target["inner"][0]
        if target.get("kind") == "DeclRefExpr" and target.get("referencedDecl", {}).get("kind") in ("VarDecl", "ParmVarDecl"):
            return target["referencedDecl"]["id"]
        return None

    def _follow(self, var, state, seen):
        """The uses of a local variable that holds the value."""
        key = (var, state)
        if key in self.following:
            return None
        self.following.add(key)
        results = tuple(sorted({r for n in self.refs.get(var, ()) for r in [self._climb(n, state, seen)] if r},
                               key=repr))
        if not results:
            return None
        return results[0] if len(results) == 1 else ("all", results)

    def result_state(self, call):
        if call.get("valueCategory") in ("lvalue", "xvalue"):
            return STORAGE
        t = type_of(call)
        name = record_name(t)
        if name and not is_pointer_like(t):
            return VIEW
        return ADDRESS

    def _module_call(self, call, function, parameter, seen, state=None):
        cont = self._climb(call, self.result_state(call), frozenset())
        return ("arg", function, parameter if state is None else (parameter, state), cont, seen)

    def _method(self, call, name, object_type, state, member, seen, arrow=False):
        """A method called on a value in `state`, `call` being the call."""
        if call.get("kind") != "CXXMemberCallExpr":
            return None
        function = self.unit.functions.get(member)
        if function and member in self.unit.methods:
            return self._module_call(call, function, "this" if state == STORAGE else "view", seen)
        if state == HANDLE and name in TABLE_ACCESS:
            return self._climb(call, HANDLE, seen)  # an entry, or its place, of a table of symbols
        if re.search(r"xrt::kit::be<", object_type) and state == STORAGE:
            if name == "set":
                return self._terminal(WRITE, call, seen)
            return self._terminal(READ, call, seen)
        if re.search(r"xrt::kit::be_gp<", object_type) and state == STORAGE:
            return self._terminal(READ, call, seen)
        if re.search(r"xrt::kit::gp<", object_type) and state in (ADDRESS, STORAGE, VIEW):
            if name in ("get", "operator->", "address", "at", "operator+"):
                return self._climb(call, ADDRESS, seen)
            if name in ("operator*", "operator[]"):
                return self._climb(call, STORAGE, seen)
            return None
        return self._terminal(BOTH, call, seen)

    def _argument(self, call, index, node, state, seen):
        kind = call.get("kind")
        callee = call["inner"][0] if call.get("inner") else {}
        decl_id = Unit._callee_id(call)
        function = self.unit.functions.get(decl_id)
        name = ""
        c = callee
        while c.get("kind") in CASTS | TRANSPARENT and c.get("inner"):
            c = c["inner"][0]
        if c.get("kind") == "DeclRefExpr":
            name = c.get("referencedDecl", {}).get("name", "")
            decl_kind = c.get("referencedDecl", {}).get("kind")
        elif c.get("kind") == "MemberExpr":
            name = c.get("name", "")
            decl_kind = "CXXMethodDecl"
        else:
            decl_kind = None
        if kind == "CXXOperatorCallExpr":
            member = decl_kind == "CXXMethodDecl"
            position = index - 1
            if member and position == 0:
                object_type = type_of(node)
                if function and decl_id in self.unit.methods:
                    return self._module_call(call, function, "this" if state == STORAGE else "view", seen)
                if state == HANDLE and name in TABLE_ACCESS:
                    return self._climb(call, HANDLE, seen)
                if re.search(r"xrt::kit::be(_gp)?<", object_type) and state == STORAGE:
                    if name == "operator=":
                        return self._terminal(WRITE, node, seen)
                    if name in ("operator+=", "operator-=", "operator|=", "operator&=", "operator^="):
                        return self._terminal(BOTH, node, seen)
                    if name == "operator->":
                        return self._terminal(READ, node, seen)
                    return self._terminal(READ, node, seen)
                if re.search(r"xrt::kit::gp<", object_type) and state in (ADDRESS, STORAGE):
                    if name in ("operator*", "operator[]"):
                        return self._climb(call, STORAGE, seen)
                    if name in ("operator->", "operator+"):
                        return self._climb(call, ADDRESS, seen)
                    return None
                if state == STORAGE and name == "operator=":
                    return self._terminal(WRITE, node, seen)
                return self._terminal(BOTH, node, seen)
            if function:
                return self._module_call(call, function, position - 1 if member else position, seen, state)
            if name in ("operator==", "operator!=", "operator<", "operator>", "operator<=", "operator>="):
                return None
            if state == OFFSET:
                return None
            return self._terminal(BOTH, node, seen)
        position = index - 1
        if function and (kind == "CallExpr" or decl_id in self.unit.methods):
            return self._module_call(call, function, position, seen, state)
        if name in MEMORY_FUNCTIONS:
            kinds = MEMORY_FUNCTIONS[name]
            if state in (ADDRESS, STORAGE) and position < len(kinds):
                target = self._pointee(node)
                size = self.unit.constant(call["inner"][3]) if len(call.get("inner", ())) > 3 else None
                marker = f"whole:{target}" + (f"@{size}" if size is not None else "")
                return (kinds[position], seen | ({marker} if target else set()))
            return None
        if name in ("Data", "Address") and state == HANDLE:
            return self._climb(call, ADDRESS, seen)
        if name == "HostOf" and state == ADDRESS:
            return self._climb(call, ADDRESS, seen)
        if state == OFFSET:
            return None
        return self._terminal(BOTH, node, seen)

    def _pointee(self, node):
        n = node
        while n.get("kind") in CASTS | TRANSPARENT and n.get("inner"):
            n = n["inner"][0]
        return record_name(type_of(n))


def clang_command(entry):
    """The clang command that dumps an entry's unit: its own flags, no
    output file."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    out, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a in ("-c",) or a.startswith("-fdiagnostics") or a == entry["file"]:
            continue
        out.append(a)
    return (["clang++"] + out + ["-w", "-fsyntax-only", "-Xclang", "-ast-dump=json",
                                 "-Xclang", f"-ast-dump-filter={NAMESPACE}", entry["file"]])


def read_unit(entry):
    """(events, fields, function names) of one unit, or an error text."""
    run = subprocess.run(clang_command(entry), cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode != 0:
        return f"{entry['file']}: clang failed:\n{run.stderr[-2000:]}"
    unit = Unit({}, {})
    decoder = json.JSONDecoder()
    text, pos = run.stdout, 0
    while True:
        while pos < len(text) and text[pos].isspace():
            pos += 1
        if pos >= len(text):
            break
        node, pos = decoder.raw_decode(text, pos)
        unit.read_namespace(node)
    return (unit.events, unit.record_fields, unit.record_field_types, unit.record_value_fields, unit.function_names,
            {record: layout[0] for record, layout in unit.layouts.items()}, unit.held_fields)


# --- the whole module ----------------------------------------------------------


def module_units(compile_commands, sources):
    """The compile commands of the units that the module's sources make:
    a source of the folder (not of a test or bench folder), or a batch of
    the build that includes only such sources."""
    root = os.path.realpath(sources)

    def is_source(path):
        path = os.path.realpath(path)
        if not path.startswith(root + os.sep):
            return False
        parts = os.path.relpath(path, root).split(os.sep)
        return not any(p in find_unreached_calls.SKIPPED_FOLDERS for p in parts[:-1])

    with open(compile_commands, encoding="utf-8") as f:
        entries = json.load(f)
    units = []
    for entry in entries:
        path = os.path.join(entry["directory"], entry["file"])
        if is_source(path):
            units.append(entry)
            continue
        try:
            with open(path, encoding="utf-8") as f:
                lines = [line.strip() for line in f if line.strip()]
        except OSError:
            continue
        members = [re.fullmatch(r'#include\s+"([^"]+)"', line) for line in lines]
        if members and all(members) and all(is_source(os.path.join(os.path.dirname(path), m.group(1)))
                                            for m in members):
            units.append(entry)
    return units


class Module:
    """The events of every unit, joined, and what they come to."""

    def __init__(self, results):
        self.events = {}          # source: [(function, result)]
        self.fields = {}          # record: [field]
        self.field_types = {}     # record: {field: record}
        self.value_fields = {}    # record: {field: record held by value}
        self.names = {}           # function: (qualified name, file, line)
        self.offsets = {}         # record: {field: offset}
        self.held = {}            # data symbol's identifier: the (record, field)s tables put it in
        for events, fields, field_types, value_fields, names, offsets, held in results:
            for field, symbols in held.items():
                for symbol in symbols:
                    self.held.setdefault(symbol, set()).add(field)
            for record, known in offsets.items():
                self.offsets.setdefault(record, known)
            for function, source, result in events:
                self.events.setdefault(source, set()).add((function, result))
            for record, listed in fields.items():
                known = self.fields.setdefault(record, [])
                known += [f for f in listed if f not in known]
            for record, types in field_types.items():
                self.field_types.setdefault(record, {}).update(types)
            for record, types in value_fields.items():
                self.value_fields.setdefault(record, {}).update(types)
            for function, name in names.items():
                self.names.setdefault(function, name)
        self.memo = {}

    def resolve(self, result, function, conts=()):
        """(accesses, records) of a result: the {(R|W, routine)} it comes to,
        and the records seen on the way (`whole:R` where a whole record is
        read, written or handed on, with the kind and routine)."""
        key = (result, function, conts)
        if key in self.memo:
            return self.memo[key]
        self.memo[key] = (frozenset(), frozenset())  # a cycle comes to nothing more
        accesses, records = set(), set()
        if result is None:
            pass
        elif result[0] == "all":
            for r in result[1]:
                a, s = self.resolve(r, function, conts)
                accesses |= a
                records |= s
        elif result[0] == "ret":
            records |= {r for r in result[1] if not r.startswith("whole:")}
            if conts:
                cont, caller = conts[-1]
                a, s = self.resolve(cont, caller, conts[:-1])
                accesses |= a
                records |= s
            else:
                for caller, r in self.events.get(("call", function), ()):
                    a, s = self.resolve(r, caller)
                    accesses |= a
                    records |= s
        elif result[0] == "arg":
            _, callee, parameter, cont, seen = result
            records |= {r for r in seen if not r.startswith("whole:")}
            inside = self.events.get(("param", callee, parameter))
            if inside is None and isinstance(parameter, tuple):
                # The function takes the value in another state than the
                # caller's (an address as a number, a handle's copy).
                inside = set().union(*(self.events.get(("param", callee, (parameter[0], other)), set())
                                       for other in (HANDLE, ADDRESS, STORAGE, VIEW)))
            if callee not in self.names:
                accesses |= {(READ, function), (WRITE, function)}
            elif inside and len(conts) < 24:
                for _, r in inside:
                    a, s = self.resolve(r, callee, conts + ((cont, function),))
                    accesses |= a
                    records |= s
        else:
            kind, seen = result
            accesses |= {(k, function) for k in kind}
            records |= {r for r in seen if not r.startswith("whole:")}
            records |= {f"{r}|{k}|{function}" for r in seen if r.startswith("whole:") for k in kind}
        value = (frozenset(accesses), frozenset(records))
        self.memo[key] = value
        return value

    def touches(self, source):
        accesses, records = set(), set()
        for function, result in self.events.get(source, ()):
            a, s = self.resolve(result, function)
            accesses |= a
            records |= s
        return accesses, records


def words(map_path, address_paths, module, source_roots):
    """{word: {(R|W, routine)}} for every data symbol of the map and every
    field of a view over a placed symbol, the views' order after the map's."""
    symbols, names = generate_symbols.parse(map_path)
    unplaced = set(find_unplaced_data.unplaced_data(map_path, address_paths, source_roots))
    ident_of = {}
    for name, entry in names.items():
        if entry["kind"] == "data":
            ident_of.setdefault(entry["name"], []).append(generate_symbols.identifier(name))
    found, views, handles, wholes = {}, set(), set(), {}
    for index, entry in enumerate(symbols):
        if entry["kind"] != "data":
            continue
        accesses, records = set(), set()
        for ident in ident_of[entry["name"]] + [index]:
            for source in [("sym", ident)] + [("held",) + field for field in sorted(module.held.get(ident, ()))]:
                a, s = module.touches(source)
                accesses |= a
                records |= s
        found[entry["name"]] = accesses
        for r in records:
            if r.startswith("whole:"):
                record, kind, routine = r[len("whole:"):].split("|")
                record, _, size = record.partition("@")
                wholes.setdefault(record, set()).add((kind, routine, int(size) if size else None))
            elif entry["name"] not in unplaced:
                (handles if r.startswith("view:") else views).add(r.split(":", 1)[-1] if r.startswith("view:") else r)
    # A whole record's use is one of the records nested in it too: of all of
    # such a field's record, or of the bytes of it that the use's first
    # `size` bytes reach (an array's first entry).
    pending = list(wholes)
    while pending:
        record = pending.pop()
        for field, inner in module.value_fields.get(record, {}).items():
            at = module.offsets.get(record, {}).get(field)
            for kind, routine, size in list(wholes[record]):
                if size is not None and (at is None or at >= size):
                    continue
                use = (kind, routine, None if size is None else size - at)
                if use not in wholes.setdefault(inner, set()):
                    wholes[inner].add(use)
                    pending.append(inner)
    # The records nested in a view are views too.
    pending = list(views)
    while pending:
        record = pending.pop()
        for inner in module.field_types.get(record, {}).values():
            if inner and inner not in views:
                views.add(inner)
                pending.append(inner)
    methods = {}
    for source in module.events:
        if source[0] == "method" and source[1] in views | handles:
            methods.setdefault(source[1], set()).add(source[2])
    for record in sorted(views | handles):
        fields = module.fields.get(record, []) if record in views else []
        offsets = module.offsets.get(record, {})
        for field in fields + sorted(methods.get(record, ())):
            kind = "field" if field in fields else "method"
            accesses, _ = module.touches((kind, record, field))
            # A whole record's use, or the first `size` bytes of it.
            for k, routine, size in wholes.get(record, ()):
                if size is None or kind == "method" or field not in offsets or offsets[field] < size:
                    accesses = accesses | {(k, routine)}
            found[f"{record}::{field}"] = set(accesses)
    return found


def one_sided(found):
    """{word: its half} of the words that the code only reads or only writes."""
    return {word: HALVES[kinds] for word, accesses in found.items()
            for kinds in [frozenset(k for k, _ in accesses)] if kinds in HALVES}


# --- the words of one version ------------------------------------------------

# A line's decision on a word of one version: the word the row's other
# bodies touch at that step, or `none` where they have no such step.
OTHER_VERSIONS = re.compile(r"\bother versions: ([A-Za-z_][\w:]*)")
NO_SUCH_STEP = "none"


class VersionRows:
    """The routines whose steps differ by library (a symbol with bodies of
    its own per version, the rows of versions and the picks of RunVersion,
    as the call-forms check reads them), and the functions that run only as
    a step of one of their bodies: the body itself, or a function that no
    code but such functions of that body names."""

    def __init__(self, sources, map_path, module):
        self.model = find_unreached_calls.CodeModel([sources], sources)
        _, names = generate_symbols.parse(map_path)
        bodies = check_call_forms.version_bodies(self.model, check_call_forms.routine_names(names))
        self.rows = {routine: {frozenset(units) for units in found}
                     for routine, found in bodies.items() if len({frozenset(units) for units in found}) > 1}
        self.bodies_of = {}  # unit: {(routine, body)}
        for routine, found in self.rows.items():
            for body in found:
                for k in body:
                    self.bodies_of.setdefault(k, set()).add((routine, body))
        self.root = os.path.realpath(sources)
        self.module = module
        self.of_file_name = {}
        for k, name in self.model.names.items():
            if name:
                where = os.path.realpath(os.path.join(sources, self.model.units[k][1]))
                self.of_file_name.setdefault((where, name), []).append(k)
        self.owners_memo = {}

    def unit(self, function):
        """The model's function of a routine of clang's reading (by file,
        name and line), or None (a class's method, a routine it lacks)."""
        qualified, path, line = self.module.names.get(function, (None, None, None))
        if qualified is None or path is None:
            return None
        found = self.of_file_name.get((os.path.realpath(path), qualified.rsplit("::", 1)[-1]), [])
        return min(found, key=lambda k: abs(self.model.definition_line(k) - line), default=None)

    def owners(self, k, following=frozenset()):
        """The (routine, body) pairs unit `k` runs as a step of only, or None
        where other code runs it too."""
        if k in self.owners_memo:
            return self.owners_memo[k]
        if k in self.bodies_of:
            found = frozenset(self.bodies_of[k])
        elif k in following:
            return frozenset()
        else:
            namers = self.model.namers.get(k, set()) - {k}
            found = frozenset()
            if not namers or self.model.units[k][0] or k in self.model.roots:
                found = None
            for j in sorted(namers) if found is not None else ():
                above = self.owners(j, following | {k})
                if above is None:
                    found = None
                    break
                found |= above
        self.owners_memo[k] = found
        return found

    def of_one_version(self, accesses):
        """{routine: the one body of its row that the routines `accesses`
        touch the word in}, where every one of them runs only as a step of
        bodies of rows."""
        steps = []
        for _, function in accesses:
            k = self.unit(function)
            owners = self.owners(k) if k is not None else None
            if not owners:
                return {}
            steps.append(owners)
        rows = set.intersection(*({routine for routine, _ in owners} for owners in steps)) if steps else set()
        found = {}
        for routine in rows:
            touching = {body for owners in steps for r, body in owners if r == routine}
            if len(touching) == 1:
                found[routine] = next(iter(touching))
        return found

    def accesses(self, found, word):
        """The {(R|W, routine)} of a word of the list, of a field of a
        record the code declares (the other version's word may lie in a
        block no library places), or of an accessor of a record that hands
        out the word's address (the routines that call it), or None."""
        if word in found:
            return found[word]
        record, _, field = word.rpartition("::")
        if field in self.module.fields.get(record, ()):
            return self.module.touches(("field", record, field))[0]
        if record in self.module.fields:
            accessors = [f for f, (qualified, _, _) in self.module.names.items() if qualified == word]
            callers = {(READ, caller) for f in accessors for caller, _ in self.module.events.get(("call", f), ())}
            return callers or None
        return None

    def runs_under(self, body):
        """The units that a body's code runs: itself and what it names."""
        runs, pending = set(body), list(body)
        while pending:
            for k in self.model.units[pending.pop()][3] - runs:
                runs.add(k)
                pending.append(k)
        return runs

    def touched_by_others(self, accesses, one):
        """Whether another body of a row of `one` ({routine: body}) runs a
        routine of `accesses`."""
        units = {self.unit(function) for _, function in accesses} - {None}
        return any(units & self.runs_under(body)
                   for routine, own in one.items() for body in self.rows[routine] - {own})

    def name(self, routine, body):
        return f"{routine}'s body " + "/".join(sorted(f"{self.model.names[k]} ({self.model.units[k][1]})"
                                                      for k in body))


def version_decisions(rows, found, halves, reasons):
    """The errors of the lines' decisions on the words of one version
    ({word: its line's reason}): each such word's line names the word the
    row's other bodies touch at that step (one they touch) or says they
    have none; no other line carries a decision."""
    errors = []
    for word, reason in sorted(reasons.items()):
        one = rows.of_one_version(found[word]) if word in halves else {}
        mark = OTHER_VERSIONS.search(reason)
        bodies = ", ".join(rows.name(routine, body) for routine, body in sorted(one.items(), key=lambda item: item[0]))
        if one and not mark:
            errors.append(f"{word}: only {bodies} touches it, of the bodies of its row; its line names the word "
                          "that the other bodies touch at that step ('other versions: <word>') or says that they "
                          f"have no such step ('other versions: {NO_SUCH_STEP}')")
        elif mark and not one:
            errors.append(f"{word}: no one body of a row of versions alone touches it; take 'other versions:' off "
                          "its line")
        elif mark and mark.group(1) != NO_SUCH_STEP:
            other = mark.group(1)
            accesses = rows.accesses(found, other)
            if accesses is None:
                errors.append(f"{word}: 'other versions: {other}' names no word of the module")
            elif not rows.touched_by_others(accesses, one):
                errors.append(f"{word}: 'other versions: {other}' names a word that no other body of the row of "
                              f"{bodies} touches")
    return errors


def read_all_units(compile_commands, sources):
    units = module_units(compile_commands, sources)
    if not units:
        raise OSError(f"{compile_commands}: no unit of {sources}")
    with multiprocessing.Pool(min(len(units), os.cpu_count() or 1)) as pool:
        results = pool.map(read_unit, units, chunksize=1)
    failed = [r for r in results if isinstance(r, str)]
    if failed:
        raise OSError("\n".join(failed))
    return Module(results)


def routine_names(module, routines):
    return sorted({module.names.get(r, (r,))[0] for r in routines})


def check(args):
    module = read_all_units(args.compile_commands, args.sources)
    found = words(args.map, args.addresses, module, [args.sources])
    halves = one_sided(found)
    for word in args.show or ():
        accesses = found.get(word)
        if accesses is None:
            print(f"{word}: no such word")
            continue
        for kind, label in ((READ, "read by"), (WRITE, "written by")):
            print(f"{word} {label}: {', '.join(routine_names(module, [r for k, r in accesses if k == kind])) or '-'}")
    reasons = {}
    for path in args.write_missing or ():
        reasons.update(find_unreached_calls.read_unreached(path))
    errors = []
    known_lines, _, _ = find_unreached_calls.read_known(args.known, [IMAGE], False)
    for raw, word, _ in known_lines:
        fields = raw.split("#", 1)[0].split()
        if word in halves and len(fields) > 1 and fields[1] != halves[word]:
            errors.append(f"{args.known}: {word} is {halves[word]} in the code, not {fields[1]}; "
                          "take the line off (--update does) and give it its reason again")
    stated = {}
    for word, half in halves.items():
        reason = reasons.get(word, "").strip()
        stated[(word, IMAGE)] = reason if reason.split(None, 1)[:1] == [half] else ""
    wrong = {word for raw, word, _ in known_lines
             if word in halves and len(raw.split("#", 1)[0].split()) > 1
             and raw.split("#", 1)[0].split()[1] != halves[word]}
    if args.update:
        stated = {k: v for k, v in stated.items() if k[0] not in wrong}
        errors = []
    # The words of one version: their lines' decisions, those of the file
    # and those --write-missing adds.
    decisions = {word: raw.split("#", 1)[0] for raw, word, _ in known_lines if word in halves}
    decisions.update({word: reason for (word, _), reason in stated.items() if reason and word not in decisions})
    errors += version_decisions(VersionRows(args.sources, args.map, module), found, halves, decisions)
    for error in errors:
        print(error, file=sys.stderr)
    missing = sorted(w for w in halves if w not in {word for _, word, _ in known_lines} and not stated[(w, IMAGE)])
    for word in missing:
        accesses = found[word]
        print(f"  {word} {halves[word]}: {'read by' if halves[word] == 'read-only' else 'written by'} "
              f"{', '.join(routine_names(module, [r for _, r in accesses]))}", file=sys.stderr)
    if missing:
        print("(each word above with the routines that touch it; give its line as "
              "'<word> <half> <reason>')", file=sys.stderr)
    find_unreached_calls.compare_known(IMAGE, [IMAGE], args.known, stated, {IMAGE: SOURCE}, args.update)
    if errors:
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="job", required=True)
    p = sub.add_parser("check")
    p.add_argument("--map", required=True)
    p.add_argument("--addresses", required=True, nargs="+", help="every library's address file")
    p.add_argument("--compile-commands", required=True, help="the build's compile_commands.json")
    p.add_argument("--sources", required=True, help="the module's source folder")
    p.add_argument("--known", required=True)
    p.add_argument("--update", action="store_true", help="take the lines the check no longer finds off the file")
    p.add_argument("--write-missing", nargs="+", metavar="REASONS",
                   help="add the missing words that these files give a reason for")
    p.add_argument("--show", nargs="+", metavar="WORD", help="print the routines that read and write these words")
    args = parser.parse_args()
    try:
        check(args)
    except (generate_symbols.MapError, generate_module_table.AddressError, OSError) as error:
        print(f"error: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
