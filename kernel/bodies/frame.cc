#include "kernel/bodies/frame.h"
#include "kernel/core/plot_group.h"

namespace Jorvak {

Frame::Frame(const std::string &name) : Element(name), AWP(talvix::EYE) {}

Frame::~Frame() = default;

void Frame::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getFramesPlotGroup());
  plotColumns.insert(plotColumns.begin(), "time");
}

void Frame::updatePositions() {
  if (parent) parent->updatePositions(this);
  updPos = false;
}

void Frame::resetUpToDate() { updPos = true; }

FixedRelativeFrame::FixedRelativeFrame(const std::string &name, const talvix::Vec3 &RrRP_,
                                       const talvix::SqrMat3 &ARP_, Frame *refFrame)
    : Frame(name), R(refFrame), RrRP(RrRP_), ARP(ARP_) {}

void FixedRelativeFrame::updatePositions() {
  if (R) {
    const talvix::Vec3 &WrOR = R->evalPosition();
    const talvix::SqrMat3 &AWR = R->evalOrientation();
    for (int i = 0; i < 3; ++i) {
      double s = WrOR(i);
      for (int k = 0; k < 3; ++k) s += AWR(i, k) * RrRP(k);
      WrOP(i) = s;
      for (int j = 0; j < 3; ++j) {
        double a = 0;
        for (int k = 0; k < 3; ++k) a += AWR(i, k) * ARP(k, j);
        AWP(i, j) = a;
      }
    }
  }
  updPos = false;
}

void FixedRelativeFrame::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef && !saved_frameOfReference.empty())
    R = getByPath<Frame>(saved_frameOfReference);
  Frame::init(stage, config);
}

} // namespace Jorvak
