/*
 * Looks up the friction coefficient for each call and hands it to the disc functions of
 * spatial_friction. The force law evaluates fmu at the slipSpeed it is given, because its gdn need
 * not be a velocity; the impact law evaluates it at |gdn|. A law without a function throws as soon
 * as the coefficient is needed, and also at init.
 */
#include "kernel/laws/spatial_stribeck_friction.h"
#include <cmath>
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "matrix/linear_algebra.h"

using talvix::Mat;
using talvix::SqrMat;
using talvix::Vec;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpatialStribeckFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpatialStribeckImpact)

SpatialStribeckFriction::~SpatialStribeckFriction() = default;

// The function goes through the same stages as the law, after the base class.
void SpatialStribeckFriction::init(InitStage stage, const InitConfigSet &config) {
  FrictionForceLaw::init(stage, config);
  fmu.init(stage, config);
}
void SpatialStribeckFriction::initializeUsingXML(xercesc::DOMElement *element) {
  FrictionForceLaw::initializeUsingXML(element);
  fmu.initializeUsingXML(element);
}
Vec SpatialStribeckFriction::project(const Vec &la, const Vec &gdn, double laN, double r, double slipSpeed) {
  return spatial_friction::project(la, gdn, fmu(slipSpeed), laN, r);
}
// slipSpeed is an argument of its own, so the coefficient is constant with respect to la and gdn.
Mat SpatialStribeckFriction::diff(const Vec &la, const Vec &gdn, double laN, double r, double slipSpeed) {
  return spatial_friction::diff(la, gdn, fmu(slipSpeed), laN, r);
}
Vec SpatialStribeckFriction::solve(const SqrMat &, const Vec &, double, double) {
  throwError("(SpatialStribeckFriction::solve): Not implemented!");
}
bool SpatialStribeckFriction::isFulfilled(const Vec &la, const Vec &gdn, double laN, double laTol, double gdTol,
                                          double slipSpeed) {
  return spatial_friction::isFulfilled(la, gdn, fmu(slipSpeed), laN, laTol, gdTol);
}
// Here gd is the slip velocity itself, so its length selects the coefficient. The test for 0 comes
// before fmu is called, so a contact at rest gets its zero vector without an evaluation.
Vec SpatialStribeckFriction::dlaTdlaN(const Vec &gd) {
  const double n = talvix::nrm2(gd);
  if (n == 0)
    return Vec(2);
  const double mu = fmu(n);
  return Vec{-mu * gd(0) / n, -mu * gd(1) / n};
}
bool SpatialStribeckFriction::isSticking(const Vec &s, double sTol) { return talvix::nrm2(s) <= sTol; }

SpatialStribeckImpact::~SpatialStribeckImpact() = default;

void SpatialStribeckImpact::init(InitStage stage, const InitConfigSet &config) {
  FrictionImpactLaw::init(stage, config);
  fmu.init(stage, config);
}
void SpatialStribeckImpact::initializeUsingXML(xercesc::DOMElement *element) {
  FrictionImpactLaw::initializeUsingXML(element);
  fmu.initializeUsingXML(element);
}
// The speed after the impact sets the coefficient: gdn = (3, 4) uses fmu(5). The velocity before
// the impact is not used.
Vec SpatialStribeckImpact::project(const Vec &La, const Vec &gdn, const Vec &, double LaN, double r) {
  return spatial_friction::project(La, gdn, fmu(talvix::nrm2(gdn)), LaN, r);
}
Mat SpatialStribeckImpact::diff(const Vec &La, const Vec &gdn, const Vec &, double LaN, double r) {
  return spatial_friction::diff(La, gdn, fmu(talvix::nrm2(gdn)), LaN, r);
}
Vec SpatialStribeckImpact::solve(const SqrMat &, const Vec &, const Vec &, double) {
  throwError("(SpatialStribeckImpact::solve): Not implemented!");
}
// The coefficient is taken at the same speed as in project, so a projected impulse is tested
// against the disc it was projected onto.
bool SpatialStribeckImpact::isFulfilled(const Vec &La, const Vec &gdn, const Vec &, double LaN, double LaTol,
                                        double gdTol) {
  return spatial_friction::isFulfilled(La, gdn, fmu(talvix::nrm2(gdn)), LaN, LaTol, gdTol);
}
bool SpatialStribeckImpact::isSticking(const Vec &La, const Vec &gdn, const Vec &, double LaN, double LaTol,
                                       double gdTol) {
  // A true result implies |gdn| <= gdTol, so the coefficient that decides is one close to rest.
  return talvix::nrm2(La) <= fmu(talvix::nrm2(gdn)) * std::fabs(LaN) + LaTol && talvix::nrm2(gdn) <= gdTol;
}

}
