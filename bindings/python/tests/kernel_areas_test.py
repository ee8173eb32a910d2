"""Classes of each kernel area in one model built in code: the integrators of part300 on the
falling body, and a spring-damper of part150 under a force law of part250."""
import math
import unittest

import numpy as np

import jorvak
from binding_test_support import TempDirTestCase, dopri5, falling_body, integrator

# Integrators with tolerances: (class, what the end state must meet). The body's motion is a
# quadratic polynomial, which every scheme of order two or more integrates to round-off.
INTEGRATORS = [
    (jorvak.DOP853Integrator, 1e-9),
    (jorvak.ODEXIntegrator, 1e-9),
    (jorvak.RADAU5Integrator, 1e-9),
    (jorvak.RADAUIntegrator, 1e-9),
    (jorvak.LSODEIntegrator, 1e-8),
    (jorvak.LSODAIntegrator, 1e-8),
]


class KernelAreas(TempDirTestCase):
    def test_each_integrator_integrates_the_falling_body(self):
        for cls, tol in INTEGRATORS:
            with self.subTest(integrator=cls.__name__):
                s, _ = falling_body(jorvak)
                s.setName("FallingBody" + cls.__name__)
                s.initialize()
                integrator(cls, s, 1.0, 0.1).integrate()
                self.assertAlmostEqual(s.getState()[0], 1.0 - 4.905, delta=tol)
                self.assertAlmostEqual(s.getState()[1], 1.0 - 9.81, delta=tol)

    def test_spring_damper_under_the_kernels_linear_law(self):
        # m x'' = -c (x - l0) - d x': underdamped, released at rest from l0 + 0.1.
        m, c, d, l0, x0 = 2.0, 200.0, 4.0, 1.0, 0.1
        s = jorvak.DynamicSystemSolver("Oscillator")
        b = jorvak.RigidBody("Mass")
        b.setFrameOfReference(s.getFrameI())
        b.setFrameForKinematics(b.getFrameC())
        b.setMass(m)
        b.setInertiaTensor(np.eye(3) * 0.01)
        b.setTranslation(jorvak.TranslationAlongXAxis_VecV())
        b.setGeneralizedInitialPosition(np.array([l0 + x0]))
        s.addObject(b)
        spring = jorvak.SpringDamper("Spring")
        spring.connect(s.getFrameI(), b.getFrameC())
        spring.setForceFunction(jorvak.LinearSpringDamperForce(c, d))
        spring.setUnloadedLength(l0)
        s.addLink(spring)
        s.initialize()
        dopri5(jorvak, s, 1.0, 0.1).integrate()
        w0 = math.sqrt(c / m)
        zeta = d / (2 * math.sqrt(c * m))
        wd = w0 * math.sqrt(1 - zeta * zeta)
        x = math.exp(-zeta * w0) * x0 * (math.cos(wd) + zeta * w0 / wd * math.sin(wd))
        self.assertAlmostEqual(s.getState()[0], l0 + x, delta=1e-8)
        self.assertAlmostEqual(spring.evalGeneralizedForce()[0], -(c * x + d * s.getState()[1]), delta=1e-6)


if __name__ == "__main__":
    unittest.main()
