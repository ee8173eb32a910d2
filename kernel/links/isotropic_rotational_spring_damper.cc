/*
 * Turns the relative orientation and angular velocity of two frames into two scalar moments with
 * their own directions. Column 0 of DM and lambdaM(0) belong to the elastic part, column 1 and
 * lambdaM(1) to the dissipative part. Angle, speed, directions and moments are each brought up to
 * date on demand, and each update clears its own flag.
 */
#include "kernel/links/isotropic_rotational_spring_damper.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/links/owned_element.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, IsotropicRotationalSpringDamper)

IsotropicRotationalSpringDamper::IsotropicRotationalSpringDamper(const std::string &name) : FixedFrameLink(name) {
  // No forces and two moments; the column order used in updateForceDirections and updatelaM relies
  // on this count.
  nF = 0;
  nM = 2;
}

IsotropicRotationalSpringDamper::~IsotropicRotationalSpringDamper() {
  delete elasticMoment;
  delete dissipativeMoment;
}

void IsotropicRotationalSpringDamper::setElasticMomentFunction(MomentFunction *f) {
  LinkDetail::install(elasticMoment, f, this, "ElasticMoment");
}

void IsotropicRotationalSpringDamper::setDissipativeMomentFunction(MomentFunction *f) {
  LinkDetail::install(dissipativeMoment, f, this, "DissipativeMoment");
}

void IsotropicRotationalSpringDamper::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  FixedFrameLink::setDynamicSystemSolver(sys);
  LinkDetail::handOn(elasticMoment, sys);
  LinkDetail::handOn(dissipativeMoment, sys);
}

void IsotropicRotationalSpringDamper::initializeUsingXML(xercesc::DOMElement *element) {
  FixedFrameLink::initializeUsingXML(element);
  setElasticMomentFunction(LinkDetail::createRequired<MomentFunction>(element, "elasticMomentFunction"));
  setDissipativeMomentFunction(LinkDetail::createRequired<MomentFunction>(element, "dissipativeMomentFunction"));
}

void IsotropicRotationalSpringDamper::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (!elasticMoment) throwError("No elastic moment function is given!");
    if (!dissipativeMoment) throwError("No dissipative moment function is given!");
  }
  FixedFrameLink::init(stage, config);
  if (elasticMoment) elasticMoment->init(stage, config);
  if (dissipativeMoment) dissipativeMoment->init(stage, config);
}

// The angle of the relative rotation from the trace, clamped against rounding.
void IsotropicRotationalSpringDamper::updateGeneralizedPositions() {
  const SqrMat3 &A = evalGlobalRelativeOrientation();
  // The trace of a rotation by φ is 1 + 2cos φ: 90° about z has trace 1, so c = 0 and φ = π/2.
  // Rounding can push c slightly past 1, where acos would give NaN.
  double c = (A(0, 0) + A(1, 1) + A(2, 2) - 1) / 2;
  c = c >= 1 ? 1 : c < -1 ? -1 : c;
  rrel(0) = std::acos(c);
  updrrel = false;
}

void IsotropicRotationalSpringDamper::updateForceDirections() {
  const double phi = evalGeneralizedRelativePosition()(0);
  const SqrMat3 &A = evalGlobalRelativeOrientation();
  if (std::abs(phi) > 1e-13) {
    // The axis comes from the skew part of A. For 90° about z, A(1,0) = 1 and A(0,1) = -1, so s =
    // 0.5 gives (0, 0, 1). The threshold keeps sin(0) out of the divisor.
    const double s = 0.5 / std::sin(phi);
    direction(0) = (A(2, 1) - A(1, 2)) * s;
    direction(1) = (A(0, 2) - A(2, 0)) * s;
    direction(2) = (A(1, 0) - A(0, 1)) * s;
  } else
    direction.init(0);
  const SqrMat3 &A1 = frame[0]->evalOrientation();
  // The axis is in the coordinates of frame[0] and is turned into world coordinates here.
  for (int r = 0; r < 3; ++r)
    DM(r, 0) = A1(r, 0) * direction(0) + A1(r, 1) * direction(1) + A1(r, 2) * direction(2);
  const Vec3 &w = evalGlobalRelativeAngularVelocity();
  const double speed = std::sqrt(w(0) * w(0) + w(1) * w(1) + w(2) * w(2));
  // The direction is built from w itself, not from vrel, because vrel is computed from this
  // column.
  for (int r = 0; r < 3; ++r) DM(r, 1) = speed > 1e-13 ? w(r) / speed : 0;
  updDF = false;
}

void IsotropicRotationalSpringDamper::updateGeneralizedVelocities() {
  const Vec3 &w = evalGlobalRelativeAngularVelocity();
  const Mat3xV &D = evalGlobalMomentDirection();
  // Projecting w on its own unit vector gives its length: w = (0, 3, 4) has direction (0, 0.6,
  // 0.8) and yields 5.
  vrel(0) = w(0) * D(0, 1) + w(1) * D(1, 1) + w(2) * D(2, 1);
  updvrel = false;
}

void IsotropicRotationalSpringDamper::updatelaM() {
  lambdaM(0) = -(*elasticMoment)(evalGeneralizedRelativePosition()(0));
  lambdaM(1) = -(*dissipativeMoment)(evalGeneralizedRelativeVelocity()(0));
  updlaM = false;
}

} // namespace Jorvak
