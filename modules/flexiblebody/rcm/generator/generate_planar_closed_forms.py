#!/usr/bin/python3
"""Generates the closed forms of the planar beam element in redundant coordinates.

Run by hand after changing the model below (a build step of the tests, the target
flexiblebody_rcm_closed_forms_check, runs it and compares its output with the committed file):
    /usr/bin/python3 generate_planar_closed_forms.py ../planar_closed_forms.cc

The model: element coordinates q = (x1, y1, phi1, bendLeft, bendRight, x2, y2, phi2), local
coordinates qL = (xC, yC, phiC, eps, aL, bL, aR, bR) relative to the element centre, a quartic
deflection on each half, the translational kinetic energy of the axis, the elastic energy of
the mean axial strain and the curvature, and the weight. Every derivative the element needs
is taken here exactly; the element combines them by the chain rule.
"""
import sys

import sympy as sp

l0, rhoA, EA, EI, k0, gx, gy, s, sd = sp.symbols('l0 rhoA EA EI k0 gx gy s sd', real=True)
q = sp.Matrix(sp.symbols('q0:8', real=True))
u = sp.Matrix(sp.symbols('u0:8', real=True))
qL = sp.Matrix(sp.symbols('qL0:8', real=True))
qpL = sp.Matrix(sp.symbols('qpL0:8', real=True))
wv = sp.Matrix(sp.symbols('w0:8', real=True))
hL = sp.Matrix(sp.symbols('hL0:8', real=True))

x1, y1, p1, bl, br, x2, y2, p2 = q
xC, yC, phiC, eps, aL, bL, aR, bR = qL


def local_coordinates():
    D = p1 - p2
    pm = (p1 + p2) / 2
    c = sp.cos(D / 2)
    t = sp.tan(D / 2)
    dx, dy = x2 - x1, y2 - y1
    P = dx * sp.cos(pm) + dy * sp.sin(pm)
    B = -dx * sp.sin(pm) + dy * sp.cos(pm)
    K = 64 * (bl + br) - 5 * l0 * D
    xc = (x1 + x2) / 2 - dy * t / 2 - K * sp.sin(pm) / (72 * c)
    yc = (y1 + y2) / 2 + dx * t / 2 + K * sp.cos(pm) / (72 * c)
    pc = pm + 4 * (br - bl) / l0 + 11 * B / (4 * l0 * c)
    e = P / (l0 * c) - 1 + K * t / (36 * l0)
    al = B / (2 * c) + K / 72
    ar = -B / (2 * c) + K / 72
    return sp.Matrix([xc, yc, pc, e, al, pc - p1, ar, p2 - pc])


def deflections():
    xi = s / l0
    wl = (-4 * xi**2 * (1 - 4 * xi - 8 * xi**2) * aL + sp.Rational(1, 2) * l0 * xi * (2 - 5 * xi) * (1 + 2 * xi)**2 * bL
          - 4 * xi**2 * (1 + 2 * xi)**2 * aR + sp.Rational(3, 2) * l0 * xi**2 * (1 + 2 * xi)**2 * bR)
    wr = wl.subs({s: -s, aL: aR, aR: aL, bL: bR, bR: bL}, simultaneous=True)
    return sp.expand(wl), sp.expand(wr)


wL, wR = deflections()
psiL, psiR = phiC - bL, phiC + bR


def axis(w, psi):
    """Axis point and cross-section angle on one half."""
    return sp.Matrix([xC + (1 + eps) * s * sp.cos(psi) - w * sp.sin(psi),
                      yC + (1 + eps) * s * sp.sin(psi) + w * sp.cos(psi),
                      psi + sp.diff(w, s)])


pointL, pointR = axis(wL, psiL), axis(wR, psiR)
half = l0 / 2


def integrate(expr, lo, hi):
    return sp.integrate(sp.expand(expr), (s, lo, hi))


def local_mass():
    M = sp.zeros(8, 8)
    for pt, lo, hi in ((pointL, -half, 0), (pointR, 0, half)):
        dr = pt[:2, :].jacobian(qL)
        for i in range(8):
            for j in range(i, 8):
                M[i, j] += rhoA * integrate(dr[0, i] * dr[0, j] + dr[1, i] * dr[1, j], lo, hi)
    for i in range(8):
        for j in range(i):
            M[i, j] = M[j, i]
    return M.applyfunc(sp.simplify)


