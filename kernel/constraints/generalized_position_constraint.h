#ifndef JORVAK_CONSTRAINTS_GENERALIZED_POSITION_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_GENERALIZED_POSITION_CONSTRAINT_H

// The relative generalized positions of the dependent body follow a function of time f,
// added to those of the independent body when one is given; velocities and the
// acceleration term follow from f's first and second derivatives.

#include <memory>

#include "kernel/constraints/generalized_constraint.h"
#include "kernel/core/function.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedPositionConstraint : public GeneralizedDualConstraint {
 public:
  explicit GeneralizedPositionConstraint(const std::string &name = "") : GeneralizedDualConstraint(name) {}
  ~GeneralizedPositionConstraint() override;
  // Owned; named "Constraint".
  void setConstraintFunction(Function<talvix::VecV(double)> *f_);
  Function<talvix::VecV(double)> *getConstraintFunction() const { return f.get(); }

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void updateGeneralizedCoordinates() override;
  void updateGeneralizedJacobians(int j = 0) override;
  void setUpInverseKinetics() override;

 private:
  // Shared with the inverse-kinetics link the constraint makes, which evaluates it too: the
  // function stays alive for as long as either holds it.
  std::shared_ptr<Function<talvix::VecV(double)>> f;
};

} // namespace Jorvak

#endif
