#ifndef JORVAK_CONTROL_SWITCH_DURATION_H
#define JORVAK_CONTROL_SWITCH_DURATION_H

// Signals that react to a scalar control crossing a threshold.
// - Switch: the first data input while control(0) >= threshold, else the second. With root
//   finding the crossing is a stop-vector entry: the stored selection is set at the initial
//   condition (checkActive 1) and flipped at every event on the entry, and only then.
// - Duration: the time since the running interval started, 0 while idle. Every crossing of
//   its entry toggles the interval; the initial condition starts it at or above threshold.

#include <string>

#include "modules/control/signal.h"

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT Switch : public Signal {
 public:
  explicit Switch(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateStopVector() override;
  void calcsvSize() override { svSize = rootFinding ? 1 : 0; }
  void checkActive(int j) override;
  void updateSignal() override;
  int getSignalSize() const override { return dataSignal1 ? dataSignal1->getSignalSize() : 0; }
  //! The data inputs, and the control unless root finding holds the selection.
  std::vector<Signal *> getDirectInputs() const override {
    if (rootFinding) return {dataSignal1, dataSignal2};
    return {dataSignal1, dataSignal2, controlSignal};
  }

  void setFirstDataInputSignal(Signal *s_) { dataSignal1 = s_; }
  void setSecondDataInputSignal(Signal *s_) { dataSignal2 = s_; }
  void setControlInputSignal(Signal *s_) { controlSignal = s_; }
  void setThreshold(double t) { threshold = t; }
  void setRootFinding(bool r) { rootFinding = r; }

 protected:
  Signal *dataSignal1{nullptr}, *dataSignal2{nullptr}, *controlSignal{nullptr};
  double threshold{0};
  bool s1{false};
  bool rootFinding{false};
  std::string dataSignal1String, dataSignal2String, controlSignalString;
};

class JORVAK_CONTROL_EXPORT Duration : public Signal {
 public:
  explicit Duration(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateStopVector() override;
  void calcsvSize() override { svSize = isSetValued() ? 1 : 0; }
  bool isSetValued() const override { return true; }
  bool isActive() const override { return active; }
  void checkActive(int j) override;
  void updateSignal() override;
  int getSignalSize() const override { return 1; }

  void setInputSignal(Signal *s_) { signal = s_; }
  void setThreshold(double t) { threshold = t; }

  // Set-valued without constraint quantities (sizes 0): the solver steps have nothing to do.
  void solveImpactsFixpointSingle() override {}
  void solveConstraintsGaussSeidel() override {}
  void solveImpactsGaussSeidel() override {}
  void solveConstraintsRootFinding() override {}
  void solveImpactsRootFinding() override {}
  void jacobianConstraints() override {}
  void jacobianImpacts() override {}
  void checkImpactsForTermination() override {}

 protected:
  Signal *signal{nullptr};
  double threshold{0};
  double tStart{0};
  bool active{false};
  std::string signalString;
};

} // namespace JorvakControl

#endif
