#ifndef JORVAK_LINKS_GENERALIZED_KINEMATIC_EXCITATION_H
#define JORVAK_LINKS_GENERALIZED_KINEMATIC_EXCITATION_H

// Prescribed motion of the generalized coordinates of one body (or of the second body
// relative to the first), enforced by a generalized force law on every degree of freedom: a
// set-valued law makes it a constraint, a regularized one a force towards the prescription.
// The position excitation follows f(t); the velocity excitation f(x, t) with ẋ = f (x the
// prescribed position, an internal state); the acceleration excitation ẍ_q = f(x, t).
// The bodies need as many generalized positions as velocities.

#include <memory>

#include "kernel/core/function.h"
#include "kernel/core/owned.h"
#include "kernel/links/generalized_connection.h"

namespace Jorvak {

class JORVAK_EXPORT GeneralizedKinematicExcitation : public DualRigidBodyLink, public GeneralizedLawPart {
 public:
  explicit GeneralizedKinematicExcitation(const std::string &name);
  ~GeneralizedKinematicExcitation() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void clearRunScopedState() override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void calccorrSize(int j) override;
  bool isSetValued() const override { return lawIsSetValued(); }
  bool hasInequalityLaws() const override { return lawIsInequality(); }
  bool isSingleValued() const override { return !lawIsSetValued(); }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedForces() override;
  void plot() override;

  void setGeneralizedForceLaw(GeneralizedForceLaw *law) { installLaw(this, law); }

 protected:
  GeneralizedForceLaw *rowForceLaw(int) const override { return entryForceLaw(); }
  GeneralizedImpactLaw *rowImpactLaw(int) const override { return entryImpactLaw(); }
  int constraintSize() const override;
  // The excitation function: whether it is set, the rows it must give and gives, its stage.
  virtual bool hasExcitation() const { return true; }
  virtual int excitationSize() const { return 0; }
  virtual int excitationRows() const { return 0; }
  virtual void initExcitation(InitStage stage, const InitConfigSet &config) { (void)stage, (void)config; }
  // Evaluates, once, every operation of the function that the run relies on.
  virtual void probeDerivatives() {}
  virtual const char *excitationKind() const { return "kinematic"; }
  virtual const char *neededDerivatives() const { return "nothing beyond its value"; }

 private:
  void requireDerivatives();
  bool violationWarned{false};
};

class JORVAK_EXPORT GeneralizedPositionExcitation : public GeneralizedKinematicExcitation {
 public:
  using TimeFunction = Function<talvix::VecV(double)>;
  explicit GeneralizedPositionExcitation(const std::string &name = "");
  ~GeneralizedPositionExcitation() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void updatewb() override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;

  //! With owner true the excitation takes f over (it becomes its parent and deletes it);
  //! with owner false it only borrows f: the parent stays f's owner, and the giver keeps f
  //! alive for as long as the excitation holds it.
  void setExcitationFunction(TimeFunction *f_, bool owner = true);
#ifndef SWIG
  //! Borrows a function its giver shares: the excitation keeps it alive as long as it holds it.
  void setExcitationFunction(std::shared_ptr<TimeFunction> f_);
#endif

 protected:
  bool hasExcitation() const override { return f.get(); }
  int excitationSize() const override { return firstBodyq(); }
  int excitationRows() const override { return f->getRetSize().first; }
  void initExcitation(InitStage stage, const InitConfigSet &config) override {
    if (f) f->init(stage, config);
  }
  void probeDerivatives() override;
  const char *excitationKind() const override { return "position"; }
  const char *neededDerivatives() const override {
    return "a function with first and second derivatives in time (its velocity and acceleration)";
  }
  OwnedOrLent<TimeFunction> f;
};

// What the velocity and acceleration excitations share: a function of (x, t), given as such
// or as a function of x or of t alone (then wrapped, and the wrapper is the excitation's).
// A function of (x, t) is borrowed: its parent stays its owner (the constraint that made the
// link, or none), and its giver keeps it alive for as long as the excitation holds it, unless
// it shares it (then the excitation keeps it alive).
class JORVAK_EXPORT GeneralizedStateExcitation : public GeneralizedKinematicExcitation {
 public:
  using StateTimeFunction = Function<talvix::VecV(talvix::VecV, double)>;
  explicit GeneralizedStateExcitation(const std::string &name);
  ~GeneralizedStateExcitation() override;

  void setExcitationFunction(StateTimeFunction *f_);
  void setExcitationFunction(Function<talvix::VecV(talvix::VecV)> *f_);
  void setExcitationFunction(Function<talvix::VecV(double)> *f_);
#ifndef SWIG
  void setExcitationFunction(std::shared_ptr<StateTimeFunction> f_);
#endif

 protected:
  bool hasExcitation() const override { return f; }
  int excitationSize() const override { return firstBodyu(); }
  int excitationRows() const override { return f->getRetSize().first; }
  void initExcitation(InitStage stage, const InitConfigSet &config) override {
    if (f) f->init(stage, config);
  }
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  // The internal states as the function's argument, and f(x, t).
  const talvix::VecV &stateArgument();
  talvix::VecV excitationValue();
  StateTimeFunction *f{nullptr};
  std::unique_ptr<StateTimeFunction> wrapper;
  std::shared_ptr<StateTimeFunction> shared;
  talvix::VecV xArg;

 private:
  // f becomes the excitation's own wrapper w of the function given.
  void useWrapper(std::unique_ptr<StateTimeFunction> w);
};

class JORVAK_EXPORT GeneralizedVelocityExcitation : public GeneralizedStateExcitation {
 public:
  explicit GeneralizedVelocityExcitation(const std::string &name = "");
  ~GeneralizedVelocityExcitation() override;
  void calcxSize() override;
  void updatexd() override;
  void updatewb() override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;

 protected:
  void probeDerivatives() override;
  const char *excitationKind() const override { return "velocity"; }
  const char *neededDerivatives() const override {
    return "a function with derivatives by its state and by time (for its acceleration)";
  }
};

class JORVAK_EXPORT GeneralizedAccelerationExcitation : public GeneralizedStateExcitation {
 public:
  explicit GeneralizedAccelerationExcitation(const std::string &name = "");
  ~GeneralizedAccelerationExcitation() override;
  void calcxSize() override;
  void updatexd() override;
  void updatewb() override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
};

} // namespace Jorvak

#endif
