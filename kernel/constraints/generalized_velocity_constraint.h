#ifndef JORVAK_CONSTRAINTS_GENERALIZED_VELOCITY_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_GENERALIZED_VELOCITY_CONSTRAINT_H

// The dependent body's relative velocity is f(x, t) and its relative position the state x
// (nq entries) that integrates it, both relative to the independent body when one is given.

#include "kernel/constraints/generalized_state_constraint.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedVelocityConstraint : public GeneralizedStateConstraint {
 public:
  explicit GeneralizedVelocityConstraint(const std::string &name = "") : GeneralizedStateConstraint(name) {}
  ~GeneralizedVelocityConstraint() override;
  void calcxSize() override;
  void updatexd() override;
  void updateGeneralizedCoordinates() override;
  void updateGeneralizedJacobians(int j = 0) override;
  void setUpInverseKinetics() override;
};

} // namespace Jorvak

#endif
