#ifndef JORVAK_INTEGRATORS_DENSE_OUTPUT_INTEGRATORS_H
#define JORVAK_INTEGRATORS_DENSE_OUTPUT_INTEGRATORS_H

// Wrappers of the explicit published codes with dense output (DOPRI5, DOP853, ODEX). The code
// integrates the system's state z; after every accepted step it calls the wrapper's step
// callback (RootFindingIntegrator::acceptedStep), and integrate restarts the code from
// the system's time and state after every return until endTime is reached. Piecewise, each
// code (the dense output of its last step outlives its return) integrates towards endTime and
// goes on across the stop times: a step that ends past the stop time is handled up to it, the
// system is left there from the dense output, and the next subIntegrate takes up the rest of
// that step and calls the code again from the step's end, where it takes up its step control
// and its last stage as it left them (the steps of a whole run), as long as the system is
// still where it was left and restartSubIntegration was not called; otherwise the code starts
// afresh from the system with its last step size. The step callback handles a step past the
// stop time in parts (RootFindingIntegrator::acceptedStep's partEnd): its event is located on
// the whole step, as a whole run locates it, and handled in the piece it lies in; its drift is
// checked at its end. A piece always ends at its stop time: after an event just before it the
// code steps on across it. Only a stop time within rounding of the end time (closer than the
// codes can step) is reached by carrying the state over the rest by its derivative.

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/root_finding_integrator.h"

namespace Jorvak {

// What the wrappers of the explicit codes share: tolerances, step settings, the checks
// and the restart loop.
class JORVAK_EXPORT ExplicitDenseOutputIntegrator : public ToleranceControlledIntegrator {
 public:
  ExplicitDenseOutputIntegrator();
  ~ExplicitDenseOutputIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;
  void restartSubIntegration() override;
  bool runsPiecewise() const override { return true; }
  bool takesHeldPassageWorkOut() const override { return true; }

  // Each setting is refused, with the integrator's path, as its element is when read
  // (integrator_xml.h): the initial step finite and ≥ 0 (0: the code's own), the largest step
  // finite (a negative one warned of and taken as 0, the code's default), the step limit ≥ 0.
  void setInitialStepSize(double dt);
  void setMaximumStepSize(double dt);
  void setStepLimit(int limit);

  // The right-hand side of the codes (FCN): the system's state derivative at (t, z). A trial
  // stage beyond the model's coordinates (StateBeyondCoordinates) is no part of the motion: its
  // derivative is not a number, which fails the error test of DOPRI5 and DOP853; ODEX's may
  // accept such a step, whose end is then not a number, and the step callback takes it again
  // shorter. The refusal is kept (trialRefusals) to end the run where the code gives up. At the
  // code's own state, its last accepted one, the refusal ends the run at once.
  static void fzdot(const int *n, const double *t, const double *z, double *zd, double *rpar, int *ipar);

 protected:
  // One call of the code from t to endTime with the state z (n values); returns IDID.
  struct CodeCall {
    int n;
    double *t;
    double *z;
    double *h;  // initial step size of codes that take it as an argument
    int itol;
    double *work;
    int lwork;
    int *iwork;
    int liwork;
    int *ipar;
  };

  // What tells the codes apart.
  struct Code {
    const char *name;          // "DOPRI5"
    const char *className;     // "DOPRI5Integrator"
    std::atomic<bool> *inUse;  // one integration per code at a time in a process
    int lwork(int n) const { return lworkPerN * n + lworkFixed; }
    int liwork(int n) const { return liworkPerN * n + liworkFixed; }
    int lworkPerN, lworkFixed, liworkPerN, liworkFixed;
    int maxStepSlot;        // WORK slot (1-based) of the maximal step size
    int initialStepSlot;    // WORK slot of the initial step size; 0: argument H
    int denseCountSlot;     // IWORK slot of the number of dense-output components
    bool minusOneOnInterrupt;  // the code returns IDID = -1 when the callback interrupts it
  };
  virtual const Code &code() const = 0;
  virtual int call(CodeCall &c) = 0;
  // Called after each return of the code, before the restart bookkeeping, but for a return
  // at a step clipped at the stop time (the code goes on with that step in the next piece).
  virtual void afterCall() {}
  // Whether the dense output of the code's last accepted step outlives its return (else a
  // piecewise run stops the code at each stop time), and that output at x (all n components
  // into z), valid until the code's next call.
  virtual bool keepsDenseOutput() const { return false; }
  // Such a code also returns, when the step callback stops it after a step past the stop
  // time, with the step it chose next; its next call with resume takes up its step control
  // from there (the state it returned with left as it was), without resume it starts afresh.
  virtual void resumeAtNextCall(CodeCall &c, bool resume) const {
    (void)c;
    (void)resume;
  }
  virtual void denseAfterReturn(double x, double *z) const {
    (void)x;
    (void)z;
  }

