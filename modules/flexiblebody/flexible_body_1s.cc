/*
 * Evaluates a beam at a given contour parameter through one shared scratch frame and samples it
 * along its length to animate a swept contour. At the plotting stage init checks the number of
 * spine points and sizes the row that plot later refills. The kinematic updates of beams and
 * plates end in notImplemented here, so a concrete body has to override those its frames use.
 */
#include "modules/flexiblebody/flexible_body_1s.h"

#include "kernel/core/plot_feature.h"
#include "kernel/utils/rotation.h"
#include "modules/flexiblebody/not_implemented.h"
#include "visualisation/spine_extrusion.h"

using namespace std;

namespace JorvakFlexibleBody {

FlexibleBody1s::FlexibleBody1s(const string &name, bool openStructure_)
    : FlexibleBodyContinuum<double>(name), openStructure(openStructure_), dummyFrame("dummy", 0) {
  // Not among the body's frames: neither initialised nor plotted, only evaluated.
  dummyFrame.setParent(this);
}

FlexibleBody1s::~FlexibleBody1s() = default;

void FlexibleBody1s::addFrame(Frame1s *frame) { Body::addFrame(frame); }

namespace {

// Null without a drawing or with one of another type; init and plot then skip the spine work.
Glimra::SpineExtrusion *spineExtrusion(const shared_ptr<Glimra::Body> &body) {
  return dynamic_cast<Glimra::SpineExtrusion *>(body.get());
}

} // namespace

void FlexibleBody1s::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting) {
    if (auto *spine = spineExtrusion(glimraBody)) {
      const talvix::Vec3 angles = Jorvak::AIK2Cardan(R->evalOrientation());
      spine->setInitialRotation(angles(0), angles(1), angles(2));
      // Keeps the divisor in plot at 1 or more: n - 1 for an open beam, n - 2 for a ring, where 2
      // points would give zero.
      const int n = spine->getNumberOfSpinePoints(), least = openStructure ? 2 : 3;
      if (n < least)
        throwError("The drawing of " + string(openStructure ? "an open beam" : "a closed ring") + " needs at least " +
                   to_string(least) + " spine points, not " + to_string(n) + ".");
      plotRow.resize(1 + 4 * n);
    }
  }
  FlexibleBody::init(stage, config);
}

void FlexibleBody1s::plot() {
  auto *spine = spineExtrusion(glimraBody);
  if (spine && getPlotFeature(Jorvak::glimra)) {
    const int n = spine->getNumberOfSpinePoints();
    // A closed ring repeats its second point, closing the swept contour over the first segment.
    const double ds = length / (openStructure ? n - 1 : n - 2);
    plotRow.resize(1 + 4 * n);
    plotRow[0] = getTime();
    for (int i = 0; i < n; ++i) {
      // With length 6 and 5 points an open beam samples 0, 1.5, 3, 4.5 and 6, a ring 0, 2, 4, 6
      // and 8. The ring's last s lies ds beyond the length, so its getPosition and getAngles must
      // accept that.
      const double s = i * ds;
      const talvix::Vec3 r = getPosition(s);
      for (int k = 0; k < 3; ++k) plotRow[1 + 4 * i + k] = r(k);
      // For i = 1 the position fills entries 5 to 7 and the twist entry 8.
      plotRow[4 + 4 * i] = getAngles(s)(0);
    }
    spine->append(plotRow);
  }
  Body::plot();
}

void FlexibleBody1s::updatePositions(Frame1s *) { notImplemented(*this, "FlexibleBody1s::updatePositions"); }
void FlexibleBody1s::updateVelocities(Frame1s *) { notImplemented(*this, "FlexibleBody1s::updateVelocities"); }
void FlexibleBody1s::updateAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s::updateAccelerations");
}
void FlexibleBody1s::updateJacobians(Frame1s *, int) { notImplemented(*this, "FlexibleBody1s::updateJacobians"); }
void FlexibleBody1s::updateGyroscopicAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s::updateGyroscopicAccelerations");
}

// Each call moves the one scratch frame, so the reset must come before the evaluation or values
// cached for the previous s could be returned.
talvix::Vec3 FlexibleBody1s::getPosition(double s) {
  dummyFrame.resetUpToDate();
  dummyFrame.setParameter(s);
  return dummyFrame.evalPosition();
}

talvix::SqrMat3 FlexibleBody1s::getOrientation(double s) {
  dummyFrame.resetUpToDate();
  dummyFrame.setParameter(s);
  return dummyFrame.evalOrientation();
}

// Ignores s; plot draws component 0 as the twist, so a beam that twists must override this.
talvix::Vec3 FlexibleBody1s::getAngles(double) { return talvix::Vec3(); }

FlexibleBody2s::~FlexibleBody2s() = default;

void FlexibleBody2s::addFrame(Frame2s *frame) { Body::addFrame(frame); }

void FlexibleBody2s::updatePositions(Frame2s *) { notImplemented(*this, "FlexibleBody2s::updatePositions"); }
void FlexibleBody2s::updateVelocities(Frame2s *) { notImplemented(*this, "FlexibleBody2s::updateVelocities"); }
void FlexibleBody2s::updateAccelerations(Frame2s *) {
  notImplemented(*this, "FlexibleBody2s::updateAccelerations");
}
void FlexibleBody2s::updateJacobians(Frame2s *, int) { notImplemented(*this, "FlexibleBody2s::updateJacobians"); }
void FlexibleBody2s::updateGyroscopicAccelerations(Frame2s *) {
  notImplemented(*this, "FlexibleBody2s::updateGyroscopicAccelerations");
}

} // namespace JorvakFlexibleBody
