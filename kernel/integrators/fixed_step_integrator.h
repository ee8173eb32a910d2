#ifndef JORVAK_INTEGRATORS_FIXED_STEP_INTEGRATOR_H
#define JORVAK_INTEGRATORS_FIXED_STEP_INTEGRATOR_H

// What the kernel's fixed-step schemes (explicit and implicit Euler) share: the step size,
// integrate as preIntegrate, subIntegrate(endTime), postIntegrate, the start of a run and
// the plot bookkeeping: steps 1, k+1, 2k+1, ... plot their starting state (every step when
// k = plotStepSize / stepSize rounded is 0), with the processor time between plots and a
// progress line on the status stream (at most one per interval of StatusThrottle; the
// time-stepping schemes that derive from it use the same throttle).
//
// Every fixed-step scheme ends each subIntegrate(tStop) at tStop: a full step that would pass
// tStop by more than the rounding of the time is shortened to end there, so the last row of a
// span the step does not divide lies at the end time, not past it. A span the step divides
// takes its full steps as before. A piecewise run (a co-simulation's steps, not integrate)
// sets the time it reached within rounding of tStop to tStop itself, so that each piece ends
// exactly at its communication point.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/integrator.h"
#include "kernel/integrators/status_throttle.h"

namespace Jorvak {

class Link;

class JORVAK_EXPORT FixedStepIntegrator : public Integrator {
 public:
  FixedStepIntegrator();
  ~FixedStepIntegrator() override;

  // The base settings, then the optional stepSize.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preIntegrate, subIntegrate(endTime), the row at the end time, postIntegrate.
  void integrate() override;
  bool runsPiecewise() const override { return true; }

  void setStepSize(double dt_) { dt = checkedStepSize("stepSize", dt_); }
  double getStepSize() const { return dt; }
  int getStepCount() const { return steps; }
  int getPlotCount() const { return plots; }
  // Processor time of the run up to the last plot shown on the status line.
  double getCpuTime() const { return cpuTime; }

