/*
 * Computes dry friction along one tangential direction. The functions in planar_friction hold the
 * mathematics for a given coefficient and limit the friction force to mu times the size of the
 * normal force. The force laws obtain the coefficient from the slip speed they are handed, the
 * impact laws from |gdn|, and both forward to these functions. The Coulomb classes supply a stored
 * number, the Stribeck classes a function that also has to receive the init stages.
 */
#include "kernel/laws/planar_friction.h"
#include <cmath>
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/numerics/root_finders.h"
#include "kernel/utils/utils.h"

using talvix::Mat;
using talvix::SqrMat;
using talvix::Vec;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarCoulombFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarCoulombImpact)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarStribeckFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarStribeckImpact)

namespace planar_friction {

// The trial force la - r*gdn and the bound mu*|laN| are the same two quantities that diff
// compares, so the two functions must be changed together.
Vec project(const Vec &la, const Vec &gdn, double mu, double laN, double r) {
  return Vec{proxCT2D(la(0) - r * gdn(0), mu * std::fabs(laN))};
}

// Takes the force that makes G*la + gdn zero and cuts it off at the friction bound. G(0,0) must
// not be zero. With G = 2, gdn = -6, mu = 0.5 and laN = 4, u is 3 and b is 2, so the result is 2
// and some slip remains.
Vec solve(const SqrMat &G, const Vec &gdn, double mu, double laN) {
  const double b = mu * std::fabs(laN), u = -gdn(0) / G(0, 0);
  if (std::fabs(u) <= b)
    return Vec{u};
  return Vec{u >= b ? b : -b};
}

// The columns are the derivatives by la, gdn and laN. Strictly inside the bound the force follows
// the trial value a; on or beyond it only the normal force still moves the result. Only entries
// that can be nonzero are written, so J has to start out as zero.
Mat diff(const Vec &la, const Vec &gdn, double mu, double laN, double r) {
  const double a = la(0) - r * gdn(0), b = mu * std::fabs(laN);
  Mat J(1, 3);
  if (b > std::fabs(a)) {
    J(0, 0) = 1;
    J(0, 1) = -r;
  } else
    J(0, 2) = mu * sign(a) * sign(laN);
  return J;
}

bool isFulfilled(const Vec &la, const Vec &gdn, double mu, double laN, double laTol, double gdTol) {
  const double b = mu * std::fabs(laN);
  // Slipping: the force must oppose the motion at its full size. For gdn = 3 and b = 2 this
  // accepts la = -2, within laTol.
  if (std::fabs(la(0) + sign(gdn(0)) * b) <= laTol)
    return true;
  // Sticking: any force up to the bound will do, provided gdn is zero within gdTol.
  return std::fabs(la(0)) <= b + laTol && std::fabs(gdn(0)) <= gdTol;
}

bool isSticking(const Vec &La, const Vec &gdn, double mu, double LaN, double LaTol, double gdTol) {
  return std::fabs(La(0)) <= mu * std::fabs(LaN) + LaTol && std::fabs(gdn(0)) <= gdTol;
}

}

namespace {
// The lower bound 0 keeps mu*|laN| a magnitude; with a negative one no force could pass the stick
// test in solve.
double readCoefficient(xercesc::DOMElement *element) {
  return readAtLeast(getRequiredChild(element, jorvakNamespace % "frictionCoefficient"), 0);
}
}

