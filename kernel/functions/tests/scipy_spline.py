# SciPy's piecewise polynomials for the tests of the kernel's spline functions. One JSON
# argument: {"kind": "natural" | "periodic" | "linear" | "ppoly", "x": [...], "y": rows of
# ordinates (or "breaks" and "c" for ppoly, c[k][i][j] as PPoly's), "points": [...]}.
# Output: for splines first the line of .c flattened (k, i, j), then per point one line of
# value, first and second derivative, component after component.
import json
import sys
import numpy as np
from scipy.interpolate import CubicSpline, PPoly

a = json.loads(sys.argv[1])
kind = a["kind"]
points = np.array(a["points"], dtype=float)
if kind in ("natural", "periodic"):
    f = CubicSpline(np.array(a["x"]), np.array(a["y"]), bc_type=kind)
    print(" ".join(repr(float(v)) for v in f.c.flatten()))
    rows = [f(points), f(points, 1), f(points, 2)]
elif kind == "ppoly":
    f = PPoly(np.array(a["c"], dtype=float), np.array(a["breaks"], dtype=float))
    rows = [f(points), f(points, 1), f(points, 2)]
else:
    x = np.array(a["x"])
    y = np.array(a["y"])
    rows = [np.stack([np.interp(points, x, y[:, j]) for j in range(y.shape[1])], axis=1)]
for p in range(len(points)):
    print(" ".join(repr(float(v)) for r in rows for v in np.atleast_1d(r[p])))
