#include "kernel/integrators/dense_output_integrators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/code_guard.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/published/rk/dop853.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/dormand_prince.h"
#include "kernel/integrators/published/rk/odex.h"
#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

namespace {

static_assert(sizeof(void *) <= 2 * sizeof(int), "the wrapper's address fits the first two integers of IPAR");

// Dense output of a code that keeps the coefficients of the component at position j of its
// component list at con[k*nd + j], k < slices, and finds a component by searching the list
// (the last entry that names it counts). With the full list 1..n every component is
// evaluated as the only entry of a one-component list, its coefficients copied into buf
// (room for bufSize slices): the code's own arithmetic at O(1) per component instead of a
// search of the whole list; or, where the code has one, by its function for the whole full
// list, all(x, coef, nd, z). eval(i, x, coef, ncoef, clist, nd) is the code's function.
template <class Eval>
class SlicedDenseOutput final : public RootFindingIntegrator::DenseOutput {
 public:
  using All = void (*)(double, const double *, int, double *);
  SlicedDenseOutput(Eval eval_, double *con_, const int *icomp, int nd_, int n_, int slices_, double *buf_,
                    int bufSize, All all_)
      : eval(eval_), con(con_), icomp(icomp), nd(nd_), n(n_), slices(slices_), buf(buf_),
        full(nd_ == n_ && slices_ <= bufSize), all(all_) {
    for (int j = 0; full && j < nd; ++j) full = icomp[j] == j + 1;
  }
  void operator()(double x, double *z) const override {
    if (full && all)
      all(x, con, nd, z);
    else if (full) {
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < slices; ++k) buf[k] = con[k * nd + j];
        int c = j + 1;
        z[j] = eval(c, x, buf, slices, &c, 1);
      }
    } else
      for (int i = 1; i <= n; ++i) z[i - 1] = eval(i, x, con, slices * nd, icomp, nd);
  }

 private:
  Eval eval;
  double *con;
  const int *icomp;
  int nd, n, slices;
  double *buf;
  bool full;
  All all;
};

template <class Eval>
SlicedDenseOutput<Eval> slicedDenseOutput(Eval eval, double *con, const int *icomp, int nd, int n, int slices,
                                          double *buf, int bufSize,
                                          void (*all)(double, const double *, int, double *) = nullptr) {
  return SlicedDenseOutput<Eval>(eval, con, icomp, nd, n, slices, buf, bufSize, all);
}

// Copies the tolerances back after a call of the code, also when a callback throws: some
// codes rewrite them in place.
class ToleranceRestore {
 public:
  ToleranceRestore(talvix::Vec &a_, talvix::Vec &r_, const std::vector<double> &sa_, const std::vector<double> &sr_)
      : a(a_), r(r_), sa(sa_), sr(sr_) {}
  ~ToleranceRestore() {
    for (int i = 0; i < a.size(); ++i) a.e(i) = sa[i];
    for (int i = 0; i < r.size(); ++i) r.e(i) = sr[i];
  }
  ToleranceRestore(const ToleranceRestore &) = delete;
  ToleranceRestore &operator=(const ToleranceRestore &) = delete;

 private:
  talvix::Vec &a, &r;
  const std::vector<double> &sa, &sr;
};

// Room for the coefficients of one component of ODEX's dense output, up to 20 extrapolation
// columns.
constexpr int odexSlices = 2 * 20 + 5;

// ODEX raises the magnitude of the first step it is given to at least this.
constexpr double smallestFirstStep = 1e-4;

std::atomic<bool> dopri5InUse{false};
std::atomic<bool> dop853InUse{false};
std::atomic<bool> odexInUse{false};

} // namespace

struct ExplicitDenseOutputIntegrator::Run {
  explicit Run(std::atomic<bool> *inUse) : guard(inUse) {}
  CodeGuard guard;
  std::vector<double> z, savedATol, savedRTol, work;
  std::vector<int> iwork;
  double h{0}, t{0};
  int ipar[2]{};
  CodeCall call{};
  // Piecewise: the code's last step, from stepStart, ended at t, past the stop time the system
  // was left at (leftTime, with leftState); its dense output still holds.
  bool ahead{false};
  double stepStart{0};
  double leftTime{0};
  std::vector<double> leftState, pieceState;
  // Whether the last stage evaluated was refused (the refusal kept in trialRefusals), and that
  // refusal's time and state and the state the code stood at then (its step's start).
  bool lastStageRefused{false};
  double refusalTime{0};
  std::vector<double> refusedState, refusalStepStart;
  // Scratch of retakesStepOffTheLoop: the system's state before its look, one inside the step and
  // the errors the code's relative tolerance allows its velocities there.
  std::vector<double> leftOfCheck, sampleState, velocityErrors;
  void setInitialStep(const Code &cd, double dt0) {
    if (cd.initialStepSlot)
      work[cd.initialStepSlot - 1] = dt0;
    else
      h = dt0;
  }
};

