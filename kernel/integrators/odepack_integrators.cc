#include "kernel/integrators/odepack_integrators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/integrators/code_guard.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

std::atomic<bool> odePackInUse{false};

namespace {

static_assert(sizeof(void *) <= 2 * sizeof(int), "the wrapper's address fits NEQ(2) and NEQ(3)");

// The code's interpolating polynomial on its last step, from the history array.
class HistoryDenseOutput final : public RootFindingIntegrator::DenseOutput {
 public:
  HistoryDenseOutput(const double *yh_, int *nyh_) : yh(yh_), nyh(nyh_) {}
  void operator()(double x, double *z) const override {
    const int k = 0;
    int iflag = 0;  // every time asked for lies within the last step
    jorvak_dintdy_(&x, &k, yh, nyh, z, &iflag);
  }

 private:
  const double *yh;
  int *nyh;
};

} // namespace

// ---- Shared part ----------------------------------------------------------------------------

OdepackIntegrator::OdepackIntegrator() = default;

OdepackIntegrator::~OdepackIntegrator() = default;

void OdepackIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  readToleranceAndStepSettings(element, aTol, rTol, initialStepSize, maximumStepSize, stepLimit, msg(Warn),
                               &minimumStepSize);
}

void OdepackIntegrator::fzdot(int *neq, double *t, double *, double *ydot) {
  OdepackIntegrator *me;
  std::memcpy(&me, neq + 1, sizeof me);
  DynamicSystemSolver &s = *me->system;
  s.setTime(*t);
  s.resetUpToDate();
  // A trial state refused gives a rate that is not a number: LSODE's corrector does not converge
  // and the code retries the step at a quarter of its length (LSODA's may take it for converged:
  // see integrate).
  me->trialRefusals.evaluate(
      neq[0], s.getState().begin(), TrialStateRefusals::never,
      [&] {
        const double *d = s.evalzd().begin();
        for (int i = 0; i < neq[0]; ++i) ydot[i] = d[i];
      },
      [&] { std::fill(ydot, ydot + neq[0], std::numeric_limits<double>::quiet_NaN()); });
}

void OdepackIntegrator::integrate() {
  checkCode();
  debugInit();
  CodeGuard guard(&odePackInUse);
  if (!guard.acquired())
    throwError("Only one integration with LSODARIntegrator, LSODERIntegrator and LSODEIntegrator at a time is "
               "possible.");
  const std::string where = std::string("(") + className() + "::integrate): ";
  DynamicSystemSolver &s = sys();
  const int n = s.getzSize();
  if (n == 0) throwError(where + noStateText());
  checkInitialStateSize(className());
  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-6);
  const int itol = 1 + (aTol.size() > 1 ? 1 : 0) + (rTol.size() > 1 ? 2 : 0);
  if (aTol.size() > 1 && aTol.size() != n)
    throwError(where + "size of aTol does not match, must be " + std::to_string(n));
  if (rTol.size() > 1 && rTol.size() != n)
    throwError(where + "size of rTol does not match, must be " + std::to_string(n));

  // Every check passed: now the system's state may change.
  setSystemInitialState();
  int neq[3] = {n, 0, 0};
  OdepackIntegrator *me = this;
  std::memcpy(neq + 1, &me, sizeof me);
  double t = startTime;
  int istate = 1;
  std::vector<double> rwork(2 * (static_cast<std::size_t>(n) * n + 9 * static_cast<std::size_t>(n) + 22), 0.0);
  std::vector<int> iwork(2 * static_cast<std::size_t>(n) + 40, 0);
  rwork[4] = initialStepSize;
  rwork[5] = maximumStepSize;
  rwork[6] = minimumStepSize;
  iwork[5] = stepLimit;

  s.setTime(t);
  s.resetUpToDate();
  s.computeInitialCondition();
  s.plot();
  startPlotGrid(t);
  plotGridLimit = endTime + epsroot;

  const double *yh = rwork.data() + 20;  // the history array; its first column is y at t
  const HistoryDenseOutput dense(yh, neq);
  CodeCall c{neq, s.getState().begin(), &t, itol, &istate, rwork.data(), static_cast<int>(rwork.size()),
             iwork.data(), static_cast<int>(iwork.size())};
  // The state each step starts from.
  std::vector<double> stepStart(n);
  while (t < endTime - epsroot) {
    c.y = s.getState().begin();
    const bool restarted = istate == 1;
    const double tStart = t;
    std::copy(c.y, c.y + n, stepStart.begin());
    call(c);
    rwork[4] = initialStepSize;
    if (istate < 0) {
      trialRefusals.raiseKept();
      throw IntegrationFailure(this, codeName(), "istate", istate, t);
    }
    if (istate != 1 && istate != 2) continue;
    // LSODA's corrector may take rates that are not numbers for converged, and its error test
    // then passes: a step past a refused trial state whose end is not a number is taken again
    // from its start, shorter, the code started afresh.
    if (trialRefusals.any() && !TrialStateRefusals::allFinite(n, yh)) {
      rwork[4] = trialRefusals.halvedRetake(tStart, t - tStart);
      t = tStart;
      s.setTime(t);
      std::copy(stepStart.begin(), stepStart.end(), s.getState().begin());
      s.resetUpToDate();
      istate = 1;
      continue;
    }
    afterCodeStep(c, restarted);
    if (acceptedStep(t - rwork[10], t, yh, dense)) {
      if (rootFound || !historyFitsProjection(yh, s.getState().begin(), n)) {
        // An event changed the system, or a projection moved it by more than the code's error:
        // the code starts afresh from it.
        istate = 1;
        if (rootFound) takeStopVectorAfterEvent();
        t = s.getTime();
      } else {
        // A projection moved the state at t within the code's error: the code goes on at its
        // order and step from the moved state, its history's polynomial shifted with it.
        // Started afresh, its first steps (of order one) would each be off by its tolerance
        // times a large factor, over and over where a passage's approach projects every few
        // steps. Only the value moves: the scaled derivatives keep the history's, as an Adams
        // formula keeps its past derivatives when its newest value is corrected. Taken at the
        // moved state instead, the first of them differs by the step times the change of the
        // right-hand side, and on the loops and Bricard's linkage that moved the end errors
        // only within their spread over neighbouring tolerances (a factor of 3 to 10).
        const double *z = s.getState().begin();
        std::copy(z, z + n, rwork.data() + 20);
      }
    }
  }
  // A run whose last event or last step ends closer to the end time than the code can step
  // ends there. After a step, whose rows may have left the system earlier, it goes on from the
  // step's end.
  if (!std::isinf(nextPlotTime) && s.getTime() < t) {
    s.setTime(t);
    for (int i = 0; i < n; ++i) s.getState().e(i) = yh[i];
    s.resetUpToDate();
  }
  endRunAtEndTime();
}

