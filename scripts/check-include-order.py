#!/usr/bin/env python3
"""Checks that the code's includes follow the build order and that each header lies beside its source.

usage: check-include-order.py [source folder]

The targets come from the CMake files outside tests/, bench/ and fuzz/: lumivane_library (its folders below Src/
and Include/, or below the product's Source/), add_library and add_executable with their listed sources,
target_link_libraries, target_sources and aliases. Every branch of an if() counts, so the Kinect's sources belong
to LumivaneVR whether or not a build has OpenNI. A header belongs to the target whose folder holds it; a header in
no target's folder to the target that builds the source of its name in the same project folder (Platform's
HttpKit.h), else to the target named as its folder (Platform/Include/Platform/).

Six kinds of hit are listed:
  - an include against the build order: a target's file includes a header of a target it does not link, directly
    or through the public links of what it links;
  - a header apart from its source: X.h whose X.cpp lies in another folder while none lies at the header's own
    place (beside it, or in Src/ where the header is in Include/); headers in a folder with no counterpart among
    the sources (the platform layer's windows.h-like face) are not held to it;
  - a file in no target: a header or source in a library's source or header folder that no target builds or
    holds (a file left in a folder that was moved, or at the top of the product's Source/, which no target globs);
  - a path named in a comment (of the code, the CMake files and the scripts) or in the docs (the Markdown files)
    that resolves to no file: a file of the project's kinds (.h, .cpp, .inc, .md, .py, .sh, .cmake, CMakeLists.txt)
    named by its path from the top, from the naming file's folder or from an include folder, by the end of such a
    path, or by its bare name; a system header counts as found. Names of one capital letter (X.h, Src/A/B/C.cpp)
    and names in angle brackets (<output.cpp>) stand for any file and are not held to it;
  - a file named bare in a header's comment (MainWorkflowMenuBar.cpp) that does not stand at the header's place
    (beside it, or in the same folder below the target's other root), while it stands elsewhere: a header speaks of
    the sources beside it;
  - a code name in the docs that the code does not hold: a name in backquotes that is a C++ name, qualified (A::B)
    or in mixed case (Scan::Pick_Main, kStlGrey), with or without its arguments, each of whose parts must be a word
    of the code outside its comments (of the sources, the CMake files and the scripts) or of a system header.

Prints every hit and exits 1; exits 0 when there is none. Either way it prints, as information, how many includes
climb inside a target that joins several folders (a file of one folder includes a header of a folder its
lumivane_library lists after it): the build order cannot see them, since the folders are one target.
"""

import collections
import glob
import os
import re
import sys

CODE_SUFFIXES = (".h", ".cpp", ".inc")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^">]+)[">]', re.M)
COMMAND = re.compile(r"\b([A-Za-z_]\w*)[ \t]*\(")
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}
# The tests, benchmarks and fuzz targets are not held to the order: a test may read a header of a module above the
# one it tests (a Type test stores a setting that Tellarion names), and the benchmarks and fuzz targets link every
# library.
UNCHECKED = ("build", ".", "tests", "bench", "fuzz")
# The paths that comments and docs name: a run of folder names and a file name of the project's kinds, not inside a
# longer name or a URL.
NAMED_PATH = re.compile(r"(?<![\w./<>-])((?:[\w.-]+/)*(?:[\w-][\w.-]*\.(?:h|cpp|inc|md|py|sh|cmake)|CMakeLists\.txt))"
                        r"(?![\w/>-]|\.\w)")
CPP_COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
HASH_COMMENT = re.compile(r"^[ \t]*#[^\n]*", re.M)
SYSTEM_HEADERS = "/usr/include"
# A code name in backquotes in the docs: a C++ name, maybe qualified, maybe with its arguments.
CODE_NAME = re.compile(r"`((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)(?:\([^`]*\))?`")
WORD = re.compile(r"[A-Za-z_]\w*")


class Target:
    def __init__(self, name):
        self.name = name
        self.sources = set()
        # (root, folder or file) pairs: the folders below a target's Src/ and Include/ that it owns.
        self.folders = set()
        self.include_dirs = set()
        self.public = set()
        self.private = set()
        self.library = False
        # The folders of a lumivane_library in the order it lists them.
        self.modules = []


