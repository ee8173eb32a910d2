#ifndef JORVAK_CONSTRAINTS_GENERALIZED_GEAR_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_GENERALIZED_GEAR_CONSTRAINT_H

// A gear: the dependent body (output, one degree of freedom) has the ratio-weighted sum of
// the positions, velocities, Jacobians and acceleration terms of the independent bodies
// (inputs, one degree of freedom each).

#include <string>
#include <vector>

#include "kernel/constraints/generalized_constraint.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedGearConstraint : public GeneralizedConstraint {
 public:
  explicit GeneralizedGearConstraint(const std::string &name = "") : GeneralizedConstraint(name) {}
  ~GeneralizedGearConstraint() override;
  void setDependentRigidBody(RigidBody *body) { bd = body; }
  void addIndependentRigidBody(RigidBody *body, double ratio);
  const std::vector<RigidBody *> &getIndependentRigidBodies() const { return bi; }
  const std::vector<double> &getRatios() const { return ratio; }

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void updateGeneralizedCoordinates() override;
  void updateGeneralizedJacobians(int j = 0) override;
  void setUpInverseKinetics() override;

 private:
  std::vector<RigidBody *> bi;
  RigidBody *bd{nullptr};
  std::vector<double> ratio;
  std::string saved_DependentBody;
  std::vector<std::string> saved_IndependentBody;
  talvix::VecV work = talvix::VecV(1);  // the one entry handed to the dependent body
};

} // namespace Jorvak

#endif
