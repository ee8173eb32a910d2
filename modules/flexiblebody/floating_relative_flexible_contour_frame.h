#ifndef JORVAK_FLEXIBLEBODY_FLOATING_RELATIVE_FLEXIBLE_CONTOUR_FRAME_H
#define JORVAK_FLEXIBLEBODY_FLOATING_RELATIVE_FLEXIBLE_CONTOUR_FRAME_H

// A contour frame that its parent places (a contact point on a flexible contour) and that
// moves with an embedded fixed contour frame on a reference contour, kept at the same
// contour parameters: velocities, accelerations and Jacobians follow from the embedded
// frame and the offset WrRP by the rigid-offset formulas (v = v_R + ω×r,
// J_P = J_PR − r̃·J_R). The embedded frame is computed once per state, at the parameters
// the frame has when it is first evaluated.

#include <string>

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FloatingRelativeFlexibleContourFrame : public Jorvak::FloatingRelativeContourFrame {
 public:
  FloatingRelativeFlexibleContourFrame(const std::string &name, Jorvak::Contour *contour);
  ~FloatingRelativeFlexibleContourFrame() override;

  // unknownStage: the embedded frame takes this frame's widths and sizes its Jacobians.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void resetUpToDate() override;

  void updatePositions() override;
  void updateVelocities() override;
  void updateAngularVelocity() override { updateVelocities(); }
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

  const Jorvak::FixedContourFrame &getEmbeddedFrame() const { return fixedFrameOfReference; }

 protected:
  Jorvak::FixedContourFrame fixedFrameOfReference;

 private:
  void followParameters();
};

} // namespace JorvakFlexibleBody

#endif
