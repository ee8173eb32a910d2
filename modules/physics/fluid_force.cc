/*
 * Holds what the fluid forces have in common: the force directions, the arrows, the height and the
 * turn of a world force into the frame of reference. Derived classes build their updatelaF on
 * these helpers, and refuseDensity ends an evaluation whose density is negative or NaN.
 */
#include "modules/physics/fluid_force.h"

#include "kernel/bodies/frame.h"
#include "kernel/core/admissible.h"

using namespace talvix;

namespace JorvakPhysics {

FluidForce::FluidForce(const std::string &name, int directions) : FloatingFrameLink(name) {
  // One direction: frame-of-reference y; three: its axes.
  forceDir = Mat3xV(directions);
  // One direction gives the column (0, 1, 0), three give the identity.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < directions; ++c) forceDir(r, c) = directions == 1 ? (r == 1 ? 1 : 0) : (r == c ? 1 : 0);
}

FluidForce::~FluidForce() = default;

void FluidForce::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting) arrows.create(*this);
  FloatingFrameLink::init(stage, config);
}

void FluidForce::plot() {
  arrows.draw(*this);
  FloatingFrameLink::plot();
}

double FluidForce::height() {
  const SqrMat3 &A0 = frame[0]->evalOrientation();
  const Vec3 &d = evalGlobalRelativePosition();
  // The second column of A0 is frame 0's y-axis in world coordinates; its dot product with d is
  // the height.
  return A0(0, 1) * d(0) + A0(1, 1) * d(1) + A0(2, 1) * d(2);
}

void FluidForce::setWorldForce(const Vec3 &f) {
  const SqrMat3 &A = frame[refFrame]->evalOrientation();
  for (int c = 0; c < 3; ++c) lambdaF(c) = A(0, c) * f(0) + A(1, c) * f(1) + A(2, c) * f(2);
}

void FluidForce::refuseDensity(double rho, double h) const {
  const std::string what = Jorvak::atLeastProblem(rho, 0, "the densityFunction's density must be ≥ 0") +
                           " kg/m^3 at the height " + Jorvak::admissibleText(h) + " m (in " + getPath() + ")";
  // No location is stored when the density function was set from code; the element's own error is
  // used then.
  if (densityLocation.getLocationStack().empty()) throwError(what);
  Plexary::DOMEvalException located(densityLocation);
  located.setMessage(what);
  throw located;
}

} // namespace JorvakPhysics
