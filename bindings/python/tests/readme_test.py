"""What the README shows of Python: its force law example runs as written, and the classes
carry the one-line descriptions of their headers as docstrings."""
import inspect
import os
import pathlib
import re
import textwrap
import unittest

import jorvak
from binding_test_support import TempDirTestCase, run_alone

README = pathlib.Path(__file__).resolve().parents[3] / "README.md"


def readme_example(marker):
    """The indented code block after the README's line <!-- marker -->."""
    text = README.read_text()
    after = text.split("<!-- %s -->" % marker, 1)[1].lstrip("\n")
    block = re.match(r"((?:(?: {4}.*)?\n)+)", after).group(1)
    return textwrap.dedent(block)


class Readme(TempDirTestCase):
    def test_the_force_law_example_runs(self):
        out = run_alone(self, readme_example("python-force-law"))
        # Undamped: back at its start after one period.
        self.assertEqual(out.strip().splitlines()[-1], "y after one period: 1.5000")
        self.assertTrue(os.path.exists("Oscillator.jvkh5"))


class Docstrings(unittest.TestCase):
    def test_classes_carry_their_headers_line(self):
        # (class, the start of its docstring), from headers whose comments say it differently:
        # the comment above the class, the opening comment's sentence that names it, its first
        # sentence, a template's instance, a generic function.
        cases = [
            (jorvak.DynamicSystemSolver, "The root of every model."),
            (jorvak.RigidBody, "A body that moves relative to its frame of reference R"),
            (jorvak.FixedFrameLink, "FixedFrameLink acts along the line through the two origins."),
            (jorvak.Element, "The base of every model element"),
            (jorvak.DOPRI5Integrator, "Wrappers of the explicit published codes with dense output"),
            (jorvak.TranslationAlongYAxis_VecV, ""),
            (jorvak.CompositeFunction_VecV_VecV_double, "h(x) = f(g(x))"),
        ]
        for cls, start in cases:
            with self.subTest(cls.__name__):
                doc = cls.__doc__ or ""
                self.assertTrue(doc.startswith(start), doc)
                self.assertTrue(doc, cls.__name__ + " has no docstring")
                self.assertNotIn("\n", doc.strip())

    def test_every_class_has_one(self):
        classes = [c for name, c in vars(jorvak).items()
                   if inspect.isclass(c) and c.__module__.startswith("jorvak") and not name.startswith("_")]
        bare = [c.__name__ for c in classes if not (c.__doc__ or "").strip() or "Proxy of C++" in c.__doc__]
        self.assertEqual(bare, [])


if __name__ == "__main__":
    unittest.main()
