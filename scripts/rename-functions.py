#!/usr/bin/env python3
"""Renames the PascalCase functions of the C++ tree to camelCase, and keeps the rule.

    python3 scripts/rename-functions.py            rename what scripts/renames.tsv lists
    python3 scripts/rename-functions.py --dry-run  only say what would change
    python3 scripts/rename-functions.py --check    list PascalCase function declarations left;
                                                   exit 1 if there are any

The table (scripts/renames.tsv) holds one line per name: old name, new name, a note. A new name
of "-" keeps the old one (a name that must stay as it is) and exempts it from --check.

Names are renamed as whole identifiers in code and in comments (where they name the function),
never inside string or character literals: INI keys, table and field names, objectName strings
and captions keep their spelling. The one exception are method names that Qt looks up by string
(QMetaObject::invokeMethod, indexOfMethod, indexOfSlot, indexOfSignal): such a string literal is
renamed when it is exactly an old name, optionally followed by its signature. SIGNAL() and SLOT()
take their argument as code, so it is renamed like any other identifier.

Running it twice changes nothing the second time. Names of the table that are no longer in the
tree are skipped and listed; after renaming, PascalCase function declarations that the table does
not list are reported (the same list as --check).
"""

import argparse
import os
import re
import sys

SOURCE_DIRS = ("src", "tools", "tests", "bench", "fuzz")
SOURCE_EXTENSIONS = (".cpp", ".h", ".hpp", ".cc", ".cxx", ".inc")

# Calls whose string argument names a method that Qt finds by its name at run time.
STRING_METHOD_CALLS = {"invokeMethod", "indexOfMethod", "indexOfSlot", "indexOfSignal"}

STRING_PREFIXES = {"L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R"}

IDENT_START = re.compile(r"[A-Za-z_]")
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
PP_NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*")

# A name the rule concerns: an upper-case first letter and at least one lower-case letter
# (macros and constants in capitals are not functions in this sense).
PASCAL = re.compile(r"^[A-Z][A-Za-z0-9_]*$")


def is_pascal(name):
    return bool(PASCAL.match(name)) and any(c.islower() for c in name) and "_" not in name


# --------------------------------------------------------------------------------------------
# Lexer: splits a C++ file into code tokens, comments and literals; joining the texts of the
# tokens gives the file back unchanged.


class Token:
    __slots__ = ("kind", "text", "pp")

    def __init__(self, kind, text, pp=False):
        self.kind = kind  # ident, number, string, char, comment, space, punct, header
        self.text = text
        self.pp = pp  # part of a preprocessor directive


def _skip_quoted(s, i, quote):
    """Index after the literal that opens with s[i] == quote."""
    j = i + 1
    n = len(s)
    while j < n:
        c = s[j]
        if c == "\\":
            j += 2
            continue
        if c == quote or c == "\n":
            return j + 1
        j += 1
    return n


def _skip_raw(s, i):
    """s[i] is the opening quote of a raw string literal."""
    open_paren = s.find("(", i)
    if open_paren < 0:
        return len(s)
    delimiter = s[i + 1 : open_paren]
    end = s.find(")" + delimiter + '"', open_paren)
    return len(s) if end < 0 else end + len(delimiter) + 2


