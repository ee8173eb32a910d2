/*
 * Computes friction in a tangential plane by projecting la - r·gdn onto a disc. The work is in the
 * free functions of spatial_friction, which take the coefficient as an argument; the force law and
 * the impact law store mu, read it from XML and forward to them. project, diff and isFulfilled
 * build the same radius mu·|laN|, so a change to one has to be carried to the others.
 */
#include "kernel/laws/spatial_coulomb_friction.h"
#include <cmath>
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/numerics/root_finders.h"
#include "matrix/linear_algebra.h"

using talvix::Mat;
using talvix::SqrMat;
using talvix::Vec;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpatialCoulombFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpatialCoulombImpact)

namespace spatial_friction {

// The radius uses |laN|, so the sign of the normal force does not matter. With mu = 0.5 and laN =
// -4 it is 2, and the argument (3, 4) of length 5 is shortened to (1.2, 1.6).
Vec project(const Vec &la, const Vec &gdn, double mu, double laN, double r) {
  return proxCT3D(Vec{la(0) - r * gdn(0), la(1) - r * gdn(1)}, mu * std::fabs(laN));
}

// Columns 0 and 1 hold the derivatives by la, columns 2 and 3 those by gdn, which are the former
// times -r.
Mat diff(const Vec &la, const Vec &gdn, double mu, double laN, double r) {
  const double x0 = la(0) - r * gdn(0), x1 = la(1) - r * gdn(1);
  const double n = std::sqrt(x0 * x0 + x1 * x1), b = mu * std::fabs(laN);
  Mat J(2, 5);
  // A disk of radius 0 at its centre (no normal force, no tangential force, no slip: a contact
  // at rest with nothing pushing it, as when it closes): the projection is 0 all around, its
  // derivative 0 (the slip direction the normal force would act along is undefined).
  if (n == 0 && b == 0) return J;
  // Strictly inside the disc the projection changes nothing and the radius has no influence, so
  // column 4 stays 0. The rim itself falls to the sliding case below. A zero n ends either here or
  // at the return above, so the divisions by n that follow have a nonzero divisor.
  if (b > n) {
    J(0, 0) = J(1, 1) = 1;
    J(0, 2) = J(1, 3) = -r;
    return J;
  }
  const double xx = x0 * x0 + x1 * x1, s = b / n;
  // Outside, only the direction of the argument counts, so the radial part is removed and the rest
  // scaled by b / n. For (3, 4) and b = 2 the rows are (0.256, -0.192) and (-0.192, 0.144), which
  // map (3, 4) itself to 0.
  const double P[2][2] = {{(1 - x0 * x0 / xx) * s, (-x0 * x1 / xx) * s}, {(-x1 * x0 / xx) * s, (1 - x1 * x1 / xx) * s}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      J(i, j) = P[i][j];
      J(i, 2 + j) = -r * P[i][j];
    }
  J(0, 4) = mu * x0 / n;
  J(1, 4) = mu * x1 / n;
  return J;
}

bool isFulfilled(const Vec &la, const Vec &gdn, double mu, double laN, double laTol, double gdTol) {
  const double b = mu * std::fabs(laN), ng = talvix::nrm2(gdn);
  // Without slip there is no direction; zeros keep the division out and reduce the sliding test
  // below to |la| <= laTol.
  const double e0 = ng != 0 ? gdn(0) / ng : 0, e1 = ng != 0 ? gdn(1) / ng : 0;
  // Sliding: la must be the full radius against the motion. With b = 2 and gdn = (0, 3), la = (0,
  // -2) passes.
  if (std::hypot(la(0) + b * e0, la(1) + b * e1) <= laTol)
    return true;
  return talvix::nrm2(la) <= b + laTol && ng <= gdTol;
}

}

namespace {
// Shared by both laws, so they demand the same child and the same lower bound 0; a negative
// coefficient would make the disc radius negative.
double readCoefficient(xercesc::DOMElement *element) {
  return readAtLeast(getRequiredChild(element, jorvakNamespace % "frictionCoefficient"), 0);
}
}

SpatialCoulombFriction::~SpatialCoulombFriction() = default;

void SpatialCoulombFriction::initializeUsingXML(xercesc::DOMElement *element) {
  FrictionForceLaw::initializeUsingXML(element);
  mu = readCoefficient(element);
}

Vec SpatialCoulombFriction::project(const Vec &la, const Vec &gdn, double laN, double r, double) {
  return spatial_friction::project(la, gdn, mu, laN, r);
}
Mat SpatialCoulombFriction::diff(const Vec &la, const Vec &gdn, double laN, double r, double) {
  return spatial_friction::diff(la, gdn, mu, laN, r);
}
Vec SpatialCoulombFriction::solve(const SqrMat &, const Vec &, double, double) {
  throwError("(SpatialCoulombFriction::solve): Not implemented!");
}
bool SpatialCoulombFriction::isFulfilled(const Vec &la, const Vec &gdn, double laN, double laTol, double gdTol,
                                         double) {
  return spatial_friction::isFulfilled(la, gdn, mu, laN, laTol, gdTol);
}
Vec SpatialCoulombFriction::dlaTdlaN(const Vec &gd) {
  const double n = talvix::nrm2(gd);
  if (n == 0)
    return Vec(2);
  return Vec{-mu * gd(0) / n, -mu * gd(1) / n};
}
bool SpatialCoulombFriction::isSticking(const Vec &s, double sTol) { return talvix::nrm2(s) <= sTol; }
// The impact law gets the present mu by value; a later setFrictionCoefficient here does not reach
// it.
FrictionImpactLaw *SpatialCoulombFriction::createFrictionImpactLaw() const { return new SpatialCoulombImpact(mu); }

SpatialCoulombImpact::~SpatialCoulombImpact() = default;

void SpatialCoulombImpact::initializeUsingXML(xercesc::DOMElement *element) {
  FrictionImpactLaw::initializeUsingXML(element);
  mu = readCoefficient(element);
}

// The velocity before the impact is ignored: there is no tangential restitution.
Vec SpatialCoulombImpact::project(const Vec &La, const Vec &gdn, const Vec &, double LaN, double r) {
  return spatial_friction::project(La, gdn, mu, LaN, r);
}
Mat SpatialCoulombImpact::diff(const Vec &La, const Vec &gdn, const Vec &, double LaN, double r) {
  return spatial_friction::diff(La, gdn, mu, LaN, r);
}
Vec SpatialCoulombImpact::solve(const SqrMat &, const Vec &, const Vec &, double) {
  throwError("(SpatialCoulombImpact::solve): Not implemented!");
}
bool SpatialCoulombImpact::isFulfilled(const Vec &La, const Vec &gdn, const Vec &, double LaN, double LaTol,
                                       double gdTol) {
  return spatial_friction::isFulfilled(La, gdn, mu, LaN, LaTol, gdTol);
}
bool SpatialCoulombImpact::isSticking(const Vec &La, const Vec &gdn, const Vec &, double LaN, double LaTol,
                                      double gdTol) {
  // Unlike the force law's test, this one also asks that the impulse lies in the disc, widened by
  // LaTol.
  return talvix::nrm2(La) <= mu * std::fabs(LaN) + LaTol && talvix::nrm2(gdn) <= gdTol;
}

}
