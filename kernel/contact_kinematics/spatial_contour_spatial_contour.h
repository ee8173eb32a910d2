#ifndef JORVAK_CONTACT_KINEMATICS_SPATIAL_CONTOUR_SPATIAL_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_SPATIAL_CONTOUR_SPATIAL_CONTOUR_H

// Any two contours with two contour parameters each (and the contact's fallback when the
// pairing table has no row): the four parameters of a contact point are a root of
// (uA . d, vA . d, nA . uB, nA . vB), found by a Newton method from the previous ones. The
// acceleration terms are the generic ones of the base.

#include <memory>

#include "kernel/contact_kinematics/local_search.h"
#include "kernel/core/function.h"

namespace Jorvak {

class JORVAK_EXPORT FuncPairSpatialContourSpatialContour : public Function<talvix::Vec(talvix::Vec)> {
 public:
  FuncPairSpatialContourSpatialContour(Contour *contour1, Contour *contour2) : contour1(contour1), contour2(contour2) {}
  ~FuncPairSpatialContourSpatialContour() override;
  talvix::Vec operator()(const talvix::Vec &x) override;

 private:
  Contour *contour1, *contour2;
  // Where the parameters of each contour lie in the argument.
  talvix::RangeV iZeta1{0, 1}, iZeta2{2, 3};
};

class JORVAK_EXPORT ContactKinematicsSpatialContourSpatialContour : public ContactKinematicsLocalSearch {
 public:
  ContactKinematicsSpatialContourSpatialContour();
  ~ContactKinematicsSpatialContourSpatialContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;

 protected:
  std::unique_ptr<FuncPairSpatialContourSpatialContour> func;
};

} // namespace Jorvak

#endif
