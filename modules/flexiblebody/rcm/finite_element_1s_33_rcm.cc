/*
 * Evaluates a spatial beam element with sixteen coordinates, working in internal coordinates and
 * carrying the results to the global ones with JIG. The helpers tf and wt hold the shared state:
 * an evaluation first runs one of their compute methods at the given coordinates, then reads
 * frames, strains, deflection coefficients and integrals from them. Inertia is integrated over six
 * points, while weight and elasticity use integrals supplied by wt. computeh also leaves the
 * internal mass matrix behind, which computeM reuses at unchanged coordinates. computedhdz obtains
 * the tangents by calling computeh repeatedly with shifted arguments.
 */
#include "modules/flexiblebody/rcm/finite_element_1s_33_rcm.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "kernel/numerics/epsroot.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/rcm/small_dense.h"

using talvix::Mat;
using talvix::SqrMat;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using namespace rcm_dense;

namespace {

// Gauss–Legendre, 6 points: exact for the degree-10 integrands of the inertia terms.
const double gaussX[6] = {-0.93246951420315203, -0.66120938646626451, -0.23861918608319691,
                          0.23861918608319691,  0.66120938646626451,  0.93246951420315203};
// Six points are exact up to degree 2·6 − 1 = 11, and the product of two s⁵ terms reaches 10. The
// weights sum to 2, the length of [−1, 1], and must stay in the order of gaussX.
const double gaussW[6] = {0.17132449237917035, 0.36076157304813861, 0.46791393457269105,
                          0.46791393457269105, 0.36076157304813861, 0.17132449237917035};

// φ(s)·A for a 4 × 16 A, as a row.
Fix<1, 16> phiRow(const double *phi, const Fix<4, 16> &A) {
  // Relies on a default-constructed Fix being zero, as the sums below accumulate into it. phi may
  // hold the powers of s or, in computeJXqG, their derivatives.
  Fix<1, 16> r;
  for (int k = 0; k < 16; ++k)
    for (int i = 0; i < 4; ++i) r(0, k) += phi[i] * A(i, k);
  return r;
}

double phiDot(const double *phi, const talvix::Vec4 &c) {
  return phi[0] * c(0) + phi[1] * c(1) + phi[2] * c(2) + phi[3] * c(3);
}

Fix<1, 4> asRow4(const talvix::Vec4 &c) {
  Fix<1, 4> r;
  for (int k = 0; k < 4; ++k) r(0, k) = c(k);
  return r;
}

// Derivative of a single internal coordinate by all sixteen: index 6 is used for the axial strain
// and 15 for the torsion.
Fix<1, 16> unitRow(int k) {
  Fix<1, 16> r;
  r(0, k) = 1;
  return r;
}

// Internal coordinates 0 to 2 are the centre position, so its derivative is an identity block
// followed by zeros.
Fix<3, 16> centreRows() {
  Fix<3, 16> d;
  for (int k = 0; k < 3; ++k) d(k, k) = 1;
  return d;
}

Vec3 comb3(std::initializer_list<std::pair<double, Vec3>> terms) {
  Vec3 r;
  for (const auto &t : terms)
    for (int k = 0; k < 3; ++k) r(k) += t.first * t.second(k);
  return r;
}

} // namespace

FiniteElement1s33RCM::FiniteElement1s33RCM(double l0_, double rho_, double A_, double E_, double G_, double I1_,
                                           double I2_, double I0_, const Vec &g_, std::shared_ptr<RevCardan> angle_)
    : l0(l0_), rho(rho_), A(A_), E(E_), G(G_), I1(I1_), I2(I2_), I0(I0_), M(16), h(16), dhdq(16), dhdu(16), MI(16),
      l0h2(l0_ * l0_), l0h3(l0_ * l0_ * l0_), qGOld(16), qGtOld(16), hWork(16), qWork(16), qtWork(16), angle(std::move(angle_)) {
  // A shorter g_ leaves the remaining components of g as they were constructed.
  for (int k = 0; k < 3 && k < g_.size(); ++k) g(k) = g_(k);
  // wt is given this same tf, which is why the methods below can call wt and then read the frames
  // from tf. It must therefore be created first.
  tf = std::make_shared<Trafo33RCM>(angle, l0);
  wt = std::make_shared<Weight33RCM>(l0, l0h2, l0h3, tf);
}

