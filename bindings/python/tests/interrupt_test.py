"""Ctrl-C during a run started from Python: the run ends soon with KeyboardInterrupt, its plot
file closed and readable, whether or not the model calls Python."""
import os
import select
import signal
import subprocess
import sys
import time
import unittest

import h5py

from binding_test_support import TempDirTestCase

# A body on a stiff spring (the kernel's SpringDamper, about 160 oscillations a second), far
# longer than the test waits: a run of many steps and few rows. PYTHON_OBSERVER adds an element
# whose plot is Python's.
RUN = """
import sys
import jorvak
from binding_test_support import dopri5, falling_body

class Observing(jorvak.Observer):
    def plot(self):
        jorvak.Observer.plot(self)

s, body = falling_body(jorvak)
body.setGeneralizedInitialPosition(1.0)
spring = jorvak.SpringDamper("Spring")
spring.setForceFunction(jorvak.LinearSpringDamperForce(1e6, 0.0))
spring.setUnloadedLength(1.0)
spring.connect(s.getFrameI(), body.getFrameC())
s.addLink(spring)
if {python_observer!r}:
    s.addObserver(Observing("Observing"))
s.initialize()
integrator = dopri5(jorvak, s, 1e4, 0.01, 1e-10)
print("integrating", flush=True)
try:
    integrator.integrate()
    print("ended")
except KeyboardInterrupt as e:
    print("KeyboardInterrupt:", e)
"""

BOUND = 60.0  # seconds any wait below may take at most


def cpu_seconds(pid):
    """The CPU time the process used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for_line(process, text, deadline):
    """Reads the process's output (unbuffered) up to text; what was read."""
    seen = b""
    while text.encode() not in seen:
        if time.monotonic() > deadline:
            raise AssertionError("no " + repr(text) + " in:\n" + seen.decode(errors="replace"))
        if select.select([process.stdout], [], [], 0.1)[0]:
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("ended before " + repr(text) + ":\n" + seen.decode(errors="replace"))
            seen += chunk
    return seen.decode()


class InterruptedRun(TempDirTestCase):
    def test_ctrl_c_ends_the_run_with_keyboard_interrupt(self):
        for python_observer in (False, True):
            with self.subTest(python_observer=python_observer):
                for f in os.listdir("."):
                    os.remove(f)
                p = subprocess.Popen([sys.executable, "-c", RUN.format(python_observer=python_observer)],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                try:
                    deadline = time.monotonic() + BOUND
                    out = wait_for_line(p, "integrating", deadline)
                    # Inside the run for sure once it used a quarter of a second more.
                    start = cpu_seconds(p.pid)
                    while cpu_seconds(p.pid) < start + 0.25:
                        self.assertLess(time.monotonic(), deadline, "the run does not run")
                        time.sleep(0.01)
                    p.send_signal(signal.SIGINT)
                    sent = time.monotonic()
                    rest, _ = p.communicate(timeout=BOUND)
                    took = time.monotonic() - sent
                finally:
                    if p.poll() is None:
                        p.kill()
                        p.communicate()
                out += rest.decode(errors="replace")
                self.assertEqual(p.returncode, 0, out)
                self.assertLess(took, 10.0, out)
                self.assertIn("KeyboardInterrupt: ", out)
                self.assertIn("The integration was interrupted by the user's request at t = ", out)
                self.assertNotIn("ended", out.split("integrating", 1)[1])
                with h5py.File("FallingBody.jvkh5", "r") as f:
                    t = f["/objects/Body/data"][:, 0]
                self.assertGreater(len(t), 1)
                self.assertLess(t[-1], 1e4)


if __name__ == "__main__":
    unittest.main()
