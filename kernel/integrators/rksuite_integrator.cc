#include "kernel/integrators/rksuite_integrator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

RKSuiteIntegrator *RKSuiteIntegrator::selfStatic = nullptr;

namespace {

const char *const where = "(RKSuiteIntegrator::integrate): ";

// The state inside RKSUITE's last step by INTRP, written straight into the system's state
// (the step's end is the state itself). The extra stages that INTRP may evaluate move the
// system's time: it is set back to x.
class RksuiteDense final : public RootFindingIntegrator::DenseOutput {
 public:
  RksuiteDense(DynamicSystemSolver &s_, double t_, const double *z_, int n_, double *zdWant_, double *work_,
               double *workint_, int lenint_)
      : s(s_), t(t_), z(z_), n(n_), zdWant(zdWant_), work(work_), workint(workint_), lenint(lenint_) {}
  void operator()(double x, double *out) const override {
    if (x == t) {
      for (int i = 0; i < n; ++i) out[i] = z[i];
      return;
    }
    rksuite::intrp(x, 'S', n, out, zdWant, &RKSuiteIntegrator::fzdot, work, workint, lenint);
    s.setTime(x);
  }

 private:
  DynamicSystemSolver &s;
  double t;
  const double *z;
  int n;
  double *zdWant, *work, *workint;
  int lenint;
};

int methodOf(const std::string &name) {
  if (name == "RK23") return 1;
  if (name == "RK45") return 2;
  if (name == "RK78") return 3;
  return 4;
}

} // namespace

RKSuiteIntegrator::RKSuiteIntegrator() = default;

RKSuiteIntegrator::~RKSuiteIntegrator() {
  if (selfStatic == this) selfStatic = nullptr;
}

void RKSuiteIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  if (auto *e = child(element, "method")) method = methodOf(getQuotedText(e));
  if (auto *e = child(element, "relativeToleranceScalar")) {
    rTol = toleranceScalar(e);
    warnOfNoAccuracy(msg(Warn), e, talvix::Vec(1, talvix::INIT, rTol));
  }
  if (auto *e = child(element, "threshold")) thres <<= toleranceVector(e);
  if (auto *e = child(element, "thresholdScalar")) setThreshold(toleranceScalar(e));
  if (auto *e = child(element, "initialStepsize")) dt0 = finiteAtLeastZeroAt(e);
}

void RKSuiteIntegrator::fzdot(const double *time, const double *state, double *derivative) {
  RKSuiteIntegrator &me = *selfStatic;
  DynamicSystemSolver &s = *me.system;
  const int n = me.zSize;
  // Between the code's steps it interpolates inside the step it accepted: no trial state.
  const auto atAcceptedState = [&] { return me.betweenSteps || *time == me.t; };
  me.trialRefusals.evaluate(
      n, state, atAcceptedState,
      [&] {
        s.setTime(*time);
        double *zs = s.getState().begin();
        for (int i = 0; i < n; ++i) zs[i] = state[i];
        s.resetUpToDate();
        const double *d = s.evalzd().begin();
        for (int i = 0; i < n; ++i) derivative[i] = d[i];
      },
      [&] { std::fill(derivative, derivative + n, std::numeric_limits<double>::quiet_NaN()); });
}

void RKSuiteIntegrator::integrate() {
  preIntegrate();
  subIntegrate(endTime);
  postIntegrate();
}

// RKSUITE ends the process on a setting it refuses: every such setting is refused here
// first, with the integrator's location.
void RKSuiteIntegrator::checkOptions() {
  refuseFirstFailure(where, {settingWithin("relativeToleranceScalar", rTol, rksuite::smallestTolerance(),
                                           rksuite::largestTolerance())});
  for (int i = 0; i < thres.size(); ++i) {
    const std::string name = "threshold entry " + std::to_string(i + 1);
    refuseFirstFailure(where, {settingAtLeast(name, thres.e(i), rksuite::smallestThreshold()),
                               settingFinite(name, thres.e(i))});
  }
  refuseFirstFailure(where, {settingFinite("initialStepsize", dt0)});
}

