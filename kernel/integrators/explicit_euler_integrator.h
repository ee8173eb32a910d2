#ifndef JORVAK_INTEGRATORS_EXPLICIT_EULER_INTEGRATOR_H
#define JORVAK_INTEGRATORS_EXPLICIT_EULER_INTEGRATOR_H

// Explicit Euler: z <- z + stepSize·zd(t, z) with a fixed step, every k-th starting state
// plotted. No events, no projection during the run.

#include "kernel/export.h"
#include "kernel/integrators/fixed_step_integrator.h"

namespace Jorvak {

class JORVAK_EXPORT ExplicitEulerIntegrator : public FixedStepIntegrator {
 public:
  ExplicitEulerIntegrator();
  ~ExplicitEulerIntegrator() override;

  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;

 protected:
  bool stepsOnGrid() const override { return true; }
};

} // namespace Jorvak

#endif
