#ifndef JORVAK_INTEGRATORS_ODEPACK_INTEGRATORS_H
#define JORVAK_INTEGRATORS_ODEPACK_INTEGRATORS_H

// Wrappers of the ODEPACK codes DLSODE (Adams or BDF, as chosen) and DLSODA (switching by
// itself). They drive the code one step at a time and, after every step, run the step
// callback of RootFindingIntegrator on the code's interpolating polynomial: events, plot
// grid, drift projection; after an event the code restarts (ISTATE 1), after a projection
// within its error it goes on from the projected state.

#include <atomic>

#include "kernel/export.h"
#include "kernel/integrators/adams_stiffness.h"
#include "kernel/integrators/root_finding_integrator.h"

namespace Jorvak {

// The ODEPACK codes keep their state in process-wide records: one integration with any of
// them at a time. Taken by an atomic test-and-set, released on every way out.
JORVAK_EXPORT extern std::atomic<bool> odePackInUse;

// What the LSODE and LSODA wrappers share: settings, checks and the step loop.
class JORVAK_EXPORT OdepackIntegrator : public ToleranceControlledIntegrator {
 public:
  OdepackIntegrator();
  ~OdepackIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;

  void setInitialStepSize(double dt) { initialStepSize = checkedFiniteAtLeastZero("initialStepSize", dt); }
  void setMaximumStepSize(double dt) { maximumStepSize = checkedCodeMaximumStep("maximumStepSize", dt); }
  void setMinimumStepSize(double dt) { minimumStepSize = checkedFiniteAtLeastZero("minimumStepSize", dt); }
  void setStepLimit(int limit) { stepLimit = checkedStepLimit(limit); }

  // The right-hand side F of the codes: neq holds n and the wrapper's address. y is not
  // read: the codes always evaluate at the system's state storage, which they hold as Y.
  static void fzdot(int *neq, double *t, double *y, double *ydot);

 protected:
  struct CodeCall {
    int *neq;
    double *y;
    double *t;
    int itol;
    int *istate;
    double *rwork;
    int lrw;
    int *iwork;
    int liw;
  };
  virtual const char *className() const = 0;  // "LSODEIntegrator"
  virtual const char *codeName() const = 0;   // "LSODE"
  // Checks of the wrapper before anything else (the guard is not taken yet).
  virtual void checkCode() const {}
  virtual void call(CodeCall &c) = 0;
  bool driftOutgrowsTolerance() const override { return true; }
  // After a call that took one accepted step to *c.t; restarted: the call started the code.
  virtual void afterCodeStep(const CodeCall &c, bool restarted) {
    (void)c;
    (void)restarted;
  }

  double maximumStepSize{0};
  double minimumStepSize{0};
  double initialStepSize{0};
  int stepLimit{10000};
};

class JORVAK_EXPORT LSODEIntegrator : public OdepackIntegrator {
 public:
  LSODEIntegrator();
  ~LSODEIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;

  // The code's method flag: 10 Adams (functional iteration), 22 BDF (full Jacobian by
  // differences); 23 marks a method text that was not recognised.
  void setMethod(int mf) { method = mf; }
  int getMethod() const { return method; }

 protected:
  const char *className() const override { return "LSODEIntegrator"; }
  const char *codeName() const override { return "LSODE"; }
  void checkCode() const override;
  void call(CodeCall &c) override;
  // Under the Adams method: says when the motion becomes stiff and stops the run where it stays
  // so (AdamsStiffness), and when its steps crawl (AdamsCrawl), naming the stiff method.
  void afterCodeStep(const CodeCall &c, bool restarted) override;

  int method{10};
  AdamsStiffness stiffness;
  AdamsCrawl crawl;
};

class JORVAK_EXPORT LSODAIntegrator : public OdepackIntegrator {
 public:
  LSODAIntegrator();
  ~LSODAIntegrator() override;

 protected:
  const char *className() const override { return "LSODAIntegrator"; }
  const char *codeName() const override { return "LSODA"; }
  void call(CodeCall &c) override;
};

} // namespace Jorvak

#endif
