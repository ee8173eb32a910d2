#ifndef JORVAK_HYDRAULICS_PIPE_DATA_H
#define JORVAK_HYDRAULICS_PIPE_DATA_H

// What the laws of round lines read at their first evaluation: the line's diameter,
// cross-section and length and the fluid's ρ and ν. Private to the module's sources.

#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/rigid_lines.h"

namespace JorvakHydraulics {

constexpr double pi = 3.141592653589793;

struct PipeData {
  double d, A, L, rho, nu;
  //! k_ζ = ρ/(2·A²): Δp = ζ·k_ζ·Q·|Q|.
  double kZeta() const { return rho / (2 * A * A); }
  double eta() const { return rho * nu; }
};

inline PipeData pipeData(const RigidLine &line, const HydraulicEnvironment &fluid) {
  const double d = line.getDiameter();
  return {d, pi * d * d / 4, line.getLength(), fluid.getSpecificMass(), fluid.getKinematicViscosity()};
}

} // namespace JorvakHydraulics

#endif
