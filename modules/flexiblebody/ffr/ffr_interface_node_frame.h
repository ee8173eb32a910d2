#ifndef JORVAK_FLEXIBLEBODY_FFR_FFR_INTERFACE_NODE_FRAME_H
#define JORVAK_FLEXIBLEBODY_FFR_FFR_INTERFACE_NODE_FRAME_H

// Frames on an FFR body interpolated from a group of nodes with weights: the undeformed
// position and the translational shape matrix are the weighted means of the nodes'; the
// rotational one is the mean of the nodes' or, on request, the rotation that fits the
// nodes' elastic translations best in the weighted least-squares sense. The elastic
// rotation enters the orientation to first order. All of it is fixed at preInit; the
// updates cost products with the two 3 × ne matrices, whatever the number of nodes.

#include <string>
#include <vector>

#include "matrix/matrices.h"
#include "modules/flexiblebody/node_frame.h"

namespace JorvakFlexibleBody {

class GenericFlexibleFfrBody;

class JORVAK_FLEXIBLEBODY_EXPORT GenericFfrInterfaceNodeFrame : public NodeBasedFrame {
 public:
  explicit GenericFfrInterfaceNodeFrame(const std::string &name = "dummy") : NodeBasedFrame(name) {}
  ~GenericFfrInterfaceNodeFrame() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  using Frame::updateJacobians;
  void updatePositions() override;
  void updateVelocities() override;
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

  void setNodeNumbers(const std::vector<int> &n) { nodes = n; }
  void setWeightingFactors(const std::vector<double> &w) { weights = w; }
  void setApproximateShapeMatrixOfRotation(bool b) { approximateShapeMatrixOfRotation = b; }
  const talvix::Vec3 &getRelativePosition() const { return KrKP; }
  const talvix::Mat3xV &getShapeMatrixOfTranslation() const { return Phi; }
  const talvix::Mat3xV &getShapeMatrixOfRotation() const { return Psi; }

 protected:
  GenericFlexibleFfrBody *body{nullptr};
  Jorvak::Frame *K{nullptr};
  std::vector<int> nodes;
  std::vector<double> weights;
  talvix::Vec3 KrKP, WrKP, WvRel, WomegaRel;
  talvix::SqrMat3 ARP;
  talvix::Mat3xV Phi, Psi;
  bool approximateShapeMatrixOfRotation{false};
};

class JORVAK_FLEXIBLEBODY_EXPORT FfrInterfaceNodeFrame : public GenericFfrInterfaceNodeFrame {
 public:
  explicit FfrInterfaceNodeFrame(const std::string &name = "dummy") : GenericFfrInterfaceNodeFrame(name) {}
  ~FfrInterfaceNodeFrame() override;

  // Weights 1 when none are given.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
};

} // namespace JorvakFlexibleBody

#endif
