#ifndef JORVAK_BODIES_FIXED_RELATIVE_FRAME_H
#define JORVAK_BODIES_FIXED_RELATIVE_FRAME_H

// Frames that follow a frame of reference R: the fixed relative frame at a constant offset
// RrRP (in R's coordinates) and orientation ARP; the floating relative frame, placed by
// its parent at every position update, moving with R as a point rigidly attached to it.

#include <string>

#include "kernel/bodies/frame.h"
#include "kernel/bodies/relative_kinematics.h"
#include "kernel/export.h"

namespace Jorvak {

class JORVAK_EXPORT FixedRelativeFrame : public Frame {
 public:
  explicit FixedRelativeFrame(const std::string &name = "dummy", const talvix::Vec3 &RrRP = talvix::Vec3(),
                              const talvix::SqrMat3 &ARP = talvix::SqrMat3(talvix::EYE), Frame *refFrame = nullptr);
  ~FixedRelativeFrame() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // The frame lists of bodies and groups hold fixed relative frames only: any other frame
  // element there (the schema's frame group admits every kind) is a located error.
  static void requireElement(xercesc::DOMElement *element);

  using Frame::updateAccelerations;
  using Frame::updateGyroscopicAccelerations;
  using Frame::updateJacobians;
  using Frame::updatePositions;
  using Frame::updateVelocities;
  void updatePositions() override;
  void updateVelocities() override;
  // The reference's angular velocity: neither position nor velocity is needed.
  void updateAngularVelocity() override;
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

  // A frame of this system only (refused naming both systems; checked again at the
  // initialisation, where a frame given one before it was added is checked).
  void setFrameOfReference(Frame *frame);
  void setFrameOfReference(const std::string &path) { saved_frameOfReference = path; }
  Frame *getFrameOfReference() const { return R; }
  //! Refuses a position that is not finite, and a matrix that is no rotation
  //! (rotationProblem of kernel/core/admissible.h), as their readers do.
  void setRelativePosition(const talvix::Vec3 &r);
  void setRelativeOrientation(const talvix::SqrMat3 &A);
  // At its reference's origin with its reference's axes: its motion is its reference's.
  bool isIdentity() const { return atOrigin && sameAxes; }
  const talvix::Vec3 &getRelativePosition() const { return RrRP; }
  const talvix::SqrMat3 &getRelativeOrientation() const { return ARP; }
  const talvix::Vec3 &evalGlobalRelativePosition() {
    if (updPos) updatePositions();
    return WrRP;
  }
  // The Jacobians (j = 0) of a point at WrPQ from this frame into JP and JR, over this
  // frame's columns, formed from the frame it reads without updating its own (a body's
  // frame Z on the previous body's frame, say, whose Jacobians no one else asks for). False
  // where its own are current or would not share the source's columns: the caller reads
  // them then. Returns the columns written through n.
  bool jacobiansOfAttachedPoint(const talvix::Vec3 &WrPQ, talvix::Mat3xV &JP, talvix::Mat3xV &JR, int &n);

 protected:
  // R, or a located error: every update needs it.
  Frame &reference() const;
  // The frame the updates read: the first frame on R's chain that is not an identity fixed
  // relative frame (a body's frame for kinematics on its frame Z, say), so that such frames
  // are not updated on the way. They only add zeros: what is read from the frame below is
  // the same up to the sign of a zero.
  Frame &source() const {
    Frame *f = R;
    for (const FixedRelativeFrame *x = fixedR; x && x->isIdentity() && x->R; x = x->fixedR) f = x->R;
    return f ? *f : reference();
  }
  // Notes a zero offset and an identity orientation, which the position update skips.
  void classify();
  Frame *R{nullptr};
  FixedRelativeFrame *fixedR{nullptr};  // R when it is a fixed relative frame
  talvix::Vec3 RrRP;
  talvix::Vec3 WrRP;
  talvix::SqrMat3 ARP;
  std::string saved_frameOfReference;
  bool atOrigin{true}, sameAxes{true};
  int offsetAxis{-1};  // the only axis of R along which P lies off R's origin, or -1
};

class JORVAK_EXPORT FloatingRelativeFrame : public FloatingRelativeMotion<Frame> {
 public:
  explicit FloatingRelativeFrame(const std::string &name = "dummy", const talvix::Vec3 &RrRP = talvix::Vec3(),
                                 const talvix::SqrMat3 &ARP = talvix::SqrMat3(talvix::EYE), Frame *refFrame = nullptr);
  ~FloatingRelativeFrame() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  using FloatingRelativeMotion<Frame>::setFrameOfReference;
  void setFrameOfReference(const std::string &path) { saved_frameOfReference = path; }

 protected:
  std::string saved_frameOfReference;
};

// The first frame of an object (a body's frame, which moves) met on the chain of frames of
// reference that starts at `start` (itself included), or null. A cycle ends the walk.
JORVAK_EXPORT const Frame *frameOfAnObjectOnChain(const Frame *start);

// The largest distance from the world's origin of the frames a frame's position is computed
// from: the frame itself, its chain of frames of reference and, from a body's frame, the chain
// of the frame that body moves relative to, up to the world (as last evaluated; a position that
// is not finite counts for nothing). A position carries round-offs of that size, however near
// the origin it lies. Allocates nothing; a chain longer than any model's ends the walk.
JORVAK_EXPORT double largestPositionOnChain(const Frame *start);

// Reads frameOfReference, relativePosition and relativeOrientation (all optional): a position
// that is not finite and an orientation that is no rotation are refused at their line.
void readRelativeFrameXML(xercesc::DOMElement *element, std::string &savedRef, talvix::Vec3 &RrRP,
                          talvix::SqrMat3 &ARP);

} // namespace Jorvak

#endif
