#ifndef JORVAK_PHYSICS_WEIGHT_H
#define JORVAK_PHYSICS_WEIGHT_H

// The weight of a rigid body relative to a reference frame (default: the parent system's
// frame I): laF = -m·g(h) with h the height of the centre of gravity above the reference's
// x-z plane, acting along the reference's y-axis; the reaction acts at the foot frame "F",
// the foot of the perpendicular from the centre of gravity onto that plane.

#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/function.h"
#include "modules/physics/export.h"
#include "modules/physics/two_point_force.h"

namespace Jorvak {
class RigidBody;
}

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT Weight : public TwoPointForce {
 public:
  using GravityLaw = Jorvak::Function<double(double)>;

  explicit Weight(const std::string &name = "");
  ~Weight() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void updatePositions(Jorvak::Frame *frame) override;
  void resetUpToDate() override;
  void updateh(int j = 0) override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updateGeneralizedPositions() override;
  void updatePositions() override;
  void updateForce() override;
  void updatelaF() override;

  void connect(Jorvak::Frame *reference, Jorvak::RigidBody *body_) {
    ref = reference;
    body = body_;
  }
  void setGravityFunction(GravityLaw *g);
  Jorvak::FloatingRelativeFrame *getFootFrame() { return &foot; }
  const talvix::Vec3 &evalDistanceVector() {
    if (updPos) updatePositions();
    return r;
  }

 private:
  Jorvak::RigidBody *body{nullptr};
  Jorvak::Frame *ref{nullptr};
  GravityLaw *gravity{nullptr};
  talvix::Vec3 r;
  bool updPos{true};
  Jorvak::FloatingRelativeFrame foot;
  std::string savedFrame, savedBody;
};

} // namespace JorvakPhysics

#endif
