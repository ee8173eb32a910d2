"""The generic time and state functions from Python: one class per registered signature,
evaluated against closed forms, handed to one another and to a link in a run."""
import math
import pathlib
import re
import unittest

import numpy as np

import jorvak
from binding_test_support import TempDirTestCase, falling_body, dopri5

SOURCES = pathlib.Path(__file__).resolve().parents[3] / "kernel" / "functions"
REGISTRATION = re.compile(r"^JORVAK_OBJECTFACTORY_REGISTERCLASS\(jorvakNamespace,\s*(\w+)<(.+)>\)\s*$", re.M)

V = np.array
W = 2 * math.pi * 0.5  # angular frequency of the sinusoids below (f = 0.5)


def poly(a):
    return V([float(c) for c in a])


# (class, constructor arguments, argument, value, partial derivative or None): scalar, vector
# and fixed-vector results, scalar and vector arguments; derivatives in the shape the class
# returns (a vector argument gives a matrix).
CLOSED_FORMS = [
    ("ConstantFunction_double_double", (2.5,), 0.3, 2.5, 0.0),
    ("ConstantFunction_VecV_VecV", (2.5,), V([7.0]), V([2.5]), V([[0.0]])),
    ("LinearFunction_VecV_double", (1.0, 2.0), 0.5, V([2.0]), V([2.0])),
    ("LinearFunction_Vec3_double", (1.0, 2.0), 0.5, V([2.0] * 3), V([2.0] * 3)),
    ("QuadraticFunction_double_double", (1.0, 2.0, 3.0), 2.0, 17.0, 14.0),
    ("QuadraticFunction_VecV_VecV", (1.0, 2.0, 3.0), V([2.0]), V([17.0]), V([[14.0]])),
    ("PolynomFunction_double_double", (poly([1, 0, 2, 1]),), 3.0, 1 + 18 + 27, 12 + 27),
    ("PolynomFunction_VecV_VecV", (poly([1, 0, 2]),), V([3.0]), V([19.0]), V([[12.0]])),
    ("SinusoidalFunction_double_double", (2.0, 0.5, 0.1, 1.0), 0.25,
     2 * math.sin(W * 0.25 + 0.1) + 1, 2 * W * math.cos(W * 0.25 + 0.1)),
    ("SinusoidalFunction_Vec3_double", (2.0, 0.5, 0.1, 1.0), 0.25,
     V([2 * math.sin(W * 0.25 + 0.1) + 1] * 3), V([2 * W * math.cos(W * 0.25 + 0.1)] * 3)),
    ("IdentityFunction_VecV_double", (), -1.5, V([-1.5]), V([1.0])),
    ("AbsoluteValueFunction_double_double", (), -1.5, 1.5, None),
    ("SignumFunction_VecV_VecV", (), V([-0.2, 9.0]), V([-1.0]), None),
    ("FourierFunction_double_double", (0.5, V([1.0, 0.5]), V([0.0, 2.0]), 0.25), 0.3,
     0.25 / 2 + math.cos(W * 0.3) + 0.5 * math.cos(2 * W * 0.3) + 2.0 * math.sin(2 * W * 0.3),
     -W * math.sin(W * 0.3) - W * math.sin(2 * W * 0.3) + 4 * W * math.cos(2 * W * 0.3)),
    ("TabularFunction_VecV_double", (V([0.0, 1.0, 2.0]), V([[0.0, 1.0], [1.0, 3.0], [4.0, 5.0]])), 1.5,
     V([2.5, 4.0]), None),
]


def built(name, args, *setters):
    f = getattr(jorvak, name)(*args)
    for setter, value in setters:
        getattr(f, setter)(value)
    f.initialize()
    return f