def tokenize(s):
    tokens = []
    i = 0
    n = len(s)
    line_start = True  # only whitespace since the last newline
    include_line = False  # inside an #include, where <...> is a file name
    while i < n:
        c = s[i]
        if c == "\n":
            tokens.append(Token("space", c))
            line_start = True
            include_line = False
            i += 1
            continue
        if c in " \t\r\f\v":
            j = i
            while j < n and s[j] in " \t\r\f\v":
                j += 1
            tokens.append(Token("space", s[i:j]))
            i = j
            continue
        if c == "\\" and i + 1 < n and s[i + 1] == "\n":
            tokens.append(Token("space", s[i : i + 2]))
            i += 2
            continue
        if s.startswith("//", i):
            j = i
            while True:
                e = s.find("\n", j)
                if e < 0:
                    j = n
                    break
                if e > 0 and s[e - 1] == "\\":
                    j = e + 1
                    continue
                j = e
                break
            tokens.append(Token("comment", s[i:j]))
            i = j
            continue
        if s.startswith("/*", i):
            e = s.find("*/", i + 2)
            j = n if e < 0 else e + 2
            tokens.append(Token("comment", s[i:j]))
            i = j
            continue
        was_line_start = line_start
        line_start = False
        if c == "#" and was_line_start:
            m = re.compile(r"#\s*include\b|#\s*import\b").match(s, i)
            if m:
                include_line = True
                tokens.append(Token("punct", m.group(0)))
                i = m.end()
                continue
        if c == "<" and include_line:
            e = s.find(">", i)
            j = n if e < 0 else e + 1
            tokens.append(Token("header", s[i:j]))
            i = j
            continue
        if IDENT_START.match(c):
            m = IDENT.match(s, i)
            word = m.group(0)
            j = m.end()
            if j < n and s[j] in "\"'" and word in STRING_PREFIXES:
                if s[j] == '"' and word.endswith("R"):
                    e = _skip_raw(s, j)
                    tokens.append(Token("string", s[i:e]))
                else:
                    e = _skip_quoted(s, j, s[j])
                    tokens.append(Token("string" if s[j] == '"' else "char", s[i:e]))
                i = e
                continue
            tokens.append(Token("ident", word))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and s[i + 1].isdigit()):
            m = PP_NUMBER.match(s, i)
            tokens.append(Token("number", m.group(0)))
            i = m.end()
            continue
        if c == '"':
            e = _skip_quoted(s, i, '"')
            tokens.append(Token("header" if include_line else "string", s[i:e]))
            i = e
            continue
        if c == "'":
            e = _skip_quoted(s, i, "'")
            tokens.append(Token("char", s[i:e]))
            i = e
            continue
        for op in ("::", "->", "&&", "||", "<<", ">>"):
            if s.startswith(op, i):
                tokens.append(Token("punct", op))
                i += len(op)
                break
        else:
            tokens.append(Token("punct", c))
            i += 1
    return mark_preprocessor(tokens)


def mark_preprocessor(tokens):
    """Marks the tokens of preprocessor directives (a "#" first on a line, to the line's end)."""
    line_start = True
    in_directive = False
    for t in tokens:
        if t.kind == "space":
            if t.text == "\\\n":
                continue
            if "\n" in t.text:
                line_start = True
                in_directive = False
            continue
        if t.kind == "comment":
            continue
        if line_start and t.kind == "punct" and t.text.startswith("#"):
            in_directive = True
        line_start = False
        t.pp = in_directive
    return tokens


def significant(tokens):
    """Indices of the tokens that are neither white space nor comments."""
    return [k for k, t in enumerate(tokens) if t.kind not in ("space", "comment")]


# --------------------------------------------------------------------------------------------
# The table


def load_table(path):
    renames = {}
    keep = set()
    problems = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 2:
                problems.append(f"{path}:{number}: needs old<TAB>new")
                continue
            old, new = fields[0].strip(), fields[1].strip()
            if new == "-":
                keep.add(old)
                continue
            if not IDENT.fullmatch(old) or not IDENT.fullmatch(new):
                problems.append(f"{path}:{number}: not identifiers: {old!r} -> {new!r}")
                continue
            if old in renames and renames[old] != new:
                problems.append(f"{path}:{number}: {old} listed twice")
            renames[old] = new
    olds = set(renames)
    for old, new in renames.items():
        if new in olds:
            problems.append(f"{path}: {old} -> {new}, but {new} is itself renamed")
    news = {}
    for old, new in renames.items():
        if new in news:
            problems.append(f"{path}: {news[new]} and {old} both become {new}")
        news[new] = old
    return renames, keep, problems


# --------------------------------------------------------------------------------------------
# Names that are also something else


def enumerators(tokens):
    """The enumerators declared in a file: enum [class] [Name] [: type] { A, B = 2, ... }."""
    names = set()
    sig = [tokens[k] for k in significant(tokens)]
    p = 0
    while p < len(sig):
        if sig[p].kind == "ident" and sig[p].text == "enum":
            q = p + 1
            while q < len(sig) and sig[q].text not in ("{", ";", "(", ")"):
                q += 1
            if q < len(sig) and sig[q].text == "{":
                level = 0
                expect = True  # an enumerator comes next
                while q < len(sig):
                    x = sig[q].text
                    if x in ("{", "(", "["):
                        level += 1
                        if x == "{" and level == 1:
                            expect = True
                    elif x in ("}", ")", "]"):
                        level -= 1
                        if level == 0:
                            break
                    elif level == 1 and x == ",":
                        expect = True
                    elif level == 1 and expect and sig[q].kind == "ident":
                        names.add(x)
                        expect = False
                    q += 1
            p = q
        p += 1
    return names


