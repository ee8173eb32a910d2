#!/usr/bin/python3
"""Independent references for the plate element tests: the integrals evaluated by Gauss
quadrature over the sector from the element's fields (numpy), one case per
command-line argument, one line of numbers per case.

Commands (first word of an argument):
  K r1 p1 r2 p2 E nu d0 d1 d2 kappa       -> the 144 entries of the Mindlin stiffness, row-major
  Kexact r1 p1 r2 p2 E nu d0 d1 d2 kappa  -> the same, its exact integrals evaluated with 50
                                            digits (mpmath), for the accuracy of narrow sectors
  Mmindlin Ri Ra nr nj rho d0 d1 d2 m0 J0xx J0yy J0zz q_0 ... q_n
      -> the full mass matrix (row-major) of the Mindlin plate at the full coordinates q: the
         u-Hessian of its kinetic energy ½∫ρ|v|² dV, v = ṙ0 + A·(ω × (x + S·q_f) + S·q̇_f),
         ω = G·θ̇, integrated by Gauss quadrature over r, φ and z
"""
import sys
import mpmath as mp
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


def mindlin_K_exact(*args):
    mp.mp.dps = 50
    r1, p1, r2, p2, E, nu, d0, d1, d2, kappa = [mp.mpf(repr(a)) for a in args]
    G = E / (2 * (1 + nu))
    lam = E * nu / ((1 + nu) * (1 - 2 * nu))
    A = lam + 2 * G
    S = kappa * G
    Lr, Lp = r2 - r1, p2 - p1
    inner = {0: True, 1: False, 2: False, 3: True}
    sigma = [-1, -1, 1, 1]
    # R_m = a_m + b_m·r and R_m' = b_m.
    lin = [(r2 / Lr, -1 / Lr) if inner[m] else (-r1 / Lr, 1 / Lr) for m in range(4)]
    h = [d0, d1, d2]
    h3 = [d0**3, 3*d0**2*d1, 3*d0**2*d2 + 3*d0*d1**2, d1**3 + 6*d0*d1*d2, 3*d1**2*d2 + 3*d0*d2**2, 3*d1*d2**2, d2**3]

    def M(k):
        return mp.log(r2 / r1) if k == -1 else (r2**(k + 1) - r1**(k + 1)) / (k + 1)

    def rad(c, q, f, g):
        # ∫ Σ c_j r^j · r^q · f(r) g(r) dr with f, g = (constant, slope) pairs.
        fg = [f[0] * g[0], f[0] * g[1] + f[1] * g[0], f[1] * g[1]]
        return sum(cj * sum(fg[k] * M(j + q + k) for k in range(3)) for j, cj in enumerate(c))

    K = [[mp.mpf(0)] * 12 for _ in range(12)]
    for m in range(4):
        for n in range(4):
            Rm, Rn = lin[m], lin[n]
            dRm, dRn = (lin[m][1], 0), (lin[n][1], 0)
            Phi0 = Lp / 3 if (sigma[m] == sigma[n]) else Lp / 6
            Phi2 = sigma[m] * sigma[n] / Lp
            X1, V, W, Z1 = rad(h, 1, dRm, dRn), rad(h, 1, Rm, Rn), rad(h, 0, Rm, Rn), rad(h, -1, Rm, Rn)
            X3, Z3 = rad(h3, 1, dRm, dRn), rad(h3, -1, Rm, Rn)
            Y3mn, Y3nm = rad(h3, 0, dRm, Rn), rad(h3, 0, dRn, Rm)
            U = rad(h, 1, dRm, Rn)
            w, a, b = 3 * m, 3 * m + 1, 3 * m + 2
            W_, A_, B_ = 3 * n, 3 * n + 1, 3 * n + 2
            K[w][W_] = S * (X1 * Phi0 + Z1 * Phi2)
            K[w][A_] = S * U * Phi0
            K[w][B_] = -S * W * sigma[m] / 2
            K[a][A_] = (A * (X3 + Z3) * Phi0 + lam * (Y3mn + Y3nm) * Phi0 + G * Z3 * Phi2) / 12 + S * V * Phi0
            K[a][B_] = (G * sigma[m] * (Z3 - Y3nm) - sigma[n] * (A * Z3 + lam * Y3mn)) / 24
            K[b][B_] = (A * Z3 * Phi2 + G * (X3 - Y3mn - Y3nm + Z3) * Phi0) / 12 + S * V * Phi0
    # The table gives (w, ·), (α, α), (α, β) and (β, β) for every node pair; the rest by symmetry.
    for i in range(12):
        for j in range(12):
            if (i % 3, j % 3) in ((1, 0), (2, 0), (2, 1)):
                K[i][j] = K[j][i]
    return [mp.nstr(x, 20) for row in K for x in row]


