#ifndef JORVAK_CONTACT_KINEMATICS_SPHERE_CONTACTS_H
#define JORVAK_CONTACT_KINEMATICS_SPHERE_CONTACTS_H

// A sphere against a plane, a sphere, the flank of a frustum or a plate, in closed form from
// the sphere's centre.

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class Sphere;
class Plane;
class Plate;
class Frustum;
class Cylinder;

class JORVAK_EXPORT ContactKinematicsSpherePlane : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int isphere{0}, iplane{1};
  Sphere *sphere{nullptr};
  Plane *plane{nullptr};
};

// Contact within the rectangle enlarged by the radius, with the centre not behind the plate.
class JORVAK_EXPORT ContactKinematicsSpherePlate : public ContactKinematicsSpherePlane {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  bool onPlate() const;
  int iplate{1};
  Plate *plate{nullptr};
};

// Sphere 0 is contour 0. With coincident centres sphere 0's x axis serves as the normal.
class JORVAK_EXPORT ContactKinematicsSphereSphere : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int isphere0{0}, isphere1{1};
  Sphere *sphere0{nullptr}, *sphere1{nullptr};
};

// A sphere against the lateral surface of a cylinder, from outside a solid cylinder or from
// inside a hollow one (`solid` 0): the cylinder's normal points away from its axis or
// towards it. A centre on the axis takes the cylinder's x axis as the radial direction.
class JORVAK_EXPORT ContactKinematicsSphereCylinder : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int isphere{0}, icylinder{1};
  Sphere *sphere{nullptr};
  Cylinder *cylinder{nullptr};
};

// Contact with the flank line of the frustum (extended by the radius beyond base and top);
// a centre on the axis gives no contact.
class JORVAK_EXPORT ContactKinematicsSphereFrustum : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

  int isphere{0}, ifrustum{1};
  Sphere *sphere{nullptr};
  Frustum *frustum{nullptr};
};

} // namespace Jorvak

#endif
