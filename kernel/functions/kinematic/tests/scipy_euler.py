"""Reference rotation matrices from SciPy for the three-angle rotation tests.

Arguments: the sequence ("XY", "XYZ", "ZXZ" ..., upper case: intrinsic rotations, so that
A = R1(q0) R2(q1) ...) and the angles, one per axis and matrix. Prints one line per matrix:
its nine elements row by row.
"""
import sys

import numpy as np
from scipy.spatial.transform import Rotation


def main(argv):
    seq = argv[1]
    angles = np.array([float(v) for v in argv[2:]]).reshape(-1, len(seq))
    for q in angles:
        A = Rotation.from_euler(seq, q).as_matrix()
        print(" ".join("%.17g" % v for v in A.ravel()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
