#ifndef JORVAK_LINKS_GENERALIZED_ELASTIC_STRUCTURE_H
#define JORVAK_LINKS_GENERALIZED_ELASTIC_STRUCTURE_H

// Any number of rigid bodies coupled through one vector law: the bodies' own generalized
// positions and velocities, stacked in list order, are rrel and vrel; lambda = −f(rrel, vrel)
// and body i receives its rows along its own degrees of freedom (no ratios). The bodies need
// as many generalized positions as velocities.

#include <string>
#include <utility>
#include <vector>

#include "kernel/core/function.h"
#include "kernel/links/rigid_body_link.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedElasticStructure : public RigidBodyLink {
 public:
  using ForceLaw = Function<talvix::VecV(talvix::VecV, talvix::VecV)>;
  explicit GeneralizedElasticStructure(const std::string &name = "");
  ~GeneralizedElasticStructure() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void calcSize() override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateGeneralizedForces() override;

  void setGeneralizedForceFunction(ForceLaw *f);
  // In code: the bodies in the order of their rows.
  void addRigidBody(RigidBody *b);
  // First and last row of body i in vrel and lambda.
  const std::pair<int, int> &getBodyRange(int i) const { return bodyRange[i]; }

 protected:
  int forceStart(int i) const override { return bodyRange[i].first; }
  double forceRatio(int i) const override { (void)i; return 1; }
  // The rows of body i receive v (its nu_i first entries).
  void stack(talvix::VecV &out, int i, const talvix::VecV &v);

  ForceLaw *generalizedForceFunc{nullptr};
  std::vector<std::pair<int, int>> bodyRange;
  std::vector<std::string> saved_rigidBody;
};

} // namespace Jorvak

#endif
