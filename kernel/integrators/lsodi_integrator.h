#ifndef JORVAK_INTEGRATORS_LSODI_INTEGRATOR_H
#define JORVAK_INTEGRATORS_LSODI_INTEGRATOR_H

// Wrapper of the ODEPACK code DLSODI for linearly implicit systems A y' = g. The system is
// handed to the code as its plain state equations (ODE) or as a differential-algebraic
// system with the constraint forces as unknowns (DAE2: constraints on velocity level;
// GGL: with the position constraints and their multipliers added). The code steps one
// step per call; after each step the wrapper locates events on the code's
// interpolation (RootFindingIntegrator::locateEvent), plots the grid times inside the step, shifts the system at an event,
// compensates drift, and restarts the code after an event or a projection.

#include <limits>

#include "kernel/export.h"
#include "kernel/integrators/odepack_integrators.h"  // odePackInUse, shared with LSODE and LSODA
#include "kernel/integrators/passage_steps.h"
#include "kernel/integrators/root_finding_integrator.h"

namespace Jorvak {

class JORVAK_EXPORT LSODIIntegrator : public ToleranceControlledIntegrator {
 public:
  enum Formalism { ODE = 0, DAE2 = 1, GGL = 2, unknown = 3 };

  LSODIIntegrator();
  ~LSODIIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;

  // n of the code's problem from the formalism and the system's current sizes.
  void calcSize();

  void setInitialStepSize(double dt) { initialStepSize = checkedFiniteAtLeastZero("initialStepSize", dt); }
  void setMaximumStepSize(double dt) { maximumStepSize = checkedCodeMaximumStep("maximumStepSize", dt); }
  void setMinimumStepSize(double dt) { minimumStepSize = checkedFiniteAtLeastZero("minimumStepSize", dt); }
  void setStepLimit(int limit) { stepLimit = checkedStepLimit(limit); }
  void setFormalism(Formalism f) { formalism = f; }
  void setExcludeAlgebraicVariablesFromErrorTest(bool b) { excludeAlgebraicVariablesFromErrorTest = b; }
  Formalism getFormalism() const { return formalism; }
  int getNeq() const { return neq; }

  // The code's residual routines, one per formalism (R = g - A S), and its ADDA routine
  // (adds A = diag(I of order nz, 0) to P). neq holds n and the wrapper's address.
  static void resODE(int *neq, double *t, double *y, double *s, double *r, int *ires);
  static void resDAE2(int *neq, double *t, double *y, double *s, double *r, int *ires);
  static void resGGL(int *neq, double *t, double *y, double *s, double *r, int *ires);
  // The formalism's residual where a trial state refused by the model (trial_state_refusals.h)
  // returns IRES = 3, an illegal y: the code retries the step at a quarter of its length.
  template <void (*body)(int *, double *, double *, double *, double *, int *)>
  static void refusingTrialStates(int *neq, double *t, double *y, double *s, double *r, int *ires);
  static void adda(int *neq, double *t, double *y, const int *ml, const int *mu, double *p, const int *nrowp);

  // The residual routine of each formalism, filled by every run.
  static void (*res[3])(int *neq, double *t, double *y, double *s, double *r, int *ires);

 protected:
  double maximumStepSize{0};
  double minimumStepSize{0};
  double initialStepSize{0};
  int stepLimit{10000};
  Formalism formalism{DAE2};
  bool excludeAlgebraicVariablesFromErrorTest{true};
  int neq{0};

 private:
  struct Run;
  static LSODIIntegrator *self(const int *neq);
  // Residual of the state equations: R(0 .. nz-1) = zd - S with the system at (t, y).
  void stateResidual(double t, const double *s, double *r, bool constraintForcesFromY);
  // The formulations' size conditions: a located error when they do not hold.
  void checkSizes();
  // Binds the system's state (and, for DAE2 and GGL, its constraint forces) to the run's
  // storage of n unknowns, and the constraints to the system's own storage.
  void bindState(Run &run);
  void bindConstraints();
  // After a start or an event: n anew, the size conditions, and storage, work arrays and
  // tolerances grown when n grew (the code restarts afresh there anyway); NEQ(1) = n.
  void restartSizes(Run &run);
  // TOUT for the next call: the next plot time, or a later time the code accepts when it
  // restarts within rounding distance of that plot time.
  double acceptedTout(const Run &run) const;
  // The first step of a start or restart towards tout where none is set (0 where the code is to
  // find its own): the code's own bound, read from the time since the run's start.
  double firstStepTowards(const Run &run, double tout) const;
  // The code's error weight of unknown i at the value y (rTol·|y| + aTol, as it forms it), and
  // the relative tolerance it reads there.
  double errorWeight(int i, double y) const;
  double relativeToleranceOf(int i) const;
  void processStep(Run &run);
  // The code starts afresh from the system's time and state.
  void restartAtSystemTime(Run &run);
  // An index form's error test failed on what the corrector left of the constraint rows at the
  // last accepted step: the state onto the constraints and the code restarted there (true), or
  // the state as it was (false).
  bool restartedOnConstraints(Run &run);
  double lastConstraintRestart{-std::numeric_limits<double>::infinity()};
  // The code's error test or corrector failed within steps near a singular position: the
  // passage is said, with the loop that loses rank.
  [[noreturn]] void throwFailureNearPassage(const Run &run);
  PassageSteps passageSteps;
  PassageTurn passageTurn;
};

} // namespace Jorvak

#endif