 protected:
  // Also refuses a step size that is not finite and positive: the run would never end.
  void checkSettings() const override;
  // debugInit, then the system at startTime with the initial state (checked for its size,
  // "(<className>::integrate): size of z0 ..."), projected when the system asks for it
  // and has constraint forces; the counters start from 0. These schemes find no events: a
  // set-valued link that does not start with all its entries held (a contact open,
  // separating or slipping) is refused at its line.
  void startRun(const char *className);
  // Refuses, at its line, the first set-valued link of s that does not start with all its
  // entries held (a contact open or separating, a friction slipping): a scheme that finds no
  // events would hold it shut or let it pass through its contour for the whole run. The
  // system at its initial state; its activity flags are set on the way.
  static void refuseLinksThatMustChange(DynamicSystemSolver &s, const char *className);
  // Refuses, at its line and with the time, the first closed contact of s that would open at the
  // state s stands in, its forces up to date (FrictionalContact::wouldOpen): a scheme that
  // finds no events would hold it shut, pulling.
  static void refuseContactsThatOpen(DynamicSystemSolver &s, const char *className);
  // Where the rows of the closed constraints near a singular position (a loop folding flat),
  // the state is projected onto them, positions and velocities, before each step there: a
  // scheme that holds its constraints only at the level of velocities or accelerations drifts
  // off them, and where the rows' gradient vanishes a motion off them by its drift is turned
  // onto the other branch (see solveAcrossPassage), its energy going with the turn; each step
  // of these schemes leaps far over the span where the solve drops the vanishing direction's
  // force. Costs a look at the constraints per step where the system has closed equalities.
  // Near one, the steps' constraint forces that the system's iteration solves have their
  // equalities solved anew (DynamicSystemSolver::setConstraintEqualitiesSolvedAfter) until
  // endOfRunNearSingularPositions.
  void startOnTheConstraintsNearSingularPosition();
  void endOfRunNearSingularPositions();
  // Whether the step starting here is projected onto the closed constraints before it (see
  // startOnTheConstraintsNearSingularPosition): it lies near a singular position, or entered
  // or left its neighbourhood, or it is on its way to one and the look's measure fell by
  // approachFall since the last projection. Far from the singular position these schemes
  // gather a drift of their own order over the whole span since the last passage (a first-order
  // scheme 5e-4 m over 2.6 s at 1e-4 s steps), and the motion that keeps it is turned off the
  // constraints' own by about the drift over the measure, already a tenth of the speed where the
  // neighbourhood begins; projected at each fall, the turn is what the drift of one fall makes.
  // Looks at the constraints (see DynamicSystemSolver::noteSingularPositionOfState).
  bool projectionDueNearSingularPosition();
  static constexpr double approachFall = 2;
  // The steps from one row to the next, plotStepSize/dt rounded, with a warning at the
  // solver's line that gives the rows' spacing when that is no whole multiple of dt.
  int stepsPerPlotRow() const;
  // Counts a step and plots the system when it is a plotted one. Refuses, at its line, the
  // first set-valued link whose state changed at once since the step before (its base jumped:
  // Link::changeOnlyAnEventFollows): a scheme that finds no events would keep it as it was. At a
  // plotted row it says, once a run at each link's line, a closed set-valued link whose force
  // would let it go there: with no events the run holds it shut (a contact whose normal force
  // pulls).
  void countStep();
  // Whether a step remains before tStop: the system's time is short of it by more than the
  // rounding of t0 + k·dt, so that a span of k steps takes k steps, not k + 1.
  bool stepRemains(double tStop) const;
  static double stepRounding(double t, double tStop) {
    return 8 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(t), std::fabs(tStop));
  }
  // A step from the system's time towards tStop: its end and its size (dt, or the rest of the
  // span for the shortened last step).
  struct Step {
    double end;
    double size;
    bool full;
  };
  // The Euler schemes' next step on the grid gridStart + k·dt (no rounding accumulates over
  // the steps): the next grid point, or tStop when that lies beyond it by more than rounding.
  Step gridStep(double tStop) const;
  // Sets the system's time to the step's end and moves the grid: a shortened step starts a
  // new grid at its end.
  void takeGridStep(const Step &step);
  // The next step of a scheme whose time is the running sum t + dt: that sum, or tStop when
  // the sum lies beyond it by more than sumRounding.
  Step sumStep(double t, double tStop) const;
  // The rounding of a running sum of the steps taken (4·(steps + 1)·ε·|t|), never half a step
  // or more: a time a step short of tStop is not tStop (the quasi-static scheme at 1e8 s took
  // the start of its last 1 ms step for the end, its sum's rounding two steps).
  double sumRounding(double t, double tStop) const {
    return std::min(4.0 * (steps + 1) * std::numeric_limits<double>::epsilon() * std::max(std::fabs(t), std::fabs(tStop)),
                    dt / 2);
  }
  // The end of a piecewise run (its postIntegrate): the row of the time reached, which its
  // steps did not write (they plot the state they start from), as integrate writes the end
  // time's row.
  void plotRowReached();
  // In a piecewise run, the system's time within `rounding` of tStop becomes tStop.
  void endPieceAt(double tStop, double rounding) const;
  // Within its scope the size of a shortened step is the step size of the scheme and of the
  // system; a full step changes nothing.
  class ShortStepScope {
   public:
    ShortStepScope(FixedStepIntegrator &integ, const Step &step);
    ~ShortStepScope();
    ShortStepScope(const ShortStepScope &) = delete;
    ShortStepScope &operator=(const ShortStepScope &) = delete;

   private:
    FixedStepIntegrator &integ;
    const bool shortened;
    const double fullStep, systemStep;
  };
  // The row after the last step, the state at the end time as a further step would plot it:
  // the steps plot their starting state, so without it the end time's row is never written.
  virtual void plotEndRow();
  // Whether the end time still lacks its row: the last row lies before it by more than the
  // rounding of a sum of the steps (a scheme whose time is such a sum may have written it as
  // the start of a step just short of the end), or of a time of the grid for a scheme whose
  // steps lie on it (at 1e8 s the sum's rounding of 50,000 steps spans four rows of 1 ms).
  bool endRowDue() const {
    const double rounding = stepsOnGrid() ? stepRounding(startTime, endTime) : sumRounding(startTime, endTime);
    return !(lastRowTime >= endTime - rounding);
  }
  // Whether the scheme's steps lie on the grid t0 + k·dt (gridStep) rather than a running sum.
  virtual bool stepsOnGrid() const { return false; }

  double dt{0.001};
  const char *schemeName{""};
  // Whether the subIntegrate running is integrate's whole span (no time set to tStop after it).
  bool wholeRun{false};
  double gridStart{0};
  long long gridSteps{0};
  int plots{0};
  int steps{0};
  int plotEvery{0};
  double clockMark{0};
  double lastRowTime{-std::numeric_limits<double>::infinity()};
  double cpuTime{0};
  StatusThrottle status;
  // The look's measure at the last projection of projectionDueNearSingularPosition, raised to
  // the measure of every look since that lay farther from the singular position (NaN before
  // the run's first look: each run sets it so at its start).
  double measureAtProjection{NAN};

 private:
  void sayLinksHeldShut();
  std::vector<const Link *> heldShutSaid;
  // Per set-valued link, the largest magnitude of its closed normal force at the rows so far.
  std::vector<double> largestNormalForce;
};

} // namespace Jorvak

#endif
