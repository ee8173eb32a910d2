#ifndef JORVAK_INTEGRATORS_TIME_STEPPING_SSC_INTEGRATOR_H
#define JORVAK_INTEGRATORS_TIME_STEPPING_SSC_INTEGRATOR_H

// Time stepping with step-size control: every step is computed several times on the same
// interval with 1, 2, 3, 4 or 6 equal sub-steps of the time-stepping scheme; the results
// are combined by polynomial extrapolation in the step size, the difference of two
// combinations of different order is the error estimate that accepts or refuses the step
// and chooses the next step size. A change of the link status inside a step lowers the
// order or accepts only the first half of the interval.

#include <memory>

#include "kernel/export.h"
#include "kernel/integrators/integrator.h"
#include "kernel/integrators/status_throttle.h"

namespace Jorvak {

class StopWatch;

class JORVAK_EXPORT TimeSteppingSSCIntegrator : public Integrator {
 public:
  enum Method { extrapolation = 0, embedded, embeddedHigherOrder, unknownMethod };
  enum GapControl { noGapControl = 0, biggestRoot, scoring, gapTolerance, smallestRoot, unknownGapControl };
  enum ErrorTest { all = 0, scale = 2, exclude, unknownErrorTest };

  TimeSteppingSSCIntegrator();
  ~TimeSteppingSSCIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // integrate with the own system as all three references and one thread.
  void integrate() override;
  void integrate(DynamicSystemSolver &s1, DynamicSystemSolver &s2, DynamicSystemSolver &s3, int numThreads = 1);
  void preIntegrate() override;
  void preIntegrate(DynamicSystemSolver &s1, DynamicSystemSolver &s2, DynamicSystemSolver &s3);
  void subIntegrate(double tStop) override;
  void postIntegrate() override;
  bool runsPiecewise() const override { return true; }

  // Forms zNew, tests the error, sets the next step size; whether the attempt is accepted.
  bool testTolerances();
  // The smallest tolerance-over-error ratio of the state components (1 without control).
  double calculatedtNewRel(const talvix::Vec &e, double h) const;
  // Whether two status vectors differ (in shape, or in an entry other than skip).
  static bool changedLinkStatus(const talvix::VecInt &dLS, const talvix::VecInt &dLSOld, int skip = -1);
  // Adds the accepted step's impulses to the sum since the last row.
  void noteStepForces();
  // Writes the row when due, its forces the mean of the steps' since the last row (between two
  // rows m·Δu = (h + W·λ)·Δt holds for the plotted λ).
  void plot();
  void resize(DynamicSystemSolver &s);

  void setMethod(Method m) { method = m; }
  void setStepSizeControl(bool b) { stepSizeControl = b; }
  void setAbsoluteTolerance(const talvix::Vec &tol) { aTol <<= checkedTolerance("absoluteTolerance", tol); }
  void setAbsoluteTolerance(double tol) { aTol <<= checkedToleranceScalar("absoluteToleranceScalar", tol); }
  void setRelativeTolerance(const talvix::Vec &tol) { rTol <<= checkedTolerance("relativeTolerance", tol); }
  void setRelativeTolerance(double tol) { rTol <<= checkedToleranceScalar("relativeToleranceScalar", tol); }
  // 0 keeps the step size there is, as when read.
  void setInitialStepSize(double dt_) {
    if (checkedFiniteAtLeastZero("initialStepSize", dt_) > 0) initialStep = dt = dt_;
  }
  void setMaximumStepSize(double dt_) {
    if (checkedFiniteAtLeastZero("maximumStepSize", dt_) > 0) dtMax = dt_;
  }
  void setMinimumStepSize(double dt_) { minimumStep = dtMin = checkedFinite("minimumStepSize", dt_); }
  void setMaximumOrder(int order) { maxOrder = order; }
  void setOutputInterpolation(bool b) { outputInterpolation = b; }
  void setGapControl(GapControl g) { gapControl = g; }
  void setErrorTest(ErrorTest e) { errorTest = e; }
  void setMaximumGain(double g) { maximumGain = g; }
  void setSafetyFactor(double f) { safetyFactor = f; }

  // The settings as the model or a setter gave them; a run works on its own copies (below).
  Method getMethod() const { return method; }
  int getMaximumOrder() const { return maxOrder; }
  double getMinimumStepSize() const { return dtMin; }
  double getSafetyFactor() const { return safetyFactor; }
  // What the last run took of them: without step-size control extrapolation, an extrapolation
  // with control at most of order 3 and at least 1, an embedded method's own safety factor.
  Method getMethodOfRun() const { return runMethod; }
  int getMaximumOrderOfRun() const { return runOrder; }
  double getSafetyFactorOfRun() const { return runSafetyFactor; }
  double getStepSize() const { return dt; }
  const talvix::Vec &getAbsoluteTolerance() const { return aTol; }
  const talvix::Vec &getRelativeTolerance() const { return rTol; }
  int getAcceptedSteps() const { return integrationSteps; }
  int getStepsWithEvents() const { return stepsWithEvents; }
  int getRefusedSteps() const { return refusedSteps; }
  int getEvaluations(int reference) const { return evaluations[reference]; }

 protected:
  // Also refuses step sizes, tolerances and factors with which no step can be taken.
  void checkSettings() const override;