  // Runs the step callback for the wrapper found in ipar; sets *irtrn to -1 and records the
  // request when the code must return.
  static void stepDone(int *ipar, double told, double t, const double *y, const DenseOutput &dense,
                       int *irtrn);
  static ExplicitDenseOutputIntegrator *self(const int *ipar);
  // A stiff motion that the Dormand-Prince codes' own test found, said at the model.
  void warnStiffMotion(double at) const;

  // The step callback and the call of the Dormand-Prince codes, which share their argument
  // lists: Contd is the code's dense output, Slices its coefficients per component, All its
  // dense output of the whole state from a full component list (none: nullptr).
  using Contd = double (*)(const int *, const double *, const double *, const int *, const int *);
  using ContdAll = void (*)(double, const double *, int, double *);
  template <Contd contd, int slices, ContdAll all>
  static void dormandPrincePlot(double *told, double *t, double *y, int *n, double *con, int *icomp, int *nd,
                                int *ipar, int *irtrn);
  using DormandPrinceOutput = void (*)(int *, double *, double *, double *, int *, double *, int *, int *,
                                       double *, int *, int *);
  using DormandPrinceCode = void (*)(const int *, void (*)(const int *, const double *, const double *, double *,
                                                           double *, int *),
                                     double *, double *, const double *, const double *, const double *,
                                     const int *, DormandPrinceOutput, const int *, double *, const int *, int *,
                                     const int *, double *, int *, int *);
  int callDormandPrince(DormandPrinceCode code, DormandPrinceOutput output, CodeCall &c);

  // Takes the step from told again, from the state zOld there, with the step size `size`
  // (the system left at told): at most four times in a row from one start, after which the
  // step stands. Returns whether it is taken again; the caller then has the code return.
  bool retakeStep(double told, const double *zOld, double size);

  // The end the code integrates to: endTime, or the stop time of a subIntegrate.
  double codeEnd{0};
  double dt0{0};
  int maxSteps{2000000000};
  double dtMax{0};
  bool interruptRequested{false};
  // The coefficients of the dense output of the last step of a Dormand-Prince code (in its
  // work array; null before the first step).
  const double *lastCoefficients{nullptr};

