/*
 * Computes the mass, forces, energies and interpolated state of one spatial rod segment with
 * coordinates (first node, Cardan angles, second node). The node masses are constant and set by
 * initM, while computeM refreshes the angle block for the current q, so both have to run before M
 * is complete. computeh rebuilds h from weight, stiffness, damping and rotary inertia, taking the
 * directors from the shared angle object, which must not be null. Its stiffness and weight terms
 * are the negative gradients of the two potential energies and have to change together with them.
 */
#include "modules/flexiblebody/rods/finite_element_1s33_cosserat_translation.h"

#include <cmath>
#include <stdexcept>

#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::scalarProduct;
using talvix::SqrMat3;
using talvix::SymMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

namespace {

// Θ and its derivatives by β and γ, entries (00, 01, 02, 11, 12, 22).
struct Inertia {
  double value[6], byBeta[6], byGamma[6];
};

// Θ does not depend on the first angle, so two derivatives suffice. The entries not assigned
// below, such as value[4], are zero through the braces of r. At β = γ = 0 the matrix is diagonal
// with It, In and Ib; at β = ±π/2 the first and third angles turn about the same axis and Θ
// becomes singular.
Inertia inertia(double It, double In, double Ib, double beta, double gamma) {
  const double cb = std::cos(beta), sb = std::sin(beta), cg = std::cos(gamma), sg = std::sin(gamma);
  const double radial = It * cg * cg + In * sg * sg;
  Inertia r{};
  r.value[0] = radial * cb * cb + Ib * sb * sb;
  r.value[1] = (It - In) * cb * sg * cg;
  r.value[2] = Ib * sb;
  r.value[3] = It * sg * sg + In * cg * cg;
  r.value[5] = Ib;
  r.byBeta[0] = 2 * sb * cb * (Ib - radial);
  r.byBeta[1] = -(It - In) * sb * sg * cg;
  r.byBeta[2] = Ib * cb;
  r.byGamma[0] = 2 * cb * cb * sg * cg * (In - It);
  r.byGamma[1] = (It - In) * cb * (cg * cg - sg * sg);
  r.byGamma[3] = 2 * sg * cg * (It - In);
  return r;
}

// X·v of a symmetric 3 × 3 matrix stored as (00, 01, 02, 11, 12, 22).
Vec3 symTimes(const double *X, const Vec3 &v) {
  Vec3 r;
  r(0) = X[0] * v(0) + X[1] * v(1) + X[2] * v(2);
  r(1) = X[1] * v(0) + X[3] * v(1) + X[4] * v(2);
  r(2) = X[2] * v(0) + X[4] * v(1) + X[5] * v(2);
  return r;
}

} // namespace

FiniteElement1s33CosseratTranslation::FiniteElement1s33CosseratTranslation(double l0_, double rho_, double A_,
                                                                           double E_, double G_, double In_,
                                                                           double Ib_, double It_, const Vec &g_,
                                                                           std::shared_ptr<Cardan> angle_)
    : l0(l0_), rho(rho_), A(A_), E(E_), G(G_), In(In_), Ib(Ib_), It(It_), g(g_), M(9), h(9), X(12),
      angle(std::move(angle_)) {}

FiniteElement1s33CosseratTranslation::~FiniteElement1s33CosseratTranslation() = default;

void FiniteElement1s33CosseratTranslation::initM() {
  const double half = 0.5 * rho * A * l0;
  // Half of the segment's mass sits at each node and does not depend on q. The constructor does
  // not call this method, so it has to be called separately before M is used.
  for (int i : {0, 1, 2, 6, 7, 8}) M(i, i) = half;
}

SymMat3 FiniteElement1s33CosseratTranslation::rotaryInertia(double beta, double gamma) const {
  const Inertia I = inertia(It, In, Ib, beta, gamma);
  SymMat3 T;
  T(0, 0) = I.value[0];
  T(1, 0) = I.value[1];
  T(2, 0) = I.value[2];
  T(1, 1) = I.value[3];
  T(2, 1) = I.value[4];
  T(2, 2) = I.value[5];
  return T;
}

