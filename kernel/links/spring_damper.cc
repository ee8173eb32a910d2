/*
 * Turns the relative motion of two frames into one scalar link force through a user-supplied law,
 * and draws the link as a coil spring. SpringDamperLaw holds the law, the unloaded length and the
 * drawing; the two link classes supply distance and rate, and store the negated result in lambdaF.
 * The update methods clear their flags once a value is stored, so the eval calls can reuse it. A
 * law must be installed before the preInit stage, and the drawing is created in the plotting
 * stage, before plot() can append to it.
 */
#include "kernel/links/spring_damper.h"

#include <cmath>
#include <limits>

#include "kernel/bodies/frame.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/xml_util.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/coil_spring.h"
#include "visualisation/group.h"
#include "xmlhelper/dom.h"

using namespace talvix;

JORVAK_DEFINE_PLOTFEATURE(Jorvak, deflection, Jorvak::jorvakNamespace)

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpringDamper)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, DirectionalSpringDamper)

// ---- What both share -------------------------------------------------------------------

SpringDamperLaw::~SpringDamperLaw() { delete func; }

// The destructor deletes func, so func_ must be heap-allocated and have no other owner.
void SpringDamperLaw::setLaw(Element *owner, ForceLaw *func_) { install(func, func_, owner, "Force"); }

void SpringDamperLaw::readLaw(Element *owner, xercesc::DOMElement *element, double shortestLength) {
  auto *e = getRequiredChild(element, jorvakNamespace % "forceFunction");
  auto *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
  // Installed before the length is read: if a later check throws, the function already has an
  // owner that deletes it.
  setLaw(owner, ObjectFactory::createAndInit<ForceLaw>(f));
  e = getRequiredChild(element, jorvakNamespace % "unloadedLength");
  l0 = Plexary::wrapElement(e)->getText<double>();
  const std::string problem = unloadedLengthProblem(l0, shortestLength);
  if (!problem.empty()) throw Plexary::DOMEvalException(problem, e);
  // Optional: without this element glmrCoilSpring stays as it was, null by default, and
  // createDrawing then creates nothing.
  if ((e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "enableGlimra"))) {
    glmrCoilSpring = std::make_shared<GlimraCoilSpring>(1, -1, 1, 3, -1, GlimraCoilSpring::tube);
    glmrCoilSpring->initializeUsingXML(e);
  }
}

std::string SpringDamperLaw::unloadedLengthProblem(double l0_, double shortestLength) {
  const std::string problem = settingFinite("unloadedLength", l0_);
  // Finiteness is checked first, so a lower bound of minus infinity admits every finite length but
  // not minus infinity itself.
  return problem.empty() ? settingAtLeast("unloadedLength", l0_, shortestLength) : problem;
}

void SpringDamperLaw::setUnloadedLength(const Element *owner, double l0_, double shortestLength) {
  const std::string problem = unloadedLengthProblem(l0_, shortestLength);
  if (!problem.empty()) owner->throwError(problem);
  // Assigned only once the check has passed, so a refused value leaves the previous length in
  // force.
  l0 = l0_;
}

double SpringDamperLaw::force(const Element *owner, double x, double v) const {
  if (!func) owner->throwError("No force function is given!");
  return (*func)(x, v);
}

void SpringDamperLaw::createDrawing(Element *owner) {
  // On this early return coilspringGlimra stays empty, which is why both plot() methods test it
  // before drawing.
  if (!owner->getPlotFeature(glimra) || !glmrCoilSpring) return;
  coilspringGlimra = glmrCoilSpring->createGlimra();
  coilspringGlimra->setName(owner->getName());
  owner->getParent()->getLinksGlimraGrp()->addObject(coilspringGlimra);
}

double SpringDamperLaw::colorValue() {
  // Indexed by the colour representation, so the order of the entries must match that enumeration.
  // The deflection and force entries read through link and therefore serve both link classes.
  static double (SpringDamperLaw::*const value[5])() = {
      &SpringDamperLaw::evalNone, &SpringDamperLaw::evalDeflection, &SpringDamperLaw::evalTensileForce,
      &SpringDamperLaw::evalCompressiveForce, &SpringDamperLaw::evalAbsoluteForce};
  return (this->*value[glmrCoilSpring->getColorRepresentation()])();
}

void SpringDamperLaw::drawSpring(double t, const Vec3 &from, const Vec3 &to, double colorValue) {
  // Row layout: time in 0, start point in 1 to 3, end point in 4 to 6, colour value in 7. The
  // member buffer is reused for each row.
  drawRow[0] = t;
  for (int i = 0; i < 3; ++i) {
    drawRow[1 + i] = from(i);
    drawRow[4 + i] = to(i);
  }
  drawRow[7] = colorValue;
  coilspringGlimra->append(drawRow);
}

// ---- SpringDamper ----------------------------------------------------------------------

SpringDamper::SpringDamper(const std::string &name) : FixedFrameLink(name), SpringDamperLaw(this) { nF = 1; }

SpringDamper::~SpringDamper() = default;

void SpringDamper::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  FixedFrameLink::setDynamicSystemSolver(sys);
  if (func) func->setDynamicSystemSolver(sys);
}

void SpringDamper::initializeUsingXML(xercesc::DOMElement *element) {
  FixedFrameLink::initializeUsingXML(element);
  // The length of a distance: the directional spring's signed one may be negative.
  readLaw(this, element, 0);
}

void SpringDamper::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit && !func) throwError("No force function is given!");
  if (stage == plotting) {
    // Registered before the base class's init, just as plot() pushes the value before the base
    // class's plot; changing one order without the other would shift values against their columns.
    if (getPlotFeature(plotRecursive) && getPlotFeature(deflection)) addToPlot("deflection");
    createDrawing(this);
  }
  FixedFrameLink::init(stage, config);
  if (func) func->init(stage, config);
}

