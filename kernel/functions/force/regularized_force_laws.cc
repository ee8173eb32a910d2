/*
 * Evaluates friction and linear elastic laws and reads the parameters of these and the penalty
 * constraints from XML. Both friction laws share one kernel that scales the sliding velocity into
 * a force against it, differing only in how they obtain the coefficient. Their derivative with
 * respect to the normal force reuses that kernel. The Stribeck and elastic laws also need init
 * before evaluation, to verify the friction function or to complete the damping matrix.
 */
#include "kernel/functions/force/regularized_force_laws.h"
#include <cmath>
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/functions/function_utils.h"
#include "matrix/to_string.h"
#include "kernel/core/owned.h"

using namespace std;
using talvix::Vec;
using talvix::VecV;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearRegularizedUnilateralConstraint)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearRegularizedBilateralConstraint)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearRegularizedCoulombFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearRegularizedStribeckFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearElasticFunction)

LinearRegularizedUnilateralConstraint::~LinearRegularizedUnilateralConstraint() = default;
LinearRegularizedBilateralConstraint::~LinearRegularizedBilateralConstraint() = default;
LinearRegularizedCoulombFriction::~LinearRegularizedCoulombFriction() = default;
LinearRegularizedStribeckFriction::~LinearRegularizedStribeckFriction() = default;
LinearElasticFunction::~LinearElasticFunction() = default;

namespace {
// A coefficient of a law: not negative, and finite (an infinite one makes every force so).
double finiteCoefficient(xercesc::DOMElement *element, const char *name) {
  xercesc::DOMElement *e = requiredChild(element, name);
  const double value = readAtLeast(e, 0);
  // Zero passes both checks and simply switches the term off.
  requireFinite(e, value);
  return value;
}
} // namespace

void LinearRegularizedUnilateralConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  Function<double(double, double)>::initializeUsingXML(element);
  c = finiteCoefficient(element, "stiffnessCoefficient");
  d = finiteCoefficient(element, "dampingCoefficient");
}

void LinearRegularizedBilateralConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  Function<double(double, double)>::initializeUsingXML(element);
  c = finiteCoefficient(element, "stiffnessCoefficient");
  d = finiteCoefficient(element, "dampingCoefficient");
}

namespace {

// The marginal velocity of a friction law, if given: a ramp of no width divides by zero.
void readMarginalVelocity(xercesc::DOMElement *element, double &vm) {
  // Without the element vm keeps its present value, which is 0.01 unless a constructor or setter
  // changed it.
  if (xercesc::DOMElement *e = optionalChild(element, "marginalVelocity")) {
    vm = readAbove(e, 0);
    requireFinite(e, vm);
  }
}

// gd · s, s = −(c·laN)/v_m in the ramp (‖gd‖ < v_m), else −(c·laN)/‖gd‖; c of the branch.
template<class Coefficient> Vec rampOrSliding(const Vec &gd, double laN, double vm, Coefficient coefficient) {
  double n2 = 0;
  for (int i = 0; i < gd.size(); ++i)
    n2 += gd(i) * gd(i);
  const double n = std::sqrt(n2);
  // With a constant coefficient 0.5, laN = 100 and vm = 0.01, a speed of 0.005 gives s = -5000 and
  // a force of -25; a speed of 0.02 gives s = -2500 and the full -50. At n equal to vm both
  // formulas agree, so the force has no jump there. The sliding branch divides by n, which is at
  // least vm and hence nonzero for a positive vm.
  const double s = n < vm ? (coefficient(0.0) * -laN) / vm : (coefficient(n - vm) * -laN) / n;
  // The entries start unset; the loop below writes each of them.
  Vec r(gd.size(), talvix::NONINIT);
  for (int i = 0; i < gd.size(); ++i)
    r(i) = gd(i) * s;
  return r;
}

} // namespace

