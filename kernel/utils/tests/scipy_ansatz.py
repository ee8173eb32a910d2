"""Reference values of the ansatz function sets, for the ansatz function tests.

Usage: scipy_ansatz.py FAMILY n L
FAMILY: harmonic, polynom, bspline3, bspline4. The functions are built independently of
the kernel (the B-splines by scipy.interpolate.BSpline.basis_element on the uniform knots),
the integrals over [0, L] computed by scipy.integrate.quad. Output lines:
  intw i v | intww i j v | intwsws i j v | w0 i v | wL i v | w xi i v | ws xi i v
where ws is the derivative with respect to xi (harmonic, polynom) or to n*xi (B-splines).
"""
import sys

import numpy as np
from scipy.integrate import quad
from scipy.interpolate import BSpline


def family(name, n):
    """(dimension, w(i, xi), dw/dxi-or-ds(i, xi), d/dx factor, breakpoints in xi)."""
    if name == "harmonic":
        def k(i):
            return (i + 1) // 2

        def w(i, xi):
            if i == 0:
                return 1.0
            return np.sin(k(i) * np.pi * xi) if i % 2 else np.cos(k(i) * np.pi * xi)

        def ws(i, xi):
            if i == 0:
                return 0.0
            return k(i) * np.pi * (np.cos(k(i) * np.pi * xi) if i % 2 else -np.sin(k(i) * np.pi * xi))

        return 2 * n + 1, w, ws, 1.0, []
    if name == "polynom":
        return n + 1, lambda i, xi: xi ** i, lambda i, xi: i * xi ** (i - 1) if i else 0.0, 1.0, []
    degree = {"bspline3": 2, "bspline4": 3}[name]
    base = BSpline.basis_element(np.arange(degree + 2), extrapolate=False)
    dbase = base.derivative()
    shift = degree  # w_i(xi) = B(n xi - (i - shift))

    def value(spline, i, xi):
        v = spline(n * xi - (i - shift))
        return 0.0 if np.isnan(v) else float(v)

    return (n + degree, lambda i, xi: value(base, i, xi), lambda i, xi: value(dbase, i, xi), float(n),
            [j / n for j in range(1, n)])


def main():
    name, n, L = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    dim, w, ws, factor, breaks = family(name, n)
    opts = dict(points=[b * L for b in breaks] or None, epsabs=1e-13, epsrel=1e-13, limit=200)

    def integral(f):
        return quad(lambda x: f(x / L), 0, L, **opts)[0]

    for i in range(dim):
        print("intw %d %.17g" % (i, integral(lambda xi: w(i, xi))))
        print("w0 %d %.17g" % (i, w(i, 0.0)))
        print("wL %d %.17g" % (i, w(i, 1.0)))
        for j in range(dim):
            print("intww %d %d %.17g" % (i, j, integral(lambda xi: w(i, xi) * w(j, xi))))
            print("intwsws %d %d %.17g" % (i, j, integral(lambda xi: ws(i, xi) * ws(j, xi)) * (factor / L) ** 2))
        for xi in (0.0, 0.1, 0.37, 0.5, 0.73, 0.999):
            print("w %.17g %d %.17g" % (xi, i, w(i, xi)))
            print("ws %.17g %d %.17g" % (xi, i, ws(i, xi)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
