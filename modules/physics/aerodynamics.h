#ifndef JORVAK_PHYSICS_AERODYNAMICS_H
#define JORVAK_PHYSICS_AERODYNAMICS_H

// Aerodynamic force on frame 1: ½·ρ(h)·S·s²·(A1·f), with s the speed of the air-relative
// velocity (relative velocity minus the wind, given in frame 0's coordinates), and f the
// coefficients c(β, α) of drag (against the flow), lift and side force turned from the flow
// angles into frame 1's axes.

#include "kernel/core/function.h"
#include "modules/physics/fluid_force.h"

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT Aerodynamics : public FluidForce {
 public:
  using Density = Jorvak::Function<double(double)>;
  using Coefficients = Jorvak::Function<talvix::Vec3(talvix::Vec2)>;

  explicit Aerodynamics(const std::string &name = "");
  ~Aerodynamics() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void updatelaF() override;

  void setDensityFunction(Density *f);
  void setCoefficientFunction(Coefficients *f);
  void setReferenceSurface(double S_) { S = S_; }
  void setWindSpeed(const talvix::Vec3 &w) { wind = w; }

 private:
  Density *density{nullptr};
  Coefficients *coefficient{nullptr};
  double S{1};
  talvix::Vec3 wind;
};

} // namespace JorvakPhysics

#endif
