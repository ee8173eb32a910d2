/*
 * Reads one force or moment vector of the link that Base supplies: the XML number becomes the
 * index i, init checks it against the link at unknownStage, and updateSignal then uses it without
 * a further test.
 */
#ifndef JORVAK_CONTROL_FORCE_VECTOR_SENSOR_IMPL_H
#define JORVAK_CONTROL_FORCE_VECTOR_SENSOR_IMPL_H

// The members of ForceVectorSensor, for the sources that instantiate it. Private.

#include <string>

#include "kernel/links/mechanical_link.h"
#include "modules/control/force_vector_sensor.h"
#include "modules/control/xml_reading.h"

namespace JorvakControl {

template <class Base>
void ForceVectorSensor<Base>::initializeUsingXML(xercesc::DOMElement *element) {
  Base::initializeUsingXML(element);
  i = Xml::optionalNumber(element, numberChild);
}

template <class Base>
void ForceVectorSensor<Base>::init(Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == Jorvak::Element::unknownStage) {
    const Jorvak::MechanicalLink *link = this->mechanicalLink(cls);
    // The index counts from 0, so equality is already out of range and the message adds 1 back: i
    // = 2 on a link with two vectors is reported as number 3 beyond the 2.
    if (i >= link->getNumberOfForces())
      this->throwError(std::string("(") + cls + "::init): " + (moment ? "moment" : "force") + " number " +
                       std::to_string(i + 1) + " is beyond the " + std::to_string(link->getNumberOfForces()) +
                       " force vectors of " + link->getPath());
  }
  Base::init(stage, config);
}

template <class Base>
void ForceVectorSensor<Base>::updateSignal() {
  Jorvak::MechanicalLink *link = this->mechanicalLink(cls);
  this->assign(moment ? link->evalMoment(i) : link->evalForce(i));
}

} // namespace JorvakControl

#endif
