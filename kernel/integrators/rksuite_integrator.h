#ifndef JORVAK_INTEGRATORS_RKSUITE_INTEGRATOR_H
#define JORVAK_INTEGRATORS_RKSUITE_INTEGRATOR_H

// The wrapper of RKSUITE: SETUP defines the problem from the system's state, CT takes one
// step per call, INTRP gives the state inside the last step for the plot grid and the event
// location (the step callback of RootFindingIntegrator). The integration can be split into
// preIntegrate, subIntegrate (up to a stop time, any number of times) and postIntegrate; a
// subIntegrate that follows one which reached its stop time moves the code's end (RESET) and
// goes on with its step size and last derivative, unless restartSubIntegration was called or
// the system's time or state is no longer where the last call left them (then SETUP anew).
// RKSUITE keeps its state in process-wide records and its derivative routine has no user
// data: one RKSuiteIntegrator integrates at a time, found through selfStatic.

#include <limits>
#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/root_finding_integrator.h"

namespace Jorvak {

class JORVAK_EXPORT RKSuiteIntegrator : public RootFindingIntegrator {
 public:
  RKSuiteIntegrator();
  ~RKSuiteIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void restartSubIntegration() override { continuable = false; }
  void postIntegrate() override;
  bool runsPiecewise() const override { return true; }

  // 1: RK23, 2: RK45 (the default), 3: RK78 (refused: it has no interpolation), 4: unknown.
  void setMethod(int m) { method = m; }
  void setRelativeTolerance(double tol) { rTol = tol; }
  void setThreshold(const talvix::Vec &t) { thres <<= t; }
  void setThreshold(double t) { thres <<= talvix::Vec(1, talvix::INIT, t); }
  void setInitialStepSize(double dt) { dt0 = dt; }

  // RKSUITE's derivative routine F(t, z, zd), for the integrator in selfStatic.
  static void fzdot(const double *t, const double *z, double *zd);

 private:
  // The kernel's error for a catastrophic error of the code, with the code's text.
  [[noreturn]] void throwCatastrophic(const std::exception &e) const;
  void checkOptions();
  void setup(double tStop, double firstStep);
  // Whether the code can go on to a new stop time from where it stands: the last call reached
  // its stop time and the system is still at the code's time and state.
  bool canContinue() const;
  void release();
  double positionErrorAllowed(int i, double q) const override {
    return (thres.size() == 0 ? 0. : thres.e(i < thres.size() ? i : 0)) + rTol * std::fabs(q);
  }

  int zSize{0};
  int method{2};
  talvix::Vec thres;
  double rTol{1e-6};
  double dt0{0};
  int lenwrk{0};
  int messages{0};
  int lenint{0};
  double t{0};
  bool continuable{false}; // the last subIntegrate reached its stop time
  // Where the code last came back having spent its evaluations of the state derivative (5000)
  // without reaching its stop time.
  double muchWorkAt{-std::numeric_limits<double>::infinity()};
  std::vector<double> work;
  std::vector<double> workint;
  talvix::Vec z;
  talvix::Vec zd;
  talvix::Vec zdWant;
  // The state the code's current step starts from, to take it again from there.
  std::vector<double> zStart;
  // Set while the wrapper handles a step the code accepted: every state evaluated then is
  // of the motion.
  bool betweenSteps{true};

  static RKSuiteIntegrator *selfStatic;
};

} // namespace Jorvak

#endif
