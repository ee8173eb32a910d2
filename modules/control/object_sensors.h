#ifndef JORVAK_CONTROL_OBJECT_SENSORS_H
#define JORVAK_CONTROL_OBJECT_SENSORS_H

// Sensors of objects (generalized positions, velocities, accelerations), of the joint that
// inverse kinetics gives a rigid body (force and moment number n, counted from 1 in XML),
// and of a vector function of time, which the function sensor owns. The measured object is
// named by the child `object` (attribute ref) and resolved at resolveStringRef.

#include <string>

#include "kernel/core/function.h"
#include "modules/control/force_vector_sensor.h"
#include "modules/control/signal.h"

namespace Jorvak {
class MechanicalLink;
class Object;
}

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT ObjectSensor : public Sensor {
 public:
  explicit ObjectSensor(const std::string &name = "") : Sensor(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void setObject(Jorvak::Object *object_) { object = object_; }

 protected:
  Jorvak::Object *object{nullptr};
  std::string objectString;
};

class JORVAK_CONTROL_EXPORT GeneralizedPositionSensor : public ObjectSensor {
 public:
  explicit GeneralizedPositionSensor(const std::string &name = "") : ObjectSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT GeneralizedVelocitySensor : public ObjectSensor {
 public:
  explicit GeneralizedVelocitySensor(const std::string &name = "") : ObjectSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

class JORVAK_CONTROL_EXPORT GeneralizedAccelerationSensor : public ObjectSensor {
 public:
  explicit GeneralizedAccelerationSensor(const std::string &name = "") : ObjectSensor(name) {}
  int getSignalSize() const override;
  void updateSignal() override;
};

//! Requires a rigid body; the joint sensors read its inverse-kinetics joint (the solver's
//! inverseKinetics on).
class JORVAK_CONTROL_EXPORT RigidBodySensor : public ObjectSensor {
 public:
  explicit RigidBodySensor(const std::string &name = "") : ObjectSensor(name) {}
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  //! The body's inverse-kinetics joint; refused, naming cls, when there is none.
  Jorvak::MechanicalLink *mechanicalLink(const char *cls) const;
};

class JORVAK_CONTROL_EXPORT RigidBodyJointForceSensor : public ForceVectorSensor<RigidBodySensor> {
 public:
  explicit RigidBodyJointForceSensor(const std::string &name = "")
      : ForceVectorSensor(name, "jointForceNumber", false, "RigidBodyJointForceSensor") {}
};

class JORVAK_CONTROL_EXPORT RigidBodyJointMomentSensor : public ForceVectorSensor<RigidBodySensor> {
 public:
  explicit RigidBodyJointMomentSensor(const std::string &name = "")
      : ForceVectorSensor(name, "jointMomentNumber", true, "RigidBodyJointMomentSensor") {}
};

//! The value of an owned vector function of time at the current time.
class JORVAK_CONTROL_EXPORT FunctionSensor : public Sensor {
 public:
  using TimeFunction = Jorvak::Function<talvix::VecV(double)>;
  explicit FunctionSensor(const std::string &name = "") : Sensor(name) {}
  FunctionSensor(const std::string &name, TimeFunction *f) : Sensor(name) { setFunction(f); }
  ~FunctionSensor() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  //! Takes ownership, becomes the parent and names it "Function".
  void setFunction(TimeFunction *f);
  int getSignalSize() const override;
  //! A signal the function returns (a signal function), read at the same instant.
  std::vector<Signal *> getDirectInputs() const override {
    if (auto *sig = function ? dynamic_cast<Signal *>(function->getDependency()) : nullptr) return {sig};
    return {};
  }
  void updateSignal() override;
  //! A source of the signals' part of the flat form; a constant function's value is taken
  //! when the form is built, any other function is evaluated once per time.
  bool addToFlatForm(Jorvak::FlatForm &form) override;

 protected:
  TimeFunction *function{nullptr};
};

} // namespace JorvakControl

#endif
