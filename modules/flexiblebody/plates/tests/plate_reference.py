#!/usr/bin/python3
"""Independent references for the plate element tests: the integrals evaluated by Gauss
quadrature over the sector from the element's fields (numpy), one case per
command-line argument, one line of numbers per case.

Commands (first word of an argument):
  K r1 p1 r2 p2 E nu d0 d1 d2 kappa  -> the 144 entries of the Mindlin stiffness, row-major
"""
import sys
import numpy as np

NG = 20
gx, gw = np.polynomial.legendre.leggauss(NG)


def nodes(a, b, n=NG):
    return 0.5 * (b - a) * gx + 0.5 * (a + b), 0.5 * (b - a) * gw


def mindlin_K(r1, p1, r2, p2, E, nu, d0, d1, d2, kappa):
    G = E / (2 * (1 + nu))
    lam = E * nu / ((1 + nu) * (1 - 2 * nu))
    A = lam + 2 * G
    rs, rw = nodes(r1, r2)
    ps, pw = nodes(p1, p2)
    Lr, Lp = r2 - r1, p2 - p1
    rad = [lambda r: (r2 - r) / Lr, lambda r: (r - r1) / Lr, lambda r: (r - r1) / Lr, lambda r: (r2 - r) / Lr]
    drad = [-1 / Lr, 1 / Lr, 1 / Lr, -1 / Lr]
    ang = [lambda p: (p2 - p) / Lp, lambda p: (p2 - p) / Lp, lambda p: (p - p1) / Lp, lambda p: (p - p1) / Lp]
    dang = [-1 / Lp, -1 / Lp, 1 / Lp, 1 / Lp]
    K = np.zeros((12, 12))
    for r, wr in zip(rs, rw):
        h = d0 + d1 * r + d2 * r * r
        Cb = h ** 3 / 12 * np.array([[A, lam, 0], [lam, A, 0], [0, 0, G]])
        Cs = kappa * G * h * np.eye(2)
        for p, wp in zip(ps, pw):
            Bb = np.zeros((3, 12))
            Bs = np.zeros((2, 12))
            for k in range(4):
                N = rad[k](r) * ang[k](p)
                Nr = drad[k] * ang[k](p)
                Np = rad[k](r) * dang[k]
                w, a, b = 3 * k, 3 * k + 1, 3 * k + 2
                Bs[0, w] += Nr
                Bs[0, a] += N
                Bs[1, w] += Np / r
                Bs[1, b] += -N
                Bb[0, a] += Nr
                Bb[1, a] += N / r
                Bb[1, b] += -Np / r
                Bb[2, a] += Np / r
                Bb[2, b] += -Nr + N / r
            K += (Bb.T @ Cb @ Bb + Bs.T @ Cs @ Bs) * r * wr * wp
    return K.ravel()


for line in sys.argv[1:]:
    words = line.split()
    if not words:
        continue
    args = [float(x) for x in words[1:]]
    if words[0] == 'K':
        out = mindlin_K(*args)
    else:
        raise SystemExit('unknown command ' + words[0])
    print(' '.join(repr(float(x)) for x in out))
