#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_CIRCLE_BAND_CONTACTS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_CIRCLE_BAND_CONTACTS_H

// A rigid circle (a solid disk touched from outside) against a flexible band, split at the
// band's eta nodes: one contact per node (the node's band point projected radially onto the
// circle) and one per segment between neighbouring nodes (the band point where the band
// touches the circle, by a regula falsi on the segment). With N nodes: 2N − 1 single
// contacts, contact i on node i, contact N + j on segment j. A contact point outside the band,
// a penetration deeper than the band's thickness, a segment without a touching point and a
// band point at the circle's centre report an open gap (g = 1).

#include <memory>
#include <vector>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "modules/flexiblebody/export.h"

namespace Jorvak {
class Circle;
class FuncPairPlanarContourCircle;
}

namespace JorvakFlexibleBody {

// The roles of the two contours: the circle (type-tested) and the band.
class JORVAK_FLEXIBLEBODY_EXPORT CircleBandRoles : public Jorvak::ContactKinematics {
 public:
  ~CircleBandRoles() override;
  using ContactKinematics::assignContours;
  void assignContours(const std::vector<Jorvak::Contour *> &contours) override;
  int getCircleIndex() const { return icircle; }

 protected:
  int icircle{0}, icontour{1};
  Jorvak::Circle *circle{nullptr};
  Jorvak::Contour *band{nullptr};
};

class JORVAK_FLEXIBLEBODY_EXPORT ContactKinematicsCircleNode : public CircleBandRoles {
 public:
  explicit ContactKinematicsCircleNode(double node) : node(node) {}
  ~ContactKinematicsCircleNode() override;
  using ContactKinematics::updateg;
  void updateg(Jorvak::ContactPoint &contact, int i = 0) override;

 private:
  double node;
};

class ContactKinematicsCircleNodeInterpolation : public CircleBandRoles {
 public:
  explicit ContactKinematicsCircleNodeInterpolation(const std::vector<double> &nodes);
  ~ContactKinematicsCircleNodeInterpolation() override;
  void assignContours(const std::vector<Jorvak::Contour *> &contours) override;
  using CircleBandRoles::assignContours;
  using ContactKinematics::updateg;
  void updateg(Jorvak::ContactPoint &contact, int i = 0) override;

 private:
  std::vector<double> nodes;
  std::unique_ptr<Jorvak::FuncPairPlanarContourCircle> func;
};

class JORVAK_FLEXIBLEBODY_EXPORT ContactKinematicsCircleFlexibleBand : public CircleBandRoles {
 public:
  ContactKinematicsCircleFlexibleBand() = default;
  ~ContactKinematicsCircleFlexibleBand() override;
  // The node and segment kinematics over the band's eta nodes; reports the number of
  // contacts, the contact points per node and the number of nodes on the info stream.
  void assignContours(const std::vector<Jorvak::Contour *> &contours) override;
  using CircleBandRoles::assignContours;
  using ContactKinematics::updateg;
  // Single contact i by sub-kinematics i.
  void updateg(const Jorvak::ContactPointList &contacts) override;

  const std::vector<std::unique_ptr<Jorvak::ContactKinematics>> &getSubKinematics() const { return sub; }

 private:
  const int contactPointsPerNode{1};
  std::vector<double> nodes;
  std::vector<std::unique_ptr<Jorvak::ContactKinematics>> sub;
};

} // namespace JorvakFlexibleBody

#endif