def mindlin_M(Ri, Ra, nr, nj, rho, d0, d1, d2, m0, Jxx, Jyy, Jzz, *q):
    nr, nj = int(nr), int(nj)
    q = np.array(q)
    nf = len(q) - 6
    a, b, g = q[3], q[4], q[5]
    sa, ca, sb, cb, sg, cg = np.sin(a), np.cos(a), np.sin(b), np.cos(b), np.sin(g), np.cos(g)
    A = np.array([[cb * cg, -cb * sg, sb],
                  [ca * sg + sa * sb * cg, ca * cg - sa * sb * sg, -sa * cb],
                  [sa * sg - ca * sb * cg, sa * cg + ca * sb * sg, ca * cb]])
    G = np.array([[cb * cg, sg, 0], [-cb * sg, cg, 0], [sb, 0, 1]])
    qf = q[6:]
    n = len(q)
    M = np.zeros((n, n))
    dr, dphi = (Ra - Ri) / nr, 2 * np.pi / nj
    rg, rw = np.polynomial.legendre.leggauss(6)
    pg, pw = np.polynomial.legendre.leggauss(12)
    zg, zw = np.polynomial.legendre.leggauss(4)
    for i in range(nr):
        for j in range(nj):
            r1, r2, p1, p2 = Ri + i * dr, Ri + (i + 1) * dr, j * dphi, (j + 1) * dphi
            jn = (j + 1) % nj
            nodes = [i * nj + j, (i + 1) * nj + j, (i + 1) * nj + jn, i * nj + jn]
            for xr, wr in zip(rg, rw):
                r = 0.5 * (r2 - r1) * xr + 0.5 * (r1 + r2)
                h = d0 + d1 * r + d2 * r * r
                R = [(r2 - r) / (r2 - r1), (r - r1) / (r2 - r1)]
                for xp, wp in zip(pg, pw):
                    phi = 0.5 * (p2 - p1) * xp + 0.5 * (p1 + p2)
                    P = [(p2 - phi) / (p2 - p1), (phi - p1) / (p2 - p1)]
                    Nk = [R[0] * P[0], R[1] * P[0], R[1] * P[1], R[0] * P[1]]
                    c, s_ = np.cos(phi), np.sin(phi)
                    for xz, wz in zip(zg, zw):
                        z = 0.5 * h * xz
                        S = np.zeros((3, nf))
                        for k, gk in enumerate(nodes):
                            S[0, 3 * gk + 1] += z * Nk[k] * c
                            S[0, 3 * gk + 2] += z * Nk[k] * s_
                            S[1, 3 * gk + 1] += z * Nk[k] * s_
                            S[1, 3 * gk + 2] -= z * Nk[k] * c
                            S[2, 3 * gk] += Nk[k]
                        y = np.array([r * c, r * s_, 0]) + S @ qf
                        yt = np.array([[0, -y[2], y[1]], [y[2], 0, -y[0]], [-y[1], y[0], 0]])
                        J = np.hstack([np.eye(3), -A @ yt @ G, A @ S])
                        w = rho * r * 0.25 * (r2 - r1) * (p2 - p1) * wr * wp * 0.5 * h * wz
                        M += w * J.T @ J
    M[:3, :3] += m0 * np.eye(3)
    M[3:6, 3:6] += G.T @ np.diag([Jxx, Jyy, Jzz]) @ G
    return M.ravel()


for line in sys.argv[1:]:
    words = line.split()
    if not words:
        continue
    args = [float(x) for x in words[1:]]
    if words[0] == 'K':
        out = mindlin_K(*args)
    elif words[0] == 'Mmindlin':
        out = mindlin_M(*args)
    elif words[0] == 'Kexact':
        print(' '.join(mindlin_K_exact(*args)))
        continue
    else:
        raise SystemExit('unknown command ' + words[0])
    print(' '.join(repr(float(x)) for x in out))
