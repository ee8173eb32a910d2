/*
 * Turns quantities of model objects and time functions into signal values. Reading XML only stores
 * a path or creates the function; the path becomes a pointer at resolveStringRef, and later stages
 * and updates use that pointer unchecked. The updateSignal methods here evaluate their source and
 * copy the result through assign, which also marks the value current.
 */
#include "modules/control/object_sensors.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/links/joint.h"
#include "modules/control/force_vector_sensor_impl.h"
#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedPositionSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedVelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedAccelerationSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, RigidBodyJointForceSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, RigidBodyJointMomentSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, FunctionSensor)

template class ForceVectorSensor<RigidBodySensor>;

void ObjectSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  objectString = Xml::requiredRef(element, "object");
}

void ObjectSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // A null object has to be caught here, since the base calls getSignalSize at unknownStage, which
  // dereferences object.
  if (stage == resolveStringRef) resolve(object, objectString, "Object is not given!");
  Sensor::init(stage, config);
}

int GeneralizedPositionSensor::getSignalSize() const { return object->getGeneralizedPositionSize(); }
void GeneralizedPositionSensor::updateSignal() {
  assign(object->evalGeneralizedPosition());
}

int GeneralizedVelocitySensor::getSignalSize() const { return object->getGeneralizedVelocitySize(); }
void GeneralizedVelocitySensor::updateSignal() {
  assign(object->evalGeneralizedVelocity());
}

// Sized by the velocity, whose derivative this is, and not by the position. assign reads exactly
// this many elements of the evaluated acceleration.
int GeneralizedAccelerationSensor::getSignalSize() const { return object->getGeneralizedVelocitySize(); }
void GeneralizedAccelerationSensor::updateSignal() {
  assign(object->evalGeneralizedAcceleration());
}

void RigidBodySensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolve(object, objectString, "Object is not given!");
    // This check is what makes the unchecked static_cast in mechanicalLink valid, so that method
    // may be called only after this stage.
    if (!dynamic_cast<Jorvak::RigidBody *>(object)) throwError("Object is not a rigid body!");
  }
  // Goes straight to Sensor::init, because ObjectSensor::init would resolve the same path a second
  // time.
  Sensor::init(stage, config);
}

Jorvak::MechanicalLink *RigidBodySensor::mechanicalLink(const char *cls) const {
  auto *joint = static_cast<Jorvak::RigidBody *>(object)->getJoint();
  if (!joint)
    throwError(string("(") + cls + "::init): the rigid body " + object->getPath() +
               " has no inverse-kinetics joint; switch inverseKinetics on in the DynamicSystemSolver");
  return joint;
}

FunctionSensor::~FunctionSensor() { delete function; }

void FunctionSensor::setFunction(TimeFunction *f) { adopt(function, f, "Function"); }

void FunctionSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  setFunction(Xml::createRequired<TimeFunction>(element, "function"));
}

void FunctionSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef && !function) throwError("(FunctionSensor::init): function is not given!");
  // The signal's own stage runs first, so at unknownStage the function is asked for its result
  // size before it has run that stage itself.
  Sensor::init(stage, config);
  initOwned(function, stage, config);
}

int FunctionSensor::getSignalSize() const { return function->getRetSize().first; }

// Into the storage of s, which readers may hold from initialisation on (a function that
// declares no size of its result sizes s at its first value).
void FunctionSensor::updateSignal() {
  const talvix::VecV v = (*function)(getTime());
  // assign loops over the size of s. If s had size 0 and v size 3, nothing would be copied without
  // this resize.
  if (v.size() != s.size()) s <<= v;
  assign(v);
}

} // namespace JorvakControl