 private:
  void checkAndPrepare(int n, std::vector<double> &z);
  // A run from preIntegrate to postIntegrate: the code's guard, arrays and state.
  struct Run;
  std::unique_ptr<Run> run;
  // Calls the code from the run's time until tStop; piecewise, the system is left at tStop.
  void advance(double tStop, bool piecewise);
  // Piecewise with a code that goes on across the stop times: the rest of the step the code
  // took past the last stop time, up to tStop at most. Returns whether the piece is done;
  // resumes tells whether the code may take up from where it returned.
  bool finishStepAhead(double tStop, bool &resumes);
  // In the step callback, a step from told to t (solution y) that ends past the stop time:
  // its first part, up to the stop time. Returns whether an event there was handled.
  bool clipStep(double told, double t, const double *y, const DenseOutput &dense);
  // Leaves the system at the stop time with the state of the dense output there, the code ahead.
  void leaveAhead(double tStop);
  // In the step callback, a step from told to t (solution y) whose solves came near a singular
  // position of closed constraints: whether it is to be taken again, shorter, from told (the
  // system is then left there). See the definition.
  bool retakesStepOffTheLoop(double told, double t, const double *y, const DenseOutput &dense);
  // A stage of the step being tried refused (see fzdot): kept, its derivative not a number.
  void refuseStage(double t, const double *z, double *zd);
  // In the step callback, a step from told to t (solution y) accepted while a refusal of a stage
  // was kept: whether it is to be taken again, shorter, from told (the system is then left
  // there). Raises the refusal where it was of the step's end. See the definition.
  bool retakesStepAfterRefusedStage(double told, double t, const double *y);
  // The step a retaken step starts with (0: none), set for the code's next call, and the
  // retakes in a row from the step's start.
  double retakeStepSize{0};
  double retakeStart{std::numeric_limits<double>::quiet_NaN()};
  int retakes{0};
  void placeSystem(double t, const double *z);
  // A system left short of tStop by less than the codes can step (an event found there;
  // piecewise also tStop within rounding of the end time, or a piece that short) is carried
  // to tStop: one first-order step, the grid rows due at tStop plotted.
  void endPieceAt(double tStop);
  // The stop time a step of the code is clipped at (infinite: none).
  double pieceEnd{std::numeric_limits<double>::infinity()};
  // A step was clipped: the code was stopped at the step's end.
  bool clipped{false};
  // The code was called to take up its step control: its first call of the step callback
  // (at its start, no step) is one the run has handled.
  bool startHandled{false};
};

class JORVAK_EXPORT DOPRI5Integrator : public ExplicitDenseOutputIntegrator {
 public:
  DOPRI5Integrator();
  ~DOPRI5Integrator() override;

  static void plot(int *nr, double *told, double *t, double *y, int *n, double *con, int *icomp, int *nd,
                   double *rpar, int *ipar, int *irtrn);

 protected:
  const Code &code() const override;
  int call(CodeCall &c) override;
  bool keepsDenseOutput() const override { return true; }
  void resumeAtNextCall(CodeCall &c, bool resume) const override;
  void denseAfterReturn(double x, double *z) const override;
};

class JORVAK_EXPORT DOP853Integrator : public ExplicitDenseOutputIntegrator {
 public:
  DOP853Integrator();
  ~DOP853Integrator() override;

  static void plot(int *nr, double *told, double *t, double *y, int *n, double *con, int *icomp, int *nd,
                   double *rpar, int *ipar, int *irtrn);

 protected:
  const Code &code() const override;
  int call(CodeCall &c) override;
  bool keepsDenseOutput() const override { return true; }
  void resumeAtNextCall(CodeCall &c, bool resume) const override;
  void denseAfterReturn(double x, double *z) const override;
};

class JORVAK_EXPORT ODEXIntegrator : public ExplicitDenseOutputIntegrator {
 public:
  ODEXIntegrator();
  ~ODEXIntegrator() override;

  static void plot(int *nr, double *told, double *t, double *y, int *n, double *con, int *ncon, int *icomp, int *nd,
                   double *rpar, int *ipar, int *irtrn);

 protected:
  const Code &code() const override;
  int call(CodeCall &c) override;
  // The system's internal state follows every return of the code.
  void afterCall() override;
  bool keepsDenseOutput() const override { return true; }
  void resumeAtNextCall(CodeCall &c, bool resume) const override;
  void denseAfterReturn(double x, double *z) const override;
  // Whether the rows of the plot grid inside the step from told to t lie beyond the code's
  // tolerance by the code's own estimate of its dense output's error (see the definition); the
  // step is then taken again, shorter, from told. con holds the step's coefficients for the
  // full component list, of degree parameter deg.
  bool retakesStepForItsRows(double told, double t, const double *y, const double *con, int deg);
  // The midpoint rule's states of its tableau stand off the loop by that rule's own error, far
  // beyond the drift: with the held force's work taken out, the parallelogram at 1e-11 strayed
  // 223·tol from its energy (11 so) and two four-bars at 1e-13 1047·tol (517).
  bool takesHeldPassageWorkOut() const override { return false; }

 private:
  // The coefficients per component of the last step's dense output.
  int lastSlices{0};
};

} // namespace Jorvak

#endif
