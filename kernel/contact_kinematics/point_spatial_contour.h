#ifndef JORVAK_CONTACT_KINEMATICS_POINT_SPATIAL_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_POINT_SPATIAL_CONTOUR_H

// A point against a free-form surface: the contour parameters (eta, xi) of the contact
// point are a root of the two tangents times the line from the point to the surface point,
// found by a two-dimensional Newton method from the last accepted parameters (internal
// state) or, on request, from the candidates of scans over the surface's node grids (the
// nearest converged solution).

#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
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

// A point, or the centre of a sphere of the given radius, against a surface: the same
// search, the contact point on the sphere at the radius along the surface's normal.
class JORVAK_EXPORT ContactKinematicsCentreSpatialContour : public ContactKinematics {
 public:
  ~ContactKinematicsCentreSpatialContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void calcisSize() override { isSize = 2; }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  // name: the class name in messages.
  explicit ContactKinematicsCentreSpatialContour(const char *name) : name(name) {}
  void assign(const std::vector<Contour *> &c, RigidContour *centre, int icentre, double radius);
  int icentre{0}, ispatialcontour{1};
  RigidContour *centre{nullptr};
  double radius{0};
  Contour *spatialcontour{nullptr};
  std::unique_ptr<FuncPairSpatialContourPoint> func;
  bool noContact{false};
  const char *name;
};

class JORVAK_EXPORT ContactKinematicsPointSpatialContour : public ContactKinematicsCentreSpatialContour {
 public:
  ContactKinematicsPointSpatialContour()
      : ContactKinematicsCentreSpatialContour("ContactKinematicsPointSpatialContour") {}
  void assignContours(const std::vector<Contour *> &contour_) override;

 protected:
  int ipoint{0};
  Point *point{nullptr};
};

class JORVAK_EXPORT ContactKinematicsSphereSpatialContour : public ContactKinematicsCentreSpatialContour {
 public:
  ContactKinematicsSphereSpatialContour()
      : ContactKinematicsCentreSpatialContour("ContactKinematicsSphereSpatialContour") {}
  void assignContours(const std::vector<Contour *> &contour_) override;

 protected:
  int isphere{0};
  Sphere *sphere{nullptr};
};

} // namespace Jorvak

#endif
