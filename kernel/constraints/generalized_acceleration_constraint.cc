/*
 * Moves the dependent body by a prescribed acceleration that is integrated twice through the
 * constraint's own states. updatexd supplies the derivatives of these states,
 * updateGeneralizedCoordinates hands them to the body, and updateGeneralizedJacobians evaluates
 * the same function for the acceleration term. The motion of an independent body is added only on
 * handing over, so the states themselves stay relative to it.
 */
#include "kernel/constraints/generalized_acceleration_constraint.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_kinematic_excitation.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedAccelerationConstraint)

GeneralizedAccelerationConstraint::~GeneralizedAccelerationConstraint() = default;

void GeneralizedAccelerationConstraint::calcxSize() {
  // Positions come first, velocities after them: with two of each, xSize is 4, x(0) and x(1) are
  // positions, x(2) and x(3) velocities.
  xSize = bd->getGeneralizedPositionSize() + bd->getGeneralizedVelocitySize();
}

void GeneralizedAccelerationConstraint::updatexd() {
  const int nq = bd->getGeneralizedPositionSize();
  // The derivative of a position is the velocity state nq places further on.
  for (int i = 0; i < nq; ++i) xd(i) = x(nq + i);
  const VecV v = (*f)(stateArgument(), getTime());
  for (int i = 0; i < v.size(); ++i) xd(nq + i) = v(i);
}

void GeneralizedAccelerationConstraint::updateGeneralizedCoordinates() {
  const int nq = bd->getGeneralizedPositionSize(), nu = bd->getGeneralizedVelocitySize();
  VecV q(nq, NONINIT), u(nu, NONINIT);
  for (int i = 0; i < nq; ++i) q(i) = x(i);
  for (int i = 0; i < nu; ++i) u(i) = x(nq + i);
  addIndependentPosition(q);
  addIndependentVelocity(u);
  bd->setqRel(q);
  bd->setuRel(u);
  updGC = false;
}

void GeneralizedAccelerationConstraint::updateGeneralizedJacobians(int) {
  VecV j = (*f)(stateArgument(), getTime());
  // Without an independent body this adds nothing, and j stays the plain function value.
  addIndependentAccelerationTerm(j);
  bd->setjRel(j);
  updGJ = false;
}

void GeneralizedAccelerationConstraint::setUpInverseKinetics() {
  auto *excitation = new GeneralizedAccelerationExcitation("GeneralizedAccelerationExcitation_" + name);
  addInverseKineticsLink(excitation);
  connectLink(excitation);
  excitation->setExcitationFunction(f);
  excitation->setGeneralizedForceLaw(new BilateralConstraint);
  link = excitation;
}

} // namespace Jorvak