FiniteElement1s33RCM::~FiniteElement1s33RCM() = default;

void FiniteElement1s33RCM::setCurlRadius(double R1, double R2) {
  // Each radius is handled on its own: one not above epsroot in magnitude leaves its curvature
  // unchanged instead of dividing by it.
  if (std::fabs(R1) > Jorvak::epsroot) k10 = 1 / R1;
  if (std::fabs(R2) > Jorvak::epsroot) k20 = 1 / R2;
  // wt keeps its own copies of the curvatures, which have to follow the element's.
  wt->k10 = k10;
  wt->k20 = k20;
}

void FiniteElement1s33RCM::setMaterialDamping(double d1, double d2) {
  // Replaces the coefficients, whereas setLehrDamping adds to them; calling this one last discards
  // the Lehr part.
  epstD = d1;
  k0D = d2;
}

void FiniteElement1s33RCM::setLehrDamping(double z1, double z2) {
  // This is 2·z1·ω·m with m = rho·A·l0³/12. For rho = 3 and A = E = l0 = 1, ω is √(12/3) = 2, so
  // z1 = 0.1 adds 0.1·3·2/6 = 0.1. The torsional line uses I0 and G instead.
  epstD = z1 * rho * A * l0h3 * std::sqrt(12 * E / (l0h2 * rho)) / 6 + epstD;
  k0D = z2 * rho * I0 * l0h3 * std::sqrt(12 * G / (l0h2 * rho)) / 6 + k0D;
}

namespace {

// ∂v/∂qIt at s from the weights' position state (J of the kinetic energy).
struct PointJacobian {
  Fix<3, 16> J;
  PointJacobian(const Trafo33RCM &T, const Fix<3, 16> &tqI, const Fix<3, 16> &nqI, const Fix<3, 16> &bqI,
                const Fix<4, 16> &wh1qI, const Fix<4, 16> &wh2qI, const talvix::Vec4 &wh1, const talvix::Vec4 &wh2,
                double s) {
    // The powers start at s², so deflection and slope vanish at the centre s = 0. Their order, s⁵
    // first, must match the coefficient vectors.
    const double phi[4] = {s * s * s * s * s, s * s * s * s, s * s * s, s * s};
    // Derivative of the stretched axis (1 + eps)·t: the strain's own column plus the turning of t.
    const auto U = sum(outer(T.gett(), unitRow(6)), scaled(1 + T.geteps(), tqI));
    // The point is rS + s·(1 + eps)·t + w1·n + w2·b; each deflection product contributes a
    // coefficient term and a frame term.
    J = sum(centreRows(), scaled(s, U), outer(T.getn(), phiRow(phi, wh1qI)), scaled(phiDot(phi, wh1), nqI),
            outer(T.getb(), phiRow(phi, wh2qI)), scaled(phiDot(phi, wh2), bqI));
  }
};

// Aᵀ·B for 3 × 16 matrices, added to C (16 × 16) with the factor f.
void addTransposedProduct(double f, const Fix<3, 16> &Aa, const Fix<3, 16> &B, Fix<16, 16> &C) {
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 16; ++k) C(i, k) += f * (Aa(0, i) * B(0, k) + Aa(1, i) * B(1, k) + Aa(2, i) * B(2, k));
}

} // namespace

// Reads the position derivatives in wt and tf, so computewhcoefPosD and computeT must have run at
// the wanted coordinates.
void FiniteElement1s33RCM::computeMI() {
  const Weight33RCM &W = *wt;
  Fix<16, 16> JJ;
  for (int p = 0; p < 6; ++p) {
    // Maps [−1, 1] onto [−l0/2, l0/2]; for l0 = 4 both the abscissa and the weight are doubled.
    const double s = 0.5 * l0 * gaussX[p], gw = 0.5 * l0 * gaussW[p];
    const PointJacobian P(*tf, W.tqI, W.nqI, W.bqI, W.wh1coefqI, W.wh2coefqI, W.wh1coef, W.wh2coef, s);
    addTransposedProduct(gw, P.J, P.J, JJ);
  }
  // The rotary part arrives from wt already integrated, so it is added once, outside the
  // quadrature loop.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k <= i; ++k) MI(i, k) = rho * (A * JJ(i, k) + I0 * W.TomgqItqIt(i, k));
}

