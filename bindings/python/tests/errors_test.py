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


# A run onto a disk that fills (a file-size limit, SIGXFSZ ignored), in a process of its own:
# at the start the plot file cannot take its series; in the middle its last rows cannot be
# written; at 40 KB the rows fit while the run lasts and only the close of the file fails. The
# run ends its files itself: integrate raises in each case, with no close called by the script.
FULL_DISK = """
import os, resource, signal, sys
sys.path.insert(0, {support!r})
import jorvak
from binding_test_support import dopri5, falling_body
os.chdir({where!r})
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
def limit(size):
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
s, body = falling_body(jorvak)
if {moment!r} == "start":
    limit(6000)
try:
    s.initialize()
    if {moment!r} == "middle":
        # No file may grow from here: the new plot file stands under its temporary name.
        limit(0)
    if {moment!r} == "close":
        limit(40000)
    dopri5(jorvak, s, 1.0, 0.0005).integrate()
    print("no error")
except MemoryError as e:
    print("error", e)
"""


class FullDisk(unittest.TestCase):
    def test_a_full_disk_is_an_error_and_the_interpreter_ends_normally(self):
        support = os.path.dirname(os.path.abspath(__file__))
        for moment in ("start", "middle", "close"):
            with self.subTest(moment), tempfile.TemporaryDirectory() as d:
                script = FULL_DISK.format(support=support, where=d, moment=moment)
                r = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=300)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertIn("error ", r.stdout, r.stdout + r.stderr)
                self.assertIn("FallingBody.jvkh5", r.stdout)
                self.assertIn("File too large", r.stdout)
                self.assertNotIn("Exception during destructor", r.stdout + r.stderr)

if __name__ == "__main__":
    unittest.main()
