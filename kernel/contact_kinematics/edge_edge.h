#ifndef JORVAK_CONTACT_KINEMATICS_EDGE_EDGE_H
#define JORVAK_CONTACT_KINEMATICS_EDGE_EDGE_H

// Two straight edges: the common perpendicular of their lines and, where its feet lie on
// both edges, from the edges' reference directions, whether they cross into each other
// (contact at the ends of the perpendicular, gap minus its length), face each other (gap its
// length, frames untouched) or neither (apart beyond the reach, ContactPoint::writeApart).
// Feet beyond an edge's end, and edges parallel within epsroot, are beyond it. A crossing deeper than the larger thickness is a
// contact only where the edges faced each other at the last accepted state (crossed within
// a step), else gap 1.

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class Edge;

class JORVAK_EXPORT ContactKinematicsEdgeEdge : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int iedge0{0}, iedge1{1};
  Edge *edge0{nullptr}, *edge1{nullptr};
};

} // namespace Jorvak

#endif