// ---- LSODE -------------------------------------------------------------------------------------

LSODEIntegrator::LSODEIntegrator() = default;

LSODEIntegrator::~LSODEIntegrator() = default;

void LSODEIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  OdepackIntegrator::initializeUsingXML(element);
  if (auto *e = child(element, "method")) {
    const std::string m = getQuotedText(e);
    method = (m == "nonstiff" || m == "Adams") ? 10 : (m == "stiff" || m == "BDF") ? 22 : 23;
  }
}

void LSODEIntegrator::integrate() {
  stiffness = AdamsStiffness();
  crawl = AdamsCrawl(getEndTime() - getStartTime());
  OdepackIntegrator::integrate();
}

void LSODEIntegrator::checkCode() const {
  if (method != 10 && method != 22) throwError("(LSODEIntegrator::integrate): method unknown");
}

void LSODEIntegrator::afterCodeStep(const CodeCall &c, bool restarted) {
  if (method != 10) return;
  const AdamsStiffness::Verdict v = stiffness.afterLsodeStep(*c.t, *c.neq, c.rwork, c.iwork, restarted);
  const char *stiff = "<method>\"stiff\"</method> (BDF), which takes such a motion in the steps its accuracy allows";
  if (crawl.afterStep(*c.t)) {
    std::ostringstream text;
    text.precision(9);
    text << "LSODE's Adams method crawls at t = " << *c.t << ": its last " << AdamsCrawl::crawlSteps
         << " steps since t = " << crawl.crawlSince() << " covered " << *c.t - crawl.crawlSince()
         << " s, each as short as its error estimate holds it (as where a contact's or its friction's force switches "
            "within the steps); set "
         << stiff << ", or integrate with DOPRI5";
    warnAtSolver(text.str());
  }
  if (v == AdamsStiffness::Verdict::goesOn) return;
  std::ostringstream text;
  text.precision(9);
  const char *held = " held by the corrector's convergence far below what their error allows; ";
  if (v == AdamsStiffness::Verdict::becameStiff) {
    text << "LSODE's Adams method meets a stiff motion at t = " << *c.t << " (since t = " << stiffness.stiffSince()
         << "): its steps are" << held << "set " << stiff;
    warnAtSolver(text.str());
    return;
  }
  text << "LSODE's Adams method stopped at t = " << *c.t << ": the motion has been stiff since t = "
       << stiffness.stiffSince() << ", " << AdamsStiffness::stiffStepsToStop << " steps" << held << "set " << stiff;
  throwError(text.str());
}

void LSODEIntegrator::call(CodeCall &c) {
  const int itask = 2, iopt = 1;
  jorvak_dlsode_(&OdepackIntegrator::fzdot, c.neq, c.y, c.t, &endTime, &c.itol, rTol.begin(), aTol.begin(), &itask,
                 c.istate, &iopt, c.rwork, &c.lrw, c.iwork, &c.liw, nullptr, &method);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LSODEIntegrator)

// ---- LSODA -------------------------------------------------------------------------------------

LSODAIntegrator::LSODAIntegrator() = default;

LSODAIntegrator::~LSODAIntegrator() = default;

void LSODAIntegrator::call(CodeCall &c) {
  const int itask = 2, iopt = 1, jt = 2;
  dlsoda_(&OdepackIntegrator::fzdot, c.neq, c.y, c.t, &endTime, &c.itol, rTol.begin(), aTol.begin(), &itask,
          c.istate, &iopt, c.rwork, &c.lrw, c.iwork, &c.liw, nullptr, &jt);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LSODAIntegrator)

} // namespace Jorvak
