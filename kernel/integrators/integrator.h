#ifndef JORVAK_INTEGRATORS_INTEGRATOR_H
#define JORVAK_INTEGRATORS_INTEGRATOR_H

// Integrator: the base of every time integrator. It holds the time span, the plot step
// and an optional initial state read from the model, and the entry points a driver calls:
// execute (= integrate) or, piecewise, preIntegrate, subIntegrate and postIntegrate.
//
// The integrators of kernel/integrators/, one file per class family:
// - RootFindingIntegrator (root_finding_integrator.h): event location and drift settings,
//   and acceptedStep, the one step callback of every code with dense output (the code's
//   interpolation handed in as a DenseOutput); hooks beforeGridRow and afterShift.
// - Wrappers of the published codes (kernel/integrators/published/): each family holds its
//   settings, size checks before the first row, a restart loop that examines the code's
//   return flag, work arrays that grow with the dimension at events, and a guard against a
//   second run of codes that keep process-wide records: dense_output_integrators.h
//   (DOPRI5, DOP853, ODEX, one guard per code, also piecewise), odepack_integrators.h and
//   lsodi_integrator.h (LSODE, LSODA, LSODI: the atomic odePackInUse), radau_integrators.h
//   and linearly_implicit_integrators.h (RADAU5, RADAU, RODAS, SEULEX with the ODE and DAE
//   formulations: linearAlgebraCodesInUse), daspk_integrator.h, phem56_integrator.h,
//   rksuite_integrator.h (piecewise with a code that goes on across the pieces), and
//   boost_odeint_dos.h (Boost odeint's dense-output steppers, no guard). The callbacks find
//   their wrapper through the first integers of IPAR. Every wrapper runs through the shared
//   harness tests/integrator_wrappers_test.cc.
// - The kernel's own fixed-step schemes (fixed_step_integrator.h: explicit and implicit
//   Euler) and the time-stepping schemes for set-valued laws (time_stepping_integrator.h,
//   theta, HETS2, quasi-static; what they share is time_stepping_support.h, internal;
//   time_stepping_ssc_integrator.h with its sub-step paths).
// - status_throttle.h lets the status line and the processor clock through at most ten
//   times a second. The XML vocabulary is kernel/schema/integrators.xsd.in.

#include <initializer_list>
#include <string>

#include "kernel/core/jorvak_error.h"
#include "kernel/core/solver.h"
#include "kernel/export.h"
#include "kernel/integrators/trial_state_refusals.h"
#include "matrix/matrices.h"

namespace Jorvak {

class IntegrationFailure;

class JORVAK_EXPORT Integrator : public Solver {
 public:
  Integrator();
  ~Integrator() override;

  // integrate, then the one warning of the steps that did not converge, if any, also when
  // integrate ends with an exception (which then goes on to the caller).
  void execute() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  const talvix::Vec &getInitialState() const override { return initialState; }

  virtual void integrate() = 0;
  virtual void preIntegrate();
  // Integrates from the system's time up to tStop; called again, it goes on from there. A
  // code that keeps its state across the calls (its step size, its last derivative) goes on
  // with it unless restartSubIntegration was called since: a caller that changed the system
  // between the calls (inputs, parameters, the state) calls it, so that the next call starts
  // the code afresh from the system as it is.
  virtual void subIntegrate(double tStop);
  virtual void restartSubIntegration() {}
  virtual void postIntegrate();
  // Whether preIntegrate, subIntegrate and postIntegrate are defined (a co-simulation needs them).
  virtual bool runsPiecewise() const { return false; }

  // Refused when set as when read: a time that is not finite, a plot step not > 0. That the
  // start lies before the end is checked when the run starts (either may be set first).
  void setStartTime(double t) { startTime = checkedFinite("startTime", t); }
  void setEndTime(double t) { endTime = checkedFinite("endTime", t); }
  void setPlotStepSize(double dt) { plotStepSize = checkedStepSize("plotStepSize", dt); }
  void setInitialState(const talvix::Vec &z0) { initialState <<= z0; }
  // The most plot rows a run may write: a plot step that gives more is refused before the
  // run starts (a typing slip in plotStepSize would otherwise fill the disk).
  void setMaximumPlotRows(double n) { maximumPlotRows = n; }
  double getMaximumPlotRows() const { return maximumPlotRows; }
  double getStartTime() const { return startTime; }
  double getEndTime() const { return endTime; }
  double getPlotStepSize() const { return plotStepSize; }

  // Refuses settings with which no integration can end (see checkSettings), clears what the
  // last run noted on the system for itself (DynamicSystemSolver::clearRunScopedState), then
  // applies the minimal end time when JORVAK_SET_MINIMAL_TEND is set. Every integrate and
  // preIntegrate calls it before it uses the time span.
  void debugInit();

