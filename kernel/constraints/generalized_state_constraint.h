#ifndef JORVAK_CONSTRAINTS_GENERALIZED_STATE_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_GENERALIZED_STATE_CONSTRAINT_H

// What the generalized velocity and acceleration constraints share: states x of their own
// that the integrator integrates, driven by a function f(x, t) given as a function of (x, t),
// of t alone or of x alone, and read from XML in these three forms.

#include <memory>

#include "kernel/constraints/generalized_constraint.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedStateConstraint : public GeneralizedDualConstraint {
 public:
  using StateTimeFunction = Function<talvix::VecV(talvix::VecV, double)>;
  using TimeFunction = Function<talvix::VecV(double)>;
  using StateFunction = Function<talvix::VecV(talvix::VecV)>;

  explicit GeneralizedStateConstraint(const std::string &name) : GeneralizedDualConstraint(name) {}
  ~GeneralizedStateConstraint() override;

  // f is owned and named "Constraint"; a function of t or of x alone is wrapped.
  void setGeneralConstraintFunction(StateTimeFunction *f_);
  void setTimeDependentConstraintFunction(TimeFunction *g);
  void setStateDependentConstraintFunction(StateFunction *g);
  void setConstraintFunction(StateTimeFunction *f_) { setGeneralConstraintFunction(f_); }
  void setConstraintFunction(TimeFunction *g) { setTimeDependentConstraintFunction(g); }
  void setConstraintFunction(StateFunction *g) { setStateDependentConstraintFunction(g); }
  StateTimeFunction *getConstraintFunction() const { return f.get(); }
  void setInitialState(const talvix::VecV &x0_);

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;

 protected:
  // x copied into the argument of f (no allocation after the first call).
  const talvix::VecV &stateArgument();

  // Shared with the inverse-kinetics link the constraint makes, which evaluates it too: the
  // function stays alive for as long as either holds it.
  std::shared_ptr<StateTimeFunction> f;
  talvix::VecV xArg;
};

} // namespace Jorvak

#endif
