#ifndef JORVAK_CONTACT_KINEMATICS_PLANAR_CONTOUR_PLANAR_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_PLANAR_CONTOUR_PLANAR_CONTOUR_H

// Two free-form planar contours in one plane: the curve parameters (eta on contour 0, eta on
// contour 1) of each contact point are a root of (u0 . d, n0 . u1), d from the point on
// contour 0 to the point on contour 1, found by a Newton method from the previous ones (two
// internal-state elements per contact point, no global search). Each frame carries its own
// contour's normal.

#include <memory>

#include "kernel/contact_kinematics/local_search.h"
#include "kernel/core/function.h"

namespace Jorvak {

class JORVAK_EXPORT FuncPairPlanarContourPlanarContour : public Function<talvix::Vec(talvix::Vec)> {
 public:
  FuncPairPlanarContourPlanarContour(Contour *contour1, Contour *contour2) : contour1(contour1), contour2(contour2) {}
  ~FuncPairPlanarContourPlanarContour() override;
  talvix::Vec operator()(const talvix::Vec &eta) override;

 private:
  Contour *contour1, *contour2;
  talvix::Vec2 zeta1, zeta2;
};

class JORVAK_EXPORT ContactKinematicsPlanarContourPlanarContour : public ContactKinematicsLocalSearch {
 public:
  int getTangentialDirections() const override { return 1; }
  ContactKinematicsPlanarContourPlanarContour();
  ~ContactKinematicsPlanarContourPlanarContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  std::unique_ptr<FuncPairPlanarContourPlanarContour> func;
};

} // namespace Jorvak

#endif
