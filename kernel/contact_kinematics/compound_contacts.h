#ifndef JORVAK_CONTACT_KINEMATICS_COMPOUND_CONTACTS_H
#define JORVAK_CONTACT_KINEMATICS_COMPOUND_CONTACTS_H

// Compound contours (cuboid, room) against a contour or another compound contour: one pair
// object per supported pair of element contours. A contact point that is a closed
// constraint keeps the element pair that filled it and gets that pair's true gap, also above
// zero: the projection and the constraint solver aim it at its target, and a corner lifted
// slightly by them is still that corner (packed anew, its point would read the gap 1 and the
// constraint would stand for whichever pair came next). The closed element contacts of the
// other pairs fill the free contact points from the front, in the order of the element
// pairs (a corner's pair up to the contact's gap tolerance); the rest get the nearest gap of
// the pairs that fill none, up to 1 and above twice the contact's gap tolerance. Each
// contact point remembers which element pair filled it, which then adds its acceleration
// terms, and each element pair keeps the side of a thin contour its point was on at the last
// accepted state. updateg allocates nothing after its first call.

#include <vector>

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class CompoundContour;
class Plate;
class Point;

class JORVAK_EXPORT ContactKinematicsCompound : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  ~ContactKinematicsCompound() override;
  void updateg(const ContactPointList &contacts) override;
  void updatewb(ContactPoint &contact, int i = 0) override;
  void acceptState() override;
  const std::vector<ContactKinematics *> &getSubKinematics() const { return subKinematics; }
  // The side of a contour with a thickness that one element pair's point was on (see
  // ContactPoint::cameFromFront).
  struct Side {
    bool frontNow{false}, frontAtAccepted{false}, recorded{false};
  };

 protected:
  explicit ContactKinematicsCompound(int maxNumContacts) : ContactKinematics(maxNumContacts) {}
  // Appends the pair object for contours (c0, c1) in this order, if the table has one in
  // either order of the types.
  void addPair(Contour *c0, Contour *c1);
  // Element pair j writes contact point `contact`, with its own side of the contours; a pair
  // that cannot touch in the current position writes the gap 1.
  void evaluate(size_t j, ContactPoint &contact);
  virtual bool mayTouch(size_t j) const {
    (void)j;
    return true;
  }
  std::vector<ContactKinematics *> subKinematics;
  std::vector<Side> sides;
  // Per element pair: one of its contours is a corner point. Such a pair places the contact
  // frames at any gap, and its point counts as closed up to the contact's gap tolerance
  // (faces that touch give gaps of either sign by rounding); an edge pair places them only
  // where the edges cross, at gaps up to 0.
  std::vector<char> withCorner;
  // The element pair that filled each contact point at the last evaluation (-1: none).
  std::vector<int> filledBy;
  // Per element pair: it holds a closed contact point in the current evaluation.
  std::vector<char> holding;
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
  // A corner of one compound contour touches a face of the other only where it points into
  // the face: its offset from its own contour's centre has a component against the face's
  // normal. Two equal boxes stacked flush have each corner of one on the borders of the
  // other's side faces, at the gap 0; those faces would hold the boxes against sliding off
  // each other sideways, and the corners that carry the load would find no free contact
  // point.
  bool mayTouch(size_t j) const override;
  struct CornerOnFace {
    Point *corner{nullptr};
    CompoundContour *body{nullptr};
    Plate *face{nullptr};
  };
  CompoundContour *compound0{nullptr}, *compound1{nullptr};
  // Per element pair: the corner, its compound contour and the face, for a corner–face pair.
  std::vector<CornerOnFace> cornersOnFaces;
};

} // namespace Jorvak

#endif