void FiniteElement1s33RCM::computeh(const Vec &qG, const Vec &qGt) {
  // Cleared first so that an evaluation that throws halfway cannot pass for a finished one in
  // computeM.
  forcesValid = false;
  wt->computeintD(qG, qGt);
  const Trafo33RCM &T = *tf;
  const Weight33RCM &W = *wt;
  const double eps = T.geteps(), epst = T.getepst();
  const Vec3 &t = T.gett(), &n = T.getn(), &b = T.getb(), &tt = T.gettt(), &nt = T.getnt(), &bt = T.getbt();
  const Fix<3, 16> drS = centreRows();
  // Weight: R = ∫∂r/∂qI ds.
  Fix<1, 4> vvtRow;
  for (int k = 0; k < 4; ++k) vvtRow(0, k) = W.vvt(k);
  // The s·U term is missing because s integrates to zero over an interval symmetric about the
  // centre.
  const auto R = sum(scaled(l0, drS), outer(n, mul(vvtRow, W.wh1coefqI)), scaled(W.intw1, W.nqI),
                     outer(b, mul(vvtRow, W.wh2coefqI)), scaled(W.intw2, W.bqI));
  const auto Vg = scaled(-rho * A, mul(asRow(g), R));
  // Strain and elasticity.
  const double epsBar = eps + (W.intw1xw1x + W.intw2xw2x) / (l0 + l0);
  const auto ix1 = asRow4(W.intw1xphix), ix2 = asRow4(W.intw2xphix), ixx1 = asRow4(W.intw1xxphixx),
            ixx2 = asRow4(W.intw2xxphixx);
  // Differentiating the squared slopes gives a factor 2 that cancels the half in epsBar, hence
  // 1/l0.
  const auto Deps = sum(scaled(1 / l0, sum(mul(ix1, W.wh1coefqI), mul(ix2, W.wh2coefqI))), unitRow(6));
  const auto Vel = sum(scaled(E * A * l0 * epsBar, Deps), scaled(E * I1, mul(ixx1, W.wh1coefqI)),
                       scaled(E * I2, mul(ixx2, W.wh2coefqI)), scaled(G * I0 * l0 * T.getk0(), unitRow(15)));
  // Inertia by exact quadrature of J, K, J̇ and v.
  const auto U = sum(outer(t, unitRow(6)), scaled(1 + eps, W.tqI));
  // Time derivative of U. It equals the derivative of u by the internal coordinates, so K and J̇
  // share it.
  const auto Up = sum(scaled(epst, W.tqI), outer(tt, unitRow(6)), scaled(1 + eps, W.tqIDt));
  const Vec3 u = comb3({{epst, t}, {1 + eps, tt}});
  const Vec &qIt = T.getqIt();
  Fix<1, 16> vK;
  Fix<16, 16> JJ;
  Fix<16, 1> Tv;
  for (int p = 0; p < 6; ++p) {
    const double s = 0.5 * l0 * gaussX[p], gw = 0.5 * l0 * gaussW[p];
    const double phi[4] = {s * s * s * s * s, s * s * s * s, s * s * s, s * s};
    const double w1 = phiDot(phi, W.wh1coef), w2 = phiDot(phi, W.wh2coef), w1t = phiDot(phi, W.wh1tcoef),
                 w2t = phiDot(phi, W.wh2tcoef);
    const auto p1 = phiRow(phi, W.wh1coefqI), p2 = phiRow(phi, W.wh2coefqI);
    const auto J = sum(drS, scaled(s, U), outer(n, p1), scaled(w1, W.nqI), outer(b, p2), scaled(w2, W.bqI));
    // K is the derivative of the velocity v by the internal coordinates at fixed rates.
    const auto K = sum(scaled(s, Up), outer(n, phiRow(phi, W.wh1tcoefqI)), scaled(w1t, W.nqI), outer(nt, p1),
                       scaled(w1, W.nqIDt), outer(b, phiRow(phi, W.wh2tcoefqI)), scaled(w2t, W.bqI), outer(bt, p2),
                       scaled(w2, W.bqIDt));
    // Differs from K only in the coefficient terms: here the time derivative of the coefficient
    // Jacobians, there the position derivative of the coefficient rates.
    const auto Jd = sum(scaled(s, Up), outer(nt, p1), outer(n, phiRow(phi, W.wh1coefqIDt)), scaled(w1t, W.nqI),
                        scaled(w1, W.nqIDt), outer(bt, p2), outer(b, phiRow(phi, W.wh2coefqIDt)), scaled(w2t, W.bqI),
                        scaled(w2, W.bqIDt));
    const Vec3 v = comb3({{1, T.getrSt()}, {s, u}, {w1t, n}, {w1, nt}, {w2t, b}, {w2, bt}});
    const auto vRow = asRow(v);
    // vᵀ·K integrates to the position gradient of ½∫v² ds, the translational part of Tq below.
    addTo(vK, scaled(gw, mul(vRow, K)));
    addTransposedProduct(gw, J, J, JJ);
    // Jᵀ·K·qIt + J̇ᵀ·v
    Vec3 Kq;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 16; ++k) Kq(i) += K(i, k) * qIt(k);
    // Rate of the momentum Jᵀ·v without the acceleration part: K·qIt is what remains of v̇ when
    // the second derivatives are zero.
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) Tv(i, 0) += gw * (J(c, i) * Kq(c) + Jd(c, i) * v(c));
  }
  // Same matrix as computeMI yields, taken from the JJ already summed here, so no second
  // quadrature is needed.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k <= i; ++k) MI(i, k) = rho * (A * JJ(i, k) + I0 * W.TomgqItqIt(i, k));
  talvix::Vec16 hI;
  for (int i = 0; i < 16; ++i) {
    // Lagrange's equations in internal coordinates: kinetic energy gradient, minus the potential
    // gradients, minus the velocity-dependent part of the momentum rate.
    const double Tq = rho * (A * vK(0, i) + I0 * W.TomgqI(i));
    hI(i) = Tq - Vel(0, i) - Vg(0, i) - rho * (A * Tv(i, 0) + I0 * W.TomgqItDt(i));
  }
  // Damping acts on the strain and torsion rates alone, the internal coordinates 6 and 15.
  hI(6) -= epstD * epst;
  hI(15) -= k0D * T.getk0t();
  // h = JIGᵀ·(hI − MI·JIGt·qGt).
  const SqrMat &JIG = T.getJIG(), &JIGt = T.getJIGt();
  talvix::Vec16 w, r;
  // Internal accelerations are JIG·q̈G + JIGt·qGt; w is the second part, whose inertia force is
  // moved into h.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 16; ++k) w(i) += JIGt(i, k) * qGt(k);
  for (int i = 0; i < 16; ++i) {
    double v = hI(i);
    for (int k = 0; k < 16; ++k) v -= MI(i, k) * w(k);
    r(i) = v;
  }
  for (int i = 0; i < 16; ++i) {
    double v = 0;
    for (int k = 0; k < 16; ++k) v += JIG(k, i) * r(k);
    h(i) = v;
  }
  qGOld = qG;
  qGtOld = qGt;
  // Set last, once h, MI and qGOld describe the same state.
  forcesValid = true;
}

