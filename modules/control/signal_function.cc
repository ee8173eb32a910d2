#include "modules/control/signal_function.h"

#include "modules/control/xml_reading.h"

using namespace std;
using talvix::VecV;

namespace JorvakControl {

namespace Detail {

template <class Sig>
void SignalFunctionBase<Sig>::initializeUsingXML(xercesc::DOMElement *element) {
  Jorvak::Function<Sig>::initializeUsingXML(element);
  returnSignalString = Xml::requiredRef(element, "returnSignal");
}

template <class Sig>
void SignalFunctionBase<Sig>::init(Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == Jorvak::Element::resolveStringRef) {
    if (!returnSignalString.empty()) returnSignal = this->template getByPath<Signal>(returnSignalString);
    if (!returnSignal) this->throwError("Signal is not given!");
  } else if (stage == Jorvak::Element::unknownStage && scalar && returnSignal->getSignalSize() < 1)
    this->throwError("(SignalFunction::init): the scalar function reads component 0 of the signal " +
                     returnSignal->getPath() + ", which has size 0");
  Jorvak::Element::init(stage, config);
}

template class SignalFunctionBase<double(double)>;
template class SignalFunctionBase<VecV(double)>;
template class SignalFunctionBase<VecV(VecV)>;
template class SignalFunctionBase<double(double, double)>;

} // namespace Detail

template class SignalFunction<double(double)>;
template class SignalFunction<VecV(double)>;
template class SignalFunction<VecV(VecV)>;
template class SignalFunction<double(double, double)>;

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
  if (stage == resolveStringRef) resolve(signal, signalString, "Signal is not given!");
  Signal::init(stage, config);
}

void ExternSignalSink::updateSignal() {
  const VecV &v = signal->evalSignal();
  assign(v);
}

} // namespace JorvakControl
