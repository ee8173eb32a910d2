/*
 * Turns the kinematics of one frame into sensor signals. XML reading stores only the paths of the
 * frames, init resolves them at resolveStringRef, and each updateSignal then evaluates the frame;
 * all but the orientation pass through inOutputAxes.
 */
#include "modules/control/frame_sensors.h"

#include "kernel/bodies/frame.h"
#include "kernel/core/dynamic_system_solver.h"
#include "modules/control/xml_reading.h"

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, PositionSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, OrientationSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, VelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, AngularVelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, AccelerationSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, AngularAccelerationSensor)

void FrameSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  saved_frame = Xml::requiredRef(element, "frame");
  saved_outputFrame = Xml::optionalRef(element, "outputFrame");
}

void FrameSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolve(frame, saved_frame, "Frame is not given!");
    // A path from XML replaces a frame given to setOutputFrame. The inertial frame steps in only
    // when neither supplied one, so that inOutputAxes can dereference outputFrame.
    if (!saved_outputFrame.empty()) outputFrame = getByPath<Jorvak::Frame>(saved_outputFrame);
    if (!outputFrame) outputFrame = getDynamicSystemSolver()->getFrameI();
  }
  Sensor::init(stage, config);
}

void FrameSensor::inOutputAxes(const talvix::Vec3 &v) {
  const talvix::SqrMat3 &A = outputFrame->evalOrientation();
  // Index i selects a column of A, which gives the transposed product: with O turned by 90° about
  // z, v = (1, 0, 0) becomes s = (0, -1, 0).
  for (int i = 0; i < 3; ++i) s(i) = A(0, i) * v(0) + A(1, i) * v(1) + A(2, i) * v(2);
  upds = false;
}

void PositionSensor::updateSignal() { inOutputAxes(frame->evalPosition()); }
void VelocitySensor::updateSignal() { inOutputAxes(frame->evalVelocity()); }
void AngularVelocitySensor::updateSignal() { inOutputAxes(frame->evalAngularVelocity()); }
void AccelerationSensor::updateSignal() { inOutputAxes(frame->evalAcceleration()); }
void AngularAccelerationSensor::updateSignal() { inOutputAxes(frame->evalAngularAcceleration()); }

// The output frame has no influence on this signal.
void OrientationSensor::updateSignal() {
  assignRows(frame->evalOrientation());
}

} // namespace JorvakControl
