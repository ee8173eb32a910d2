#ifndef JORVAK_CONTROL_STATE_MACHINE_H
#define JORVAK_CONTROL_STATE_MACHINE_H

// StateMachine: named states with values and outgoing transitions, each due when its
// signal's component 0 reaches its threshold. The index of the current state is the
// element's internal state (curis(0); the kernel copies nextis into curis after accepted
// steps, plot points and events); every transition of the current state has a stop-vector
// entry, so the integrator locates the crossing. The output is the current state's value.
// StateMachineSensor reads a state machine: the value, the activity (1 while the named or
// any state is current) or the time since the current state was entered.

#include <string>
#include <vector>

#include "modules/control/signal.h"

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT StateMachine : public Signal {
 public:
  struct Transition {
    int dest;
    Signal *sig;
    double th;
    std::string sigStr;
  };
  struct State {
    std::string name;
    double value;
    double entryTime{0};
    std::vector<Transition> trans;
  };

  explicit StateMachine(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateStopVector() override;
  void calcisSize() override { isSize = 1; }
  void calcsvSize() override;
  void checkActive(int j) override;
  void updateSignal() override;
  int getSignalSize() const override { return 1; }

  //! A name given twice is refused, naming it.
  void addState(const std::string &name_, double value);
  //! Fails with "(StateMachine::addTransition): destination not found." (looked up first)
  //! or "... source not found." for unknown names, followed by the name and the states.
  Transition &addTransition(const std::string &source, const std::string &dest, Signal *sig, double th = 0);
  //! Only from unknownStage on (curis bound).
  void setInitialState(const std::string &name_);
  bool hasState(const std::string &name_) const { return index(name_) >= 0; }
  //! An error text for the state name_ that this machine does not have: the name, the
  //! machine's path and its states.
  std::string unknownState(const std::string &name_) const;

  //! The current state (curis(0)); refused when it is no state of this machine.
  const State &getCurrentState() const;

 protected:
  int index(const std::string &name_) const;

  std::vector<State> states;
  std::string initialState;
};

class JORVAK_CONTROL_EXPORT StateMachineSensor : public Sensor {
 public:
  enum Selection { value, activity, durationOfActivity, unknown };

  explicit StateMachineSensor(const std::string &name = "") : Sensor(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateSignal() override;
  int getSignalSize() const override { return 1; }

  void setStateMachine(StateMachine *sm_) { sm = sm_; }
  void setState(const std::string &state_) { state = state_; }
  void setSelection(Selection sel_) { sel = sel_; }

 protected:
  StateMachine *sm{nullptr};
  std::string state;
  Selection sel{durationOfActivity};
  std::string smString;
};

} // namespace JorvakControl

#endif
