#ifndef JORVAK_ELECTRONICS_ELECTRONIC_LINKS_H
#define JORVAK_ELECTRONICS_ELECTRONIC_LINKS_H

// The components that act on the mesh equations through their voltage λ (the generalized
// force): g = Q, gd = I, and Jᵀ·λ·vz added to the forces of the meshes of their branch.
// Resistor −R·I, capacitor −Q/C, voltage source U(t); diode and switch regularized, or
// set-valued on the impact level (diode: current ≥ 0; switch: impulse bounded by U).

#include <string>

#include "kernel/core/function.h"
#include "kernel/links/link.h"
#include "modules/electronics/component.h"

namespace JorvakElectronics {

class JORVAK_ELECTRONICS_EXPORT ElectronicLink : public Jorvak::Link, public ElectronicComponent {
 public:
  using Signal = Jorvak::Function<talvix::VecV(double)>;

  explicit ElectronicLink(const std::string &name);
  ~ElectronicLink() override;

  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  Jorvak::Element *getParent() override { return Link::getParent(); }
  const Jorvak::Element *getParent() const override { return Link::getParent(); }
  void setParent(Jorvak::Element *p) override { Link::setParent(p); }
  std::string getName() const override { return Link::getName(); }
  void setName(std::string n) override { Link::setName(n); }
  // Its values go stale by the evaluation clock: the solver does not visit it.
  void resetUpToDate() final;
  bool needsResetVisit() const final { return false; }
  void calcSize() override;
  void updateg() override;
  void updategd() override;
  void updateW(int j = 0) override;
  void updateh(int j = 0) override;
  void updateWRef(talvix::Mat &ref, int j = 0) override;
  void updateVRef(talvix::Mat &, int = 0) override {}
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &ref, int j = 0) override;
  void calclaSize(int) override { laSize = 1; }
  void calcgSize(int) override { gSize = 1; }
  void calcgdSize(int) override { gdSize = 1; }
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return true; }
  using Link::updater;
  //! The residual of the whole link is not formed.
  virtual void updater();

 protected:
  Jorvak::Element *element() override { return this; }
  //! Voltage source and switch: a link without its signal is refused at initialisation.
  virtual bool needsVoltageSignal() const { return false; }
  void takeVoltageSignal(Signal *s);
  //! U at the current time: the first value of the voltage signal.
  double evalVoltageSignal();
  //! Refreshes the solver's G and bi when stale; the diagonal and the row sum without it.
  double impactRowOffDiagonal(double &diagonal);
  double impactRowWhole();

  talvix::Vec gdImpact;
  Signal *voltageSignal{nullptr};  // owned
};

class JORVAK_ELECTRONICS_EXPORT Resistor : public ElectronicLink {
 public:
  explicit Resistor(const std::string &name);
  //! A resistance that is not finite is refused here, naming the resistor.
  void setResistance(double R_);
  void updateGeneralizedForces() override;
  //! Into the circuits' part of the flat form (flat_circuit.cc).
  bool addToFlatForm(Jorvak::FlatForm &form) override;

 private:
  double R{1};
};

class JORVAK_ELECTRONICS_EXPORT Capacitor : public ElectronicLink {
 public:
  explicit Capacitor(const std::string &name);
  //! A capacitance that is not finite is refused here, naming the capacitor.
  void setCapacitance(double C_);
  void updateGeneralizedForces() override;
  //! Into the circuits' part of the flat form (flat_circuit.cc).
  bool addToFlatForm(Jorvak::FlatForm &form) override;

 private:
  double C{1};
};

class JORVAK_ELECTRONICS_EXPORT VoltageSource : public ElectronicLink {
 public:
  explicit VoltageSource(const std::string &name);
  void setVoltageSignal(Signal *s) { takeVoltageSignal(s); }
  void updateGeneralizedForces() override;
  //! Into the circuits' part of the flat form (flat_circuit.cc).
  bool addToFlatForm(Jorvak::FlatForm &form) override;

 protected:
  bool needsVoltageSignal() const override { return true; }
};

class JORVAK_ELECTRONICS_EXPORT Diode : public ElectronicLink {
 public:
  explicit Diode(const std::string &name);
  void setSetValued(bool b) { setValued = b; }
  bool isSetValued() const override { return setValued; }
  bool isSingleValued() const override { return !setValued; }
  void updateGeneralizedForces() override;
  void solveImpactsGaussSeidel() override;
  void checkImpactsForTermination() override;

 private:
  bool setValued{false};
};

class JORVAK_ELECTRONICS_EXPORT Switch : public ElectronicLink {
 public:
  explicit Switch(const std::string &name);
  void setVoltageSignal(Signal *s) { takeVoltageSignal(s); }
  void setSetValued(bool b) { setValued = b; }
  bool isSetValued() const override { return setValued; }
  bool isSingleValued() const override { return !setValued; }
  void updateGeneralizedForces() override;
  void solveImpactsGaussSeidel() override;
  void checkImpactsForTermination() override;

 protected:
  bool needsVoltageSignal() const override { return true; }

 private:
  bool setValued{false};
};

} // namespace JorvakElectronics

#endif
