#ifndef JORVAK_PHYSICS_BUOYANCY_H
#define JORVAK_PHYSICS_BUOYANCY_H

// Buoyancy of a displaced volume V at frame 1 in a fluid above frame 0: laF = V·ρ(h)·g(h)
// along the frame of reference's y-axis, h the height of frame 1 above frame 0's x-z plane.

#include "kernel/core/function.h"
#include "modules/physics/fluid_force.h"

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT Buoyancy : public FluidForce {
 public:
  using Law = Jorvak::Function<double(double)>;

  explicit Buoyancy(const std::string &name = "");
  ~Buoyancy() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void updatelaF() override;

  void setDisplacedVolume(double V_) { V = V_; }
  void setDensityFunction(Law *f);
  void setGravityFunction(Law *f);

 private:
  double V{0};
  Law *density{nullptr}, *gravity{nullptr};
};

} // namespace JorvakPhysics

#endif