def energies():
    wlp, wrp = sp.diff(wL, s), sp.diff(wR, s)
    mean_strain = eps + (1 + eps) / (2 * l0) * (integrate(wlp**2, -half, 0) + integrate(wrp**2, 0, half))
    bending = sp.Rational(1, 2) * EI * (integrate((sp.diff(wL, s, 2) - k0)**2, -half, 0) +
                                        integrate((sp.diff(wR, s, 2) - k0)**2, 0, half))
    elastic = sp.Rational(1, 2) * EA * l0 * mean_strain**2 + bending
    g = sp.Matrix([gx, gy])
    grav = -rhoA * (integrate(g.dot(pointL[:2, :]), -half, 0) + integrate(g.dot(pointR[:2, :]), 0, half))
    return sp.expand(mean_strain), elastic, grav


def check_against_stated_forms(ML, mean_strain, elastic, grav):
    """The anchor values and closed forms the element's documentation states."""
    z = {v: 0 for v in qL}
    anchors = {(0, 0): rhoA * l0, (3, 3): rhoA * l0**3 / 12, (4, 4): 197 * rhoA * l0 / 1260,
               (4, 6): 17 * rhoA * l0 / 1260, (2, 4): 3 * rhoA * (1 + eps) * l0**2 / 40,
               (4, 5): -(1596 * eps + 1397) * rhoA * l0**2 / 20160, (4, 7): -(84 * eps + 107) * rhoA * l0**2 / 20160,
               (5, 7): (3 * eps + 2) * rhoA * l0**3 / 960, (0, 3): rhoA * l0**2 * (sp.cos(psiR) - sp.cos(psiL)) / 8}
    for (i, j), v in anchors.items():
        assert sp.simplify(ML[i, j] - v) == 0, (i, j, ML[i, j])
    S = (32 * (1 + eps) * (17 * aL**2 - 2 * aL * aR + 17 * aR**2) - 12 * (1 + eps) * l0 *
         (8 * aL * bL - 3 * aR * bL - 3 * aL * bR + 8 * aR * bR) +
         3 * l0**2 * (3 * (1 + eps) * (3 * bL**2 - 2 * bL * bR + 3 * bR**2) + 140 * eps))
    assert sp.simplify(mean_strain - S / (420 * l0**2)) == 0
    bend = EI / (10 * l0**3) * (640 * (aL**2 + aR**2) - 256 * aL * aR - 344 * l0 * (aL * bL + aR * bR) +
                               88 * l0 * (aL * bR + aR * bL) + l0**2 * (57 * bL**2 - 30 * bL * bR + 57 * bR**2) -
                               10 * k0 * l0**3 * (bL + bR) + 5 * k0**2 * l0**4)
    assert sp.simplify(elastic - EA * l0 * S**2 / (2 * (420 * l0**2)**2) - bend) == 0
    g = sp.Matrix([gx, gy])
    e = lambda p: sp.Matrix([sp.cos(p), sp.sin(p)])
    n = lambda p: sp.Matrix([-sp.sin(p), sp.cos(p)])
    IL = -l0 * (104 * aL + 8 * aR + 15 * l0 * bL - 3 * l0 * bR) / 480
    IR = -l0 * (104 * aR + 8 * aL + 15 * l0 * bR - 3 * l0 * bL) / 480
    Vg = -rhoA * (l0 * (gx * xC + gy * yC) + (1 + eps) * l0**2 / 8 * g.dot(e(psiR) - e(psiL)) + IL * g.dot(n(psiL)) +
                  IR * g.dot(n(psiR)))
    assert sp.simplify(grav - Vg) == 0
    del z


# ---------------------------------------------------------------- code generation

class Emitter:
    def __init__(self):
        self.out = []

    def function(self, signature, doc, outputs):
        """outputs: list of (target text, expression)."""
        exprs = [e for _, e in outputs]
        subs, reduced = sp.cse(exprs, symbols=sp.numbered_symbols('t'), optimizations='basic')
        self.out.append('// ' + doc)
        self.out.append(signature + ' {')
        for sym, e in subs:
            self.out.append('  const double %s = %s;' % (sym, ccode(e)))
        for (target, _), e in zip(outputs, reduced):
            self.out.append('  %s = %s;' % (target, ccode(e)))
        self.out.append('}\n')


