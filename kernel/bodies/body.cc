/*
 * Keeps a body's frames and contours together and passes work down to them. A child is checked,
 * stored and given its parent; from then on init stages, plotting, full resets and force-vector
 * sizes go through Object first and then on to the children. The frame of reference R comes as a
 * pointer, as a path saved from XML, or by default from the parent system, and is settled in the
 * stage resolveStringRef. Resets raise flags and compute nothing, so values are worked out again
 * when they are next asked for.
 */
#include "kernel/bodies/body.h"

#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/owned.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "timeseries/group.h"
#include "visualisation/body.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

Body::Body(const std::string &name) : Object(name) {}

Body::~Body() {
  for (Frame *f : frame) delete f;
  for (Contour *c : contour) delete c;
}

// A null or a child of another element: the body deletes its children, a second owner would
// delete it twice. A system that runs takes no new frame or contour.
namespace {
// The null check has to come first: the next call dereferences the child to put its name into the
// message, even when the body is not yet initialised.
void refuseOwned(const Body &body, const Element *child, const char *kind) {
  refuseNull(&body, child, kind);
  refuseWhenInitialised(body, std::string("The ") + kind + " " + named(*child), "added to");
  refuseOtherOwner(&body, child, kind);
}
}

// The check comes before the assignment, so a refused frame leaves R as it was.
void Body::setFrameOfReference(Frame *frame) {
  refuseOtherSystemsWhereGiven(*this, {{frame, "frame"}});
  R = frame;
}

void Body::refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const {
  refuseOtherSystems(*this, system, {{R, "frame"}});
}

// The lookup passes check = false because a missing name is the good case here and must not throw.
// All checks precede push_back, so a refused frame is neither stored nor deleted by the body.
void Body::addFrame(Frame *frame_) {
  refuseOwned(*this, frame_, "frame");
  if (frame_->getName().empty()) throwError("A empty object name is not allowed!");
  if (getFrame(frame_->getName(), false))
    throwError("(Body::addFrame): The body can only comprise one frame by the name \"" + frame_->getName() + "\"!");
  frame.push_back(frame_);
  frame_->setParent(this);
}

void Body::addContour(Contour *contour_) {
  refuseOwned(*this, contour_, "contour");
  if (contour_->getName().empty()) throwError("A empty object name is not allowed!");
  if (getContour(contour_->getName(), false))
    throwError("(Body::addContour): The body can only comprise one contour by the name \"" + contour_->getName() +
               "\"!");
  contour.push_back(contour_);
  contour_->setParent(this);
}

// With check set, a failed search throws, so the null result reaches just those callers that pass
// false and must test for it.
Frame *Body::getFrame(const std::string &name_, bool check) const {
  for (Frame *f : frame)
    if (f->getName() == name_) return f;
  if (check) throwError("(Body::getFrame): The body comprises no frame \"" + name_ + "\"!");
  return nullptr;
}

Contour *Body::getContour(const std::string &name_, bool check) const {
  for (Contour *c : contour)
    if (c->getName() == name_) return c;
  if (check) throwError("(Body::getContour): The body comprises no contour \"" + name_ + "\"!");
  return nullptr;
}

// Compares addresses, not names, and counts in the order of addition: the second frame added gives
// 1. A frame of another body, or null, gives -1.
int Body::frameIndex(const Frame *frame_) const {
  for (size_t i = 0; i < frame.size(); ++i)
    if (frame[i] == frame_) return static_cast<int>(i);
  return -1;
}

int Body::contourIndex(const Contour *contour_) const {
  for (size_t i = 0; i < contour.size(); ++i)
    if (contour[i] == contour_) return static_cast<int>(i);
  return -1;
}

// Both lookups run with their default check, so an unknown name ends in an error just as an
// unknown container does, and the result is not null.
Element *Body::getChildByContainerAndName(const std::string &container, const std::string &name_) const {
  if (container == "Frame") return getFrame(name_);
  if (container == "Contour") return getContour(name_);
  throwError("Unknown container '" + container + "'.");
}

// Each element is optional, and a missing one leaves the value set before. The reference is kept
// as text here, since the frame it names need not exist yet; init turns it into a pointer.
void Body::initializeUsingXML(xercesc::DOMElement *element) {
  Object::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *c = e->getFirstElementChildNamed(jorvakNamespace % "generalizedInitialPosition")) {
    VecV v;
    readMatrixText(c, v);
    q0 <<= Vec(v);
  }
  if (auto *c = e->getFirstElementChildNamed(jorvakNamespace % "generalizedInitialVelocity")) {
    VecV v;
    readMatrixText(c, v);
    u0 <<= Vec(v);
  }
  if (auto *c = e->getFirstElementChildNamed(jorvakNamespace % "frameOfReference"))
    saved_frameOfReference = Plexary::wrapElement(c)->getAttribute("ref");
}

