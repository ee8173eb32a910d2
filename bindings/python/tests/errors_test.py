"""Errors between the kernel and Python, both ways."""
import os
import subprocess
import sys
import tempfile
import traceback
import unittest

import h5py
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
        class Mine(Exception):
            pass

        mine = Mine("my own", 7)

        def raise_(error):
            def action():
                raise error
            action.__name__ = type(error).__name__
            return action

        # (override, the type the caller gets, check of the exception it gets)
        cases = [
            # A MemoryError carries a kernel error: its text alone comes back.
            (raise_(MemoryError("out of blocks")), MemoryError, lambda e: self.assertEqual(str(e), "out of blocks")),
            (kernel_error, MemoryError, lambda e: (self.assertIn(KERNEL_ERROR, str(e)), self.assertNotIn("Traceback", str(e)))),
            # Any other error is the override's own: it comes back as itself.
            (raise_(ValueError("bad position")), ValueError, lambda e: self.assertEqual(str(e), "bad position")),
            (raise_(mine), Mine, lambda e: (self.assertIs(e, mine), self.assertEqual(e.args, ("my own", 7)))),
            (raise_(KeyboardInterrupt()), KeyboardInterrupt, lambda e: None),
            (raise_(SystemExit(7)), SystemExit, lambda e: self.assertEqual(e.code, 7)),
        ]
        for action, expected, check in cases:
            with self.subTest(action=action.__name__):
                frame = Positioned(action)
                try:
                    frame.evalPosition()  # the kernel calls the override
                    self.fail("no exception")
                except BaseException as e:  # (assertRaises drops the traceback)
                    self.assertIs(type(e), expected)
                    check(e)
                    if expected is not MemoryError:
                        # Where the kernel called it, and the override's own line in the traceback.
                        self.assertEqual(e.__notes__, [
                            '(raised in Positioned.updatePositions of "Frame[Positioned]", called by the kernel '
                            'in Frame.evalPosition)'])
                        self.assertIn("raise error", "".join(traceback.format_exception(e)))
                mine.__notes__ = []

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
# written; at 40 KB the rows fit while the run lasts and only the close of the file fails, which
# the run's end raises.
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
    s.closePlotFiles()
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

# A callback of a run (an observer's plot at t = 0.05) that raises, in a process of its own:
# the caller of integrate() gets the exception itself, and SystemExit ends the script with its
# status, the rows written until then in the plot file.
CALLBACK_IN_A_RUN = """
import sys
sys.path.insert(0, {support!r})
import jorvak
from binding_test_support import dopri5, falling_body
class TableMissing(LookupError):
    pass
class Stopping(jorvak.Observer):
    def plot(self):
        jorvak.Observer.plot(self)
        if s.getTime() >= 0.045:
            {action}
s, body = falling_body(jorvak)
s.addObserver(Stopping("Stopping"))
s.initialize()
try:
    dopri5(jorvak, s, 0.1, 0.01).integrate()
except {caught} as e:
    print("caught", type(e).__name__, e, e.__notes__)
"""


class CallbackExceptionsInARun(unittest.TestCase):
    def test_the_exception_reaches_the_caller_of_the_run_as_itself(self):
        support = os.path.dirname(os.path.abspath(__file__))
        note = ("'(raised in Stopping.plot of \"/Observer[Stopping]\", called by the kernel in "
                "ExplicitDenseOutputIntegrator.integrate)'")
        # (the callback's line, the exception caught, the exit status, what the script prints)
        cases = [
            ("raise KeyboardInterrupt", "KeyboardInterrupt", 0, "caught KeyboardInterrupt  [" + note + "]"),
            ("raise TableMissing('no table')", "TableMissing", 0, "caught TableMissing no table [" + note + "]"),
            ("sys.exit(7)", "ValueError", 7, ""),
        ]
        for action, caught, status, printed in cases:
            with self.subTest(action), tempfile.TemporaryDirectory() as d:
                script = CALLBACK_IN_A_RUN.format(support=support, action=action, caught=caught)
                r = subprocess.run([sys.executable, "-c", script], cwd=d, capture_output=True, text=True, timeout=120)
                self.assertEqual(r.returncode, status, r.stdout + r.stderr)
                caught = [line for line in r.stdout.splitlines() if line.startswith("caught")]
                self.assertEqual(caught, [printed] if printed else [], r.stderr)
                with h5py.File(os.path.join(d, "FallingBody.jvkh5"), "r") as f:
                    np.testing.assert_allclose(f["/objects/Body/data"][:, 0], np.arange(6) * 0.01, rtol=0, atol=1e-12)


if __name__ == "__main__":
    unittest.main()