def ccode(e):
    return sp.ccode(e, standard='c99')


def names(vec, array):
    return {v: sp.Symbol('%s[%d]' % (array, i)) for i, v in enumerate(vec)}


def with_arrays(e, *maps):
    m = {}
    for x in maps:
        m.update(x)
    return e.xreplace(m)


def matrix_outputs(target, Mx, rows, cols, skip_zero=False):
    out = []
    for i in range(rows):
        for j in range(cols):
            if skip_zero and Mx[i, j] == 0:
                continue
            out.append(('%s[%d]' % (target, i * cols + j), Mx[i, j]))
    return out


def main(path):
    qLq = local_coordinates()
    J = qLq.jacobian(q)
    Jd = sp.zeros(8, 8)
    for k in range(8):
        Jd += sp.diff(J, q[k]) * u[k]
    w = Jd * u
    Wq = w.jacobian(q)
    Hq = sp.hessian(sum(hL[i] * qLq[i] for i in range(8)), q)

    ML = local_mass()
    mean_strain, elastic, grav = energies()
    check_against_stated_forms(ML, mean_strain, elastic, grav)

    T = sp.Rational(1, 2) * (qpL.T * ML * qpL)[0, 0]
    V = elastic + grav
    MLdot_qp = sp.zeros(8, 1)
    for k in range(8):
        MLdot_qp += sp.diff(ML, qL[k]) * qpL[k] * qpL
    f = sp.Matrix([sp.diff(T, qL[i]) for i in range(8)]) - MLdot_qp - sp.Matrix([sp.diff(V, qL[i]) for i in range(8)])
    f = f.applyfunc(sp.expand)
    Fq = f.jacobian(qL)
    Fv = f.jacobian(qpL)
    Mw = (ML * wv).jacobian(qL)

    mean_strain_rate = sum(sp.diff(mean_strain, qL[i]) * qpL[i] for i in range(8))

    Q, U, QL, QPL, W, HL = (names(q, 'q'), names(u, 'u'), names(qL, 'qL'), names(qpL, 'qpL'), names(wv, 'w'),
                            names(hL, 'hL'))
    P = {rhoA: sp.Symbol('c.rhoA'), EA: sp.Symbol('c.EA'), EI: sp.Symbol('c.EI'), k0: sp.Symbol('c.k0'),
         gx: sp.Symbol('c.gx'), gy: sp.Symbol('c.gy'), l0: sp.Symbol('c.l0')}
    L0 = {l0: sp.Symbol('l0')}

    em = Emitter()
    em.function('void localCoordinates(const double *q, double l0, double *qL)',
                'qL(q): the local coordinates of the element coordinates.',
                [('qL[%d]' % i, with_arrays(qLq[i], Q, L0)) for i in range(8)])
    em.function('void transformationJacobian(const double *q, double l0, double *J)',
                'J = dqL/dq, row-major 8x8.', matrix_outputs('J', J.applyfunc(lambda e: with_arrays(e, Q, L0)), 8, 8))
    em.function('void transformationJacobianDot(const double *q, const double *u, double l0, double *Jd)',
                'dJ/dt along u; the constant entries of J are left as the caller set them (zero).',
                matrix_outputs('Jd', Jd.applyfunc(lambda e: with_arrays(e, Q, U, L0)), 8, 8, skip_zero=True))
    em.function('void jdotuJacobian(const double *q, const double *u, double l0, double *Wq)',
                'd(dJ/dt u)/dq with u held, row-major 8x8.',
                matrix_outputs('Wq', Wq.applyfunc(lambda e: with_arrays(e, Q, U, L0)), 8, 8))
    em.function('void localCoordinatesHessian(const double *q, const double *hL, double l0, double *Hq)',
                'sum_i hL_i d2qL_i/dq2, row-major 8x8.',
                matrix_outputs('Hq', Hq.applyfunc(lambda e: with_arrays(e, Q, HL, L0)), 8, 8))
    em.function('void localMass(const double *qL, const PlanarConstants &c, double *ML)',
                'The local mass matrix, row-major 8x8 (both triangles).',
                matrix_outputs('ML', ML.applyfunc(lambda e: with_arrays(e, QL, P)), 8, 8))
    em.function('void localForces(const double *qL, const double *qpL, const PlanarConstants &c, double *f)',
                'dT/dqL - dML/dt qpL - dV/dqL: inertia, elastic and weight forces in local coordinates.',
                [('f[%d]' % i, with_arrays(f[i], QL, QPL, P)) for i in range(8)])
    em.function('void localForceJacobians(const double *qL, const double *qpL, const double *w, '
                'const PlanarConstants &c, double *Fq, double *Fv, double *Mw)',
                'df/dqL, df/dqpL and d(ML w)/dqL with w held, row-major 8x8 each.',
                matrix_outputs('Fq', Fq.applyfunc(lambda e: with_arrays(e, QL, QPL, P)), 8, 8) +
                matrix_outputs('Fv', Fv.applyfunc(lambda e: with_arrays(e, QL, QPL, P)), 8, 8) +
                matrix_outputs('Mw', Mw.applyfunc(lambda e: with_arrays(e, QL, W, P)), 8, 8))
    em.function('double kineticEnergy(const double *qL, const double *qpL, const PlanarConstants &c)',
                'T = 1/2 qpL^T ML qpL.', [('return', with_arrays(sp.expand(T), QL, QPL, P))])
    em.function('double elasticEnergy(const double *qL, const PlanarConstants &c)',
                'Axial strain and curvature (against the initial curvature).',
                [('return', with_arrays(sp.expand(elastic), QL, P))])
    em.function('double gravitationalEnergy(const double *qL, const PlanarConstants &c)',
                'The potential of the weight.', [('return', with_arrays(grav, QL, P))])
    em.function('void meanAxialStrain(const double *qL, const double *qpL, double l0, double *e)',
                'The mean axial strain and its rate.',
                [('e[0]', with_arrays(mean_strain, QL, L0)), ('e[1]', with_arrays(mean_strain_rate, QL, QPL, L0))])
    for side, pt in (('Left', pointL), ('Right', pointR)):
        JGI = pt.T.jacobian(qL).T  # 8x3: row = local coordinate
        JGId = sp.zeros(8, 3)
        for k in range(8):
            JGId += sp.diff(JGI, qL[k]) * qpL[k]
        JGId += sp.diff(JGI, s) * sd
        vel = pt.jacobian(qL) * qpL
        S = {s: sp.Symbol('s'), sd: sp.Symbol('sd')}
        em.function('void point%s(const double *qL, double l0, double s, double *r)' % side,
                    '(x, y, phi) at the local parameter s on the %s half.' % side.lower(),
                    [('r[%d]' % i, with_arrays(pt[i], QL, L0, S)) for i in range(3)])
        em.function('void pointVelocity%s(const double *qL, const double *qpL, double l0, double s, double *v)' % side,
                    'd(x, y, phi)/dt at fixed s on the %s half.' % side.lower(),
                    [('v[%d]' % i, with_arrays(vel[i], QL, QPL, L0, S)) for i in range(3)])
        em.function('void pointJacobian%s(const double *qL, double l0, double s, double *JGI)' % side,
                    'd(x, y, phi)/dqL on the %s half, row-major 8x3.' % side.lower(),
                    matrix_outputs('JGI', JGI.applyfunc(lambda e: with_arrays(e, QL, L0, S)), 8, 3))
        em.function('void pointJacobianDot%s(const double *qL, const double *qpL, double l0, double s, double sd, '
                    'double *JGId)' % side,
                    'd/dt of pointJacobian%s for a point moving with ds/dt = sd, row-major 8x3.' % side,
                    matrix_outputs('JGId', JGId.applyfunc(lambda e: with_arrays(e, QL, QPL, L0, S)), 8, 3))

    body = '\n'.join(em.out).replace('return = ', 'return ')
    # Direct write: a developer's generator of checked-in sources, reviewed before they are committed.
    with open(path, 'w') as fh:
        fh.write('// Generated by generator/generate_planar_closed_forms.py; do not edit by hand.\n')
        fh.write('// clang-format off\n')
        fh.write('#include "modules/flexiblebody/rcm/planar_closed_forms.h"\n\n#include <cmath>\n\n')
        fh.write('namespace JorvakFlexibleBody {\nnamespace planar_rcm {\n\n')
        fh.write(body)
        fh.write('\n} // namespace planar_rcm\n} // namespace JorvakFlexibleBody\n')


if __name__ == '__main__':
    main(sys.argv[1])
