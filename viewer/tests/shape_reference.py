"""Reference values of the rigid shapes, computed with numpy from the shapes' formulas.

    shape_reference.py cylindrical|internal|planar|rack|bevel
    shape_reference.py edges CREASE_ANGLE X0 Y0 Z0 X1 ... -- A B C ...

The gear kinds print the points, one "x y z" line each, in the viewer's vertex order, for the visualisation
object's default parameters (bevel: 20 teeth, module 1, width 2, pitch angle pi/6, pressure
angle 20 degrees). For the bevel gear the first line holds the eight turning angles, found
with scipy's brentq on the residual.

"edges" prints the numbers of crease and of boundary edges of the triangles (corner indices
A B C per triangle) over the points: an edge of two triangles whose normals differ by more than
the crease angle is a crease; an edge of one triangle is a boundary.

prints the points, one "x y z" line each, in the viewer's vertex order, for the visualisation
object's default parameters (bevel: 20 teeth, module 1, width 2, pitch angle pi/6, pressure
angle 20 degrees). For the bevel gear the first line holds the eight turning angles, found
with scipy's brentq on the residual.
"""
import sys
import numpy as np
from scipy.optimize import brentq

ALPHA = 0.349065850398866


def rot(x, y, t):
    return x * np.cos(t) - y * np.sin(t), x * np.sin(t) + y * np.cos(t)


def cylindrical(z=15, w=0.05, beta=0.0, m=0.016, alpha=ALPHA, b=0.0, external=True, ro=0.0):
    mt = m / np.cos(beta)
    r0 = z * mt / 2
    bb = b if external else -b
    delta = (np.pi / 2 - bb / mt) / z
    at = np.arctan(np.tan(alpha) / np.cos(beta))
    rb = r0 * np.cos(at)
    ra, rf, hw = r0 + m, r0 - m, w / 2
    ro = ro if ro > 0 else r0 + 2 * m
    sa, ca, sb, cb = np.sin(alpha), np.cos(alpha), np.sin(beta), np.cos(beta)
    D = sa**2 * sb**2 + cb**2
    A = ca**2 * cb**2

    def flank(f, eta, h):
        l = -eta * r0
        o = (l * sa**2 * sb + h * cb) / D
        v = (l / cb - o * np.tan(beta)) * sa
        p = l - v * sa * cb - o * sb
        q = f * v * ca - r0
        return np.array([p * np.cos(eta) - q * np.sin(eta), p * np.sin(eta) + q * np.cos(eta), -v * sa * sb + o * cb])

    def bound(R, h):
        B = -2 * ca * cb * (r0 * sa + h * ca * sb)
        C = (r0**2 - R**2) * D + h**2 * ca**2 * sb**2 + 2 * h * r0 * sa * sb * ca
        return abs(np.sqrt(abs(B * B - 4 * A * C)) + B) / (2 * A * r0)

    prof = [(1, hw, -bound(rb, hw), bound(ra, hw)), (1, -hw, -bound(rb, -hw), bound(ra, -hw)),
            (-1, hw, -bound(ra, -hw), bound(rb, -hw)), (-1, -hw, -bound(ra, hw), bound(rb, hw))]
    sample = [flank(f, s + i * (e - s) / 7, h) for f, h, s, e in prof for i in range(8)]
    block = 36 if external else 40
    P = np.zeros((38 * z + 2 if external else 44 * z, 3))
    for k in range(z):
        a = block * k
        for j in range(32):
            t = 2 * np.pi * k / z + (-delta if j < 16 else delta)
            x, y = rot(sample[j][0], sample[j][1], t)
            P[a + j] = (x, y, sample[j][2])

        def sc(src, ratio, zz):
            return (P[src][0] * ratio, P[src][1] * ratio, zz)
        if external:
            for off, src, zz in [(32, 0, hw), (33, 8, -hw), (34, 23, hw), (35, 31, -hw)]:
                P[a + off] = sc(a + src, rf / rb, zz)
        else:
            for off, src, ratio, zz in [(32, 0, ro / rb, hw), (33, 8, ro / rb, -hw), (34, 7, ro / ra, hw),
                                        (35, 15, ro / ra, -hw), (36, 23, ro / rb, hw), (37, 31, ro / rb, -hw),
                                        (38, 16, ro / ra, hw), (39, 24, ro / ra, -hw)]:
                P[a + off] = sc(a + src, ratio, zz)
        g = 2 * np.pi * k / z - np.pi / z
        gaps = [(36, rf, hw), (37, rf, -hw)] if external else [(40, rb, hw), (41, rb, -hw), (42, ro, hw), (43, ro, -hw)]
        for base, r, zz in gaps:
            P[base * z + k] = (r * np.sin(g), -r * np.cos(g), zz)
    if external:
        P[38 * z] = (0, 0, hw)
        P[38 * z + 1] = (0, 0, -hw)
    return P