// ---- Shared part ----------------------------------------------------------------------------

ExplicitDenseOutputIntegrator::ExplicitDenseOutputIntegrator() = default;

ExplicitDenseOutputIntegrator::~ExplicitDenseOutputIntegrator() = default;

void ExplicitDenseOutputIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  readToleranceAndStepSettings(element, aTol, rTol, dt0, dtMax, maxSteps, msg(Warn));
}

void ExplicitDenseOutputIntegrator::setInitialStepSize(double dt) { dt0 = checkedFiniteAtLeastZero("initialStepSize", dt); }
void ExplicitDenseOutputIntegrator::setMaximumStepSize(double dt) { dtMax = checkedCodeMaximumStep("maximumStepSize", dt); }
void ExplicitDenseOutputIntegrator::setStepLimit(int limit) { maxSteps = checkedStepLimit(limit); }

ExplicitDenseOutputIntegrator *ExplicitDenseOutputIntegrator::self(const int *ipar) {
  ExplicitDenseOutputIntegrator *me;
  std::memcpy(&me, ipar, sizeof me);
  return me;
}

void ExplicitDenseOutputIntegrator::fzdot(const int *n, const double *t, const double *z, double *zd, double *,
                                        int *ipar) {
  ExplicitDenseOutputIntegrator *me = self(ipar);
  Run &r = *me->run;
  // The code's x and y move only where it accepts a step: at them the motion itself is refused.
  const auto accepted = [&] { return *t == r.t && std::equal(z, z + *n, r.z.begin()); };
  r.lastStageRefused = !me->trialRefusals.evaluate(
      *n, z, accepted, [&] { me->system->evalzd(*t, z, zd); }, [&] { me->refuseStage(*t, z, zd); });
}

void ExplicitDenseOutputIntegrator::refuseStage(double t, const double *z, double *zd) {
  Run &r = *run;
  const int n = r.call.n;
  // A stage formed from a refused one is refused unevaluated: the refusal kept is the earlier one.
  if (TrialStateRefusals::allFinite(n, z)) {
    r.refusalTime = t;
    r.refusedState.assign(z, z + n);
    r.refusalStepStart.assign(r.z.begin(), r.z.end());
  }
  std::fill(zd, zd + n, std::numeric_limits<double>::quiet_NaN());
}

// A refusal kept from an attempt the code rejected concerns the accepted step no more: every
// stage of that step was evaluated since (its error test read them all). DOP853 evaluates the
// step's end and the three further stages of its dense output only after its error test: the end
// refused, the accepted motion is past where its coordinates reach and the run ends with the
// refusal; one of those stages refused, the dense output inside the step is not a number, and
// the step is taken again at half its length. ODEX's error test may accept a step of stages that
// are not numbers: its end is then not a number, and it is taken again likewise. Where the motion
// itself reaches the refused state such retakes close in on it until one cannot shrink further
// (TrialStateRefusals::halvedRetake; ODEX starts no step below 1e-4), and the run ends with the
// refusal.
bool ExplicitDenseOutputIntegrator::retakesStepAfterRefusedStage(double told, double t, const double *y) {
  Run &r = *run;
  if (!r.lastStageRefused) {
    trialRefusals.forget();
    return false;
  }
  r.lastStageRefused = false;
  if (t == r.refusalTime && std::equal(y, y + r.call.n, r.refusedState.begin())) trialRefusals.raiseKept();
  retakeStepSize = trialRefusals.halvedRetake(told, t - told);
  trialRefusals.forget();
  placeSystem(told, r.refusalStepStart.data());
  return true;
}

