#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_RIGID_MODES_AND_DAMPING_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_RIGID_MODES_AND_DAMPING_H

// Removal of rigid-body modes from the reduced body and its damping matrix. When modes are
// removed or modal damping is asked, the reduced problem K̂·v = λ·M̂·v is solved and every
// modal quantity is expressed in the kept eigenvectors (unit length): index ≥ n_rb or
// λ > (2π·f)². Modal damping: D_ii = 2ζ_i√(m_i k_i) (the last ratio for further modes);
// else proportional damping α·M̂ + β·K̂ when α or β is positive.

#include <functional>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

struct DampingInput {
  bool removeRigidBodyModes{false};
  int numberOfRigidBodyModes{6};
  double frequencyThreshold{100};
  // Empty: no modal damping.
  std::vector<double> modalDamping;
  double proportionalDampingAlpha{0}, proportionalDampingBeta{0};
};

// Throws std::runtime_error when the eigen solve fails, when every mode would be removed,
// or when a modal mass·stiffness product is negative (a stiffness not zero by the tolerance below). Each removed mode is reported
// through `warn` with its frequency.
// A modal stiffness within this fraction of the largest in magnitude is a rigid mode's zero:
// its modal damping is 0.
constexpr double rigidStiffnessTolerance = 1e-10;

void removeRigidModesAndDamp(const DampingInput &in, FlexibleBodyToolState &state,
                             const std::function<void(const std::string &)> &warn);

} // namespace JorvakGUI

#endif
