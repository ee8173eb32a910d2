"""A script that runs a system and forks a child (os.fork(), or multiprocessing, which forks by
default on Linux) keeps its run: the child, however it ends, closes nothing of the parent's files
and waits for none of its threads; the parent's run finishes and its file reads back whole."""
import os
import subprocess
import sys
import unittest

import h5py

from binding_test_support import TempDirTestCase

# The falling body run to 0.2 s (21 rows), a child forked after {when}; the child ends by
# sys.exit(0) (os.fork) or returns from its target, having called sys.exit (multiprocessing).
SCRIPT = """
import os, sys, multiprocessing
import jorvak
from binding_test_support import dopri5, falling_body

def child_work():
    sys.exit(0)

def fork_child():
    if {use_multiprocessing}:
        p = multiprocessing.get_context("fork").Process(target=child_work)
        p.start()
        p.join(30)
        print("child ended" if p.exitcode == 0 else "child status %r" % p.exitcode, flush=True)
    else:
        pid = os.fork()
        if pid == 0:
            child_work()
        for _ in range(3000):
            ended, status = os.waitpid(pid, os.WNOHANG)
            if ended:
                print("child ended" if status == 0 else "child status %d" % status, flush=True)
                break
            import time; time.sleep(0.01)
        else:
            os.kill(pid, 9)
            print("the child hangs", flush=True)

class Forking(jorvak.Observer):
    forked = False
    def plot(self):
        jorvak.Observer.plot(self)
        if not Forking.forked and s.getTime() >= {when}:
            Forking.forked = True
            fork_child()

s, body = falling_body(jorvak)
s.addObserver(Forking("Forking"))
s.initialize()
dopri5(jorvak, s, 0.2, 0.01).integrate()
print("run finished", flush=True)
"""


class ForkedChild(TempDirTestCase):
    def test_the_parents_run_finishes_and_reads_back_whole(self):
        cases = {
            # (how the child is made, when it is forked)
            "os.fork after the first rows": (False, "0.05"),
            "multiprocessing after the first rows": (True, "0.05"),
            "os.fork at the first row": (False, "0.0"),
            "multiprocessing at the first row": (True, "0.0"),
        }
        for name, (use_multiprocessing, when) in cases.items():
            with self.subTest(name):
                if os.path.exists("FallingBody.jvkh5"):
                    os.remove("FallingBody.jvkh5")
                script = SCRIPT.format(use_multiprocessing=use_multiprocessing, when=when)
                r = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
                out = r.stdout + r.stderr
                self.assertEqual(r.returncode, 0, out)
                self.assertIn("child ended", out)
                self.assertIn("run finished", out)
                self.assertNotIn("cannot be published", out)
                self.assertNotIn("could not be closed", out)
                with h5py.File("FallingBody.jvkh5", "r") as f:
                    t = f["/objects/Body/data"][:, 0]
                self.assertEqual(len(t), 21, out)
                self.assertAlmostEqual(t[-1], 0.2, delta=1e-12)
                # The hidden lock files stay by design; no temporary of the run does.
                left = [n for n in os.listdir(".") if n.startswith(".FallingBody") and not n.endswith(".lock")]
                self.assertEqual(left, [], out)

    def test_a_child_ending_while_its_parent_runs_in_another_thread(self):
        # The parent's run goes on in a thread the child does not have: the child's end must not
        # wait for it, nor close the run's files.
        script = """
import os, sys, time
import jorvak
from binding_test_support import start_watched_run

s, integrator, run = start_watched_run(jorvak, 2.0, daemon=False)
pid = os.fork()
if pid == 0:
    sys.exit(0)
for _ in range(3000):
    ended, status = os.waitpid(pid, os.WNOHANG)
    if ended:
        print("child ended", status, flush=True)
        break
    time.sleep(0.01)
else:
    os.kill(pid, 9)
    print("the child hangs", flush=True)
run.join()
print("run finished", flush=True)
"""
        r = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
        out = r.stdout + r.stderr
        self.assertEqual(r.returncode, 0, out)
        self.assertIn("child ended 0", out)
        self.assertIn("run finished", out)
        with h5py.File("FallingBody.jvkh5", "r") as f:
            t = f["/objects/Body/data"][:, 0]
        self.assertEqual(len(t), 201, out)


if __name__ == "__main__":
    unittest.main()