void ExplicitDenseOutputIntegrator::stepDone(int *ipar, double told, double t, const double *y,
                                             const DenseOutput &dense, int *irtrn) {
  ExplicitDenseOutputIntegrator *me = self(ipar);
  if (me->startHandled) {
    me->startHandled = false;
    if (told == t) return;
  }
  if (me->trialRefusals.any() && me->retakesStepAfterRefusedStage(told, t, y)) {
    *irtrn = -1;
    me->interruptRequested = true;
    return;
  }
  if (t > told && me->system->solvesCameNearSingularPosition() && !me->system->solvesCameWithinPassage() &&
      me->retakesStepOffTheLoop(told, t, y, dense)) {
    *irtrn = -1;
    me->interruptRequested = true;
    return;
  }
  if (t > me->pieceEnd) {
    // Either way the code returns: for an event or a projection, or, its step past the stop
    // time handled up to there, with the step it chose next.
    *irtrn = -1;
    if (me->clipStep(told, t, y, dense)) {
      me->interruptRequested = true;
    } else {
      me->clipped = true;
      me->pieceEnd = std::numeric_limits<double>::infinity();
    }
    return;
  }
  // The flat right-hand side leaves the system's state alone: the step's end is set here, where
  // the element-wise one leaves the state of its last evaluation.
  if (me->system->hasLeanEvaluation()) {
    DynamicSystemSolver &s = *me->system;
    s.setTime(t);
    double *state = s.getState().begin();
    for (int i = 0, n = s.getzSize(); i < n; ++i) state[i] = y[i];
    s.resetUpToDate();
  }
  if (me->acceptedStep(told, t, y, dense)) {
    *irtrn = -1;
    me->interruptRequested = true;
  }
}

void ExplicitDenseOutputIntegrator::checkAndPrepare(int n, std::vector<double> &z) {
  const std::string where = std::string("(") + code().className + "::integrate): ";
  if (n == 0) throwError(where + noStateText());
  checkInitialStateSize(code().className);
  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-6);
  if (aTol.size() != 1 && aTol.size() != n)
    throwError(where + "size of aTol does not match, must be " + std::to_string(n));
  if (rTol.size() != aTol.size())
    throwError(where + "size of rTol does not match aTol, must be " + std::to_string(aTol.size()));

  // Every check passed: now the system's state may change.
  setSystemInitialState();
  const double *z0 = system->getState().begin();
  for (int i = 0; i < n; ++i) z[i] = z0[i];
}

// Near a singular position of closed constraints (a parallelogram folding flat) the forces along
// the direction that vanishes there grow as its pivot shrinks, and with them whatever a stage's
// state misses of the loop: the code's error test reads the step's end, which the passage's
// projection then takes back onto the loop, but the interpolant inside the step is formed from
// those stages too, and no test reads it. It may leave the loop by orders of the code's
// tolerance while both ends stay on it (the parallelogram under DOP853 at 1e-11: the rows
// inside the step across its second flat position 6e-8 rad off its branch, 5e-8 J off its
// energy, the step's end within 2e-9). The step is taken again at half its length where the
// interpolant at a quarter, half and three quarters of it opens the closed links' gaps, or their
// velocities, by more than the code's error beyond what the larger of its ends has: a gap by
// its absolute error on the coordinates (a gap is a coordinate at zero), a gap velocity by the
// error the code allows the velocities, absolute and relative to their size, carried onto its
// row. Against the absolute error alone, a moving loop's gap velocities inside most steps near
// a flat position opened by what the code's relative error lets the velocities miss, and each
// such step was taken again, the code started afresh from it (DOP853 at 1e-8 on forty
// four-bars: 20 retakes in 20 s, 279 steps for 155). A step whose solves came within the
// passage's window is never taken again (the caller's test): there the direction that vanishes
// carries no force, the step is short, and its ends' own gap velocities stand at the rounding
// over the vanishing pivot, which a shorter step does not take away; taken again there, ODEX at
// 1e-12 went on along another path (two four-bars: B0 2.7e4·tol off the reference after 20 s).
// At most four times in a row from one start: the step that then stands is one the rounding of
// the gaps has kept long.
bool ExplicitDenseOutputIntegrator::retakesStepOffTheLoop(double told, double t, const double *y,
                                                          const DenseOutput &dense) {
  DynamicSystemSolver &s = *system;
  Run &r = *run;
  const int n = r.call.n, nq = s.getqSize(), nu = s.getuSize();
  const auto entry = [](const talvix::Vec &v, int i) { return v.e(i < v.size() ? i : 0); };
  double gapAllowed = HUGE_VAL, velocityAllowed = HUGE_VAL;
  for (int i = 0; i < nq; ++i) gapAllowed = std::min(gapAllowed, entry(aTol, i));
  for (int i = nq; i < nq + nu; ++i) velocityAllowed = std::min(velocityAllowed, entry(aTol, i));
  const double timeBefore = s.getTime();
  std::vector<double> &before = r.leftOfCheck, &z = r.sampleState, &velocityErrors = r.velocityErrors;
  before.assign(s.getState().begin(), s.getState().begin() + n);
  z.resize(static_cast<std::size_t>(n));
  velocityErrors.resize(static_cast<std::size_t>(nu));
  double endGap = 0, endVelocity = 0, innerGap = 0, innerVelocity = 0;
  for (int k = 4; k >= 0; --k) {
    const double x = told + 0.25 * k * (t - told);
    if (k == 4)
      std::copy(y, y + n, z.begin());
    else
      dense(x, z.data());
    placeSystem(x, z.data());
    for (int i = 0; i < nu; ++i)
      velocityErrors[i] = entry(rTol, nq + i) * std::fabs(z[nq + i]);
    double gap, velocity;
    s.largestClosedGaps(velocityAllowed, velocityErrors.data(), gap, velocity);
    double &g = k == 0 || k == 4 ? endGap : innerGap;
    double &v = k == 0 || k == 4 ? endVelocity : innerVelocity;
    g = std::max(g, gap);
    v = std::max(v, velocity);
  }
  // z holds the state at told.
  if (!(innerGap - endGap > gapAllowed || innerVelocity - endVelocity > 1)) {
    placeSystem(timeBefore, before.data());
    return false;
  }
  return retakeStep(told, z.data(), 0.5 * (t - told));
}

