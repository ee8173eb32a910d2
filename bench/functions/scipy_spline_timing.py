"""The SciPy side of bench_functions_spline: seconds per point of the vectorised natural
CubicSpline(x, y)(t) and np.interp(t, x, y) for the same 101 points of sin on [0, 10] and
10^6 increasing abscissae t, and of one point of the two-pass 2-D spline. Run with Debian's /usr/bin/python3; prints one line each.
"""
import timeit

import numpy as np
from scipy.interpolate import CubicSpline

x = np.linspace(0, 10, 101)
y = np.sin(x)
t = 10.0 * np.arange(1000000) / 1000000
spline = CubicSpline(x, y, bc_type="natural")
for name, call in (("CubicSpline", lambda: spline(t)), ("np.interp", lambda: np.interp(t, x, y))):
    best = min(timeit.repeat(call, number=5, repeat=5)) / 5
    print("%-12s %.3g s/point" % (name, best / len(t)))

# Two passes for one point of the 20 x 20 grid of bench_functions_spline: along x on every
# grid line of y, then along y.
gx, gy = np.linspace(0, 3, 20), np.linspace(0, 2, 20)
gz = np.sin(gx)[None, :] * np.cos(gy)[:, None] + gx[None, :] * gy[:, None]


def two_pass():
    v = CubicSpline(gx, gz.T, bc_type="natural")(1.7)
    return CubicSpline(gy, v, bc_type="natural")(1.2)


best = min(timeit.repeat(two_pass, number=200, repeat=5)) / 200
print("%-12s %.3g s/evaluation" % ("2-D spline", best))
