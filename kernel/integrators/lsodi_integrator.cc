#include "kernel/integrators/lsodi_integrator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/views.h"
#include "kernel/core/xml_util.h"
#include "kernel/integrators/code_guard.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

static_assert(sizeof(void *) <= 2 * sizeof(int), "the wrapper's address fits NEQ(2) and NEQ(3)");

void (*LSODIIntegrator::res[3])(int *, double *, double *, double *, double *, int *) = {nullptr, nullptr,
                                                                                         nullptr};

namespace {

const char *const kWhere = "(LSODIIntegrator::integrate): ";
constexpr double kAlgebraicAtol = 1e15;
// The corrector's test in the forms with constraint rows, against the code's own: what the
// chord iteration leaves of a velocity constraint enters the velocities' error estimate
// undivided by the step, so a test as loose as the error test fails it at every step size
// (Andrews' mechanism at 1e-4 stopped so). The GGL form needs a tenth of the code's test
// there, the index-2 form half: a tighter one there moves the touch of a slider crank's piston
// grazing its stop at the dead centre deeper than the graze allows (at 0.3 already), and the
// crank is stopped by an impact the solver cannot resolve.
constexpr double kIndex2CorrectorTest = 0.5;
constexpr double kGGLCorrectorTest = 0.1;
// How far off the constraint rows, in the code's error test, a step whose corrector passed its
// test may leave the state at most (see restartedOnConstraints).
constexpr double kMostUnmetByCorrector = 1e4;

// The corrector's test of one run, the code's own again after it however the run ends.
class CorrectorTest {
 public:
  explicit CorrectorTest(double factor) { jorvak_dlsodi_corrector_test_factor_(&factor); }
  ~CorrectorTest() {
    const double own = 1.0;
    jorvak_dlsodi_corrector_test_factor_(&own);
  }
  CorrectorTest(const CorrectorTest &) = delete;
  CorrectorTest &operator=(const CorrectorTest &) = delete;
};

} // namespace

// The data of one run: the code's arguments and work arrays, sized for `size` unknowns.
struct LSODIIntegrator::Run {
  int neq[3]{0, 0, 0};
  int size{0};
  int laCapacity{0};  // constraint forces the system counts with every link active
  std::vector<double> ydoti, rwork;
  std::vector<int> iwork;
  talvix::Vec ydotiHead;  // room for the first nz entries of ydoti, as the system's zd
  double t{0};
  int itol{1}, itask{2}, istate{1}, iopt{1}, mf{22};
  int lrw{0}, liw{0};
  // The time at which both the system's time and its state storage stand; NaN: unknown.
  double stateTime{std::numeric_limits<double>::quiet_NaN()};
  // All unknowns from the polynomial, while a step's inside is looked at.
  std::vector<double> scratch;
};

LSODIIntegrator::LSODIIntegrator() = default;

LSODIIntegrator::~LSODIIntegrator() = default;

void LSODIIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  readToleranceAndStepSettings(element, aTol, rTol, initialStepSize, maximumStepSize, stepLimit, msg(Warn),
                               &minimumStepSize);
  if (auto *e = child(element, "formalism")) {
    // A quoted string; a text without its quotes loses its first and last letters.
    const std::string s = getQuotedText(e);
    formalism = s == "ODE" ? ODE : s == "DAE2" ? DAE2 : s == "GGL" ? GGL : unknown;
  }
  if (auto *e = child(element, "excludeAlgebraicVariablesFromErrorTest")) {
    const xercesc::DOMText *text = Plexary::Detail::getFirstTextChild(e);
    const std::string s = text ? Plexary::Detail::textOf(text) : std::string();
    try {
      excludeAlgebraicVariablesFromErrorTest = boost::lexical_cast<bool>(s);
    } catch (const boost::bad_lexical_cast &ex) {
      throw Plexary::DOMEvalException(ex.what(), e);
    }
  }
}

void LSODIIntegrator::calcSize() {
  const DynamicSystemSolver &s = sys();
  const int nz = s.getzSize();
  switch (formalism) {
    case DAE2:
      neq = nz + s.getlaSize();
      break;
    case GGL:
      neq = nz + s.getgdSize() + s.getgSize();
      break;
    default:
      neq = nz;
  }
}

