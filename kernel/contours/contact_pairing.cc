#include "kernel/contours/contact_pairing.h"

namespace Jorvak {

// No contact kinematics exist yet: every pair is unknown.
ContactKinematics *findContactPairingRigidRigid(const std::type_info &, const std::type_info &) { return nullptr; }

} // namespace Jorvak
