#ifndef JORVAK_PHYSICS_FLUID_FORCE_H
#define JORVAK_PHYSICS_FLUID_FORCE_H

// What buoyancy, drag and aerodynamics share: a single-valued floating frame link whose
// generalized relative position and velocity stay zero, whose force part laF is given in
// frame-of-reference coordinates (the kernel turns it by A_ref into world coordinates), and
// the force arrows.

#include <string>

#include "kernel/links/floating_frame_link.h"
#include "modules/physics/export.h"
#include "modules/physics/force_arrows.h"

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT FluidForce : public Jorvak::FloatingFrameLink {
 public:
  explicit FluidForce(const std::string &name, int directions);
  ~FluidForce() override;

  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedPositions() override { updrrel = false; }
  void updateGeneralizedVelocities() override { updvrel = false; }

  const ForceArrows &getForceArrows() const { return arrows; }

 protected:
  // Height of frame 1 above frame 0's x-z plane.
  double height();
  // laF = A_refᵀ·f for a force f in world coordinates.
  void setWorldForce(const talvix::Vec3 &f);

  ForceArrows arrows;
};

} // namespace JorvakPhysics

#endif
