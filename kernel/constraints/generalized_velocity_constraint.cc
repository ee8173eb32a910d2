/*
 * Uses the value of f(x, t) twice: its leading entries are the derivative of the integrated
 * states, and the whole of it, completed by addIndependentVelocity(), is set as the dependent
 * body's relative velocity. The acceleration term comes from the partial derivatives of the same
 * f, which the inverse-kinetics link is given as well.
 */
#include "kernel/constraints/generalized_velocity_constraint.h"

#include <algorithm>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_kinematic_excitation.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedVelocityConstraint)

GeneralizedVelocityConstraint::~GeneralizedVelocityConstraint() = default;

void GeneralizedVelocityConstraint::calcxSize() { xSize = bd->getGeneralizedPositionSize(); }

void GeneralizedVelocityConstraint::updatexd() {
  const VecV v = (*f)(stateArgument(), getTime());
  // init() allows fewer positions than velocities: with 2 positions and 3 velocities, v(0) and
  // v(1) are integrated and v(2) is not.
  for (int i = 0; i < xSize; ++i) xd(i) = v(i);
}

void GeneralizedVelocityConstraint::updateGeneralizedCoordinates() {
  const VecV &xv = stateArgument();
  VecV q = xv;
  addIndependentPosition(q);
  bd->setqRel(q);
  VecV u = (*f)(xv, getTime());
  addIndependentVelocity(u);
  bd->setuRel(u);
  updGC = false;
}

void GeneralizedVelocityConstraint::updateGeneralizedJacobians(int) {
  const double t = getTime();
  const VecV &xv = stateArgument();
  // Chain rule: the rate of f is df/dt + df/dx times the body's velocity. With df/dt = 1, df/dx =
  // 2 and a velocity of 3, j is 7.
  const MatV A = f->parDer1(xv, t);
  VecV j = f->parDer2(xv, t);
  if (j.size() != A.rows()) j.resize(A.rows(), INIT, 0.0);
  if (A.cols() > 0) {
    const VecV &ud = bd->evalGeneralizedVelocity();
    const int n = std::min(A.cols(), ud.size());
    for (int r = 0; r < A.rows(); ++r)
      for (int c = 0; c < n; ++c) j(r) += A(r, c) * ud(c);
  }
  addIndependentAccelerationTerm(j);
  bd->setjRel(j);
  updGJ = false;
}

void GeneralizedVelocityConstraint::setUpInverseKinetics() {
  auto *excitation = new GeneralizedVelocityExcitation("GeneralizedVelocityExcitation_" + name);
  addInverseKineticsLink(excitation);
  connectLink(excitation);
  excitation->setExcitationFunction(f);
  excitation->setGeneralizedForceLaw(new BilateralConstraint);
  link = excitation;
}

} // namespace Jorvak
