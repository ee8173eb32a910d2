/*
 * Gets contact and friction forces by calling a supplied function of the motion instead of solving
 * for them. The function arrives by constructor, setter or XML, and all three ways end in the
 * setter, which installs it with the law as parent. It must be in place before the first init
 * stage, since init checks for it and then hands the stage on.
 */
#include "kernel/laws/regularized_laws.h"
#include <cmath>
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/xml_util.h"
#include "matrix/linear_algebra.h"

using talvix::Vec;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RegularizedBilateralConstraint)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RegularizedUnilateralConstraint)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RegularizedPlanarFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RegularizedSpatialFriction)

namespace {

// The function of signature F made of the first element child of the law's required child.
template<class F>
F *readFunction(xercesc::DOMElement *element, const char *childName) {
  xercesc::DOMElement *child = getRequiredChild(element, jorvakNamespace % childName);
  return ObjectFactory::createAndInit<F>(child->getFirstElementChild());
}

}

// The member initializer has already set forceFunc to nullptr when this body runs, so install
// finds a defined pointer. The destructor deletes the function, so f must come from new and must
// not be given to a second law.
RegularizedConstraint::RegularizedConstraint(Function<double(double, double)> *f) { setForceFunction(f); }
RegularizedConstraint::~RegularizedConstraint() { delete forceFunc; }

void RegularizedConstraint::setForceFunction(Function<double(double, double)> *f) { install(forceFunc, f, this); }

void RegularizedConstraint::init(InitStage stage, const InitConfigSet &config) {
  GeneralizedForceLaw::init(stage, config);
  if (!forceFunc)
    throwError("(RegularizedConstraint::init): no force function given.");
  forceFunc->init(stage, config);
}

void RegularizedConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedForceLaw::initializeUsingXML(element);
  setForceFunction(readFunction<Function<double(double, double)>>(element, "forceFunction"));
}

double RegularizedConstraint::operator()(double g, double gd) {
  // The test in init is not enough: a law may be evaluated without init, or lose its function
  // later through setForceFunction(nullptr).
  if (!forceFunc)
    throwError("(RegularizedConstraint::operator()): no force function given.");
  return (*forceFunc)(g, gd);
}

RegularizedFriction::RegularizedFriction(Function<Vec(Vec, double)> *f) { setFrictionForceFunction(f); }
RegularizedFriction::~RegularizedFriction() { delete frictionForceFunc; }

void RegularizedFriction::setFrictionForceFunction(Function<Vec(Vec, double)> *f) {
  install(frictionForceFunc, f, this);
}

void RegularizedFriction::init(InitStage stage, const InitConfigSet &config) {
  FrictionForceLaw::init(stage, config);
  if (!frictionForceFunc)
    throwError("(RegularizedFriction::init): no friction force function given.");
  frictionForceFunc->init(stage, config);
}

void RegularizedFriction::initializeUsingXML(xercesc::DOMElement *element) {
  FrictionForceLaw::initializeUsingXML(element);
  setFrictionForceFunction(readFunction<Function<Vec(Vec, double)>>(element, "frictionForceFunction"));
}

Vec RegularizedFriction::operator()(const Vec &gd, double laN) {
  if (!frictionForceFunc)
    throwError("(RegularizedFriction::operator()): no friction force function given.");
  return (*frictionForceFunc)(gd, laN);
}

Vec RegularizedFriction::dlaTdlaN(const Vec &gd) {
  if (!frictionForceFunc)
    throwError("(RegularizedFriction::dlaTdlaN): no friction force function given.");
  // Taking the slope at normal force 1 is exact for a force proportional to laN, whose slope is
  // the same everywhere. For a force growing with laN squared, c*laN*laN, it gives 2*c whatever
  // the actual load.
  return frictionForceFunc->parDer2(gd, 1.0);
}

bool RegularizedPlanarFriction::isSticking(const Vec &s, double sTol) { return std::fabs(s(0)) <= sTol; }

// The length of the whole vector counts, not each component: s = (3, 4) has length 5 and does not
// stick at sTol = 4.5, though both components are below it.
bool RegularizedSpatialFriction::isSticking(const Vec &s, double sTol) { return talvix::nrm2(s) <= sTol; }

}
