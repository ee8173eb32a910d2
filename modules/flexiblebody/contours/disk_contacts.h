#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_DISK_CONTACTS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_DISK_CONTACTS_H

// A rigid point or circle on the NURBS surface of an annular disk (NurbsDisk2s). The contact
// point is mapped to the plate's cylindrical coordinates (radius, material angle), and the
// disk's contour frame sits on the surface there: columns normal, radial and angular tangent;
// the rigid contour's frame takes −normal, −radial tangent, angular tangent. g is the normal
// component of (rigid point − surface point), open above the side the normal points to. A
// radius outside the disk's eta nodes is open (g = 1) and leaves positions and orientations
// as they were.
//
// The point needs no search. The circle keeps the circle angle of its contact point as
// internal state and finds it, per evaluation, as the root of FuncPairCircleNurbsDisk2s by a
// Newton method started at the last angle; a failed search throws. The point pair is found
// by the pairing table, the circle pair is given to a contact in code.

#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "modules/flexiblebody/export.h"

namespace Jorvak {
class Circle;
class Point;
}

namespace JorvakFlexibleBody {

class NurbsDisk2s;
class FuncPairCircleNurbsDisk2s;

class JORVAK_FLEXIBLEBODY_EXPORT ContactKinematicsPointNurbsDisk2s : public Jorvak::ContactKinematics {
 public:
  ContactKinematicsPointNurbsDisk2s() = default;
  ~ContactKinematicsPointNurbsDisk2s() override;
  using ContactKinematics::assignContours;
  void assignContours(const std::vector<Jorvak::Contour *> &contours) override;
  using ContactKinematics::updateg;
  void updateg(Jorvak::ContactPoint &contact, int i = 0) override;
  int getPointIndex() const { return ipoint; }
  int getDiskIndex() const { return inurbsdisk; }

 private:
  int ipoint{0}, inurbsdisk{0};
  Jorvak::Point *point{nullptr};
  NurbsDisk2s *nurbsdisk{nullptr};
};

class JORVAK_FLEXIBLEBODY_EXPORT ContactKinematicsCircleNurbsDisk2s : public Jorvak::ContactKinematics {
 public:
  ContactKinematicsCircleNurbsDisk2s();
  ~ContactKinematicsCircleNurbsDisk2s() override;
  using ContactKinematics::assignContours;
  void assignContours(const std::vector<Jorvak::Contour *> &contours) override;
  void calcisSize() override { isSize = 1; }
  void search() override;
  using ContactKinematics::updateg;
  void updateg(Jorvak::ContactPoint &contact, int i = 0) override;
  int getCircleIndex() const { return icircle; }
  int getDiskIndex() const { return inurbsdisk; }
  FuncPairCircleNurbsDisk2s *getFunction() const { return func.get(); }

 private:
  int icircle{0}, inurbsdisk{0};
  NurbsDisk2s *nurbsdisk{nullptr};
  Jorvak::Circle *circle{nullptr};
  std::unique_ptr<FuncPairCircleNurbsDisk2s> func;
};

} // namespace JorvakFlexibleBody

#endif
