#ifndef JORVAK_CONSTRAINTS_GENERALIZED_CONNECTION_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_GENERALIZED_CONNECTION_CONSTRAINT_H

// A dependent body of one degree of freedom that moves exactly like the independent one:
// it takes over its relative positions, velocities, Jacobian and acceleration term.

#include "kernel/constraints/generalized_constraint.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedConnectionConstraint : public GeneralizedDualConstraint {
 public:
  explicit GeneralizedConnectionConstraint(const std::string &name = "") : GeneralizedDualConstraint(name) {}
  ~GeneralizedConnectionConstraint() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void updateGeneralizedCoordinates() override;
  void updateGeneralizedJacobians(int j = 0) override;
  void setUpInverseKinetics() override;
};

} // namespace Jorvak

#endif
