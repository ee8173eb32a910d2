#ifndef JORVAK_INTEGRATORS_QUASI_STATIC_INTEGRATOR_H
#define JORVAK_INTEGRATORS_QUASI_STATIC_INTEGRATOR_H

// Quasi-static integration: at every time step a damped Newton method finds the positions
// q and constraint forces la at which the smooth forces and the constraint forces balance
// (h + W·la = 0) and the gaps vanish; velocities and further states stay as they are.

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/integrators/fixed_step_integrator.h"

namespace Jorvak {

// The residual of one step at the time t: (h + W·la, g) of the variable (q, la).
class JORVAK_EXPORT hgFun : public Function<talvix::Vec(talvix::Vec)> {
 public:
  hgFun(DynamicSystemSolver *sys_, double t_) : sys(sys_), t(t_) {}
  ~hgFun() override;
  talvix::Vec operator()(const talvix::Vec &x) override;
  void setTime(double t_) { t = t_; }

 private:
  DynamicSystemSolver *sys;
  double t;
};

class JORVAK_EXPORT QuasiStaticIntegrator : public FixedStepIntegrator {
 public:
  QuasiStaticIntegrator();
  ~QuasiStaticIntegrator() override;

  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;

 protected:
  // subIntegrate(endTime) writes it.
  void plotEndRow() override {}

  // Settings no XML element reads.
  void setForceBalanceTolerance(double tol) { gTol = tol; }
  void setConstraintTolerance(double tol) { hTol = tol; }
  // 0 no extrapolation of the Newton start, 1 linear (from the step firstLinearStep on), 2 quadratic.
  void setExtrapolationOrder(int order, int firstLinearStep = 2) {
    extrapolationOrder = order;
    firstLinearExtrapolationStep = firstLinearStep;
  }
  void setJacobianUpdateInterval(int k) { jacobianUpdateInterval = k; }
  int getMaxIterations() const { return maxIterations; }
  // 64 bits: hundreds of iterations per step over millions of steps exceed an int.
  long long getSumIterations() const { return sumIterations; }

 private:
  double gTol{1e-10};
  double hTol{1e-10};
  int extrapolationOrder{0};
  int firstLinearExtrapolationStep{2};
  int jacobianUpdateInterval{1};

  double t{0};
  // Whether the state at t is solved for: a piecewise run solves at each tStop, and the next
  // piece steps on from there.
  bool solvedAtT{false};
  talvix::Vec z, q, u, x;
  // The solutions of the two steps before, for the extrapolated start of the Newton method.
  talvix::Vec previous, beforePrevious;
  int iter{0};
  int maxIterations{0};
  long long sumIterations{0};
};

} // namespace Jorvak

#endif