Vec PlanarFrictionForceLaw::project(const Vec &la, const Vec &gdn, double laN, double r, double slipSpeed) {
  return planar_friction::project(la, gdn, coefficient(slipSpeed), laN, r);
}
Mat PlanarFrictionForceLaw::diff(const Vec &la, const Vec &gdn, double laN, double r, double slipSpeed) {
  return planar_friction::diff(la, gdn, coefficient(slipSpeed), laN, r);
}
Vec PlanarFrictionForceLaw::solve(const SqrMat &G, const Vec &gdn, double laN, double slipSpeed) {
  return planar_friction::solve(G, gdn, coefficient(slipSpeed), laN);
}
bool PlanarFrictionForceLaw::isFulfilled(const Vec &la, const Vec &gdn, double laN, double laTol, double gdTol,
                                         double slipSpeed) {
  return planar_friction::isFulfilled(la, gdn, coefficient(slipSpeed), laN, laTol, gdTol);
}
Vec PlanarFrictionForceLaw::dlaTdlaN(const Vec &gd) { return Vec{-coefficient(std::fabs(gd(0))) * sign(gd(0))}; }
bool PlanarFrictionForceLaw::isSticking(const Vec &s, double sTol) { return std::fabs(s(0)) <= sTol; }

Vec PlanarFrictionImpactLaw::project(const Vec &La, const Vec &gdn, const Vec &, double LaN, double r) {
  return planar_friction::project(La, gdn, getFrictionCoefficient(std::fabs(gdn(0))), LaN, r);
}
Mat PlanarFrictionImpactLaw::diff(const Vec &La, const Vec &gdn, const Vec &, double LaN, double r) {
  return planar_friction::diff(La, gdn, getFrictionCoefficient(std::fabs(gdn(0))), LaN, r);
}
Vec PlanarFrictionImpactLaw::solve(const SqrMat &G, const Vec &gdn, const Vec &, double LaN) {
  return planar_friction::solve(G, gdn, getFrictionCoefficient(std::fabs(gdn(0))), LaN);
}
bool PlanarFrictionImpactLaw::isFulfilled(const Vec &La, const Vec &gdn, const Vec &, double LaN, double LaTol,
                                          double gdTol) {
  return planar_friction::isFulfilled(La, gdn, getFrictionCoefficient(std::fabs(gdn(0))), LaN, LaTol, gdTol);
}
bool PlanarFrictionImpactLaw::isSticking(const Vec &La, const Vec &gdn, const Vec &, double LaN, double LaTol,
                                         double gdTol) {
  return planar_friction::isSticking(La, gdn, getFrictionCoefficient(std::fabs(gdn(0))), LaN, LaTol, gdTol);
}

PlanarCoulombFriction::~PlanarCoulombFriction() = default;
void PlanarCoulombFriction::initializeUsingXML(xercesc::DOMElement *element) {
  PlanarFrictionForceLaw::initializeUsingXML(element);
  mu = readCoefficient(element);
}
// The new law gets the present value of mu, so a later setFrictionCoefficient here does not reach
// it. No pointer to it is kept, so the receiver has to take it over.
FrictionImpactLaw *PlanarCoulombFriction::createFrictionImpactLaw() const { return new PlanarCoulombImpact(mu); }

PlanarCoulombImpact::~PlanarCoulombImpact() = default;
void PlanarCoulombImpact::initializeUsingXML(xercesc::DOMElement *element) {
  PlanarFrictionImpactLaw::initializeUsingXML(element);
  mu = readCoefficient(element);
}

PlanarStribeckFriction::~PlanarStribeckFriction() = default;
void PlanarStribeckFriction::init(InitStage stage, const InitConfigSet &config) {
  PlanarFrictionForceLaw::init(stage, config);
  fmu.init(stage, config);
}
void PlanarStribeckFriction::initializeUsingXML(xercesc::DOMElement *element) {
  PlanarFrictionForceLaw::initializeUsingXML(element);
  fmu.initializeUsingXML(element);
}

PlanarStribeckImpact::~PlanarStribeckImpact() = default;
void PlanarStribeckImpact::init(InitStage stage, const InitConfigSet &config) {
  PlanarFrictionImpactLaw::init(stage, config);
  fmu.init(stage, config);
}
void PlanarStribeckImpact::initializeUsingXML(xercesc::DOMElement *element) {
  PlanarFrictionImpactLaw::initializeUsingXML(element);
  fmu.initializeUsingXML(element);
}

}