void RKSuiteIntegrator::preIntegrate() {
  if (method == 4) throwError(std::string(where) + "method unknown");
  if (method == 3)
    throwError(std::string(where) + "method RK78 has no interpolation for the plot grid and the events; use RK23 or RK45");
  debugInit();
  if (selfStatic) throwError("RKSuiteIntegrator can only integrate one system.");
  selfStatic = this;
  try {
    DynamicSystemSolver &s = sys();
    zSize = s.getzSize();
    if (zSize == 0) throwError(std::string(where) + noStateText());
    checkInitialStateSize("RKSuiteIntegrator");
    if (thres.size() == 0) setThreshold(1e-10);
    if (thres.size() == 1 && zSize != 1) thres <<= talvix::Vec(zSize, talvix::INIT, thres.e(0));
    if (thres.size() != zSize)
      throwError(std::string(where) + "size of thres does not match, must be " + std::to_string(zSize));
    checkOptions();

    // Every check passed: now the system's state may change.
    setSystemInitialState();
    z <<= talvix::Vec(zSize);
    lenwrk = 64 * zSize;
    work.assign(lenwrk, 0.0);
    lenint = 12 * zSize;
    workint.assign(lenint, 0.0);
    messages = 1;
    zd <<= talvix::Vec(zSize);
    zdWant <<= talvix::Vec(zSize);
    zStart.assign(static_cast<std::size_t>(zSize), 0.0);

    t = startTime;
    s.setTime(t);
    s.resetUpToDate();
    s.computeInitialCondition();
    s.plot();
    startPlotGrid(t);
    for (int i = 0; i < zSize; ++i) z.e(i) = s.getState().e(i);
  } catch (const rksuite::CatastrophicError &e) {
    release();
    throwCatastrophic(e);
  } catch (...) {
    release();
    throw;
  }
}

void RKSuiteIntegrator::setup(double tStop, double firstStep) {
  rksuite::setup(zSize, t, z.begin(), tStop, rTol, thres.begin(), method, 'C', false, firstStep, work.data(),
                 lenwrk, messages != 0);
}