class ClosedForms(unittest.TestCase):
    def test_value_and_derivative(self):
        for name, args, x, value, der in CLOSED_FORMS:
            with self.subTest(function=name):
                f = built(name, args)
                np.testing.assert_allclose(f(x), value, rtol=1e-14, atol=1e-14)
                if der is not None:
                    np.testing.assert_allclose(f.parDer(x), der, rtol=1e-14, atol=1e-14)

    def test_setters_change_the_function(self):
        # (class, setters, argument, value)
        cases = [
            ("ConstantFunction_Vec3_double", [("seta0", 4.0)], 0.0, V([4.0] * 3)),
            ("LinearFunction_double_double", [("seta0", 1.0), ("seta1", -2.0)], 3.0, -5.0),
            ("PolynomFunction_VecV_double", [("setCoefficients", poly([0, 0, 1]))], 3.0, V([9.0])),
            ("ModuloFunction_double_double", [("setDenominator", 2.0)], 7.5, 1.5),
            ("BoundedFunction_double_double", [("setLowerBound", -1.0), ("setUpperBound", 1.0)], 3.0, 1.0),
        ]
        for name, setters, x, value in cases:
            with self.subTest(function=name):
                np.testing.assert_allclose(built(name, (), *setters)(x), value, rtol=1e-14)

    def test_second_derivative_along_a_direction(self):
        q = built("QuadraticFunction_double_double", (1.0, 2.0, 3.0))
        self.assertEqual(q.parDerDirDer(0.5, 2.0), 2 * 3.0 * 0.5)
        s = built("SinusoidalFunction_VecV_double", (2.0, 0.5))
        np.testing.assert_allclose(s.parDerDirDer(1.0, 0.25), [-2 * W * W * math.sin(W * 0.25)], rtol=1e-14)

    def test_two_arguments(self):
        # z = x + 10 y on the grid x in {0, 1}, y in {0, 2} (a row of z per y): bilinear, so
        # read back exactly.
        t = jorvak.TwoDimensionalTabularFunction_double_double_double()
        t.setx(V([0.0, 1.0]))
        t.sety(V([0.0, 2.0]))
        t.setz(V([[0.0, 1.0], [20.0, 21.0]]))
        t.initialize()
        self.assertAlmostEqual(t(0.25, 1.5), 0.25 + 15.0, delta=1e-14)
        self.assertEqual((t.getxMin(), t.getxMax(), t.getyMin(), t.getyMax()), (0.0, 1.0, 0.0, 2.0))

    def test_splines_and_pieces(self):
        # A piecewise linear interpolation of y = 2x + 1, and a function made of two pieces.
        pp = jorvak.PiecewisePolynomFunction_double_double()
        pp.setx(V([0.0, 1.0, 3.0]))
        pp.sety(V([[1.0], [3.0], [7.0]]))
        pp.setInterpolationMethod(jorvak.PiecewisePolynomFunction_double_double.piecewiseLinear)
        pp.initialize()
        self.assertAlmostEqual(pp(2.0), 5.0, delta=1e-14)
        self.assertAlmostEqual(pp.parDer(2.0), 2.0, delta=1e-14)
        pw = jorvak.PiecewiseDefinedFunction_double_double()
        pw.addLimitedFunction(jorvak.ConstantFunction_double_double(1.0), 1.0)
        pw.addLimitedFunction(jorvak.LinearFunction_double_double(0.0, 2.0), 5.0)
        pw.initialize()
        self.assertEqual((pw(0.5), pw(2.0)), (1.0, 4.0))

    def test_errors_reach_python_with_the_kernels_text(self):
        cases = [
            (lambda: jorvak.ModuloFunction_double_double()(1.0), "the denominator is not set"),
            (lambda: jorvak.IdentityFunction_VecV_VecV()(V([])), "IdentityFunction"),
            (lambda: jorvak.SymbolicFunction_double_double()(1.0), "before init() compiled it"),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(MemoryError) as caught:
                    call()
                self.assertIn(text, str(caught.exception))


class Registrations(unittest.TestCase):
    def test_every_registered_signature_has_its_class(self):
        # The class of each registration, named class + "_" + the signature's type names, is a
        # kernel function of its signature (what the setters of other elements accept).
        found = 0
        for source in sorted(SOURCES.glob("*_function.cc")):
            for cls, sig in REGISTRATION.findall(source.read_text()):
                names = re.findall(r"\w+", sig)
                with self.subTest(cls=cls, signature=sig):
                    proxy = getattr(jorvak, cls + "_" + "_".join(names), None)
                    self.assertIsNotNone(proxy)
                    # A composite R(I(A)) is a function of A to R.
                    own = [names[0], names[2]] if re.fullmatch(r"\w+\(\w+\(\w+\)\)", sig) else names
                    self.assertTrue(issubclass(proxy, getattr(jorvak, "Function_" + "_".join(own))))
                found += 1
        self.assertGreater(found, 0, "no registrations under " + str(SOURCES))


class Ownership(TempDirTestCase):
    def test_functions_handed_over_are_disowned(self):
        inner = jorvak.LinearFunction_double_double(0.5, 2.0)
        outer = jorvak.SinusoidalFunction_double_double(1.0, 1.0)
        c = jorvak.CompositeFunction_double_double_double(outer, inner)
        self.assertEqual((inner.thisown, outer.thisown, c.thisown), (False, False, True))
        n, p = jorvak.LinearFunction_double_double(0.0, 3.0), jorvak.IdentityFunction_double_double()
        b = jorvak.BidirectionalFunction_double_double(n, p)
        self.assertEqual((n.thisown, p.thisown), (False, False))
        # The proxies go; the composite still owns and evaluates its parts.
        del inner, outer, n, p
        c.initialize()
        b.initialize()
        self.assertAlmostEqual(c(0.1), math.sin(2 * math.pi * 0.7), delta=1e-14)
        self.assertEqual((b(2.0), b(-2.0)), (2.0, 6.0))

    def test_combinators_are_built_with_all_their_parts(self):
        # They evaluate their parts unchecked: built without one they would crash the
        # interpreter. None is refused at the call. (constructor, arguments, the argument
        # that is None)
        one = jorvak.IdentityFunction_double_double
        cases = [
            (jorvak.BidirectionalFunction_double_double, lambda: (one(), None), 2),
            (jorvak.ContinuedFunction_double_double, lambda: (None, one()), 1),
            (jorvak.CompositeFunction_double_double_double, lambda: (None, one()), 1),
            (jorvak.CompositeFunction_double_double_double,
             lambda: (jorvak.TwoDimensionalTabularFunction_double_double_double(), one(), None), 3),
        ]
        for cls, args, argnum in cases:
            with self.subTest(cls=cls.__name__, argument=argnum):
                parts = args()
                with self.assertRaises(TypeError) as caught:
                    cls(*parts)
                self.assertEqual(str(caught.exception), f"In function new_{cls.__name__}, argument {argnum}: "
                                 "a function is expected, not None.")
                # The refused call took none of the other parts over.
                self.assertTrue(all(p.thisown for p in parts if p is not None))
                with self.assertRaises(TypeError):
                    cls()
        # The binary form: f(g1(x), g2(x)) = g1 + 10 g2 on the table of x + 10 y.
        table = jorvak.TwoDimensionalTabularFunction_double_double_double()
        table.setx(V([0.0, 1.0]))
        table.sety(V([0.0, 2.0]))
        table.setz(V([[0.0, 1.0], [20.0, 21.0]]))
        c = jorvak.CompositeFunction_double_double_double(table, one(), jorvak.ConstantFunction_double_double(1.5))
        c.initialize()
        self.assertAlmostEqual(c(0.25), 0.25 + 15.0, delta=1e-14)

    def test_time_function_as_a_force_in_a_run(self):
        # The falling body pushed along y by F(t) = A sin(w t) (a composite of a linear outer
        # and a sinusoidal inner function): y = v0 t - 4.905 t^2 + A (t / w - sin(w t) / w^2).
        A, f = 3.0, 0.5
        w = 2 * math.pi * f
        s, body = falling_body(jorvak)
        force = jorvak.CompositeFunction_VecV_double_double(jorvak.LinearFunction_VecV_double(0.0, A),
                                                             jorvak.SinusoidalFunction_double_double(1.0, f))
        push = jorvak.KineticExcitation("Push")
        push.connect(body.getFrameC())
        push.setForceDirection(V([[0.0], [1.0], [0.0]]))
        push.setForceFunction(force)
        self.assertFalse(force.thisown)
        del force
        s.addLink(push)
        s.initialize()
        dopri5(jorvak, s, 1.0, 0.1).integrate()
        t = 1.0
        y = t - 4.905 * t * t + A * (t / w - math.sin(w * t) / (w * w))
        self.assertAlmostEqual(s.getState()[0], y, delta=1e-9)


if __name__ == "__main__":
    unittest.main()
