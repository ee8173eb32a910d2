"""Errors between the kernel and Python, both ways."""
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

import jorvak


class Positioned(jorvak.Frame):
    """A frame whose owner is Python: updatePositions runs the given action."""

    def __init__(self, action):
        super().__init__("Positioned")
        self.action = action

    def updatePositions(self):
        self.action()


def kernel_error():
    jorvak.DOPRI5Integrator().integrate()


KERNEL_ERROR = "no system to integrate"


class Errors(unittest.TestCase):
    def test_kernel_error_is_memory_error_with_its_text(self):
        with self.assertRaises(MemoryError) as cm:
            kernel_error()
        self.assertIn(KERNEL_ERROR, str(cm.exception))

    def test_errors_of_an_override_reach_the_kernels_caller(self):
        def memory_error():
            raise MemoryError("out of blocks")

        def value_error():
            raise ValueError("bad position")

        # (override, check of the text the kernel's caller sees)
        cases = [
            (memory_error, lambda text: self.assertEqual(text, "out of blocks")),
            (value_error, lambda text: (self.assertIn("Traceback", text), self.assertIn("ValueError: bad position", text))),
            # A kernel error inside the override comes back with its text alone.
            (kernel_error, lambda text: (self.assertIn(KERNEL_ERROR, text), self.assertNotIn("Traceback", text))),
        ]
        for action, check in cases:
            with self.subTest(action=action.__name__):
                frame = Positioned(action)
                with self.assertRaises(MemoryError) as cm:
                    frame.evalPosition()  # the kernel calls the override
                check(str(cm.exception))

    def test_override_without_error_is_used(self):
        frame = Positioned(lambda: None)
        frame.evalPosition()
        frame.getPosition()[:] = [1.0, 2.0, 3.0]
        np.testing.assert_array_equal(frame.evalPosition(), [1.0, 2.0, 3.0])

    def test_shadowed_numpy_fails_the_import(self):
        with tempfile.TemporaryDirectory() as d:
            os.mkdir(os.path.join(d, "numpy"))
            open(os.path.join(d, "numpy", "__init__.py"), "w").close()
            env = dict(os.environ, PYTHONPATH=d + os.pathsep + os.environ["PYTHONPATH"])
            r = subprocess.run([sys.executable, "-c", "import jorvak"], env=env, capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("ImportError: numpy.core.multiarray failed to import", r.stderr)


if __name__ == "__main__":
    unittest.main()
