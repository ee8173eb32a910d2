/*
 * Computes the mass matrix, forces and energies of a planar rod segment with two end nodes and one
 * angle, q = (x, y, angle, x, y). Stretch and shear come from projecting the node difference onto
 * the segment's tangent and normal, and half of the translational mass sits at each node. computeh
 * and the energy methods describe the same model, so their terms have to change together. Results
 * are kept in members that later calls overwrite.
 */
#include "modules/flexiblebody/rods/finite_element_1s21_cosserat_translation.h"
#include "modules/flexiblebody/not_implemented.h"

#include <cmath>
#include <stdexcept>

using talvix::Mat;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

FiniteElement1s21CosseratTranslation::FiniteElement1s21CosseratTranslation(double l0_, double rho_, double A_,
                                                                           double E_, double G_, double I1_,
                                                                           const Vec &g_)
    : l0(l0_), rho(rho_), A(A_), E(E_), G(G_), I1(I1_), g(g_), M(5), h(5), X(12) {}

FiniteElement1s21CosseratTranslation::~FiniteElement1s21CosseratTranslation() = default;

void FiniteElement1s21CosseratTranslation::initM() {
  // The matrix is diagonal and independent of q, so one call serves until the parameters change.
  // computeKineticEnergy uses the same masses: 0.25·rho·A·l0 is half of this value.
  const double half = 0.5 * rho * A * l0;
  for (int i : {0, 1, 3, 4}) M(i, i) = half;
  M(2, 2) = rho * l0 * I1;
}

void FiniteElement1s21CosseratTranslation::computeh(const Vec &q, const Vec &u) {
  const double c = std::cos(q(2)), s = std::sin(q(2));
  const double dx = q(3) - q(0), dy = q(4) - q(1), dvx = u(3) - u(0), dvy = u(4) - u(1);
  const double tDr = c * dx + s * dy, nDr = -s * dx + c * dy;
  const double tDv = c * dvx + s * dvy, nDv = -s * dvx + c * dvy;
  // (−t, Δr·n, t) for the axial force, (−n, −Δr·t, n) for the shear, (−t, 0, t) and (−n, −l0, n)
  // for the damping forces; h = weight − elastic − damping.
  const double fe = E * A * (tDr - l0) / l0, fg = G * kappa * A * nDr / l0;
  // The shear rate subtracts the segment's own rotation u(2), so a rigid rotation of an
  // unstretched, unsheared segment causes no damping.
  const double de = 2 * c0 * tDv / l0, dg = 2 * c1 * (nDv / l0 - u(2));
  const double half = 0.5 * rho * A * l0;
  const double tx = c, ty = s, nx = -s, ny = c;
  const double ax = fe * tx + fg * nx + de * tx + dg * nx, ay = fe * ty + fg * ny + de * ty + dg * ny;
  // The internal force enters the two nodes with opposite signs and cancels in their sum, leaving
  // the full weight. For fe = 10 at angle 0 the first node is pulled by +10 in x and the second by
  // −10, which shortens the segment.
  h(0) = half * g(0) + ax;
  h(1) = half * g(1) + ay;
  // Turning the angle changes tDr by nDr and nDr by −tDr, which gives the two elastic terms.
  // Weight adds no moment, as it acts at the nodes.
  h(2) = -(fe * nDr - fg * tDr - dg * l0);
  h(3) = half * g(0) - ax;
  h(4) = half * g(1) - ay;
}

void FiniteElement1s21CosseratTranslation::computedhdz(const Vec &, const Vec &) {
  notImplemented("FiniteElement1s21CosseratTranslation::computedhdz");
}

double FiniteElement1s21CosseratTranslation::computeKineticEnergy(const Vec &, const Vec &u) {
  const double v1 = std::hypot(u(0), u(1)), v2 = std::hypot(u(3), u(4));
  return 0.25 * rho * A * l0 * (v1 * v1 + v2 * v2) + 0.5 * rho * l0 * I1 * u(2) * u(2);
}

double FiniteElement1s21CosseratTranslation::computeGravitationalEnergy(const Vec &q) {
  // Zero level is the origin; the negative gradient gives the weight terms half·g in computeh.
  return -0.5 * rho * A * l0 * (g(0) * (q(0) + q(3)) + g(1) * (q(1) + q(4)));
}

double FiniteElement1s21CosseratTranslation::computeElasticEnergy(const Vec &q) {
  const double c = std::cos(q(2)), s = std::sin(q(2));
  const double dx = q(3) - q(0), dy = q(4) - q(1);
  const double tDr = c * dx + s * dy, nDr = -s * dx + c * dy;
  return (E * A * (tDr - l0) * (tDr - l0) + G * kappa * A * nDr * nDr) / (2 * l0);
}

const Vec &FiniteElement1s21CosseratTranslation::computeStateTranslation(const Vec &q, const Vec &u, double s) {
  // s counts from the first node: 0 gives that node and l0 the second. It isn't clamped, so values
  // outside extrapolate.
  const double w = s / l0;
  X(0) = q(0) + w * (q(3) - q(0));
  X(1) = q(1) + w * (q(4) - q(1));
  // The angle and its rate are constant along the segment, so they are copied without
  // interpolation. The returned reference points to the member X, and the next call overwrites it.
  X(5) = q(2);
  X(6) = u(0) + w * (u(3) - u(0));
  X(7) = u(1) + w * (u(4) - u(1));
  X(11) = u(2);
  return X;
}

Vec3 FiniteElement1s21CosseratTranslation::getPosition(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratTranslation::getPosition): not implemented!");
}
SqrMat3 FiniteElement1s21CosseratTranslation::getOrientation(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratTranslation::getOrientation): not implemented!");
}
Vec3 FiniteElement1s21CosseratTranslation::getVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratTranslation::getVelocity): not implemented!");
}
Vec3 FiniteElement1s21CosseratTranslation::getAngularVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratTranslation::getAngularVelocity): not implemented!");
}
Mat FiniteElement1s21CosseratTranslation::computeJXqG(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratTranslation::computeJXqG): not implemented!");
}

} // namespace JorvakFlexibleBody
