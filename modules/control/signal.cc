#include "modules/control/signal.h"

#include "kernel/core/object_factory.h"
#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, ExternSignalSource)

const Jorvak::PlotFeatureEnum signal;
static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> signalFeatureRegistration(signal, controlNamespace % "signal");

void Signal::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting) {
    if (getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(signal)) addToPlot("signal", getSignalSize());
  } else if (stage == unknownStage) {
    s <<= talvix::VecV(getSignalSize(), talvix::NONINIT);
  }
  Link::init(stage, config);
}

void Signal::requireSize(const Signal *read, int needed, const string &what) const {
  const int size = read->getSignalSize();
  if (size < needed)
    throwError(what + " reads component " + to_string(needed - 1) + " (counted from 0) of the signal " +
               read->getPath() + ", which has size " + to_string(size));
}

void Signal::plot() {
  if (getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(signal)) Element::plot(evalSignal());
  Link::plot();
}

void ExternSignalSource::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  auto *e = Xml::required(element, "sourceSize");
  const int n = Plexary::wrapElement(e)->getText<int>();
  if (n < 0) throw Plexary::DOMEvalException("'sourceSize' must not be negative, not " + to_string(n) + ".", e);
  setSourceSize(n);
}

void ExternSignalSource::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  Signal::init(stage, config);
  if (stage == unknownStage) s.init(0);
}

void ExternSignalSource::setSourceSize(int n) {
  if (n < 0) throwError("(ExternSignalSource::setSourceSize): the size must not be negative, not " + to_string(n));
  s <<= talvix::VecV(n);
}

void ExternSignalSource::setSignal(const talvix::VecV &v) {
  if (v.size() != s.size())
    throwError("(ExternSignalSource::setSignal): a value of size " + to_string(v.size()) +
               " written to a source of size " + to_string(s.size()));
  for (int i = 0; i < s.size(); ++i) s(i) = v(i);
}

} // namespace JorvakControl
