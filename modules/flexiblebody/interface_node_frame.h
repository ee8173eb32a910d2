#ifndef JORVAK_FLEXIBLEBODY_INTERFACE_NODE_FRAME_H
#define JORVAK_FLEXIBLEBODY_INTERFACE_NODE_FRAME_H

// InterfaceNodeFrame: a frame standing for a group of nodes of a node-based body (an
// interface surface where a joint or a spring acts). Position, velocities, accelerations,
// gyroscopic accelerations and Jacobians are the weighted means Σ (w_i/Σw)·x_i of its nodes'
// (summed in place, nothing allocates); the orientation is that of the first node.

#include <string>
#include <vector>

#include "modules/flexiblebody/node_frame.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT InterfaceNodeFrame : public NodeBasedFrame {
 public:
  explicit InterfaceNodeFrame(const std::string &name = "dummy") : NodeBasedFrame(name) {}
  ~InterfaceNodeFrame() override;

  // nodeNumbers (required, integers), weightingFactors (optional, one per node).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: default weights 1, node numbers to indices, the factors w_i/Σw. Refused,
  // naming the frame: no nodes, an unknown node number, weights of another count, a weight
  // sum that is zero or not finite.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;

  void setNodeNumbers(const std::vector<int> &numbers) { nodes = numbers; }
  void setWeightingFactors(const std::vector<double> &w) { weights = w; }
  // Node numbers until preInit, node indices from then on.
  const std::vector<int> &getNodes() const { return nodes; }

  void updatePositions() override;
  void updateVelocities() override;
  void updateAngularVelocity() override { updateVelocities(); }
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

 protected:
  std::vector<int> nodes;
  std::vector<double> weights;
  double weightSum{0};
  // w_i / weightSum.
  std::vector<double> factors;
  NodeBasedBody *body{nullptr};
};

} // namespace JorvakFlexibleBody

#endif
