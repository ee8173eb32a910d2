#include "kernel/bodies/body.h"

#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"

namespace Jorvak {

Body::Body(const std::string &name) : Object(name) {}

Body::~Body() {
  for (Frame *f : frame) delete f;
  for (Contour *c : contour) delete c;
}

void Body::addFrame(Frame *frame_) {
  frame.push_back(frame_);
  frame_->setParent(this);
}

void Body::addContour(Contour *contour_) {
  contour.push_back(contour_);
  contour_->setParent(this);
}

Element *Body::getChildByContainerAndName(const std::string &container, const std::string &name) const {
  if (container == "Frame") {
    for (Frame *f : frame)
      if (f->getName() == name) return f;
    throwError("(Body::getChildByContainerAndName): No frame with name '" + name + "'.");
  }
  if (container == "Contour") {
    for (Contour *c : contour)
      if (c->getName() == name) return c;
    throwError("(Body::getChildByContainerAndName): No contour with name '" + name + "'.");
  }
  throwError("Unknown container '" + container + "'.");
}

void Body::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  Object::setDynamicSystemSolver(sys);
  for (Frame *f : frame) f->setDynamicSystemSolver(sys);
  for (Contour *c : contour) c->setDynamicSystemSolver(sys);
}

void Body::init(InitStage stage, const InitConfigSet &config) {
  Object::init(stage, config);
  for (Frame *f : frame) f->init(stage, config);
  for (Contour *c : contour) c->init(stage, config);
}

} // namespace Jorvak