void FiniteElement1s33RCM::computeM(const Vec &qG) {
  double moved = 0;
  // Within tolComp of the last computeh, MI is reused together with the JIG in tf, which must
  // still be that of the same evaluation.
  for (int k = 0; k < 16; ++k) moved += (qG(k) - qGOld(k)) * (qG(k) - qGOld(k));
  if (!forcesValid || std::sqrt(moved) > tolComp) {
    // No force evaluation at these coordinates: the internal mass matrix of qG alone (it
    // does not depend on the velocities).
    wt->computewhcoefPosD(qG);
    wt->computeT();
    computeMI();
    // MI now belongs to qG while qGOld does not; a set flag would let a later call at qGOld reuse
    // the wrong matrix.
    forcesValid = false;
  }
  const SqrMat &JIG = tf->getJIG();
  Fix<16, 16> MJ;
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 16; ++k) {
      double v = 0;
      for (int j = 0; j < 16; ++j) v += MI(i, j) * JIG(j, k);
      MJ(i, k) = v;
    }
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k <= i; ++k) {
      double v = 0;
      for (int j = 0; j < 16; ++j) v += JIG(j, i) * MJ(j, k);
      M(i, k) = v;
    }
}

void FiniteElement1s33RCM::computedhdz(const Vec &qG, const Vec &qGt) {
  // Work vectors of the element: no allocation per Jacobian.
  Vec &h0 = hWork, &q = qWork, &qt = qtWork;
  // h must already be the force at (qG, qGt), as it becomes the reference of every difference. The
  // copies are needed because computeh overwrites h.
  for (int k = 0; k < 16; ++k) {
    h0(k) = h(k);
    q(k) = qG(k);
    qt(k) = qGt(k);
  }
  const double d = Jorvak::epsroot;
  // Forward differences with one absolute step for all coordinates. With the closing call this
  // makes 16 + 16 + 1 = 33 force evaluations.
  for (int j = 0; j < qt.size(); ++j) {
    const double keep = qt(j);
    qt(j) = keep + d;
    computeh(q, qt);
    for (int i = 0; i < 16; ++i) dhdu(i, j) = (h(i) - h0(i)) / d;
    // Restores the saved value; subtracting d again could leave a rounding error in the later
    // columns.
    qt(j) = keep;
  }
  for (int j = 0; j < q.size(); ++j) {
    const double keep = q(j);
    q(j) = keep + d;
    computeh(q, qt);
    for (int i = 0; i < 16; ++i) dhdq(i, j) = (h(i) - h0(i)) / d;
    q(j) = keep;
  }
  // Brings h, MI, qGOld and the helpers back from the last shifted coordinate to the requested
  // state.
  computeh(qG, qGt);
}

