#ifndef JORVAK_CONTACT_KINEMATICS_POINT_CURVED_H
#define JORVAK_CONTACT_KINEMATICS_POINT_CURVED_H

// A point against a curved rigid contour (sphere, circle, infinite cylinder, frustum flank),
// in closed form: the point is the contact point on its side, the foot of the point on
// the curved contour the other. Where the normal is undefined (the point at the centre or
// on the axis) the contour frame's own x axis serves as the normal.

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class Point;
class Sphere;
class Circle;
class Cylinder;
class Frustum;
class RigidContour;

// What the four classes share: which contour is the point. The curved frame's columns and
// their rates are kept from updateg for updatewb.
class JORVAK_EXPORT ContactKinematicsPointCurved : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;

 protected:
  ContactKinematicsPointCurved() = default;
  RigidContour *assignPoint(const std::vector<Contour *> &contour_, int &iother);
  // Writes frame icurved (columns n, t, b at position x) and the point's frame (columns
  // -n, -t, b at the point).
  void writeFrames(ContactPoint &contact, int icurved, const talvix::Vec3 &n, const talvix::Vec3 &t,
                   const talvix::Vec3 &b, const talvix::Vec3 &x);
  // Adds the acceleration terms from the rates of the curved frame's columns and of its
  // contact point.
  void addTerms(ContactPoint &contact, int icurved, const talvix::Vec3 &xd, const talvix::Vec3 dd[3]);
  int ipoint{0};
  Point *point{nullptr};
};

class JORVAK_EXPORT ContactKinematicsPointSphere : public ContactKinematicsPointCurved {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int isphere{1};
  Sphere *sphere{nullptr};
};

// The normal runs from the centre to the point (not projected onto the circle's plane): a
// solid circle is touched from outside, a hollow one (a ring, `solid` 0) from inside, its
// normal pointing to the centre.
class JORVAK_EXPORT ContactKinematicsPointCircle : public ContactKinematicsPointCurved {
 public:
  int getTangentialDirections() const override { return 1; }
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icircle{1};
  Circle *circle{nullptr};
};

// A solid cylinder is touched from outside (its normal points away from the axis), a hollow
// one (`solid` 0) from inside (towards the axis).
class JORVAK_EXPORT ContactKinematicsPointCylinder : public ContactKinematicsPointCurved {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icylinder{1};
  Cylinder *cylinder{nullptr};
};

// Contact on the flank only, within 0.05 of it and between base and top; else the gap is 1.
class JORVAK_EXPORT ContactKinematicsPointFrustum : public ContactKinematicsPointCurved {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

  int ifrustum{1};
  Frustum *frustum{nullptr};
};

} // namespace Jorvak

#endif
