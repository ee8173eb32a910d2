/*
 * Exposes quantities of a tyre contact as signals. The sensors find their contact at
 * resolveStringRef and copy the current value into the signal at each updateSignal, either from
 * one of the contact's two contour frames or from its tyre model. The frame sensors share the
 * choice of frame and differ in the quantity they evaluate.
 */
#include "modules/control/tyre_sensors.h"

#include "kernel/bodies/contour_frame.h"
#include "kernel/links/tyre_contact.h"
#include "kernel/tyres/tyre_model.h"
#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, TyreContactPositionSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, TyreContactOrientationSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, TyreContactVelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, TyreContactAngularVelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, TyreModelSensor)

void TyreContactSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  contactString = Xml::requiredRef(element, "tyreContact");
}

void TyreContactSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) resolve(contact, contactString, "Tyre contact is not given!");
  Sensor::init(stage, config);
}

void TyreContactFrameSensor::initializeUsingXML(xercesc::DOMElement *element) {
  TyreContactSensor::initializeUsingXML(element);
  // numberName is the child name the concrete sensor passed to its constructor, such as
  // velocityNumber, so one reader serves all four.
  i = Xml::optionalNumber(element, numberName, 2);
}

void TyreContactFrameSensor::setContactFrameNumber(int n) {
  Jorvak::requireSettingWithin(*this, "contactFrameNumber", n, 1, 2);
  // Stored counting from zero for getContourFrame: frame 2 becomes index 1.
  i = n - 1;
}

Jorvak::Frame *TyreContactFrameSensor::contactFrame() const { return contact->getContourFrame(i); }

void TyreContactPositionSensor::updateSignal() {
  assign(contactFrame()->evalPosition());
}

void TyreContactOrientationSensor::updateSignal() {
  // Flattens the 3 x 3 matrix by rows, so row 1, column 0 lands in component 3; this sensor
  // therefore overrides the size 3 with 9.
  assignRows(contactFrame()->evalOrientation());
}

void TyreContactVelocitySensor::updateSignal() { assign(contactFrame()->evalVelocity()); }

void TyreContactAngularVelocitySensor::updateSignal() { assign(contactFrame()->evalAngularVelocity()); }

void TyreModelSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // The base comes first because it sets contact from the reference. The check after it lets
  // getSignalSize and updateSignal use the model without a null test.
  TyreContactSensor::init(stage, config);
  if (stage == resolveStringRef && !contact->getTyreModel())
    throwError("(TyreModelSensor::init): the tyre contact " + contact->getPath() + " has no tyre model");
}

// Usable only once contact is resolved, since the size belongs to the model.
int TyreModelSensor::getSignalSize() const { return contact->getTyreModel()->getDataSize(); }

void TyreModelSensor::updateSignal() {
  const Jorvak::TyreModel *model = contact->getTyreModel();
  talvix::VecV data = model->getData();
  // The plot columns and the readers of this signal are sized by getDataSize.
  if (data.size() != model->getDataSize())
    throwError("(TyreModelSensor::updateSignal): the tyre model of " + contact->getPath() + " returned " +
               to_string(data.size()) + " values, its data size is " + to_string(model->getDataSize()));
  assign(data);
}

} // namespace JorvakControl