bool ExplicitDenseOutputIntegrator::retakeStep(double told, const double *zOld, double size) {
  constexpr int mostRetakes = 4;
  if (told == retakeStart && retakes >= mostRetakes) return false;
  retakes = told == retakeStart ? retakes + 1 : 1;
  retakeStart = told;
  retakeStepSize = size;
  placeSystem(told, zOld);
  return true;
}

void ExplicitDenseOutputIntegrator::integrate() {
  preIntegrate();
  try {
    advance(endTime, false);
  } catch (...) {
    run.reset();
    throw;
  }
  postIntegrate();
}

void ExplicitDenseOutputIntegrator::preIntegrate() {
  const Code &cd = code();
  debugInit();
  if (run) throwError(std::string("(") + cd.className + "::preIntegrate): an integration is already prepared");
  auto r = std::make_unique<Run>(cd.inUse);
  if (!r->guard.acquired())
    throwError(std::string("Only one integration with ") + cd.name + " at a time is possible.");
  DynamicSystemSolver &s = sys();
  const int n = s.getzSize();
  r->z.assign(n > 0 ? n : 0, 0.0);
  checkAndPrepare(n, r->z);

  r->savedATol.assign(aTol.begin(), aTol.end());
  r->savedRTol.assign(rTol.begin(), rTol.end());
  r->work.assign(cd.lwork(n), 0.0);
  r->iwork.assign(cd.liwork(n), 0);
  r->leftState.assign(n, 0.0);
  r->pieceState.assign(n, 0.0);
  lastCoefficients = nullptr;
  retakeStepSize = 0;
  retakeStart = std::numeric_limits<double>::quiet_NaN();
  retakes = 0;
  if (dtMax > 0) r->work[cd.maxStepSlot - 1] = dtMax;
  r->setInitialStep(cd, dt0);
  r->iwork[0] = maxSteps;
  r->iwork[cd.denseCountSlot - 1] = n;

  r->t = startTime;
  s.setTime(r->t);
  double *state = s.getState().begin();
  for (int i = 0; i < n; ++i) state[i] = r->z[i];
  s.resetUpToDate();
  s.computeInitialCondition();
  s.plot();
  startPlotGrid(r->t);
  for (int i = 0; i < n; ++i) r->z[i] = s.getState().e(i);

  ExplicitDenseOutputIntegrator *me = this;
  std::memcpy(r->ipar, &me, sizeof me);
  r->call = CodeCall{n, &r->t, r->z.data(), &r->h, aTol.size() == 1 ? 0 : 1, r->work.data(),
                     static_cast<int>(r->work.size()), r->iwork.data(), static_cast<int>(r->iwork.size()), r->ipar};
  run = std::move(r);
}

void ExplicitDenseOutputIntegrator::subIntegrate(double tStop) {
  if (!run)
    throwError(std::string("(") + code().className + "::subIntegrate): preIntegrate must come first");
  try {
    advance(tStop, true);
  } catch (...) {
    run.reset();
    throw;
  }
}

void ExplicitDenseOutputIntegrator::postIntegrate() { run.reset(); }

void ExplicitDenseOutputIntegrator::restartSubIntegration() {
  if (run) run->ahead = false;
}

