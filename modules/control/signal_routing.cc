/*
 * Stacks, picks, holds or transforms the values of other signals. The classes keep input paths as
 * text from the XML, turn them into pointers at resolveStringRef, and pull the inputs with
 * evalSignal during an update, which ends by clearing upds. Demultiplexer and SignalOperation
 * check sizes at unknownStage, which lets their updates index without further tests.
 */
#include "modules/control/signal_routing.h"

#include "kernel/numerics/epsroot.h"
#include "modules/control/xml_reading.h"

#include <cmath>
#include <initializer_list>

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, Multiplexer)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, Demultiplexer)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, SignalTimeDiscretization)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, SignalOperation)

namespace {

// Appends the signals the paths name to the list, in path order.
void resolveAll(const Signal &reader, vector<Signal *> &signals, const vector<string> &paths) {
  // Inputs already added through addInputSignal stay in front of those resolved here.
  for (const auto &p : paths) signals.push_back(reader.getByPath<Signal>(p));
}

// The values of the signals one after the other in v (whose size is their sum).
void stack(const vector<Signal *> &signals, talvix::VecV &v) {
  // k runs on across the inputs: sizes 2 and 3 fill v(0) to v(1), then v(2) to v(4). Nothing is
  // resized here, so v must have the full size beforehand.
  int k = 0;
  for (auto *sig : signals) {
    const talvix::VecV &x = sig->evalSignal();
    for (int j = 0; j < x.size(); ++j) v(k++) = x(j);
  }
}

int summedSize(const vector<Signal *> &signals) {
  int n = 0;
  for (auto *sig : signals) n += sig->getSignalSize();
  return n;
}

} // namespace

void Multiplexer::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  signalString = Xml::refList(element, "inputSignal");
}

void Multiplexer::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveAll(*this, signals, signalString);
    // Tested after resolving, so that inputs from paths and inputs added by call both count.
    if (signals.empty()) throwError("No input signal is given!");
  }
  Signal::init(stage, config);
}

int Multiplexer::getSignalSize() const { return summedSize(signals); }

void Multiplexer::updateSignal() {
  stack(signals, s);
  upds = false;
}

void Demultiplexer::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  signalString = Xml::requiredRef(element, "inputSignal");
  talvix::VecV indices;
  Jorvak::readMatrixText(Xml::required(element, "indices"), indices);
  index.clear();
  // Stored zero-based: the indices 3, 1 become 2, 0, and the output is component 3 followed by
  // component 1. Order and repeated entries are kept.
  for (int i = 0; i < indices.size(); ++i) index.push_back(static_cast<int>(indices(i)) - 1);
}

void Demultiplexer::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) resolve(signal, signalString, "Input signal is not given!");
  if (stage == unknownStage) {
    const int n = signal->getSignalSize();
    // For an input of size 3 the stored values 0 to 2 pass; a stored 3 is reported as index 4, the
    // number the XML uses.
    for (size_t i = 0; i < index.size(); ++i)
      if (index[i] < 0 || index[i] >= n)
        throwError("(Demultiplexer::init): index " + to_string(index[i] + 1) + " (entry " + to_string(i + 1) +
                   " of indices, counted from 1) does not select a component of the input signal of size " +
                   to_string(n));
  }
  Signal::init(stage, config);
}

void Demultiplexer::updateSignal() {
  const talvix::VecV &x = signal->evalSignal();
  // The range test in init covers these accesses; indices set after unknownStage would not have
  // passed it.
  for (size_t i = 0; i < index.size(); ++i) s(static_cast<int>(i)) = x(index[i]);
  upds = false;
}

void SignalTimeDiscretization::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  signalString = Xml::requiredRef(element, "inputSignal");
}

void SignalTimeDiscretization::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) resolve(signal, signalString, "Input signal is not given!");
  Signal::init(stage, config);
}

void SignalTimeDiscretization::updateSignal() {
  const double t = getTime();
  // Further updates at the same instant, within epsroot, keep the value read first. Because the
  // distance is absolute, a step back in time refreshes the value too. The far negative start
  // value of tOld makes the first update read the input.
  if (fabs(tOld - t) > Jorvak::epsroot) {
    const talvix::VecV &x = signal->evalSignal();
    for (int i = 0; i < s.size(); ++i) s(i) = x(i);
    tOld = t;
  }
  upds = false;
}

SignalOperation::~SignalOperation() {
  // The functions are owned, unlike the input signals, which are left alone.
  delete f1;
  delete f2;
}

void SignalOperation::setFunction(Function1 *f) { adopt(f1, f, "Function"); }
void SignalOperation::setFunction(Function2 *f) { adopt(f2, f, "Function"); }