Vec LinearRegularizedCoulombFriction::operator()(const Vec &gd, const double &laN) {
  // The coefficient ignores the excess velocity it is handed.
  return rampOrSliding(gd, laN, marginalVelocity, [&](double) { return mu; });
}
Vec LinearRegularizedCoulombFriction::parDer2(const Vec &gd, const double &) {
  // The force is linear in the normal force, so its derivative is the law evaluated at laN = 1;
  // the value passed in is not needed. In the example of 0.5 and 100, the sliding force -50 has
  // the derivative -0.5.
  return rampOrSliding(gd, 1.0, marginalVelocity, [&](double) { return mu; });
}
void LinearRegularizedCoulombFriction::initializeUsingXML(xercesc::DOMElement *element) {
  Function<Vec(Vec, double)>::initializeUsingXML(element);
  readMarginalVelocity(element, marginalVelocity);
  mu = finiteCoefficient(element, "frictionCoefficient");
}

void LinearRegularizedStribeckFriction::setFrictionFunction(Function<double(double)> *f) {
  install(frictionFunction, f, this, "Friction", "function");
}
Vec LinearRegularizedStribeckFriction::operator()(const Vec &gd, const double &laN) {
  // The friction function sees the speed beyond the ramp, not the speed itself: with vm = 0.01, a
  // speed of 0.03 asks for its value at 0.02.
  return rampOrSliding(gd, laN, marginalVelocity, [&](double v) { return (*frictionFunction)(v); });
}
Vec LinearRegularizedStribeckFriction::parDer2(const Vec &gd, const double &) {
  // The coefficient depends on the speed alone, so this law is linear in the normal force too.
  return rampOrSliding(gd, 1.0, marginalVelocity, [&](double v) { return (*frictionFunction)(v); });
}
void LinearRegularizedStribeckFriction::initializeUsingXML(xercesc::DOMElement *element) {
  Function<Vec(Vec, double)>::initializeUsingXML(element);
  readMarginalVelocity(element, marginalVelocity);
  setFrictionFunction(createChildFunction<Function<double(double)>>(element, "frictionFunction"));
}
void LinearRegularizedStribeckFriction::init(InitStage stage, const InitConfigSet &config) {
  Function<Vec(Vec, double)>::init(stage, config);
  // Evaluation dereferences the function unchecked, so a law without one has to stop here.
  if (!frictionFunction)
    throwError("(LinearRegularizedStribeckFriction::init): no friction function is set.");
  frictionFunction->init(stage, config);
}

VecV LinearElasticFunction::operator()(const VecV &q, const VecV &u) {
  // K sets the length of the result; q, u and D must match it, since the loops index them all up
  // to n.
  const int n = K.size();
  VecV r(n, talvix::NONINIT);
  for (int i = 0; i < n; ++i) {
    double s = 0, k = 0;
    for (int j = 0; j < n; ++j)
      s += D(i, j) * u(j);
    for (int j = 0; j < n; ++j)
      k += K(i, j) * q(j);
    // For one coordinate with K = 200, D = 5, q = 0.1 and u = 2 this is 20 + 10 = 30.
    r(i) = k + s;
  }
  return r;
}
void LinearElasticFunction::initializeUsingXML(xercesc::DOMElement *element) {
  Function<VecV(VecV, VecV)>::initializeUsingXML(element);
  readMatrixText(requiredChild(element, "stiffnessMatrix"), K);
  // Left out, D stays as it was, and an empty one is filled during init.
  if (xercesc::DOMElement *e = optionalChild(element, "dampingMatrix"))
    readMatrixText(e, D);
}
void LinearElasticFunction::init(InitStage stage, const InitConfigSet &config) {
  // The sizes are compared only in this stage, so matrices may be set in either order before it.
  // An empty D needs its zeros before the first evaluation, which reads D(i, j) for every entry of
  // K.
  if (stage == unknownStage) {
    if (D.size() == 0)
      D <<= talvix::SymMat(K.size(), talvix::INIT, 0.0);
    else if (D.size() != K.size())
      throwError("Size of damping matrix does not match!");
  }
  Function<VecV(VecV, VecV)>::init(stage, config);
}

}