double FiniteElement1s33RCM::computeKineticEnergy(const Vec &qG, const Vec &qGt) {
  wt->computeint(qG, qGt);
  const Trafo33RCM &T = *tf;
  const Weight33RCM &W = *wt;
  const Vec3 &rSt = T.getrSt(), &n = T.getn(), &b = T.getb(), &nt = T.getnt(), &bt = T.getbt();
  // Rate of the stretched axis (1 + eps)·t, the same vector as u in computeh.
  const Vec3 a = comb3({{1 + T.geteps(), T.gettt()}, {T.getepst(), T.gett()}});
  const double K1 = dot(rSt, comb3({{l0, rSt}, {2 * W.intw1t, n}, {2 * W.intw1, nt}, {2 * W.intw2t, b}, {2 * W.intw2, bt}}));
  // l0³/12 is the integral of s² over the element. Products of rSt and a are absent because s
  // integrates to zero.
  const double K2 = dot(a, comb3({{l0h3 / 12, a}, {2 * W.intxw1t, n}, {2 * W.intxw1, nt}, {2 * W.intxw2t, b},
                                  {2 * W.intxw2, bt}}));
  // K3 to K6 expand the square of the deflection velocity. Since n and b are orthogonal unit
  // vectors, w1t² and w2t² stand alone and w1t·w2t drops out.
  const double K3 = dot(n, comb3({{2 * W.intw1tw1, nt}, {2 * W.intw1tw2, bt}})) + W.intw1tw1t;
  const double K4 = dot(nt, comb3({{W.intw1w1, nt}, {2 * W.intw1w2t, b}, {2 * W.intw1w2, bt}}));
  const double K5 = dot(b, comb3({{2 * W.intw2tw2, bt}})) + W.intw2tw2t;
  const double K6 = dot(bt, comb3({{W.intw2w2, bt}}));
  return 0.5 * rho * (A * (K1 + K2 + K3 + K4 + K5 + K6) + I0 * W.Tomg);
}

double FiniteElement1s33RCM::computeGravitationalEnergy(const Vec &qG) {
  wt->computewhcoefPos(qG);
  const Trafo33RCM &T = *tf;
  // Integral of the position over the element; the stretch term cancels between the two halves.
  // The Vg of computeh is the gradient of this energy, so both must change together.
  const Vec3 r = comb3({{l0, T.getrS()}, {wt->intv(wt->wh1coef), T.getn()}, {wt->intv(wt->wh2coef), T.getb()}});
  return -rho * A * dot(g, r);
}

