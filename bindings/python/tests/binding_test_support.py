"""What the binding's test scripts share: a fresh working directory per test, the falling body
built in code and the integrators over it, and scripts run in an interpreter of their own."""
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np


class TempDirTestCase(unittest.TestCase):
    """Runs each test in a temporary directory of its own (the plot files land there)."""

    def setUp(self):
        self._old = os.getcwd()
        self._dir = tempfile.TemporaryDirectory()
        os.chdir(self._dir.name)

    def tearDown(self):
        os.chdir(self._old)
        self._dir.cleanup()


def falling_body(jorvak, v0=1.0):
    """A rigid body along y, thrown up at v0 under gravity: y = v0 t - 4.905 t^2."""
    s = jorvak.DynamicSystemSolver("FallingBody")
    b = jorvak.RigidBody("Body")
    b.setFrameOfReference(s.getFrameI())
    b.setFrameForKinematics(b.getFrameC())
    b.setMass(1.0)
    b.setInertiaTensor(np.eye(3) * 0.01)
    b.setTranslation(jorvak.TranslationAlongYAxis_VecV())
    b.setGeneralizedInitialVelocity(np.array([v0]))
    b.setPlotFeature(jorvak.cvar.generalizedPosition, True)
    s.addObject(b)
    s.getJorvakEnvironment().setAccelerationOfGravity(np.array([0.0, -9.81, 0.0]))
    return s, b


def integrator(cls, s, end, plot_step, tol=1e-12):
    """An integrator of the given class over the system, from 0 to end, tolerances tol."""
    i = cls()
    i.setEndTime(end)
    i.setPlotStepSize(plot_step)
    i.setAbsoluteTolerance(tol)
    i.setRelativeTolerance(tol)
    i.setSystem(s)
    return i


def dopri5(jorvak, s, end, plot_step, tol=1e-12):
    return integrator(jorvak.DOPRI5Integrator, s, end, plot_step, tol)


def start_watched_run(jorvak, end, daemon):
    """Starts the falling body's run to end in a thread of its own, watched by an observer written
    in Python (so the thread gives the interpreter back at every row), and returns the system and
    the thread once the run has written rows up to 0.05 s."""
    import threading
    started = threading.Event()
    s, _ = falling_body(jorvak)

    class Watching(jorvak.Observer):
        def plot(self):
            jorvak.Observer.plot(self)
            if s.getTime() >= 0.05:
                started.set()

    s.addObserver(Watching("Watching"))
    s.initialize()
    run = dopri5(jorvak, s, end, 0.01)
    thread = threading.Thread(target=run.integrate, daemon=daemon)
    thread.start()
    started.wait(60)
    return s, run, thread


def run_alone(test, script, timeout=120):
    """Runs script (Python source) in an interpreter of its own, in the working directory with
    the tests' module path, and returns its output. The process must end by itself with status
    0: a crash (a signal) fails the test with what the script wrote."""
    r = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=timeout)
    test.assertFalse(r.returncode < 0, f"ended by signal {-r.returncode}:\n{r.stdout}{r.stderr}")
    test.assertEqual(r.returncode, 0, r.stdout + r.stderr)
    return r.stdout