void RKSuiteIntegrator::subIntegrate(double tStop) {
  if (selfStatic != this)
    throwError("(RKSuiteIntegrator::subIntegrate): no integration prepared, preIntegrate must come first");
  try {
    DynamicSystemSolver &s = *system;
    // Nothing is left to integrate below the root-finding resolution; SETUP would refuse an
    // interval it cannot resolve and end the process.
    auto goesOn = [&] {
      return t < tStop - epsroot && tStop - t >= rksuite::minimalStep(method, t, tStop);
    };
    // A slice ends at tStop also where the code cannot step the rest (an event found closer to
    // it than that): the state there differs from the system's by the gap times its
    // derivative, up to the square of the gap. The code starts afresh from it.
    auto endAtStop = [&] {
      if (!carryTo(tStop)) return;
      t = tStop;
      for (int i = 0; i < zSize; ++i) z.e(i) = s.getState().e(i);
      continuable = false;
      plotRowsAt(tStop);
    };
    if (!goesOn()) {
      endAtStop();
      return;
    }
    if (canContinue())
      rksuite::reset(tStop);
    else {
      // Afresh from the system as it is: the caller may have set its state since.
      t = s.getTime();
      for (int i = 0; i < zSize; ++i) z.e(i) = s.getState().e(i);
      setup(tStop, dt0);
    }
    continuable = false;
    // Where the code's current setup ends: before tStop after a step past a refused trial state.
    double pieceEnd = tStop;
    while (goesOn()) {
      double taken = 0;
      int flag = 0;
      const double tStart = t;
      std::copy(z.begin(), z.begin() + zSize, zStart.begin());
      betweenSteps = false;
      rksuite::ct(&RKSuiteIntegrator::fzdot, &t, z.begin(), zd.begin(), work.data(), &flag, &taken);
      betweenSteps = true;
      // The code's error test passes a step whose stages the model refused (its estimate is not
      // a number), and a first step that passes it the code takes again larger: it would leap
      // over the whole span. It starts again from the step's start, up to half the step on.
      if (trialRefusals.any() && !TrialStateRefusals::allFinite(zSize, z.begin())) {
        const double firstStep = trialRefusals.halvedRetake(tStart, t - tStart);
        pieceEnd = tStart + firstStep;
        if (!(pieceEnd - tStart >= rksuite::minimalStep(method, tStart, pieceEnd))) trialRefusals.raiseKept();
        trialRefusals.forget();
        t = tStart;
        std::copy(zStart.begin(), zStart.end(), z.begin());
        continuable = false;
        setup(pieceEnd, firstStep);
        continue;
      }
      // Twice 5000 evaluations within the time the system takes for one event: the code's steps
      // do not get past the contacts that open and close there, and it would go on so for ever.
      if (flag == 3) {
        if (t - muchWorkAt <= DynamicSystemSolver::shiftWindow(t)) {
          std::ostringstream text;
          text.precision(12);
          text << "RKSUITE spent twice 5000 evaluations of the state derivative within "
               << DynamicSystemSolver::shiftWindow(t) << " s at t = " << t
               << ": its steps do not get past the events there (contacts that open and close within a step). "
                  "Integrate the model with a code that steps through them, such as the DOPRI5Integrator, the "
                  "RADAU5Integrator or the LSODEIntegrator.";
          throwError(text.str());
        }
        muchWorkAt = t;
      }
      // Warnings without a step (many stops at the end, much work, stiffness): go on.
      if (flag >= 2 && flag <= 4) continue;
      if (flag >= 5) trialRefusals.raiseKept();
      if (flag >= 5) throw IntegrationFailure(this, "RKSUITE", "result", flag, t);
      const RksuiteDense dense(s, t, z.begin(), zSize, zdWant.begin(), work.data(), workint.data(), lenint);
      const bool pieceEnded = pieceEnd < tStop && t == pieceEnd;
      if (!acceptedStep(t - taken, t, z.begin(), dense)) {
        if (pieceEnded) {
          pieceEnd = tStop;
          if (goesOn()) setup(tStop, dt0);
          continue;
        }
        // Only a step of the code that ends at tStop leaves it where RESET can move its end.
        continuable = t == tStop;
        continue;
      }
      pieceEnd = tStop;
      // An event or a projection changed the system: restart from its time and state.
      continuable = false;
      if (rootFound) takeStopVectorAfterEvent();
      t = s.getTime();
      for (int i = 0; i < zSize; ++i) z.e(i) = s.getState().e(i);
      if (goesOn()) setup(tStop, dt0);
    }
    // Plot rows and event checks inside the last step leave the system at their own times:
    // the caller gets it at the end of the step, tStop.
    if (s.getTime() != t) {
      s.setTime(t);
      for (int i = 0; i < zSize; ++i) s.getState().e(i) = z.e(i);
      s.resetUpToDate();
    }
    endAtStop();
  } catch (const rksuite::CatastrophicError &e) {
    release();
    throwCatastrophic(e);
  } catch (...) {
    release();
    throw;
  }
}

bool RKSuiteIntegrator::canContinue() const {
  if (!continuable || system->getTime() != t) return false;
  const double *zs = system->getState().begin();
  for (int i = 0; i < zSize; ++i)
    if (zs[i] != z.e(i)) return false;
  return true;
}

void RKSuiteIntegrator::throwCatastrophic(const std::exception &e) const {
  throwError(std::string("Integrator RKSUITE stopped with a catastrophic error:\n") + e.what());
}

void RKSuiteIntegrator::postIntegrate() { release(); }

void RKSuiteIntegrator::release() {
  continuable = false;
  if (selfStatic == this) selfStatic = nullptr;
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RKSuiteIntegrator)

} // namespace Jorvak
