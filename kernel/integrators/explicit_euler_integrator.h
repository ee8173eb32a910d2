#ifndef JORVAK_INTEGRATORS_EXPLICIT_EULER_INTEGRATOR_H
#define JORVAK_INTEGRATORS_EXPLICIT_EULER_INTEGRATOR_H

// Explicit Euler: z <- z + stepSize·zd(t, z) with a fixed step, every k-th starting state
// plotted (k = plotStepSize / stepSize rounded). No events, no projection during the run.

#include "kernel/export.h"
#include "kernel/integrators/integrator.h"

namespace Jorvak {

class JORVAK_EXPORT ExplicitEulerIntegrator : public Integrator {
 public:
  ExplicitEulerIntegrator();
  ~ExplicitEulerIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;

  void setStepSize(double dt_) { dt = dt_; }
  double getStepSize() const { return dt; }
  int getStepCount() const { return integrationSteps; }
  int getPlotCount() const { return plots; }
  double getCpuTime() const { return cpuTime; }

 protected:
  void checkSettings() const override;

  double dt{0.001};
  int plots{0};
  int integrationSteps{0};
  int plotEvery{0};
  double clockMark{0};
  double cpuTime{0};
};

} // namespace Jorvak

#endif
