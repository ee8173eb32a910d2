/*
 * Applies a force against the relative velocity, its size given by an owned function of the speed.
 * init demands the function; updatelaF evaluates it, checks its sign and hands the force in world
 * coordinates to setWorldForce.
 */
#include "modules/physics/drag.h"

#include <cmath>

#include "kernel/core/admissible.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "modules/physics/xml_reading.h"

using namespace talvix;

namespace JorvakPhysics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(physicsNamespace, Drag)

Drag::Drag(const std::string &name) : FluidForce(name, 3) {}

Drag::~Drag() { delete drag; }

void Drag::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  FluidForce::setDynamicSystemSolver(sys);
  if (drag) drag->setDynamicSystemSolver(sys);
}

void Drag::setDragFunction(Law *f) { Jorvak::install(drag, f, this, "Drag"); }

void Drag::initializeUsingXML(xercesc::DOMElement *element) {
  FluidForce::initializeUsingXML(element);
  setDragFunction(Xml::function<Law>(Xml::required(element, "dragFunction")));
  arrows.initializeUsingXML(element);
}

void Drag::refuseDrag(double F, double speed) const {
  throwError("the dragFunction gives the drag " + Jorvak::admissibleText(F) + " N at the speed " +
             Jorvak::admissibleText(speed) + " m/s: a drag opposes the motion, its value must be ≥ 0 (a negative "
             "coefficient speeds the body up)");
}

void Drag::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef && !drag) throwError("No drag function is given!");
  if (drag) drag->init(stage, config);
  FluidForce::init(stage, config);
}

void Drag::updatelaF() {
  const Vec3 &v = evalGlobalRelativeVelocity();
  const double s = std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2));
  Vec3 f;
  // At rest the velocity has no direction and F / s would divide by zero, so the law is not
  // evaluated and f stays zero.
  if (s > 1e-13) {
    const double F = (*drag)(s);
    // Written as a negation so that NaN is refused too.
    if (__builtin_expect(!(F >= 0), 0)) refuseDrag(F, s);
    // v = (0, -3, 4) has s = 5; with F = 12.5, k is -2.5 and f is (0, 7.5, -10).
    const double k = -F / s;
    for (int i = 0; i < 3; ++i) f(i) = k * v(i);
  }
  setWorldForce(f);
  updlaF = false;
}

} // namespace JorvakPhysics