def planar(z=15, h=0.05, w=0.05, beta=0.0, m=0.016, alpha=ALPHA, b=0.0):
    mt = m / np.cos(beta)
    r0 = z * mt / 2
    delta = (np.pi / 2 - b / mt) / z
    hw, d = w / 2, h - 2 * m
    corners = [(-e * m * np.tan(alpha) / np.cos(beta) + rho * np.tan(beta), e * m * C, r0 + rho)
               for C in (1, -1) for rho in (hw, -hw) for e in (-1, 1)]
    P = np.zeros((20 * z + 2, 3))
    for k in range(z):
        for c, (T, y, R) in enumerate(corners):
            t = 2 * np.pi * k / z + (delta if c < 4 else -delta)
            x, zz = T * np.cos(t) + R * np.sin(t), -T * np.sin(t) + R * np.cos(t)
            P[8 * k + c] = (x, y, zz)
            P[8 * z + 8 * k + c] = (x, y - d, zz)
        f = 2 * np.pi * k / z + np.pi / z
        for base, r, y in [(16, r0 + hw, -m), (17, r0 - hw, -m), (18, r0 + hw, m - h), (19, r0 - hw, m - h)]:
            P[base * z + k] = (r * np.sin(f), y, r * np.cos(f))
    P[20 * z] = (0, -m, 0)
    P[20 * z + 1] = (0, m - h, 0)
    return P


def rack(z=1, h=0.05, w=0.05, beta=0.0, m=0.016, alpha=ALPHA, b=0.0):
    sa, ca, sb, cb = np.sin(alpha), np.cos(alpha), np.sin(beta), np.cos(beta)
    p = np.pi * m / cb
    c = (p / 2 - b) / 2
    P = np.zeros((10 * z + 6, 3))
    for i in range(z):
        for k in range(8):
            s = 1 if k < 4 else -1
            zeta = w / 2 if k % 4 < 2 else -w / 2
            t = -m / ca if k % 2 == 0 else m / ca
            u = t * sa * sb
            v = (zeta - u) / cb
            P[8 * i + k] = (-t * sa * cb + v * sb + i * p + (c if k < 4 else -c), s * t * ca, u + v * cb)
        P[8 * z + i] = (p / 2 + i * p, -m, w / 2)
        P[9 * z + i] = (p / 2 + i * p, -m, -w / 2)
    q = 10 * z
    P[q] = (-p / 2, -m, w / 2)
    P[q + 1] = (-p / 2, -m, -w / 2)
    P[q + 2] = (-p / 2, m - h, w / 2)
    P[q + 3] = (-p / 2, m - h, -w / 2)
    P[q + 4] = ((z - 0.5) * p, m - h, w / 2)
    P[q + 5] = ((z - 0.5) * p, m - h, -w / 2)
    return P


