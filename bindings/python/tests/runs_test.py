"""Each integrate() is one run with files of its own: its end, however it ends, closes them, so
the script reads them at once, the system kept; the next run makes new files, which replace the
last run's at its first row, so that a plot file never holds two runs; a run started from a
callback of a running system is refused and the running one ends with every row; a close that
cannot be written raises from integrate(). Each case runs in an interpreter of its own and must
end without a signal."""
import os
import re
import resource
import signal
import subprocess
import sys
import unittest

from binding_test_support import TempDirTestCase, run_alone

# The falling body run from 0 to 0.2 with rows every 0.01 (21 rows). Each case's first lines
# run the first run, then the files are read (h5py, in this script, the system and every proxy
# kept), then a second run from the start and the files read again. A reading tells the rows of
# the plot file, whether its time column rises, a digest of its data, and whether the
# visualisation pair carries one run's mark.
SCRIPT = """
import hashlib, os, signal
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

def text(x):
    return x.decode() if isinstance(x, bytes) else x

def pair():
    with open("FallingBody.glmrx") as f:
        xml = f.read()
    start = xml.index("<?glimra-run ") + len("<?glimra-run ")
    with h5py.File("FallingBody.glmrh5", "r") as f:
        data = text(f.attrs["runMark"])
    return "one run" if xml[start:xml.index("?>", start)] == data else "two runs"

def rows(when):
    if not os.path.exists("FallingBody.jvkh5"):
        print(when, "no file")
        return
    with h5py.File("FallingBody.jvkh5", "r") as f:
        d = f["/objects/Body/data"][:]
    t = d[:, 0]
    print(when, "rows", len(t), "last", round(t[-1], 9) if len(t) else None, "rising",
          bool(np.all(np.diff(t) > 0)), "data", hashlib.sha1(d.tobytes()).hexdigest()[:16], "pair", pair())

def attempt(what):
    try:
        what()
        print("returned")
    except BaseException as e:
        print("raised", type(e).__name__, e)

s, body = falling_body(jorvak)
s.setPlotFeature(jorvak.cvar.glimra, True)
run = dopri5(jorvak, s, 0.2, 0.01)
{first}
rows("first:")
run.setStartTime(0.0)
attempt(run.integrate)
rows("second:")
"""

# A second run from the start writes the 21 rows of a whole run, alone in new files.
WHOLE = "rows 21 last 0.2 rising True"
SECOND = ["returned", "second: " + WHOLE]

CASES = {
    # (the first run's lines, what the script prints: its lines in this order)
    "a whole run": ("""
s.initialize()
attempt(run.integrate)
""", ["returned", "first: " + WHOLE, *SECOND]),
    "a refused run": ("""
s.initialize()
run.setStartTime(1.0)
attempt(run.integrate)
""", ["raised MemoryError", "startTime (1) must not be greater than endTime (0.2)", "first: no file", *SECOND]),
    "an interrupted run": ("""
s.addObserver(Observing(0.1, lambda t: os.kill(os.getpid(), signal.SIGINT)))
s.initialize()
attempt(run.integrate)
""", ["raised KeyboardInterrupt The integration was interrupted by the user's request at t = ", "first: rows 1",
      "last 0.1", "rising True", *SECOND]),
    "an exception in a callback": ("""
s.addObserver(Observing(0.1, fail))
s.initialize()
attempt(run.integrate)
""", ["raised ScriptsOwn failed at 0.1", "first: rows 1", "last 0.1", "rising True", *SECOND]),
    "closePlotFiles() first": ("""
s.initialize()
s.closePlotFiles()
""", ["first: rows 0 last None rising True", *SECOND]),
    "a whole run, then a refused one": ("""
s.initialize()
attempt(run.integrate)
run.setStartTime(1.0)
attempt(run.integrate)
""", ["returned", "raised MemoryError", "startTime (1) must not be greater than endTime (0.2)", "first: " + WHOLE,
      *SECOND]),
    "a run before the initialisation": ("""
attempt(run.integrate)
s.initialize()
""", ['raised MemoryError', 'the system "FallingBody" is not initialised', "first: no file", *SECOND]),
    "a run inside the run": ("""
def nested(t):
    attempt(dopri5(jorvak, s, 0.2, 0.01).integrate)
s.addObserver(Observing(0.1, nested))
s.initialize()
attempt(run.integrate)
""", ["raised MemoryError", 'the system "FallingBody" is running already', "returned", "first: " + WHOLE,
      *SECOND]),
}


def in_order(test, out, said):
    """Every text of said is in out, each after the one before."""
    at = 0
    for text in said:
        found = out.find(text, at)
        test.assertGreaterEqual(found, 0, f"{text!r} not found after position {at} in:\n{out}")
        at = found + len(text)


class EachRunItsOwnFiles(TempDirTestCase):
    def test_each_first_run_and_a_second_after_it(self):
        here = os.getcwd()
        whole = set()
        for name, (first, said) in CASES.items():
            with self.subTest(name):
                os.mkdir(name)
                os.chdir(name)
                try:
                    out = run_alone(self, SCRIPT.format(first=first))
                finally:
                    os.chdir(here)
                in_order(self, out, said)
                readings = re.findall(r"^(first|second): (rows .*) data (\w+) pair (.*)$", out, re.M)
                self.assertIn("second", [when for when, *_ in readings], out)
                for when, counted, digest, marks in readings:
                    self.assertEqual(marks, "one run", f"{when}:\n{out}")
                    if counted == WHOLE:
                        whole.add(digest)
        # The model is deterministic: every whole run, first or second, wrote the same rows.
        self.assertEqual(len(whole), 1, whole)


