#ifndef JORVAK_INTEGRATORS_ROOT_FINDING_INTEGRATOR_H
#define JORVAK_INTEGRATORS_ROOT_FINDING_INTEGRATOR_H

// RootFindingIntegrator: the base of the integrators with event location. Besides the
// settings of event location and drift control it holds the step callback that every
// wrapper of a code with dense output runs after each accepted step: it plots the grid
// times inside the step, locates the first sign change of the stop vector on the code's
// dense output (a safeguarded regula falsi), shifts the system there, projects drift
// otherwise, and tells the code to return whenever the system's state was changed.

#include <limits>
#include <utility>
#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/integrator.h"
#include "kernel/integrators/status_throttle.h"

namespace Jorvak {

class Link;

class JORVAK_EXPORT RootFindingIntegrator : public Integrator {
 public:
  RootFindingIntegrator();
  ~RootFindingIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;

  // Whether some index i below sv's size has svLast(i)·sv(i) < 0 (a zero or a not-a-number
  // product is no sign change).
  bool signChangedWRTsvLast(const talvix::Vec &sv) const;

  // Checked as when read: the accuracy finite and ≥ 0, the drift tolerances finite (a negative
  // one switches the projection off).
  void setRootFindingAccuracy(double a) { rootFindingAccuracy = checkedFiniteAtLeastZero("rootFindingAccuracy", a); }
  void setPlotOnRoot(bool b) { plotOnRoot = b; }
  void setToleranceForPositionConstraints(double tol) {
    toleranceForPositionConstraints = checkedFinite("toleranceForPositionConstraints", tol);
  }
  void setToleranceForVelocityConstraints(double tol) {
    toleranceForVelocityConstraints = checkedFinite("toleranceForVelocityConstraints", tol);
  }
  // Processor time of the run up to the last row shown on the status line.
  double getCpuTime() const { return cpuTime; }

  // A callable handed down for the length of a call, without a copy (a std::function may
  // allocate on a step).
  class StepAction {
   public:
    template <class F> StepAction(const F &f) : object(&f), call([](const void *o) { (*static_cast<const F *>(o))(); }) {}
    void operator()() const { call(object); }

   private:
    const void *object;
    void (*call)(const void *);
  };

  // The continuous solution of a code on its last accepted step, valid while the code
  // calls the step callback.
  class DenseOutput {
   public:
    // Writes the n components of the solution at x into z.
    virtual void operator()(double x, double *z) const = 0;
    // A code whose own output suits its step control and event location but whose rows inside
    // a step are nearer the solution by another one writes those into z here (returns false
    // where it has none): the rows only, so that the events, and with them the run, are the
    // code's own.
    virtual bool row(double x, double *z) const {
      (void)x;
      (void)z;
      return false;
    }

   protected:
    ~DenseOutput() = default;
  };

 protected:
  void checkSettings() const override;

  // Starts the plot grid and the event bookkeeping of a run after the first row: the next
  // grid time is t + plotStepSize, svLast the system's stop vector now.
  void startPlotGrid(double t);
  // With svLast taken at a run's start: nothing is known of an earlier step, and the stop
  // vectors the steps look at inside get their size (startPlotGrid calls it).
  void startLookingInsideSteps();
  // After a return of the code: with an event handled, the new stop vector becomes svLast.
  void takeStopVectorAfterEvent();
  // svLast (and svLastRate) from the system as it is now: its stop vector, with a value of
  // exactly 0 taken on the side its rate heads for, and a value below zero by no more than its
  // rate lifts it within rootFindingAccuracy, rising, taken above (a gap an impact left at 0,
  // opening, is on the open side whatever the rounding of its last bits). A value at 0 whose
  // rate is not known has no side and changes no sign.
  void takeStopVector();
  // takeStopVector at a restart of the code from the system's state (a code that handles its
  // steps in its own loop): its first step looks from there; runStart: the run's first step,
  // which is looked into whatever its values show (nothing is known of an earlier step).
  void restartLookingHere(bool runStart);
  // At a run's start: a code that bounds its error by tolerances tells the system what its
  // positions may err by, so that contacts whose gaps it cannot resolve are warned of.
  virtual void tellSystemItsPositionError() {}

