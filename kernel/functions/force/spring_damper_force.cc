/*
 * Sets up two spring-damper laws, one from two coefficients and one from two owned functions of
 * deflection and velocity. The nonlinear law receives its parts through setters, from XML or from
 * code, and init must confirm that both exist before the law is evaluated.
 */
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/function_utils.h"
#include "kernel/core/owned.h"

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearSpringDamperForce)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, NonlinearSpringDamperForce)

LinearSpringDamperForce::~LinearSpringDamperForce() = default;

void LinearSpringDamperForce::initializeUsingXML(xercesc::DOMElement *element) {
  Function<double(double, double)>::initializeUsingXML(element);
  c = readDouble(element, "stiffnessCoefficient");
  d = readDouble(element, "dampingCoefficient");
}

NonlinearSpringDamperForce::~NonlinearSpringDamperForce() = default;

void NonlinearSpringDamperForce::setForceDeflectionFunction(Function<double(double)> *f) {
  // Ownership passes to the member, which frees the function together with the law.
  install(forceDeflection, f, this, "ForceDeflection", "function");
}

void NonlinearSpringDamperForce::setForceVelocityFunction(Function<double(double)> *f) {
  install(forceVelocity, f, this, "ForceVelocity", "function");
}

void NonlinearSpringDamperForce::initializeUsingXML(xercesc::DOMElement *element) {
  Function<double(double, double)>::initializeUsingXML(element);
  // Going through the setters gives children read from XML the same owner, parent and name as
  // those set in code.
  setForceDeflectionFunction(createChildFunction<Function<double(double)>>(element, "forceDeflectionFunction"));
  setForceVelocityFunction(createChildFunction<Function<double(double)>>(element, "forceVelocityFunction"));
}

void NonlinearSpringDamperForce::init(InitStage stage, const InitConfigSet &config) {
  Function<double(double, double)>::init(stage, config);
  // Evaluation calls both parts unchecked: a law built in code without them stops here.
  if (!forceDeflection || !forceVelocity)
    throwError("(NonlinearSpringDamperForce::init): the force-deflection and the force-velocity function are both "
               "required.");
  // The check above runs at every stage before either part is reached, so one part is not
  // initialized while the other is absent. Both get the same stage and configuration.
  forceDeflection->init(stage, config);
  forceVelocity->init(stage, config);
}

}
