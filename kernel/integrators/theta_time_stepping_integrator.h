#ifndef JORVAK_INTEGRATORS_THETA_TIME_STEPPING_INTEGRATOR_H
#define JORVAK_INTEGRATORS_THETA_TIME_STEPPING_INTEGRATOR_H

// Time stepping with a linearised implicit velocity update (theta method): h is
// linearised in q and u by forward differences at the step's start, the system is
// evaluated at t + θ·Δt, and velocity increment and impulses come from one linear system
// with the iteration matrix A = M − θΔt·∂h/∂u − θ²Δt²·∂h/∂q·T. The integrator forms the
// impact problem's G = Wᵀ·A⁻¹·V and bi itself.

#include "kernel/export.h"
#include "kernel/integrators/time_stepping_integrator.h"

namespace Jorvak {

class JORVAK_EXPORT ThetaTimeSteppingIntegrator : public TimeSteppingIntegrator {
 public:
  ThetaTimeSteppingIntegrator();
  ~ThetaTimeSteppingIntegrator() override;

  // The settings of time stepping, then theta.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  // Prints no summary.
  void postIntegrate() override;

  void setTheta(double theta_);
  // The one check of theta, read or set: "" within [0, 1], else the refusal's text.
  static std::string thetaProblem(double theta);

 private:
  // From the activity at the step's start and the Jacobians Jq, Ju: the drift projection, the
  // impulses and the step's velocities and positions.
  void takeStep(bool grazeTried) override;
  bool decidesOnStartPositions() const override { return true; }
  // Besides opening the contacts that closed at the step's start, it watches those open there
  // whose path may turn at their contours within the step: a contour a slowing approach dips
  // into and leaves within one step (a stop within a piston's last a·Δt²/2 of travel) shows at
  // neither end, and the step's rates, its constraints held at its start, cannot place that
  // turn within the depth it makes over the step: the run says so (see
  // Link::watchTurnWithinStep).
  bool openContactsForStep() override;
  double theta{0.5};
  // Work of a step, sized once for the system.
  talvix::Mat Jq, Ju, JqT, AinvV;
  talvix::SqrMat A;
  talvix::VecInt ipiv;
  talvix::Vec h0, r, Ainvr;
};

} // namespace Jorvak

#endif
