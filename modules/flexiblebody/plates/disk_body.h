#ifndef JORVAK_FLEXIBLEBODY_PLATES_DISK_BODY_H
#define JORVAK_FLEXIBLEBODY_PLATES_DISK_BODY_H

// FlexibleBody2s13Disk: a rotating, axially moving annular disk. q(0) is the axial
// translation along the z axis of the frame of reference R, q(1) the rotation angle α about
// it, then the node coordinates of the plate base (without the clamped ring). Constant mass
// and stiffness matrices from FiniteElement2s13Disk; h = −K·q.
//
// A node's point lies on the upper face: radially r_k + h_k/2·a_k, tangentially −h_k/2·b_k,
// axially q(0) + w_k + h_k/2, turned by α. Its Jacobians are the derivatives of that position
// (and of the node's rotation) with respect to q, so that J·u is the velocity. Frames at the
// centre (parameters below epsroot) give the reference motion; other positions are refused.

#include "modules/flexiblebody/plates/plate_body.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody2s13Disk : public FlexibleBody2s13 {
 public:
  explicit FlexibleBody2s13Disk(const std::string &name);
  ~FlexibleBody2s13Disk() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void BuildElements() override;
  void GlobalVectorContribution(int n, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int n, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int n, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;

  void updatePositions(int node) override;
  void updateVelocities(int node) override;
  void updateAccelerations(int node) override;
  void updateJacobians(int node, int j = 0) override;
  void updateGyroscopicAccelerations(int node) override;
  void updatePositions(Frame2s *frame) override;
  void updateVelocities(Frame2s *frame) override;
  void updateAccelerations(Frame2s *frame) override;
  void updateJacobians(Frame2s *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Frame2s *frame) override;

  talvix::Vec3 cylindricalCoordinates(const talvix::Vec3 &WrPoint) override;
  talvix::Vec3 evalPosition() override;
  talvix::SqrMat3 evalOrientation() override;
  void initMatrices() override;
  void updateAG() override { agOutOfDate = false; }

  // Node k's point in R's coordinates relative to R's origin, before the turn by AWR.
  talvix::Vec3 nodePointInR(int k);
};

} // namespace JorvakFlexibleBody

#endif