def cmake_commands(path):
    """The commands of a CMake file as (name, arguments), with comments dropped and quotes removed."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r'#(?![^"\n]*"[^"\n]*$)[^\n]*', "", text)
    commands = []
    for m in COMMAND.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        body = text[m.end():i - 1]
        tokens = re.findall(r'"[^"]*"|[^\s]+', body)
        commands.append((m.group(1), [t.strip('"') for t in tokens]))
    return commands


def expand(token, here, top):
    token = token.replace("${CMAKE_CURRENT_SOURCE_DIR}", here).replace("${CMAKE_CURRENT_LIST_DIR}", here)
    token = token.replace("${CMAKE_SOURCE_DIR}", top).replace("${PROJECT_SOURCE_DIR}", top)
    return None if "${" in token or "$<" in token else token


def split_arguments(args, keywords):
    """cmake_parse_arguments: the values after each keyword (the first value of one-value keywords)."""
    found = collections.defaultdict(list)
    current = None
    for arg in args:
        if arg in keywords:
            current = arg
        elif current:
            found[current].append(arg)
    return found


def absolute(path, here):
    return os.path.normpath(path if os.path.isabs(path) else os.path.join(here, path))


def read_targets(top):
    targets = {}
    aliases = {}
    extra_roots = set()

    def target(name):
        return targets.setdefault(name, Target(name))

    def add_links(t, values, default):
        kind = default
        for value in values:
            if value in KEYWORDS:
                kind = "private" if value == "PRIVATE" else "public"
            else:
                (t.private if kind == "private" else t.public).add(value)

    lists = [p for p in glob.glob(os.path.join(top, "**", "CMakeLists.txt"), recursive=True)
             if not os.path.relpath(p, top).startswith(UNCHECKED)]
    for path in sorted(lists):
        here = os.path.dirname(path)
        for name, raw in cmake_commands(path):
            args = [a for a in (expand(t, here, top) for t in raw) if a is not None]
            if not args:
                continue
            if name == "lumivane_library":
                t = target(args[0])
                t.library = True
                a = split_arguments(args[1:], {"ROOT", "SOURCES", "HEADERS", "DIRS", "EXCLUDE", "ALONE", "DEPS",
                                               "PRIVATE_DEPS"})
                root = absolute(a["ROOT"][0], here) if a["ROOT"] else here
                src = os.path.join(root, a["SOURCES"][0] if a["SOURCES"] else "Src")
                inc = os.path.join(root, a["HEADERS"][0] if a["HEADERS"] else "Include")
                t.include_dirs.update({src, inc})
                for folder in a["DIRS"]:
                    t.folders.add((src, folder))
                    t.folders.add((inc, folder))
                    path_in_src = os.path.join(src, folder)
                    if os.path.isfile(path_in_src):
                        t.sources.add(os.path.normpath(path_in_src))
                    else:
                        t.modules.append([os.path.normpath(os.path.join(root, folder)) for root in (src, inc)])
                        t.sources.update(os.path.normpath(p) for p in
                                         glob.glob(os.path.join(path_in_src, "**", "*.cpp"), recursive=True))
                t.public.update(a["DEPS"])
                t.private.update(a["PRIVATE_DEPS"])
            elif name in ("add_library", "add_executable"):
                if len(args) >= 3 and args[1] == "ALIAS":
                    aliases[args[0]] = args[2]
                    continue
                if any(a in ("IMPORTED", "INTERFACE") for a in args[1:]):
                    continue
                t = target(args[0])
                t.library = t.library or name == "add_library"
                for value in args[1:]:
                    if value.endswith(CODE_SUFFIXES):
                        t.sources.add(absolute(value, here))
            elif name == "target_link_libraries":
                add_links(target(args[0]), args[1:], "public")
            elif name == "target_sources":
                for value in args[1:]:
                    if value.endswith(CODE_SUFFIXES):
                        target(args[0]).sources.add(absolute(value, here))
            elif name == "target_include_directories":
                for value in args[1:]:
                    if value not in KEYWORDS and value != "SYSTEM":
                        directory = absolute(value, here)
                        target(args[0]).include_dirs.add(directory)
                        extra_roots.add(directory)
    return targets, aliases, extra_roots


def reach(name, targets, aliases):
    """The targets whose headers a target's files may include: itself, what it links and their public links."""
    found = {name}
    t = targets.get(name)
    for link in (t.public | t.private) if t else ():
        found |= public_reach(aliases.get(link, link), targets, aliases, set())
    return found


