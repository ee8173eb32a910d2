/*
 * Computes the bending and torsion moments between two neighbouring rod segments from the mean and
 * the difference of their Cardan angles. meanAndSlope feeds both curvatures, from which the energy
 * is formed, and computeh, which holds the hand-derived gradient of that energy, so a change to
 * one must be carried into the other. The directors and their derivatives come from the shared
 * angle object, which is dereferenced without a check and must not be null.
 */
#include "modules/flexiblebody/rods/finite_element_1s33_cosserat_rotation.h"

#include <cmath>
#include <stdexcept>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::scalarProduct;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

namespace {

// The mean triple and the angle derivative along the segment pair.
void meanAndSlope(const Vec &q, double l0, Vec3 &mean, Vec3 &slope) {
  for (int i = 0; i < 3; ++i) {
    // The angles are averaged as plain numbers, so both segments must count turns alike: 3.1 and
    // −3.1 average to 0, not to a value near π. The node position q(3 … 5) is not read.
    mean(i) = 0.5 * (q(i) + q(6 + i));
    slope(i) = (q(6 + i) - q(i)) / l0;
  }
}

} // namespace

FiniteElement1s33CosseratRotation::FiniteElement1s33CosseratRotation(double l0_, double E_, double G_, double In_,
                                                                     double Ib_, double It_,
                                                                     std::shared_ptr<Cardan> angle_)
    : l0(l0_), E(E_), G(G_), In(In_), Ib(Ib_), It(It_), h(9), angle(std::move(angle_)) {}

FiniteElement1s33CosseratRotation::~FiniteElement1s33CosseratRotation() = default;

void FiniteElement1s33CosseratRotation::setCurlRadius(double Rn, double Rb) {
  // The sign of the radius is kept, and 0.5 gives a curvature of 2. A skipped radius leaves the
  // value of an earlier call in force, so passing 0 does not straighten an element that was curled
  // before.
  if (std::fabs(Rn) > Jorvak::epsroot) kappan0 = 1 / Rn;
  if (std::fabs(Rb) > Jorvak::epsroot) kappab0 = 1 / Rb;
}

FiniteElement1s33CosseratRotation::Curvatures FiniteElement1s33CosseratRotation::curvatures(const Vec &q) const {
  Vec3 mean, slope;
  meanAndSlope(q, l0, mean, slope);
  const Vec3 t = angle->computet(mean), n = angle->computen(mean), b = angle->computeb(mean);
  // The braces fill the struct in its declared order t, n, b.
  return {scalarProduct(b, angle->computenq(mean) * slope), scalarProduct(t, angle->computebq(mean) * slope),
          scalarProduct(n, angle->computetq(mean) * slope)};
}

double FiniteElement1s33CosseratRotation::computeElasticEnergy(const Vec &q) {
  const Curvatures k = curvatures(q);
  return 0.5 * l0 *
         (E * In * (k.n - kappan0) * (k.n - kappan0) + G * It * k.t * k.t + E * Ib * (k.b - kappab0) * (k.b - kappab0));
}

void FiniteElement1s33CosseratRotation::computeh(const Vec &q, const Vec &) {
  Vec3 mean, slope;
  meanAndSlope(q, l0, mean, slope);
  const Vec3 t = angle->computet(mean), n = angle->computen(mean), b = angle->computeb(mean);
  const SqrMat3 tq = angle->computetq(mean), nq = angle->computenq(mean), bq = angle->computebq(mean);
  // The slope stands in for the angle rate, so these are the changes of t_q, n_q and b_q along φ'.
  // Because second derivatives are symmetric, they also serve in the derivative of f_q·φ' by the
  // mean angles.
  const SqrMat3 tqt = angle->computetqt(mean, slope), nqt = angle->computenqt(mean, slope),
                bqt = angle->computebqt(mean, slope);
  for (int i = 0; i < 9; ++i) h(i) = 0;
  // κ = eᵀ·(f_q·φ'): ∂κ/∂φ_{a,b} = ½·(e_qᵀ·f_q·φ' + f_qtᵀ·e) ∓ f_qᵀ·e/l0; each adds
  // −l0·m·∂κ/∂q with its moment m = stiffness·(κ − offset).
  auto add = [&](const Vec3 &e, const SqrMat3 &eq, const SqrMat3 &fq, const SqrMat3 &fqt, double stiffness,
                 double offset) {
    const Vec3 fqSlope = fq * slope;
    const double kappa = scalarProduct(e, fqSlope);
    const Vec3 common = eq.T() * fqSlope, rate = fqt.T() * e, across = fq.T() * e;
    const double w = -l0 * stiffness * (kappa - offset);
    for (int i = 0; i < 3; ++i) {
      // Either end moves the mean by half its own change, so mid is the same for both; the slope
      // changes by −1/l0 for the first end and +1/l0 for the second, hence the opposite signs of
      // across.
      const double mid = 0.5 * (common(i) + rate(i));
      h(i) += w * (mid - across(i) / l0);
      h(6 + i) += w * (mid + across(i) / l0);
    }
  };
  // The pairs (b, n), (t, b) and (n, t) must match those in curvatures, or h would no longer be
  // the gradient of the elastic energy.
  add(b, bq, nq, nqt, G * It, 0);  // torsion has no offset
  add(t, tq, bq, bqt, E * In, kappan0);
  add(n, nq, tq, tqt, E * Ib, kappab0);
}

const talvix::SymMat &FiniteElement1s33CosseratRotation::getM() const {
  notImplemented("FiniteElement1s33CosseratRotation::getM");
}
void FiniteElement1s33CosseratRotation::computeM(const Vec &) {
  notImplemented("FiniteElement1s33CosseratRotation::computeM");
}
void FiniteElement1s33CosseratRotation::computedhdz(const Vec &, const Vec &) {
  notImplemented("FiniteElement1s33CosseratRotation::computedhdz");
}
double FiniteElement1s33CosseratRotation::computeKineticEnergy(const Vec &, const Vec &) {
  notImplemented("FiniteElement1s33CosseratRotation::computeKineticEnergy");
}
double FiniteElement1s33CosseratRotation::computeGravitationalEnergy(const Vec &) {
  notImplemented("FiniteElement1s33CosseratRotation::computeGravitationalEnergy");
}
Vec3 FiniteElement1s33CosseratRotation::getPosition(const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratRotation::getPosition", "!");
}
SqrMat3 FiniteElement1s33CosseratRotation::getOrientation(const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratRotation::getOrientation", "!");
}
Vec3 FiniteElement1s33CosseratRotation::getVelocity(const Vec &, const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratRotation::getVelocity", "!");
}
Vec3 FiniteElement1s33CosseratRotation::getAngularVelocity(const Vec &, const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratRotation::getAngularVelocity", "!");
}
Mat FiniteElement1s33CosseratRotation::computeJXqG(const Vec &, double) {
  notImplemented("FiniteElement1s33CosseratRotation::computeJXqG", "!");
}

} // namespace JorvakFlexibleBody