void LSODIIntegrator::checkSizes() {
  if (formalism != DAE2 && formalism != GGL) return;
  DynamicSystemSolver &s = sys();
  const int nla = s.getlaSize(), ngd = s.getgdSize();
  // The constraint forces take the rows of the velocity constraints.
  if (nla != ngd)
    throwError(std::string(kWhere) + "the formalism " + (formalism == DAE2 ? "DAE2" : "GGL") +
               " needs as many constraint forces as velocity constraints (nla = " + std::to_string(nla) +
               ", ngd = " + std::to_string(ngd) + ")");
  // W·mu corrects the first nq rows of the state equations.
  if (formalism == GGL && s.getqSize() > s.getuSize(0))
    throwError(std::string(kWhere) + "the formalism GGL needs at most as many positions as W has rows (nq = " +
               std::to_string(s.getqSize()) + ", rows of W = " + std::to_string(s.getuSize(0)) + ")");
}

LSODIIntegrator *LSODIIntegrator::self(const int *neq) {
  LSODIIntegrator *me;
  std::memcpy(&me, neq + 1, sizeof me);
  return me;
}

void LSODIIntegrator::stateResidual(double t, const double *s, double *r, bool constraintForcesFromY) {
  DynamicSystemSolver &sy = *system;
  sy.setTime(t);
  sy.resetUpToDate();
  // After resetUpToDate, which marks the constraint forces for update.
  if (constraintForcesFromY) sy.setUpdatela(false);
  const double *zd = sy.evalzd().begin();
  for (int i = 0, nz = sy.getzSize(); i < nz; ++i) r[i] = zd[i] - s[i];
}

template <void (*body)(int *, double *, double *, double *, double *, int *)>
void LSODIIntegrator::refusingTrialStates(int *neq, double *t, double *y, double *s, double *r, int *ires) {
  self(neq)->trialRefusals.evaluate(
      neq[0], y, TrialStateRefusals::never, [&] { body(neq, t, y, s, r, ires); },
      [&] {
        std::fill(r, r + neq[0], std::numeric_limits<double>::quiet_NaN());
        *ires = 3;
      });
}

void LSODIIntegrator::resODE(int *neq, double *t, double *, double *s, double *r, int *) {
  self(neq)->stateResidual(*t, s, r, false);
}

void LSODIIntegrator::resDAE2(int *neq, double *t, double *y, double *s, double *r, int *) {
  LSODIIntegrator *me = self(neq);
  me->stateResidual(*t, s, r, true);
  DynamicSystemSolver &sy = *me->system;
  const int nz = sy.getzSize();
  const double *gd = sy.evalgd().begin();
  for (int i = 0; i < neq[0] - nz; ++i) r[nz + i] = gd[i];
  sy.holdDependentRows(r + nz, y + nz, neq[0] - nz);
}

void LSODIIntegrator::resGGL(int *neq, double *t, double *y, double *s, double *r, int *) {
  LSODIIntegrator *me = self(neq);
  me->stateResidual(*t, s, r, true);
  DynamicSystemSolver &sy = *me->system;
  const int n = neq[0], nz = sy.getzSize(), ngd = sy.getgdSize(), ng = sy.getgSize();
  const double *gd = sy.evalgd().begin();
  for (int i = 0; i < ngd; ++i) r[nz + i] = gd[i];
  const double *g = sy.evalg().begin();
  for (int i = 0; i < n - nz - ngd; ++i) r[nz + ngd + i] = g[i];
  const double *mu = y + nz + ngd;
  sy.holdDependentRows(r + nz, y + nz, ngd);
  sy.holdDependentPositionRows(r + nz + ngd, mu, n - nz - ngd);
  auto addWmu = [&](const talvix::Mat &W) {
    const int nq = sy.getqSize();
    const int cols = std::min(W.cols(), n - nz - ngd);
    for (int i = 0; i < nq && i < W.rows(); ++i) {
      double v = 0.0;
      for (int j = 0; j < cols; ++j) v += W(i, j) * mu[j];
      r[i] += v;
    }
  };
  if (ng == ngd) {
    addWmu(sy.evalW(0));
  } else {
    // W of the position constraints: counted at level 5 and held without re-evaluation.
    sy.calclaSize(5);
    sy.updateWRef(sy.getWParent(0), 0);
    sy.setUpdateW(false, 0);
    addWmu(sy.evalW(0));
    sy.calclaSize(3);
    sy.updateWRef(sy.getWParent(0), 0);
  }
}

