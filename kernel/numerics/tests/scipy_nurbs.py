"""Reference values of B-spline bases, curves and interpolation from SciPy, for the NURBS
tests. Every line is self-contained, its numbers written with 17 significant digits:

  basis p m t_0 .. t_{m-1} u k b_0 .. b_{n-1}
      the k-th derivative of all n = m - p - 1 basis functions of degree p at u
  curve p m t.. n c(n x 4, row by row) u k d_0 d_1 d_2 d_3
      the k-th derivative of the homogeneous curve with control points c at u
  interp p n x_0 .. x_{n-1} m t.. y(n x 4) c(n x 4)
      make_interp_spline(x, y, k=p, t=t).c: the control points through y at x
"""
import numpy as np
from scipy.interpolate import BSpline, make_interp_spline

rng = np.random.default_rng(20261218)


def fmt(values):
    return " ".join("%.17g" % v for v in np.ravel(values))


def averaged_knots(x, p):
    n = len(x)
    t = np.zeros(n + p + 1)
    t[n:] = 1.0
    for j in range(1, n - p):
        t[p + j] = sum(x[j:j + p]) / p
    return t


KNOTS = [
    (1, [0, 0, 0.3, 0.5, 1, 1]),
    (2, [0, 0, 0, 0.3, 0.3, 0.6, 1, 1, 1]),
    (3, [0, 0, 0, 0, 0.2, 0.45, 0.7, 1, 1, 1, 1]),
    (4, [-1, -1, -1, -1, -1, 0.5, 2, 2, 2, 2, 2]),
    (3, [-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75]),  # uniform (closed curves)
]

for p, t in KNOTS:
    t = np.array(t, dtype=float)
    m = len(t)
    n = m - p - 1
    lo, hi = t[p], t[n]
    us = [lo, hi] + list(t[p + 1:n]) + list(rng.uniform(lo, hi, 5))
    for u in us:
        for k in range(p + 1):
            b = [BSpline(t, np.eye(n)[i], p)(u, nu=k) for i in range(n)]
            print("basis", p, m, fmt(t), fmt([u]), k, fmt(b))
    c = rng.uniform(-2, 2, (n, 4))
    c[:, 3] = rng.uniform(0.5, 2, n)
    spline = BSpline(t, c, p)
    for u in us[:2] + list(rng.uniform(lo, hi, 3)):
        for k in range(p + 1):
            print("curve", p, m, fmt(t), n, fmt(c), fmt([u]), k, fmt(spline(u, nu=k)))

for p, n in [(1, 4), (2, 5), (3, 4), (3, 8), (4, 9), (5, 12)]:
    x = np.sort(rng.uniform(0, 1, n))
    x[0], x[-1] = 0.0, 1.0
    t = averaged_knots(x, p)
    y = rng.uniform(-3, 3, (n, 4))
    y[:, 3] = rng.uniform(0.5, 2, n)
    c = make_interp_spline(x, y, k=p, t=t).c
    print("interp", p, n, fmt(x), len(t), fmt(t), fmt(y), fmt(c))
