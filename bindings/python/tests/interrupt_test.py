"""Ctrl-C during a run started from Python: the run ends soon with KeyboardInterrupt, its plot
file closed and readable, whether or not the model calls Python; and so does the wait of a
run's initialisation for another writer of its files."""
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

def model():
    s, body = falling_body(jorvak)
    body.setGeneralizedInitialPosition(1.0)
    spring = jorvak.SpringDamper("Spring")
    spring.setForceFunction(jorvak.LinearSpringDamperForce(1e6, 0.0))
    spring.setUnloadedLength(1.0)
    spring.connect(s.getFrameI(), body.getFrameC())
    s.addLink(spring)
    if {python_observer!r}:
        s.addObserver(Observing("Observing"))
    return s

s = model()
try:
    s.initialize()
except KeyboardInterrupt as e:
    print("KeyboardInterrupt:", e, flush=True)
    if {retry!r}:
        # The process goes on, as a notebook does: a new run of the model waits again.
        again = model()
        again.initialize()
        print("initialised after the other writer", flush=True)
    sys.exit(0)
integrator = dopri5(jorvak, s, 1e4, 0.01, 1e-10)
print("integrating", flush=True)
try:
    integrator.integrate()
    print("ended")
except KeyboardInterrupt as e:
    print("KeyboardInterrupt:", e)
"""

# The model's initialisation on a worker thread, the main thread joining it. SIGTERM has the
# script's own handler where asked, as a service's script has.
ON_WORKER = """
import signal
import sys
import threading
import jorvak
from binding_test_support import falling_body

if {term_handler!r}:
    def on_term(signum, frame):
        raise SystemExit("SIGTERM")
    signal.signal(signal.SIGTERM, on_term)

def initialise():
    s, body = falling_body(jorvak)
    try:
        s.initialize()
        print("worker: initialised", flush=True)
    except KeyboardInterrupt as e:
        print("worker: KeyboardInterrupt: " + str(e).strip(), flush=True)

# The worker holds the interpreter while it waits: the signal may reach the main thread still
# in start().
worker = threading.Thread(target=initialise)
try:
    worker.start()
    worker.join()
except (KeyboardInterrupt, SystemExit) as e:
    print("main: " + type(e).__name__, flush=True)
    worker.join()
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


