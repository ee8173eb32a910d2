"""At the interpreter's end every system Python made closes its files and frees its shared
memory, however the script ends: the next run in the folder finds no block of the ended
process and waits for no one."""
import hashlib
import os
import subprocess
import sys
import unittest

import h5py

from binding_test_support import TempDirTestCase

# The falling body, 21 rows from 0 to 0.2, watched by an observer written in Python (the
# kernel's element holds its Python object, which the interpreter's own teardown never frees);
# {end} is how the script ends, the system and its proxies still held.
SCRIPT = """
import sys
import jorvak
from binding_test_support import dopri5, falling_body

class Watching(jorvak.Observer):
    def plot(self):
        jorvak.Observer.plot(self)

def build_and_run(run):
    s, body = falling_body(jorvak)
    s.addObserver(Watching("Watching"))
    s.initialize()
    if run:
        dopri5(jorvak, s, 0.2, 0.01).integrate()
    return s, body

{end}
"""

ENDS = {
    # (how the script ends, its exit status, whether it ran)
    "at its last line": ("s, body = build_and_run(True)", 0, True),
    "on an uncaught exception holding the system": ("""
def fail():
    s, body = build_and_run(True)
    raise RuntimeError("the script fails")
fail()
""", 1, True),
    "by sys.exit": ("s, body = build_and_run(True)\nsys.exit(3)", 3, True),
    # Before its first row the new files are dropped: the last run's stay as they were.
    "initialised, never run": ("s, body = build_and_run(False)", 0, False),
}


def block_prefix(folder):
    """The start of the names of the shared-memory blocks of the files in folder (as the library
    makes them: by the folder's device and inode)."""
    st = os.stat(os.path.realpath(folder))
    return "chronakShm_%x_%x_" % (st.st_dev, st.st_ino)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class InterpreterEnd(TempDirTestCase):
    def test_every_way_a_script_ends_leaves_no_block(self):
        prefix = block_prefix(os.getcwd())
        for name, (end, status, ran) in ENDS.items():
            with self.subTest(name):
                before = digest("FallingBody.jvkh5") if os.path.exists("FallingBody.jvkh5") else None
                r = subprocess.run([sys.executable, "-c", SCRIPT.format(end=end)], capture_output=True, text=True,
                                   timeout=120)
                out = r.stdout + r.stderr
                self.assertEqual(r.returncode, status, out)
                self.assertNotIn("Blocking until other writer has finished", out)
                self.assertNotIn("could not be closed", out)
                self.assertEqual([b for b in os.listdir("/dev/shm") if b.startswith(prefix)], [], out)
                if ran:
                    with h5py.File("FallingBody.jvkh5", "r") as f:
                        self.assertEqual(len(f["/objects/Body/data"]), 21)
                else:
                    self.assertEqual(digest("FallingBody.jvkh5"), before)


# The falling body run far longer than the script lasts, in a daemon thread, watched by an
# observer written in Python (so the thread gives the interpreter back at every row); the script
# ends once the run has written rows, while it integrates. Python ends the thread when it wants
# the interpreter back after the end: the unwind must pass the binding, not end the process.
THREADED = """
import sys
import jorvak
from binding_test_support import start_watched_run

s, integrator, run = start_watched_run(jorvak, 1e4, daemon=True)
{end}
"""


class EndWhileAnotherThreadIntegrates(TempDirTestCase):
    def test_the_script_ends_with_its_status_and_the_rows(self):
        for end, status in (("", 0), ("sys.exit(3)", 3)):
            with self.subTest(end or "its last line"):
                r = subprocess.run([sys.executable, "-c", THREADED.format(end=end)], capture_output=True, text=True,
                                   timeout=120)
                out = r.stdout + r.stderr
                self.assertEqual(r.returncode, status, out)
                with h5py.File("FallingBody.jvkh5", "r") as f:
                    t = f["/objects/Body/data"][:, 0]
                self.assertGreaterEqual(t[-1], 0.05, out)
                self.assertTrue((t[1:] > t[:-1]).all(), out)


if __name__ == "__main__":
    unittest.main()