# --------------------------------------------------------------------------------------------
# Renaming


def comment_pattern(names):
    alternatives = "|".join(sorted((re.escape(n) for n in names), key=len, reverse=True))
    return re.compile(r"(?<![A-Za-z0-9_])(" + alternatives + r")(?![A-Za-z0-9_])")


def is_multi_hump(name):
    return any(c.isupper() or c.isdigit() for c in name[1:])


def rename_in_comment(text, pattern, renames, counts, ambiguous):
    """Renames the old names in a comment where they name the function: a name of two or more
    words (StartRace) always; a one-word name (Rows) only where it reads as code: followed by
    "(", after "::", "." or "->", or in backticks, since it may also be an ordinary word. A name
    that is also an enumerator or a type only where "(" follows."""

    def replace(m):
        name = m.group(1)
        start, end = m.start(1), m.end(1)
        if name in ambiguous and text[end : end + 1] != "(":
            return name
        if not is_multi_hump(name):
            before = text[max(0, start - 2) : start]
            after = text[end : end + 1]
            code_like = (
                after == "("
                or before.endswith("::")
                or before.endswith("->")
                or before.endswith(".")
                or (before.endswith("`") and after == "`")
            )
            if not code_like:
                return name
        counts[name] = counts.get(name, 0) + 1
        return renames[name]

    return pattern.sub(replace, text)


STRING_METHOD = re.compile(r'^(?P<prefix>[A-Za-z0-9]*")(?P<name>[A-Za-z_][A-Za-z0-9_]*)(?P<rest>(\(.*\))?")$')


def names_function(tokens, sig, p):
    """Whether the identifier at significant position p is used as a function: called or declared
    (Name(...)) or its address taken (&Class::Name)."""
    if p + 1 < len(sig) and tokens[sig[p + 1]].text == "(":
        return True
    q = p - 1
    while q >= 1 and tokens[sig[q]].text == "::" and tokens[sig[q - 1]].kind == "ident":
        q -= 2
    if q < 0 or q == p - 1 or tokens[sig[q]].text != "&":
        return False
    # The unary "&" (an address taken), not a bitwise and (flags & Enum::Value).
    before = tokens[sig[q - 1]] if q >= 1 else None
    return before is None or before.text in ("(", ",", "=", "{", "?", ":", "return", ";")


def rename_tokens(tokens, renames, pattern, ambiguous=frozenset()):
    """Renames in place. A name in `ambiguous` is also an enumerator or a type: it is renamed
    only where it is used as a function. Returns the renames in code {old: count}, those in
    comments, and the string-based call sites renamed [(old, new literal)]."""
    position = {k: p for p, k in enumerate(significant(tokens))}
    sig = sorted(position, key=position.get)
    in_code = {}
    in_comments = {}
    string_sites = []
    # Depths of the open parentheses of calls that look a method up by its name.
    string_call_depths = []
    depth = 0
    prev_ident = None
    for k, t in enumerate(tokens):
        if t.kind == "ident":
            if t.text in renames and (t.text not in ambiguous or names_function(tokens, sig, position[k])):
                in_code[t.text] = in_code.get(t.text, 0) + 1
                t.text = renames[t.text]
            prev_ident = t.text
            continue
        if t.kind == "comment":
            t.text = rename_in_comment(t.text, pattern, renames, in_comments, ambiguous)
            continue
        if t.kind == "space":
            continue
        if t.kind == "punct" and t.text == "(":
            depth += 1
            if prev_ident in STRING_METHOD_CALLS:
                string_call_depths.append(depth)
        elif t.kind == "punct" and t.text == ")":
            if string_call_depths and string_call_depths[-1] == depth:
                string_call_depths.pop()
            depth -= 1
        elif t.kind == "string" and string_call_depths:
            m = STRING_METHOD.match(t.text)
            if m and m.group("name") in renames:
                old = m.group("name")
                t.text = m.group("prefix") + renames[old] + m.group("rest")
                in_code[old] = in_code.get(old, 0) + 1
                string_sites.append((old, t.text))
        prev_ident = None
    return in_code, in_comments, string_sites


# --------------------------------------------------------------------------------------------
# Finding PascalCase function declarations