void ExplicitDenseOutputIntegrator::placeSystem(double t, const double *z) {
  DynamicSystemSolver &s = *system;
  s.setTime(t);
  double *state = s.getState().begin();
  for (int i = 0, n = s.getzSize(); i < n; ++i) state[i] = z[i];
  s.resetUpToDate();
}

void ExplicitDenseOutputIntegrator::leaveAhead(double tStop) {
  Run &r = *run;
  placeSystem(tStop, r.pieceState.data());
  r.leftTime = tStop;
  r.leftState = r.pieceState;
  r.ahead = true;
}

bool ExplicitDenseOutputIntegrator::clipStep(double told, double t, const double *y, const DenseOutput &dense) {
  Run &r = *run;
  r.stepStart = told;
  if (acceptedStep(told, t, y, dense, false, pieceEnd)) return true;
  // The step callback left the system there, from the dense output.
  const double *z = system->getState().begin();
  r.pieceState.assign(z, z + r.call.n);
  return false;
}

bool ExplicitDenseOutputIntegrator::finishStepAhead(double tStop, bool &resumes) {
  // The code's dense output of its last step, read after it returned.
  class Kept final : public DenseOutput {
   public:
    explicit Kept(const ExplicitDenseOutputIntegrator &me_) : me(me_) {}
    void operator()(double x, double *z) const override { me.denseAfterReturn(x, z); }

   private:
    const ExplicitDenseOutputIntegrator &me;
  } kept(*this);
  DynamicSystemSolver &s = *system;
  Run &r = *run;
  const double from = s.getTime();
  resumes = false;
  if (from >= tStop - epsroot) return true;
  r.ahead = false;
  bool interrupt;
  if (r.t > tStop) {
    interrupt = acceptedStep(r.stepStart, r.t, r.z.data(), kept, false, tStop);
    if (!interrupt) {
      const double *z = s.getState().begin();
      r.pieceState.assign(z, z + r.call.n);
      leaveAhead(tStop);
      return true;
    }
  } else {
    placeSystem(r.t, r.z.data());
    interrupt = acceptedStep(r.stepStart, r.t, r.z.data(), kept);
    // The code goes on from the end of its step, as it returned.
    if (!interrupt) {
      placeSystem(r.t, r.z.data());
      resumes = true;
    }
  }
  if (interrupt) {
    // An event or a projection changed the system: the code starts again from it.
    if (rootFound) {
      takeStopVectorAfterEvent();
      r.setInitialStep(code(), dt0);
    }
    r.t = s.getTime();
    for (int i = 0, n = r.call.n; i < n; ++i) r.z[i] = s.getState().e(i);
  }
  return false;
}

void ExplicitDenseOutputIntegrator::advance(double tStop, bool piecewise) {
  const Code &cd = code();
  DynamicSystemSolver &s = sys();
  Run &r = *run;
  const int n = r.call.n;
  // Piecewise, a code that keeps its dense output integrates towards endTime with its steps
  // clipped at tStop; one that does not is stopped at tStop.
  const bool goesOn = piecewise && keepsDenseOutput();
  pieceEnd = std::numeric_limits<double>::infinity();
  clipped = false;
  bool resumes = false;
  if (goesOn && r.ahead && s.getTime() == r.leftTime &&
      std::equal(r.leftState.begin(), r.leftState.end(), s.getState().begin())) {
    if (finishStepAhead(tStop, resumes)) {
      endPieceAt(tStop);
      return;
    }
  } else if (piecewise) {
    // Afresh from the system as it is: the caller may have set its state since. The code
    // keeps its last step size.
    r.ahead = false;
    forgetLocatedEvent();
    r.t = s.getTime();
    for (int i = 0; i < n; ++i) r.z[i] = s.getState().e(i);
  }
  codeEnd = tStop;
  if (goesOn) {
    codeEnd = std::max(tStop, endTime);
    pieceEnd = tStop;
  }
  // The code stops short of its end by less than it can step; one that goes on past tStop
  // steps across it from wherever an event left the system.
  const double callsUpTo = goesOn && tStop < endTime - epsroot ? tStop : tStop - epsroot;
  // Whether the code's last return was for an event or a projection rather than at tStop.
  bool stoppedShort = false;
  while (r.t < callsUpTo) {
    interruptRequested = false;
    // Only a code stopped past the last stop time and not restarted since takes up its step
    // control where it left it.
    if (goesOn) resumeAtNextCall(r.call, resumes);
    // The start of a call that takes up the step control is the end of a step the last
    // piece has handled: the code's call of the step callback there is no step.
    startHandled = goesOn && resumes;
    resumes = false;
    int idid;
    {
      ToleranceRestore restore(aTol, rTol, r.savedATol, r.savedRTol);
      idid = call(r.call);
    }
    // A return for a clipped step is none of a whole run's.
    if (!clipped) afterCall();
    if (idid < 0 && !(cd.minusOneOnInterrupt && idid == -1 && (interruptRequested || clipped))) {
      // A step that cannot shrink further past a refused stage: the motion reaches the refused state.
      trialRefusals.raiseKept();
      throw IntegrationFailure(this, cd.name, "idid", idid, r.t);
    }
    if (clipped) {
      // The code's step went past tStop: the system is left there, the code ahead at the
      // step's end with the step it chose next.
      clipped = false;
      pieceEnd = std::numeric_limits<double>::infinity();
      leaveAhead(tStop);
      return;
    }
    if (rootFound) {
      takeStopVectorAfterEvent();
      r.setInitialStep(cd, dt0);
    }
    if (retakeStepSize > 0) {
      r.setInitialStep(cd, retakeStepSize);
      retakeStepSize = 0;
    }
    if (piecewise && !interruptRequested) {
      // The code reached tStop; the plot rows of its last step left the system at their times.
      pieceEnd = std::numeric_limits<double>::infinity();
      s.setTime(r.t);
      double *state = s.getState().begin();
      for (int i = 0; i < n; ++i) state[i] = r.z[i];
      s.resetUpToDate();
      return;
    }
    stoppedShort = interruptRequested;
    r.t = s.getTime();
    for (int i = 0; i < n; ++i) r.z[i] = s.getState().e(i);
  }
  // A whole run whose last event lies closer to the end time than the codes can step still
  // ends there, with its row.
  if (piecewise || stoppedShort) endPieceAt(tStop);
}

