#ifndef JORVAK_BODIES_FRAME_H
#define JORVAK_BODIES_FRAME_H

// Frames: a position and an orientation in the inertial system. Every container owns a
// plain frame "I"; its other frames are fixed relative to a frame of reference.

#include <string>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT Frame : public Element {
 public:
  explicit Frame(const std::string &name = "");
  ~Frame() override;
  // The plot group goes into the container's group of this kind.
  void createPlotGroup() override;

  // Positions are computed on demand: the frame asks the element that owns it.
  const talvix::Vec3 &evalPosition() {
    if (updPos) updatePositions();
    return WrOP;
  }
  const talvix::SqrMat3 &evalOrientation() {
    if (updPos) updatePositions();
    return AWP;
  }
  const talvix::Vec3 &getPosition() const { return WrOP; }
  const talvix::SqrMat3 &getOrientation() const { return AWP; }
  void setPosition(const talvix::Vec3 &r) { WrOP = r; }
  void setOrientation(const talvix::SqrMat3 &A) { AWP = A; }
  bool getUpdatePositions() const { return updPos; }
  void setUpdatePositions(bool value) { updPos = value; }

  using Element::updatePositions;
  // Lets the owning element compute the positions, then marks them current.
  virtual void updatePositions();
  void resetUpToDate() override;

 protected:
  talvix::Vec3 WrOP;    // position of the frame's origin in world coordinates
  talvix::SqrMat3 AWP;  // orientation: frame coordinates to world coordinates
  bool updPos{true};
};

// A frame at a constant offset and orientation from its frame of reference R.
class JORVAK_EXPORT FixedRelativeFrame : public Frame {
 public:
  explicit FixedRelativeFrame(const std::string &name = "",
                              const talvix::Vec3 &RrRP = talvix::Vec3(),
                              const talvix::SqrMat3 &ARP = talvix::SqrMat3(talvix::EYE),
                              Frame *refFrame = nullptr);

  void setFrameOfReference(Frame *frame) { R = frame; }
  Frame *getFrameOfReference() const { return R; }
  void setRelativePosition(const talvix::Vec3 &r) { RrRP = r; }
  void setRelativeOrientation(const talvix::SqrMat3 &A) { ARP = A; }
  const talvix::Vec3 &getRelativePosition() const { return RrRP; }
  const talvix::SqrMat3 &getRelativeOrientation() const { return ARP; }

  using Frame::updatePositions;
  void updatePositions() override;
  void init(InitStage stage, const InitConfigSet &config) override;

 protected:
  Frame *R{nullptr};
  talvix::Vec3 RrRP;
  talvix::SqrMat3 ARP;
  std::string saved_frameOfReference;  // path read from XML, resolved in resolveStringRef
};

} // namespace Jorvak

#endif
