"""Elements the kernel owns: their proxies keep the owner alive, None is no element, and an
element has one owner."""
import gc
import os
import unittest

import numpy as np


import jorvak
from binding_test_support import TempDirTestCase, dopri5, falling_body

NOT_NONE = "an element is expected, not None."


class Failing(jorvak.Observer):
    """An observer whose first rows are written and whose fifth fails."""

    def __init__(self):
        super().__init__("Failing")
        self.plots = 0

    def plot(self):
        self.plots += 1
        if self.plots > 4:
            raise ValueError("bad plot")
        jorvak.Observer.plot(self)


class Ownership(TempDirTestCase):
    def test_proxies_keep_the_system_they_belong_to(self):
        s, body = falling_body(jorvak)
        frame = jorvak.FixedRelativeFrame("P")
        body.addFrame(frame)
        s.initialize()
        integrator = dopri5(jorvak, s, 0.1, 0.05)
        del s
        gc.collect()
        # The body's block of the system's mass matrix, the frame's name and the run are the
        # system's memory: it is still there.
        self.assertEqual(body.getM()[0, 0], 1.0)
        self.assertEqual(frame.getName(), "P")
        integrator.integrate()
        self.assertAlmostEqual(body.getq()[0], 0.1 - 4.905 * 0.01, places=9)
        del integrator, frame, body  # the plot file closes before its directory goes
        gc.collect()

    def test_proxies_from_getters_keep_their_owner(self):
        s, body = falling_body(jorvak)
        found = s.getObject("Body")
        s.initialize()
        frame = body.getFrameC()
        world = s.getFrameI()
        names = [frame.getName(), found.getName(), world.getName()]
        del s, body
        gc.collect()
        # Each of them is the system's memory, which is still there.
        self.assertEqual([frame.getName(), found.getName(), world.getName()], names)
        self.assertEqual(found.getM()[0, 0], 1.0)
        self.assertEqual(frame.getParent().getName(), found.getName())
        del frame, found, world
        gc.collect()

    def test_none_is_no_element(self):
        s, body = falling_body(jorvak)
        integrator = jorvak.DOPRI5Integrator()
        calls = {
            "addObject": lambda: s.addObject(None),
            "addFrame": lambda: body.addFrame(None),
            "addContour": lambda: body.addContour(None),
            "addLink": lambda: s.addLink(None),
            "setFrameOfReference": lambda: body.setFrameOfReference(None),
            "setSystem": lambda: integrator.setSystem(None),
        }
        for name, call in calls.items():
            with self.subTest(name), self.assertRaises(TypeError) as cm:
                call()
            self.assertIn(NOT_NONE, str(cm.exception))
        del s, body

    def test_an_element_of_another_owner_is_refused(self):
        first, second = jorvak.RigidBody("First"), jorvak.RigidBody("Second")
        frame = jorvak.FixedRelativeFrame("F")
        first.addFrame(frame)
        with self.assertRaises(MemoryError) as cm:
            second.addFrame(frame)
        self.assertIn('The frame "F" belongs to', str(cm.exception))
        self.assertIn("an element has one owner only.", str(cm.exception))
        self.assertIsNone(second.getFrame("F", False))
        del first, second, frame
        gc.collect()


    def test_a_function_of_another_excitation_is_refused(self):
        s, body = falling_body(jorvak)
        first, second = jorvak.KineticExcitation("First"), jorvak.KineticExcitation("Second")
        shared = jorvak.ConstantFunction_VecV_double(np.array([1.0]))
        first.setForceFunction(shared)
        with self.assertRaises(MemoryError) as cm:
            second.setForceFunction(shared)
        self.assertIn('The element "Force" belongs to "Link[First]" already', str(cm.exception))
        self.assertIn("an element has one owner only.", str(cm.exception))
        del first, second, shared, s, body
        gc.collect()  # each excitation deletes its own function, the shared one once

    def test_a_failed_run_closes_its_files(self):
        s, body = falling_body(jorvak)
        observer = Failing()
        s.addObserver(observer)
        s.initialize()
        integrator = dopri5(jorvak, s, 0.1, 0.01)
        with self.assertRaises(MemoryError) as cm:
            integrator.integrate()
        self.assertIn("ValueError: bad plot", str(cm.exception))
        # The raised error's traceback keeps the integrator's proxy, and the system, alive;
        # the run's files are closed all the same.
        del integrator, s, body, observer
        gc.collect()
        open_files = [os.readlink(f"/proc/self/fd/{fd}") for fd in os.listdir("/proc/self/fd")
                      if os.path.exists(f"/proc/self/fd/{fd}")]
        here = os.getcwd()
        self.assertEqual([f for f in open_files if f.startswith(here)], [])
        self.assertIsNotNone(cm.exception)

    def test_a_body_of_another_system_is_refused(self):
        s, body = falling_body(jorvak)
        other = jorvak.DynamicSystemSolver("Other")
        with self.assertRaises(MemoryError) as cm:
            other.addObject(body)
        self.assertIn('The Object "Body" belongs to', str(cm.exception))
        self.assertIsNone(other.getObject("Body", False))
        del other, s, body
        gc.collect()

    def test_a_second_initialization_is_refused(self):
        s, body = falling_body(jorvak)
        s.initialize()
        with self.assertRaises(MemoryError) as cm:
            s.initialize()
        self.assertIn("the system is already initialised", str(cm.exception))
        dopri5(jorvak, s, 0.1, 0.05).integrate()
        s.closePlotFiles()
        del s, body
        gc.collect()

if __name__ == "__main__":
    unittest.main()
