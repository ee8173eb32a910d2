#ifndef JORVAK_INTEGRATORS_FIXED_STEP_INTEGRATOR_H
#define JORVAK_INTEGRATORS_FIXED_STEP_INTEGRATOR_H

// What the kernel's fixed-step schemes (explicit and implicit Euler) share: the step size,
// integrate as preIntegrate, subIntegrate(endTime), postIntegrate, the start of a run and
// the plot bookkeeping: steps 1, k+1, 2k+1, ... plot their starting state (every step when
// k = plotStepSize / stepSize rounded is 0), with the processor time between plots and a
// progress line on the status stream (at most one per interval of StatusThrottle; the
// time-stepping schemes that derive from it use the same throttle).

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/export.h"
#include "kernel/integrators/integrator.h"
#include "kernel/integrators/status_throttle.h"

namespace Jorvak {

class JORVAK_EXPORT FixedStepIntegrator : public Integrator {
 public:
  FixedStepIntegrator();
  ~FixedStepIntegrator() override;

  // The base settings, then the optional stepSize.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preIntegrate, subIntegrate(endTime), the row at the end time, postIntegrate.
  void integrate() override;

  void setStepSize(double dt_) { dt = dt_; }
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
  // and has constraint forces; the counters start from 0.
  void startRun(const char *className);
  // Counts a step and plots the system when it is a plotted one.
  void countStep();
  // Whether a step remains before tStop: the system's time is short of it by more than the
  // rounding of t0 + k·dt, so that a span of k steps takes k steps, not k + 1.
  bool stepRemains(double tStop) const;
  // The system's time after the counted steps: startTime + steps·dt, not a running sum, so
  // no rounding error accumulates over the steps.
  void setTimeOfStepsTaken() const;
  // The row after the last step, the state at the end time as a further step would plot it:
  // the steps plot their starting state, so without it the end time's row is never written.
  virtual void plotEndRow();
  // Whether the end time still lacks its row: the last row lies before it by more than the
  // rounding of a sum of the steps (a scheme whose time is such a sum may have written it as
  // the start of a step just short of the end).
  bool endRowDue() const {
    const double rounding = 4.0 * (steps + 1) * std::numeric_limits<double>::epsilon() *
                            std::max(std::fabs(startTime), std::fabs(endTime));
    return !(lastRowTime >= endTime - rounding);
  }

  double dt{0.001};
  int plots{0};
  int steps{0};
  int plotEvery{0};
  double clockMark{0};
  double lastRowTime{-std::numeric_limits<double>::infinity()};
  double cpuTime{0};
  StatusThrottle status;
};

} // namespace Jorvak

#endif
