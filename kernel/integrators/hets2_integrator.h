#ifndef JORVAK_INTEGRATORS_HETS2_INTEGRATOR_H
#define JORVAK_INTEGRATORS_HETS2_INTEGRATOR_H

// Half-explicit time stepping of second order for systems with set-valued contacts: an
// explicit first stage corrected by the constraint forces at its positions, then a
// trapezoidal second stage whose constraint forces make the end velocity admissible. When
// a contact closes during the step, the second stage is impulsive: the smooth
// accelerations of both stages are averaged and the impact solver finds the impulses.
// The stages hold the constraints on the level of velocities only: a step starts from
// positions projected onto the closed links where one of them drifted beyond its own gap
// tolerance (a loop's joints open by 1e-5 m within two crank turns at 1e-4 s steps would move
// a stop on the loop by as much), and onto the constraints near a singular position.
// The contacts are read at the steps' ends only: one open at both ends whose gap passed through
// its contour in between (a piston turning at its dead centre just past a stop) has the step
// taken again, up to where the gap's path meets the contour and from there to the step's end,
// so that it strikes the contour there.

#include "kernel/export.h"
#include "kernel/integrators/fixed_step_integrator.h"

namespace Jorvak {

class JORVAK_EXPORT HETS2Integrator : public FixedStepIntegrator {
 public:
  HETS2Integrator();
  ~HETS2Integrator() override;

  // The run's settings of the system are the scheme's (the constraint solver for the plots'
  // forces, solves that start from the last one's forces, the links' acceleration and force
  // tolerances 1e-10/Δt), taken at preIntegrate; the model's own come back at postIntegrate, or
  // where integrate ends by an exception (DynamicSystemSolver::keepModelSettings).
  void integrate() override;
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;
  // Activity at the current positions; re-sizes on a change. Whether a contact closed.
  bool evaluateStage();

 protected:
  // The row the next step would write at its start.
  void plotEndRow() override;
  // Its steps and rows lie on the grids t0 + k·dt and t0 + m·Δt: as running sums, 50,000
  // steps of 0.1 ms from 1e6 s ended 2.67e-6 s short of the end time.
  bool stepsOnGrid() const override { return true; }

  // A step's parts: the activity at its start, its projections and the start quantities the
  // stages read (each contact open there noting its gap's path start); the row due at the start;
  // the two stages up to `end` (the system's time then), which say whether the step is
  // impulsive; what ends a step (the links' internal states after a smooth one).
  void startStep();
  void plotStartRow(double tStop);
  bool takeStages(double end);
  void finishStep(bool impact);
  // A step taken again from its start, shorter (its size set): the start state back, its
  // activity, the links' increments of the new size and the paths' starts.
  void restoreStepStart(double start);
  void startAgain();
  // The earliest fraction of the step at which an open contact's gap passed its contour within
  // it (Link::contourMetWithinStep), not a number where none did.
  double contourMetWithinStep(bool saySo);

  int getImpulsiveSteps() const { return impulsiveSteps; }
  int getMaxIterations() const { return maxIterations; }
  // 64 bits: hundreds of iterations per step over millions of steps exceed an int.
  long long getSumIterations() const { return sumIterations; }

 private:
  double plotTime{0};
  long long plotRows{0};
  int impulsiveSteps{0};
  int maxIterations{0};
  long long sumIterations{0};
  // Copies of the stage quantities of one step, sized once for the system.
  talvix::Vec q0, u0, h0, h2, Minvh0, Minvh2, a1, work;
  // The relative velocities at the step's end beyond W2ᵀ·u: those of a base whose motion is
  // prescribed.
  talvix::Vec baseVelocity;
  // The links' own states (a tyre's relaxed slips) at the step's start and their increments
  // there and at the first stage's end.
  talvix::Vec x0, dx0, dx1;
  talvix::Mat T0, V0, V2, W2;
  talvix::SymMat LLM0, LLM2;
};

} // namespace Jorvak

#endif
