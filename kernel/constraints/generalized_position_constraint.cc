/*
 * Prescribes the dependent body's positions by a function of time and takes velocity and
 * acceleration term from its derivatives. Nothing is integrated here: each update evaluates the
 * function at the current time and adds the independent body's share, if there is one. The
 * function must be set before init, which also passes each stage on to it.
 */
#include "kernel/constraints/generalized_position_constraint.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "xmlhelper/dom.h"
#include "kernel/core/owned.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedPositionConstraint)

GeneralizedPositionConstraint::~GeneralizedPositionConstraint() = default;

void GeneralizedPositionConstraint::setConstraintFunction(Function<VecV(double)> *f_) {
  install(f, f_, this, "Constraint", "function");
}

void GeneralizedPositionConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedDualConstraint::initializeUsingXML(element);
  auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "constraintFunction");
  if (e) setConstraintFunction(readConstraintFunction<VecV(double)>(e));
}

void GeneralizedPositionConstraint::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  GeneralizedDualConstraint::setDynamicSystemSolver(sys);
  // The function needs the solver as well; one that is set after this call does not receive it
  // here.
  if (f) f->setDynamicSystemSolver(sys);
}

void GeneralizedPositionConstraint::init(InitStage stage, const InitConfigSet &config) {
  // Tested in every stage, before the function is used below.
  if (!f) throwError("No constraint function given!");
  if (stage == unknownStage && f->getRetSize().first != bd->getGeneralizedPositionSize())
    throwError("dof of dependent rigid body does not match function size!");
  GeneralizedDualConstraint::init(stage, config);
  // addIndependentPosition reads one independent position per function entry, so the function's
  // size is the number needed.
  if (stage == unknownStage) checkIndependentPositions(f->getRetSize().first);
  f->init(stage, config);
}

void GeneralizedPositionConstraint::updateGeneralizedCoordinates() {
  const double t = getTime();
  VecV v = (*f)(t);
  // With a function value of 0.5 and an independent position of 0.2, the body receives 0.7.
  addIndependentPosition(v);
  bd->setqRel(v);
  // The time derivative of the position function is the relative velocity.
  VecV w = f->parDer(t);
  addIndependentVelocity(w);
  bd->setuRel(w);
  updGC = false;
}

void GeneralizedPositionConstraint::updateGeneralizedJacobians(int) {
  // Differentiates parDer once more in direction 1, the rate of time itself, which gives the
  // second time derivative.
  VecV a = f->parDerDirDer(1, getTime());
  addIndependentAccelerationTerm(a);
  bd->setjRel(a);
  updGJ = false;
}

void GeneralizedPositionConstraint::setUpInverseKinetics() {
  auto *excitation = new GeneralizedPositionExcitation("GeneralizedPositionExcitation_" + name);
  // Registered before it is configured: without a system this throws, and the link is never
  // connected or stored.
  addInverseKineticsLink(excitation);
  connectLink(excitation);
  // The constraint keeps owning the function; the excitation evaluates it and shares it.
  excitation->setExcitationFunction(f);
  excitation->setGeneralizedForceLaw(new BilateralConstraint);
  link = excitation;
}

} // namespace Jorvak
