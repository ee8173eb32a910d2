#ifndef JORVAK_CONTACT_KINEMATICS_CIRCLE_CONTACTS_H
#define JORVAK_CONTACT_KINEMATICS_CIRCLE_CONTACTS_H

// A circle against a line, a line segment or a circle in its plane, and against a plane in
// any position, in closed form. The circle's frame has the normal, the tangent of the
// circle and their cross product; where the circle's axis is not perpendicular to the
// normal the tangent is the unit part of axis x normal, so both frames stay orthonormal.

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class Circle;
class Line;
class LineSegment;
class Plane;
class PlanarFrustum;

class JORVAK_EXPORT ContactKinematicsCircleLine : public ContactKinematics {
 public:
  int getTangentialDirections() const override { return 1; }
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icircle{0}, iline{1};
  Circle *circle{nullptr};
  Line *line{nullptr};
};

// In the interior as the circle on a line; beyond an end the contact point on the segment
// is the end point.
class JORVAK_EXPORT ContactKinematicsCircleLineSegment : public ContactKinematics {
 public:
  int getTangentialDirections() const override { return 1; }
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icircle{0}, ilinesegment{1};
  Circle *circle{nullptr};
  LineSegment *linesegment{nullptr};
};

// circle0 is the first solid circle (contour 0 if solid, else contour 1); circle1 may be
// hollow (contact from inside). Concentric circles take circle1's x axis as the normal.
class JORVAK_EXPORT ContactKinematicsCircleCircle : public ContactKinematics {
 public:
  int getTangentialDirections() const override { return 1; }
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  Circle *circle0{nullptr}, *circle1{nullptr};
  int icircle0{0}, icircle1{1};
  double r0{0}, r1{0};
};

// The point of the circle nearest the plane. A circle parallel to the plane touches it
// everywhere: the point on the circle's x axis is taken.
class JORVAK_EXPORT ContactKinematicsCirclePlane : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icircle{0}, iplane{1};
  Circle *circle{nullptr};
  Plane *plane{nullptr};
};

// A circle against a side of a planar frustum (two straight sides symmetric about the
// frame's y axis), from outside or inside, in the plane of the axis and the circle's centre.
class JORVAK_EXPORT ContactKinematicsCirclePlanarFrustum : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icircle{0}, ifrustum{1};
  Circle *circle{nullptr};
  PlanarFrustum *frustum{nullptr};
};

} // namespace Jorvak

#endif
