#ifndef JORVAK_INTEGRATORS_TIME_STEPPING_INTEGRATOR_H
#define JORVAK_INTEGRATORS_TIME_STEPPING_INTEGRATOR_H

// Time stepping for systems with set-valued force laws: each step moves the positions
// with the velocities of the step's start, lets the contacts decide from the new gaps
// whether they are closed, and adds to the velocities the smooth forces over the step
// plus the impulses the system's impact solver finds for the closed contacts. Impacts
// and persistent contacts are both impulses over one step: no event location.

#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/fixed_step_integrator.h"

namespace Jorvak {

class JORVAK_EXPORT TimeSteppingIntegrator : public FixedStepIntegrator {
 public:
  TimeSteppingIntegrator();
  ~TimeSteppingIntegrator() override;

  // The base settings, stepSize, then toleranceForPositionConstraints.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;
  // Sizes and views of the closed contacts after the active set changed.
  void resize();

  // Finite, as when read (a negative one leaves the projection to the joints' own tolerances).
  void setToleranceForPositionConstraints(double tol) {
    toleranceForPositionConstraints = checkedFinite("toleranceForPositionConstraints", tol);
  }
  int getMaxIterations() const { return maxIterations; }
  // 64 bits: hundreds of iterations per step over millions of steps exceed an int.
  long long getSumIterations() const { return sumIterations; }

 protected:
  // debugInit, the system at startTime with the initial state (its size checked, the error
  // naming className), the initial projection, the plot cadence.
  void prepare(const char *className);
  // Counts the step; plots before it when due: the increments of the last step over Δt as
  // state derivatives, and as constraint forces the mean since the last row (the impulses of
  // the steps since over their time: between two rows m·Δu = (h + W·λ)·Δt holds for the plotted
  // λ), at the first row the constraint forces of the initial state. The processor time is the clock at the last
  // plot less the clock at the start, so the clock is read only at a plot after which this
  // call to subIntegrate (ending at tStop) may make no further one.
  void plotIfDue(double tStop);
  // The row of plotIfDue at the system's time.
  void plotRow(double tStop);
  void plotEndRow() override { plotRow(endTime); }
  // Time stepping's steps, and theta time stepping's, lie on the grid (see subIntegrate).
  bool stepsOnGrid() const override { return true; }
  // The drift projection when some gap exceeds toleranceForPositionConstraints (≥ 0), or, where
  // that is negative (the default), when a closed joint's gap drifted far past its own gap
  // tolerance (TimeStepping::projectClosureWhereDrifted, as the step-size controlled scheme holds
  // its accepted steps); with a full Newton update there and where
  // the step lies near a singular position of the constraints or on its way to one
  // (FixedStepIntegrator::projectionDueNearSingularPosition).
  void projectDriftIfNeeded();
  // Where the contacts have decided their activity for the step (checkActive(1)): those that
  // closed there are opened for it (Link::openForStepWhereJustClosed), the step is taken
  // (takeStep), and it is taken again from its start with those closed that did not only graze.
  // A scheme that decides on the step's start positions also closes again, and takes the step
  // again, where a contact that opened there ends the step below its contour.
  void stepTryingGrazes();
  // Whether the step's activity is decided on its start positions (the positions move after).
  virtual bool decidesOnStartPositions() const { return false; }
  // The contacts stepTryingGrazes opens for the step, or watches through it (true where there
  // is one): those that closed where the activity is decided.
  virtual bool openContactsForStep();
  // The rest of a step from the activity: the drift projection (after it, where a graze is
  // tried, the gaps of the contacts opened for it), the impulses and the velocities at the
  // step's end.
  virtual void takeStep(bool grazeTried);
  // After a step of the given size: adds each set-valued link's impulses to its sum since the
  // last row.
  void noteStep(double size);

  double toleranceForPositionConstraints{-1};
  int maxIterations{0};
  long long sumIterations{0};
  double lastStep{0};  // the size of the last step taken (dt but for a shortened last step)
  talvix::Vec work;  // M⁻¹h of the step
  // The state a step that opened a just-closed contact goes back to where the contact closes.
  talvix::Vec positionsBeforeGraze, velocitiesBeforeGraze, impulsesBeforeGraze;
  talvix::Vec plotla, plotqd, plotud, plotxd;  // the plotted forces and the last step's rates
  // The impulses of one set-valued link since the last row, over the time span they cover: a
  // step in which the link is open adds none; one whose entries differ from the sum's (another
  // subset of its contacts closed) starts the sum again.
  struct ImpulseSum {
    talvix::Vec sum;
    double span{0};
  };
  std::vector<ImpulseSum> impulses;
  bool stepped{false};  // a step was taken since the start: rows have a mean to plot
};

} // namespace Jorvak

#endif
