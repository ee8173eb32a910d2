/*
 * Gives deformable contours their default behaviour: contact pairing goes to the module's own
 * lookup by the two contour types, and each time derivative stops with an error until a subclass
 * overrides it.
 */
#include "modules/flexiblebody/contours/flexible_contour.h"

#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

FlexibleContour::~FlexibleContour() = default;

Jorvak::ContactKinematics *FlexibleContour::findContactPairingWith(const std::type_info &type0,
                                                                  const std::type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

// None of these bodies has a return statement, so they rely on notImplemented not returning.
// Passing *this lets the error be located at this contour.
Vec3 FlexibleContour::evalWs_t(const Vec2 &) { JorvakFlexibleBody::notImplemented(*this, "FlexibleContour::evalWs_t"); }
Vec3 FlexibleContour::evalWt_t(const Vec2 &) { JorvakFlexibleBody::notImplemented(*this, "FlexibleContour::evalWt_t"); }
Vec3 FlexibleContour::evalWu_t(const Vec2 &) { JorvakFlexibleBody::notImplemented(*this, "FlexibleContour::evalWu_t"); }
Vec3 FlexibleContour::evalWv_t(const Vec2 &) { JorvakFlexibleBody::notImplemented(*this, "FlexibleContour::evalWv_t"); }
Vec3 FlexibleContour::evalWn_t(const Vec2 &) { JorvakFlexibleBody::notImplemented(*this, "FlexibleContour::evalWn_t"); }

} // namespace JorvakFlexibleBody