CALL_KEYWORDS = {
    "return", "new", "delete", "throw", "case", "else", "do", "goto", "sizeof", "alignof",
    "decltype", "typeid", "noexcept", "co_return", "co_yield", "co_await", "emit", "Q_EMIT",
    "and", "or", "not", "xor", "bitand", "bitor", "compl", "if", "while", "for", "switch",
    "catch", "static_assert", "requires", "operator", "using",
    "Q_ASSERT", "Q_UNUSED",
}

TYPE_DECLARATION = re.compile(r"\b(?:class|struct|union|enum(?:\s+class|\s+struct)?|namespace|using|typename)\s+([A-Za-z_]\w*)")
TYPEDEF = re.compile(r"\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;")


def type_names(texts):
    names = set()
    for code in texts:
        names.update(TYPE_DECLARATION.findall(code))
        names.update(TYPEDEF.findall(code))
    return names


def code_only(tokens):
    return "".join(t.text if t.kind not in ("comment", "string", "char") else " " for t in tokens)


def is_external_type(name):
    # Qt's classes (QString, QTest) and their like.
    return len(name) > 1 and name[0] == "Q" and name[1].isupper()


ACCESS_LABELS = {"public", "private", "protected", "signals", "slots", "Q_SIGNALS", "Q_SLOTS"}


def _matching_open_angle(tokens, sig, r):
    """sig[r] is ">" or ">>": the position of the "<" that opens it, or -1 (a comparison)."""
    level = 0
    while r >= 0:
        t = tokens[sig[r]]
        if t.pp:
            return -1
        x = t.text
        if x == ">":
            level += 1
        elif x == ">>":
            level += 2
        elif x == "<":
            level -= 1
            if level == 0:
                return r
        elif x in (";", "{", "}", "(", ")", "=", "&&", "||", "?", "return"):
            return -1
        r -= 1
    return -1


def _starts_declaration(tokens, sig, r):
    """Whether what stands before sig[r + 1] ends a declaration or statement: nothing, a
    preprocessor line, ";", "{", "}", "public:" and the like, or an attribute's "]]"."""
    if r < 0:
        return True
    t = tokens[sig[r]]
    if t.pp or t.text in (";", "{", "}", "]"):
        return True
    return t.text == ":" and r >= 1 and tokens[sig[r - 1]].text in ACCESS_LABELS


def find_declarations(tokens, types):
    """(line, name) of each PascalCase name that is declared or defined as a function here: a
    name, possibly qualified (Type::Name), followed by "(" and preceded by a return type
    (identifiers, "::", "<...>", "*", "&") that begins a declaration. Calls (after "=", "return",
    an operator, or with no type before them), constructors, destructors, type names and Qt's
    names are left out. A variable constructed with a PascalCase name (Type Name(args)) is listed
    too: it breaks the same rule."""
    found = []
    sig = [k for k in significant(tokens)]
    line_of = []
    line = 1
    for t in tokens:
        line_of.append(line)
        line += t.text.count("\n")
    for p, k in enumerate(sig):
        t = tokens[k]
        if t.kind != "ident" or t.pp or not is_pascal(t.text) or t.text in types or is_external_type(t.text):
            continue
        if p + 1 >= len(sig) or tokens[sig[p + 1]].text != "(":
            continue
        # Walk back over a qualification A::B::Name.
        q = p - 1
        qualifiers = []
        while q >= 1 and tokens[sig[q]].text == "::" and tokens[sig[q - 1]].kind == "ident":
            qualifiers.append(tokens[sig[q - 1]].text)
            q -= 2
        if q >= 0 and tokens[sig[q]].text in ("::", "~", ".", "->"):
            continue  # ::Name(, Template<T>::Name(, a destructor, a member call
        if qualifiers and qualifiers[0] == t.text:
            continue  # Type::Type( is a constructor
        # Walk back over the return type.
        type_tokens = 0
        r = q
        while r >= 0:
            x = tokens[sig[r]]
            if x.pp:
                break
            if x.kind == "ident":
                if x.text in CALL_KEYWORDS:
                    break
                type_tokens += 1
                r -= 1
            elif x.text in ("::", "*", "&", "&&"):
                r -= 1
            elif x.text in (">", ">>"):
                opened = _matching_open_angle(tokens, sig, r)
                if opened < 0:
                    break
                r = opened - 1
            else:
                break
        if type_tokens and _starts_declaration(tokens, sig, r):
            found.append((line_of[k], t.text))
    return found


# --------------------------------------------------------------------------------------------