void FiniteElement1s33CosseratTranslation::computeM(const Vec &q) {
  const Inertia I = inertia(It, In, Ib, q(4), q(5));
  const double c = rho * l0;
  // Rewrites the angle block without touching the node masses. Entry (5, 4) is left out because Θ
  // has a zero there for all angles.
  M(3, 3) = c * I.value[0];
  M(4, 3) = c * I.value[1];
  M(5, 3) = c * I.value[2];
  M(4, 4) = c * I.value[3];
  M(5, 5) = c * I.value[5];
}

void FiniteElement1s33CosseratTranslation::computeh(const Vec &q, const Vec &u) {
  Vec3 phi, phid, dr, dv;
  for (int i = 0; i < 3; ++i) {
    phi(i) = q(3 + i);
    phid(i) = u(3 + i);
    dr(i) = q(6 + i) - q(i);
    dv(i) = u(6 + i) - u(i);
  }
  const Vec3 t = angle->computet(phi), n = angle->computen(phi), b = angle->computeb(phi);
  const SqrMat3 tq = angle->computetq(phi), nq = angle->computenq(phi), bq = angle->computebq(phi);
  const Vec3 tdot = tq * phid;

  const double half = 0.5 * rho * A * l0;
  for (int i = 0; i < 3; ++i) {
    // Assigns rather than adds, which clears the result of the previous call; it has to come
    // before the first add. Each node carries half the weight.
    h(i) = h(6 + i) = half * g(i);
    h(3 + i) = 0;
  }
  // A force f·[−e; w; e] on the two nodes and the angles.
  auto add = [&](double f, const Vec3 &e, const Vec3 &w) {
    for (int i = 0; i < 3; ++i) {
      // The nodes receive opposite forces, so the segment exerts no net force. For a stretched
      // segment with E·A = 100, l0 = 2 and t·Δr = 2.1, f is −100·0.1/2 = −5: the first node gets
      // +5·t and the second −5·t, which pulls them together.
      h(i) -= f * e(i);
      h(3 + i) += f * w(i);
      h(6 + i) += f * e(i);
    }
  };
  // Stiffness: −∂/∂q of the elastic energy.
  add(-E * A * (scalarProduct(t, dr) - l0) / l0, t, tq.T() * dr);
  add(-kn * G * A * scalarProduct(n, dr) / l0, n, nq.T() * dr);
  add(-kb * G * A * scalarProduct(b, dr) / l0, b, bq.T() * dr);
  // Damping: −∂/∂u of l0·Σ d·ε̇², ε̇ = e·Δṙ/l0 − e·ṫ (the angle part through t_q for all three).
  const Vec3 *directors[3] = {&t, &n, &b};
  // The coefficients must stand in the same order as the directors above, since the loop pairs
  // them by index.
  const double d[3] = {dt, dn, db};
  for (int k = 0; k < 3; ++k) {
    if (d[k] == 0) continue;
    const Vec3 &e = *directors[k];
    const double rate = scalarProduct(e, dv) / l0 - scalarProduct(e, tdot);
    Vec3 w = tq.T() * e;
    for (int i = 0; i < 3; ++i) w(i) *= -l0;
    // The l0 in front of the dissipation cancels the 1/l0 of ∂ε̇/∂(Δṙ) for the nodes, but not for
    // the angles; that is why w was scaled by −l0 while e was not.
    add(-2 * d[k] * rate, e, w);
  }
  // Rotary inertia: ∂T/∂φ − Ṁ·φ̇ with T = ½·ρ·l0·φ̇ᵀ·Θ(β, γ)·φ̇.
  const Inertia I = inertia(It, In, Ib, phi(1), phi(2));
  const double c = rho * l0;
  const Vec3 Tb = symTimes(I.byBeta, phid), Tg = symTimes(I.byGamma, phid);
  // Θ varies with β and γ alone, so ∂T/∂φ has entries at 4 and 5 but none at 3. The loop below
  // then subtracts Ṁ·φ̇, with Θ̇ = Θ_β·β̇ + Θ_γ·γ̇.
  h(4) += 0.5 * c * scalarProduct(phid, Tb);
  h(5) += 0.5 * c * scalarProduct(phid, Tg);
  for (int i = 0; i < 3; ++i) h(3 + i) -= c * (Tb(i) * phid(1) + Tg(i) * phid(2));
}

