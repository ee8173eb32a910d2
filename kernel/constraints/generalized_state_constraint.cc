/*
 * Holds one function of (x, t) behind three kinds of input and carries it through set-up. A
 * function of t or of x alone is put into an adaptor and then goes through the general setter, so
 * the other methods deal with a single signature. XML reading uses the same setters. The solver
 * and the init stages are passed on to the function, and a derived constraint evaluates it with
 * the vector from stateArgument().
 */
#include "kernel/constraints/generalized_state_constraint.h"

#include "kernel/bodies/function_adaptors.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"
#include "kernel/core/owned.h"

using namespace talvix;

namespace Jorvak {

GeneralizedStateConstraint::~GeneralizedStateConstraint() = default;

void GeneralizedStateConstraint::setGeneralConstraintFunction(StateTimeFunction *f_) {
  install(f, f_, this, "Constraint", "function");
}

// The wrapping setters: the adaptor is the constraint's, the function the adaptor's.
void GeneralizedStateConstraint::setTimeDependentConstraintFunction(TimeFunction *g) {
  if (shouldWrap<TimeDependentFunction<VecV>>(*this, f.get(), g)) setGeneralConstraintFunction(new TimeDependentFunction<VecV>(g));
}

void GeneralizedStateConstraint::setStateDependentConstraintFunction(StateFunction *g) {
  if (shouldWrap<StateDependentFunction<VecV>>(*this, f.get(), g)) setGeneralConstraintFunction(new StateDependentFunction<VecV>(g));
}

void GeneralizedStateConstraint::setInitialState(const VecV &x0_) { setx0(Vec(x0_)); }

void GeneralizedStateConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedDualConstraint::initializeUsingXML(element);
  auto child = [element](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  };
  if (auto *e = child("initialState")) {
    VecV v;
    readMatrixText(e, v);
    setInitialState(v);
  }
  if (auto *e = child("generalConstraintFunction"))
    setGeneralConstraintFunction(readConstraintFunction<VecV(VecV, double)>(e));
  if (auto *e = child("timeDependentConstraintFunction"))
    setTimeDependentConstraintFunction(readConstraintFunction<VecV(double)>(e));
  if (auto *e = child("stateDependentConstraintFunction"))
    setStateDependentConstraintFunction(readConstraintFunction<VecV(VecV)>(e));
}

void GeneralizedStateConstraint::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  GeneralizedDualConstraint::setDynamicSystemSolver(sys);
  // The solver may be set while there is no function yet, so f is tested here.
  if (f) f->setDynamicSystemSolver(sys);
}

void GeneralizedStateConstraint::init(InitStage stage, const InitConfigSet &config) {
  // Tested at every stage because the lines below dereference f.
  if (!f) throwError("No constraint function given!");
  // One function value per generalized velocity: a body with 3 velocities needs a function that
  // returns 3 entries.
  if (stage == unknownStage && f->getRetSize().first != bd->getGeneralizedVelocitySize())
    throwError("dof of dependent rigid body does not match function size!");
  GeneralizedDualConstraint::init(stage, config);
  if (stage == unknownStage) {
    // The position part of the states is taken from the velocities, entry by entry.
    if (bd->getGeneralizedPositionSize() > bd->getGeneralizedVelocitySize())
      throwError("dependent rigid body must not have more generalized positions than generalized velocities!");
    checkIndependentPositions(bd->getGeneralizedPositionSize());
  }
  f->init(stage, config);
}

// The reference is to a member that the next call overwrites, so a caller that changes the values
// works on a copy.
const VecV &GeneralizedStateConstraint::stateArgument() {
  if (xArg.size() != x.size()) xArg.resize(x.size(), NONINIT);
  for (int i = 0; i < x.size(); ++i) xArg(i) = x(i);
  return xArg;
}

} // namespace Jorvak
