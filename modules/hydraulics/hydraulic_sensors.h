#ifndef JORVAK_HYDRAULICS_HYDRAULIC_SENSORS_H
#define JORVAK_HYDRAULICS_HYDRAULIC_SENSORS_H

// Signals of hydraulic quantities, one element each in SI units: the flow into a line
// (m³/s), the pressure of a node (Pa), the fluid temperature (K) and kinematic viscosity
// (m²/s) of the hydraulic environment (constant over a run). A flow or pressure sensor
// without a line or node is refused at resolveStringRef, naming the sensor.

#include <string>

#include "modules/control/signal.h"
#include "modules/hydraulics/export.h"

namespace JorvakHydraulics {

class HLine;
class HNode;
class HydraulicEnvironment;

class JORVAK_HYDRAULICS_EXPORT FlowSensor : public JorvakControl::Sensor {
 public:
  explicit FlowSensor(const std::string &name = "");
  ~FlowSensor() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void updateSignal() override;
  int getSignalSize() const override { return 1; }
  void setHLine(HLine *l) { line = l; }

 private:
  std::string linePath;
  HLine *line{nullptr};
};

class JORVAK_HYDRAULICS_EXPORT PressureSensor : public JorvakControl::Sensor {
 public:
  explicit PressureSensor(const std::string &name = "");
  ~PressureSensor() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void updateSignal() override;
  int getSignalSize() const override { return 1; }
  void setHNode(HNode *n) { node = n; }

 private:
  std::string nodePath;
  HNode *node{nullptr};
};

//! A property of the fluid, taken once when the signal is created (last stage).
class JORVAK_HYDRAULICS_EXPORT FluidPropertySensor : public JorvakControl::Sensor {
 public:
  explicit FluidPropertySensor(const std::string &name) : Sensor(name) {}
  ~FluidPropertySensor() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  int getSignalSize() const override { return 1; }

 protected:
  virtual double property(const HydraulicEnvironment &fluid) const = 0;
};

class JORVAK_HYDRAULICS_EXPORT TemperatureSensor : public FluidPropertySensor {
 public:
  explicit TemperatureSensor(const std::string &name = "") : FluidPropertySensor(name) {}
  ~TemperatureSensor() override;

 protected:
  double property(const HydraulicEnvironment &fluid) const override;
};

class JORVAK_HYDRAULICS_EXPORT KinematicViscositySensor : public FluidPropertySensor {
 public:
  explicit KinematicViscositySensor(const std::string &name = "") : FluidPropertySensor(name) {}
  ~KinematicViscositySensor() override;

 protected:
  double property(const HydraulicEnvironment &fluid) const override;
};

} // namespace JorvakHydraulics

#endif
