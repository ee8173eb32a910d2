#ifndef JORVAK_FLEXIBLEBODY_NODE_FRAME_H
#define JORVAK_FLEXIBLEBODY_NODE_FRAME_H

// NodeBasedFrame: the base of the frames a node-based body places by node numbers.
// NodeFrame: the frame on one node; it copies its node's entries of the body's per-node
// arrays, asking the body first when the node's flag is set. Acceleration copies are
// repeated at every evaluation (updAcc stays set), the body computes the node once per state.

#include <string>

#include "kernel/bodies/frame.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class NodeBasedBody;

class JORVAK_FLEXIBLEBODY_EXPORT NodeBasedFrame : public Jorvak::Frame {
 public:
  explicit NodeBasedFrame(const std::string &name = "dummy") : Frame(name) {}
  ~NodeBasedFrame() override;

 protected:
  // The parent as the node-based body it must be; an error naming the frame otherwise.
  NodeBasedBody *nodeBasedBody();
};

class JORVAK_FLEXIBLEBODY_EXPORT NodeFrame : public NodeBasedFrame {
 public:
  explicit NodeFrame(const std::string &name = "dummy", int nodeNumber = 1) : NodeBasedFrame(name), node(nodeNumber) {}
  ~NodeFrame() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: the node number becomes the node index (an unknown number is an error naming
  // this frame and the number).
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;

  void setNodeNumber(int number) { node = number; }
  // The node number until preInit, the node index from then on.
  int getNode() const { return node; }

  void updatePositions() override;
  void updateVelocities() override;
  void updateAngularVelocity() override { updateVelocities(); }
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

 protected:
  int node;
  NodeBasedBody *body{nullptr};
};

} // namespace JorvakFlexibleBody

#endif