def bevel(N=20, w=2.0, beta=0.0, delta=np.pi / 6, m=1.0, alpha=0.3490658503988659, b=0.0):
    mt = m / np.cos(beta)
    r = N * mt / 2
    R = r / np.sin(delta)
    h0 = np.sqrt(R * R - r * r)
    th = (np.pi / 2 - b / mt) / N
    sa, ca, sb, cb = np.sin(alpha), np.cos(alpha), np.sin(beta), np.cos(beta)

    def point(eta, zeta, s):
        phi = -eta * np.sin(delta)
        psi = phi - beta
        t = (R * np.sin(phi) * sa**2 * sb + zeta * np.cos(psi)) / (cb * np.cos(psi) - np.sin(psi) * sa**2 * sb)
        o = (t * np.tan(psi) + R * np.sin(phi) / np.cos(psi)) * sa
        W = s * o * ca
        L = t * np.cos(psi) + o * sa * np.sin(psi) + R * np.cos(phi)
        X = -o * sa * np.cos(psi) + t * np.sin(psi) + R * np.sin(phi)
        return X, W * np.cos(delta) - L * np.sin(delta), L * np.cos(delta) + W * np.sin(delta)

    def residual(eta, zeta, e, s):
        X, Y, Z = point(eta, zeta, s)
        return X * X + Y * Y - (Z * np.tan(delta) + e / np.cos(delta)) ** 2

    solves = [(1, -0.5, w / 2, -m / 2), (1, -0.5, -w / 2, -m / 2), (1, 0.5, w / 2, m), (1, 0.5, -w / 2, m),
              (-1, -0.5, w / 2, m), (-1, -0.5, -w / 2, m), (-1, 0.5, w / 2, -m / 2), (-1, 0.5, -w / 2, -m / 2)]
    # Each root lies between 0 and the guess (the residual changes sign there).
    eta = [brentq(residual, min(0.0, g), max(0.0, g), args=(zeta, e, s), xtol=1e-15) for s, g, zeta, e in solves]
    sample = []
    for i0, i1 in [(0, 2), (1, 3), (4, 6), (5, 7)]:
        s, _, zeta, _ = solves[i0]
        for k in range(8):
            ek = eta[i0] + k * (eta[i1] - eta[i0]) / 7
            X, Y, Z = point(ek, zeta, s)
            x, y = rot(X, Y, ek)
            sample.append((x, y, Z - h0))
    sd, cd, td = np.sin(delta), np.cos(delta), np.tan(delta)
    Zt, Zb = (R + w / 2) * cd - h0 + m * sd, (R - w / 2) * cd - h0 + m * sd
    rt, rbb = (R + w / 2) * sd - m * cd, (R - w / 2) * sd - m * cd
    Qt, Qb = ((R + w / 2) * cd + m * sd) * td - m / cd, ((R - w / 2) * cd + m * sd) * td - m / cd
    V = np.zeros((38 * N + 2, 3))
    for i in range(N):
        a = 36 * i
        ti = i * 2 * np.pi / N
        for j in range(32):
            x, y = rot(sample[j][0], sample[j][1], ti + (-th if j < 16 else th))
            V[a + j] = (x, y, sample[j][2])
        for off, src, Q, Zf in [(32, 0, Qt, Zt), (33, 8, Qb, Zb), (34, 23, Qt, Zt), (35, 31, Qb, Zb)]:
            ratio = Q / ((V[a + src][2] + h0) * td - m / (2 * cd))
            V[a + off] = (V[a + src][0] * ratio, V[a + src][1] * ratio, Zf)
        g = ti - np.pi / N
        V[36 * N + i] = (rt * np.sin(g), -rt * np.cos(g), Zt)
        V[37 * N + i] = (rbb * np.sin(g), -rbb * np.cos(g), Zb)
    V[38 * N] = (0, 0, Zt)
    V[38 * N + 1] = (0, 0, Zb)
    return eta, V


def edges(args):
    crease = float(args[0])
    sep = args.index("--")
    pts = np.array([float(v) for v in args[1:sep]]).reshape(-1, 3)
    tri = np.array([int(v) for v in args[sep + 1:]]).reshape(-1, 3)
    normals = np.cross(pts[tri[:, 1]] - pts[tri[:, 0]], pts[tri[:, 2]] - pts[tri[:, 0]])
    normals /= np.linalg.norm(normals, axis=1)[:, None]
    faces = {}
    for t, (a, b, c) in enumerate(tri):
        for e in ((a, b), (b, c), (c, a)):
            faces.setdefault(tuple(sorted(e)), []).append(t)
    creases = sum(1 for f in faces.values()
                  if len(f) == 2 and np.arccos(np.clip(normals[f[0]] @ normals[f[1]], -1, 1)) > crease)
    boundary = sum(1 for f in faces.values() if len(f) == 1)
    print(creases, boundary)


def main():
    kind = sys.argv[1]
    if kind == "edges":
        edges(sys.argv[2:])
        return
    if kind == "bevel":
        eta, P = bevel()
        print(" ".join("%.17g" % e for e in eta))
    else:
        P = {"cylindrical": cylindrical, "internal": lambda: cylindrical(external=False), "planar": planar,
             "rack": rack}[kind]()
    for p in P:
        print("%.17g %.17g %.17g" % tuple(p))


if __name__ == "__main__":
    main()
