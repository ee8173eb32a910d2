# RegularGridInterpolator(method='linear', fill_value=None) of a grid at given points:
#   scipy_grid.py "x0,..." "y0,..." "z00,z01,...;z10,..." "a,b" "a,b" ...
# z rows follow y, columns follow x; one value per point and line.
import sys
import numpy as np
from scipy.interpolate import RegularGridInterpolator

x = np.array([float(s) for s in sys.argv[1].split(",")])
y = np.array([float(s) for s in sys.argv[2].split(",")])
z = np.array([[float(s) for s in row.split(",")] for row in sys.argv[3].split(";")])
f = RegularGridInterpolator((x, y), z.T, method="linear", bounds_error=False, fill_value=None)
for p in sys.argv[4:]:
    a, b = (float(s) for s in p.split(","))
    print(repr(float(f([[a, b]])[0])))
