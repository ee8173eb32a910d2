#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_CONTACT_PAIRING_FLEXIBLE_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_CONTACT_PAIRING_FLEXIBLE_H

// The module's table of contact pairs: every flexible contour answers the kernel's pairing
// question through it, with both types unchanged and in the order asked. The types must
// match exactly (a subclass of a listed contour is not the listed contour); a pair the table
// does not hold gives null. The caller owns what it returns.

#include <typeinfo>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

JORVAK_FLEXIBLEBODY_EXPORT Jorvak::ContactKinematics *findContactPairingFlexible(const std::type_info &type0,
                                                                                const std::type_info &type1);

} // namespace JorvakFlexibleBody

#endif
