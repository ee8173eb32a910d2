#ifndef JORVAK_CONTACT_KINEMATICS_CIRCLE_SPATIAL_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_CIRCLE_SPATIAL_CONTOUR_H

// A circle against a free-form surface: the contour parameters of each contact point on the
// surface are a root of the surface's tangents times the line from the surface point to the
// circle's rim point opposite the in-plane part of the surface normal (the centre when the
// normal is along the circle's axis), found by a Newton method from that point's previous
// parameters (two internal-state elements per contact point, no global search).

#include <memory>

#include "kernel/contact_kinematics/local_search.h"
#include "kernel/core/function.h"

namespace Jorvak {

class Circle;

class JORVAK_EXPORT FuncPairSpatialContourCircle : public Function<talvix::Vec(talvix::Vec)> {
 public:
  FuncPairSpatialContourCircle(Contour *contour, Circle *circle) : contour(contour), circle(circle) {}
  ~FuncPairSpatialContourCircle() override;
  talvix::Vec operator()(const talvix::Vec &zeta) override;

 private:
  Contour *contour;
  Circle *circle;
};

class JORVAK_EXPORT ContactKinematicsCircleSpatialContour : public ContactKinematicsLocalSearch {
 public:
  ContactKinematicsCircleSpatialContour();
  ~ContactKinematicsCircleSpatialContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icircle{0}, ispatialcontour{1};
  Circle *circle{nullptr};
  Contour *spatialcontour{nullptr};
  std::unique_ptr<FuncPairSpatialContourCircle> func;
};

} // namespace Jorvak

#endif
