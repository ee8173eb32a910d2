#ifndef JORVAK_CONTACT_KINEMATICS_POINT_FLAT_H
#define JORVAK_CONTACT_KINEMATICS_POINT_FLAT_H

// A point against a flat contour (plane, line, line segment, plate): the contact point on
// the flat contour is the foot of the perpendicular from the point, the gap the signed
// distance along the flat contour's normal; both frames take the flat contour's
// orientation (the point's with normal and first tangent reversed).

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class Point;
class Plane;
class Line;
class LineSegment;
class Plate;
class RigidContour;

// The part the four classes share; `flat` is the flat contour (normal R's x axis).
class JORVAK_EXPORT ContactKinematicsPointFlat : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  ContactKinematicsPointFlat() = default;
  void assignPointAndFlat(const std::vector<Contour *> &contour_, int &iflat, RigidContour *&flat);
  // Writes the orientations of both frames; returns the gap n.(r_P - r_R).
  double writeOrientations(ContactPoint &contact, int iflat, RigidContour *flat);
  // Writes the positions (point, foot) and the gap.
  void writePositions(ContactPoint &contact, int iflat, double g);
  int ipoint{0};
  Point *point{nullptr};
  int iflatIndex{1};
};

class JORVAK_EXPORT ContactKinematicsPointPlane : public ContactKinematicsPointFlat {
 public:
  using ContactKinematics::updateg;
  using ContactKinematicsPointFlat::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;

 protected:
  int iplane{1};
  Plane *plane{nullptr};
};

class JORVAK_EXPORT ContactKinematicsPointLine : public ContactKinematicsPointFlat {
 public:
  int getTangentialDirections() const override { return 1; }
  using ContactKinematics::updateg;
  using ContactKinematicsPointFlat::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;

 protected:
  int iline{1};
  Line *line{nullptr};
};

// In contact only while the foot lies on the segment and the point is not deeper than the
// segment's thickness; otherwise the gap is 1 and the positions stay.
class JORVAK_EXPORT ContactKinematicsPointLineSegment : public ContactKinematicsPointFlat {
 public:
  int getTangentialDirections() const override { return 1; }
  using ContactKinematics::updateg;
  using ContactKinematicsPointFlat::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;

 protected:
  int ilinesegment{1};
  LineSegment *linesegment{nullptr};
};

// In contact only above the rectangle and not deeper than the thickness; otherwise the gap
// is 1 and nothing else is written.
class JORVAK_EXPORT ContactKinematicsPointPlate : public ContactKinematicsPointFlat {
 public:
  using ContactKinematics::updateg;
  using ContactKinematicsPointFlat::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;

 protected:
  int iplate{1};
  Plate *plate{nullptr};
};

} // namespace Jorvak

#endif
