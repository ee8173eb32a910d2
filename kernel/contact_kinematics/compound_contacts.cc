#include "kernel/contact_kinematics/compound_contacts.h"

#include <typeinfo>

#include "kernel/contours/compound_contour.h"
#include "kernel/contact_kinematics/contact_pairing.h"

namespace Jorvak {

ContactKinematicsCompound::~ContactKinematicsCompound() {
  for (ContactKinematics *k : subKinematics) delete k;
}

void ContactKinematicsCompound::addPair(Contour *c0, Contour *c1) {
  ContactKinematics *k = findContactPairingRigidRigid(typeid(*c0), typeid(*c1));
  if (!k) k = findContactPairingRigidRigid(typeid(*c1), typeid(*c0));
  if (!k) return;
  subKinematics.push_back(k);
  k->assignContours(c0, c1);
}

void ContactKinematicsCompound::updateg(const ContactPointList &contacts) {
  if (static_cast<int>(filledBy.size()) != maxNumContacts) filledBy.assign(maxNumContacts, -1);
  holding.assign(subKinematics.size(), 0);
  // Closed points first: each keeps its pair, whatever the sign of the gap.
  for (int k = 0; k < maxNumContacts; ++k) {
    const int j = filledBy[k];
    ContactPoint &c = contacts.at(k);
    if (j >= 0 && c.isClosedConstraint()) {
      holding[j] = 1;
      subKinematics[j]->updateg(c, 0);
    } else
      filledBy[k] = -1;
  }
  const auto nextFree = [this](int k) {
    while (k < maxNumContacts && filledBy[k] >= 0) ++k;
    return k;
  };
  int k = nextFree(0);
  for (size_t j = 0; j < subKinematics.size() && k < maxNumContacts; ++j) {
    if (holding[j]) continue;
    ContactPoint &c = contacts.at(k);
    subKinematics[j]->updateg(c, 0);
    if (c.normalGap() <= 0) {
      filledBy[k] = static_cast<int>(j);
      k = nextFree(k + 1);
    }
  }
  for (; k < maxNumContacts; k = nextFree(k + 1)) contacts.at(k).normalGap() = 1;
}

void ContactKinematicsCompound::updatewb(ContactPoint &contact, int i) {
  // Open contact points (and points never evaluated) add nothing.
  if (i < 0 || i >= static_cast<int>(filledBy.size()) || filledBy[i] < 0) return;
  subKinematics[filledBy[i]]->updatewb(contact, 0);
}

void ContactKinematicsCompoundContourContour::assignContours(const std::vector<Contour *> &c) {
  if ((compound = dynamic_cast<CompoundContour *>(c[0]))) {
    icompound = 0;
    icontour = 1;
  } else {
    icompound = 1;
    icontour = 0;
    compound = static_cast<CompoundContour *>(c[1]);
  }
  otherContour = c[icontour];
  Contour *p[2];
  p[icontour] = otherContour;
  for (unsigned int e = 0; e < compound->getNumberOfElements(); ++e) {
    p[icompound] = compound->getContourElement(static_cast<int>(e));
    addPair(p[0], p[1]);
  }
}

void ContactKinematicsCompoundContourCompoundContour::assignContours(const std::vector<Contour *> &c) {
  compound0 = static_cast<CompoundContour *>(c[0]);
  compound1 = static_cast<CompoundContour *>(c[1]);
  for (unsigned int a = 0; a < compound0->getNumberOfElements(); ++a)
    for (unsigned int b = 0; b < compound1->getNumberOfElements(); ++b)
      addPair(compound0->getContourElement(static_cast<int>(a)), compound1->getContourElement(static_cast<int>(b)));
}

} // namespace Jorvak