void SignalOperation::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  signalString = Xml::refList(element, "inputSignal");
  // The result is dropped; the call is made for its check that the element is there.
  if (signalString.empty()) Xml::required(element, "inputSignal");
  // Must be read before the function is created, since it helps decide which function type the XML
  // has to supply.
  Xml::optionalValue(element, "multiplexInputSignals", multiplex);
  const size_t n = signalString.size();
  if (n > 2 && !multiplex)
    throw Plexary::DOMEvalException("(SignalOperation::initializeUsingXML): feature \"multiplex input signals\" "
                                    "must be enabled, if there are more than two input signals.",
                                    element);
  // One input, or multiplexing with however many, needs a function of one vector; two inputs
  // without multiplexing need one of two vectors. Two inputs with multiplexing thus go stacked
  // into a single argument.
  if (n == 1 || multiplex)
    setFunction(Xml::createRequired<Function1>(element, "function"));
  else
    setFunction(Xml::createRequired<Function2>(element, "function"));
}

void SignalOperation::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveAll(*this, signals, signalString);
    if (signals.empty()) throwError("(SignalOperation::init): no input signal is given!");
    // Decided from the resolved list rather than from the XML, because inputs and functions can
    // also be set by calls. The chosen update fixes which of f1 and f2 must exist, and later which
    // sizes are compared.
    if (signals.size() == 1 || multiplex)
      update = &SignalOperation::updateSignal1;
    else if (signals.size() == 2)
      update = &SignalOperation::updateSignal2;
    else
      throwError("(SignalOperation::init): number of input signals must be 1 or 2");
    if (update == &SignalOperation::updateSignal1 ? !f1 : !f2)
      throwError("(SignalOperation::init): no function of " +
                 string(update == &SignalOperation::updateSignal1 ? "one" : "two") + " vector arguments is given");
  }
  if (stage == unknownStage) {
    // Must come before stacked is sized: once it passes, the argument size of f1 equals the sum of
    // the input sizes, so stack fills the vector exactly. Inputs of sizes 2 and 3 need an argument
    // of size 5.
    checkSizes();
    if (multiplex) stacked <<= talvix::VecV(f1->getArgSize());
  }
  Signal::init(stage, config);
  // The functions go through the same stages as this signal, right after it.
  initOwned(f1, stage, config);
  initOwned(f2, stage, config);
}

void SignalOperation::checkSizes() const {
  const string head = "(SignalOperation::init): size of input signal does not match argument size of function. ";
  if (update == &SignalOperation::updateSignal1) {
    // The two flags must agree with update: without multiplexing, the one-vector form reads
    // signals[0] alone, so a second input is refused even when the first one fits.
    const int n = multiplex ? summedSize(signals) : signals[0]->getSignalSize();
    if (n != f1->getArgSize() || (!multiplex && signals.size() != 1))
      throwError(head + "Size of" + (multiplex ? " multiplexed " : " ") + "input signal is " + to_string(n) +
                 ", size of argument is " + to_string(f1->getArgSize()));
  } else {
    const int n1 = signals[0]->getSignalSize(), n2 = signals[1]->getSignalSize();
    if (n1 != f2->getArg1Size() || n2 != f2->getArg2Size())
      throwError(head + "Size of first input signal is " + to_string(n1) + ", size of first argument is " +
                 to_string(f2->getArg1Size()) + ". Size of second input signal is " + to_string(n2) +
                 ", size of second argument is " + to_string(f2->getArg2Size()));
  }
}

vector<Signal *> SignalOperation::getDirectInputs() const {
  vector<Signal *> inputs = signals;
  // A SignalFunction used as the function reads its return signal during the update, although that
  // signal is not in the input list. Its getDependency reveals it; dependencies that are not
  // signals are dropped by the cast.
  for (const Jorvak::FunctionBase *f : initializer_list<const Jorvak::FunctionBase *>{f1, f2})
    if (auto *sig = f ? dynamic_cast<Signal *>(f->getDependency()) : nullptr) inputs.push_back(sig);
  return inputs;
}

int SignalOperation::getSignalSize() const {
  // The output has as many components as the function's result has rows. If both functions are
  // set, f1 decides; with neither, the size is 0.
  return f1 ? f1->getRetSize().first : f2 ? f2->getRetSize().first : 0;
}

void SignalOperation::updateSignal1() {
  if (multiplex) {
    // stacked is reused from update to update, with the size it got in init.
    stack(signals, stacked);
    s <<= (*f1)(stacked);
  } else
    s <<= (*f1)(signals[0]->evalSignal());
  upds = false;
}

void SignalOperation::updateSignal2() {
  // init selects this update for exactly two inputs, and their order in the list is the order of
  // the arguments.
  const talvix::VecV &x1 = signals[0]->evalSignal();
  const talvix::VecV &x2 = signals[1]->evalSignal();
  s <<= (*f2)(x1, x2);
  upds = false;
}

} // namespace JorvakControl
