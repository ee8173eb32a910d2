/*
 * Registers four SignalFunction signatures with the object factory and implements the sink. The
 * sink keeps its input as a path until resolveStringRef, then evaluates that input in each update
 * and hands the value to assign.
 */
#include "modules/control/signal_function.h"

#include "modules/control/xml_reading.h"

using namespace std;
using talvix::VecV;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, SignalFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, SignalFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, SignalFunction<VecV(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, SignalFunction<double(double, double)>)

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, ExternSignalSink)

void ExternSignalSink::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  signalString = Xml::requiredRef(element, "inputSignal");
}

void ExternSignalSink::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Until a path is resolved here or setInputSignal is called, getSignalSize reports 0.
  if (stage == resolveStringRef) resolve(signal, signalString, "Signal is not given!");
  Signal::init(stage, config);
}

void ExternSignalSink::updateSignal() {
  const VecV &v = signal->evalSignal();
  assign(v);
}

} // namespace JorvakControl
