"""Random complementarity problems with symmetric positive definite M and their solutions by
SciPy, for the complementarity tests. Each line:

  lcp n M(n x n, row by row) q(n) z(n)

M = A·Aᵀ/n + I (well conditioned), q normally distributed; z solves w = M·z + q, w, z >= 0,
wᵀz = 0, computed as the bounded least-squares problem min ||Lᵀz + L⁻¹q|| over z >= 0 with
M = L·Lᵀ (the same minimiser as ½zᵀMz + qᵀz over z >= 0).
"""
import sys
import numpy as np
from scipy.linalg import cholesky, solve_triangular
from scipy.optimize import lsq_linear

rng = np.random.default_rng(20261218)


def fmt(values):
    return " ".join("%.17g" % v for v in np.ravel(values))


for n in [int(a) for a in sys.argv[1:]]:
    A = rng.standard_normal((n, n))
    M = A @ A.T / n + np.eye(n)
    q = rng.standard_normal(n)
    L = cholesky(M, lower=True)
    res = lsq_linear(L.T, -solve_triangular(L, q, lower=True), bounds=(0, np.inf), method="bvls", tol=1e-15)
    print("lcp", n, fmt(M), fmt(q), fmt(res.x))