void SpringDamper::updatelaF() {
  const double v = evalGeneralizedRelativeVelocity()(0);
  const double d = evalGeneralizedRelativePosition()(0);
  // With l0 = 0.5, d = 0.7 and a law of 100·x, the deflection is 0.2, f is 20 and lambdaF becomes
  // -20.
  const double f = force(this, d - l0, v);
  lambdaF(0) = -f;
  updlaF = false;
  // Coinciding origins give no line to act along. A law that yields practically zero there passes
  // silently, but a linear spring with l0 > 0 is at deflection -l0 and does warn.
  if (d <= 1e-13 && std::abs(f) > 1e-13) {
    msg(Warn) << "The SpringDamper force is not 0 and the force direction can not calculated!" << std::endl;
    msg(Warn) << "Using force=0 at t=" << getTime() << std::endl;
  }
}

void SpringDamper::plot() {
  if (getPlotFeature(plotRecursive) && getPlotFeature(deflection))
    plotVector.push_back(evalGeneralizedRelativePosition()(0) - l0);
  if (getPlotFeature(glimra) && coilspringGlimra)
    drawSpring(getTime(), frame[0]->evalPosition(), frame[1]->evalPosition(),
               colorValue());
  FixedFrameLink::plot();
}

// ---- DirectionalSpringDamper -----------------------------------------------------------

DirectionalSpringDamper::DirectionalSpringDamper(const std::string &name)
    : FloatingFrameLink(name), SpringDamperLaw(this) {}

DirectionalSpringDamper::~DirectionalSpringDamper() = default;

void DirectionalSpringDamper::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  FloatingFrameLink::setDynamicSystemSolver(sys);
  if (func) func->setDynamicSystemSolver(sys);
}

void DirectionalSpringDamper::setForceDirection(const Vec3 &dir) {
  // The single column is what init() checks for to tell that a direction was given.
  forceDir = Mat3xV(1);
  for (int i = 0; i < 3; ++i) forceDir(i, 0) = dir(i);
}

void DirectionalSpringDamper::initializeUsingXML(xercesc::DOMElement *element) {
  FloatingFrameLink::initializeUsingXML(element);
  Vec3 dir;
  xercesc::DOMElement *directionElement = getRequiredChild(element, jorvakNamespace % "forceDirection");
  readMatrixText(directionElement, dir);
  requireDirection(directionElement, dir);
  setForceDirection(dir);
  // The projected distance is signed, so a negative unloaded length is meaningful and no lower
  // bound applies.
  readLaw(this, element, -std::numeric_limits<double>::infinity());
}

void DirectionalSpringDamper::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (!func) throwError("No force function is given!");
    if (forceDir.cols() != 1) throwError("No force direction is given!");
  }
  if (stage == plotting) createDrawing(this);
  FloatingFrameLink::init(stage, config);
  if (func) func->init(stage, config);
}

// Places the frame on the line through the second frame's origin along D, level with the first
// frame. For D = (1, 0, 0) and r = r1 = (3, 4, 0), d is 3 and p is (0, 4, 0): what separates p
// from r1 lies purely along D.
void DirectionalSpringDamper::updatePositions(Frame *frame_) {
  const Mat3xV &D = evalGlobalForceDirection();
  const Vec3 &r1 = frame[1]->evalPosition();
  const Vec3 &r = evalGlobalRelativePosition();
  const double d = D(0, 0) * r(0) + D(1, 0) * r(1) + D(2, 0) * r(2);
  Vec3 p;
  for (int i = 0; i < 3; ++i) p(i) = r1(i) - D(i, 0) * d;
  frame_->setPosition(p);
  frame_->setOrientation(frame[0]->evalOrientation());
}

void DirectionalSpringDamper::updateGeneralizedPositions() {
  const Mat3xV &D = evalGlobalForceDirection();
  const Vec3 &r = evalGlobalRelativePosition();
  // Negative when r points against D: D = (0, 0, 1) and r = (1, 0, -2) give -2. The sideways part
  // of r does not count.
  rrel(0) = D(0, 0) * r(0) + D(1, 0) * r(1) + D(2, 0) * r(2);
  updrrel = false;
}

void DirectionalSpringDamper::updateGeneralizedVelocities() {
  const Mat3xV &D = evalGlobalForceDirection();
  const Vec3 &v = evalGlobalRelativeVelocity();
  // Projected on the same D as the position, so a direction of length 2 doubles distance and rate
  // alike.
  vrel(0) = D(0, 0) * v(0) + D(1, 0) * v(1) + D(2, 0) * v(2);
  updvrel = false;
}

void DirectionalSpringDamper::updatelaF() {
  const double v = evalGeneralizedRelativeVelocity()(0);
  const double d = evalGeneralizedRelativePosition()(0);
  // Needs no test for coinciding origins, unlike SpringDamper, because the direction does not come
  // from the distance. With d = -2, l0 = -1.5 and a law of 100·x, the deflection is -0.5 and
  // lambdaF becomes 50.
  lambdaF(0) = -force(this, d - l0, v);
  updlaF = false;
}

void DirectionalSpringDamper::plot() {
  // Starts at C rather than at the first frame's origin, which may lie off to the side of the line
  // of action.
  if (getPlotFeature(glimra) && coilspringGlimra)
    drawSpring(getTime(), C.evalPosition(), frame[1]->evalPosition(), colorValue());
  FloatingFrameLink::plot();
}

} // namespace Jorvak