void ExplicitDenseOutputIntegrator::endPieceAt(double tStop) {
  if (!carryTo(tStop)) return;
  Run &r = *run;
  const double *state = system->getState().begin();
  for (int i = 0, n = r.call.n; i < n; ++i) r.z[i] = state[i];
  r.t = tStop;
  r.ahead = false;
  plotRowsAt(tStop);
}

// ---- The Dormand-Prince codes ------------------------------------------------------------------

template <ExplicitDenseOutputIntegrator::Contd contd, int slices, ExplicitDenseOutputIntegrator::ContdAll all>
void ExplicitDenseOutputIntegrator::dormandPrincePlot(double *told, double *t, double *y, int *n, double *con,
                                                      int *icomp, int *nd, int *ipar, int *irtrn) {
  double buf[slices];
  auto eval = [](int i, double x, const double *coef, int, const int *clist, int ndc) {
    return contd(&i, &x, coef, clist, &ndc);
  };
  self(ipar)->lastCoefficients = con;
  if (!std::isnan(rk::takeStiffnessNotice())) self(ipar)->warnStiffMotion(*t);
  stepDone(ipar, *told, *t, y, slicedDenseOutput(eval, con, icomp, *nd, *n, slices, buf, slices, all), irtrn);
}

// The code's own test found its steps held by their stability: said at the model, with what
// takes such a motion. Its error estimate, made for a smooth motion, may miss what a stiff one
// does between its stages (a slow slip's friction following its velocity gained 1e-5 m/s under
// DOP853, five times the slip's own speed).
void ExplicitDenseOutputIntegrator::warnStiffMotion(double at) const {
  std::ostringstream text;
  text.precision(9);
  text << code().name << " meets a stiff motion at t = " << at
       << ": its steps are held by their stability far below what their error allows, and its error estimate "
          "may miss what the motion does there; integrate it with RADAU5 or LSODE's BDF method "
          "(<method>\"stiff\"</method>), which take such a motion in the steps its accuracy allows";
  warnAtSolver(text.str());
}

int ExplicitDenseOutputIntegrator::callDormandPrince(DormandPrinceCode code, DormandPrinceOutput output,
                                                     CodeCall &c) {
  const int iout = 2;
  double rpar = 0;
  int idid = 0;
  // A notice a call before left (one that ended at its stiffness) is not this call's.
  rk::takeStiffnessNotice();
  code(&c.n, &ExplicitDenseOutputIntegrator::fzdot, c.t, c.z, &codeEnd, rTol.begin(), aTol.begin(), &c.itol, output,
       &iout, c.work, &c.lwork, c.iwork, &c.liwork, &rpar, c.ipar, &idid);
  return idid;
}

// ---- DOPRI5 ------------------------------------------------------------------------------------

DOPRI5Integrator::DOPRI5Integrator() = default;

DOPRI5Integrator::~DOPRI5Integrator() = default;

