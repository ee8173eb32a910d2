#ifndef JORVAK_CONTACT_KINEMATICS_POINT_SPATIAL_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_POINT_SPATIAL_CONTOUR_H

// A point or a sphere against a free-form surface: the contour parameters (eta, xi) of the
// contact point are a root of the two tangents times the line from the point (the sphere's
// centre) to the surface point, found by a two-dimensional Newton method from the last
// accepted parameters (internal state). The point pair can also start from the candidates of
// scans over the surface's node grids (the nearest converged solution).

#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contact_kinematics/local_search.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/function.h"
#include "kernel/numerics/root_finders.h"

namespace Jorvak {

class Point;
class Sphere;
class RigidContour;

// (u . d, v . d) with d from the point (the origin of the frame of `point`) to the surface
// point at zeta.
class JORVAK_EXPORT FuncPairSpatialContourPoint : public Function<talvix::Vec(talvix::Vec)> {
 public:
  FuncPairSpatialContourPoint(RigidContour *point, Contour *contour) : contour(contour), point(point) {}
  ~FuncPairSpatialContourPoint() override;
  talvix::Vec operator()(const talvix::Vec &zeta) override;

 private:
  Contour *contour;
  RigidContour *point;
};

// The same root for the centre of a sphere: its normal line passes through the centre.
class JORVAK_EXPORT FuncPairSpatialContourSphere : public FuncPairSpatialContourPoint {
 public:
  FuncPairSpatialContourSphere(Contour *contour, Sphere *sphere);
  ~FuncPairSpatialContourSphere() override;
};

class JORVAK_EXPORT ContactKinematicsPointSpatialContour : public ContactKinematics {
 public:
  ContactKinematicsPointSpatialContour();
  ~ContactKinematicsPointSpatialContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  // One pair of parameters whatever the number of contact points.
  void calcisSize() override { isSize = 2; }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int ipoint{0}, ispatialcontour{1};
  Point *point{nullptr};
  Contour *spatialcontour{nullptr};
  std::unique_ptr<FuncPairSpatialContourPoint> func;
  bool noContact{false};
};

// A sphere against a surface: maxNumContacts independent contact points, each searched locally
// from its own pair of parameters; the contact point on the sphere lies at the radius along
// the surface's normal, and the sphere's frame takes the sphere's own tangents there.
class JORVAK_EXPORT ContactKinematicsSphereSpatialContour : public ContactKinematicsLocalSearch {
 public:
  ContactKinematicsSphereSpatialContour();
  ~ContactKinematicsSphereSpatialContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  // In closed form: the generic terms of the base are singular where the sphere's angles are
  // (at its poles).
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int isphere{0}, ispatialcontour{1};
  Sphere *sphere{nullptr};
  Contour *spatialcontour{nullptr};
  std::unique_ptr<FuncPairSpatialContourSphere> func;
};

} // namespace Jorvak

#endif
