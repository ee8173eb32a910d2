/*
 * Switches between named states during an integration and lets a sensor read the result.
 * Transitions hold their destination as an index into states and, until resolveStringRef, their
 * signal as a path. In a run, updateStopVector gives the distances to the thresholds of the
 * current state, checkActive writes a destination to nextis, and getCurrentState reads curis.
 * Outputs therefore change after the kernel has copied nextis into curis, not when a transition is
 * chosen.
 */
#include "modules/control/state_machine.h"

#include <cmath>
#include <cstdlib>

#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, StateMachine)

namespace {

// The attribute as a number: the longest leading number of the text, refused at the
// element when there is none.
double numberAttribute(xercesc::DOMElement *e, const char *attr) {
  const string text = Plexary::wrapElement(e)->getAttribute(attr);
  const char *begin = text.c_str();
  char *end = nullptr;
  const double v = strtod(begin, &end);
  // strtod leaves end at begin when no number starts the text: "3.5s" yields 3.5, while "abc" is
  // refused.
  if (end == begin)
    throw Plexary::DOMEvalException(string("The attribute '") + attr + "' must be a number, not '" + text + "'.", e);
  return v;
}

// The children of that name from the first one on, while they follow each other.
vector<xercesc::DOMElement *> consecutive(xercesc::DOMElement *element, const char *name) {
  vector<xercesc::DOMElement *> list;
  // The walk ends at the first sibling with another tag, so a state placed after a transition is
  // not collected with the states before it.
  for (auto *e = Xml::child(element, name); e && Plexary::wrapElement(e)->getTagName() == controlNamespace % name;
       e = e->getNextElementSibling())
    list.push_back(e);
  return list;
}

// The text of a quoted setting without its quotes; an empty setting is refused at it.
string quoted(xercesc::DOMElement *e, const char *name) {
  const string t = Plexary::wrapElement(e)->getText<string>();
  if (t.size() < 2)
    throw Plexary::DOMEvalException(string("'") + name + "' must be a quoted text such as \"A\", not '" + t + "'.", e);
  // One character is cut from either end: the six characters "open" with its quotes yield four.
  // Two quotes alone yield an empty name.
  return t.substr(1, t.size() - 2);
}

} // namespace

void StateMachine::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  // States come first, because addTransition looks up both of its names among them.
  for (auto *e : consecutive(element, "state"))
    addState(Plexary::wrapElement(e)->getAttribute("name"), numberAttribute(e, "value"));
  for (auto *e : consecutive(element, "transition")) {
    auto w = Plexary::wrapElement(e);
    const double th = w->hasAttribute("threshold") ? numberAttribute(e, "threshold") : 0;
    // The returned reference is used at once; adding another transition to the same source may
    // move the vector's elements. The null signal is filled in at resolveStringRef.
    addTransition(w->getAttribute("source"), w->getAttribute("destination"), nullptr, th).sigStr =
      w->getAttribute("signal");
  }
  if (auto *e = Xml::child(element, "initialState")) initialState = Plexary::wrapElement(e)->getText<string>();
}

int StateMachine::index(const string &name_) const {
  // addState refuses duplicates, so at most one state matches. The result -1 is what hasState and
  // the callers test for.
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name_) return static_cast<int>(i);
  return -1;
}

void StateMachine::addState(const string &name_, double value) {
  if (hasState(name_))
    throwError("(StateMachine::addState): the state \"" + name_ + "\" is given twice; state names must differ");
  // The entry time starts at 0, so a state that was never entered by an event counts its duration
  // from time 0.
  states.push_back(State{name_, value, 0, {}});
}

string StateMachine::unknownState(const string &name_) const {
  string names;
  for (const auto &st : states) names += (names.empty() ? "\"" : ", \"") + st.name + "\"";
  return "The state \"" + name_ + "\" is no state of the state machine " + getPath() + " (its states: " + names + ").";
}

StateMachine::Transition &StateMachine::addTransition(const string &source, const string &dest, Signal *sig,
                                                      double th) {
  const int d = index(dest);
  if (d < 0) throwError("(StateMachine::addTransition): destination not found. " + unknownState(dest));
  const int src = index(source);
  if (src < 0) throwError("(StateMachine::addTransition): source not found. " + unknownState(source));
  // The destination is stored as a position, which stays right because states are only appended.
  states[src].trans.push_back(Transition{d, sig, th, ""});
  return states[src].trans.back();
}

void StateMachine::setInitialState(const string &name_) {
  // Cleared before the lookup, so that a failed lookup leaves an index that getCurrentState
  // refuses instead of the former state.
  curis(0) = -1;
  const int i = index(name_);
  if (i < 0) throwError("(StateMachine::setInitialState): state not found. " + unknownState(name_));
  curis(0) = i;
}

