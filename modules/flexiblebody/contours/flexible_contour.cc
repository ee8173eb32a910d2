#include "modules/flexiblebody/contours/flexible_contour.h"

#include "modules/flexiblebody/contours/contact_pairing_flexible.h"

using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

FlexibleContour::~FlexibleContour() = default;

Jorvak::ContactKinematics *FlexibleContour::findContactPairingWith(const std::type_info &type0,
                                                                  const std::type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

Vec3 FlexibleContour::evalWs_t(const Vec2 &) { throwError("(FlexibleContour::evalWs_t): Not implemented."); }
Vec3 FlexibleContour::evalWt_t(const Vec2 &) { throwError("(FlexibleContour::evalWt_t): Not implemented."); }
Vec3 FlexibleContour::evalWu_t(const Vec2 &) { throwError("(FlexibleContour::evalWu_t): Not implemented."); }
Vec3 FlexibleContour::evalWv_t(const Vec2 &) { throwError("(FlexibleContour::evalWv_t): Not implemented."); }
Vec3 FlexibleContour::evalWn_t(const Vec2 &) { throwError("(FlexibleContour::evalWn_t): Not implemented."); }

} // namespace JorvakFlexibleBody
