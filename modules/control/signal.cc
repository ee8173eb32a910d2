/*
 * Sizes and plots signals and refuses algebraic loops among them. The search at resolveStringRef
 * follows direct inputs together with the reads recorded by noteFunctionRead; a loop it cannot see
 * is caught during evaluation, when evalSignal calls refuseReadWhileUpdating. An external source
 * computes nothing and holds what setSignal wrote.
 */
#include "modules/control/signal.h"

#include <algorithm>
#include <unordered_map>

#include "kernel/core/object_factory.h"
#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, ExternSignalSource)

const Jorvak::PlotFeatureEnum signal;
// Relies on signal being defined above: statics of one source file are initialised in order of
// definition.
static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> signalFeatureRegistration(signal, controlNamespace % "signal");

void Signal::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    refuseAlgebraicLoop();
  } else if (stage == plotting) {
    // The same condition guards plot, so columns are declared exactly when values are written.
    if (getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(signal)) addToPlot("signal", getSignalSize());
  } else if (stage == unknownStage) {
    // The elements are left unset. upds starts out true, so evalSignal computes them first, but
    // getSignal must not be read before that.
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

void Signal::refuseAlgebraicLoop() const {
  // Depth-first over the direct inputs with an explicit stack (a long chain must not exhaust
  // the call stack); readBy[x] is the signal through which x was reached, which reads x.
  unordered_map<const Signal *, const Signal *> readBy;
  vector<const Signal *> pending{this};
  vector<const Signal *> inputs;
  while (!pending.empty()) {
    const Signal *reader = pending.back();
    pending.pop_back();
    // What the reader reads at once: its own inputs and those of its owned functions.
    const vector<Signal *> direct = reader->getDirectInputs();
    inputs.assign(direct.begin(), direct.end());
    for (const auto &[owned, read] : reader->functionReads)
      if (reader->readsAtOnce(owned)) inputs.push_back(read);
    for (const Signal *in : inputs) {
      if (in == this) {
        // Walks back from the reader to this signal. If A reads B, B reads C and C reads A, the
        // list C, B, A is reversed and reported as A -> B -> C -> A.
        vector<const Signal *> cycle{reader};
        while (cycle.back() != this) cycle.push_back(readBy.at(cycle.back()));
        reverse(cycle.begin(), cycle.end());
        string text;
        for (const Signal *sig : cycle) text += sig->getPath() + " -> ";
        throwError("(Signal::init): algebraic loop: each of the signals " + text + getPath() +
                   " reads the current value of the next, so none has a value; a state must break the loop "
                   "(e.g. a transfer system without feedthrough).");
      }
      // A signal is queued only when first reached, so the search also ends on loops that do not
      // pass through this signal; those are not reported here.
      if (in && readBy.emplace(in, reader).second) pending.push_back(in);
    }
  }
}

void Signal::refuseReadWhileUpdating() const {
  throwError("(Signal::evalSignal): algebraic loop: the signal " + getPath() +
             " reads its own current value while it computes it (through an element that is no signal), so it has "
             "none; a state must break the loop (e.g. a transfer system without feedthrough).");
}

void Signal::noteFunctionRead(const Jorvak::Element *owned, Signal *read) {
  // Only records the read. A read noted after this signal's own check needs another call of
  // refuseAlgebraicLoop to be examined.
  functionReads.emplace_back(owned, read);
}

void Signal::plot() {
  if (getPlotFeature(Jorvak::plotRecursive) && getPlotFeature(signal)) Element::plot(evalSignal());
  Link::plot();
}

void ExternSignalSource::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  setSourceSize(Xml::requiredIntegerAtLeast(element, "sourceSize", 0));
}

void ExternSignalSource::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  Signal::init(stage, config);
  // The base stage has just left s unset, so zeros are written here; a value given to setSignal
  // before this stage does not survive it.
  if (stage == unknownStage) s.init(0);
}

void ExternSignalSource::setSourceSize(int n) {
  Jorvak::requireSettingAtLeast(*this, "sourceSize", n, 0);
  s <<= talvix::VecV(n);
}

void ExternSignalSource::setSignal(const talvix::VecV &v) {
  if (v.size() != s.size())
    throwError("(ExternSignalSource::setSignal): a value of size " + to_string(v.size()) +
               " written to a source of size " + to_string(s.size()));
  // upds can stay as it is, because updateSignal leaves s untouched and the next evalSignal
  // returns these values either way.
  for (int i = 0; i < s.size(); ++i) s(i) = v(i);
}

} // namespace JorvakControl
