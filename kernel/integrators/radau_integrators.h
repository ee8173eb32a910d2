#ifndef JORVAK_INTEGRATORS_RADAU_INTEGRATORS_H
#define JORVAK_INTEGRATORS_RADAU_INTEGRATORS_H

// Wrappers of the implicit Runge-Kutta codes RADAU5 and RADAU: the system is handed to the
// code as M·y' = F(t, y) in one of five formulations (the state alone, or the state with
// the constraint forces, and for GGL the multipliers of the position constraints, as
// algebraic unknowns); after every accepted step the code calls the shared step callback
// (RootFindingIntegrator::acceptedStep), and integrate restarts the code from the system's
// time and state after every return until endTime is reached. Events are located on the code's
// collocation polynomial; the rows inside a step are that polynomial matched to the rate at the
// step's start (CollocationDenseOutput), which the code evaluates there anyway.

#include <limits>
#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/collocation_dense_output.h"
#include "kernel/integrators/root_finding_integrator.h"

namespace Jorvak {

// What RADAU5 and RADAU share: settings, formulations, checks and the restart loop.
class JORVAK_EXPORT RadauFamilyIntegrator : public ToleranceControlledIntegrator {
 public:
  enum Formalism { ODE = 0, DAE1 = 1, DAE2 = 2, DAE3 = 3, GGL = 4, unknownFormalism = 5 };

  RadauFamilyIntegrator();
  ~RadauFamilyIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;

  void setInitialStepSize(double dt) { dt0 = checkedFiniteAtLeastZero("initialStepSize", dt); }
  void setMaximumStepSize(double dt) { dtMax = checkedCodeMaximumStep("maximumStepSize", dt); }
  void setStepLimit(int limit) { maxSteps = checkedStepLimit(limit); }
  void setFormalism(Formalism f) { formalism = f; }
  void setReducedForm(bool r) { reducedForm = r; }

  // The dimension handed to the code, from the formalism and the system's current sizes.
  void calcSize();
  // Clears the code's part of WORK and writes the index numbers and the Jacobian structure.
  void reinit();
  int getDimension() const { return neq; }
  const std::vector<int> &getIWork() const { return iWork; }

  // The right-hand sides F(t, y) of the five formulations and the mass-matrix routines.
  static void fzdotODE(const int *n, const double *t, const double *y, double *f, double *rpar, int *ipar);
  static void fzdotDAE1(const int *n, const double *t, const double *y, double *f, double *rpar, int *ipar);
  static void fzdotDAE2(const int *n, const double *t, const double *y, double *f, double *rpar, int *ipar);
  static void fzdotDAE3(const int *n, const double *t, const double *y, double *f, double *rpar, int *ipar);
  static void fzdotGGL(const int *n, const double *t, const double *y, double *f, double *rpar, int *ipar);
  static void massFull(const int *n, double *am, const int *lmas, double *rpar, int *ipar);
  static void massReduced(const int *n, double *am, const int *lmas, double *rpar, int *ipar);

 protected:
  bool carriesJacobian() const override { return true; }
  static RadauFamilyIntegrator *self(const int *ipar);
  using Rhs = void (*)(const int *, const double *, const double *, double *, double *, int *);
  using Mass = void (*)(const int *, double *, const int *, double *, int *);
  using Output = void (*)(int *, double *, double *, double *, double *, int *, int *, double *, int *, int *);
  // The code's polynomial of its last accepted step (its cont of lrc entries), as its records
  // describe it during the step callback.
  using DenseStep = CollocationDenseOutput::Step (*)(const double *cont, int lrc);

  // What tells the codes apart.
  struct Code {
    const char *name;       // "RADAU5"
    const char *className;  // "RADAU5Integrator"
    int lwork(int n) const { return 2 * (n * (lworkSquare * n + lworkLinear) + 20); }
    int liwork(int n) const { return 2 * (liworkLinear * n + 20); }
    int lworkSquare, lworkLinear, liworkLinear;
    DenseStep denseStep;
    int maxStages;  // the stages WORK is laid out for (RADAU's default largest, which the wrapper keeps)
    bool velocityCheckAfterPosition;  // RADAU5 checks the velocity drift only without a position tolerance
    bool goesOnFromProjection;        // takes a state its output routine changed (RADAU5)
  };
  // One call of the code with everything but the callbacks' wrapper data.
  struct Call {
    int n;
    Rhs fcn;
    double *t;
    double *y;
    double *h;
    double *rtol;
    double *atol;
    int itol;
    int mlJac, muJac;
    Mass mas;
    int imas;
    double *work;
    int lwork;
    int *iwork;
    int liwork;
    double *rpar;
    int *ipar;
  };
  virtual const Code &code() const = 0;
  virtual int call(Call &c) = 0;

