#ifndef JORVAK_CONTROL_SIGNAL_FUNCTION_H
#define JORVAK_CONTROL_SIGNAL_FUNCTION_H

// SignalFunction: a kernel function whose value is a signal's current value whatever its
// arguments, so that a signal can drive any function place of a model. Scalar signatures
// return component 0 (the signal must have one). ExternSignalSink passes one input signal
// on unchanged: a value that leaves the model for an outside caller. The function templates
// are defined here whole: every library or program that uses one instantiates it.

#include <string>

#include "kernel/core/function.h"
#include "kernel/core/xml_util.h"
#include "modules/control/namespace.h"
#include "modules/control/signal.h"

namespace JorvakControl {

template <class Sig>
class SignalFunction;

namespace Detail {

// The part common to every signature: the return signal, its path and its resolution.
template <class Sig>
class JORVAK_CONTROL_EXPORT SignalFunctionBase : public Jorvak::Function<Sig> {
 public:
  explicit SignalFunctionBase(Signal *ret) : returnSignal(ret) {}
  void setReturnSignal(Signal *ret) { returnSignal = ret; }
  Jorvak::Element *getDependency() const override { return returnSignal; }
  //! (0, 1) while the signal is not resolved yet.
  std::pair<int, int> getRetSize() const override { return {returnSignal ? returnSignal->getSignalSize() : 0, 1}; }
  //! The required child returnSignal (attribute ref).
  void initializeUsingXML(xercesc::DOMElement *element) override {
    Jorvak::Function<Sig>::initializeUsingXML(element);
    returnSignalString = Plexary::wrapElement(Jorvak::getRequiredChild(element, controlNamespace % "returnSignal"))
                           ->getAttribute("ref");
  }
  void init(Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config) override {
    if (stage == Jorvak::Element::resolveStringRef) {
      if (!returnSignalString.empty()) returnSignal = this->template getByPath<Signal>(returnSignalString);
      if (!returnSignal) this->throwError("Signal is not given!");
      // The signal that owns this function, directly or inside other functions, reads the
      // return signal whenever it evaluates the function: its loop check counts it from now.
      const Jorvak::Element *owned = this;
      for (Jorvak::Element *up = this->getParent(); up; owned = up, up = up->getParent()) {
        if (auto *owner = dynamic_cast<Signal *>(up)) {
          owner->noteFunctionRead(owned, returnSignal);
          owner->refuseAlgebraicLoop();
          break;
        }
        if (!dynamic_cast<Jorvak::FunctionBase *>(up)) break;
      }
    } else if (stage == Jorvak::Element::unknownStage && scalar && returnSignal->getSignalSize() < 1)
      this->throwError("(SignalFunction::init): the scalar function reads component 0 of the signal " +
                       returnSignal->getPath() + ", which has size 0");
    Jorvak::Element::init(stage, config);
  }

 protected:
  //! Component 0, refused (naming the signal) for a signal without components at unknownStage.
  bool scalar{false};
  Signal *returnSignal;
  std::string returnSignalString;
};

} // namespace Detail

template <class Ret, class Arg>
class JORVAK_CONTROL_EXPORT SignalFunction<Ret(Arg)> : public Detail::SignalFunctionBase<Ret(Arg)> {
 public:
  explicit SignalFunction(Signal *ret = nullptr) : Detail::SignalFunctionBase<Ret(Arg)>(ret) {
    this->scalar = std::is_same_v<Ret, double>;
  }
  Ret operator()(const Arg &) override {
    if constexpr (std::is_same_v<Ret, double>)
      return this->returnSignal->evalSignal()(0);
    else
      return this->returnSignal->evalSignal();
  }
};

template <class Ret, class Arg1, class Arg2>
class JORVAK_CONTROL_EXPORT SignalFunction<Ret(Arg1, Arg2)> : public Detail::SignalFunctionBase<Ret(Arg1, Arg2)> {
 public:
  explicit SignalFunction(Signal *ret = nullptr) : Detail::SignalFunctionBase<Ret(Arg1, Arg2)>(ret) {
    this->scalar = std::is_same_v<Ret, double>;
  }
  Ret operator()(const Arg1 &, const Arg2 &) override {
    if constexpr (std::is_same_v<Ret, double>)
      return this->returnSignal->evalSignal()(0);
    else
      return this->returnSignal->evalSignal();
  }
};

class JORVAK_CONTROL_EXPORT ExternSignalSink : public Signal {
 public:
  explicit ExternSignalSink(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateSignal() override;
  int getSignalSize() const override { return signal ? signal->getSignalSize() : 0; }
  std::vector<Signal *> getDirectInputs() const override { return {signal}; }
  void setInputSignal(Signal *signal_) { signal = signal_; }

 protected:
  Signal *signal{nullptr};
  std::string signalString;
};

} // namespace JorvakControl

#endif
