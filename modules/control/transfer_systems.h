#ifndef JORVAK_CONTROL_TRANSFER_SYSTEMS_H
#define JORVAK_CONTROL_TRANSFER_SYSTEMS_H

// Signals with states in the system's state vector (x, xd bound by the kernel):
// - LinearTransferSystem: xd = A x + B u, y = C x + D u, or y = C x when no feedthrough
//   matrix was given (C defaults to the identity, D to zeros). Without feedthrough the
//   output does not evaluate its input, so it closes no algebraic loop.
// - NonlinearTransferSystem: xd = F(x, u), y = H(x, u), or y = x without H; the results of
//   F and H are checked against their sizes at every evaluation.
// - MasslessSpringDamper: the position of a spring-damper without mass driven by the force
//   u: xd = max(0, F - Ff+)/d+ for F = u + F0 - c x >= 0, min(0, F + Ff-)/d- below, held
//   beyond the limits xmin, xmax. d- is d+ when not given.
// Updates of the derivative and of the output allocate nothing, except where a function
// returns its value (the nonlinear system).

#include <string>
#include <vector>

#include "kernel/core/function.h"
#include "modules/control/signal.h"

namespace JorvakControl {

class JORVAK_CONTROL_EXPORT LinearTransferSystem : public Signal {
 public:
  explicit LinearTransferSystem(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updatexd() override;
  void calcxSize() override { xSize = A.rows(); }
  void updateSignal() override;
  int getSignalSize() const override { return C.rows() > 0 ? C.rows() : A.rows(); }
  //! Its rows into the signals' sparse matrix of the flat form (A, B, C, D as of preInit).
  bool addToFlatForm(Jorvak::FlatForm &form) override;
  //! The input when a feedthrough matrix is given (D is still empty before preInit).
  std::vector<Signal *> getDirectInputs() const override {
    if (feedthrough && (D.rows() > 0 || D.cols() > 0)) return {inputSignal};
    return {};
  }

  void setInputSignal(Signal *signal_) { inputSignal = signal_; }
  void setSystemMatrix(const talvix::MatV &A_) { A <<= A_; }
  void setInputMatrix(const talvix::MatV &B_) { B <<= B_; }
  void setOutputMatrix(const talvix::MatV &C_) { C <<= C_; }
  void setFeedthroughMatrix(const talvix::MatV &D_) { D <<= D_; }
  void setInitialState(const talvix::VecV &x0_) { x0 <<= talvix::Vec(x0_); }

 protected:
  void checkSizes();

  Signal *inputSignal{nullptr};
  std::string inputSignalString;
  talvix::MatV A, B, C, D;
  bool feedthrough{true};
  bool outputIsState{false}; // C defaulted to the identity: y = x without the product
  std::vector<double> coefficients; // A, B, C, D row by row, from preInit on
};

class JORVAK_CONTROL_EXPORT NonlinearTransferSystem : public Signal {
 public:
  using VectorFunction = Jorvak::Function<talvix::VecV(talvix::VecV, talvix::VecV)>;

  explicit NonlinearTransferSystem(const std::string &name = "") : Signal(name) {}
  ~NonlinearTransferSystem() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updatexd() override;
  void calcxSize() override { xSize = F ? F->getRetSize().first : 0; }
  void updateSignal() override;
  int getSignalSize() const override;
  //! The input when there is an output function (y = H(x, u)).
  std::vector<Signal *> getDirectInputs() const override {
    if (H) return {inputSignal};
    return {};
  }

  void setInputSignal(Signal *signal_) { inputSignal = signal_; }
  //! Take ownership, become the parent and name them "SystemFunction", "OutputFunction".
  void setSystemFunction(VectorFunction *f);
  void setOutputFunction(VectorFunction *f);

 protected:
  void checkSizes();
  //! Only the output function gives the current value; the system function the derivative.
  bool readsAtOnce(const Jorvak::Element *owned) const override { return owned == H; }

  Signal *inputSignal{nullptr};
  std::string inputSignalString;
  VectorFunction *F{nullptr}, *H{nullptr};
  talvix::VecV xCopy; // the state handed to the functions, sized at unknownStage
};

class JORVAK_CONTROL_EXPORT MasslessSpringDamper : public Signal {
 public:
  explicit MasslessSpringDamper(const std::string &name = "") : Signal(name) {}
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updatexd() override;
  void calcxSize() override { xSize = 1; }
  void updateSignal() override;
  //! The position x(0): one component whatever the input (a loop through the state asks no
  //! size of itself).
  int getSignalSize() const override { return 1; }

  void setInputSignal(Signal *signal_) { inputSignal = signal_; }
  void setSpringStiffness(double c_) { c = c_; }
  void setBasicSpringForce(double F0_) { F0 = F0_; }
  void setDampingCoefficient(double d) { dPos = d; }
  void setNegativeDampingCoefficient(double d) {
    dNeg = d;
    dNegGiven = true;
  }
  void setFrictionForce(double f) { FricPos = f; }
  void setNegativeFrictionForce(double f) { FricNeg = f; }
  void setMinimalPositionValue(double x) { xMin = x; }
  void setMaximalPositionValue(double x) { xMax = x; }

 protected:
  Signal *inputSignal{nullptr};
  std::string inputSignalString;
  double c{0}, F0{0}, dPos{0};
  double dNeg{0};
  bool dNegGiven{false}; // d+ is used when not given
  double FricPos{0}, FricNeg{67108864}, xMin{-67108864}, xMax{67108864};
};

} // namespace JorvakControl

#endif
