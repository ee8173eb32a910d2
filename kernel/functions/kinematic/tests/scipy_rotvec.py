"""Reference matrix of a rotation about a fixed unit axis: Rotation.from_rotvec(phi * a).

Arguments: a0 a1 a2 phi, any number of such groups. Prints one line per matrix: its nine
elements row by row.
"""
import sys

import numpy as np
from scipy.spatial.transform import Rotation

values = np.array([float(v) for v in sys.argv[1:]]).reshape(-1, 4)
for a0, a1, a2, phi in values:
    A = Rotation.from_rotvec(phi * np.array([a0, a1, a2])).as_matrix()
    print(" ".join("%.17g" % v for v in A.ravel()))