  // The step callback for a step from told to t with the solution y at t. Returns true when
  // the code must return (an event was handled or drift was projected). systemAtT: the
  // caller has set the system to (t, y) already (a grid row at t needs no dense output then).
  // partEnd < t: a piecewise run handles the step in parts, this one up to partEnd: the
  // event is located on the whole step, as a whole run locates it, once by the step's first
  // part and kept for the later ones, and handled if it lies in this part; otherwise the rows
  // up to partEnd are plotted, the system is left at partEnd from the dense output, and false
  // is returned: the next call for the same step (the same told, t, y and dense output) goes
  // on from there, up to t in the end, where the drift is checked. The rows and the system's
  // state are those of the whole step handled at once.
  bool acceptedStep(double told, double t, const double *y, const DenseOutput &dense, bool systemAtT = false,
                    double partEnd = std::numeric_limits<double>::infinity());
  // Whether the last acceptedStep returned true only because it projected the step's end onto
  // the constraints (no event, no stop vector's parameters changed): the system holds the
  // projected state at the step's end, from which a one-step code may go on.
  bool returnedForProjectionOnly() const { return projectionOnly; }
  // For a step from told to t whose stop vector at t, the system set there and evaluated,
  // shows no change of sign: a change inside the step and back, found on the step's dense
  // output (signChangeInsideStep). Returns its time, the system set there, or told when there
  // is none; a search that moved the system sets it back to t by backToEnd (time and state as
  // the code gave them) and evaluates it there, else it is left as it is. Keeps the stop
  // vector at t for the next step from t.
  double signChangeWithinStep(double told, double t, const DenseOutput &dense, const StepAction &backToEnd);
  // The event of a step from told to t whose stop vector differs in sign from svLast at
  // changedAt: at t, the system set and evaluated there (shownAtEnd), or at the time
  // signChangeWithinStep returned, the system set there. [told, changedAt] is narrowed down
  // to rootFindingAccuracy (narrowToSignChange), then the step's inside points before the
  // change found are looked at for an earlier one, and [told, the first of them with a sign
  // changed] is narrowed in its place. Returns the event time, the system set there.
  double locateEvent(double told, double t, double changedAt, bool shownAtEnd, const DenseOutput &dense);
  // With the system at the event: marks in jsv the stop functions whose sign changed, and
  // those held at zero.
  void markStopFunctionsChangingSign();
  // signChangeWithinStep for a code that handles its steps in its own loop and has set the
  // system at t to the state it gives there: that state is kept aside while the search moves
  // the system, and put back when it finds no change.
  double signChangeWithinStepFromEnd(double told, double t, const DenseOutput &dense);
  // Called for every grid row inside acceptedStep once the state at the grid time t is set
  // and marked for update, just before the system plots it: a wrapper whose code integrates
  // more than the state (constraint forces) sets it here.
  virtual void beforeGridRow(double t) { (void)t; }
  // The grid rows due at t (within rounding of it) from the system as it is at t, which it
  // is left at: for a run that reaches t without a step of the code.
  void plotRowsAt(double t);
  // Whether the grid time lies short of the event at rootTime, within its last bracket, with
  // a stop value of the system as it is there changed already: past the event (a force that
  // jumps to pulling where a contour's curvature jumps), its row is the shifted system's, to
  // be plotted after the shift. The event's own time shows the system before the shift.
  bool gridRowPastTheEvent(double gridTime, double rootTime);
  // The shift reads the stop values its links kept from their last evaluation: after a look
  // at a grid row they are taken again at the event (the system set there).
  void stopVectorAtTheEvent();
  bool stopVectorOffTheEvent{false};
  // Carries a system left short of tStop by less than the codes can step (an event located
  // there) to tStop: one first-order step, off by the square of the gap. Returns whether the
  // system was short of tStop (else it is left as it is).
  bool carryTo(double tStop);
  // After the restart loop of a whole run, which ends within epsroot of the end time: a run
  // whose last event lies that close still ends at the end time, the system carried there
  // and the end time's rows plotted. A run that plotted the end time's row (nextPlotTime is
  // infinite after it) is left as it is.
  void endRunAtEndTime();

