#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_LINEAR_EXTERNAL_FFR_CONTOURS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_LINEAR_EXTERNAL_FFR_CONTOURS_H

// Neutral contours of a FlexibleBodyLinearExternalFFR (q = [r, Cardan angles α β γ, m modal
// coordinates], relative to a resting frame of reference R): a curve through a list of
// nodes (Contour1sNeutralLinearExternalFFR) and a surface through a grid of nodes, row i
// along u, column j along v (Contour2sNeutralLinearExternalFFR).
//
// Positions and orientations come from the neutral position curve or surface, velocities
// from the velocity one (the angular velocity is the floating frame "FFR"'s). The Jacobians
// are closed forms of the reference motion and the deformation,
//   J_T = A_R·[ I | −A·s̃·Ḡ | A·Φ ],   J_R = A_R·[ 0 | A·Ḡ | 0 ],
// with s the point in the floating frame (the local-position curve or surface, refitted to
// the current modal coordinates) and Φ the mode shapes at the parameter (one curve or surface
// per mode, interpolated once). All curves share parameters and knots, so J_T·u is the
// frame's velocity.
//
// Built in code, no XML: set the nodes (a setter or a node-list file, whose first line holds
// the matrix: the curve takes its first column, the surface all of it), the curve's frame of
// reference (its binormal is minus that frame's z axis), and add the contour to the body.
// Node numbers the body lacks, a missing frame of reference or a body of another type are
// located errors at initialisation.

#include <string>
#include <vector>

#include "kernel/numerics/nurbs_curve.h"
#include "kernel/numerics/nurbs_surface.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/contours/neutral_contour_factories.h"

namespace Jorvak {
class ContourFrame;
class Frame;
} // namespace Jorvak

namespace JorvakFlexibleBody {

class FlexibleBodyLinearExternalFFR;
class NeutralNurbsLocalPosition1s;
class NeutralNurbsLocalPosition2s;
class NeutralNurbsPosition1s;
class NeutralNurbsPosition2s;
class NeutralNurbsVelocity1s;
class NeutralNurbsVelocity2s;

class JORVAK_FLEXIBLEBODY_EXPORT Contour1sNeutralLinearExternalFFR : public Contour1sNeutralFactory {
 public:
  explicit Contour1sNeutralLinearExternalFFR(const std::string &name);
  ~Contour1sNeutralLinearExternalFFR() override;

  // unknownStage: the curves and the mode shapes; then the base's init.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  using Contour1sNeutralFactory::updateJacobians;
  using Contour1sNeutralFactory::updatePositions;
  using Contour1sNeutralFactory::updateVelocities;
  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  // A frame whose Jacobians are narrower than the body's velocities is refused.
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void resetUpToDate() override;
  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override { return evalWs(zeta); }
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override { return evalWt(zeta); }
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;

  virtual NeutralNurbsVelocity1s *createNeutralVelocity();
  virtual NeutralNurbsPosition1s *createNeutralPosition();
  virtual NeutralNurbsLocalPosition1s *createNeutralLocalPosition();
  virtual void createNeutralModeShape();

  // The first column of the matrix on the file's first line; a located error naming the file
  // (and line 1) when it cannot be read; the nodes are unchanged then.
  void readTransNodes(const std::string &file);
  void setTransNodes(const talvix::VecInt &nodes) { transNodes <<= nodes; }
  talvix::VecInt getTransNodes() const { return transNodes; }
  void setFrameOfReference(Jorvak::Frame *frame) { frameOfReference = frame; }
  const std::vector<Jorvak::NurbsCurve> &getModeShapeCurves() const { return neutralModeShape; }
  NeutralNurbsLocalPosition1s *getNeutralLocalPosition() const { return neutralLocalPosition; }
  NeutralNurbsVelocity1s *getNeutralVelocity() const { return neutralVelocity; }

 protected:
  talvix::VecInt transNodes;
  NeutralNurbsPosition1s *neutralPosition{nullptr};
  NeutralNurbsLocalPosition1s *neutralLocalPosition{nullptr};
  NeutralNurbsVelocity1s *neutralVelocity{nullptr};
  int qSize{0};
  std::vector<Jorvak::NurbsCurve> neutralModeShape;
  Jorvak::Frame *frameOfReference{nullptr};

 private:
  FlexibleBodyLinearExternalFFR &body();
  Jorvak::ContourFrame &contourFrame(Jorvak::Frame *frame, const char *who);
  void deleteCurves();
  talvix::Mat3xV Phi;
};

class JORVAK_FLEXIBLEBODY_EXPORT Contour2sNeutralLinearExternalFFR : public Contour2sNeutralFactory {
 public:
  explicit Contour2sNeutralLinearExternalFFR(const std::string &name);
  ~Contour2sNeutralLinearExternalFFR() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  using Contour2sNeutralFactory::updateJacobians;
  using Contour2sNeutralFactory::updatePositions;
  using Contour2sNeutralFactory::updateVelocities;
  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void resetUpToDate() override;
  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override { return evalWs(zeta); }
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override { return evalWt(zeta); }
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;

  virtual NeutralNurbsVelocity2s *createNeutralVelocity();
  virtual NeutralNurbsPosition2s *createNeutralPosition();
  virtual NeutralNurbsLocalPosition2s *createNeutralLocalPosition();
  virtual void createNeutralModeShape();

  // The whole matrix on the file's first line (errors as for the curve).
  void readTransNodes(const std::string &file);
  void setTransNodes(const talvix::MatVI &nodes) { transNodes <<= nodes; }
  talvix::MatVI getTransNodes() const { return transNodes; }
  int getNumberOfTransNodesU() const { return transNodes.rows(); }
  int getNumberOfTransNodesV() const { return transNodes.cols(); }
  void setdegU(int d) { degU = d; }
  void setdegV(int d) { degV = d; }
  void setOpenStructure(bool open) { openStructure = open; }
  bool getOpenStructure() const { return openStructure; }
  const talvix::VecV &getuParameters() const { return uParameters; }
  const talvix::VecV &getvParameters() const { return vParameters; }
  const std::vector<Jorvak::NurbsSurface> &getModeShapeSurfaces() const { return neutralModeShape; }

 protected:
  talvix::MatVI transNodes;
  double nodeOffset{0};
  talvix::VecV uParameters, vParameters;
  int degU{3}, degV{3};
  bool openStructure{false};
  NeutralNurbsPosition2s *neutralPosition{nullptr};
  NeutralNurbsLocalPosition2s *neutralLocalPosition{nullptr};
  NeutralNurbsVelocity2s *neutralVelocity{nullptr};
  int qSize{0};
  std::vector<Jorvak::NurbsSurface> neutralModeShape;

 private:
  FlexibleBodyLinearExternalFFR &body();
  Jorvak::ContourFrame &contourFrame(Jorvak::Frame *frame, const char *who);
  void deleteSurfaces();
  talvix::Mat3xV Phi;
};

} // namespace JorvakFlexibleBody

#endif
