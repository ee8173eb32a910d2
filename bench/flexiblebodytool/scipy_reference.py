"""Times the NumPy and SciPy counterparts of the tool's steps on files the benchmark wrote.

usage: scipy_reference.py eigsh <K.txt> <M.txt> <n> | integrals <Phi.npy-free text> | loadtxt <file>
Prints the seconds of the operation (best of three)."""
import sys
import time

import numpy
import scipy.sparse
import scipy.sparse.linalg


def best(f, repeat=3):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times)


def triplets(path, n):
    a = numpy.loadtxt(path)
    A = scipy.sparse.coo_matrix((a[:, 2], (a[:, 0].astype(int), a[:, 1].astype(int))), shape=(n, n)).tocsc()
    return A + scipy.sparse.triu(A, 1).T


kind = sys.argv[1]
if kind == "eigsh":
    n = int(sys.argv[4])
    K, M = triplets(sys.argv[2], n), triplets(sys.argv[3], n)
    print(best(lambda: scipy.sparse.linalg.eigsh(K, 20, M, sigma=1.0, tol=0.01), 1))
elif kind == "integrals":
    n = int(sys.argv[3])
    M = triplets(sys.argv[2], n)
    Phi = numpy.random.default_rng(1).standard_normal((n, 20))
    print(best(lambda: Phi.T @ (M @ Phi)))
elif kind == "loadtxt":
    print(best(lambda: numpy.loadtxt(sys.argv[2])))
