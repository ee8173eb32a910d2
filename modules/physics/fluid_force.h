#ifndef JORVAK_PHYSICS_FLUID_FORCE_H
#define JORVAK_PHYSICS_FLUID_FORCE_H

// What buoyancy, drag and aerodynamics share: a single-valued floating frame link whose
// generalized relative position and velocity stay zero, whose force part laF is given in
// frame-of-reference coordinates (the kernel turns it by A_ref into world coordinates), and
// the force arrows.

#include <string>

#include "kernel/core/function.h"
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
  // The fluid's density that `density` gives at the height h. One below 0 (or NaN) would turn
  // the force around: it is refused as an error of the density function, at its element's line,
  // wherever in the run the function gives it.
  double fluidDensity(Jorvak::Function<double(double)> &density, double h) const {
    const double rho = density(h);
    if (__builtin_expect(!(rho >= 0), 0)) refuseDensity(rho, h);
    return rho;
  }
  // Remembers where the density function was given (its element's file and line).
  void locateDensity(const xercesc::DOMElement *densityFunction) {
    densityLocation = Plexary::DOMEvalException("", densityFunction);
  }

  ForceArrows arrows;

 private:
  [[noreturn, gnu::cold, gnu::noinline]] void refuseDensity(double rho, double h) const;
  Plexary::DOMEvalException densityLocation;
};

} // namespace JorvakPhysics

#endif
