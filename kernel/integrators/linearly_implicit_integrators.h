#ifndef JORVAK_INTEGRATORS_LINEARLY_IMPLICIT_INTEGRATORS_H
#define JORVAK_INTEGRATORS_LINEARLY_IMPLICIT_INTEGRATORS_H

// Wrappers of the linearly implicit published codes RODAS (Rosenbrock) and SEULEX
// (extrapolated linearly implicit Euler). The code integrates the system's state z (formalism
// ODE) or the state followed by the constraint forces with the constraints on acceleration
// level and a singular mass matrix (DAE1), optionally handing it the second-order structure
// q' = u (reducedForm); the Jacobian comes from finite differences. After every accepted step
// the code calls the shared step callback (RootFindingIntegrator::acceptedStep), and integrate
// restarts the code from the system's time and state after every return until endTime.

#include <atomic>
#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/root_finding_integrator.h"

namespace Jorvak {

// The implicit one-step codes RADAU5, RADAU, RODAS and SEULEX share the process-wide band
// layout of their linear algebra: one integration of the four at a time.
JORVAK_EXPORT extern std::atomic<bool> linearAlgebraCodesInUse;

class JORVAK_EXPORT LinearlyImplicitIntegrator : public ToleranceControlledIntegrator {
 public:
  enum Formalism { ODE = 0, DAE1, unknown };

  LinearlyImplicitIntegrator();
  ~LinearlyImplicitIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;

  void setInitialStepSize(double dt) { initialStepSize = checkedFiniteAtLeastZero("initialStepSize", dt); }
  void setMaximumStepSize(double dt) { maximumStepSize = checkedCodeMaximumStep("maximumStepSize", dt); }
  void setStepLimit(int limit) { stepLimit = checkedStepLimit(limit); }
  void setFormalism(Formalism f) { formalism = f; }
  void setReducedForm(bool b) { reducedForm = b; }
  void setAutonomousSystem(bool b) { autonomousSystem = b; }
  int getNeq() const { return neq; }

  // The codes' right-hand sides (FCN) and mass matrices (MAS); the wrapper is found in ipar.
  static void fzdotODE(const int *n, const double *t, const double *y, double *yd, double *rpar, int *ipar);
  static void fzdotDAE1(const int *n, const double *t, const double *y, double *yd, double *rpar, int *ipar);
  static void massFull(const int *n, double *am, const int *lmas, double *rpar, int *ipar);
  static void massReduced(const int *n, double *am, const int *lmas, double *rpar, int *ipar);

 protected:
  // What tells the codes apart.
  struct Code {
    const char *name;       // "RODAS"
    const char *className;  // "RODASIntegrator"
    int liwork(int n) const;
    int lwork(int n) const;
    bool seulex;
  };
  virtual const Code &code() const = 0;
  // One call of the code from t with y (neq values); returns IDID.
  virtual int call(double &t, double *y, double &h, int itol, int *ipar) = 0;

  // Runs the step callback for the wrapper found in ipar after a step from told to t with
  // the solution y; sets *irtrn to -1 and records the request when the code must return.
  // data, length, list and listLength are the code's dense-output arguments of the step.
  static void stepDone(int *ipar, double told, double t, const double *y, const DenseOutput &dense, int *irtrn,
                       double *data, int *length, int *list = nullptr, int *listLength = nullptr);
  static LinearlyImplicitIntegrator *self(const int *ipar);
  // fzdotODE or fzdotDAE1 where a trial state refused by the model (trial_state_refusals.h)
  // gives a rate that is not a number: RODAS's error test rejects the step on it, SEULEX takes it
  // as an overflow of its extrapolation, and either tries a shorter step.
  template <void (*body)(const int *, const double *, const double *, double *, double *, int *)>
  static void refusingTrialStates(const int *n, const double *t, const double *y, double *yd, double *rpar,
                                  int *ipar);
  // The size of the system's state, the components the step callback takes from the code.
  static int stateSize(const int *ipar);

  // DAE1: the plotted constraint forces are the integrated ones, from the dense output of
  // the components behind the state at the grid time.
  void beforeGridRow(double t) override;
  bool constraintForcesAreUnknowns() const override { return formalism != ODE; }
  [[noreturn]] void stepEndedNearPassage(double t) override;
  // Value at x of component i (1-based) of the code's dense output on the current step.
  virtual double denseValue(int i, double x) const = 0;

  void calcSize();
  // Work arrays, second-order entries and bandwidths for neq; grows y and the tolerance
  // vectors with neq and checks the tolerances again.
  void reinit(std::vector<double> &y);
  // Binds the system's constraint forces to their storage (DAE1).
  void bindConstraintForces();
  // The unknowns behind the state in y at the start of a call at t.
  void startConstraintForces(double t, std::vector<double> &y);

  double initialStepSize{0};
  int stepLimit{0};
  double maximumStepSize{0};
  Formalism formalism{ODE};
  bool reducedForm{false};
  bool autonomousSystem{false};
  int neq{0};
  int mlJac{0}, muJac{0};
  std::vector<int> iWork;
  std::vector<double> work;
  bool interruptRequested{false};
  // The code's dense-output arrays of the step the callback runs for (valid during it).
  double *dense{nullptr};
  int *denseLength{nullptr};
  int *denseList{nullptr};
  int *denseListLength{nullptr};
};

class JORVAK_EXPORT RODASIntegrator : public LinearlyImplicitIntegrator {
 public:
  RODASIntegrator();
  ~RODASIntegrator() override;

  static void plot(int *nr, double *told, double *t, double *y, double *cont, int *lrc, int *n, double *rpar,
                   int *ipar, int *irtrn);

 protected:
  const Code &code() const override;
  int call(double &t, double *y, double &h, int itol, int *ipar) override;
  double denseValue(int i, double x) const override;
};

class JORVAK_EXPORT SEULEXIntegrator : public LinearlyImplicitIntegrator {
 public:
  SEULEXIntegrator();
  ~SEULEXIntegrator() override;

  static void plot(int *nr, double *told, double *t, double *y, double *rc, int *lrc, int *ic, int *lic, int *n,
                   double *rpar, int *ipar, int *irtrn);

 protected:
  const Code &code() const override;
  int call(double &t, double *y, double &h, int itol, int *ipar) override;
  double denseValue(int i, double x) const override;
};

} // namespace Jorvak

#endif
