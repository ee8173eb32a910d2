/*
 * Feeds quantities computed by links, contacts and constraints into the control module as signals.
 * XML reading stores only reference strings; the init stage resolveStringRef turns them into
 * pointers, and every later size query or update goes through those pointers. Values are fetched
 * from the measured object at each updateSignal, with no copy of the link's own state kept here.
 * Sensors that need a mechanical link or constraint check the type once in init and rely on
 * unchecked casts afterwards.
 */
#include "modules/control/link_sensors.h"

#include "kernel/constraints/constraint.h"
#include "kernel/links/contact.h"
#include "kernel/links/mechanical_link.h"
#include "kernel/links/single_contact.h"
#include "modules/control/force_vector_sensor_impl.h"
#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

// Registration lets the object factory create these classes from XML. The shared bases such as
// LinkSensor and ContactSensor are not registered, as they only carry the reference handling.
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedRelativePositionSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedRelativeVelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedForceSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, MechanicalLinkForceSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, MechanicalLinkMomentSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedRelativeContactPositionSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedRelativeContactVelocitySensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, GeneralizedContactForceSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, MechanicalConstraintForceSensor)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, MechanicalConstraintMomentSensor)

template class ForceVectorSensor<MechanicalLinkSensor>;
// The explicit instantiations emit the template's members in this translation unit, for the two
// bases that supply mechanicalLink. The force and moment sensors of each base share one
// instantiation.
template class ForceVectorSensor<MechanicalConstraintSensor>;

void LinkSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  linkString = Xml::requiredRef(element, "link");
}

void LinkSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Resolved before the base class sees the stage, so that link is set when Sensor::init runs.
  if (stage == resolveStringRef) resolve(link, linkString, "Link is not given!");
  Sensor::init(stage, config);
}

// The size is asked of the link each time, so link must be resolved or set before the first call;
// the other sensors here have the same precondition.
int GeneralizedRelativePositionSensor::getSignalSize() const { return link->getGeneralizedRelativePositionSize(); }
void GeneralizedRelativePositionSensor::updateSignal() {
  assign(link->evalGeneralizedRelativePosition());
}
int GeneralizedRelativeVelocitySensor::getSignalSize() const { return link->getGeneralizedRelativeVelocitySize(); }
void GeneralizedRelativeVelocitySensor::updateSignal() {
  assign(link->evalGeneralizedRelativeVelocity());
}
int GeneralizedForceSensor::getSignalSize() const { return link->getGeneralizedForceSize(); }
void GeneralizedForceSensor::updateSignal() {
  assign(link->evalGeneralizedForce());
}

// The static_cast relies on the dynamic_cast in init. The class name is unused because this lookup
// has no error to report; the parameter matches the constraint version, so ForceVectorSensor can
// use either base.
Jorvak::MechanicalLink *MechanicalLinkSensor::mechanicalLink(const char *) const {
  return static_cast<Jorvak::MechanicalLink *>(link);
}

void MechanicalLinkSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  LinkSensor::init(stage, config);
  // Must follow LinkSensor::init, which sets the pointer in this same stage.
  if (stage == resolveStringRef && !dynamic_cast<Jorvak::MechanicalLink *>(link))
    throwError("Link is not a mechanichal link!");
}

void ContactSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  contactString = Xml::requiredRef(element, "contact");
  i = Xml::optionalNumber(element, "singleContactNumber");
}

void ContactSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) resolve(contact, contactString, "Contact is not given!");
  // The index counts from 0: with two single contacts 0 and 1 pass, while -1 and 2 are refused.
  // The lower bound matters because setSingleContactNumber(0) stores -1.
  if (stage == plotting && (i < 0 || i >= static_cast<int>(contact->getSingleContacts().size())))
    throwError("Single contact number out of range!");
  Sensor::init(stage, config);
}

// The index is not checked here, so the size and update methods built on this one depend on the
// check in init.
Jorvak::SingleContact &ContactSensor::single() const { return contact->getSingleContacts()[i]; }

int GeneralizedRelativeContactPositionSensor::getSignalSize() const {
  return single().getGeneralizedRelativePositionSize();
}
void GeneralizedRelativeContactPositionSensor::updateSignal() {
  assign(single().evalGeneralizedRelativePosition());
}
int GeneralizedRelativeContactVelocitySensor::getSignalSize() const {
  return single().getGeneralizedRelativeVelocitySize();
}
void GeneralizedRelativeContactVelocitySensor::updateSignal() {
  assign(single().evalGeneralizedRelativeVelocity());
}
int GeneralizedContactForceSensor::getSignalSize() const { return single().getGeneralizedForceSize(); }
void GeneralizedContactForceSensor::updateSignal() {
  assign(single().evalGeneralizedForce());
}

void ConstraintSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  constraintString = Xml::requiredRef(element, "constraint");
}

void ConstraintSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) resolve(constraint, constraintString, "Constraint is not given!");
  Sensor::init(stage, config);
}

// Fetches the link anew at each call. A missing link is reported here and not in init, which
// checks only the constraint's type.
Jorvak::MechanicalLink *MechanicalConstraintSensor::mechanicalLink(const char *cls) const {
  auto *link = static_cast<Jorvak::MechanicalConstraint *>(constraint)->getMechanicalLink();
  if (!link)
    throwError(string("(") + cls + "::init): the constraint " + constraint->getPath() +
               " has no inverse-kinetics link; switch inverseKinetics on in the DynamicSystemSolver");
  return link;
}

void MechanicalConstraintSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  ConstraintSensor::init(stage, config);
  // A constraint of another type stops here, before mechanicalLink could apply its unchecked cast
  // to it.
  if (stage == resolveStringRef && !dynamic_cast<Jorvak::MechanicalConstraint *>(constraint))
    throwError("Constraint is not a mechanichal constraint!");
}

} // namespace JorvakControl
