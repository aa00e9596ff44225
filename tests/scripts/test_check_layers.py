#!/usr/bin/env python3
"""scripts/check-layers.py on small trees made for each case, and on the real tree."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(REPO, "scripts", "check-layers.py")


def run(root=None):
    args = [sys.executable, SCRIPT] + (["--root", root] if root else [])
    done = subprocess.run(args, capture_output=True, text=True)
    return done.returncode, done.stdout


def make_tree(files):
    """A temporary tree: {path: [included paths]}; returns the TemporaryDirectory."""
    tmp = tempfile.TemporaryDirectory()
    for path, includes in files.items():
        full = os.path.join(tmp.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("#pragma once\n\n" if path.endswith(".h") else "")
            for inc in includes:
                f.write(f'#include "{inc}"\n')
            f.write("#include <QString>\n")
    return tmp


class CheckLayersTest(unittest.TestCase):
    def test_the_tree_follows_its_layers(self):
        code, out = run()
        self.assertEqual(code, 0, out)

    def test_cases(self):
        # (name, files, expected exit code, texts the output must contain)
        cases = [
            ("downward include",
             {"src/race/a.cpp": ["ramp/b.h"], "src/ramp/b.h": ["common/c.h"], "src/common/c.h": []},
             0, []),
            ("generated version header",
             {"src/app/a.cpp": ["lapora_version.h"]},
             0, []),
            ("upward include",
             {"src/race/a.h": ["common/c.h", "store/b.h"], "src/store/b.h": [], "src/common/c.h": []},
             1, ['src/race/a.h:4: #include "store/b.h": race (layer 3) may not include store (layer 4): upward']),
            ("a window reaching a lower module its own does not",
             {"src/race/ui/w.cpp": ["store/b.h"], "src/store/b.h": []},
             1, ["race/ui may not include store: not in the allowed matrix"]),
            ("one window reaching into another's folder",
             {"src/print/ui/w.cpp": ["display/ui/d.h"], "src/display/ui/d.h": []},
             1, ["print/ui may not include display/ui: not in the allowed matrix"]),
            ("across one layer without a matrix entry",
             {"src/display/a.cpp": ["monitors/b.h"], "src/monitors/b.h": []},
             1, ["display may not include monitors"]),
            ("a tool reaching the windows",
             {"tools/live/main.cpp": ["web/ui/p.h"], "src/web/ui/p.h": []},
             1, ["tools/live may not include web/ui: not in the allowed matrix"]),
            ("cycle through the sources of two windows",
             {"src/print/ui/a.h": [], "src/print/ui/a.cpp": ["print/ui/a.h", "print/ui/b.h"],
              "src/print/ui/b.h": [], "src/print/ui/b.cpp": ["print/ui/b.h", "print/ui/a.h"]},
             1, ["include cycle between src/print/ui/a, src/print/ui/b",
                 'src/print/ui/a.cpp:2: #include "print/ui/b.h"',
                 'src/print/ui/b.cpp:2: #include "print/ui/a.h"']),
            ("include that is not in the tree",
             {"src/race/a.cpp": ["race/missing.h"]},
             1, ['src/race/a.cpp:1: #include "race/missing.h": not found in the tree']),
            ("a folder without a layer",
             {"src/newpart/a.cpp": []},
             1, ["module newpart has no layer"]),
        ]
        for name, files, code, texts in cases:
            with self.subTest(name):
                tree = make_tree(files)
                try:
                    got, out = run(tree.name)
                finally:
                    tree.cleanup()
                self.assertEqual(got, code, out)
                for text in texts:
                    self.assertIn(text, out)


if __name__ == "__main__":
    unittest.main()