  // Called right after the system's shift at an event, before anything else sees it: a
  // wrapper whose unknowns follow the constraints recounts them here.
  virtual void afterShift();
  // Whether the code integrates the constraint forces as unknowns of its own (an index form,
  // PHEM56): the system then solves no constraint problem as the code evaluates, and
  // acceptedStep solves the step end's to see a singular position of the constraints.
  virtual bool constraintForcesAreUnknowns() const { return false; }
  // The error the code's tolerances allow in the generalized position q_i (0: none given): a
  // redundant loop's closure is projected only where it has drifted past ten times the largest
  // of these and its links' own tolerance, so that the code's own error at the steps after a
  // projection does not bring the next one at once.
  virtual double positionErrorAllowed(int i, double q) const {
    (void)i;
    (void)q;
    return 0;
  }
  // Whether the code starts again after a projection at the step size it had (a one-step
  // method, or one of many steps that takes the projected state into its history): only such a
  // code takes the projections of a passage's approach, which a code of many steps, started
  // again at its first order, would pay for in its own error.
  virtual bool restartsAtItsStep() const { return true; }
  // Whether the work the force held across a passage's window does against the drift is taken
  // out of the motion there (DynamicSystemSolver::holdPassageForceOfState): the explicit
  // Runge-Kutta codes'. An implicit code's stages solve off the constraints by its Newton
  // iterates, not by the drift alone: taken out there too, RADAU5 at 1e-13 plotted a row of the
  // orthogonal Bricard linkage closed by four rows 77·tol off the rows beside it at a passage
  // (within 50 so).
  virtual bool takesHeldPassageWorkOut() const { return false; }
  // Whether the code carries a Jacobian of the step before into its next: it starts again where a
  // link's law changes without an event (Link::updateStopVectorParameters), as after an event.
  // An explicit code, which carries none, goes on: started again, DOPRI5 met the four corners
  // of a pushed box with a solve that did not converge.
  virtual bool carriesJacobian() const { return false; }
  // Whether the code's drift off the constraints grows, over a run, past what its tolerances
  // allow at a step (the codes of many steps: their error control holds each step's error
  // estimate, and on a crank their closure reached 25 times a one-step code's at one
  // tolerance): a closure of independent rows is then projected where it drifted past that
  // error (closureOutgrewError; LSODI's and DASPK's ODE forms, with step loops of their own,
  // ask it there). Near a passage a drift c turns the motion by about c over the squared
  // pivot, so there the closure's drift is the error of the motion.
  virtual bool driftOutgrowsTolerance() const { return false; }
  // With the system at a step's end: whether its closure drifted past what the code's error
  // allows, held tighter near a passage (pivotNearPassage:
  // DynamicSystemSolver::smallestPivotNearPassage of the step's solves); see
  // driftOutgrowsTolerance.
  bool closureOutgrewError(double pivotNearPassage);
  // closureOutgrewError, or for an index form of a code of many steps (indexForm), which starts
  // again at its first order after each projection: there the closure is held to ten times the
  // error the code allows the positions, the floor acceptedStep keeps a redundant loop's closure
  // to under every code (see hasDependentRows), and not within a passage's neighbourhood, where
  // the form's own rules decide its steps (PassageSteps, PassageTurn). Held to the closure's
  // error alone, the steps of first order after a projection drifted past it at once: at 1e-8 the
  // orthogonal Bricard linkage closed by five rows was projected at 67839 of LSODI's 78259
  // steps in the index-2 form, the isosceles slider crank in lengths of 100 m at 3696 steps in
  // its GGL form (gaining 2.7e-4 J through its passages) and 33447 times before its first
  // passage in the index-2 form.
  bool closureOutgrewErrorOfForm(bool indexForm, double pivotNearPassage);
  bool projectionOnly{false};  // see returnedForProjectionOnly
  // The largest of positionErrorAllowed over the generalized positions as they are.
  double largestPositionErrorAllowed() const;
  // Ten times that: what a redundant loop's closure, and an index form's, is held to at the step
  // ends (their rows that turn with the state were projected at most steps held to the error).
  double heldLoopClosureFloor() const { return 10 * largestPositionErrorAllowed(); }
  // An index form's step ended at t on its way to a passage (within
  // ConstraintRank::approachBound), where its force along the vanishing direction becomes the
  // drift over the vanishing pivot and takes the motion onto the other branch, unsaid, or its
  // step goes over it onto that branch: a code that cannot pass there stops, saying so
  // (throws). By default it goes on (PHEM56 projects within the passage itself).
  virtual void stepEndedNearPassage(double t) { (void)t; }
  // Why an index form failed: dependentConstraints, else, where its step ends came within the
  // neighbourhood of a singular position (ConstraintRank::nearBound) a decade and more nearer to
  // it than at the first step end there, that it failed on its way to the singular position
  // (DynamicSystemSolver::describeApproachToSingularPosition); "" otherwise. A loop that only
  // comes near one and stays (Andrews' squeezer, 4e-3 at its nearest) is not on its way.
  // The first link it names in `namedFirst`, where given.
  std::string indexFormFailureCause(const Element **namedFirst = nullptr) const;
  // `failure` with that cause, standing at the first link it names; as it is outside an index
  // form (`indexForm` false).
  IntegrationFailure becauseOfIndexFormFailure(IntegrationFailure failure, bool indexForm) const;
  static constexpr double approachFall = 10;
  // Whether the velocity drift is checked after a position check that did not project
  // (else only without a position tolerance).
  bool velocityCheckAfterPositionCheck{true};

