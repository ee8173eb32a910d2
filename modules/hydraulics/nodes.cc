/*
 * Gives nodes without moving areas their pressure, which each class writes to lambda(0). It is
 * either a function of time, the environment's pressure read once during init, or a state
 * integrated from the lines' flow into a fixed volume. An imposed pressure needs its function
 * installed before preInit. The elastic node builds its bulk modulus at unknownStage, before
 * updatexd and plot use it.
 */
#include "modules/hydraulics/nodes.h"

#include <cmath>

#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "kernel/numerics/epsroot.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/rigid_nodes.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ConstrainedNode)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, EnvironmentNode)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ElasticNode)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, RigidNode)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, RigidCavitationNode)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, PressurePump)

ConstrainedNode::ConstrainedNode(const std::string &name) : HNode(name) {}

ConstrainedNode::~ConstrainedNode() { delete pFunction; }

// The name given to the function comes from functionName, so PressurePump can share this setter
// and change the name alone.
void ConstrainedNode::setpFunction(Jorvak::Function<double(double)> *f) { Jorvak::install(pFunction, f, this, functionName); }

void ConstrainedNode::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  HNode::setDynamicSystemSolver(sys);
  Jorvak::handOn(pFunction, sys);
}

void ConstrainedNode::initializeUsingXML(xercesc::DOMElement *element) {
  HNode::initializeUsingXML(element);
  setpFunction(Xml::createRequired<Jorvak::Function<double(double)>>(element, "function"));
}

void ConstrainedNode::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // The function is required in XML but may be missing on a node set up in code; the check has to
  // precede the getDependency call below.
  if (stage == preInit && !pFunction) throwError("No pressure function is given!");
  HNode::init(stage, config);
  if (stage == preInit)
    if (auto *d = pFunction->getDependency()) addDependency(d);
  Jorvak::initOwned(pFunction, stage, config);
}

// The pressure follows time alone; clearing updla marks lambda as current.
void ConstrainedNode::updateGeneralizedForces() {
  lambda(0) = (*pFunction)(getTime());
  updla = false;
}

// The name is cleared in the constructor, so it is in place before setpFunction can be called.
PressurePump::PressurePump(const std::string &name) : ConstrainedNode(name) { functionName = nullptr; }

PressurePump::~PressurePump() = default;

void PressurePump::initializeUsingXML(xercesc::DOMElement *element) {
  // Calls HNode directly and passes over ConstrainedNode, whose reader would demand a child named
  // "function"; here it is named "pressureFunction".
  HNode::initializeUsingXML(element);
  setpFunction(Xml::createRequired<Jorvak::Function<double(double)>>(element, "pressureFunction"));
}

// ---- EnvironmentNode ----------------------------------------------------------------------

EnvironmentNode::EnvironmentNode(const std::string &name) : HNode(name) {}

EnvironmentNode::~EnvironmentNode() = default;

void EnvironmentNode::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  HNode::init(stage, config);
  // Written after HNode::init has handled the stage, and not updated by this class afterwards.
  if (stage == unknownStage) lambda(0) = environment->getEnvironmentPressure();
}

// ---- ElasticNode --------------------------------------------------------------------------

ElasticNode::ElasticNode(const std::string &name) : HNode(name) {}

ElasticNode::~ElasticNode() { delete bulkModulus; }

void ElasticNode::initializeUsingXML(xercesc::DOMElement *element) {
  HNode::initializeUsingXML(element);
  V = Xml::requiredAbove(element, "volume", 0);
  // An absolute pressure; the volume fraction of undissolved air.
  p0 = Xml::requiredAtLeast(element, "initialPressure", 0);
  fracAir = Xml::requiredWithin(element, "fracAir", 0, 1);
}

void ElasticNode::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Covers a volume that did not come through the XML reader; updatexd divides by it.
  if (stage == preInit) Jorvak::requireSettingAbove(*this, "volume", V, 0);
  if (stage == plotting && getPlotFeature(Jorvak::plotRecursive))
    plotColumns.emplace_back("Node bulk modulus [N/mm^2]");
  if (stage == unknownStage) {
    // Frees the object of an earlier pass; deleting the initial null does nothing.
    delete bulkModulus;
    bulkModulus = makeBulkModulus("ElasticNode", p0, fracAir);
    x0.resize(1);
    x0(0) = p0;
  }
  HNode::init(stage, config);
}

// The pressure is itself the state, so it is copied and not solved for.
void ElasticNode::updateGeneralizedForces() {
  lambda(0) = x(0);
  updla = false;
}

// Pressure build-up in a fixed volume, ṗ = E(p)/V·QHyd. With E = 1.4e9 Pa, V = 2e-3 m³ and an
// inflow of 1e-6 m³/s, the pressure rises by 7e5 Pa/s.
void ElasticNode::updatexd() {
  const double p = evalGeneralizedForce()(0);
  xd(0) = (*bulkModulus)(p) / V * evalQHyd();
}

// The modulus is pushed before HNode::plot, matching init, where its column is added before
// HNode::init. The factor 1e-6 turns Pa into N/mm², so 1.4e9 is plotted as 1400.
void ElasticNode::plot() {
  warnIfNegativePressure(evalGeneralizedForce()(0));
  if (getPlotFeature(Jorvak::plotRecursive)) plotVector.push_back((*bulkModulus)(evalGeneralizedForce()(0)) * 1e-6);
  HNode::plot();
}

} // namespace JorvakHydraulics