 private:
  // Whether the step-size update uses safetyFactor (extrapolation with step-size control):
  // the embedded methods replace it, and without control there is no update.
  bool usesSafetyFactor() const;
  struct Observation;
  // One path of n sub-steps of size h on reference r from the state start at time ts;
  // when endsInterval, the last sub-step ends at t + dt. The state reached goes to out.
  void path(int r, const talvix::Vec &start, double ts, double h, int n, bool endsInterval, talvix::Vec &out,
            const Observation *observations);
  void subStep(DynamicSystemSolver &S, double ts, double tEnd, double h, const Observation *observation);
  // u += du of a sub-step of size h on the activity decided (the impulses solved on it).
  void addVelocityIncrement(DynamicSystemSolver &S, double h);
  // The sub-step paths of one attempt (phase 1, change detection, zMid, phase 2).
  // computePaths, false where a path reached a state the model refuses (kept in trialRefusals);
  // without step-size control the refusal ends the run there.
  bool computePathsRefusing();
  void computePaths();
  // Near a singular position of the closed constraints each step starts from zi projected onto
  // them: the impulses hold the velocities on the constraints but not the positions, and where
  // the rows' gradient vanishes a motion off them by its drift is turned onto the other branch,
  // which no smaller step mends (see solveAcrossPassage). Its impulses there are solved as
  // equations (DynamicSystemSolver::setImpactsSolvedAsEquations): an iteration's error along
  // the vanishing direction, its tolerance over the vanishing pivot, is no error of the step
  // size, and the control would refine the steps into the drift's window, where they follow
  // it onto the other branch or to a standstill.
  void startOnTheConstraintsNearSingularPosition();
  // The accepted state zNew at t projected onto the closed constraints where a closed joint's
  // closure drifted far past its gap tolerance (TimeStepping::projectClosureWhereDrifted), after
  // the error test: the paths of an attempt all drift alike, so their differences never see it.
  // The error estimate and the next step size stay as the test made them, and the next step's
  // paths start from the projected state, their impulses holding the velocities on it.
  void projectAcceptedStateWhereDrifted();
  bool firstHalfChanged();
  bool secondHalfChanged();
  // The order-1 fallback after repeated refusals; whether the attempt is accepted.
  bool orderOneFallback(const char *message);
  // zNew = Σ c_i·z_i of the given results.
  void combine(talvix::Vec &out, std::initializer_list<std::pair<double, const talvix::Vec *>> terms) const;
  double ratio(std::initializer_list<std::pair<double, const talvix::Vec *>> terms);

  // Settings.
  Method method{extrapolation};
  bool stepSizeControl{true};
  talvix::Vec aTol, rTol;
  double dt{1e-6};
  double dtMax{1e-3};
  double dtMin{0};
  // The initial and the minimum step as given: each run starts from them (dt and dtMin are the
  // run's, its step changed by the control and its minimum chosen where none is given).
  double initialStep{1e-6}, minimumStep{0};
  int maxOrder{1};
  bool outputInterpolation{false};
  GapControl gapControl{biggestRoot};
  double gapTol{1e-6};
  ErrorTest errorTest{scale};
  double maximumGain{2.2};
  double safetyFactor{0.7};

  // Working data.
  // The method, order and safety factor of the run, chosen from the settings where it starts:
  // the settings stay as given, so that a second run of the same integrator starts as the first.
  Method runMethod{extrapolation};
  int runOrder{1};
  double runSafetyFactor{0.7};
  DynamicSystemSolver *refs[3]{nullptr, nullptr, nullptr};
  int numThreads{1};
  int qSize{0}, uSize{0}, xSize{0}, zSize{0};
  double t{0}, tPlot{0};
  double lastPlotTime{0};  // of the last row written
  int maxIter{0};
  bool plotEveryStep{false};
  talvix::Vec zi, zFull, zHalfStep, zHalves, zThirdStep, zThirds, zQuarterMid, zQuarters, zSixthMid, zSixths, zMid,
      zMidHalf, zNew, err, err2;
  talvix::VecInt statusOld, statusNew, stFull, stHalf[2], stQuarter[4], stSixth[6];
  int itFull{0}, itHalf[2]{0, 0}, itQuarter[4]{0, 0, 0, 0}, itMidHalf{0};
  // The impulses over the sub-step size of the full step, of each half step and of the part of
  // the step accepted; the sum of the accepted steps' impulses since the last row and its span.
  talvix::Vec laFull, laHalf, laHalfSecond, laStep, laSinceRow, laPlot, work;
  double spanSinceRow{0};
  bool halvesAccepted{false};  // the step's state is the two half steps' (their impulses are its)
  // The sub-step's start velocities and impulses, taken again where a watched contact closes.
  talvix::Vec velocitiesBeforeWatch, impulsesBeforeWatch;
  bool changedInStep{false}, changedInFirstHalf{false}, iterationLimitReached{false};
  // Whether an impact solve of the attempt's paths gave up (reached the iteration limit).
  bool impactSolveGaveUp{false};
  void sayUnconvergedAtMinimumStep();
  bool unconvergedAtMinimumStepSaid{false};
  int acceptedOrder{1};
  double dtUsed{0}, dtTaken{0}, gainFactor{1};
  int consecutiveRefusals{0};
  int iterReported{0};

  // Summary.
  int integrationSteps{0}, stepsWithEvents{0}, order1Steps{0}, higherOrderSteps{0}, refusedSteps{0},
      refusedStepsWithEvents{0};
  int evaluations[3]{0, 0, 0};
  double dtMaxUsed{0}, dtMinUsed{0};
  int maxIterUsed{0};
  long long sumIter{0}; // 64 bits, as the other schemes' sums
  double integrationTime{0};
  std::unique_ptr<StopWatch> stopWatch;
  StatusThrottle status; // the progress line of the steps
};

} // namespace Jorvak

#endif
