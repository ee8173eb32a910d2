/*
 * Turns hydraulic quantities into signals with one entry in s. Flow and pressure sensors hold a
 * line or node, given by path or set in code, and read it whenever updateSignal runs. Fluid
 * property sensors instead read the environment during init. Whoever fills s also clears upds,
 * which marks the signal as stale.
 */
#include "modules/hydraulics/hydraulic_sensors.h"

#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/hnode.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, FlowSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, PressureSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, TemperatureSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, KinematicViscositySensor)

FlowSensor::FlowSensor(const std::string &name) : Sensor(name) {}
FlowSensor::~FlowSensor() = default;

void FlowSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  linePath = Plexary::wrapElement(Xml::required(element, "hline"))->getAttribute("ref");
}

void FlowSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef)
    resolve(line, linePath, "has no line to measure: give the path of an HLine in the ref of its hline.");
  Sensor::init(stage, config);
}

// Measures at the line's inlet; evalQOut is not consulted.
void FlowSensor::updateSignal() {
  s(0) = line->evalQIn()(0);
  upds = false;
}

PressureSensor::PressureSensor(const std::string &name) : Sensor(name) {}
PressureSensor::~PressureSensor() = default;

void PressureSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  nodePath = Plexary::wrapElement(Xml::required(element, "hnode"))->getAttribute("ref");
}

// The dependency on the node is added a stage after the path is resolved, because the pointer may
// still be null before that.
void PressureSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef)
    resolve(node, nodePath, "has no node to measure: give the path of an HNode in the ref of its hnode.");
  else if (stage == preInit)
    addDependency(node);
  Sensor::init(stage, config);
}

void PressureSensor::updateSignal() {
  // A node's single generalized force is its pressure in Pa.
  s(0) = node->evalGeneralizedForce()(0);
  upds = false;
}

FluidPropertySensor::~FluidPropertySensor() = default;

// The base class goes first here, so that s is ready before it is written at unknownStage.
// Clearing upds then marks the value as current; a later change of the environment is not picked
// up by this code.
void FluidPropertySensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  Sensor::init(stage, config);
  if (stage == unknownStage) {
    s(0) = property(*HydraulicEnvironment::of(*this));
    upds = false;
  }
}

TemperatureSensor::~TemperatureSensor() = default;
double TemperatureSensor::property(const HydraulicEnvironment &fluid) const { return fluid.getFluidTemperature(); }

KinematicViscositySensor::~KinematicViscositySensor() = default;
double KinematicViscositySensor::property(const HydraulicEnvironment &fluid) const {
  return fluid.getKinematicViscosity();
}

} // namespace JorvakHydraulics
