#ifndef JORVAK_LINKS_FLOATING_FRAME_LINK_H
#define JORVAK_LINKS_FLOATING_FRAME_LINK_H

// A frame link whose force and moment directions are fixed in the frame of reference (the
// first or the second frame). The reaction acts at the link's own frame "F": the point of the
// first frame's body under the second frame's origin.

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/links/frame_link.h"

namespace Jorvak {

class JORVAK_EXPORT FloatingFrameLink : public FrameLink {
 public:
  explicit FloatingFrameLink(const std::string &name);
  ~FloatingFrameLink() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void resetUpToDate() override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;

  void calcSize() override;
  void calclaSize(int j) override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  void calcrFactorSize(int j) override;
  void calccorrSize(int j) override;

  void updateg() override;
  void updategd() override;
  void updateW(int j = 0) override;
  void updateh(int j = 0) override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  using FrameLink::updatePositions;
  using FrameLink::updateVelocities;
  void updatePositions(Frame *frame_) override;
  void updateVelocities() override;
  void updateForceDirections() override;

  // Its force rows are the difference of its frames' positions along the directions, its
  // moment rows angles.
  double gapEvaluationMagnitude(int row) const override;

  // The rotational part of the generalized relative position (nM entries).
  virtual talvix::VecV evalGeneralizedRelativePositionOfRotation();

  void setFrameOfReferenceID(int ID) { refFrame = ID; }
  int getFrameOfReferenceID() const { return refFrame; }
  FloatingRelativeFrame *getFrameC() { return &C; }

 protected:
  // Directions (a matrix of 3 rows, one direction per column) read from e.
  static void readDirectionMatrix(xercesc::DOMElement *e, talvix::Mat3xV &dir);
  // Of gapEvaluationMagnitude's distances: what its two frames' positions are computed from.
  double framesPositionMagnitude() const;

  talvix::Mat3xV forceDir, momentDir;
  int refFrame{0};
  FloatingRelativeFrame C;
};

} // namespace Jorvak

#endif