 protected:
  // Why a code that needs independent constraint rows failed, where the system's rows come near
  // a singular position or depend on each other in its current state (the links named); ""
  // otherwise or where it cannot say. The first link it names in `namedFirst`, where given.
  std::string dependentConstraints(const Element **namedFirst = nullptr) const;
  // `failure` with that cause, standing at the first link it names (IntegrationFailure::because).
  IntegrationFailure becauseOfDependentConstraints(IntegrationFailure failure) const;
  // A code in an index form whose iteration took a trial state of its step off the constraints,
  // to where the system cannot be evaluated (a mass matrix of positions that are no longer
  // numbers), did so because the rows it solves depend on each other or near a singular position
  // where its last step ended: there, at the code's last accepted time t and state z (its first
  // getzSize() entries), throws the IntegrationFailure that says so, naming the links
  // (dependentConstraints) and the failure. Returns where that says nothing: the caller rethrows
  // the failure as it came.
  void stopWhereTrialStateFailed(const std::string &code, double t, const double *z,
                                 const std::exception &failure) const;
  // The refusals of trial states since the code's last accepted step (see trial_state_refusals.h);
  // forgotten at each accepted step.
  TrialStateRefusals trialRefusals;
  // The refusals of debugInit: a start or end time that is not finite, an end before the
  // start, a plot step that is not finite and positive or that gives more than
  // maximumPlotRows rows. Derived integrators add their own and call this first.
  virtual void checkSettings() const;
  // Raises the first failure among checks of settings made in code (the setting* checks of
  // admissible.h; an empty text passes), after where: "(Integrator::debugInit): ".
  void refuseFirstFailure(const std::string &where, std::initializer_list<std::string> failures) const;
  // A warning located at the solver's element (file and line when it was read from XML).
  void warnAtSolver(const std::string &text) const;
  // The setters' side of the readers' checks (integrator_xml.h): each refuses, with the
  // integrator's path, what the reader refuses at the element of that name, and gives the
  // value to store. A tolerance finite and > 0 (a scalar one as a vector of one entry); a
  // bound finite and ≥ 0 (0: the code's own); a step size finite and > 0; a finite value (whose
  // negative range has a meaning); a code's largest step finite, a negative one warned of and
  // given as 0 (the code's default); a step limit ≥ 0.
  talvix::Vec checkedTolerance(const std::string &name, const talvix::Vec &tol) const;
  talvix::Vec checkedToleranceScalar(const std::string &name, double tol) const;
  double checkedFiniteAtLeastZero(const std::string &name, double v) const;
  double checkedStepSize(const std::string &name, double h) const;
  double checkedFinite(const std::string &name, double v) const;
  double checkedCodeMaximumStep(const std::string &name, double h) const;
  int checkedStepLimit(int limit) const;
  // The system to integrate, or a located error when none was assigned or it is not initialised.
  DynamicSystemSolver &sys() const;
  // A given initial state must hold the state and the internal state of the system: else
  // "(<className>::integrate): size of z0 does not match, must be <size>, but is <given>".
  void checkInitialStateSize(const char *className) const;
  // Sets the system's state (and internal state) from the given initial state, or to the
  // elements' initial values when none was given.
  void setSystemInitialState() const;
  // With an initial state given: warns once at each element whose own initial values it
  // overrides (those not 0 that differ), naming the element's values and the ones used. The
  // system's state is left at the elements' own values: the caller sets the given ones.
  void warnOfOverriddenInitialValues() const;
  // Called by every integrator after each step (or output row) at the system's time t: after
  // the user's exit request (an interrupt of the runner) it throws IntegrationInterrupted, so
  // that the run ends with the rows up to t written and the files closed as the callers
  // unwind. One atomic load when no request is pending.
  void stopOnExitRequest(double t) const;
  // The plot time that follows the row at `previous` when the plot grid's next time is
  // gridTime: gridTime itself up to the end time (plus the caller's rounding), else the end
  // time once, so that the end time's row is written whatever the plot step, and infinity
  // after the row at the end time.
  double plotTimeAfter(double previous, double gridTime, double rounding) const;

  double startTime{0};
  double endTime{1};
  double plotStepSize{1e-4};
  double maximumPlotRows{1e8};
  talvix::Vec initialState;
};

// The refusal of a code that needs a state by a model without one.
JORVAK_EXPORT std::string noStateText();

// The text of a number for messages: shortest form that reads back to the same double.
JORVAK_EXPORT std::string numberText(double v);

// The error of a published code that gave up. Its message is the code's verdict ("Integrator
// <code> failed with <flagName> = <flag>"); what() adds what the code means by the flag and
// the time the integration reached.
class JORVAK_EXPORT IntegrationFailure : public JorvakError {
 public:
  IntegrationFailure(const Solver *solver, const std::string &code, const char *flagName, int flag, double t);
  // A run its wrapper stops where the code itself would go on without end: "Integrator <code>
  // stopped: <why>"; what() adds the time reached.
  IntegrationFailure(const Solver *solver, const std::string &code, const std::string &why, double t);
  IntegrationFailure(const IntegrationFailure &) = default;
  ~IntegrationFailure() noexcept override;
  const char *what() const noexcept override;
  // What the flag means and the time reached: ": <meaning>; the integration reached t = <t>".
  const std::string &getExplanation() const { return explanation; }
  // Adds what caused the failure where it is known ("; <cause>"); "" adds nothing.
  IntegrationFailure &because(const std::string &cause) {
    if (!cause.empty()) explanation += "; " + cause;
    return *this;
  }
  // The same, and where the cause names the model's element it comes from (the first link of a
  // loop that loses rank), the failure stands at that element's line instead of the solver's:
  // that is where the modeller must look.
  IntegrationFailure &because(const std::string &cause, const Element *namedFirst);

 private:
  std::string explanation;
  mutable std::string text;
};

// The end of a run by the user's exit request, at a step: "The integration was interrupted
// by the user's request at t = <t>; the plot rows up to that time are written."
class JORVAK_EXPORT IntegrationInterrupted : public JorvakError {
 public:
  IntegrationInterrupted(const Solver *solver, double t);
  IntegrationInterrupted(const IntegrationInterrupted &) = default;
  ~IntegrationInterrupted() noexcept override;
  double getTime() const { return time; }

 private:
  double time;
};

} // namespace Jorvak

#endif