double FiniteElement1s33RCM::computeElasticEnergy(const Vec &qG) {
  wt->computewhcoefPos(qG);
  const Weight33RCM &W = *wt;
  // Same mean strain as epsBar in computeh, whose axial and torsional terms are the derivatives of
  // the energy returned here.
  const double epsP = tf->geteps() + (W.intvxwx(W.wh1coef, W.wh1coef) + W.intvxwx(W.wh2coef, W.wh2coef)) / (2 * l0);
  const double B1 = W.intvxxvxx(W.wh1coef, k10), B2 = W.intvxxvxx(W.wh2coef, k20), k0 = tf->getk0();
  return 0.5 * (E * A * l0 * epsP * epsP + E * I1 * B1 + E * I2 * B2 + G * I0 * l0 * k0 * k0);
}

double FiniteElement1s33RCM::computePhysicalStrain(const Vec &qG, const Vec &qGt) {
  wt->computeintD(qG, qGt);
  return tf->geteps() + (wt->intw1xw1x + wt->intw2xw2x) / (2 * l0);
}

Vec FiniteElement1s33RCM::getPositions(const Vec &qG, double s) {
  wt->computewhcoefPos(qG);
  const Trafo33RCM &T = *tf;
  const Weight33RCM &W = *wt;
  // computew yields the deflection at index 0 and its slope at index 1: the wh values shift the
  // point, the w slopes turn the section.
  const auto wh1 = W.computew(W.wh1coef, s), wh2 = W.computew(W.wh2coef, s), w1 = W.computew(W.w1coef, s),
            w2 = W.computew(W.w2coef, s);
  const Vec3 r = comb3({{1, T.getrS()}, {(1 + T.geteps()) * s, T.gett()}, {wh1(0), T.getn()}, {wh2(0), T.getb()}});
  const Vec3 &th = T.gettheta();
  Vec X(6);
  for (int k = 0; k < 3; ++k) X(k) = r(k);
  // The first angle also takes up a share of the second bending slope, which disappears when th(1)
  // is zero.
  X(3) = th(0) + s * T.getk0() + std::sin(th(1)) * w2(1);
  X(4) = th(1) + w1(1);
  X(5) = th(2) + w2(1);
  return X;
}

Vec FiniteElement1s33RCM::getVelocities(const Vec &qG, const Vec &qGt, double s) {
  wt->computewhcoefVel(qG, qGt);
  const Trafo33RCM &T = *tf;
  const Weight33RCM &W = *wt;
  const auto wh1 = W.computew(W.wh1coef, s), wh2 = W.computew(W.wh2coef, s), wh1t = W.computew(W.wh1tcoef, s),
            wh2t = W.computew(W.wh2tcoef, s), w1t = W.computew(W.w1tcoef, s), w2 = W.computew(W.w2coef, s),
            w2t = W.computew(W.w2tcoef, s);
  const Vec3 v = comb3({{1, T.getrSt()}, {s * T.getepst(), T.gett()}, {s * (1 + T.geteps()), T.gettt()},
                        {wh1t(0), T.getn()}, {wh1(0), T.getnt()}, {wh2t(0), T.getb()}, {wh2(0), T.getbt()}});
  const Vec3 &th = T.gettheta(), &tht = T.getthetat();
  Vec V(6);
  for (int k = 0; k < 3; ++k) V(k) = v(k);
  // Time derivative of the first angle in getPositions; the sine factor moves too, which gives the
  // cosine term.
  V(3) = tht(0) + s * T.getk0t() + std::sin(th(1)) * w2t(1) + std::cos(th(1)) * tht(1) * w2(1);
  V(4) = tht(1) + w1t(1);
  V(5) = tht(2) + w2t(1);
  return V;
}