# Two systems of one name, so of the same files, built in one script and both kept: each is
# initialised and runs in turn, then each runs again. A system gives its files up at the end
# of each run until its next one, so the other one writes them meanwhile (from its
# initialisation to the end of its run a system holds them: initialising both first would
# have the second wait for the first). Each reading shows the rows of the run just ended (the
# thrown speed v0 tells the system: y at 0.2 s is 0.2 v0 - 0.1962).
TWO_OF_ONE_NAME = """
import h5py
import jorvak
from binding_test_support import dopri5, falling_body
systems = [falling_body(jorvak, v0)[0] for v0 in (1.0, 2.0)]
runs = [dopri5(jorvak, s, 0.2, 0.01) for s in systems]
for turn in range(2):
    for k in range(2):
        if turn == 0:
            systems[k].initialize()
        runs[k].setStartTime(0.0)
        runs[k].integrate()
        with h5py.File("FallingBody.jvkh5", "r") as f:
            d = f["/objects/Body/data"][:]
        print("run of system", k, "rows", len(d), "y", round(float(d[-1, 1]), 9))
"""


class TwoSystemsOfOneName(TempDirTestCase):
    def test_each_runs_in_turn_into_the_files_they_share(self):
        out = run_alone(self, TWO_OF_ONE_NAME, timeout=60)
        self.assertEqual(re.findall(r"^run of system .*$", out, re.M),
                         ["run of system 0 rows 21 y 0.0038", "run of system 1 rows 21 y 0.2038"] * 2, out)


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


# The falling body run onto a disk that fills (a file-size limit of argv[1] bytes, SIGXFSZ
# ignored; small chunks, so that a row's own write meets it), then, with room made, run again.
AFTER_FULL_DISK = """
import resource, signal, sys
import h5py
import jorvak
from binding_test_support import dopri5, falling_body
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
s, body = falling_body(jorvak)
s.setChunkSize(10)
s.setCacheSize(10)
s.initialize()
run = dopri5(jorvak, s, 1.0, 0.0005)
resource.setrlimit(resource.RLIMIT_FSIZE, (int(sys.argv[1]), hard))
try:
    run.integrate()
    print("first returned")
except MemoryError as e:
    print("first raised", e)
resource.setrlimit(resource.RLIMIT_FSIZE, (hard, hard))
run.setStartTime(0.0)
run.integrate()
with h5py.File("FallingBody.jvkh5", "r") as f:
    print("second rows", f["/objects/Body/data"].shape)
"""


class RunAfterAFullDisk(TempDirTestCase):
    def test_the_next_run_with_room_writes_every_row(self):
        # Full before the first row, in the middle of the rows, and only at the close.
        for limit in (0, 6000, 20000, 40000):
            with self.subTest(limit=limit):
                r = subprocess.run([sys.executable, "-c", AFTER_FULL_DISK, str(limit)], capture_output=True, text=True,
                                   timeout=120)
                out = r.stdout + r.stderr
                self.assertEqual(r.returncode, 0, out)
                self.assertRegex(r.stdout, r"(?s)first raised In element FallingBody\.jvkh5.*File too large", out)
                self.assertIn("second rows (2001, 2)", r.stdout, out)


# Each run starts from the model's settings and the code's own: a HETS2 run takes its settings of
# the system for its run only (the constraint solver for the plots' forces), and the step-size
# controlled time stepping starts each run from its initial step, so that its second run writes
# the rows of its first.
AGAIN_BY_A_CODE = """
import hashlib
import h5py
import jorvak
from binding_test_support import falling_body
s, _ = falling_body(jorvak)
s.initialize()
given = s.getUseConstraintSolverForPlot()
hets2 = jorvak.HETS2Integrator()
ssc = jorvak.TimeSteppingSSCIntegrator()
for i in (hets2, ssc):
    i.setEndTime(0.2)
    i.setPlotStepSize(0.01)
    i.setSystem(s)
hets2.setStepSize(1e-3)
hets2.integrate()
print("after HETS2 the model's setting", s.getUseConstraintSolverForPlot() == given)
for k in range(2):
    ssc.integrate()
    with h5py.File("FallingBody.jvkh5", "r") as f:
        d = f["/objects/Body/data"][:]
    print("SSC run", k, "rows", len(d), "data", hashlib.sha1(d.tobytes()).hexdigest()[:16])
"""


class RunsAgainByACode(TempDirTestCase):
    def test_each_run_starts_from_the_models_and_the_codes_settings(self):
        out = run_alone(self, AGAIN_BY_A_CODE)
        self.assertIn("after HETS2 the model's setting True", out)
        runs = re.findall(r"^SSC run \d (.*)$", out, re.M)
        self.assertEqual(len(runs), 2, out)
        self.assertEqual(runs[0], runs[1], out)


if __name__ == "__main__":
    unittest.main()