void LSODIIntegrator::adda(int *neq, double *, double *, const int *, const int *, double *p, const int *nrowp) {
  const int nz = self(neq)->system->getzSize();
  for (int i = 0; i < nz; ++i) p[static_cast<std::ptrdiff_t>(i) * *nrowp + i] += 1.0;
}

void LSODIIntegrator::bindState(Run &run) {
  DynamicSystemSolver &s = *system;
  talvix::Vec &zp = s.getzParent();
  const int nz = s.getzSize();
  const bool dae = formalism == DAE2 || formalism == GGL;
  // Room for every constraint force the system can count: an event that closes more
  // contacts writes them into this storage before the code restarts.
  const int capacity = std::max(neq, dae ? nz + (formalism == GGL ? 2 : 1) * run.laCapacity : nz);
  if (zp.size() < capacity) {
    // The unknowns keep their values when the storage grows; new ones start at 0.
    std::vector<double> kept(zp.begin(), zp.begin() + zp.size());
    zp.resize(capacity, talvix::INIT, 0.);
    for (size_t i = 0; i < kept.size(); ++i) zp.e(static_cast<int>(i)) = kept[i];
  }
  s.updatezRef(zp);
  if (dae) {
    // The whole tail behind the state: the forces of any count stay at nz + 1 ... of it (a
    // view of no entries would lie at the start of the storage).
    bindView(s.getlaParent(), zp, nz, zp.size() - nz);
    s.updatelaRef(s.getlaParent());
  }
  if (run.size < neq) {
    // Arrays for n unknowns: twice what the code needs with MF 22.
    run.size = neq;
    run.ydoti.resize(neq, 0.0);
    run.lrw = 2 * (neq * neq + 9 * neq + 22);
    run.liw = 2 * neq + 40;
    run.rwork.assign(run.lrw, 0.0);
    run.iwork.assign(run.liw, 0);
  }
  if (run.ydotiHead.size() != nz) run.ydotiHead.resize(nz, talvix::INIT, 0.);
}

void LSODIIntegrator::bindConstraints() {
  DynamicSystemSolver &s = *system;
  s.calcgdSize(3);
  s.updategdRef(s.getgdParent());
  if (formalism == GGL) {
    s.calcgSize(2);
    s.updategRef(s.getgParent());
  }
}

