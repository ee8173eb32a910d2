#include "modules/control/object_sensors.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/links/joint.h"
#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedPositionSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedVelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedAccelerationSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, RigidBodyJointForceSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, RigidBodyJointMomentSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, FunctionSensor)

namespace {

// The body's inverse-kinetics joint and a force index within it, checked once sizes exist.
void checkJoint(const Signal &sensor, Jorvak::Object *object, int i, const char *cls, const char *what) {
  auto *joint = static_cast<Jorvak::RigidBody *>(object)->getJoint();
  if (!joint)
    sensor.throwError(string("(") + cls + "::init): the rigid body " + object->getPath() +
                      " has no inverse-kinetics joint; switch inverseKinetics on in the DynamicSystemSolver");
  if (i >= joint->getNumberOfForces())
    sensor.throwError(string("(") + cls + "::init): " + what + " number " + to_string(i + 1) +
                      " is beyond the joint's " + to_string(joint->getNumberOfForces()));
}

} // namespace

void ObjectSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  objectString = Xml::requiredRef(element, "object");
}

void ObjectSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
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

int GeneralizedAccelerationSensor::getSignalSize() const { return object->getGeneralizedVelocitySize(); }
void GeneralizedAccelerationSensor::updateSignal() {
  assign(object->evalGeneralizedAcceleration());
}

void RigidBodySensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolve(object, objectString, "Object is not given!");
    if (!dynamic_cast<Jorvak::RigidBody *>(object)) throwError("Object is not a rigid body!");
  }
  Sensor::init(stage, config);
}

void RigidBodyJointForceSensor::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBodySensor::initializeUsingXML(element);
  i = Xml::optionalNumber(element, "jointForceNumber");
}

void RigidBodyJointForceSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == unknownStage) checkJoint(*this, object, i, "RigidBodyJointForceSensor", "force");
  RigidBodySensor::init(stage, config);
}

void RigidBodyJointForceSensor::updateSignal() {
  assign(static_cast<Jorvak::RigidBody *>(object)->getJoint()->evalForce(i));
}

void RigidBodyJointMomentSensor::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBodySensor::initializeUsingXML(element);
  i = Xml::optionalNumber(element, "jointMomentNumber");
}

void RigidBodyJointMomentSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == unknownStage) checkJoint(*this, object, i, "RigidBodyJointMomentSensor", "moment");
  RigidBodySensor::init(stage, config);
}

void RigidBodyJointMomentSensor::updateSignal() {
  assign(static_cast<Jorvak::RigidBody *>(object)->getJoint()->evalMoment(i));
}

FunctionSensor::~FunctionSensor() { delete function; }

void FunctionSensor::setFunction(TimeFunction *f) {
  if (f != function) delete function;
  function = f;
  if (!function) return;
  function->setParent(this);
  function->setName("Function");
  if (getDynamicSystemSolver()) function->setDynamicSystemSolver(getDynamicSystemSolver());
}

void FunctionSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  setFunction(Xml::createRequired<TimeFunction>(element, "function"));
}

void FunctionSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef && !function) throwError("(FunctionSensor::init): function is not given!");
  Sensor::init(stage, config);
  if (function) {
    if (getDynamicSystemSolver()) function->setDynamicSystemSolver(getDynamicSystemSolver());
    function->init(stage, config);
  }
}

int FunctionSensor::getSignalSize() const { return function->getRetSize().first; }

void FunctionSensor::updateSignal() {
  s <<= (*function)(getTime());
  upds = false;
}

} // namespace JorvakControl
