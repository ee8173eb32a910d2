/*
 * Computes the elastic moment and energy of a rotational spring between two angles, the first and
 * last of four coordinates. Both rest on the curvature difference (q(3) − q(0))/l0 − kappa0, so a
 * change to one formula has to be carried over to the other. computeh leaves its result in the
 * member h, which geth hands out.
 */
#include "modules/flexiblebody/rods/finite_element_1s21_cosserat_rotation.h"

#include <cmath>
#include <stdexcept>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

FiniteElement1s21CosseratRotation::FiniteElement1s21CosseratRotation(double l0_, double E_, double G_, double I1_)
    : l0(l0_), E(E_), G(G_), I1(I1_), h(4) {}

FiniteElement1s21CosseratRotation::~FiniteElement1s21CosseratRotation() = default;

void FiniteElement1s21CosseratRotation::setCurlRadius(double R) {
  // The guard keeps 1/R bounded. The sign carries over: R = −2 gives kappa0 = −0.5. A stored h
  // follows only at the next computeh.
  if (std::fabs(R) > Jorvak::epsroot) kappa0 = 1 / R;
}

// h is minus the gradient of computeElasticEnergy, and u plays no part. With E·I1 = 10, l0 = 0.5,
// an angle difference of 0.1 and kappa0 = 0, m is 10·0.2 = 2.
void FiniteElement1s21CosseratRotation::computeh(const Vec &q, const Vec &) {
  const double m = E * I1 * ((q(3) - q(0)) / l0 - kappa0);
  h(0) = m;
  h(3) = -m;
}

double FiniteElement1s21CosseratRotation::computeElasticEnergy(const Vec &q) {
  const double dk = (q(3) - q(0)) / l0 - kappa0;
  // The numbers used for computeh give 0.5·0.5·10·0.2² = 0.1.
  return 0.5 * l0 * E * I1 * dk * dk;
}

const talvix::SymMat &FiniteElement1s21CosseratRotation::getM() const {
  // This call must not return: getM is declared [[noreturn]] and has no matrix to hand back.
  notImplemented("FiniteElement1s21CosseratRotation::getM");
}
void FiniteElement1s21CosseratRotation::computeM(const Vec &) {
  notImplemented("FiniteElement1s21CosseratRotation::computeM");
}
void FiniteElement1s21CosseratRotation::computedhdz(const Vec &, const Vec &) {
  notImplemented("FiniteElement1s21CosseratRotation::computedhdz");
}
double FiniteElement1s21CosseratRotation::computeKineticEnergy(const Vec &, const Vec &) {
  notImplemented("FiniteElement1s21CosseratRotation::computeKineticEnergy");
}
double FiniteElement1s21CosseratRotation::computeGravitationalEnergy(const Vec &) {
  notImplemented("FiniteElement1s21CosseratRotation::computeGravitationalEnergy");
}
Vec3 FiniteElement1s21CosseratRotation::getPosition(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratRotation::getPosition): not implemented!");
}
SqrMat3 FiniteElement1s21CosseratRotation::getOrientation(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratRotation::getOrientation): not implemented!");
}
Vec3 FiniteElement1s21CosseratRotation::getVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratRotation::getVelocity): not implemented!");
}
Vec3 FiniteElement1s21CosseratRotation::getAngularVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratRotation::getAngularVelocity): not implemented!");
}
Mat FiniteElement1s21CosseratRotation::computeJXqG(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21CosseratRotation::computeJXqG): not implemented!");
}

} // namespace JorvakFlexibleBody