void LSODIIntegrator::integrate() {
  if (formalism == unknown) throwError(std::string(kWhere) + "formalism unknown");
  res[ODE] = &refusingTrialStates<&LSODIIntegrator::resODE>;
  res[DAE2] = &refusingTrialStates<&LSODIIntegrator::resDAE2>;
  res[GGL] = &refusingTrialStates<&LSODIIntegrator::resGGL>;
  debugInit();
  CodeGuard guard(&odePackInUse);
  if (!guard.acquired())
    throwError("Only one integration with LSODARIntegrator, LSODKRIntegrator and LSODEIntegrator at a time is "
               "possible.");
  DynamicSystemSolver &s = sys();
  calcSize();
  if (neq == 0) throwError(std::string(kWhere) + noStateText());
  checkSizes();

  Run run;
  if (formalism == DAE2 || formalism == GGL) {
    s.calclaSize(0);
    run.laCapacity = s.getlaSize();
    s.calclaSize(3);
    calcSize();
    checkSizes();
  }
  // The storage starts with zeros: the system's own values are written afresh below.
  s.getzParent().resize(neq, talvix::INIT, 0.);
  bindState(run);
  checkInitialStateSize("LSODIIntegrator");
  setSystemInitialState();
  const int nz = s.getzSize();

  run.t = startTime;
  passageSteps.reset();
  lastConstraintRestart = -std::numeric_limits<double>::infinity();
  passageTurn.reset();

  // Tolerances, replaced in the members themselves.
  if (excludeAlgebraicVariablesFromErrorTest) {
    if (aTol.size() == 0) aTol <<= talvix::Vec(neq, talvix::INIT, 1e-6);
    else if (aTol.size() == 1) aTol <<= talvix::Vec(neq, talvix::INIT, aTol.e(0));
  }
  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-6);
  run.itol = rTol.size() == 1 ? (aTol.size() == 1 ? 1 : 2) : (aTol.size() == 1 ? 3 : 4);
  if (aTol.size() != 1 && aTol.size() != neq)
    throwError(std::string(kWhere) + "size of aTol does not match, must be " + std::to_string(neq));
  if (rTol.size() != 1 && rTol.size() != neq)
    throwError(std::string(kWhere) + "size of rTol does not match, must be " + std::to_string(neq));
  if (excludeAlgebraicVariablesFromErrorTest)
    for (int i = nz; i < neq; ++i) aTol.e(i) = kAlgebraicAtol;

  run.rwork[4] = initialStepSize;
  run.rwork[5] = maximumStepSize;
  run.rwork[6] = minimumStepSize;
  run.iwork[5] = stepLimit;

  s.setTime(run.t);
  s.resetUpToDate();
  s.computeInitialCondition();
  if (formalism == DAE2 || formalism == GGL) bindConstraints();
  s.plot();
  {
    if ((formalism == DAE2 || formalism == GGL) && s.indexFormMayHoldRows()) s.evalIndexFormForces();
    const double *zd = s.evalzd().begin();
    for (int i = 0; i < nz; ++i) run.ydoti[i] = zd[i];
  }
  startPlotGrid(run.t);
  restartSizes(run);

  LSODIIntegrator *me = this;
  std::memcpy(run.neq + 1, &me, sizeof me);
  const CorrectorTest correctorTest(formalism == DAE2 ? kIndex2CorrectorTest : formalism == GGL ? kGGLCorrectorTest : 1.0);
  StallingSteps stall;
  while (run.t < endTime - epsroot) {
    const double tout = acceptedTout(run);
    const bool ownFirstStep = run.istate == 1 && initialStepSize == 0;
    if (ownFirstStep) run.rwork[4] = firstStepTowards(run, tout);
    dlsodi_(res[formalism], &LSODIIntegrator::adda, nullptr, run.neq, s.getzParent().begin(), run.ydoti.data(),
            &run.t, &tout, &run.itol, rTol.begin(), aTol.begin(), &run.itask, &run.istate, &run.iopt,
            run.rwork.data(), &run.lrw, run.iwork.data(), &run.liw, &run.mf);
    if (ownFirstStep) run.rwork[4] = initialStepSize;
    if (run.istate < 0) {
      trialRefusals.raiseKept();
      if ((run.istate == -4 || run.istate == -5) && (formalism == DAE2 || formalism == GGL) &&
          s.lastStepNearSingularPosition())
        throwFailureNearPassage(run);
      if (run.istate == -4 && (formalism == DAE2 || formalism == GGL)) {
        if (restartedOnConstraints(run)) continue;
        if (run.t == lastConstraintRestart)
          throw becauseOfDependentConstraints(IntegrationFailure(
              this, "LSODI",
              "its error test failed repeatedly again after it started afresh from its state taken onto the "
              "constraints: the index form cannot meet its tolerances there; the ODE form, or RADAU5 in its DAE2 "
              "form, serves",
              run.t));
      }
      throw becauseOfDependentConstraints(IntegrationFailure(this, "LSODI", "istate", run.istate, run.t));
    }
    if (run.istate == 2 && stall.stalled(run.t, run.rwork[10]))
      throw IntegrationFailure(this, "LSODI", StallingSteps::stopText(), run.t);
    if (run.istate == 1 || run.istate == 2) {
      trialRefusals.forget();
      processStep(run);
    }
  }
  // A run whose last event lies closer to the end time than the code can step ends there.
  endRunAtEndTime();
}

