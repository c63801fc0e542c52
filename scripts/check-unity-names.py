#!/usr/bin/env python3
"""Checks the rule that lets the sources of a library folder be compiled together as one unit (a unity build).

usage: check-unity-names.py <stamp file> <source>...

Within one folder, the sources of a unit share one translation unit, so a source's private names (those in an
anonymous namespace, or declared static at namespace scope) and its macros are seen by the sources after it. Two
private names alike are a redefinition only when the two files happen to share a unit; a private function can also
hide a function of the same name in an enclosing namespace that a later source calls, which may compile and call the
wrong one. The rule is therefore kept for the whole folder, whichever unit a file falls in:

  - a private name of a source is private to no other source of its folder (names in comments and string literals
    do not count);
  - a macro that a source defines is undefined again at the end of that source.

The sources given are those compiled in units (CMake's lumivane_library leaves out those it compiles alone).
Prints every breach and exits 1; on success writes the stamp file.
"""

import collections
import os
import re
import sys

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "constinit", "consteval", "decltype",
    "double", "enum", "extern", "float", "inline", "int", "long", "noexcept", "operator", "return", "short",
    "signed", "static", "struct", "template", "thread_local", "typename", "union", "unsigned", "using", "void",
    "volatile", "final", "override", "namespace", "sizeof", "std", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
    "int8_t", "int16_t", "int32_t", "int64_t", "size_t", "true", "false", "nullptr", "this", "new", "delete",
    "default", "public", "private", "protected", "virtual", "friend", "typedef", "mutable", "explicit",
}


def strip(text):
    """Blanks comments, string and character literals (keeping line breaks) so that only code remains."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delimiter = text[i + 2:k]
            j = text.find(")" + delimiter + '"', k)
            j = n if j < 0 else j + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


# Invocations of the library's declaring macros (upper-case names with arguments, no semicolon after them).
MACRO_CALLS = re.compile(r"\b[A-Z][A-Z0-9_]*\s*\([^()]*\)\s*")


def declared_name(statement):
    """The name a namespace-scope declaration introduces, or None."""
    statement = re.sub(r"\[\[.*?\]\]", " ", statement)
    statement = MACRO_CALLS.sub(" ", statement).strip()
    while statement.startswith("template"):
        depth, k = 0, len("template")
        while k < len(statement):
            if statement[k] == "<":
                depth += 1
            elif statement[k] == ">":
                depth -= 1
                if depth == 0:
                    break
            k += 1
        statement = statement[k + 1:].strip()
    m = re.match(r"(?:enum\s+(?:class|struct)\s+|struct\s+|class\s+|union\s+|enum\s+)(\w+)", statement)
    if m:
        return m.group(1)
    # An alias may be declared again for the same type, and for another type it fails to compile in any unit.
    if statement.startswith(("using ", "namespace", "extern", "typedef", "friend", "static_assert")):
        return None
    # A function's name stands before its parameter list; a variable's before its initialiser or its end.
    depth = 0
    for k, c in enumerate(statement):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif depth == 0 and c in "(={[;":
            names = [w for w in IDENTIFIER.findall(statement[:k]) if w not in KEYWORDS]
            if names and not statement[:k].rstrip().endswith("operator"):
                return names[-1]
            return None
    names = [w for w in IDENTIFIER.findall(statement) if w not in KEYWORDS]
    return names[-1] if names else None


def private_names(code):
    """Names declared in anonymous namespaces or static at namespace scope, with their lines."""
    found = {}
    # Each open brace is a namespace (anonymous or named) or something else.
    scopes = []
    statement_start = 0
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        at_namespace_scope = all(kind in ("anonymous", "named") for kind in scopes)
        if c == "#" and code[max(0, code.rfind("\n", 0, i)) : i].strip() == "":
            # A preprocessor line (with its continuations) is no part of a statement.
            j = i
            while True:
                j = code.find("\n", j)
                if j < 0 or code[j - 1] != "\\":
                    break
                j += 1
            i = n if j < 0 else j
            if at_namespace_scope:
                statement_start = i
            continue
        if c == "{":
            head = code[statement_start:i].strip()
            head = MACRO_CALLS.sub("", head).strip()
            if at_namespace_scope and re.fullmatch(r"namespace", head):
                scopes.append("anonymous")
            elif at_namespace_scope and re.fullmatch(r"(inline\s+)?namespace\s+[\w:]+", head):
                scopes.append("named")
            elif at_namespace_scope and re.fullmatch(r'extern\s+""', head):
                scopes.append("named")
            else:
                if at_namespace_scope:
                    record(found, code, statement_start, head, "anonymous" in scopes)
                scopes.append("other")
            statement_start = i + 1
        elif c == "}":
            if scopes:
                kind = scopes.pop()
                if kind in ("anonymous", "named") or all(k in ("anonymous", "named") for k in scopes):
                    statement_start = i + 1
        elif c == ";" and at_namespace_scope:
            record(found, code, statement_start, code[statement_start:i].strip(), "anonymous" in scopes)
            statement_start = i + 1
        elif c == ":" and at_namespace_scope and re.fullmatch(r"\s*(public|private|protected)\s*", code[statement_start:i]):
            statement_start = i + 1
        i += 1
    return found


def record(found, code, start, statement, in_anonymous):
    if not statement:
        return
    if not in_anonymous and not re.match(r"(\[\[.*?\]\]\s*)?(inline\s+|constexpr\s+)*static\b", statement):
        return
    name = declared_name(statement)
    if name:
        leading = len(code[start:]) - len(code[start:].lstrip())
        found.setdefault(name, code.count("\n", 0, start + leading) + 1)


def main(argv):
    stamp, sources = argv[1], argv[2:]
    folders = collections.defaultdict(list)
    for source in sources:
        folders[os.path.dirname(source)].append(source)

    breaches = []
    for folder, files in sorted(folders.items()):
        privates = {}
        for source in files:
            with open(source, encoding="utf-8", errors="replace") as f:
                code = strip(f.read())
            privates[source] = private_names(code)
            defined = {}
            for m in re.finditer(r"^[ \t]*#[ \t]*(define|undef)[ \t]+(\w+)", code, re.M):
                if m.group(1) == "define":
                    defined[m.group(2)] = code.count("\n", 0, m.start()) + 1
                else:
                    defined.pop(m.group(2), None)
            for macro, line in sorted(defined.items(), key=lambda item: item[1]):
                breaches.append(f"{source}:{line}: macro {macro} is not undefined at the end of the source")
        declared = collections.defaultdict(list)
        for source in files:
            for name in privates[source]:
                declared[name].append(source)
        for source in files:
            for name, line in sorted(privates[source].items(), key=lambda item: item[1]):
                others = [other for other in declared[name] if other != source]
                if others:
                    breaches.append(f"{source}:{line}: private name '{name}' is also private to "
                                    + ", ".join(os.path.basename(other) for other in others))
    if breaches:
        print("The sources of a library folder are compiled together, so their private names and macros must not "
              "meet (see docs/building.md, 'Unity builds'):", file=sys.stderr)
        for breach in breaches:
            print("  " + breach, file=sys.stderr)
        return 1
    with open(stamp, "w"):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