def public_reach(name, targets, aliases, seen):
    if name in seen:
        return set()
    seen.add(name)
    found = {name}
    t = targets.get(name)
    for link in t.public if t else ():
        found |= public_reach(aliases.get(link, link), targets, aliases, seen)
    return found


def places(path, target):
    """The folder of a file and the same folder below its target's other roots (Src/ for Include/), those there are."""
    folder = os.path.dirname(path)
    found = {folder}
    roots = {root for root, _ in target.folders} if target else set()
    for root in roots:
        if folder == root or folder.startswith(root + os.sep):
            relative = os.path.relpath(folder, root)
            found |= {os.path.normpath(os.path.join(other, relative)) for other in roots}
    return {p for p in found if os.path.isdir(p)}


def apart_from_source(header, target, sources_by_stem, source_target, top):
    """A source named as the header, in the same project folder and with no header of its name at its own place,
    while no source of the name lies at the header's place. None when the header is where its source is, or when
    no folder of its place holds sources (a folder of headers alone, as the platform layer's windows.h-like face)."""
    own = places(header, target)
    if not any(f.endswith(".cpp") for p in own for f in os.listdir(p)):
        return None
    stem = os.path.splitext(os.path.basename(header))[0]
    named = sources_by_stem.get(stem, [])
    if any(os.path.dirname(s) in own for s in named):
        return None
    project = os.path.relpath(header, top).split(os.sep)[0]
    for source in named:
        if os.path.relpath(source, top).split(os.sep)[0] != project:
            continue
        if not any(os.path.isfile(os.path.join(p, stem + ".h")) for p in places(source, source_target(source))):
            return source
    return None


def project_files(top):
    """The files of the project below its top, outside the build folders and the hidden ones."""
    for folder, subfolders, names in os.walk(top):
        at_top = os.path.samefile(folder, top)
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith(".") and not (at_top and d.startswith("build")))
        for name in sorted(names):
            yield os.path.join(folder, name)


def commented_text(path):
    """The parts of a file where it names paths in prose, with their offsets: all of a Markdown file, the comments
    of a C++ file, the comment lines (#) of a CMake file or a script; nothing of any other file."""
    if path.endswith(".md"):
        kind = None
    elif path.endswith(CODE_SUFFIXES):
        kind = CPP_COMMENT
    elif path.endswith((".cmake", ".py", ".sh", "CMakeLists.txt")):
        kind = HASH_COMMENT
    else:
        return "", []
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if kind is None:
        return text, [(text, 0)]
    return text, [(m.group(0), m.start()) for m in kind.finditer(text)]


class SystemHeaders:
    """The headers below /usr/include, by path and by bare name, read on the first question."""

    def __init__(self):
        self.paths = None
        self.names = None

    def has(self, named):
        if self.paths is None:
            self.paths = set()
            for folder, _, names in os.walk(SYSTEM_HEADERS):
                self.paths.update(os.path.relpath(os.path.join(folder, n), SYSTEM_HEADERS) for n in names)
            self.names = {os.path.basename(p) for p in self.paths}
        if "/" not in named:
            return named in self.names
        return any(p == named or p.endswith("/" + named) for p in self.paths)


SYSTEM = SystemHeaders()


def system_header_holds(word):
    """Whether a header below /usr/include holds the word (an X11 or GL call the docs name)."""
    pattern = re.compile(r"\b" + re.escape(word) + r"\b")
    for folder, _, names in os.walk(SYSTEM_HEADERS):
        for name in names:
            try:
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    if pattern.search(f.read()):
                        return True
            except OSError:
                continue
    return False


