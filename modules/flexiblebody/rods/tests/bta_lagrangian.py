"""Mass matrix and generalized forces of one bending-torsion beam element, from its
Lagrangian in the fixed frame (y = v·cos φ − w·sin φ, z = v·sin φ + w·cos φ), derived by
SymPy and integrated over the element by 40-point Gauss–Legendre.

Arguments: l0 rhoA EIy EIz rhoI0 GI0 ct q0..q9 u0..u9. Prints M row by row (10 lines),
then h (one line)."""
import sys

import numpy as np
import sympy as sp

args = [float(a) for a in sys.argv[1:]]
l0, rhoA, EIy, EIz, rhoI0, GI0, ct = args[:7]
qv, uv = np.array(args[7:17]), np.array(args[17:27])

s = sp.Symbol('s')
q = sp.symbols('q0:10')
u = sp.symbols('u0:10')
xi = s / l0
N = [1 - 3 * xi**2 + 2 * xi**3, l0 * (xi - 2 * xi**2 + xi**3), 3 * xi**2 - 2 * xi**3, l0 * (xi**3 - xi**2)]
v = N[0] * q[1] + N[1] * q[2] + N[2] * q[6] + N[3] * q[7]
w = N[0] * q[3] + N[1] * q[4] + N[2] * q[8] + N[3] * q[9]
phi = (1 - xi) * q[0] + xi * q[5]
y = v * sp.cos(phi) - w * sp.sin(phi)
z = v * sp.sin(phi) + w * sp.cos(phi)


def rate(f):
    return sum(sp.diff(f, q[k]) * u[k] for k in range(10))


T = sp.Rational(1, 2) * (rhoA * (rate(y)**2 + rate(z)**2) + rhoI0 * rate(phi)**2)
V = sp.Rational(1, 2) * (EIz * sp.diff(v, s, 2)**2 + EIy * sp.diff(w, s, 2)**2)

xg, wg = np.polynomial.legendre.leggauss(40)
sg, wg = 0.5 * l0 * (xg + 1), 0.5 * l0 * wg
subs = list(q) + list(u)
vals = list(qv) + list(uv)


def integral(expr):
    f = sp.lambdify([s] + subs, expr, 'numpy')
    return float(np.sum(wg * np.broadcast_to(f(sg, *vals), sg.shape)))


dTdu = [sp.diff(T, u[i]) for i in range(10)]
M = np.array([[integral(sp.diff(dTdu[i], u[k])) for k in range(10)] for i in range(10)])
h = np.zeros(10)
for i in range(10):
    Mdot_u = sum(sp.diff(dTdu[i], q[k]) * u[k] for k in range(10))
    h[i] = integral(sp.diff(T, q[i]) - Mdot_u - sp.diff(V, q[i]))
torsion = GI0 * (qv[5] - qv[0]) / l0 + ct * (uv[5] - uv[0])
h[0] += torsion
h[5] -= torsion
for row in M:
    print(' '.join(repr(x) for x in row))
print(' '.join(repr(x) for x in h))
