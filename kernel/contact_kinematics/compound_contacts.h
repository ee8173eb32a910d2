#ifndef JORVAK_CONTACT_KINEMATICS_COMPOUND_CONTACTS_H
#define JORVAK_CONTACT_KINEMATICS_COMPOUND_CONTACTS_H

// Compound contours (cuboid, room) against a contour or another compound contour: one pair
// object per supported pair of element contours. The closed element contacts fill the
// contact points from the front, in the order of the element pairs; the rest get the gap 1.
// Each contact point remembers which element pair filled it, which then adds its
// acceleration terms.

#include <vector>

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class CompoundContour;

class JORVAK_EXPORT ContactKinematicsCompound : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  ~ContactKinematicsCompound() override;
  void updateg(const ContactPointList &contacts) override;
  void updatewb(ContactPoint &contact, int i = 0) override;
  const std::vector<ContactKinematics *> &getSubKinematics() const { return subKinematics; }

 protected:
  explicit ContactKinematicsCompound(int maxNumContacts) : ContactKinematics(maxNumContacts) {}
  // Appends the pair object for contours (c0, c1) in this order, if the table has one in
  // either order of the types.
  void addPair(Contour *c0, Contour *c1);
  std::vector<ContactKinematics *> subKinematics;
  // The element pair that filled each contact point at the last evaluation (-1: none).
  std::vector<int> filledBy;
};

class JORVAK_EXPORT ContactKinematicsCompoundContourContour : public ContactKinematicsCompound {
 public:
  explicit ContactKinematicsCompoundContourContour(int maxNumContacts = 1)
      : ContactKinematicsCompound(maxNumContacts) {}
  void assignContours(const std::vector<Contour *> &contour_) override;

 protected:
  int icompound{0}, icontour{1};
  CompoundContour *compound{nullptr};
  Contour *otherContour{nullptr};
};

class JORVAK_EXPORT ContactKinematicsCompoundContourCompoundContour : public ContactKinematicsCompound {
 public:
  explicit ContactKinematicsCompoundContourCompoundContour(int maxNumContacts = 1)
      : ContactKinematicsCompound(maxNumContacts) {}
  void assignContours(const std::vector<Contour *> &contour_) override;

 protected:
  CompoundContour *compound0{nullptr}, *compound1{nullptr};
};

} // namespace Jorvak

#endif
