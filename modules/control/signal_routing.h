#ifndef JORVAK_CONTROL_SIGNAL_ROUTING_H
#define JORVAK_CONTROL_SIGNAL_ROUTING_H

// Combining, selecting, holding and transforming signals: Multiplexer (the inputs stacked
// in order), Demultiplexer (components picked by one-based indices), SignalTimeDiscretization
// (the input's value refreshed at most once per time instant) and SignalOperation (a function
// of one or two vector arguments of the inputs). Inputs are never owned; sizes are asked of
// the inputs (getSignalSize), so they hold whatever the order of initialisation.

#include <string>
#include <vector>

#include "kernel/core/function.h"
#include "modules/control/signal.h"

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT Multiplexer : public Signal {
 public:
  explicit Multiplexer(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateSignal() override;
  int getSignalSize() const override;
  std::vector<Signal *> getDirectInputs() const override { return signals; }
  void addInputSignal(Signal *signal_) { signals.push_back(signal_); }

 protected:
  std::vector<Signal *> signals;
  std::vector<std::string> signalString;
};

//! Every index must select a component of the input: refused at unknownStage otherwise.
class JORVAK_CONTROL_EXPORT Demultiplexer : public Signal {
 public:
  explicit Demultiplexer(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateSignal() override;
  int getSignalSize() const override { return static_cast<int>(index.size()); }
  std::vector<Signal *> getDirectInputs() const override { return {signal}; }
  void setInputSignal(Signal *signal_) { signal = signal_; }
  //! Zero-based component numbers.
  void setIndices(std::vector<int> index_) { index = std::move(index_); }

 protected:
  Signal *signal{nullptr};
  std::vector<int> index;
  std::string signalString;
};

class JORVAK_CONTROL_EXPORT SignalTimeDiscretization : public Signal {
 public:
  explicit SignalTimeDiscretization(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateSignal() override;
  int getSignalSize() const override { return signal ? signal->getSignalSize() : 0; }
  //! The input is read at the first evaluation of each time instant.
  std::vector<Signal *> getDirectInputs() const override { return {signal}; }
  void setInputSignal(Signal *signal_) { signal = signal_; }

 protected:
  Signal *signal{nullptr};
  double tOld{-99e99};
  std::string signalString;
};

class JORVAK_CONTROL_EXPORT SignalOperation : public Signal {
 public:
  using Function1 = Jorvak::Function<talvix::VecV(talvix::VecV)>;
  using Function2 = Jorvak::Function<talvix::VecV(talvix::VecV, talvix::VecV)>;

  explicit SignalOperation(const std::string &name = "") : Signal(name) {}
  ~SignalOperation() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateSignal() override { (this->*update)(); }
  int getSignalSize() const override;
  //! The inputs and a signal the function itself returns (a signal function).
  std::vector<Signal *> getDirectInputs() const override;
  void addInputSignal(Signal *signal_) { signals.push_back(signal_); }
  //! Takes ownership of the function, becomes its parent and names it "Function".
  void setFunction(Function1 *f);
  void setFunction(Function2 *f);
  void setMultiplexInputSignals(bool multiplex_) { multiplex = multiplex_; }

 protected:
  void updateSignal1();
  void updateSignal2();
  void checkSizes() const;

  std::vector<Signal *> signals;
  std::vector<std::string> signalString;
  Function1 *f1{nullptr};
  Function2 *f2{nullptr};
  bool multiplex{false};
  void (SignalOperation::*update)(){&SignalOperation::updateSignal1};
  talvix::VecV stacked; // the multiplexed argument, sized at unknownStage
};

} // namespace JorvakControl

#endif
