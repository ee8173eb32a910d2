#ifndef JORVAK_PHYSICS_TWO_POINT_FORCE_H
#define JORVAK_PHYSICS_TWO_POINT_FORCE_H

// What the gravitation and the weight share: a single-valued mechanical link with one
// generalized force component (the force part laF), two points of application whose force
// vectors are opposite, no force directions to bind, and the force arrows.

#include <string>

#include "kernel/links/mechanical_link.h"
#include "modules/physics/export.h"
#include "modules/physics/force_arrows.h"

namespace Jorvak {
class Frame;
}

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT TwoPointForce : public Jorvak::MechanicalLink {
 public:
  explicit TwoPointForce(const std::string &name);
  ~TwoPointForce() override;

  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateWRef(talvix::Mat &, int = 0) override {}
  void updateVRef(talvix::Mat &, int = 0) override {}
  void updaterRef(talvix::Vec &, int = 0) override {}
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  virtual void updatedhdqRef(talvix::Mat &, int = 0);
  virtual void updatedhduRef(talvix::SqrMat &, int = 0);
  virtual void updatedhdtRef(talvix::Vec &, int = 0);

  const ForceArrows &getForceArrows() const { return arrows; }

 protected:
  //! h += J_Tᵀ·f with the Jacobian of translation of form j of the frame `at`, over the
  //! rows both have: the forces of these links have no moment.
  static void addTranslation(talvix::Vec &h, Jorvak::Frame *at, int j, const talvix::Vec3 &f);

  ForceArrows arrows;
};

} // namespace JorvakPhysics

#endif
