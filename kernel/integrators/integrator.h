#ifndef JORVAK_INTEGRATORS_INTEGRATOR_H
#define JORVAK_INTEGRATORS_INTEGRATOR_H

// Integrator: the base of every time integrator. It holds the time span, the plot step
// and an optional initial state read from the model, and the entry points a driver calls:
// execute (= integrate) or, piecewise, preIntegrate, subIntegrate and postIntegrate.

#include "kernel/core/jorvak_error.h"
#include "kernel/core/solver.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT Integrator : public Solver {
 public:
  Integrator();
  ~Integrator() override;

  void execute() override { integrate(); }
  void initializeUsingXML(xercesc::DOMElement *element) override;
  const talvix::Vec &getInitialState() const override { return initialState; }

  virtual void integrate() = 0;
  virtual void preIntegrate();
  virtual void subIntegrate(double tStop);
  virtual void postIntegrate();

  void setStartTime(double t) { startTime = t; }
  void setEndTime(double t) { endTime = t; }
  void setPlotStepSize(double dt) { plotStepSize = dt; }
  void setInitialState(const talvix::Vec &z0) { initialState <<= z0; }
  // The most plot rows a run may write: a plot step that gives more is refused before the
  // run starts (a typing slip in plotStepSize would otherwise fill the disk).
  void setMaximumPlotRows(double n) { maximumPlotRows = n; }
  double getMaximumPlotRows() const { return maximumPlotRows; }
  double getStartTime() const { return startTime; }
  double getEndTime() const { return endTime; }
  double getPlotStepSize() const { return plotStepSize; }

  // Refuses settings with which no integration can end (see checkSettings), then applies
  // the minimal end time when JORVAK_SET_MINIMAL_TEND is set. Every integrate and
  // preIntegrate calls it before it uses the time span.
  void debugInit();

 protected:
  // The refusals of debugInit: a start or end time that is not finite, an end before the
  // start, a plot step that is not finite and positive or that gives more than
  // maximumPlotRows rows. Derived integrators add their own and call this first.
  virtual void checkSettings() const;
  // The system to integrate, or a located error when none was assigned.
  DynamicSystemSolver &sys() const;
  // A given initial state must hold the state and the internal state of the system: else
  // "(<className>::integrate): size of z0 does not match, must be <size>".
  void checkInitialStateSize(const char *className) const;
  // Sets the system's state (and internal state) from the given initial state, or to the
  // elements' initial values when none was given.
  void setSystemInitialState() const;

  double startTime{0};
  double endTime{1};
  double plotStepSize{1e-4};
  double maximumPlotRows{1e8};
  talvix::Vec initialState;
};

// The text of a number for messages: shortest form that reads back to the same double.
JORVAK_EXPORT std::string numberText(double v);

// The error of a published code that gave up. Its message is the code's verdict ("Integrator
// <code> failed with <flagName> = <flag>"); what() adds what the code means by the flag and
// the time the integration reached.
class JORVAK_EXPORT IntegrationFailure : public JorvakError {
 public:
  IntegrationFailure(const Solver *solver, const std::string &code, const char *flagName, int flag, double t);
  IntegrationFailure(const IntegrationFailure &) = default;
  ~IntegrationFailure() noexcept override;
  const char *what() const noexcept override;
  // What the flag means and the time reached: ": <meaning>; the integration reached t = <t>".
  const std::string &getExplanation() const { return explanation; }

 private:
  std::string explanation;
  mutable std::string text;
};

} // namespace Jorvak

#endif
