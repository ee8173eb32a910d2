# Rotation matrices of Cardan (intrinsic x, y, z) and reversed Cardan (intrinsic z, y, x)
# angles by SciPy: one line per angle triple given as arguments (alpha beta gamma ...), the
# nine entries of each matrix row by row, Cardan first.
import sys
from scipy.spatial.transform import Rotation

v = [float(x) for x in sys.argv[1:]]
for i in range(0, len(v), 3):
    a, b, c = v[i:i + 3]
    for R in (Rotation.from_euler("XYZ", [a, b, c]), Rotation.from_euler("ZYX", [c, b, a])):
        print(" ".join(repr(x) for x in R.as_matrix().ravel()))