def stands_for_any_file(named):
    """X.h, Src/A/B/C.cpp: a form, not a file."""
    return any(len(os.path.splitext(part)[0]) == 1 and part[0].isupper() for part in named.split("/"))


def missing_named_paths(top, include_roots):
    """Every path named in a comment or the docs that resolves to no file, as (file, line, path)."""
    files = [p for p in project_files(top) if os.path.isfile(p)]
    by_name = {os.path.basename(p) for p in files}
    relative = [os.path.relpath(p, top) for p in files]

    def found(named, naming):
        if "/" not in named:
            return named in by_name or SYSTEM.has(named)
        places = [top, os.path.dirname(naming)] + sorted(include_roots)
        if any(os.path.isfile(os.path.normpath(os.path.join(place, named))) for place in places):
            return True
        tail = os.path.normpath(named)
        if any(r == tail or r.endswith(os.sep + tail) for r in relative):
            return True
        return SYSTEM.has(named)

    missing = []
    for path in files:
        text, parts = commented_text(path)
        for part, offset in parts:
            for m in NAMED_PATH.finditer(part):
                named = m.group(1)
                if stands_for_any_file(named) or found(named, path):
                    continue
                line = text.count("\n", 0, offset + m.start()) + 1
                missing.append((os.path.relpath(path, top), line, named))
    return missing


def misplaced_header_names(top, owner_of):
    """Every file named bare in a header's comment that stands elsewhere but not at the header's place, as (header,
    line, name, where it stands)."""
    files = [p for p in project_files(top) if os.path.isfile(p)]
    by_name = collections.defaultdict(list)
    for p in files:
        by_name[os.path.basename(p)].append(p)
    misplaced = []
    for path in files:
        if not path.endswith(".h"):
            continue
        text, parts = commented_text(path)
        own = places(path, owner_of(path))
        for part, offset in parts:
            for m in NAMED_PATH.finditer(part):
                named = m.group(1)
                if "/" in named or not named.endswith(CODE_SUFFIXES) or stands_for_any_file(named):
                    continue
                elsewhere = by_name.get(named)
                if not elsewhere or any(os.path.isfile(os.path.join(p, named)) for p in own):
                    continue
                line = text.count("\n", 0, offset + m.start()) + 1
                misplaced.append((os.path.relpath(path, top), line, named, os.path.relpath(elsewhere[0], top)))
    return misplaced


def code_words(top):
    """The words of the code outside its comments: the sources, the CMake files and the scripts."""
    words = set()
    for path in project_files(top):
        if path.endswith(CODE_SUFFIXES + (".c",)):
            kind = CPP_COMMENT
        elif path.endswith((".cmake", ".py", ".sh", "CMakeLists.txt")) or os.path.basename(path) == "Makefile":
            kind = HASH_COMMENT
        else:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        words.update(WORD.findall(kind.sub(" ", text)))
    return words


def unknown_code_names(top):
    """Every code name in the docs that the code does not hold, as (file, line, name)."""
    words = code_words(top)
    system_words = {}
    unknown = []
    for path in project_files(top):
        if not path.endswith(".md") or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in CODE_NAME.finditer(text):
            name = m.group(1)
            if "::" not in name and not re.search(r"[a-z][A-Z]|[a-z]_[a-z]|^[a-z]_", name):
                continue
            missing = [part for part in name.split("::") if part not in words]
            for part in missing:
                if part not in system_words:
                    system_words[part] = system_header_holds(part)
            if any(not system_words[part] for part in missing):
                unknown.append((os.path.relpath(path, top), text.count("\n", 0, m.start()) + 1, name))
    return unknown