double LSODIIntegrator::acceptedTout(const Run &run) const {
  // The code refuses to start when TOUT lies within rounding of T (it derives its first
  // step from TOUT - T): then the next grid time beyond, or the end time.
  double tout = nextPlotTime;
  if (run.istate != 1 || run.rwork[4] != 0.0) return tout;
  auto tooClose = [&](double x) {
    return std::fabs(x - run.t) < 4.0 * std::numeric_limits<double>::epsilon() *
                                      std::max(std::fabs(x), std::fabs(run.t));
  };
  for (long k = 1; tooClose(tout) && k <= 2 && plotIncrement > 0; ++k)
    tout = plotGridStart + (plotGridIndex + k) * plotIncrement;
  return tooClose(tout) || tout > endTime ? std::max(tout, endTime) : tout;
}

double LSODIIntegrator::relativeToleranceOf(int i) const { return rTol.size() == 1 ? rTol.e(0) : rTol.e(i); }

double LSODIIntegrator::errorWeight(int i, double y) const {
  return relativeToleranceOf(i) * std::fabs(y) + (aTol.size() == 1 ? aTol.e(0) : aTol.e(i));
}

// The code bounds its first step by the square root of the tolerance times max(|t|, |TOUT|), the
// clock itself: a run started late (t = 1e6) took a first step 440 times as long as the
// same run started at 0 and every restart after a projection other steps again, so that the
// same model shifted in time met its passages along other steps and was decided otherwise
// (stopped where it had left its branch at 0, failed the error test before the passage at 1e6).
// Here the same bound reads the time since the start, with the code's other terms as it forms
// them: the weighted norm of the derivative, the tolerance within [100 u, 1e-3], the step no
// longer than the distance to tout.
double LSODIIntegrator::firstStepTowards(const Run &run, double tout) const {
  const double tdist = std::fabs(tout - run.t);
  const double w0 = std::max(std::fabs(run.t - startTime), std::fabs(tout - startTime));
  if (!(tdist > 0) || !(w0 > 0)) return 0;
  const int n = run.neq[0];
  const double *y = system->getzParent().begin();
  double tol = 0, sum = 0;
  for (int i = 0; i < n; ++i) {
    tol = std::max(tol, relativeToleranceOf(i));
    const double weight = errorWeight(i, y[i]);
    if (!(weight > 0)) return 0;
    const double v = run.ydoti[i] / weight;
    sum += v * v;
  }
  const double uround = std::numeric_limits<double>::epsilon();
  if (!(tol > 0)) return 0;  // the code's own rule for a tolerance that is absolute only
  tol = std::min(std::max(tol, 100 * uround), 1e-3);
  const double normSquared = sum / n;
  const double h0 = std::min(1 / std::sqrt(1 / (tol * w0 * w0) + tol * normSquared), tdist);
  return std::isfinite(h0) ? std::copysign(h0, tout - run.t) : 0;
}

// Within the steps near a singular position an index form's force along the direction that
// vanishes is the drift over the vanishing pivot: where the code's error test or corrector then
// fails, whether it does so before the velocity turns off the branch or after is a matter of
// the last bits of its steps (the isosceles slider crank at 1e-8 in hectometres failed the
// error test there, at 1e-7 and 1e-9 left the branch). Either is the passage the form cannot
// take, said as such with the loop.
void LSODIIntegrator::throwFailureNearPassage(const Run &run) {
  DynamicSystemSolver &s = *system;
  s.setTime(run.t);
  s.resetUpToDate();
  std::string why = run.istate == -4 ? "its error test failed repeatedly" : "its corrector failed to converge repeatedly";
  why += " within its steps near a singular position of the constraints: the index form's force along the direction "
         "that vanishes there is the drift over the vanishing pivot, which its steps cannot follow";
  IntegrationFailure failure(this, "LSODI", why, run.t);
  const Element *loop = nullptr;
  std::string cause;
  try {
    cause = s.describeSingularPosition(&loop);
    if (cause.empty()) cause = s.describeApproachToSingularPosition(&loop);
  } catch (const std::exception &) {
    cause.clear();  // the code's failure is what the user must see
    loop = nullptr;
  }
  throw failure.because(cause, loop);
}

