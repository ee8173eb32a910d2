#ifndef JORVAK_CONTACT_KINEMATICS_POINT_PLANE_WITH_FRUSTUM_H
#define JORVAK_CONTACT_KINEMATICS_POINT_PLANE_WITH_FRUSTUM_H

// A point against a plane carrying a frustum (a bump for a positive height, a recess for a
// negative one) whose two circular edges are rounded. The work is done in the profile of
// the surface of revolution (component 0 along the plane's normal, component 1 radial):
// top face, top rounding, flank, base rounding or plane, by the point's distance from the
// axis. On a rounding the contact point is the foot of the perpendicular from the point, so
// that the gap is measured along the normal there as everywhere else.

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class Point;
class PlaneWithFrustum;

class JORVAK_EXPORT ContactKinematicsPointPlaneWithFrustum : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  // Computes the profile; a frustum without height has none (an error).
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int ipoint{0}, iplane{1};
  double rRounding{0}, hFrustum{0}, rTop{0}, rFrustumTop{0}, rFrustumPlane{0}, rPlane{0};
  talvix::Vec3 ET, EP, MT, MP, nFrustum, tFrustum;
  Point *point{nullptr};
  PlaneWithFrustum *plane{nullptr};
};

} // namespace Jorvak

#endif
