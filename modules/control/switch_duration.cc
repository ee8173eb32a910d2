/*
 * Derives output from a scalar signal crossing a threshold: Switch picks one of two data signals,
 * Duration measures the time since its input rose to the threshold. Both offer the signal minus
 * the threshold as stop vector entry, and checkActive keeps a flag that is set by comparison and
 * flipped at a located crossing. The flag decides Duration's output, and Switch's when rootFinding
 * is on.
 */
#include "modules/control/switch_duration.h"

#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, Switch)

void Switch::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  dataSignal1String = Xml::requiredRef(element, "firstDataInputSignal");
  dataSignal2String = Xml::requiredRef(element, "secondDataInputSignal");
  controlSignalString = Xml::requiredRef(element, "controlInputSignal");
  Xml::optionalValue(element, "threshold", threshold);
  Xml::optionalValue(element, "rootFinding", rootFinding);
}

void Switch::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!dataSignal1String.empty()) dataSignal1 = getByPath<Signal>(dataSignal1String);
    if (!dataSignal2String.empty()) dataSignal2 = getByPath<Signal>(dataSignal2String);
    if (!controlSignalString.empty()) controlSignal = getByPath<Signal>(controlSignalString);
    if (!dataSignal1) throwError("First data input signal is not given!");
    if (!dataSignal2) throwError("Second data input signal is not given!");
    if (!controlSignal) throwError("Control input signal is not given!");
  } else if (stage == preInit) {
    // Equal sizes let either data signal fill the same output; the pointers were all checked at
    // resolveStringRef.
    if (dataSignal1->getSignalSize() != dataSignal2->getSignalSize())
      throwError("Size of first data input signal must be equal to size of second data input signal");
    if (controlSignal->getSignalSize() != 1) throwError("Size of control input signal must be equal to 1");
  }
  Signal::init(stage, config);
}

void Switch::updateStopVector() { sv(0) = controlSignal->evalSignal()(0) - threshold; }

// At a located crossing the control value lies close to the threshold, where a comparison could
// fall on either side, so the flag is flipped instead of compared again.
void Switch::checkActive(int j) {
  if (j == 1)
    s1 = controlSignal->evalSignal()(0) >= threshold;
  else if (j == 5 && jsv(0))
    s1 = !s1;
}

void Switch::updateSignal() {
  // Without root finding the comparison is made afresh in each update. With threshold 0.5, a
  // control value of 0.5 selects the first signal and 0.4 the second.
  const bool first = rootFinding ? s1 : controlSignal->evalSignal()(0) >= threshold;
  const talvix::VecV &v = (first ? dataSignal1 : dataSignal2)->evalSignal();
  assign(v);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, Duration)

void Duration::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  signalString = Xml::requiredRef(element, "inputSignal");
  Xml::optionalValue(element, "threshold", threshold);
}

void Duration::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) resolve(signal, signalString, "Control input signal is not given!");
  if (stage == unknownStage) requireSize(signal, 1, "(Duration::init): the control");
  Signal::init(stage, config);
}

void Duration::updateStopVector() { sv(0) = signal->evalSignal()(0) - threshold; }

void Duration::checkActive(int j) {
  if (j == 1) {
    if (signal->evalSignal()(0) >= threshold) {
      active = true;
      tStart = getTime();
    }
  } else if (j == 5 && jsv(0)) {
    // The start time is taken on the way up only; the flip must follow, since this test needs the
    // old flag.
    if (!active) tStart = getTime();
    active = !active;
  }
}

void Duration::updateSignal() {
  // Active from time 2 to time 5, the output is 2 at time 4 and returns to 0 after the fall.
  s(0) = active ? getTime() - tStart : 0;
  upds = false;
}

} // namespace JorvakControl