void LSODIIntegrator::restartSizes(Run &run) {
  calcSize();
  checkSizes();
  if (neq > run.size || neq > system->getzParent().size()) {
    run.laCapacity = std::max(run.laCapacity, system->getlaSize());
    bindState(run);
    // Tolerance vectors follow n: new entries repeat the last one, algebraic ones are
    // left out of the error test as at the start.
    auto widen = [&](talvix::Vec &tol) {
      if (tol.size() == 1 || tol.size() >= neq) return;
      talvix::Vec wide(neq, talvix::INIT, tol.e(tol.size() - 1));
      for (int i = 0; i < tol.size(); ++i) wide.e(i) = tol.e(i);
      tol <<= wide;
    };
    widen(aTol);
    widen(rTol);
    if (excludeAlgebraicVariablesFromErrorTest && aTol.size() > 1)
      for (int i = system->getzSize(); i < neq; ++i) aTol.e(i) = kAlgebraicAtol;
    run.rwork[4] = initialStepSize;
    run.rwork[5] = maximumStepSize;
    run.rwork[6] = minimumStepSize;
    run.iwork[5] = stepLimit;
  }
  run.neq[0] = neq;
}

void LSODIIntegrator::restartAtSystemTime(Run &run) {
  DynamicSystemSolver &s = *system;
  const bool dae = formalism == DAE2 || formalism == GGL;
  const int nz = s.getzSize();
  run.istate = 1;
  run.t = s.getTime();
  s.resetUpToDate();
  if (dae && s.indexFormMayHoldRows()) s.evalIndexFormForces();
  const double *zd = s.evalzd().begin();
  for (int i = 0; i < nz; ++i) run.ydoti[i] = zd[i];
  // Forces moved onto other rows of a redundant loop jumped: their rates from before are not
  // theirs.
  if (dae && s.dependentRowsChangedAtLastChoice())
    for (int i = nz; i < neq; ++i) run.ydoti[i] = 0;
}

// The chord iteration stops where its next correction would be small against the error test, and
// leaves that much of the constraint rows unmet at the step's end. Of a differential equation's
// rows that is a neighbouring solution the next steps follow; a constraint row takes it back in
// the next step whatever its length, and the velocities' error estimate holds it undivided:
// where it exceeds the error test, no shorter step passes (Andrews' squeezer in the index-2
// form over 0.3 s failed so from 1e-5 to 1e-10, its estimate constant from h = 1e-5 to 1e-10 at
// order 1). The state the code returned is then taken onto the constraints and the code starts
// again from it, once for every time the run reaches.
bool LSODIIntegrator::restartedOnConstraints(Run &run) {
  DynamicSystemSolver &s = *system;
  if (!(run.t > lastConstraintRestart)) return false;
  const int nz = s.getzSize();
  double *z = s.getState().begin();
  const std::vector<double> before(z, z + nz);
  const auto restore = [&]() {
    std::copy(before.begin(), before.end(), z);
    s.resetUpToDate();
  };
  s.setTime(run.t);
  s.resetUpToDate();
  try {
    if (formalism == GGL) s.projectGeneralizedPositions(3);
    s.projectGeneralizedVelocities(3);
  } catch (const std::exception &) {
    restore();  // the code's failure is what the user must see
    return false;
  }
  double sum = 0;
  for (int i = 0; i < nz; ++i) {
    const double d = (z[i] - before[i]) / errorWeight(i, before[i]);
    sum += d * d;
  }
  const double unmet = std::sqrt(sum / run.neq[0]);
  // Rows unmet by less than the error test allows do not fail it alone; a chord iteration that
  // passed its test, converging the slower the older its matrix, leaves some to some hundreds of
  // times that test (3 to 150 on the squeezer, in metres and in millimetres), and a state farther
  // off is not its leftover but a step taken where the rows turned (a point's contact at a convex
  // edge, 2e7 off): those failures are the code's.
  if (!(unmet > 1 && unmet <= kMostUnmetByCorrector)) {
    restore();
    return false;
  }
  lastConstraintRestart = run.t;
  if (msgAct(Info))
    msg(Info) << "LSODI starts again at t = " << run.t << " from its state taken onto the constraints: its "
              << "corrector had left them unmet by " << unmet << " times what its error test allows" << std::endl;
  restartAtSystemTime(run);
  return true;
}