  // The step callback of both codes. Under RADAU5's ODE form a step whose end was only
  // projected onto the constraints goes on from the projected state in the same call (see
  // goOnFromProjection); an event or a change of the stop vector's parameters ends the call.
  static void stepDone(double *xold, double *x, double *y, double *cont, int *lrc, int *ipar, int *irtrn,
                       const Code &code);
  // Puts the projected state at the step's end x into the code's y and looks at it as the
  // start of a new call would (its first step callback, from x to x). True where that look
  // ends the call after all.
  bool goOnFromProjection(double x, double *y, const DenseOutput &dense);

  void beforeGridRow(double x) override;
  void afterShift() override;
  bool constraintForcesAreUnknowns() const override { return formalism != ODE; }
  [[noreturn]] void stepEndedNearPassage(double t) override;

  double dt0{0};
  int maxSteps{0};
  double dtMax{0};
  Formalism formalism{ODE};
  bool reducedForm{false};
  int neq{0};
  int mlJac{0};
  int muJac{0};
  std::vector<int> iWork;
  std::vector<double> work;

 private:
  // Sets the time, the state part of y and (DAE formulations) la from y; returns nz.
  static int loadUnknowns(RadauFamilyIntegrator &me, const double *t, const double *y, int n, bool withLa);
  // The code's first evaluation after it reported a step's end (or its start) is the rate at
  // the start of the step it reports next: kept (the state part of f, at t) for that step's
  // dense output.
  static void keepStartRate(RadauFamilyIntegrator &me, double t, const double *f);
  // The right-hand side body where a trial state refused by the model (trial_state_refusals.h)
  // gives a rate that is not a number: the codes' Newton iteration then fails and halves the
  // step. At the step's start (the evaluation keepStartRate awaits) the motion itself is refused.
  template <Rhs body>
  static void refusingTrialStates(const int *n, const double *t, const double *y, double *f, double *rpar, int *ipar);
  // Into rateUncertainty, for the first m components, how far the rates the code evaluates at
  // y may be off by the error y carries at the tolerances: the code's Jacobian (absolute) times
  // that error (sized to m with denseFactors, grown only). False where the Jacobian is not
  // there to read (nothing written).
  bool startRateUncertainty(const Code &code, const double *y, int m);
  void checkSizes();
  void recountConstraints();
  void bindConstraintForces();
  // Work arrays for the current neq (grown, the settings kept, when neq outgrew them), the
  // unknowns from the system's state with zero multipliers, and the tolerances for one call.
  void prepareArrays();
  void prepareUnknowns(std::vector<double> &y);
  void prepareTolerances(std::vector<double> &a, std::vector<double> &r) const;
  int sizedFor{-1};
  // The dense output of the step the code is reporting (during its step callback only).
  const DenseOutput *stepDense{nullptr};
  // The rate kept by keepStartRate and its time (not a number: none), and the time of the
  // step end whose evaluation is awaited (not a number: none awaited).
  std::vector<double> startRate;
  double startRateTime{std::numeric_limits<double>::quiet_NaN()};
  double startRateAwaitedAt{std::numeric_limits<double>::quiet_NaN()};
  std::vector<double> rateUncertainty, denseFactors;
};

class JORVAK_EXPORT RADAU5Integrator : public RadauFamilyIntegrator {
 public:
  RADAU5Integrator();
  ~RADAU5Integrator() override;
  static void plot(int *nr, double *xold, double *x, double *y, double *cont, int *lrc, int *n, double *rpar,
                   int *ipar, int *irtrn);

 protected:
  const Code &code() const override;
  int call(Call &c) override;
};

class JORVAK_EXPORT RADAUIntegrator : public RadauFamilyIntegrator {
 public:
  RADAUIntegrator();
  ~RADAUIntegrator() override;
  static void plot(int *nr, double *xold, double *x, double *y, double *cont, int *lrc, int *n, double *rpar,
                   int *ipar, int *irtrn);

 protected:
  const Code &code() const override;
  int call(Call &c) override;
};

} // namespace Jorvak

#endif
