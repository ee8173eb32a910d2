/*
 * Ties a leakage law and a gap to a rigid line and turns the gap's cross-section into the line's
 * inertia. The base LeakageLine passes the solver, the XML element and the init stages on to the
 * line, the law and the gap functions; the plane and circular lines add their dimensions, their
 * typed law and the area. The data must be complete in time: the law by resolveStringRef, the
 * dimensions by preInit, where the inertia is computed.
 */
#include "modules/hydraulics/leakage_lines.h"

#include "kernel/core/owned.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/leakage_pressure_losses.h"
#include "modules/hydraulics/pipe_data.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, PlaneLeakageLine)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, CircularLeakageLine)

LeakageLine::LeakageLine(const std::string &name) : RigidHLine(name), LeakageGap(this, true) {}

LeakageLine::~LeakageLine() { delete law; }

void LeakageLine::setLeakagePressureLoss(LeakagePressureLoss *l) { Jorvak::install(law, l, this, "lpl"); }

void LeakageLine::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  RigidHLine::setDynamicSystemSolver(sys);
  Jorvak::handOn(law, sys);
  handOnGapFunctions(sys);
}

void LeakageLine::initializeUsingXML(xercesc::DOMElement *element) {
  RigidHLine::initializeUsingXML(element);
  readGapFunctions(element);
}

void LeakageLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // A missing law stops here, before a link is built around a null pointer.
  if (stage == resolveStringRef) {
    if (!law) throwError("has no leakage pressure loss.");
    addPressureLossLink(*this, "_LeakagePressureLoss", law, false, false);
  }
  RigidHLine::init(stage, config);
  Jorvak::initOwned(law, stage, config);
  initGapFunctions(stage, config);
}

// The inertia ρ·L/A grows as the gap narrows: ρ = 850, L = 0.02 and A = 0.02 · 2e-5 = 4e-7 give
// 4.25e7. A must be above 0 and length already set.
void LeakageLine::setGapInertia(double A) {
  localMass.resize(1);
  localMass(0, 0) = environment->getSpecificMass() * length / A;
}

PlaneLeakageLine::PlaneLeakageLine(const std::string &name) : LeakageLine(name) {}
PlaneLeakageLine::~PlaneLeakageLine() = default;

// Owned and named like the circular line's: one rule for every law a line holds.
void PlaneLeakageLine::setPlaneLeakagePressureLoss(PlaneLeakagePressureLoss *l) { setLeakagePressureLoss(l); }

void PlaneLeakageLine::initializeUsingXML(xercesc::DOMElement *element) {
  LeakageLine::initializeUsingXML(element);
  width = Xml::requiredAbove(element, "width", 0);
  height = Xml::requiredAbove(element, "height", 0);
  setPlaneLeakagePressureLoss(Xml::createRequired<PlaneLeakagePressureLoss>(element, "planeLeakagePressureLoss"));
}

void PlaneLeakageLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  LeakageLine::init(stage, config);
  if (stage == preInit) setGapInertia(height * width);
}

CircularLeakageLine::CircularLeakageLine(const std::string &name) : LeakageLine(name) {}
CircularLeakageLine::~CircularLeakageLine() = default;

void CircularLeakageLine::setCircularLeakagePressureLoss(CircularLeakagePressureLoss *l) { setLeakagePressureLoss(l); }

void CircularLeakageLine::initializeUsingXML(xercesc::DOMElement *element) {
  LeakageLine::initializeUsingXML(element);
  innerRadius = Xml::requiredAbove(element, "innerRadius", 0);
  height = Xml::requiredAbove(element, "height", 0);
  setCircularLeakagePressureLoss(
      Xml::createRequired<CircularLeakagePressureLoss>(element, "circularLeakagePressureLoss"));
}

void CircularLeakageLine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Set before the base's init, so that whatever runs there at preInit already sees the outer
  // radius. The ring area below needs it too: r_i = 0.01 and h = 1e-5 give about 6.29e-7.
  if (stage == preInit) outerRadius = innerRadius + height;
  LeakageLine::init(stage, config);
  if (stage == preInit) setGapInertia(pi * (outerRadius * outerRadius - innerRadius * innerRadius));
}

} // namespace JorvakHydraulics
