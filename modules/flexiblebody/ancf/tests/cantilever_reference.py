"""Linear cantilever figures from the matrices a beam test writes.

Usage: cantilever_reference.py FILE [hermite EI RHOA L N]

FILE holds n, then the n x n mass matrix M, the n x n stiffness matrix K and load
vectors f (a row each), node 0 already removed. Prints
  omega w1 w2 ...      the circular frequencies of K x = w^2 M x, ascending
  static x1 ... xn     for each load, the solution of K x = f
With "hermite" it also prints
  hermite w1 w2 ...    the frequencies of the clamped Euler-Bernoulli beam of N cubic
                       Hermite elements (transverse deflection and rotation per node).
"""
import sys

import numpy as np
import scipy.linalg


def read(path):
    with open(path) as f:
        rows = [list(map(float, line.split())) for line in f if line.strip()]
    n = int(rows[0][0])
    M = np.array(rows[1:1 + n])
    K = np.array(rows[1 + n:1 + 2 * n])
    return M, K, [np.array(r) for r in rows[1 + 2 * n:]]


def hermite(EI, rhoA, L, N):
    l = L / N
    k = EI / l**3 * np.array([[12, 6 * l, -12, 6 * l], [6 * l, 4 * l * l, -6 * l, 2 * l * l],
                              [-12, -6 * l, 12, -6 * l], [6 * l, 2 * l * l, -6 * l, 4 * l * l]])
    m = rhoA * l / 420 * np.array([[156, 22 * l, 54, -13 * l], [22 * l, 4 * l * l, 13 * l, -3 * l * l],
                                   [54, 13 * l, 156, -22 * l], [-13 * l, -3 * l * l, -22 * l, 4 * l * l]])
    n = 2 * (N + 1)
    K, M = np.zeros((n, n)), np.zeros((n, n))
    for e in range(N):
        K[2 * e:2 * e + 4, 2 * e:2 * e + 4] += k
        M[2 * e:2 * e + 4, 2 * e:2 * e + 4] += m
    return np.sqrt(np.sort(scipy.linalg.eigh(K[2:, 2:], M[2:, 2:], eigvals_only=True)))


M, K, f = read(sys.argv[1])
# The stiffness from central differences is symmetric up to their error.
K = 0.5 * (K + K.T)
w2 = scipy.linalg.eigh(K, M, eigvals_only=True)
print("omega", " ".join("%.17g" % np.sqrt(max(v, 0)) for v in np.sort(w2)))
for load in f:
    print("static", " ".join("%.17g" % v for v in np.linalg.solve(K, load)))
if len(sys.argv) > 2 and sys.argv[2] == "hermite":
    EI, rhoA, L, N = map(float, sys.argv[3:7])
    print("hermite", " ".join("%.17g" % v for v in hermite(EI, rhoA, L, int(N))))
