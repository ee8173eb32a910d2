/*
 * Couples a body of one degree of freedom to an independent body by passing on that body's
 * position, velocity, Jacobian and acceleration term unscaled. It has no states of its own; the
 * values are fetched whenever the dependent body asks.
 */
#include "kernel/constraints/generalized_connection_constraint.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_connection.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedConnectionConstraint)

GeneralizedConnectionConstraint::~GeneralizedConnectionConstraint() = default;

void GeneralizedConnectionConstraint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == unknownStage && bd->getGeneralizedVelocitySize() != 1)
    throwError("dependent rigid body must have 1 dof!");
  GeneralizedDualConstraint::init(stage, config);
  // Runs after the base class has compared the degrees of freedom; the number of positions is a
  // separate condition.
  if (stage == unknownStage) checkIndependentPositions(bd->getGeneralizedPositionSize());
}

void GeneralizedConnectionConstraint::updateGeneralizedCoordinates() {
  // Without an independent body nothing is written, yet the flag is cleared, so the request counts
  // as answered.
  if (bi) {
    bd->setqRel(bi->evalGeneralizedPosition());
    bd->setuRel(bi->evalGeneralizedVelocity());
  }
  updGC = false;
}

void GeneralizedConnectionConstraint::updateGeneralizedJacobians(int) {
  if (bi) {
    // Goes first because it evaluates the independent body's Jacobian, after which getjRel can be
    // read directly.
    copyIndependentJacobian();
    bd->setjRel(bi->getjRel());
  }
  updGJ = false;
}

void GeneralizedConnectionConstraint::setUpInverseKinetics() {
  auto *connection = new GeneralizedConnection("GeneralizedConnection_" + name);
  addInverseKineticsLink(connection);
  connectLink(connection);
  connection->setGeneralizedForceLaw(new BilateralConstraint);
  link = connection;
}

} // namespace Jorvak
