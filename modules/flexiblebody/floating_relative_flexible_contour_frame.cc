/*
 * Describes a frame floating relative to a flexible contour by measuring it against a
 * contour-fixed frame that it owns. Each kinematic update first moves that reference frame to the
 * current zeta and then forms the relative quantities, here for positions and in the base class
 * for the rest.
 */
#include "modules/flexiblebody/floating_relative_flexible_contour_frame.h"

namespace JorvakFlexibleBody {

// The reference frame is a member and is constructed after the base class, so it is attached in
// the body.
FloatingRelativeFlexibleContourFrame::FloatingRelativeFlexibleContourFrame(const std::string &name,
                                                                           Jorvak::Contour *contour)
    : FloatingRelativeContourFrame(name), fixedFrameOfReference("dummy", talvix::Vec2(), contour) {
  setFrameOfReference(&fixedFrameOfReference);
}

FloatingRelativeFlexibleContourFrame::~FloatingRelativeFlexibleContourFrame() = default;

void FloatingRelativeFlexibleContourFrame::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == unknownStage) {
    // The owned frame takes over both h sizes before its own init runs; other stages are not
    // passed on to it.
    for (int j = 0; j < 2; ++j) fixedFrameOfReference.sethSize(gethSize(j), j);
    fixedFrameOfReference.init(stage, config);
  }
  Frame::init(stage, config);
}

void FloatingRelativeFlexibleContourFrame::resetUpToDate() {
  Frame::resetUpToDate();
  // Without this the reference frame would keep the previous state's values.
  fixedFrameOfReference.resetUpToDate();
}

void FloatingRelativeFlexibleContourFrame::followParameters() { fixedFrameOfReference.setZeta(evalZeta()); }

void FloatingRelativeFlexibleContourFrame::updatePositions() {
  // The parent's update comes first because zeta and WrOP are read below; WrOP (3, 1, 0) and WrOR
  // (1, 1, 0) give WrRP (2, 0, 0).
  if (parent) parent->updatePositions(this);
  fixedFrameOfReference.setZeta(getZeta());
  const talvix::Vec3 &WrOR = fixedFrameOfReference.evalPosition();
  for (int i = 0; i < 3; ++i) WrRP(i) = WrOP(i) - WrOR(i);
  updPos = false;
}

void FloatingRelativeFlexibleContourFrame::updateVelocities() {
  followParameters();
  FloatingRelativeContourFrame::updateVelocities();
  updOm = false;
}

void FloatingRelativeFlexibleContourFrame::updateAccelerations() {
  followParameters();
  FloatingRelativeContourFrame::updateAccelerations();
}

void FloatingRelativeFlexibleContourFrame::updateJacobians(int j) {
  followParameters();
  FloatingRelativeContourFrame::updateJacobians(j);
}

void FloatingRelativeFlexibleContourFrame::updateGyroscopicAccelerations() {
  followParameters();
  FloatingRelativeContourFrame::updateGyroscopicAccelerations();
}

} // namespace JorvakFlexibleBody
