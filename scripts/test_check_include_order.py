#!/usr/bin/env python3
"""The include-order check against a small tree of two targets: clean, it finds nothing; with each planted fault
it names that fault; what only stands for a file or names one in another way is left alone.

usage: python3 -m unittest discover -s scripts -p 'test_*.py'
"""

import contextlib
import importlib.util
import io
import os
import shutil
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SPEC = importlib.util.spec_from_file_location("check_include_order", os.path.join(HERE, "check-include-order.py"))
CHECK = importlib.util.module_from_spec(SPEC)
SPEC.loader.exec_module(CHECK)

# Low builds Base; High joins Top and Upper, in that order, and links Low.
TREE = {
    "Lib/CMakeLists.txt": "lumivane_library(Low DIRS Base)\n"
                          "# High's folders call each other both ways.\n"
                          "lumivane_library(High DIRS Top Upper DEPS Low)\n",
    "Lib/Include/Base/Base.h": "#pragma once\n",
    "Lib/Src/Base/Base.cpp": '#include "Base/Base.h"\n',
    "Lib/Include/Top/Top.h": "#pragma once\n// Built on Base/Base.h.\n",
    "Lib/Src/Top/Top.cpp": '#include "Top/Top.h"\n#include "Base/Base.h"\n',
    "Lib/Include/Upper/Upper.h": "#pragma once\nextern int Top_Upper;\n",
    "Lib/Src/Upper/Upper.cpp": '#include "Upper/Upper.h"\n#include "Top/Top.h"\n',
    "README.md": "The top is `Lib/Include/Top/Top.h`; see [the notes](docs/notes.md).\n",
    "docs/notes.md": "Back to [the page](../README.md).\n",
}


def run_check(top):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = CHECK.main(["check-include-order.py", top])
    return code, out.getvalue(), err.getvalue()


class IncludeOrderCheck(unittest.TestCase):
    def make_tree(self, changes):
        """The tree with the changes' lines added to its files, or as new files."""
        top = tempfile.mkdtemp(prefix="include-order-")
        self.addCleanup(shutil.rmtree, top)
        for path in TREE.keys() | changes.keys():
            os.makedirs(os.path.dirname(os.path.join(top, path)), exist_ok=True)
            with open(os.path.join(top, path), "w", encoding="utf-8") as f:
                f.write(TREE.get(path, "") + changes.get(path, ""))
        return top

    def test_a_clean_tree_passes(self):
        code, out, err = run_check(self.make_tree({}))
        self.assertEqual((code, err), (0, ""))
        self.assertNotIn("climb", out)

    def test_each_planted_fault_is_named(self):
        cases = [
            ("an include against the build order", {"Lib/Src/Base/Base.cpp": '#include "Top/Top.h"\n'},
             "Lib/Src/Base/Base.cpp:2: includes Top/Top.h, a header of High, which Low does not link"),
            ("a header apart from its source",
             {"Lib/Include/Base/Lonely.h": "#pragma once\n", "Lib/Src/Top/Lonely.cpp": ""},
             "Lib/Include/Base/Lonely.h: its source Lib/Src/Top/Lonely.cpp lies in another folder"),
            ("a file in no target", {"Lib/Src/Stray/Stray.cpp": ""},
             "Lib/Src/Stray/Stray.cpp: lies in no folder that a target names, and no target lists it"),
            ("a moved header in a line comment", {"Lib/Include/Top/Top.h": "// Moved to Base/Gone.h.\n"},
             "Lib/Include/Top/Top.h:3: names Base/Gone.h, which is no file"),
            ("a moved header in a block comment", {"Lib/Src/Upper/Upper.cpp": "/* Once in\n   Upper/Old.h */\n"},
             "Lib/Src/Upper/Upper.cpp:4: names Upper/Old.h, which is no file"),
            ("a moved header in the docs", {"docs/notes.md": "The face is `Lib/Include/Top/Moved.h`.\n"},
             "docs/notes.md:2: names Lib/Include/Top/Moved.h, which is no file"),
            ("a broken link in the docs", {"README.md": "[Gone](docs/gone.md)\n"},
             "README.md:2: names docs/gone.md, which is no file"),
            ("a bare name in a CMake comment", {"Lib/CMakeLists.txt": "# Once built from Vanished.cpp.\n"},
             "Lib/CMakeLists.txt:4: names Vanished.cpp, which is no file"),
            ("a header naming a source of another folder as its own",
             {"Lib/Include/Top/Top.h": "// Its drawing is in TopDrawing.cpp.\n", "Lib/Src/Upper/TopDrawing.cpp": ""},
             "Lib/Include/Top/Top.h:3: names TopDrawing.cpp, which is not beside it but at "
             "Lib/Src/Upper/TopDrawing.cpp"),
            ("a code name in the docs that the code lacks", {"docs/notes.md": "It asks through `Top::ShowGoneBox`.\n"},
             "docs/notes.md:2: names `Top::ShowGoneBox`, which the code does not hold"),
        ]
        for what, changes, hit in cases:
            with self.subTest(what):
                code, _, err = run_check(self.make_tree(changes))
                self.assertEqual(code, 1)
                self.assertIn("  " + hit + "\n", err)

    def test_names_that_stand_for_a_file_or_reach_one_are_left_alone(self):
        cases = [
            ("a form", "the header `X.h` of `Src/A/B/C.cpp`"),
            ("a placeholder", "each `bench/<Name>Bench.cpp`, run as `tool <output.cpp>`"),
            ("a system header", "the build's jpeglib.h, or zlib.h"),
            ("the end of a path", "its source Src/Top/Top.cpp"),
            ("a bare name", "Upper.cpp"),
            ("a path from an include folder", "Upper/Upper.h"),
            ("a URL", "https://example.org/a/missing.h"),
            ("no file kind of the project", "writes performance.txt and notes.html"),
            ("code names the code holds, or a system header", "`Base::Base()`, `Top_Upper`, `sched_yield`"),
        ]
        for what, text in cases:
            with self.subTest(what):
                top = self.make_tree({"docs/notes.md": text + "\n", "Lib/Src/Base/Base.cpp": f"// {text}\n"})
                code, _, err = run_check(top)
                self.assertEqual((code, err), (0, ""))

    def test_a_header_naming_its_own_sources_bare_passes(self):
        top = self.make_tree({"Lib/Include/Top/Top.h": "// Built in Top.cpp and TopDrawing.cpp.\n",
                              "Lib/Src/Top/TopDrawing.cpp": ""})
        code, _, err = run_check(top)
        self.assertEqual((code, err), (0, ""))

    def test_includes_climbing_inside_a_joined_target_are_counted_not_failed(self):
        code, out, err = run_check(self.make_tree({"Lib/Src/Top/Top.cpp": '#include "Upper/Upper.h"\n'}))
        self.assertEqual((code, err), (0, ""))
        self.assertIn("For information: 1 includes climb", out)
        self.assertIn(": High 1\n", out)


if __name__ == "__main__":
    unittest.main()
