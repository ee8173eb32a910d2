#ifndef JORVAK_CONTACT_KINEMATICS_PLANE_SPATIAL_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_PLANE_SPATIAL_CONTOUR_H

// A plane against a free-form surface: the contour parameters of each contact point on the
// surface are a root of the surface's tangents times the plane's normal (the tangent plane
// parallel to the plane), found by a Newton method from that point's previous parameters
// (two internal-state elements per contact point, no global search).

#include <memory>

#include "kernel/contact_kinematics/local_search.h"
#include "kernel/core/function.h"

namespace Jorvak {

class Plane;

// (u . m, v . m), m the plane's normal.
class JORVAK_EXPORT FuncPairSpatialContourPlane : public Function<talvix::Vec(talvix::Vec)> {
 public:
  FuncPairSpatialContourPlane(Contour *contour, Plane *plane) : contour(contour), plane(plane) {}
  ~FuncPairSpatialContourPlane() override;
  talvix::Vec operator()(const talvix::Vec &zeta) override;

 private:
  Contour *contour;
  Plane *plane;
};

class JORVAK_EXPORT ContactKinematicsPlaneSpatialContour : public ContactKinematicsLocalSearch {
 public:
  ContactKinematicsPlaneSpatialContour();
  ~ContactKinematicsPlaneSpatialContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int iplane{0}, ispatialcontour{1};
  Plane *plane{nullptr};
  Contour *spatialcontour{nullptr};
  std::unique_ptr<FuncPairSpatialContourPlane> func;
};

} // namespace Jorvak

#endif
