# Slider-crank in its one minimal coordinate, the crank angle th: crank of length a (rod of
# mass m1) about the origin, coupler of length b (rod of mass m2) from the crank tip to the
# slider (mass m3) on the x axis, gravity 9.81 along -y. Lagrange's equation from SymPy,
# integrated by SciPy's DOP853. Prints per time: t, th, th', the coupler angle relative to
# the crank, the slider position and velocity.
import sys

import numpy as np
import sympy as sp
from scipy.integrate import solve_ivp

a, b, m1, m2, m3, g = 0.5, 1.5, 1.0, 2.0, 1.5, 9.81
th0, om0 = float(sys.argv[1]), float(sys.argv[2])
times = [float(t) for t in sys.argv[3:]]

th, om = sp.symbols("th om")
sphi = -a * sp.sin(th) / b
phi = sp.asin(sphi)
P = sp.Matrix([a * sp.cos(th), a * sp.sin(th)])
c1 = P / 2
c2 = P + b / 2 * sp.Matrix([sp.cos(phi), sp.sin(phi)])
s = a * sp.cos(th) + b * sp.cos(phi)


def d(e):
    return sp.diff(e, th)


# Kinetic energy T = M(th)·om²/2, potential V(th).
M = (m1 * (c1.diff(th).dot(c1.diff(th))) + m1 * a**2 / 12
     + m2 * (c2.diff(th).dot(c2.diff(th))) + m2 * b**2 / 12 * d(phi)**2 + m3 * d(s)**2)
V = g * (m1 * c1[1] + m2 * c2[1])
rhs = sp.lambdify((th, om), (-d(V) - d(M) * om**2 / 2) / M, "numpy")
f_phi = sp.lambdify(th, phi, "numpy")
f_s = sp.lambdify(th, s, "numpy")
f_ds = sp.lambdify(th, d(s), "numpy")

sol = solve_ivp(lambda t, y: [y[1], rhs(y[0], y[1])], (0, max(times)), [th0, om0], method="DOP853", rtol=1e-13,
                atol=1e-13, t_eval=times)
for t, x, w in zip(sol.t, sol.y[0], sol.y[1]):
    print("%.17g %.17g %.17g %.17g %.17g %.17g" % (t, x, w, f_phi(x) - x, f_s(x), f_ds(x) * w))
