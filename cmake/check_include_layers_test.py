#!/usr/bin/env python3
"""Tries check_include_layers.py on small trees: what it must let pass, find and refuse."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_include_layers.py")
RULES = "lib/low:\nlib/high: lib/low\nlib: lib/low lib/high\n"


def run(files, rules=RULES):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        with open(os.path.join(root, "rules.txt"), "w") as f:
            f.write(rules)
        p = subprocess.run([sys.executable, SCRIPT, root, os.path.join(root, "rules.txt")],
                           capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


BASE = {"lib/low/a.h": "", "lib/high/b.h": '#include "lib/low/a.h"\n', "lib/main.cc": ""}


class IncludeLayers(unittest.TestCase):
    def test_cases(self):
        # (what, extra files, expected exit status, text the output must hold)
        cases = [
            ("allowed directions and outside headers pass", {
                "lib/high/c.cc": '#include "lib/high/b.h"\n#include <vector>\n#include "other/x.h"\n',
                "lib/main.cc": '#include "lib/high/b.h"\n'}, 0, ""),
            ("an include upward is found with its line", {
                "lib/low/d.cc": '// top\n#include "lib/high/b.h"\n'}, 1,
             "lib/low/d.cc:2: includes lib/high/b.h: lib/low may not include lib/high"),
            ("a path relative to the including file is resolved", {
                "lib/low/e.cc": '#include "../high/b.h"\n'}, 1, "lib/low/e.cc:1: includes lib/high/b.h"),
            ("a file beside the subfolders belongs to the parent folder", {
                "lib/low/f.cc": '#include "lib/main.h"\n', "lib/main.h": ""}, 1,
             "lib/low may not include lib (it may include: none)"),
        ]
        for what, extra, status, text in cases:
            with self.subTest(what):
                code, out = run({**BASE, **extra})
                self.assertEqual(code, status, out)
                self.assertIn(text, out)

    def test_bad_rules(self):
        cases = [
            ("lib/low\n", "rules.txt:1: expected '<folder>: [<folder> ...]'"),
            ("lib/low:\nlib/low: lib\n", "rules.txt:2: the folder lib/low has a line already"),
            ("lib/gone:\n", "the folder lib/gone is not in"),
            ("lib/high: lib/low\n", "lib/high may include lib/low, which has no line of its own"),
        ]
        for rules, text in cases:
            with self.subTest(rules):
                code, out = run(BASE, rules)
                self.assertEqual(code, 2, out)
                self.assertIn(text, out)


if __name__ == "__main__":
    unittest.main()