void Body::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  Object::setDynamicSystemSolver(sys);
  for (Frame *f : frame) f->setDynamicSystemSolver(sys);
  for (Contour *c : contour) c->setDynamicSystemSolver(sys);
}

void Body::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // A path from XML replaces a frame set earlier by pointer.
    if (!saved_frameOfReference.empty()) setFrameOfReference(getByPath<Frame>(saved_frameOfReference));
    // Without a given frame the body moves relative to the parent system's frame I. If the parent
    // is no DynamicSystem, R stays null, which the steps below allow for.
    if (!R)
      if (auto *sys = dynamic_cast<DynamicSystem *>(parent)) R = sys->getFrameI();
    // A body that moves relative to its own frame would need its own position to compute that
    // position.
    if (R && R->getParent() == this)
      throwError("(Body::init): frame of reference must not be part of " + name);
    // The default frame was assigned to R directly, past the setter, so the check of the systems
    // is made here for it too.
    refuseElementsOfOtherSystems(dynamicSystemSolver);
    // A reference frame on another body makes this body depend on that body. One owned by a system
    // adds no dependency.
    if (R)
      if (auto *b = dynamic_cast<Body *>(R->getParent())) addDependency(b);
  } else if (stage == plotting) {
    // A parent without a group of object drawings (its own drawing off) gets none.
    std::shared_ptr<Glimra::Group> objects = parent ? parent->getObjectsGlimraGrp() : nullptr;
    if (getPlotFeature(glimra) && objects) {
      // The drawing tree is a group named after the body, holding the groups "frames" and
      // "contours" and, if a shape was given, the shape itself under the body's name.
      glimraGrp = Glimra::ObjectFactory::create<Glimra::Group>();
      glimraGrp->setName(name);
      glimraGrp->setExpand(false);
      objects->addObject(glimraGrp);
      framesGlimraGrp = Glimra::ObjectFactory::create<Glimra::Group>();
      framesGlimraGrp->setName("frames");
      glimraGrp->addObject(framesGlimraGrp);
      contoursGlimraGrp = Glimra::ObjectFactory::create<Glimra::Group>();
      contoursGlimraGrp->setName("contours");
      glimraGrp->addObject(contoursGlimraGrp);
      if (glimraBody) {
        glimraBody->setName(name);
        glimraGrp->addObject(glimraBody);
      }
    } else
      glimraBody.reset();  // nowhere to draw it
  }
  // The body's own part of a stage runs before this call and the children's init, so the drawing
  // groups exist by the time frames and contours ask for them.
  Object::init(stage, config);
  for (Frame *f : frame) f->init(stage, config);
  for (Contour *c : contour) c->init(stage, config);
}

// Object's part must run first: the two groups are created below plotGroup.
void Body::createPlotGroup() {
  Object::createPlotGroup();
  framesPlotGroup = plotGroup->createChildObject<H5::Group>("frames")();
  contoursPlotGroup = plotGroup->createChildObject<H5::Group>("contours")();
}

void Body::plot() {
  Object::plot();
  for (Frame *f : frame) f->plot();
  for (Contour *c : contour) c->plot();
}

// After this, evalPJT and evalPJR call updateJacobians again. A derived class that fills PJT and
// PJR has to clear updPJ itself, or each request repeats the work.
void Body::resetUpToDate() {
  Object::resetUpToDate();
  updPos = updVel = updPJ = true;
  for (Frame *f : frame) f->resetUpToDate();
  for (Contour *c : contour) c->resetUpToDate();
}

// Raises the position flag alone; velocities have their own reset, and resetUpToDate covers both.
void Body::resetPositionsUpToDate() {
  updPos = true;
  for (Frame *f : frame) f->resetPositionsUpToDate();
}

void Body::resetVelocitiesUpToDate() {
  updVel = true;
  for (Frame *f : frame) f->resetVelocitiesUpToDate();
}

// Passes the reset to the frames; updPJ, which guards the body's relative Jacobians, is left as it
// is.
void Body::resetJacobiansUpToDate() {
  for (Frame *f : frame) f->resetJacobiansUpToDate();
}

void Body::resetGyroscopicAccelerationsUpToDate() {
  for (Frame *f : frame) f->resetGyroscopicAccelerationsUpToDate();
}

// Frames and contours get the same size as the body because a frame's Jacobians are laid out by
// it: a FixedRelativeFrame gives its Jacobian of translation hSize[0] columns.
void Body::sethSize(int size, int j) {
  Object::sethSize(size, j);
  for (Frame *f : frame) f->sethSize(size, j);
  for (Contour *c : contour) c->sethSize(size, j);
}

void Body::sethInd(int ind, int j) {
  Object::sethInd(ind, j);
  for (Frame *f : frame) f->sethInd(ind, j);
  for (Contour *c : contour) c->sethInd(ind, j);
}

} // namespace Jorvak