  // The measure of the singular position (DynamicSystemSolver::singularPositionMeasure) at the
  // first step end of an index form within its neighbourhood and at the last; NaN outside.
  double approachEntry{std::numeric_limits<double>::quiet_NaN()};
  double approachLast{std::numeric_limits<double>::quiet_NaN()};

  double rootFindingAccuracy{1e-10};
  bool plotOnRoot{false};
  double toleranceForPositionConstraints{-1};
  double toleranceForVelocityConstraints{-1};
  talvix::Vec svLast;
  bool rootFound{false};

  // The plot grid the step callback advances; no row is written past plotGridLimit (codes
  // that step beyond the end time set it to the end).
  double plotGridLimit{std::numeric_limits<double>::infinity()};
  double nextPlotTime{0};
  // Whether the grid's next row lies at or before t (a grid time within rounding past a step's
  // end is that step's row), within the grid's limit.
  bool gridRowBy(double t) const { return t >= nextPlotTime - gridRounding(nextPlotTime) && nextPlotTime <= plotGridLimit; }
  double plotIncrement{0};
  double plotGridStart{0};
  long plotGridIndex{0};
  // The event location of the step from locatedStepStart to locatedStepEnd, found by its first
  // part and kept for the later ones: a step spanning many stop times is searched once.
  double locatedStepStart{std::numeric_limits<double>::quiet_NaN()};
  double locatedStepEnd{std::numeric_limits<double>::quiet_NaN()};
  bool locatedRoot{false};
  double locatedRootTime{0};
  // Drops the location kept for a step's later parts: the code starts afresh.
  void forgetLocatedEvent();
  // The stop vector at the end of the last step handled, the rates its links gave with it and
  // the slopes of the values over that step tell how the stop functions arrive at the next
  // step's start, the one from stopValuesTime; they are dropped when the state changes at an
  // event or by a projection.
  double stopValuesTime{std::numeric_limits<double>::quiet_NaN()};
  talvix::Vec svAtStepEnd, rateAtStepEnd, svAtStepStart, rateAtStepStart;
  // Per value, the slope over the step before (not a number where that step is not known).
  talvix::Vec slopeBeforeStep;
  double stepBefore{0};
  bool runsFirstStep{false};
  talvix::Vec svLastRate;
  // The stop vector at the inside points of a step, evenly spaced, of which the look inside
  // the step being handled took the first insideSamplesTaken.
  static constexpr int insideSamples = 4;
  talvix::Vec svInside[insideSamples], knownRateInside[insideSamples];
  int insideSamplesTaken{0};
  // The time of the state svLast was taken at where the code starts again from it (the run's
  // start, an event), until the first step from there: that step's look starts from svLast.
  double svLastRestartTime{std::numeric_limits<double>::quiet_NaN()};
  // Per sample of a step (its start, its inside points, its end): a bound of each stop
  // function's rate there, from the slopes to its neighbours.
  talvix::Vec rateAtSample[insideSamples + 2];
  // The halving of the intervals between the samples: the stop vector at each depth's midpoint
  // and the bound of its rates.
  static constexpr int refinementDepth = 24;
  talvix::Vec svRefined[refinementDepth], rateRefined[refinementDepth], knownRateRefined[refinementDepth];
  // The evaluations the halving may spend on one step: values at the noise of their
  // evaluation (or jumping placeholders) would have it halve every interval down to the
  // resolution; the earliest intervals are searched first. A step whose budget ran out with
  // some value still able to reach zero is warned of, once a run for each link.
  static constexpr int refinementBudget = 128;
  int refinementsLeft{0};
  int budgetSpentOn{-1};
  std::vector<const Link *> budgetWarned;
  void warnOfSpentBudget(double told, double t);
  // The last row an earlier part of the step from earlierPartsStep plotted (-1: none).
  double earlierPartsStep{std::numeric_limits<double>::quiet_NaN()};
  double earlierPartsRow{-1};
  double lastClock{0};
  double cpuTime{0};
  StatusThrottle status;