const ExplicitDenseOutputIntegrator::Code &DOPRI5Integrator::code() const {
  static const Code c{"DOPRI5", "DOPRI5Integrator", &dopri5InUse, 26, 42, 2, 42, 6, 7, 5, false};
  return c;
}

void DOPRI5Integrator::plot(int *, double *told, double *t, double *y, int *n, double *con, int *icomp, int *nd,
                            double *, int *ipar, int *irtrn) {
  dormandPrincePlot<contd5_, 5, rk::contd5All>(told, t, y, n, con, icomp, nd, ipar, irtrn);
}

int DOPRI5Integrator::call(CodeCall &c) { return callDormandPrince(dopri5_, &DOPRI5Integrator::plot, c); }

// IWORK(6) and WORK(8) of the code: the step control outlasts a stop by the step callback.
void DOPRI5Integrator::resumeAtNextCall(CodeCall &c, bool resume) const {
  c.iwork[5] = 1;
  if (!resume) c.work[7] = 0;
}

// The coefficients stay in the work array and the step in the code's record until its next call.
void DOPRI5Integrator::denseAfterReturn(double x, double *z) const {
  rk::contd5All(x, lastCoefficients, system->getzSize(), z);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, DOPRI5Integrator)

// ---- DOP853 ------------------------------------------------------------------------------------

DOP853Integrator::DOP853Integrator() { dt0 = 0.001; }

DOP853Integrator::~DOP853Integrator() = default;

const ExplicitDenseOutputIntegrator::Code &DOP853Integrator::code() const {
  static const Code c{"DOP853", "DOP853Integrator", &dop853InUse, 38, 42, 2, 42, 6, 7, 5, false};
  return c;
}

void DOP853Integrator::plot(int *, double *told, double *t, double *y, int *n, double *con, int *icomp, int *nd,
                            double *, int *ipar, int *irtrn) {
  dormandPrincePlot<contd8_, 8, rk::contd8All>(told, t, y, n, con, icomp, nd, ipar, irtrn);
}

int DOP853Integrator::call(CodeCall &c) { return callDormandPrince(dop853_, &DOP853Integrator::plot, c); }

// The same slots as DOPRI5's.
void DOP853Integrator::resumeAtNextCall(CodeCall &c, bool resume) const {
  c.iwork[5] = 1;
  if (!resume) c.work[7] = 0;
}

void DOP853Integrator::denseAfterReturn(double x, double *z) const {
  rk::contd8All(x, lastCoefficients, system->getzSize(), z);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, DOP853Integrator)

// ---- ODEX --------------------------------------------------------------------------------------

ODEXIntegrator::ODEXIntegrator() = default;

ODEXIntegrator::~ODEXIntegrator() = default;

const ExplicitDenseOutputIntegrator::Code &ODEXIntegrator::code() const {
  static const Code c{"ODEX", "ODEXIntegrator", &odexInUse, 434, 130, 2, 78, 2, 0, 8, true};
  return c;
}

void ODEXIntegrator::plot(int *, double *told, double *t, double *y, int *n, double *con, int *ncon, int *icomp,
                          int *nd, double *, int *ipar, int *irtrn) {
  double buf[odexSlices];
  auto eval = [](int i, double x, const double *coef, int ncoef, const int *clist, int ndc) {
    return contex_(&i, &x, coef, &ncoef, clist, &ndc);
  };
  const int slices = *nd > 0 ? *ncon / *nd : 0;
  auto *me = static_cast<ODEXIntegrator *>(self(ipar));
  me->lastCoefficients = con;
  me->lastSlices = slices;
  if (*t > *told && *nd == *n && me->retakesStepForItsRows(*told, *t, y, con, conodx_.degree)) {
    *irtrn = -1;
    me->interruptRequested = true;
    return;
  }
  stepDone(ipar, *told, *t, y, slicedDenseOutput(eval, con, icomp, *nd, *n, slices, buf, odexSlices), irtrn);
}

