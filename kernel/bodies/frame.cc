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
    for (int j = 0; j < 2; ++j) {
      WJP[j].resize(hSize[j]);
      WJR[j].resize(hSize[j]);
    }
  } else if (stage == plotting) {
    if (getPlotFeature(plotRecursive)) {
      if (getPlotFeature(position)) addToPlot("position", {"x", "y", "z"});
      if (getPlotFeature(angle)) addToPlot("angle", {"alpha", "beta", "gamma"});
      if (getPlotFeature(velocity)) addToPlot("velocity", {"x", "y", "z"});
      if (getPlotFeature(angularVelocity)) addToPlot("angular velocity", {"x", "y", "z"});
      if (getPlotFeature(acceleration)) addToPlot("acceleration", {"x", "y", "z"});
      if (getPlotFeature(angularAcceleration)) addToPlot("angular acceleration", {"x", "y", "z"});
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
  if (dataSeries && getPlotFeature(plotRecursive)) {
    if (getPlotFeature(position)) Element::plot(evalPosition());
    if (getPlotFeature(angle)) Element::plot(AIK2Cardan(evalOrientation()));
    if (getPlotFeature(velocity)) Element::plot(evalVelocity());
    if (getPlotFeature(angularVelocity)) Element::plot(evalAngularVelocity());
    if (getPlotFeature(acceleration)) Element::plot(evalAcceleration());
    if (getPlotFeature(angularAcceleration)) Element::plot(evalAngularAcceleration());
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

void Frame::updatePositions() {
  if (parent) parent->updatePositions(this);
  updPos = false;
}

void Frame::updateVelocities() {
  if (parent) parent->updateVelocities(this);
  updVel = false;
}

void Frame::updateAngularVelocity() {
  updateVelocities();
  updOm = false;
}

void Frame::updateAccelerations() {
  if (parent) parent->updateAccelerations(this);
  updAcc = false;
}

void Frame::updateJacobians(int j) {
  if (parent) parent->updateJacobians(this, j);
  updJac[j] = false;
}

void Frame::updateGyroscopicAccelerations() {
  if (parent) parent->updateGyroscopicAccelerations(this);
  updGA = false;
}

} // namespace Jorvak
