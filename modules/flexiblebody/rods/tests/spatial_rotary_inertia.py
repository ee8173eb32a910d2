"""Rotary inertia of one spatial Cosserat segment from its angular velocity, derived by SymPy:
R = Rx(a)·Ry(b)·Rz(c), the body-axes angular velocity from Rᵀ·Ṙ, and
T = ½·rho·l0·ωᵀ·diag(It, In, Ib)·ω.

Arguments: rho l0 It In Ib phi0 phi1 phi2 phid0 phid1 phid2. Prints the mass block ∂²T/∂φ̇²
(9 numbers, row by row), T, the gyroscopic force ∂T/∂φ − (∂²T/∂φ̇∂φ)·φ̇ (3 numbers), then
∂T/∂β and ∂T/∂γ."""
import sys

import sympy as sp

rho, l0, It, In, Ib, *rest = [float(a) for a in sys.argv[1:]]
phiv, phidv = rest[:3], rest[3:6]

q = sp.symbols('a b c')
qd = sp.symbols('ad bd cd')
a, b, c = q


def rx(x):
    return sp.Matrix([[1, 0, 0], [0, sp.cos(x), -sp.sin(x)], [0, sp.sin(x), sp.cos(x)]])


def ry(x):
    return sp.Matrix([[sp.cos(x), 0, sp.sin(x)], [0, 1, 0], [-sp.sin(x), 0, sp.cos(x)]])


def rz(x):
    return sp.Matrix([[sp.cos(x), -sp.sin(x), 0], [sp.sin(x), sp.cos(x), 0], [0, 0, 1]])


R = rx(a) * ry(b) * rz(c)
Rd = sum((sp.diff(R, q[k]) * qd[k] for k in range(3)), sp.zeros(3, 3))
W = R.T * Rd
omega = sp.Matrix([W[2, 1], W[0, 2], W[1, 0]])
T = sp.Rational(1, 2) * rho * l0 * (omega.T * sp.diag(It, In, Ib) * omega)[0]

values = dict(zip(q, phiv))
values.update(zip(qd, phidv))
values = {k: sp.Float(v, 30) for k, v in values.items()}
num = lambda e: float(e.xreplace(values).evalf(20))
print(' '.join('%.17g' % num(sp.diff(T, qd[i], qd[k])) for i in range(3) for k in range(3)))
print('%.17g' % num(T))
gyro = [sp.diff(T, q[i]) - sum(sp.diff(T, qd[i], q[k]) * qd[k] for k in range(3)) for i in range(3)]
print(' '.join('%.17g' % num(g) for g in gyro))
print('%.17g %.17g' % (num(sp.diff(T, b)), num(sp.diff(T, c))))
