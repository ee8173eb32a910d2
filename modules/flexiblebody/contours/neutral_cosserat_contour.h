#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_COSSERAT_CONTOUR_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_COSSERAT_CONTOUR_H

// Contour1sNeutralCosserat: the centre line of a Cosserat rod (its neutral phase), made by
// the rod's createNeutralPhase. Four neutral curves interpolate the rod's nodes: positions
// and velocities (translation), angles and angle rates (rotation, staggered by half an
// element). A frame at contour parameter eta ∈ [uMin, uMax] gets its position and
// orientation (normal, tangent, second tangent = minus the frame of reference's z axis) from
// the position curve, its velocity from the velocity curve (its angular velocity is left
// alone), and Jacobians from the rod's element layout: the translation blends the two nodes
// of the element that holds s = (eta − uMin)/(uMax − uMin)·L, the rotation the angle triples
// of the two elements whose middles enclose s. Both in world coordinates (turned by the frame
// of reference's orientation) and in the rod's generalized velocities (transformJacobian).
//
// Layouts by the rod's type: 3 coordinates per node (FlexibleBody1s21Cosserat: x, y, φ) or 6
// (FlexibleBody1s33Cosserat: r_k, φ_k); any other body gets zero Jacobians. A closed rod
// wraps its last element to node 0 and its first half element to the last angle triple. An
// open rod ends in r_n after its last element, and its end half elements blend the boundary
// triples: a triple that copies an end element (the spatial rod's free ends) lends that
// element its share, a constant one has no columns. The spatial rotation's T is taken at the
// staggered angle curve (closed) or at the blend of the two triples (open).
//
// After initialisation etaNodes holds the velocity curve's node parameters (closed: i/n,
// open: the first n − degU) followed by uMax, ascending. No contact pairing takes this
// contour; accelerations and gyroscopic accelerations of its frames are not computed.

#include <memory>
#include <string>

#include "matrix/matrices.h"
#include "modules/flexiblebody/contours/neutral_contour_factories.h"

namespace Jorvak {
class ContourFrame;
class Frame;
} // namespace Jorvak

namespace JorvakFlexibleBody {

class Cardan;
class FlexibleBody1sCosserat;
class NeutralNurbsAngle1s;
class NeutralNurbsDotangle1s;
class NeutralNurbsPosition1s;
class NeutralNurbsVelocity1s;

class JORVAK_FLEXIBLEBODY_EXPORT Contour1sNeutralCosserat : public Contour1sNeutralFactory {
 public:
  explicit Contour1sNeutralCosserat(const std::string &name);
  ~Contour1sNeutralCosserat() override;

  // preInit: the four curves (a located error without a frame of reference); unknownStage:
  // their full interpolation and the parameter nodes. Then the base's init.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;

  using Contour1sNeutralFactory::updateJacobians;
  using Contour1sNeutralFactory::updatePositions;
  using Contour1sNeutralFactory::updateVelocities;
  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  // A frame whose Jacobians are narrower than the rod's generalized velocities is refused.
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void resetUpToDate() override;
  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;

  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override { return evalWs(zeta); }
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override { return evalWt(zeta); }
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;

  virtual NeutralNurbsPosition1s *createNeutralPosition();
  virtual NeutralNurbsVelocity1s *createNeutralVelocity();
  virtual NeutralNurbsAngle1s *createNeutralAngle();
  virtual NeutralNurbsDotangle1s *createNeutralDotangle();

  void setTransNodes(const talvix::VecInt &nodes) { transNodes <<= nodes; }
  void setRotNodes(const talvix::VecInt &nodes) { rotNodes <<= nodes; }
  void setNodeOffest(double offset) { nodeOffset = offset; }
  void setFrameOfReference(Jorvak::Frame *frame) { frameOfReference = frame; }
  const talvix::VecInt &getTransNodes() const { return transNodes; }
  const talvix::VecInt &getRotNodes() const { return rotNodes; }
  double getNodeOffset() const { return nodeOffset; }
  Jorvak::Frame *getFrameOfReference() const { return frameOfReference; }
  NeutralNurbsPosition1s *getNeutralPosition() const { return neutralPosition; }
  NeutralNurbsVelocity1s *getNeutralVelocity() const { return neutralVelocity; }
  NeutralNurbsAngle1s *getNeutralAngle() const { return neutralAngle; }
  NeutralNurbsDotangle1s *getNeutralDotangle() const { return neutralDotangle; }

 protected:
  talvix::VecInt transNodes, rotNodes;
  double nodeOffset{0};
  std::shared_ptr<Cardan> angleParametrisation;
  NeutralNurbsPosition1s *neutralPosition{nullptr};
  NeutralNurbsVelocity1s *neutralVelocity{nullptr};
  NeutralNurbsAngle1s *neutralAngle{nullptr};
  NeutralNurbsDotangle1s *neutralDotangle{nullptr};
  Jorvak::Frame *frameOfReference{nullptr};

 private:
  Jorvak::ContourFrame &contourFrame(Jorvak::Frame *frame, const char *who);
  // Fills JT and JR (3 × the rod's full coordinates, in R) for the frame at eta.
  void fullJacobians(FlexibleBody1sCosserat &rod, double eta);
  // J in world coordinates and the rod's velocities, written into the last columns of out.
  void writeJacobian(FlexibleBody1sCosserat &rod, const talvix::Mat3xV &J, talvix::Mat3xV &out, const char *what);
  talvix::Mat3xV JT, JR, turned;
};

} // namespace JorvakFlexibleBody

#endif