void LSODIIntegrator::processStep(Run &run) {
  DynamicSystemSolver &s = *system;
  const double t = run.t;
  const double hu = run.rwork[10];
  const bool dae = formalism == DAE2 || formalism == GGL;
  const int nz = s.getzSize();
  auto interpolate = [&](double tau) {
    if (run.stateTime == tau) return;
    const int k = 0;
    int iflag = 0;
    jorvak_dintdy_(&tau, &k, run.rwork.data() + 20, run.neq, s.getzParent().begin(), &iflag);
    s.setTime(tau);
    run.stateTime = tau;
  };
  run.stateTime = std::numeric_limits<double>::quiet_NaN();

  if (s.getsvSize() > 0) {
    s.setTime(t);
    run.stateTime = t;
    s.resetUpToDate();
    rootFound = signChangedWRTsvLast(s.evalsv());
  }
  double plotEnd = t;
  double tRoot = t;
  // The code's polynomial (through a scratch of all unknowns), for the look inside the step
  // and the event's search.
  run.scratch.resize(run.neq[0]);
  const auto dense = denseOutputOf([&](double x, double *z) {
    const int k = 0;
    int iflag = 0;
    jorvak_dintdy_(&x, &k, run.rwork.data() + 20, run.neq, run.scratch.data(), &iflag);
    std::copy(run.scratch.begin(), run.scratch.begin() + nz, z);
  });
  const bool shownAtEnd = rootFound;
  if (s.getsvSize() > 0 && !rootFound) {
    // A sign changed inside the step and back.
    const double changedAt = signChangeWithinStepFromEnd(t - hu, t, dense);
    if (changedAt > t - hu) {
      rootFound = true;
      tRoot = changedAt;
    }
  }
  if (rootFound) {
    tRoot = locateEvent(t - hu, t, tRoot, shownAtEnd, dense);
    // The search set the state alone: the algebraic unknowns follow.
    run.stateTime = std::numeric_limits<double>::quiet_NaN();
    // The code steps past the end time and interpolates back to it: an event beyond the end
    // lies outside the run.
    if (tRoot > endTime + epsroot) {
      rootFound = false;
      tRoot = t;
    }
  }
  if (rootFound) {
    interpolate(tRoot);
    s.resetUpToDate();
    markStopFunctionsChangingSign();
    plotEnd = tRoot;
  }

  bool rowAfterShift = false;
  while (nextPlotTime <= plotEnd && nextPlotTime <= endTime + epsroot) {
    interpolate(nextPlotTime);
    if (rootFound && gridRowPastTheEvent(nextPlotTime, tRoot)) {
      rowAfterShift = true;
      break;
    }
    s.resetUpToDate();
    // The row shows the interpolated state with the code's derivative at the step end, and the
    // forces its solve gives: the index forms' own force unknowns are left out of the error test,
    // and their polynomial over a long step strays far from the forces the state holds (a tooth
    // force that follows a load turning inside the step).
    for (int i = 0; i < nz; ++i) run.ydotiHead.e(i) = run.ydoti[i];
    s.setzd(run.ydotiHead);
    s.setUpdatezd(false);
    s.plot();
    const bool shown = status.due(nextPlotTime >= endTime);
    if (shown && msgAct(Status)) msg(Status) << "   t = " << nextPlotTime << ",\tdt = " << hu << std::flush;
    s.updateInternalState();
    if (shown) {
      const double c = static_cast<double>(std::clock());
      cpuTime += (c - lastClock) / 1000000;
      lastClock = c;
    }
    nextPlotTime = plotTimeAfter(nextPlotTime, plotGridStart + ++plotGridIndex * plotIncrement, epsroot);
  }
  stopOnExitRequest(plotEnd);

  if (rootFound) {
    interpolate(tRoot);
    stopVectorAtTheEvent();
    if (plotOnRoot) {
      s.resetUpToDate();
      s.plot();
    }
    s.resetUpToDate();
    s.shift();
    if (dae) bindConstraints();
    if (rowAfterShift) plotRowsAt(tRoot);
    if (plotOnRoot) {
      s.resetUpToDate();
      s.plot();
    }
    restartAtSystemTime(run);
    passageTurn.reset();
    restartLookingHere(false);
    restartSizes(run);
    run.rwork[4] = initialStepSize;
  } else {
    bool projected = false, atStepEnd = false;
    // The state at the step's end, brought once for every look at it below.
    auto bringToStepEnd = [&]() {
      if (atStepEnd) return;
      interpolate(t);
      s.setTime(t);
      s.resetUpToDate();
      atStepEnd = true;
    };
    // A step that entered or left a singular position of the constraints is projected, as
    // under the other codes (RootFindingIntegrator::acceptedStep).
    bool rowsWorn = false;
    if (dae) {
      bringToStepEnd();
      s.noteSingularPositionOfState();
      // A redundant loop's rows held at zero force that turned into the ones to keep: the code
      // starts again from the step's end, projected, choosing anew (see
      // RootFindingIntegrator::acceptedStep).
      rowsWorn = s.dependentRowsWorn();
    }
    const bool passage = s.enteredOrLeftSingularPosition();
    // The iteration matrix of the index forms is singular at a singular position: a run that
    // cannot step over one stops there (see PassageSteps). The ODE form's forces come from the
    // system's solve, which passes one.
    // ... nor fold the loop where its steps resolve the drift's window (see PassageTurn).
    if (dae) {
      const double turn = passageTurn.turnedAt(s.getu(), s.evalM(), s.lastStepNearSingularPosition());
      if (turn > PassageTurn::offBranchTurn)
        throw becauseOfDependentConstraints(IntegrationFailure(this, "LSODI", PassageTurn::stopText(turn), t));
    }
    if (dae && passageSteps.vanished(s.lastStepNearSingularPosition(), hu)) {
      bringToStepEnd();
      throw becauseOfDependentConstraints(IntegrationFailure(this, "LSODI", PassageSteps::stopText(), t));
    }
    // Where no position tolerance is given the closure is held to the code's error, not past the
    // end time (see RootFindingIntegrator::acceptedStep): the ODE form's drift outgrows it over a
    // run (see driftOutgrowsTolerance), and so does an index form's, which holds the velocity or
    // acceleration constraints alone (the orthogonal Bricard linkage closed by five rows, in the
    // index-2 form at 1e-8, opened by 1.7e-6 rad over 5 s; its bound: closureOutgrewErrorOfForm).
    // The step's pivot is taken, the next step reads its own.
    const double pivotNearPassage = s.smallestPivotNearPassage();
    s.passageDecadeChanged();
    const bool heldClosure = toleranceForPositionConstraints < 0 && t < endTime;
    if (toleranceForPositionConstraints >= 0 || passage || heldClosure || rowsWorn) {
      bringToStepEnd();
      const bool drifted = heldClosure ? closureOutgrewErrorOfForm(dae, pivotNearPassage)
                                       : toleranceForPositionConstraints >= 0 &&
                                             s.positionDriftCompensationNeeded(toleranceForPositionConstraints);
      if (passage || drifted || rowsWorn) {
        s.projectGeneralizedPositions(3, passage || heldClosure || rowsWorn);
        s.projectGeneralizedVelocities(3);
        projected = true;
      }
    }
    bool velocityProjected = false;
    if (!projected && toleranceForVelocityConstraints >= 0) {
      bringToStepEnd();
      if (s.velocityDriftCompensationNeeded(toleranceForVelocityConstraints)) {
        s.projectGeneralizedVelocities(3);
        velocityProjected = true;
      }
    }
    s.updateStopVectorParameters();
    if (projected || velocityProjected) {
      // The ODE form goes on from a state moved within the code's error, its history's
      // polynomial shifted with it (see historyFitsProjection).
      double *history = run.rwork.data() + 20;
      const double *z = s.getState().begin();
      if (dae || !historyFitsProjection(history, z, nz)) {
        run.istate = 1;
        restartAtSystemTime(run);
      } else {
        std::copy(z, z + nz, history);
      }
    }
  }
  s.updateInternalState();
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LSODIIntegrator)

} // namespace Jorvak