void FiniteElement1s33CosseratTranslation::computedhdz(const Vec &, const Vec &) {
  notImplemented("FiniteElement1s33CosseratTranslation::computedhdz");
}

double FiniteElement1s33CosseratTranslation::computeKineticEnergy(const Vec &q, const Vec &u) {
  Vec3 v1, v2, phid;
  for (int i = 0; i < 3; ++i) {
    v1(i) = u(i);
    v2(i) = u(6 + i);
    phid(i) = u(3 + i);
  }
  const Inertia I = inertia(It, In, Ib, q(4), q(5));
  const double n1 = talvix::nrm2(v1), n2 = talvix::nrm2(v2);
  // The 0.25 is the ½ of the kinetic energy times the half mass at each node: with ρ·A·l0 = 2 and
  // both nodes at speed 3, the first term is 0.25·2·18 = 9.
  return 0.25 * rho * A * l0 * (n1 * n1 + n2 * n2) + 0.5 * rho * l0 * scalarProduct(phid, symTimes(I.value, phid));
}

double FiniteElement1s33CosseratTranslation::computeGravitationalEnergy(const Vec &q) {
  double V = 0;
  for (int i = 0; i < 3; ++i) V += g(i) * (q(i) + q(6 + i));
  return -0.5 * rho * A * l0 * V;
}

double FiniteElement1s33CosseratTranslation::computeElasticEnergy(const Vec &q) {
  Vec3 phi, dr;
  for (int i = 0; i < 3; ++i) {
    phi(i) = q(3 + i);
    dr(i) = q(6 + i) - q(i);
  }
  const double et = scalarProduct(angle->computet(phi), dr) - l0, en = scalarProduct(angle->computen(phi), dr),
               eb = scalarProduct(angle->computeb(phi), dr);
  // et, en and eb are lengths, that is strains times l0, which is why the sum is divided by l0 and
  // not multiplied by it. A segment with Δr = l0·t stores no energy.
  return 0.5 / l0 * (E * A * et * et + kn * G * A * en * en + kb * G * A * eb * eb);
}

const Vec &FiniteElement1s33CosseratTranslation::computeStateTranslation(const Vec &q, const Vec &u, double s) {
  const double w = s / l0;
  for (int i = 0; i < 3; ++i) {
    // Positions and velocities vary linearly between the nodes, so s = l0/4 takes a quarter of the
    // difference; s is not clamped, and values outside [0, l0] extrapolate. Angles and their rates
    // are constant over the segment. The returned reference is to the member X, which the next
    // call overwrites.
    X(i) = q(i) + w * (q(6 + i) - q(i));
    X(3 + i) = q(3 + i);
    X(6 + i) = u(i) + w * (u(6 + i) - u(i));
    X(9 + i) = u(3 + i);
  }
  return X;
}

Vec3 FiniteElement1s33CosseratTranslation::getPosition(const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratTranslation::computePosition", "!");
}
SqrMat3 FiniteElement1s33CosseratTranslation::getOrientation(const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratTranslation::computeOrientation", "!");
}
Vec3 FiniteElement1s33CosseratTranslation::getVelocity(const Vec &, const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratTranslation::computeVelocity", "!");
}
Vec3 FiniteElement1s33CosseratTranslation::getAngularVelocity(const Vec &, const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratTranslation::computeAngularVelocity", "!");
}
Mat FiniteElement1s33CosseratTranslation::computeJXqG(const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratTranslation::computeJXqG", "!");
}

} // namespace JorvakFlexibleBody
