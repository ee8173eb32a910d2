"""Each integrate() is one run with files of its own: its end, however it ends, closes them, so
the script reads them at once, the system kept; a second run after one that wrote rows is
refused, one after a run that wrote none (refused) writes them; a run started from a callback
of a running system is refused and the running one ends with every row; a close that cannot be
written raises from integrate(). Each case runs in an interpreter of its own and must end
without a signal."""
import os
import resource
import signal
import subprocess
import sys
import unittest

from binding_test_support import TempDirTestCase, run_alone

# The falling body run from 0 to 0.2 with rows every 0.01 (21 rows). Each case's first lines
# run the first run, then the plot file is read (h5py, in this script, the system and every
# proxy kept), then a second run is tried and the file read again.
SCRIPT = """
import os, signal
import h5py
import numpy as np
import jorvak
from binding_test_support import dopri5, falling_body

class Observing(jorvak.Observer):
    \"\"\"Calls at(t) once, at its first plot at or after when.\"\"\"
    def __init__(self, when, at):
        super().__init__("Observing")
        self.when, self.at = when, at
    def plot(self):
        jorvak.Observer.plot(self)
        if self.at and s.getTime() >= self.when:
            at, self.at = self.at, None
            at(s.getTime())

class ScriptsOwn(Exception):
    pass

def fail(t):
    raise ScriptsOwn("failed at %g" % t)

def rows(when):
    if not os.path.exists("FallingBody.jvkh5"):
        print(when, "no file")
        return
    with h5py.File("FallingBody.jvkh5", "r") as f:
        t = f["/objects/Body/data"][:, 0]
    print(when, "rows", len(t), "last", round(t[-1], 9) if len(t) else None, "rising", bool(np.all(np.diff(t) > 0)))

def attempt(what):
    try:
        what()
        print("returned")
    except BaseException as e:
        print("raised", type(e).__name__, e)

s, body = falling_body(jorvak)
run = dopri5(jorvak, s, 0.2, 0.01)
{first}
rows("first:")
run.setStartTime(0.0)
attempt(run.integrate)
rows("second:")
"""

AGAIN = ('raised MemoryError', 'The system "FallingBody" cannot run: its plot files were closed')

CASES = {
    # (the first run's lines, what the script prints: its lines in this order)
    "a whole run": ("""
s.initialize()
attempt(run.integrate)
""", ["returned", "first: rows 21 last 0.2 rising True", *AGAIN, "second: rows 21 last 0.2 rising True"]),
    "a refused run": ("""
s.initialize()
run.setStartTime(1.0)
attempt(run.integrate)
""", ["raised MemoryError", "startTime (1) must not be greater than endTime (0.2)", "first: no file", "returned",
      "second: rows 21 last 0.2 rising True"]),
    "an interrupted run": ("""
s.addObserver(Observing(0.1, lambda t: os.kill(os.getpid(), signal.SIGINT)))
s.initialize()
attempt(run.integrate)
""", ["raised KeyboardInterrupt The integration was interrupted by the user's request at t = ", "first: rows 1",
      "rising True", *AGAIN, "second: rows 1"]),
    "an exception in a callback": ("""
s.addObserver(Observing(0.1, fail))
s.initialize()
attempt(run.integrate)
""", ["raised ScriptsOwn failed at 0.1", "first: rows 1", "rising True", *AGAIN, "second: rows 1"]),
    "closePlotFiles() first": ("""
s.initialize()
s.closePlotFiles()
""", ["first: ", *AGAIN, "second: "]),
    "a run before the initialisation": ("""
attempt(run.integrate)
s.initialize()
""", ['raised MemoryError', 'the system "FallingBody" is not initialised', "first: no file", "returned",
      "second: rows 21 last 0.2 rising True"]),
    "a run inside the run": ("""
def nested(t):
    attempt(dopri5(jorvak, s, 0.2, 0.01).integrate)
s.addObserver(Observing(0.1, nested))
s.initialize()
attempt(run.integrate)
""", ["raised MemoryError", 'the system "FallingBody" is running already', "returned",
      "first: rows 21 last 0.2 rising True", *AGAIN, "second: rows 21"]),
}


def in_order(test, out, said):
    """Every text of said is in out, each after the one before."""
    at = 0
    for text in said:
        found = out.find(text, at)
        test.assertGreaterEqual(found, 0, f"{text!r} not found after position {at} in:\n{out}")
        at = found + len(text)


def marks(folder):
    """The run marks of the visualisation pair in folder: the XML file's and the data file's."""
    import h5py
    with open(os.path.join(folder, "FallingBody.glmrx")) as f:
        xml = f.read()
    start = xml.index("<?glimra-run ") + len("<?glimra-run ")
    with h5py.File(os.path.join(folder, "FallingBody.glmrh5"), "r") as f:
        data = f.attrs["runMark"]
    return xml[start:xml.index("?>", start)], data.decode() if isinstance(data, bytes) else data


class EachRunItsOwnFiles(TempDirTestCase):
    def test_each_first_run_and_a_second_after_it(self):
        here = os.getcwd()
        for name, (first, said) in CASES.items():
            with self.subTest(name):
                os.mkdir(name)
                os.chdir(name)
                try:
                    out = run_alone(self, SCRIPT.format(first=first))
                finally:
                    os.chdir(here)
                in_order(self, out, said)
                if os.path.exists(os.path.join(name, "FallingBody.glmrx")):
                    xml_mark, data_mark = marks(name)
                    self.assertEqual(xml_mark, data_mark)


# The falling body run for 20 s (2001 rows) under a file-size limit (SIGXFSZ ignored, as Python
# does): a write or the close that cannot be done raises from integrate(), naming the file and
# the cause. Most of the rows reach the file only at its close, which the run's end does.
LIMITED = """
import jorvak
from binding_test_support import dopri5, falling_body
s, body = falling_body(jorvak)
s.initialize()
try:
    dopri5(jorvak, s, 20.0, 0.01).integrate()
    print("returned")
except MemoryError as e:
    print("raised", e)
"""


def limit_file_size(size):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


class FileSizeLimit(TempDirTestCase):
    def test_each_limit_fails_the_run(self):
        unlimited = run_alone(self, LIMITED)
        self.assertIn("returned", unlimited)
        size = os.path.getsize("FallingBody.jvkh5")
        # Below the size by more than its spread (the deflated chunks vary by about 1 %).
        for fraction in (0.3, 0.5, 0.7, 0.9, 0.95):
            limit = int(size * fraction)
            with self.subTest(limit=limit):
                if os.path.exists("FallingBody.jvkh5"):
                    os.remove("FallingBody.jvkh5")
                r = subprocess.run([sys.executable, "-c", LIMITED], capture_output=True, text=True, timeout=120,
                                   preexec_fn=limit_file_size(limit))
                out = r.stdout + r.stderr
                self.assertFalse(r.returncode < 0, f"ended by signal {-r.returncode}:\n{out}")
                self.assertIn("raised", r.stdout, out)
                self.assertIn("FallingBody.jvkh5", r.stdout, out)
                self.assertIn("File too large", r.stdout, out)


if __name__ == "__main__":
    unittest.main()
