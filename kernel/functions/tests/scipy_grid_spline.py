# The two-pass tensor-product spline of SciPy: CubicSpline(bc_type) along x on every grid
# line of y, then along y.  One JSON argument: {"x": [...], "y": [...], "z": rows along y,
# "bc": [bc along x, bc along y], "points": [[a, b], ...]}. Per point one line: f, f_x,
# f_y, f_xy, f_xx, f_yy.
import json
import sys
import numpy as np
from scipy.interpolate import CubicSpline

a = json.loads(sys.argv[1])
x, y, z = np.array(a["x"]), np.array(a["y"]), np.array(a["z"])
bx, by = a["bc"]
along_x = CubicSpline(x, z.T, bc_type=bx)
for p, q in a["points"]:
    def d(nx, ny):
        return float(CubicSpline(y, along_x(p, nx), bc_type=by)(q, ny))
    print(" ".join(repr(v) for v in (d(0, 0), d(1, 0), d(0, 1), d(1, 1), d(2, 0), d(0, 2))))
