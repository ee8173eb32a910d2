/*
 * Computes one scalar, the buoyancy along the frame of reference's y-axis, from the height of
 * frame 1. The density and gravity functions are owned here and installed by the setters, from XML
 * or from code; init requires both before updatelaF calls them.
 */
#include "modules/physics/buoyancy.h"

#include "kernel/core/dynamic_system.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "modules/physics/xml_reading.h"

namespace JorvakPhysics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(physicsNamespace, Buoyancy)

Buoyancy::Buoyancy(const std::string &name) : FluidForce(name, 1) {}

Buoyancy::~Buoyancy() {
  delete density;
  delete gravity;
}

void Buoyancy::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  FluidForce::setDynamicSystemSolver(sys);
  for (auto *f : {density, gravity})
    if (f) f->setDynamicSystemSolver(sys);
}

void Buoyancy::setDensityFunction(Law *f) { Jorvak::install(density, f, this, "Density"); }
void Buoyancy::setGravityFunction(Law *f) { Jorvak::install(gravity, f, this, "Gravity"); }

void Buoyancy::initializeUsingXML(xercesc::DOMElement *element) {
  FluidForce::initializeUsingXML(element);
  auto *v = Xml::required(element, "displacedVolume");
  auto *d = Xml::required(element, "densityFunction");
  // Kept for later: a density below 0 met during the run is then reported at this element.
  locateDensity(d);
  auto *g = Xml::required(element, "gravityFunction");
  V = Jorvak::readAtLeast(v, 0);
  setDensityFunction(Xml::function<Law>(d));
  setGravityFunction(Xml::function<Law>(g));
  arrows.initializeUsingXML(element);
}

void Buoyancy::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!frame[0])
      if (auto *sys = dynamic_cast<Jorvak::DynamicSystem *>(parent)) frame[0] = sys->getFrameI();
    if (!density || !gravity) throwError("A density and a gravity function are needed!");
  }
  if (density) density->init(stage, config);
  if (gravity) gravity->init(stage, config);
  FluidForce::init(stage, config);
}

void Buoyancy::updatelaF() {
  // Gravity at the same height as the density: a gravity law that falls with height acts
  // where the body is, not at frame 0.
  const double h = height();
  // V = 1e-3 with density 1000 and gravity 9.80665 gives 9.80665 N. fluidDensity throws on a
  // negative or NaN density before it reaches lambdaF.
  lambdaF(0) = V * fluidDensity(*density, h) * (*gravity)(h);
  updlaF = false;
}

} // namespace JorvakPhysics
