/*
 * Evaluates the laws of the normal direction: a projection, its derivative, the solution for one
 * contact alone and a tolerance test. In each law diff differentiates the expression that project
 * evaluates, first by the force and then by gdn, so the two have to change together. A force law
 * creates its matching impact law on request. The unilateral impact law sends gdn through
 * correctedVelocity in all its operations, so restitution enters in one place.
 */
#include "kernel/laws/set_valued_normal_laws.h"
#include <cmath>
#include <sstream>
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/numerics/root_finders.h"

using talvix::Vec;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BilateralConstraint)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, UnilateralConstraint)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BilateralImpact)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, UnilateralNewtonImpact)

namespace {

// The complementarity test relaxed by the tolerances: separating without force, or closed
// with an admissible force.
bool unilateralFulfilled(double x, double gdn, double laTol, double gdTol) {
  // x is the force above its lower bound. With both tolerances 1e-8, x = 0 with gdn = 3 passes on
  // the left, x = 5 with gdn = 0 on the right, and x = 5 with gdn = 3 fails.
  return (gdn >= -gdTol && std::fabs(x) <= laTol) || (x >= -laTol && std::fabs(gdn) <= gdTol);
}

// The kink x = 0 counts as pressing, as it does in UnilateralConstraint::diff.
Vec unilateralDiff(double x, double r) { return x < 0 ? Vec{0, 0} : Vec{1, -r}; }

}

BilateralConstraint::~BilateralConstraint() = default;
// For r other than 0 the force reproduces itself exactly when gdn is 0, which is the locked
// condition.
double BilateralConstraint::project(double la, double gdn, double r, double) { return la - r * gdn; }
Vec BilateralConstraint::diff(double, double, double r, double) { return Vec{1, -r}; }
double BilateralConstraint::solve(double G, double gdn) { return -gdn / G; }
bool BilateralConstraint::isFulfilled(double, double gdn, double, double gdTol, double) {
  return std::fabs(gdn) <= gdTol;
}
GeneralizedImpactLaw *BilateralConstraint::createGeneralizedImpactLaw() const { return new BilateralImpact; }

UnilateralConstraint::~UnilateralConstraint() = default;
double UnilateralConstraint::project(double la, double gdn, double r, double laMin) {
  return proxCN(la - r * gdn, laMin);
}
Vec UnilateralConstraint::diff(double la, double gdn, double r, double laMin) {
  return laMin > la - r * gdn ? Vec{0, 0} : Vec{1, -r};
}
// A contact already separating needs no force; otherwise G·la + gdn = 0 is solved, so G must not
// be 0.
double UnilateralConstraint::solve(double G, double gdn) { return gdn >= 0 ? 0 : -gdn / G; }
bool UnilateralConstraint::isFulfilled(double la, double gdn, double laTol, double gdTol, double laMin) {
  return unilateralFulfilled(la - laMin, gdn, laTol, gdTol);
}
GeneralizedImpactLaw *UnilateralConstraint::createGeneralizedImpactLaw() const {
  // With epsilon 0 the fade has no effect; gd_limit matters once a restitution is set.
  return new UnilateralNewtonImpact(0, 0.01);
}

BilateralImpact::~BilateralImpact() = default;
double BilateralImpact::project(double La, double gdn, double, double r, double) { return La - r * gdn; }
Vec BilateralImpact::diff(double, double, double, double r, double) { return Vec{1, -r}; }
double BilateralImpact::solve(double G, double gdn, double) { return -gdn / G; }
bool BilateralImpact::isFulfilled(double, double gdn, double, double, double gdTol, double) {
  return std::fabs(gdn) <= gdTol;
}

UnilateralNewtonImpact::~UnilateralNewtonImpact() = default;

void UnilateralNewtonImpact::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedImpactLaw::initializeUsingXML(element);
  xercesc::DOMElement *e = getRequiredChild(element, jorvakNamespace % "restitutionCoefficient");
  // Above 1 an impact would add energy, below 0 the contact would not separate.
  epsilon = readWithin(e, 0, 1);
}

// Approach is negative gda. With epsilon 0.5 and v = 0.01, gda = -0.02 adds -0.01 to gdn, while
// gda = -0.0055, the middle of the fade, adds half of the full epsilon·gda.
double UnilateralNewtonImpact::correctedVelocity(double gdn, double gda) const {
  const double v = gd_limit * limitScale;
  if (gda <= -v)
    return gdn + epsilon * gda;
  // The cosine term runs from 2 at |gda| = v to 0 at 0.1·v, so both ends join the neighbouring
  // branches without a jump.
  if (gda < (-0.1) * v)
    return gdn + gda * (0.5 * epsilon) * (1 + std::cos(3.141592653589793 / (0.9 * v) * (std::fabs(gda) - v)));
  return gdn;
}

double UnilateralNewtonImpact::project(double La, double gdn, double gda, double r, double laMin) {
  return proxCN(La - r * correctedVelocity(gdn, gda), laMin);
}
Vec UnilateralNewtonImpact::diff(double La, double gdn, double gda, double r, double laMin) {
  return unilateralDiff((La - laMin) - r * correctedVelocity(gdn, gda), r);
}
double UnilateralNewtonImpact::solve(double G, double gdn, double gda) {
  // With G = 2, epsilon 0.5 and gdn = gda = -1, g is -1.5 and the impulse 0.75; the contact leaves
  // with -1 + 2·0.75 = 0.5, which is -epsilon·gda.
  const double g = correctedVelocity(gdn, gda);
  return g >= 0 ? 0 : -g / G;
}
// correctedVelocity has slope 1 in gdn, so its root is minus its value at gdn = 0.
double UnilateralNewtonImpact::velocityHeldClosed(double gda) const { return -correctedVelocity(0, gda); }
bool UnilateralNewtonImpact::isFulfilled(double La, double gdn, double gda, double LaTol, double gdTol,
                                         double laMin) {
  return unilateralFulfilled(La - laMin, correctedVelocity(gdn, gda), LaTol, gdTol);
}

}
