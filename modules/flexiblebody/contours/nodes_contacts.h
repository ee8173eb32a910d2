#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NODES_CONTACTS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NODES_CONTACTS_H

// A node-set contour against a rigid plane or cylinder (touched from outside, unbounded
// along its axis): one single contact per node, single contact i on node i. No search: the
// gap, both frames and the acceleration terms follow in closed form from the node's position
// and the two frames' velocities. A node on the cylinder's axis has no normal: its gap is 1
// (open), its frames keep their orientation.

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "modules/flexiblebody/export.h"

namespace Jorvak {
class Plane;
class Cylinder;
}

namespace JorvakFlexibleBody {

class NodesContour;

// What both pairs share: which contour is the node set, the single contact per node and the
// acceleration terms from the rigid surface's parametrisation.
class JORVAK_FLEXIBLEBODY_EXPORT ContactKinematicsNodesRigid : public Jorvak::ContactKinematics {
 public:
  ~ContactKinematicsNodesRigid() override;
  // The node set first or second; the number of contacts becomes its number of nodes.
  using ContactKinematics::assignContours;
  void assignContours(const std::vector<Jorvak::Contour *> &contours) override;
  using ContactKinematics::updatewb;
  void updatewb(Jorvak::ContactPoint &contact, int i = 0) override;

  int getNodesIndex() const { return icontour; }

 protected:
  // The rigid surface's derivatives by its parameters at the rigid frame: WR and those of
  // its three directions (zero on a plane).
  virtual void surfaceDerivatives(const Jorvak::ContourFrame &rigidFrame, talvix::Mat3x2 &WR, talvix::Mat3x2 D[3]) = 0;

  int icontour{0}, irigid{1};
  NodesContour *nodes{nullptr};
  Jorvak::Contour *rigid{nullptr};
};

class JORVAK_FLEXIBLEBODY_EXPORT ContactKinematicsNodesPlane : public ContactKinematicsNodesRigid {
 public:
  ~ContactKinematicsNodesPlane() override;
  using ContactKinematics::updateg;
  void updateg(Jorvak::ContactPoint &contact, int i = 0) override;

 private:
  void surfaceDerivatives(const Jorvak::ContourFrame &rigidFrame, talvix::Mat3x2 &WR, talvix::Mat3x2 D[3]) override;
};

class JORVAK_FLEXIBLEBODY_EXPORT ContactKinematicsNodesCylinder : public ContactKinematicsNodesRigid {
 public:
  ~ContactKinematicsNodesCylinder() override;
  using ContactKinematics::updateg;
  void updateg(Jorvak::ContactPoint &contact, int i = 0) override;

 private:
  void surfaceDerivatives(const Jorvak::ContourFrame &rigidFrame, talvix::Mat3x2 &WR, talvix::Mat3x2 D[3]) override;
};

} // namespace JorvakFlexibleBody

#endif
