/*
 * Manages three optional functions of time for a gap: the velocities of its two surfaces and its
 * length. They are set in code or read from XML, evaluated at the time of gapOwner, and deleted
 * with the gap. The element using the gap passes its init stages and its solver on through
 * initGapFunctions and handOnGapFunctions.
 */
#include "modules/hydraulics/leakage_gap.h"

#include "kernel/core/owned.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

// Functions that were never set are null, which delete accepts.
LeakageGap::~LeakageGap() {
  delete surface1Velocity;
  delete surface2Velocity;
  delete gapLength;
}

// Without a function the gap is as long as the line itself, while the surface velocities fall back
// to 0.
double LeakageGap::evalGapLength() const { return gapLength ? (*gapLength)(gapOwner->getTime()) : lineLength(); }

double LeakageGap::evalSurface1Velocity() const {
  return surface1Velocity ? (*surface1Velocity)(gapOwner->getTime()) : 0;
}

double LeakageGap::evalSurface2Velocity() const {
  return surface2Velocity ? (*surface2Velocity)(gapOwner->getTime()) : 0;
}

// The function becomes the gap's property, so the caller must not delete it. A name is passed on
// only if nameFunctions is set.
void LeakageGap::setSurface1VelocityFunction(Jorvak::Function<double(double)> *f) {
  Jorvak::install(surface1Velocity, f, gapOwner, nameFunctions ? "s1vFunction" : nullptr);
}

void LeakageGap::setSurface2VelocityFunction(Jorvak::Function<double(double)> *f) {
  Jorvak::install(surface2Velocity, f, gapOwner, nameFunctions ? "s2vFunction" : nullptr);
}

void LeakageGap::setGapLengthFunction(Jorvak::Function<double(double)> *f) {
  Jorvak::install(gapLength, f, gapOwner, nameFunctions ? "glFunction" : nullptr);
}

// All three children are optional; a missing one leaves its function as it was.
void LeakageGap::readGapFunctions(xercesc::DOMElement *element) {
  using F = Jorvak::Function<double(double)>;
  if (auto *e = Xml::child(element, "firstSurfaceVelocity")) setSurface1VelocityFunction(Xml::createFrom<F>(e));
  if (auto *e = Xml::child(element, "secondSurfaceVelocity")) setSurface2VelocityFunction(Xml::createFrom<F>(e));
  if (auto *e = Xml::child(element, "gapLength")) setGapLengthFunction(Xml::createFrom<F>(e));
}

void LeakageGap::initGapFunctions(Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config) {
  Jorvak::initOwned(surface1Velocity, stage, config);
  Jorvak::initOwned(surface2Velocity, stage, config);
  Jorvak::initOwned(gapLength, stage, config);
}

void LeakageGap::handOnGapFunctions(Jorvak::DynamicSystemSolver *sys) {
  Jorvak::handOn(surface1Velocity, sys);
  Jorvak::handOn(surface2Velocity, sys);
  Jorvak::handOn(gapLength, sys);
}

} // namespace JorvakHydraulics