// ODEX holds its dense output apart from its step: it accepts the interpolant where its estimate
// of the interpolant's error, the largest size of the polynomial's last term inside the step, is
// up to ten times the tolerance (its error test of the step's end asks one), and that last term
// alone underrates the error of a long step, whose terms beyond the degree outweigh it: the rows
// inside the step then miss the solution by tens of times the tolerance while both ends keep
// it, on a motion as smooth as a pendulum's (two four-bars at 1e-11, in a step of 0.47 s short
// of a flat position that none of its stages came near: every velocity 120·tol too fast,
// 1.5e-8 J too much energy, at an estimate of 6; a pendulum alone at 1e-11, 55 times the
// tolerance at an estimate of 9.5). The codes of Dormand and Prince have no such slack: their
// dense output is of the order their error test holds. So where rows of the plot grid lie in
// the step, the estimate at the rows themselves is held to the tolerance, as the step's end is,
// and a step that misses it is taken again from its start, at most half as long (as the code
// takes an abandoned step again), shorter where the code's own rule for its dense step bound
// asks it. Not within a passage's window, where the right-hand side changes its rule inside the
// step and no estimate of an interpolant reads it (the step there is short, see
// retakesStepOffTheLoop); nor where the code would raise the retaken step to its smallest
// first step. con[0 … n) holds the state at the step's start.
bool ODEXIntegrator::retakesStepForItsRows(double told, double t, const double *y, const double *con, int deg) {
  if (deg < 1 || !gridRowBy(t) || system->solvesCameWithinPassage()) return false;
  const int n = system->getzSize();
  const auto entry = [](const talvix::Vec &v, int i) { return v.e(i < v.size() ? i : 0); };
  // The last term of the interpolant, (θ(1−θ))²·c·∏(θ − ½)/m over m = 1 … deg, at the rows
  // inside the step, in the code's error scale (at both ends' size) and its root mean square.
  const double *last = con + static_cast<std::ptrdiff_t>(deg + 4) * n;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double scale = entry(aTol, i) + entry(rTol, i) * std::max(std::fabs(con[i]), std::fabs(y[i]));
    const double v = last[i] / scale;
    sum += v * v;
  }
  const double size = std::sqrt(sum / n);
  // |term| grows with |θ − ½| up to u = ½·√(deg/(deg + 4)) and falls beyond: its largest over
  // the rows is at the first or last row or at ½ ± u between them.
  const double h = t - told, dt = getPlotStepSize();
  const double lastRow = dt > 0 ? nextPlotTime + std::floor((t - nextPlotTime) / dt) * dt : nextPlotTime;
  const double first = std::max(0.0, (nextPlotTime - told) / h), end = std::min(1.0, (lastRow - told) / h);
  const double u = 0.5 * std::sqrt(deg / (deg + 4.0));
  const auto term = [deg](double theta) {
    const double w = theta * (1 - theta);
    double v = w * w;
    for (int m = 1; m <= deg; ++m) v *= (theta - 0.5) / m;
    return std::fabs(v);
  };
  double largest = std::max(term(first), term(end));
  for (double theta : {0.5 - u, 0.5 + u})
    if (first < theta && theta < end) largest = std::max(largest, term(theta));
  const double estimate = size * largest;
  if (!(estimate > 1)) return false;
  // The code's dense step bound for an estimate at the tolerance over the whole step.
  double efac = 1.0 / ((deg + 4.0) * (deg + 4.0));
  const double base = 0.5 * std::sqrt(deg / (deg + 4.0));
  for (int m = 1; m <= deg; ++m) efac *= base / m;
  const double wholeStep = std::max(size * efac, estimate);
  const double retake = h / std::max(std::pow(wholeStep, 1.0 / (deg + 4)), 2.0);
  if (retake < smallestFirstStep) return false;
  return retakeStep(told, con, retake);
}

int ODEXIntegrator::call(CodeCall &c) {
  const int iout = 2;
  double rpar = 0;
  int idid = 0;
  odex_(&c.n, &ExplicitDenseOutputIntegrator::fzdot, c.t, c.z, &codeEnd, c.h, rTol.begin(), aTol.begin(), &c.itol,
        &ODEXIntegrator::plot, &iout, c.work, &c.lwork, c.iwork, &c.liwork, &rpar, c.ipar, &idid);
  return idid;
}

void ODEXIntegrator::afterCall() { system->updateInternalState(); }

// IWORK(9) and IWORK(10) of the code.
void ODEXIntegrator::resumeAtNextCall(CodeCall &c, bool resume) const {
  c.iwork[8] = 1;
  if (!resume) c.iwork[9] = 0;
}

// Each component as the step callback evaluates it (the only entry of a one-component list).
void ODEXIntegrator::denseAfterReturn(double x, double *z) const {
  double buf[odexSlices];
  const int n = system->getzSize();
  int slices = std::min(lastSlices, odexSlices), one = 1;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < slices; ++k) buf[k] = lastCoefficients[k * n + j];
    int c = j + 1;
    z[j] = contex_(&c, &x, buf, &slices, &c, &one);
  }
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ODEXIntegrator)

} // namespace Jorvak