 private:
  void setFromDense(double x, const DenseOutput &dense);
  // The stop vector at x from the dense output.
  const talvix::Vec &stopVectorAt(double x, const DenseOutput &dense);
  // Where no stop function's sign differs from svLast at the step's end, a gap that closes
  // and opens again within the step (free fall is exact for the codes, so one step may span
  // the whole passage) has still changed it (mayReachZeroInside). Each value is known at the
  // step's ends (svAtStepStart, svAtStepEnd) with the rates its link gave there where it knows
  // them (rateAtStepStart, rateAtStepEnd), its slope over the step and over the step before:
  // - the cubic through the ends' values and known rates dips to zero inside the step, or
  // - the value moves within the step, at rateMargin times the largest of those rates and
  //   slopes, as far as it lies from zero at both ends together.
  // Values that stand still or do not come near zero at their rates let no step in, and no
  // evaluation besides the step's end is taken for them.
  bool mayReachZeroInside(double told, double t) const;
  // Where some may: the stop vector at insideSamples points inside the step, then, interval by
  // interval from the start, each interval in which some stop function may reach zero by its
  // values and the bounds of its rates at the interval's ends is halved (one evaluation for all
  // stop functions) until none may or the interval is no longer than the search's resolution
  // or its budget is spent. Returns the earliest time found at which some sign differs from
  // svLast (the event lies at or before it), or told when none does. Leaves the system at some
  // time of the step.
  double signChangeInsideStep(double told, double t, const DenseOutput &dense);
  // A value that follows a force while the state may stand still (Link::stopValueFollowsTime:
  // the code's error sees nothing of it and its steps grow without bound) may dip to zero and
  // back between any evenly spaced points of a long step. It is walked from the step's start in
  // spans no longer than half the time in which it could reach zero at its slope or curvature
  // (where its slopes over the two steps before let the step pass it, or, without a step before
  // (the first after an event), where its rate at the start does: by its rate at the start and
  // the slope before, then by the slopes between the points walked), at most
  // walkLimit points. Returns the first point at which such a value's sign differs from svLast
  // beyond the search's accuracy, or told when none does or none needs it. Leaves the system at
  // some time of the step where it walked (walked true).
  double signChangeOnTimeScales(double told, double t, const DenseOutput &dense, bool &walked);
  // The span a value at the distance f from zero allows at the rate r and the curvature c
  // (either way: a value that moves away at that pace may come back as fast).
  static double timeScaleSpan(double f, double r, double c);
  static constexpr int walkLimit = 1000;
  talvix::Vec walkBefore, walkSlope, walkAhead;
  // The slopes over the step before the step before (its length, and its end) for the walk's
  // first curvature.
  talvix::Vec slopeEarlier;
  double earlierStep{std::numeric_limits<double>::quiet_NaN()}, earlierStepEnd{0};
  std::vector<int> walkedValues;
  // A point of the step, its stop vector, the bounds of its rates and the rates the links gave
  // with the values (not a number where unknown).
  struct Sample {
    double x;
    const talvix::Vec *sv, *rate, *known;
  };
  // Halves [a, b] where some stop function may reach zero in it, depth first from the left;
  // returns the earliest time found with a sign changed, or NaN.
  double refineInterval(const Sample &a, const Sample &b, int depth, double resolution, const DenseOutput &dense);
  // Locates the change of sign within [a, b] (no sign differs from svLast at a, some does at
  // b) on the grid of times that halving [a, b] down to rootFindingAccuracy tries (to the bit:
  // where a stop function changes its sign once within the bracket the event lies where the
  // halving put it), starting from the bracket [from, to] inside it whose ends' stop vectors
  // and rates are kept by keepBracketEnd. Each try is the first grid time at or after
  // earliestCrossingEstimate (a regula falsi over all stop functions); an end kept twice in a
  // row has its values halved (the Illinois rule), and three tries that have not halved the
  // bracket are followed by a halving. Returns the first grid time found with a sign changed
  // whose grid time before has none. stateTime: the time the system is left at.
  double narrowToSignChange(double a, double b, double from, double to, const DenseOutput &dense, double &stateTime);
  // The earliest time between a and b at which a stop function whose sign differs from svLast
  // at b reaches zero: on the cubic through its values and rates at the ends where both rates
  // are known and no end's values were halved, else on the line through the values; the middle
  // where none gives one.
  double earliestCrossingEstimate(double a, double b) const;
  // The bracket's start (0) or end (1): its stop vector and the rates given with it.
  void keepBracketEnd(int end, const talvix::Vec &sv, const talvix::Vec &rate);
  talvix::Vec bracketValue[2], bracketRate[2];
  bool bracketScaled[2]{false, false};
  // Whether some stop function's sign at p differs from svLast by more than it moves within
  // rootFindingAccuracy at its rate bound there: a change and back that lasts less than the
  // accuracy (a gap grazing zero by the dense output's rounding) is no event.
  bool changedBeyondAccuracy(const Sample &p) const;
  // The first stop function that may reach zero between a and b, or -1. Where its links gave its
  // rate at both, as the step's ends are looked at: the cubic through the values and rates dips
  // to zero, or the value could move as far as it lies from zero at both at rateMargin times the
  // larger of the rates (a value held by a placeholder that jumps between them, both rates
  // small, does not keep the halving going); elsewhere by the values and the bounds of its
  // rates.
  int mayReachZeroBetween(const Sample &a, const Sample &b) const;
  // Stop functions' rates within a step are known from values around them only: a value is
  // taken to move up to this many times as fast.
  static constexpr double rateMargin = 2;
  // The constraint solver starts from its last solution: the evaluations of the look inside a
  // step would change where the evaluation at the step's end and the next step start from,
  // and with them the run's last bits. The start kept before the look is put back before and
  // after the end's evaluation, so a look that finds nothing leaves the run as it is without
  // it.
  talvix::Vec solverStart;
  void keepSolverStart();
  void restoreSolverStart();
  void setStepEnd(double t, const double *y);
  // The state at a step's end while signChangeWithinStepFromEnd moves the system.
  std::vector<double> stepEndState;
  // Where no sign changed within a step: the earliest time at which a stop function that the
  // code holds at zero reached it, or told where none is held. A value is held where the code's
  // solution keeps it on svLast's side against its rates: the rates its link gives at both of
  // the step's ends point at zero, the end's would take it there within a step, and the mean of
  // the two over the step carries it past zero by more than it stands off at the end (an
  // implicit code holds a slip at rest where its friction's direction, the slip velocity's, is
  // not resolved, and steps on as if it stuck). A value that moves as its rates say is not held,
  // however close to zero a long step's start rate would take it (a slip that slows and speeds
  // up again without stopping). It reached zero where the start's rate takes it there. Marks
  // those values in heldAtZero.
  double heldAtZeroWithinStep(double told, double t);
  // The rates at the step's end (t, the system there) of the stop values whose links ask for
  // them along the flow (Link::stopRateAlongTheFlow) and give none: the forward difference of
  // the stop vector over a time delta along the state's derivative there, delta the square
  // root of the rounding times the step h, and well above the spacing of the times at t (a
  // force that follows the time changes there by its rounding alone). Leaves the system moved
  // and returns true where it took any.
  bool takeRatesAlongTheFlow(double t, double h, talvix::Vec &rate);
  std::vector<double> flowStart;
  talvix::VecInt heldAtZero;
  void plotGridRow(double stepSize);
  // How far a grid time may lie past a step's end and still be that step's row.
  static double gridRounding(double gridTime);
};

// The dense output of a callable f(x, z) that writes the state at x into z: for the codes
// that handle their steps in their own loop.
template <class F> class DenseOutputOf final : public RootFindingIntegrator::DenseOutput {
 public:
  explicit DenseOutputOf(F f_) : f(std::move(f_)) {}
  void operator()(double x, double *z) const override { f(x, z); }

 private:
  F f;
};
template <class F> DenseOutputOf<F> denseOutputOf(F f) { return DenseOutputOf<F>(std::move(f)); }

// A code whose steps are controlled by an absolute and a relative tolerance, per state entry or
// one for all (a vector of one entry). The setters refuse, with the integrator's path, what the
// readers refuse at the elements of those names: a tolerance must be finite and > 0.
class JORVAK_EXPORT ToleranceControlledIntegrator : public RootFindingIntegrator {
 public:
  void setAbsoluteTolerance(const talvix::Vec &tol) { aTol <<= checkedTolerance("absoluteTolerance", tol); }
  void setAbsoluteTolerance(double tol) { aTol <<= checkedToleranceScalar("absoluteToleranceScalar", tol); }
  void setRelativeTolerance(const talvix::Vec &tol) { rTol <<= checkedTolerance("relativeTolerance", tol); }
  void setRelativeTolerance(double tol) { rTol <<= checkedToleranceScalar("relativeToleranceScalar", tol); }
  const talvix::Vec &getAbsoluteTolerance() const { return aTol; }
  const talvix::Vec &getRelativeTolerance() const { return rTol; }

 protected:
  double positionErrorAllowed(int i, double q) const override {
    const auto entry = [i](const talvix::Vec &v) { return v.size() == 0 ? 0. : v.e(i < v.size() ? i : 0); };
    return entry(aTol) + entry(rTol) * std::fabs(q);
  }
  talvix::Vec aTol, rTol;

  // Whether a code of many steps goes on from the state a projection moved from `before` to
  // `after` (n entries) with its history shifted by the move: where no entry moved by more than
  // historyFitsErrors times the error its tolerances allow. A larger move (the velocities where
  // the state entered or left a passage's neighbourhood) is a restart's: the history's
  // derivatives no longer fit the state, and the code's first steps from it were rejected or
  // off (an N-four-bar of 40 bars under LSODE at 1e-8 lost 5.2e-3 J over its 20 s, against
  // 6.1e-4 J so and 3.0e-3 J restarted at every projection).
  bool historyFitsProjection(const double *before, const double *after, int n) const;
  static constexpr double historyFitsErrors = 10;

 private:
  // The largest absolute and relative tolerance of the positions, once a run.
  void tellSystemItsPositionError() override;
};

} // namespace Jorvak

#endif
