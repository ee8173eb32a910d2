"""Systems built in Python code run to their closed forms, in the plot file and in the state."""
import math
import unittest

import h5py
import numpy as np
import scipy.special

import jorvak
from binding_test_support import TempDirTestCase, dopri5, falling_body


class SystemsInCode(TempDirTestCase):
    def test_falling_body(self):
        s, body = falling_body(jorvak)
        s.initialize()
        dopri5(jorvak, s, 1.0, 0.01).integrate()
        y = lambda t: t - 4.905 * t * t
        self.assertAlmostEqual(s.getState()[0], y(1.0), delta=1e-9)
        del s, body  # closes the plot file (the body's proxy keeps the system)
        with h5py.File("FallingBody.jvkh5", "r") as f:
            data = f["/objects/Body/data"][()]
        self.assertEqual(len(data), 101)
        np.testing.assert_allclose(data[:, 1], y(data[:, 0]), rtol=0, atol=1e-9)

    def test_pendulum_reaches_the_other_side_after_half_a_period(self):
        # A rod of length 1 about its end, released horizontally: phi(T/2) = -pi with the
        # period of the physical pendulum, T = 4 sqrt(I/(m g a)) K(sin^2(phi0/2)).
        m, l, g = 1.0, 1.0, 9.81
        inertia = m * l * l / 3
        T = 4 * math.sqrt(inertia / (m * g * l / 2)) * scipy.special.ellipk(math.sin(math.pi / 4) ** 2)
        s = jorvak.DynamicSystemSolver("Pendulum")
        rod = jorvak.RigidBody("Rod")
        p = jorvak.FixedRelativeFrame("P", np.array([-0.5, 0.0, 0.0]))
        rod.addFrame(p)
        rod.setFrameOfReference(s.getFrameI())
        rod.setFrameForKinematics(p)
        rod.setMass(m)
        rod.setInertiaTensor(np.diag([0.001, 1 / 12, 1 / 12]))
        rod.setRotation(jorvak.RotationAboutZAxis_VecV())
        s.addObject(rod)
        s.getJorvakEnvironment().setAccelerationOfGravity(np.array([0.0, -g, 0.0]))
        s.initialize()
        dopri5(jorvak, s, T / 2, T / 200).integrate()
        self.assertAlmostEqual(s.getState()[0], -math.pi, delta=1e-6)


if __name__ == "__main__":
    unittest.main()
