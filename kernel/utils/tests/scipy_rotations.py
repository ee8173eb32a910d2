"""Reference angles of rotation matrices from SciPy, for the rotation utility tests.

Prints one line per (convention, matrix): the convention (cardan, revcardan, zxy), 1 when
SciPy reports gimbal lock, the nine elements of A row by row and SciPy's angles as
(alpha about x, beta about y, gamma about z). The conventions:
  cardan     A = Rx(alpha) Ry(beta) Rz(gamma)   intrinsic "XYZ"
  revcardan  A = Rz(gamma) Ry(beta) Rx(alpha)   intrinsic "ZYX"
  zxy        A = Rz(gamma) Rx(alpha) Ry(beta)   intrinsic "ZXY"
Matrices: random rotations (fixed seed), rotations at the singular middle angle, and those
with the singular element pushed just past one by rounding (1 + 1e-15).
"""
import sys
import warnings

import numpy as np
from scipy.spatial.transform import Rotation

SEQ = {"cardan": "XYZ", "revcardan": "ZYX", "zxy": "ZXY"}
# The element of A that holds ±sin of the middle angle.
SINGULAR = {"cardan": (0, 2), "revcardan": (2, 0), "zxy": (2, 1)}


def to_xyz(conv, angles):
    """SciPy's angles in sequence order -> (alpha, beta, gamma)."""
    a, b, c = angles
    if conv == "cardan":
        return a, b, c
    if conv == "revcardan":
        return c, b, a
    return b, c, a  # zxy: (gamma, alpha, beta)


def from_xyz(conv, alpha, beta, gamma):
    order = {"cardan": (alpha, beta, gamma), "revcardan": (gamma, beta, alpha), "zxy": (gamma, alpha, beta)}
    return Rotation.from_euler(SEQ[conv], order[conv]).as_matrix()


def emit(conv, A):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        angles = Rotation.from_matrix(A).as_euler(SEQ[conv])
    gimbal = int(any("Gimbal lock" in str(w.message) for w in caught))
    values = [conv, str(gimbal)] + ["%.17g" % v for v in A.ravel()] + ["%.17g" % v for v in to_xyz(conv, angles)]
    print(" ".join(values))


def main():
    rng = np.random.default_rng(20261217)
    randoms = Rotation.random(200, random_state=rng).as_matrix()
    for conv in SEQ:
        for A in randoms:
            emit(conv, A)
        i, j = SINGULAR[conv]
        for middle in (np.pi / 2, -np.pi / 2):
            for first, last in ((0.3, 0.2), (-2.5, 1.0)):
                if conv == "zxy":
                    A = from_xyz(conv, middle, first, last)
                else:
                    A = from_xyz(conv, first, middle, last)
                emit(conv, A)
                pushed = A.copy()
                pushed[i, j] = np.sign(pushed[i, j]) * (1 + 1e-15)
                emit(conv, pushed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
