#!/usr/bin/env python3
"""The include layering check on small trees: what it refuses and what it lets pass."""

import glob
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_include_layers as layers  # noqa: E402

RULES = [
    ("low/base/*", "low/", ["low/base"]),
    ("low/top/*", "low/", ["low"]),
    ("low/mid/*", "low/", ["low/base", "low/mid", "low/top/interface.h"]),
    ("low/flat/*", "low/", ["low/flat/."]),
]


def tree(files):
    root = tempfile.mkdtemp()
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.writelines(f'#include "{i}"\n' for i in includes)
    return root


class IncludeLayers(unittest.TestCase):
    def faults(self, files, installed=()):
        root = tree(files)
        self.addCleanup(shutil.rmtree, root)
        return layers.check(root, set(installed), RULES, ("low", "modules"), "low/")

    def test_allowed_directions_pass(self):
        self.assertEqual(self.faults({
            "low/base/a.h": ["low/base/b.h", "matrix/vector.h"],  # other trees are out of scope
            "low/base/b.h": [],
            "low/mid/m.cc": ["low/base/a.h", "low/top/interface.h"],
            "low/top/t.cc": ["low/mid/m.h", "low/base/a.h"],
            "low/base/tests/t.cc": ["low/top/t.h"],  # tests may reach anything
            "modules/x/x.cc": ["low/base/a.h", "modules/x/x.h"],
            "low/base/f.h": ["low/base/f_impl.h"],  # a header and its _impl.h are one
            "low/base/f_impl.h": ["low/base/f.h"],
        }, installed=["low/base/a.h"]), [])

    def test_each_fault_is_located(self):
        cases = [
            ({"low/base/a.cc": ["low/mid/m.h"]}, "low/base/a.cc:1: #include \"low/mid/m.h\": reaches up"),
            ({"low/mid/m.cc": ["low/base/a.h", "low/top/other.h"]}, "low/mid/m.cc:2: #include \"low/top/other.h\": reaches up"),
            ({"modules/x/x.cc": ["low/base/private.h"]}, "not installed"),
            # "<folder>/." allows the folder's own files, not those of its sub-folders.
            ({"low/flat/a.cc": ["low/flat/a.h", "low/flat/sub/b.h"]}, "low/flat/a.cc:2: #include \"low/flat/sub/b.h\": reaches up"),
            ({"low/base/a.h": ["low/base/b.h"], "low/base/b.h": ["low/base/a.h"]},
             "header circle: low/base/a.h -> low/base/b.h -> low/base/a.h"),
            # A base header that includes its subclass at its end, so that its users get both.
            ({"low/base/base.h": ["low/base/a.h", "low/base/derived.h"], "low/base/a.h": [],
              "low/base/derived.h": ["low/base/base.h"]},
             "header circle: low/base/base.h -> low/base/derived.h -> low/base/base.h"),
        ]
        for files, expected in cases:
            with self.subTest(files=files):
                faults = self.faults(files)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(expected, faults[0])

    def test_editor_layers(self):
        # The project's own rows: only the main window and the program see the main window.
        cases = [
            ("editor/mainwindow/mainwindow.cc", "editor/core/main_window_interface.h", False),
            ("editor/mainwindow/mainwindow.cc", "editor/trees/view_menu.h", False),
            ("editor/jorvakgui.cc", "editor/mainwindow/mainwindow.h", False),
            ("editor/dialogs/d.cc", "editor/elements/e.h", False),
            ("editor/dialogs/tests/d_test.cc", "editor/mainwindow/mainwindow.h", False),
            ("editor/widgets/w.cc", "editor/mainwindow/mainwindow.h", True),
            ("editor/elements/e.cc", "editor/mainwindow/mainwindow.h", True),
            ("editor/dialogs/d.h", "editor/mainwindow/mainwindow.h", True),
            ("editor/core/c.cc", "editor/trees/view_menu.h", True),
            ("editor/trees/t.cc", "editor/widgets/w.h", True),
            ("editor/flexiblebodytool/core/c.cc", "editor/core/main_window_interface.h", True),
            # The tool's wizard is a layer of its own, just below the main window.
            ("editor/mainwindow/m.cc", "editor/flexiblebodytool/wizard/wizard.h", False),
            ("editor/mainwindow/m.cc", "editor/flexiblebodytool/core/c.h", False),
            ("editor/flexiblebodytool/wizard/w.cc", "editor/flexiblebodytool/core/c.h", False),
            ("editor/flexiblebodytool/wizard/w.cc", "editor/dialogs/d.h", False),
            ("editor/flexiblebodytool/batch/b.cc", "editor/flexiblebodytool/core/c.h", False),
            ("editor/dialogs/d.cc", "editor/flexiblebodytool/wizard/wizard.h", True),
            ("editor/core/c.cc", "editor/flexiblebodytool/wizard/wizard.h", True),
            ("editor/widgets/w.cc", "editor/flexiblebodytool/core/c.h", True),
            ("editor/flexiblebodytool/core/c.cc", "editor/flexiblebodytool/wizard/wizard.h", True),
            ("editor/flexiblebodytool/core/c.cc", "editor/flexiblebodytool/batch/settings_file.h", True),
            ("editor/flexiblebodytool/wizard/w.cc", "editor/mainwindow/mainwindow.h", True),
            # Of the viewer, the headers the map names, and from tests anything.
            ("editor/mainwindow/m.cc", "viewer/window/mainwindow.h", False),
            ("editor/plotrana/p.cc", "viewer/scene/unix_signal_watcher.h", False),
            ("editor/tests/t_test.cc", "viewer/window/so_qt_my_viewer.h", False),
            ("editor/mainwindow/m.cc", "viewer/window/so_qt_my_viewer.h", True),
            ("editor/widgets/w.cc", "viewer/scene/utils.h", True),
        ]
        for path, include, refused in cases:
            with self.subTest(path=path, include=include):
                root = tree({path: [include]})
                self.addCleanup(shutil.rmtree, root)
                faults = layers.check(root, set(), layers.RULES, ("editor",), "kernel/")
                self.assertEqual(bool(faults), refused, faults)

    def test_the_tree_rules_name_existing_folders(self):
        # A row whose folder was renamed would silently check nothing.
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        for pattern, _, allowed in layers.RULES + layers.CROSS_RULES:
            for entry in [pattern] + allowed:
                with self.subTest(entry=entry):
                    self.assertTrue(glob.glob(os.path.join(root, entry)), entry)


if __name__ == "__main__":
    unittest.main()