def source_files(root):
    for d in SOURCE_DIRS:
        base = os.path.join(root, d)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(SOURCE_EXTENSIONS):
                    yield os.path.join(dirpath, f)


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def check(root, files, renames, keep):
    """Prints the PascalCase function declarations that remain; returns how many."""
    lexed = {path: tokenize(read(path)) for path in files}
    types = type_names(code_only(tokens) for tokens in lexed.values())
    left = 0
    for path, tokens in lexed.items():
        for line, name in find_declarations(tokens, types):
            if name in keep:
                continue
            rel = os.path.relpath(path, root)
            hint = f" (in the table: -> {renames[name]})" if name in renames else " (not in the table)"
            print(f"{rel}:{line}: PascalCase function {name}{hint}")
            left += 1
    return left

# --------------------------------------------------------------------------------------------
# Self-test: the lexer and the rules above on a small text whose right result is known.

SELF_TEST_INPUT = r'''#include "StartRace.h"
#include <StartRace>
// StartRace begins; Rows of the table stay, DefinitionStore::Rows() is renamed.
enum class Mode { EditLap, AddLap = 2 };
bool RaceEngine::StartRace(int karts) // StartRace
{
    const int big = 1'000'000; StartRace(big);
    const char quote = '"'; StartRace(quote);
    setObjectName(QStringLiteral("StartRace")); ini.write("StartRace", u8"StartRace", R"x(StartRace")x");
    QMetaObject::invokeMethod(this, "StartRace", Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, "StartRace(int)");
    connect(a, SIGNAL(StartRace(int)), b, SLOT(StopRace()));
    connect(a, &RaceEngine::StartRace, b, &LapEditor::EditLap);
    m_mode == Mode::EditLap ? editor.EditLap(1) : editor.AddLap(2); flags = m_mode & Mode::AddLap;
    /* Rows and rows: Rows(), `Rows`; StartRaceLater and MyStartRace are other names */
    return Rows(karts).StartRaceLater + MyStartRace;
}
'''

SELF_TEST_OUTPUT = r'''#include "StartRace.h"
#include <StartRace>
// startRace begins; Rows of the table stay, DefinitionStore::loadRows() is renamed.
enum class Mode { EditLap, AddLap = 2 };
bool RaceEngine::startRace(int karts) // startRace
{
    const int big = 1'000'000; startRace(big);
    const char quote = '"'; startRace(quote);
    setObjectName(QStringLiteral("StartRace")); ini.write("StartRace", u8"StartRace", R"x(StartRace")x");
    QMetaObject::invokeMethod(this, "startRace", Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, "startRace(int)");
    connect(a, SIGNAL(startRace(int)), b, SLOT(stopRace()));
    connect(a, &RaceEngine::startRace, b, &LapEditor::editLap);
    m_mode == Mode::EditLap ? editor.editLap(1) : editor.addLap(2); flags = m_mode & Mode::AddLap;
    /* Rows and rows: loadRows(), `loadRows`; StartRaceLater and MyStartRace are other names */
    return loadRows(karts).StartRaceLater + MyStartRace;
}
'''

SELF_TEST_DECLARATIONS = '''class Engine : public QObject {
    Engine(int a);
    ~Engine();
    void StartRace();
    QList<int> PitTimes(int kart) const;
    const QString &TrackName() const;
    static Engine *Make();
    void start() { QString s = QString(); Helper(1); emit Started(); return Compute(2); }
};
#if defined(X)
inline int Free(int a) { return a; }
#endif
template <typename T> T Pick(T a);
Engine::Engine(int a) : QObject(Parent(a)), m_x(Other(a)) {}
int Engine::LapCount(int kart) const { return a > Other(1) ? new Engine(2) : x * Other(3); }
QTEST_MAIN(EngineTest)
'''


