#ifndef JORVAK_LINKS_MECHANICAL_LINK_H
#define JORVAK_LINKS_MECHANICAL_LINK_H

// A link that applies forces and moments at points of application (frames). Its generalized
// force splits into a force part (lambdaF over iF) and a moment part (lambdaM over iM).

#include <vector>

#include "kernel/links/link.h"

namespace Jorvak {

class Frame;

class JORVAK_EXPORT MechanicalLink : public Link {
 public:
  explicit MechanicalLink(const std::string &name);
  ~MechanicalLink() override;

  virtual void updatePositions() {}
  virtual void updateVelocities() {}
  virtual void updateForce() {}
  virtual void updateMoment() {}
  virtual void updateForceDirections() {}
  virtual void updatelaF() {}
  virtual void updatelaM() {}
  virtual void updateR() {}
  using Element::updatePositions;
  using Element::updateVelocities;

  void init(InitStage stage, const InitConfigSet &config) override;
  void plot() override;
  void resetUpToDate() override;
  void updateGeneralizedForces() override;

  const talvix::Vec3 &evalForce(int i) {
    if (updF) updateForce();
    return F[i];
  }
  const talvix::Vec3 &evalMoment(int i) {
    if (updM) updateMoment();
    return M[i];
  }
  const talvix::Mat3xV &evalRF(int i) {
    if (updRMV) updateR();
    return RF[i];
  }
  const talvix::Mat3xV &evalRM(int i) {
    if (updRMV) updateR();
    return RM[i];
  }
  const talvix::VecV &evallaF() {
    if (updlaF) updatelaF();
    return lambdaF;
  }
  const talvix::VecV &evallaM() {
    if (updlaM) updatelaM();
    return lambdaM;
  }
  const talvix::Vec3 &getForce(int i) const { return F[i]; }
  const talvix::Vec3 &getMoment(int i) const { return M[i]; }
  int getNumberOfForces() const { return static_cast<int>(F.size()); }
  Frame *getPointOfApplication(int i) const { return P[i]; }

 protected:
  // h += sign·(JTᵀ·f + JRᵀ·m) and W += sign·(JTᵀ·RF + JRᵀ·RM) with the Jacobians of form j of
  // the frame `at`, over the rows both have; no temporaries.
  static void addTransposedJacobians(talvix::Vec &h, Frame *at, int j, const talvix::Vec3 &f, const talvix::Vec3 &m,
                                     double sign = 1);
  static void addTransposedJacobians(talvix::Mat &W, Frame *at, int j, const talvix::Mat3xV &rf,
                                     const talvix::Mat3xV &rm, double sign = 1);

  std::vector<Frame *> P;
  std::vector<talvix::Mat3xV> RF, RM;
  talvix::VecV lambdaF, lambdaM;
  std::vector<talvix::Vec3> F, M;
  talvix::RangeV iF{0, 0}, iM{0, 0};
  bool updF{true}, updM{true}, updRMV{true}, updlaF{true}, updlaM{true};
};

} // namespace Jorvak

#endif
