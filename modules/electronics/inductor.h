#ifndef JORVAK_ELECTRONICS_INDUCTOR_H
#define JORVAK_ELECTRONICS_INDUCTOR_H

// Components that are kernel objects without state of their own; the inductor adds
// L·Jᵀ·J to the mass matrix over the mesh currents of its branch.

#include <string>

#include "kernel/bodies/object.h"
#include "modules/electronics/component.h"

namespace JorvakElectronics {

class JORVAK_ELECTRONICS_EXPORT ElectronicObject : public Jorvak::Object, public ElectronicComponent {
 public:
  explicit ElectronicObject(const std::string &name);
  ~ElectronicObject() override;

  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return nullptr; }
  Jorvak::Element *getParent() override { return Object::getParent(); }
  const Jorvak::Element *getParent() const override { return Object::getParent(); }
  void setParent(Jorvak::Element *p) override { Object::setParent(p); }
  // Its values go stale by the evaluation clock: the solver does not visit it.
  void resetUpToDate() final;
  bool needsResetVisit() const final { return false; }
  void calcSize() override;
  void updateqd() override {}  // no state of its own
  std::string getName() const override { return Object::getName(); }
  void setName(std::string n) override { Object::setName(n); }

 protected:
  Jorvak::Element *element() override { return this; }
};

class JORVAK_ELECTRONICS_EXPORT Inductor : public ElectronicObject {
 public:
  explicit Inductor(const std::string &name);
  //! L in henry, 0 or more: a negative or NaN value is refused when the circuit is initialised
  //! ("inductance must be ≥ 0, not -0.5", at the inductor's path).
  void setInductance(double L_) { L = L_; }
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  double getBranchInductance() const override { return L; }
  void updateM() override;
  //! Into the circuits' part of the flat form (flat_circuit.cc).
  bool addToFlatFormInGraph(Jorvak::FlatForm &form, Jorvak::Graph &graph) override;

 private:
  double L{1};
};

} // namespace JorvakElectronics

#endif
