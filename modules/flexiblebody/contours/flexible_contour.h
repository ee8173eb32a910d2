#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_CONTOUR_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_CONTOUR_H

// The base of the NURBS contours that follow a deformable body's nodes. Their directions
// change in time with the deformation as well as with the motion, so the base adds the time
// derivatives (at a fixed contour parameter) of the tangents Ws, Wt, the unit tangents Wu,
// Wv and the normal Wn; here each is the located error "(FlexibleContour::<name>): Not
// implemented.", and a subclass overrides those it gives. Pairing goes to the module's table.

#include <string>

#include "kernel/contours/contour.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleContour : public Jorvak::Contour {
 public:
  explicit FlexibleContour(const std::string &name) : Contour(name) {}
  ~FlexibleContour() override;

  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;

  virtual talvix::Vec3 evalWs_t(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWt_t(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWu_t(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWv_t(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWn_t(const talvix::Vec2 &zeta);
};

} // namespace JorvakFlexibleBody

#endif