def main(argv):
    top = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    targets, aliases, extra_roots = read_targets(top)

    source_owner = {}
    for t in targets.values():
        for source in t.sources:
            source_owner.setdefault(source, t.name)
    # The folders below the libraries' Src/ and Include/, longest first, so that a subfolder named by one target
    # wins over a parent named by another.
    folder_owner = sorted(((os.path.normpath(os.path.join(root, folder)), t.name)
                           for t in targets.values() for root, folder in t.folders), key=lambda item: -len(item[0]))
    library_roots = sorted({root for t in targets.values() if t.library for root, _ in t.folders})
    sources_by_stem = collections.defaultdict(list)
    for source in source_owner:
        sources_by_stem[os.path.splitext(os.path.basename(source))[0]].append(source)

    def in_folder(path, folder):
        return path == folder or path.startswith(folder + os.sep)

    def library_root(path):
        return next((r for r in library_roots if in_folder(path, r)), None)

    def owner(path):
        if path in source_owner:
            return source_owner[path]
        for folder, name in folder_owner:
            if in_folder(path, folder):
                return name
        project = os.path.relpath(path, top).split(os.sep)[0]
        stem = os.path.splitext(os.path.basename(path))[0]
        builders = {source_owner[s] for s in sources_by_stem.get(stem, [])
                    if os.path.relpath(s, top).split(os.sep)[0] == project}
        if len(builders) == 1:
            return builders.pop()
        root = library_root(path)
        if root:
            first = os.path.relpath(path, root).split(os.sep)[0]
            if first in targets and root in targets[first].include_dirs:
                return first
        return None

    roots = sorted({d for t in targets.values() for d in t.include_dirs} | extra_roots)

    def resolve(include, includer, target):
        beside = os.path.normpath(os.path.join(os.path.dirname(includer), include))
        if os.path.isfile(beside):
            return beside
        own = sorted(targets[target].include_dirs) if target in targets else []
        for root in own + roots:
            candidate = os.path.normpath(os.path.join(root, include))
            if os.path.isfile(candidate):
                return candidate
        return None

    files = set(source_owner)
    for root in library_roots:
        for path in glob.glob(os.path.join(root, "**", "*"), recursive=True):
            if path.endswith(CODE_SUFFIXES) and os.path.isfile(path):
                files.add(os.path.normpath(path))

    def module(path, target):
        """The place of a file's folder in the list of its target's folders, for a target that joins several."""
        t = targets.get(target)
        if not t or len(t.modules) < 2:
            return None
        return next((i for i, folders in enumerate(t.modules) if any(in_folder(path, f) for f in folders)), None)

    def climbs_within(includer, header, target):
        here, there = module(includer, target), module(header, target)
        return here is not None and there is not None and here < there

    hits = []
    climbs = collections.Counter()
    for path in sorted(files):
        name = owner(path)
        shown = os.path.relpath(path, top)
        if name is None:
            if library_root(path):
                hits.append(f"{shown}: lies in no folder that a target names, and no target lists it")
            continue
        allowed = reach(name, targets, aliases)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            found = resolve(m.group(1), path, name)
            if found is None:
                continue
            other = owner(found)
            if other == name and climbs_within(path, found, name):
                climbs[name] += 1
            if other and aliases.get(other, other) not in allowed:
                line = text.count("\n", 0, m.start()) + 1
                hits.append(f"{shown}:{line}: includes {m.group(1)}, a header of {other}, which {name} does not "
                            "link")
        if path.endswith(".h") and library_root(path):
            hit = apart_from_source(path, targets.get(name), sources_by_stem,
                                    lambda source: targets.get(source_owner.get(source)), top)
            if hit:
                hits.append(f"{shown}: its source {os.path.relpath(hit, top)} lies in another folder")

    for shown, line, named in missing_named_paths(top, roots):
        hits.append(f"{shown}:{line}: names {named}, which is no file")
    for shown, line, named, there in misplaced_header_names(top, lambda p: targets.get(owner(p))):
        hits.append(f"{shown}:{line}: names {named}, which is not beside it but at {there}")
    for shown, line, name in unknown_code_names(top):
        hits.append(f"{shown}:{line}: names `{name}`, which the code does not hold")

    if climbs:
        listed = ", ".join(f"{name} {count}" for name, count in sorted(climbs.items()))
        print(f"For information: {sum(climbs.values())} includes climb inside a target that joins several folders "
              f"(a folder's file includes a header of a folder listed after it): {listed}")
    if hits:
        print("Includes against the build order, headers apart from their sources, files in no target, paths that "
              "name no file or another place and code names the code lacks (see docs/building.md):",
              file=sys.stderr)
        for hit in hits:
            print("  " + hit, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
