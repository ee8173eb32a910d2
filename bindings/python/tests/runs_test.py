"""A system runs again after a run, a refusal or an interrupt, its rows going on in the same
files; a run started from a callback of a running system is refused and the running one ends
with every row. Each case runs in an interpreter of its own and must end without a signal."""
import os
import unittest

from binding_test_support import TempDirTestCase, run_alone

# The falling body run from 0 to 0.2 with rows every 0.01 (21 rows); the case's lines run
# between the building and the reading of the rows, which follows closePlotFiles().
SCRIPT = """
import os, signal
import h5py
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

s, body = falling_body(jorvak)
run = dopri5(jorvak, s, 0.2, 0.01)
{case}
s.closePlotFiles()
with h5py.File("FallingBody.jvkh5", "r") as f:
    t = f["/objects/Body/data"][:, 0]
print("rows", len(t), "last", round(t[-1], 9), "starts", int(sum(t == 0)))
"""

CASES = {
    # (the case's lines, what they print before the rows, the rows' line)
    "after a run": ("""
s.initialize()
run.integrate()
run.integrate()
""", [], "rows 42 last 0.2 starts 2"),
    "after a refusal": ("""
s.initialize()
run.setStartTime(1.0)
try:
    run.integrate()
except MemoryError as e:
    print("refused:", e)
run.setStartTime(0.0)
run.integrate()
""", ["refused: ", "startTime (1) must not be greater than endTime (0.2)"], "rows 21 last 0.2 starts 1"),
    "after an interrupt": ("""
s.addObserver(Observing(0.1, lambda t: os.kill(os.getpid(), signal.SIGINT)))
s.initialize()
try:
    run.integrate()
except KeyboardInterrupt as e:
    print("interrupted:", e)
run.integrate()
""", ["interrupted: The integration was interrupted by the user's request at t = "], "last 0.2 starts 2"),
    "nested": ("""
def nested(t):
    try:
        dopri5(jorvak, s, 0.2, 0.01).integrate()
    except MemoryError as e:
        print("nested refused:", e)
s.addObserver(Observing(0.1, nested))
s.initialize()
run.integrate()
""", ['nested refused: ', 'the system "FallingBody" is running already'], "rows 21 last 0.2 starts 1"),
    "before the initialisation": ("""
try:
    run.integrate()
except MemoryError as e:
    print("refused:", e)
s.initialize()
run.integrate()
""", ['refused: ', 'the system "FallingBody" is not initialised: call its initialize() before the integration'],
        "rows 21 last 0.2 starts 1"),
}


class RunsAgain(TempDirTestCase):
    def test_each_case_in_its_own_process(self):
        here = os.getcwd()
        for name, (lines, said, rows) in CASES.items():
            with self.subTest(name):
                os.mkdir(name)
                os.chdir(name)
                try:
                    out = run_alone(self, SCRIPT.format(case=lines))
                finally:
                    os.chdir(here)
                for text in said:
                    self.assertIn(text, out)
                self.assertIn(rows, out)

if __name__ == "__main__":
    unittest.main()