Mat FiniteElement1s33RCM::computeJXqG(const Vec &qG, double s) {
  wt->computewhcoefPosD(qG);
  const Trafo33RCM &T = *tf;
  const Weight33RCM &W = *wt;
  // Derivatives of the powers s⁵ to s², so phiRow returns slope rows with them.
  const double dphi[4] = {5 * s * s * s * s, 4 * s * s * s, 3 * s * s, 2 * s};
  const PointJacobian P(T, W.tqI, W.nqI, W.bqI, W.wh1coefqI, W.wh2coefqI, W.wh1coef, W.wh2coef, s);
  const auto w1 = W.computew(W.w1coef, s), w2 = W.computew(W.w2coef, s);
  const Vec3 &th = T.gettheta();
  Vec3 a;
  // The section's angles at s, formed as in getPositions; the section frame and its derivatives
  // are evaluated at them.
  a(0) = th(0) + std::sin(th(1)) * w2(1) + s * T.getk0();
  a(1) = th(1) + w1(1);
  a(2) = th(2) + w2(1);
  const Vec3 ts = angle->computet(a), ns = angle->computen(a), bs = angle->computeb(a);
  const auto Ta = asMat(angle->computetq(a)), Na = asMat(angle->computenq(a)), Ba = asMat(angle->computebq(a));
  // Starts from the derivative of the centre angles; the slope and torsion parts are added below.
  Fix<3, 16> Da(W.dpS);
  const auto d0 = sum(scaled(s, unitRow(15)), scaled(std::sin(th(1)), phiRow(dphi, W.w2coefqI)));
  const auto d1 = phiRow(dphi, W.w1coefqI), d2 = phiRow(dphi, W.w2coefqI);
  for (int k = 0; k < 16; ++k) {
    Da(0, k) += d0(0, k);
    Da(1, k) += d1(0, k);
    Da(2, k) += d2(0, k);
  }
  // Coordinate 4 is th(1), which also sits inside the sine factor of the first angle.
  Da(0, 4) += std::cos(th(1)) * w2(1);
  const auto Tg = mul(Ta, Da), Ng = mul(Na, Da), Bg = mul(Ba, Da);
  Fix<16, 6> X;
  for (int k = 0; k < 16; ++k) {
    for (int c = 0; c < 3; ++c) X(k, c) = P.J(c, k);
    // For an orthonormal frame, ω_x is the sum of e_y·ė_z over its vectors, and the other two
    // follow cyclically. These columns thus belong to the angular velocity, whereas getVelocities
    // returns angle rates.
    X(k, 3) = ts(1) * Tg(2, k) + ns(1) * Ng(2, k) + bs(1) * Bg(2, k);
    X(k, 4) = ts(2) * Tg(0, k) + ns(2) * Ng(0, k) + bs(2) * Bg(0, k);
    X(k, 5) = ts(0) * Tg(1, k) + ns(0) * Ng(1, k) + bs(0) * Bg(1, k);
  }
  const SqrMat &JIG = T.getJIG();
  Mat R(16, 6);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 6; ++c) {
      double v = 0;
      // Chain rule to the global coordinates, which stay the rows of the result.
      for (int k = 0; k < 16; ++k) v += JIG(k, i) * X(k, c);
      R(i, c) = v;
    }
  return R;
}

Vec FiniteElement1s33RCM::computeData(const Vec &qG, const Vec &qGt) {
  // Needs the transformation alone, so the deflection weights in wt are not evaluated.
  tf->computezI(qG, qGt);
  const Trafo33RCM &T = *tf;
  // Entry i + 8 is the rate of entry i: the strain is at 7 and its rate at 15.
  Vec d(16);
  for (int k = 0; k < 3; ++k) {
    d(k) = T.getrS()(k);
    d(3 + k) = qG(13 + k) - qG(3 + k);
    d(8 + k) = T.getrSt()(k);
    d(11 + k) = qGt(13 + k) - qGt(3 + k);
  }
  d(6) = T.getk0();
  d(7) = T.geteps();
  d(14) = T.getk0t();
  d(15) = T.getepst();
  return d;
}

Vec3 FiniteElement1s33RCM::getPosition(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s33RCM::getPosition): not implemented!");
}
talvix::SqrMat3 FiniteElement1s33RCM::getOrientation(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s33RCM::getOrientation): not implemented!");
}
Vec3 FiniteElement1s33RCM::getVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s33RCM::getVelocity): not implemented!");
}
Vec3 FiniteElement1s33RCM::getAngularVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s33RCM::getAngularVelocity): not implemented!");
}

} // namespace JorvakFlexibleBody
