#ifndef JORVAK_CONSTRAINTS_GENERALIZED_ACCELERATION_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_GENERALIZED_ACCELERATION_CONSTRAINT_H

// The dependent body's relative acceleration is f(x, t); the states x = (x_q, x_u) integrate
// it twice and are the body's relative position and velocity, relative to the independent
// body when one is given.

#include "kernel/constraints/generalized_state_constraint.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedAccelerationConstraint : public GeneralizedStateConstraint {
 public:
  explicit GeneralizedAccelerationConstraint(const std::string &name = "") : GeneralizedStateConstraint(name) {}
  ~GeneralizedAccelerationConstraint() override;
  void calcxSize() override;
  void updatexd() override;
  void updateGeneralizedCoordinates() override;
  void updateGeneralizedJacobians(int j = 0) override;
  void setUpInverseKinetics() override;
};

} // namespace Jorvak

#endif