void StateMachine::calcsvSize() {
  svSize = 0;
  // One stop vector serves whichever state is current, so it is as long as the longest transition
  // list: 1, 3 and 2 transitions give size 3.
  for (const auto &st : states) svSize = max(svSize, static_cast<int>(st.trans.size()));
}

const StateMachine::State &StateMachine::getCurrentState() const {
  const double c = curis(0);
  // Written as a negated range test so that NaN is refused as well, before the conversion to an
  // integer type. With two states, 0 and 1 pass and 2 does not.
  if (!(c >= 0 && c < static_cast<double>(states.size())))
    throwError("(StateMachine::getCurrentState): the current state index " + to_string(c) +
               " is not one of the " + to_string(states.size()) + " states (from a state file?)");
  return states[static_cast<size_t>(c)];
}

void StateMachine::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (states.empty()) throwError("(StateMachine::init): no state is given");
    for (auto &st : states)
      for (auto &t : st.trans) {
        // A path replaces a signal pointer given to addTransition; without a path that pointer is
        // kept.
        if (!t.sigStr.empty()) t.sig = getByPath<Signal>(t.sigStr);
        if (!t.sig)
          throwError("(StateMachine::init): the transition from \"" + st.name + "\" to \"" + states[t.dest].name +
                     "\" has no signal");
      }
  } else if (stage == unknownStage) {
    for (auto &st : states)
      for (auto &t : st.trans) requireSize(t.sig, 1, "(StateMachine::init): a transition from \"" + st.name + "\"");
    // The text still carries its quotes from the XML, which are cut here. Without an initial
    // state, curis keeps the value it has.
    if (!initialState.empty()) setInitialState(initialState.substr(1, initialState.size() - 2));
    // Starting equal, a copy of nextis into curis before the first transition leaves the state
    // unchanged.
    nextis(0) = curis(0);
  }
  Signal::init(stage, config);
}

void StateMachine::updateSignal() {
  s(0) = getCurrentState().value;
  upds = false;
}

void StateMachine::updateStopVector() {
  const State &st = getCurrentState();
  int i = 0;
  // Negative until the transition is due: a signal of 0.8 with threshold 1 gives -0.2. Entry i
  // belongs to transition i, which checkActive relies on.
  for (const auto &t : st.trans) sv(i++) = t.sig->evalSignal()(0) - t.th;
  // Entries beyond this state's transitions hold a constant, so they cannot cross zero.
  for (; i < svSize; ++i) sv(i) = 1;
}

void StateMachine::checkActive(int j) {
  if (j == 1) {
    // The signals are compared directly here, and if several transitions are due, the one added
    // first wins.
    for (const auto &t : getCurrentState().trans)
      if (t.sig->evalSignal()(0) >= t.th) {
        nextis(0) = t.dest;
        return;
      }
  } else if (j == 5) {
    const State &st = getCurrentState();
    for (int i = 0; i < svSize; ++i)
      if (jsv(i)) {
        // Padding follows the real entries, so if the first flag found is on padding, no
        // transition has fired.
        if (i >= static_cast<int>(st.trans.size())) return;
        nextis(0) = st.trans[i].dest;
        // Recorded on the destination at the event itself, before curis names that state.
        states[st.trans[i].dest].entryTime = getTime();
        return;
      }
  }
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, StateMachineSensor)

void StateMachineSensor::initializeUsingXML(xercesc::DOMElement *element) {
  Sensor::initializeUsingXML(element);
  smString = Xml::requiredRef(element, "stateMachine");
  if (auto *e = Xml::child(element, "state")) state = quoted(e, "state");
  if (auto *e = Xml::child(element, "selection")) {
    const string t = quoted(e, "selection");
    // Other texts become unknown, which init refuses. Without the element, the default
    // durationOfActivity applies.
    sel = t == "value" ? value : t == "activity" ? activity : t == "durationOfActivity" ? durationOfActivity : unknown;
  }
}

void StateMachineSensor::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolve(sm, smString, "(StateMachineSensor::init): state machine is not given!");
    if (sel == unknown) throwError("(StateMachineSensor::init): selection unknown");
    // Needs the machine resolved just above; an empty state name means that any state matches.
    if (!state.empty() && !sm->hasState(state)) throwError("(StateMachineSensor::init): " + sm->unknownState(state));
  }
  Sensor::init(stage, config);
}

void StateMachineSensor::updateSignal() {
  const StateMachine::State &cur = sm->getCurrentState();
  const bool match = state.empty() || state == cur.name;
  // A state that does not match gives 0 for all selections. For a match entered at time 2, the
  // duration at time 5 is 3.
  s(0) = !match ? 0 : sel == value ? cur.value : sel == activity ? 1 : getTime() - cur.entryTime;
  upds = false;
}

} // namespace JorvakControl
