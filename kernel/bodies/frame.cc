/*
 * Gives a frame its storage, its plot columns and drawing, and the default way to bring its motion
 * up to date. The eval accessors call an update method here when a flag is set; the update asks
 * the parent, which stores results through the frame's setters, and then clears the flag.
 * Initialisation sizes the Jacobians and records which quantities are plotted, and plot() later
 * appends those same quantities through the eval accessors.
 */
#include "kernel/bodies/frame.h"

#include "kernel/core/namespace.h"
#include "kernel/core/plot_group.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/rotation.h"
#include "visualisation/frame.h"
#include "visualisation/group.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

Frame::Frame(const std::string &name) : Element(name), AWP(EYE) {}

Frame::~Frame() = default;

void Frame::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent ? parent->getFramesPlotGroup() : nullptr);
  plotColumns.insert(plotColumns.begin(), "time");
}

void Frame::initializeUsingXML(xercesc::DOMElement *element) {
  Element::initializeUsingXML(element);
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "enableGlimra")) {
    GlimraFrame settings;
    settings.initializeUsingXML(e);
    glimraFrame = settings.createGlimra();
  }
}

void Frame::init(InitStage stage, const InitConfigSet &config) {
  if (stage == unknownStage) {
    // Sets j = 0 and 1 have a column count in hSize, which must be set before this stage; set 2
    // gets no storage here. With jacobiansOfMotionAtInit false the loop starts at 1.
    for (int j = jacobiansOfMotionAtInit ? 0 : 1; j < 2; ++j) {
      WJP[j].resize(hSize[j]);
      WJR[j].resize(hSize[j]);
    }
  } else if (stage == plotting) {
    if (getPlotFeature(plotRecursive)) {
      auto part = [this](const PlotFeatureEnum &feature, RowPart p, const char *label,
                         const std::vector<std::string> &labels) {
        if (!getPlotFeature(feature)) return;
        addToPlot(label, labels);
        // One bit per part: position (0) and velocity (2) alone give 1 | 4 = 5. plot() tests these
        // bits, so values are appended only where columns were added.
        plotRowParts |= 1U << p;
      };
      part(position, rowPosition, "position", {"x", "y", "z"});
      part(angle, rowAngle, "angle", {"alpha", "beta", "gamma"});
      part(velocity, rowVelocity, "velocity", {"x", "y", "z"});
      part(angularVelocity, rowAngularVelocity, "angular velocity", {"x", "y", "z"});
      part(acceleration, rowAcceleration, "acceleration", {"x", "y", "z"});
      part(angularAcceleration, rowAngularAcceleration, "angular acceleration", {"x", "y", "z"});
    }
    if (getPlotFeature(glimra) && glimraFrame) {
      // A parent without a group of frame drawings (its own drawing off) shows none.
      std::shared_ptr<Glimra::Group> group = parent ? parent->getFramesGlimraGrp() : nullptr;
      if (group) {
        glimraFrame->setName(name);
        group->addObject(glimraFrame);
      } else
        glimraFrame.reset();
    }
  }
  Element::init(stage, config);
}

void Frame::plot() {
  // Most frames plot and draw nothing: they return before any of the work below.
  if (!dataSeries && !glimraFrame) return;
  // The order must match the order of the labels added in init, or values land under the wrong
  // columns.
  if (plotRowParts) {
    if (plotsPart(rowPosition)) Element::plot(evalPosition());
    if (plotsPart(rowAngle)) Element::plot(AIK2Cardan(evalOrientation()));
    if (plotsPart(rowVelocity)) Element::plot(evalVelocity());
    if (plotsPart(rowAngularVelocity)) Element::plot(evalAngularVelocity());
    if (plotsPart(rowAcceleration)) Element::plot(evalAcceleration());
    if (plotsPart(rowAngularAcceleration)) Element::plot(evalAngularAcceleration());
  }
  if (glimraFrame && getPlotFeature(glimra)) {
    glimraFrame->append(poseRow(getTime(), evalPosition(), evalOrientation()));
  }
  Element::plot();
}

std::array<double, 8> poseRow(double t, const Vec3 &r, const SqrMat3 &A) {
  const Vec3 c = AIK2Cardan(A);
  return {t, r(0), r(1), r(2), c(0), c(1), c(2), 0};
}

// Without a parent the stored pose stays as it is and counts as current from here on.
void Frame::updatePositions() {
  if (parent) parent->updatePositions(this);
  updPos = false;
}

void Frame::updateVelocities() {
  if (parent) parent->updateVelocities(this);
  updVel = false;
}

void Frame::updateAngularVelocity() {
  // Goes through the virtual call, so a derived frame's own velocity update is used.
  updateVelocities();
  updOm = false;
}

void Frame::updateAccelerations() {
  if (parent) parent->updateAccelerations(this);
  updAcc = false;
}

void Frame::updateJacobians(int j) {
  if (parent) parent->updateJacobians(this, j);
  // Clears the flag of set j alone; the other sets stay out of date until asked for.
  updJac[j] = false;
}

void Frame::updateGyroscopicAccelerations() {
  if (parent) parent->updateGyroscopicAccelerations(this);
  updGA = false;
}

} // namespace Jorvak