def start_run(python_observer=False, retry=False):
    """The model's script in an interpreter of its own, its output unbuffered in one pipe;
    retry: interrupted in its initialisation, it initialises a new run of the model."""
    return subprocess.Popen([sys.executable, "-c", RUN.format(python_observer=python_observer, retry=retry)],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def wait_inside_run(test, p, deadline):
    """Waits until p is inside its run for sure (it used a quarter of a second more after it
    said so); what it wrote up to then."""
    out = wait_for_line(p, "integrating", deadline)
    start = cpu_seconds(p.pid)
    while cpu_seconds(p.pid) < start + 0.25:
        test.assertLess(time.monotonic(), deadline, "the run does not run")
        time.sleep(0.01)
    return out


def interrupt(p):
    """Sends SIGINT to p and reads the rest of its output: (the rest, seconds until it ended)."""
    p.send_signal(signal.SIGINT)
    sent = time.monotonic()
    rest, _ = p.communicate(timeout=BOUND)
    return rest.decode(errors="replace"), time.monotonic() - sent


def end(p):
    if p.poll() is None:
        p.kill()
        p.communicate()


class InterruptedRun(TempDirTestCase):
    def test_ctrl_c_ends_the_run_with_keyboard_interrupt(self):
        for python_observer in (False, True):
            with self.subTest(python_observer=python_observer):
                for f in os.listdir("."):
                    os.remove(f)
                p = start_run(python_observer)
                try:
                    out = wait_inside_run(self, p, time.monotonic() + BOUND)
                    rest, took = interrupt(p)
                finally:
                    end(p)
                out += rest
                self.assertEqual(p.returncode, 0, out)
                self.assertLess(took, 10.0, out)
                self.assertIn("KeyboardInterrupt: ", out)
                self.assertIn("The integration was interrupted by the user's request at t = ", out)
                self.assertNotIn("ended", out.split("integrating", 1)[1])
                with h5py.File("FallingBody.jvkh5", "r") as f:
                    t = f["/objects/Body/data"][:, 0]
                self.assertGreater(len(t), 1)
                self.assertLess(t[-1], 1e4)

    def test_ctrl_c_ends_the_wait_for_another_writer(self):
        # A second run of the model in the same folder waits in its initialisation for the
        # first to close the files; Ctrl-C ends that wait, and the first run goes on.
        writer = start_run()
        waiting = None
        try:
            deadline = time.monotonic() + BOUND
            wait_inside_run(self, writer, deadline)
            waiting = start_run()
            out = wait_for_line(waiting, "Blocking until other writer has finished.", deadline)
            rest, took = interrupt(waiting)
            out += rest
            self.assertEqual(waiting.returncode, 0, out)
            self.assertLess(took, 10.0, out)
            self.assertIn("KeyboardInterrupt: ", out)
            self.assertIn("Waiting for the file FallingBody.jvkh5 was interrupted by the user's request.", out)
            self.assertNotIn("integrating", out)
            self.assertIsNone(writer.poll(), "the first run ended with the second")
            rest, _ = interrupt(writer)
            self.assertEqual(writer.returncode, 0, rest)
            self.assertIn("KeyboardInterrupt: The integration was interrupted", rest)
        finally:
            end(writer)
            if waiting:
                end(waiting)
        with h5py.File("FallingBody.jvkh5", "r") as f:
            self.assertGreater(len(f["/objects/Body/data"][:, 0]), 1)

    def test_a_signal_ends_the_wait_of_a_worker_thread(self):
        # Python handles signals on its main thread only; the worker's wait for another writer
        # of the files ends all the same, and so does the script.
        for signum, term_handler in ((signal.SIGINT, False), (signal.SIGTERM, True)):
            with self.subTest(signal=signal.Signals(signum).name):
                writer = start_run()
                waiting = None
                try:
                    deadline = time.monotonic() + BOUND
                    wait_inside_run(self, writer, deadline)
                    waiting = subprocess.Popen([sys.executable, "-c", ON_WORKER.format(term_handler=term_handler)],
                                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                    out = wait_for_line(waiting, "Blocking until other writer has finished.", deadline)
                    waiting.send_signal(signum)
                    sent = time.monotonic()
                    try:
                        rest, _ = waiting.communicate(timeout=10.0)
                    except subprocess.TimeoutExpired:
                        self.fail("the wait on the worker thread goes on 10 s after the signal:\n" + out)
                    took = time.monotonic() - sent
                    out += rest.decode(errors="replace")
                    self.assertEqual(waiting.returncode, 0, out)
                    self.assertLess(took, 5.0, out)
                    self.assertIn("Waiting for the file FallingBody.jvkh5 was interrupted by the user's request.", out)
                    self.assertIn("worker: KeyboardInterrupt: ", out)
                    self.assertIsNone(writer.poll(), "the first run ended with the second")
                    interrupt(writer)
                finally:
                    end(writer)
                    if waiting:
                        end(waiting)

    def test_a_wait_after_an_interrupted_one_waits_again(self):
        # The process interrupted in its wait goes on: its next run of the model waits for the
        # other writer again, and initialises once that writer has ended.
        writer = start_run()
        waiting = None
        try:
            deadline = time.monotonic() + BOUND
            wait_inside_run(self, writer, deadline)
            waiting = start_run(retry=True)
            out = wait_for_line(waiting, "Blocking until other writer has finished.", deadline)
            waiting.send_signal(signal.SIGINT)
            out += wait_for_line(waiting, "KeyboardInterrupt: ", deadline)
            blocking = "Blocking until other writer has finished."
            if blocking not in out.split("KeyboardInterrupt: ", 1)[1]:
                out += wait_for_line(waiting, blocking, deadline)
            self.assertIsNone(waiting.poll(), out)
            interrupt(writer)
            rest, _ = waiting.communicate(timeout=BOUND)
            out += rest.decode(errors="replace")
            self.assertEqual(waiting.returncode, 0, out)
            self.assertIn("initialised after the other writer", out)
        finally:
            end(writer)
            if waiting:
                end(waiting)


if __name__ == "__main__":
    unittest.main()