def self_test():
    renames = {"StartRace": "startRace", "StopRace": "stopRace", "EditLap": "editLap", "AddLap": "addLap",
               "Rows": "loadRows"}
    failures = []
    tokens = tokenize(SELF_TEST_INPUT)
    if "".join(t.text for t in tokens) != SELF_TEST_INPUT:
        failures.append("the lexer does not give the text back")
    others = type_names([code_only(tokens)]) | enumerators(tokens)
    ambiguous = frozenset(n for n in renames if n in others)
    if ambiguous != {"EditLap", "AddLap"}:
        failures.append(f"enumerators found: {sorted(ambiguous)}")
    in_code, in_comments, sites = rename_tokens(tokens, renames, comment_pattern(renames), ambiguous)
    result = "".join(t.text for t in tokens)
    if result != SELF_TEST_OUTPUT:
        for a, b in zip(SELF_TEST_OUTPUT.splitlines(), result.splitlines()):
            if a != b:
                failures.append(f"expected: {a}\n     got: {b}")
    if len(sites) != 2:
        failures.append(f"string-based call sites: {sites}")
    again = tokenize(result)
    in_code, in_comments, sites = rename_tokens(again, renames, comment_pattern(renames), ambiguous)
    if in_code or in_comments or "".join(t.text for t in again) != result:
        failures.append("a second run changes the text")

    decl_tokens = tokenize(SELF_TEST_DECLARATIONS)
    found = sorted(name for _, name in find_declarations(decl_tokens, type_names([code_only(decl_tokens)])))
    if found != ["Free", "LapCount", "Make", "Pick", "PitTimes", "StartRace", "TrackName"]:
        failures.append(f"declarations found: {found}")

    for f in failures:
        print("FAIL", f)
    print("self-test " + ("failed" if failures else "passed"))
    return 1 if failures else 0



def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.dirname(here), help="tree to work on")
    parser.add_argument("--table", default=os.path.join(here, "renames.tsv"))
    parser.add_argument("--check", action="store_true", help="only list PascalCase function declarations")
    parser.add_argument("--dry-run", action="store_true", help="say what would change, write nothing")
    parser.add_argument("--self-test", action="store_true", help="check the script itself on a known text")
    args = parser.parse_args()
    if args.self_test:
        return self_test()

    renames, keep, problems = load_table(args.table)
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        return 2
    root = os.path.abspath(args.root)
    files = list(source_files(root))

    if args.check:
        left = check(root, files, renames, keep)
        if left:
            print(f"{left} PascalCase function declaration(s) left; rename them "
                  f"(python3 scripts/rename-functions.py) or list them in {args.table}")
            return 1
        print("no PascalCase function declarations")
        return 0

    pattern = comment_pattern(renames) if renames else None
    texts = {path: read(path) for path in files}
    lexed = {}
    for path, text in texts.items():
        lexed[path] = tokenize(text)
        if "".join(t.text for t in lexed[path]) != text:
            raise RuntimeError(f"{path}: the lexer lost text")
    # Old names that also name an enumerator or a type are renamed only where used as functions.
    others = type_names(code_only(tokens) for tokens in lexed.values())
    for tokens in lexed.values():
        others |= enumerators(tokens)
    ambiguous = frozenset(name for name in renames if name in others)
    if ambiguous:
        print(f"also enumerators or types, renamed only as functions: {' '.join(sorted(ambiguous))}")

    found = set()
    changed_files = 0
    string_sites_total = 0
    for path in files:
        text = texts[path]
        tokens = lexed[path]
        if not renames:
            break
        in_code, in_comments, string_sites = rename_tokens(tokens, renames, pattern, ambiguous)
        found.update(in_code)
        found.update(in_comments)
        new_text = "".join(t.text for t in tokens)
        if new_text == text:
            continue
        changed_files += 1
        rel = os.path.relpath(path, root)
        parts = [f"{old}->{renames[old]} x{n}" for old, n in sorted(in_code.items())]
        comments = sum(in_comments.values())
        if comments:
            parts.append(f"{comments} in comments")
        print(f"{rel}: {', '.join(parts)}")
        for old, literal in string_sites:
            print(f"{rel}:   string-based call: {old} -> {literal}")
        string_sites_total += len(string_sites)
        if not args.dry_run:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(new_text)

    verb = "would change" if args.dry_run else "changed"
    print(f"{verb} {changed_files} file(s); {len(found)} of the table's {len(renames)} names found; "
          f"{string_sites_total} string-based call site(s)")
    missing = sorted(old for old in renames if old not in found)
    if missing:
        present = set()
        for tokens in lexed.values():
            present.update(t.text for t in tokens if t.kind == "ident")
        done = [old for old in missing if renames[old] in present]
        gone = [old for old in missing if renames[old] not in present]
        if done:
            print(f"already renamed: {len(done)}")
        if gone:
            print(f"not in the tree (skipped): {' '.join(gone)}")

    if not args.dry_run:
        left = check(root, files, renames, keep)
        if left:
            print(f"{left} PascalCase function declaration(s) that the table does not rename")
    return 0


if __name__ == "__main__":
    sys.exit(main())
