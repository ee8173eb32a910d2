"""Angular eigenfrequencies (rad/s, ascending, one per line) of the free straight
bending-torsion beam linearised at rest: cubic Hermite bending in v and w, linear torsion,
assembled with numpy. Arguments: n L E G rho A I I0."""
import sys

import numpy as np
import scipy.linalg

n = int(sys.argv[1])
L, E, G, rho, A, I, I0 = (float(a) for a in sys.argv[2:9])
l = L / n
Mb = rho * A * l / 420 * np.array([[156, 22 * l, 54, -13 * l], [22 * l, 4 * l * l, 13 * l, -3 * l * l],
                                   [54, 13 * l, 156, -22 * l], [-13 * l, -3 * l * l, -22 * l, 4 * l * l]])
Kb = E * I / l**3 * np.array([[12, 6 * l, -12, 6 * l], [6 * l, 4 * l * l, -6 * l, 2 * l * l],
                              [-12, -6 * l, 12, -6 * l], [6 * l, 2 * l * l, -6 * l, 4 * l * l]])
Mt = rho * I0 * l / 6 * np.array([[2, 1], [1, 2]])
Kt = G * I0 / l * np.array([[1, -1], [-1, 1]])
N = 5 * (n + 1)
M, K = np.zeros((N, N)), np.zeros((N, N))
for e in range(n):
    b = 5 * e
    for idx in ([b + 1, b + 2, b + 6, b + 7], [b + 3, b + 4, b + 8, b + 9]):
        M[np.ix_(idx, idx)] += Mb
        K[np.ix_(idx, idx)] += Kb
    idx = [b, b + 5]
    M[np.ix_(idx, idx)] += Mt
    K[np.ix_(idx, idx)] += Kt
w2 = scipy.linalg.eigh(K, M, eigvals_only=True)
for x in np.sqrt(np.abs(w2)):
    print(repr(float(x)))
