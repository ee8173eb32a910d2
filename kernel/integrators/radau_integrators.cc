#include "kernel/integrators/radau_integrators.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/code_guard.h"
#include "kernel/integrators/collocation_dense_output.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/passage_steps.h"
#include "kernel/integrators/published/rk/radau.h"
#include "kernel/integrators/published/rk/radau5.h"
#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

namespace {

static_assert(sizeof(void *) <= 2 * sizeof(int), "the wrapper's address fits the first two integers of IPAR");

// The code's dense output of the last accepted step: the state part for the step callback, any
// unknown (the multipliers) on request.
class RadauDense final : public RootFindingIntegrator::DenseOutput {
 public:
  // startRate, rateUncertainty and factors: of the first `matched` state components (nullptr:
  // not known); see CollocationDenseOutput.
  RadauDense(const CollocationDenseOutput::Step &step, const double *startRate, const double *rateUncertainty,
             int matched, double *factors, int nz_)
      : dense(step, startRate, rateUncertainty, matched, factors), nz(nz_) {}
  // The code's polynomial for its events (its step control and event location are made for it;
  // a slip that stops within a step was found late on the matched one) ...
  void operator()(double x, double *z) const override {
    for (int i = 0; i < nz; ++i) z[i] = dense.collocation(i, x);
  }
  // ... and the matched one for the rows.
  bool row(double x, double *z) const override {
    for (int i = 0; i < nz; ++i) z[i] = dense(i, x);
    return true;
  }
  // Unknown i (1-based) at x.
  double unknown(int i, double x) const { return dense.collocation(i - 1, x); }

 private:
  CollocationDenseOutput dense;
  int nz;
};

void noJacobian(const int *, const double *, const double *, double *, const int *, double *, int *) {}

RadauFamilyIntegrator::Formalism formalismOf(const std::string &name) {
  const char *const names[] = {"ODE", "DAE1", "DAE2", "DAE3", "GGL"};
  for (int i = 0; i < 5; ++i)
    if (name == names[i]) return static_cast<RadauFamilyIntegrator::Formalism>(i);
  return RadauFamilyIntegrator::unknownFormalism;
}

const char *const formalismNames[] = {"ODE", "DAE1", "DAE2", "DAE3", "GGL"};

} // namespace

RadauFamilyIntegrator::RadauFamilyIntegrator() = default;

RadauFamilyIntegrator::~RadauFamilyIntegrator() = default;

void RadauFamilyIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  readToleranceAndStepSettings(element, aTol, rTol, dt0, dtMax, maxSteps, msg(Warn));
  if (auto *e = child(element, "formalism")) formalism = formalismOf(getUnquotedTextOrEmpty(e));
  if (auto *e = child(element, "reducedForm")) reducedForm = textOf<bool>(e);
}

RadauFamilyIntegrator *RadauFamilyIntegrator::self(const int *ipar) {
  RadauFamilyIntegrator *me;
  std::memcpy(&me, ipar, sizeof me);
  return me;
}

// ---- Sizes and index information ------------------------------------------------------------

void RadauFamilyIntegrator::calcSize() {
  const DynamicSystemSolver &s = *system;
  neq = s.getzSize();
  if (formalism == DAE1 || formalism == DAE2) neq += s.getlaSize();
  if (formalism == DAE3) neq += s.getgSize();
  if (formalism == GGL) neq += s.getgdSize() + s.getgSize();
}

void RadauFamilyIntegrator::reinit() {
  const DynamicSystemSolver &s = *system;
  for (std::size_t i = 20; i < work.size(); ++i) work[i] = 0;
  const int nz = s.getzSize(), nq = s.getqSize();
  switch (formalism) {
    case DAE1: iWork[4] = nz + s.getlaSize(); break;
    case DAE2:
      iWork[4] = nz;
      iWork[5] = s.getgdSize();
      break;
    case DAE3:
      // In the index-3 form the velocities (and the link states after them) are of index 2:
      // declared of index 1, their error is not scaled by the step and the step shrinks to
      // nothing where the forces change fast.
      iWork[4] = nq;
      iWork[5] = nz - nq;
      iWork[6] = s.getgSize();
      break;
    case GGL:
      iWork[4] = nz;
      iWork[5] = s.getgdSize() + s.getgSize();
      break;
    default: break;
  }
  if (reducedForm) {
    iWork[8] = iWork[9] = nq;
    mlJac = muJac = neq - nq;
  } else {
    mlJac = muJac = neq;
  }
}

// The formulations hold only when the constraint forces match the constraints they enforce.
void RadauFamilyIntegrator::checkSizes() {
  const DynamicSystemSolver &s = *system;
  const std::string where = std::string("(") + code().className + "::integrate): ";
  const int nla = s.getlaSize(), ng = s.getgSize(), ngd = s.getgdSize();
  if (formalism == DAE3 && ng != ngd)
    throwError(where + "size of g (" + std::to_string(ng) + ") must be equal to size of gd (" + std::to_string(ngd) +
               ") when using the DAE3 formalism");
  if ((formalism == DAE2 || formalism == GGL) && nla != ngd)
    throwError(where + "size of la (" + std::to_string(nla) + ") must be equal to size of gd (" + std::to_string(ngd) +
               ") when using the " + formalismNames[formalism] + " formalism");
  if (formalism == DAE3 && nla != ng)
    throwError(where + "size of la (" + std::to_string(nla) + ") must be equal to size of g (" + std::to_string(ng) +
               ") when using the DAE3 formalism");
}

void RadauFamilyIntegrator::recountConstraints() {
  DynamicSystemSolver &s = *system;
  if (formalism == DAE2 || formalism == DAE3 || formalism == GGL) {
    s.calcgdSize(3);
    s.updategdRef(s.getgdParent());
  }
  if (formalism == DAE3 || formalism == GGL) {
    s.calcgSize(2);
    s.updategRef(s.getgParent());
  }
}

void RadauFamilyIntegrator::afterShift() { recountConstraints(); }

// The constraint forces are unknowns of the code: the system's la is bound to its storage,
// sized for the current count, so that the right-hand sides can hand them over.
void RadauFamilyIntegrator::bindConstraintForces() {
  if (formalism == ODE) return;
  DynamicSystemSolver &s = *system;
  talvix::Vec &laParent = s.getlaParent();
  if (laParent.size() < s.getlaSize()) laParent.resize(s.getlaSize(), talvix::INIT, 0.0);
  s.updatelaRef(laParent);
}

// ---- Arrays ---------------------------------------------------------------------------------------

void RadauFamilyIntegrator::prepareArrays() {
  if (neq <= sizedFor) return;
  // Created zero-filled (every unset entry selects the code's default); when the dimension
  // outgrew them, the settings and what the code keeps in IWORK's first entries carry over.
  std::vector<double> w(code().lwork(neq), 0.0);
  std::vector<int> iw(code().liwork(neq), 0);
  std::copy_n(work.begin(), std::min<std::size_t>(20, work.size()), w.begin());
  std::copy_n(iWork.begin(), std::min<std::size_t>(20, iWork.size()), iw.begin());
  work.swap(w);
  iWork.swap(iw);
  sizedFor = neq;
}

// The state from the system; the constraint forces from the system's own solution at this
// time and state (zero forces are inconsistent with the constraints on acceleration level, and
// the code cannot start from them at tight tolerances); GGL's multipliers mu at 0.
void RadauFamilyIntegrator::prepareUnknowns(std::vector<double> &y) {
  DynamicSystemSolver &s = *system;
  const talvix::Vec &z = s.getState();
  y.assign(neq, 0.0);
  for (int i = 0; i < z.size() && i < neq; ++i) y[i] = z.e(i);
  if (formalism == ODE) return;
  s.resetUpToDate();
  const talvix::Vec &la = s.evalIndexFormForces();
  const int nz = z.size(), m = std::min(la.size(), formalism == GGL ? s.getlaSize() : neq - nz);
  for (int i = 0; i < m; ++i) y[nz + i] = la.e(i);
}

// A fresh copy for every call: RADAU5 rewrites its tolerances in place and leaves them so
// after some returns. Vector tolerances follow a dimension that changed at an event: the
// unknowns beyond the given vector take its last value.
void RadauFamilyIntegrator::prepareTolerances(std::vector<double> &a, std::vector<double> &r) const {
  const int n = aTol.size() == 1 ? 1 : neq;
  a.resize(n);
  r.resize(n);
  for (int i = 0; i < n; ++i) {
    a[i] = aTol.e(std::min(i, aTol.size() - 1));
    r[i] = rTol.e(std::min(i, rTol.size() - 1));
  }
}

// ---- Right-hand sides and mass matrices ------------------------------------------------------

int RadauFamilyIntegrator::loadUnknowns(RadauFamilyIntegrator &me, const double *t, const double *y, int n,
                                     bool withLa) {
  DynamicSystemSolver &s = *me.system;
  s.setTime(*t);
  const int nz = s.getzSize();
  double *z = s.getState().begin();
  for (int i = 0; i < nz; ++i) z[i] = y[i];
  s.resetUpToDate();
  if (withLa) {
    talvix::Vec &la = s.getla();
    const int m = std::min(la.size(), me.formalism == GGL ? s.getlaSize() : n - nz);
    for (int i = 0; i < m; ++i) la.e(i) = y[nz + i];
    s.setUpdatela(false);
  }
  return nz;
}

void RadauFamilyIntegrator::fzdotODE(const int *n, const double *t, const double *y, double *f, double *,
                                     int *ipar) {
  RadauFamilyIntegrator &me = *self(ipar);
  const int nz = loadUnknowns(me, t, y, *n, false);
  const double *zd = me.system->evalzd().begin();
  for (int i = 0; i < nz; ++i) f[i] = zd[i];
  keepStartRate(me, *t, f);
}

void RadauFamilyIntegrator::fzdotDAE1(const int *n, const double *t, const double *y, double *f, double *,
                                      int *ipar) {
  RadauFamilyIntegrator &me = *self(ipar);
  DynamicSystemSolver &s = *me.system;
  const int nz = loadUnknowns(me, t, y, *n, true);
  const double *zd = s.evalzd().begin();
  for (int i = 0; i < nz; ++i) f[i] = zd[i];
  // Constraint accelerations W^T u' + wb, u' from this evaluation.
  const talvix::Mat &W = s.evalW(0);
  const talvix::Vec &wb = s.evalwb();
  const int nq = s.getqSize();
  for (int j = 0; j < W.cols() && nz + j < *n; ++j) {
    double a = wb.e(j);
    for (int i = 0; i < W.rows(); ++i) a += W(i, j) * f[nq + i];
    f[nz + j] = a;
  }
  s.holdDependentRows(f + nz, y + nz, *n - nz);
  keepStartRate(me, *t, f);
}

void RadauFamilyIntegrator::fzdotDAE2(const int *n, const double *t, const double *y, double *f, double *,
                                      int *ipar) {
  RadauFamilyIntegrator &me = *self(ipar);
  DynamicSystemSolver &s = *me.system;
  const int nz = loadUnknowns(me, t, y, *n, true);
  const double *zd = s.evalzd().begin();
  for (int i = 0; i < nz; ++i) f[i] = zd[i];
  const talvix::Vec &gd = s.evalgd();
  for (int i = 0; i < gd.size() && nz + i < *n; ++i) f[nz + i] = gd.e(i);
  s.holdDependentRows(f + nz, y + nz, *n - nz);
  keepStartRate(me, *t, f);
}

void RadauFamilyIntegrator::fzdotDAE3(const int *n, const double *t, const double *y, double *f, double *,
                                      int *ipar) {
  RadauFamilyIntegrator &me = *self(ipar);
  DynamicSystemSolver &s = *me.system;
  const int nz = loadUnknowns(me, t, y, *n, true);
  const double *zd = s.evalzd().begin();
  for (int i = 0; i < nz; ++i) f[i] = zd[i];
  const talvix::Vec &g = s.evalg();
  for (int i = 0; i < g.size() && nz + i < *n; ++i) f[nz + i] = g.e(i);
  s.holdDependentRows(f + nz, y + nz, *n - nz);
  keepStartRate(me, *t, f);
}

void RadauFamilyIntegrator::fzdotGGL(const int *n, const double *t, const double *y, double *f, double *,
                                     int *ipar) {
  RadauFamilyIntegrator &me = *self(ipar);
  DynamicSystemSolver &s = *me.system;
  const int nz = loadUnknowns(me, t, y, *n, true);
  const int ng = s.getgSize(), ngd = s.getgdSize(), nq = s.getqSize();
  const double *zd = s.evalzd().begin();
  for (int i = 0; i < nz; ++i) f[i] = zd[i];
  const talvix::Vec &gd = s.evalgd();
  for (int i = 0; i < ngd; ++i) f[nz + i] = gd.e(i);
  const talvix::Vec &g = s.evalg();
  for (int i = 0; i < ng; ++i) f[nz + ngd + i] = g.e(i);
  s.holdDependentRows(f + nz, y + nz, ngd);
  s.holdDependentPositionRows(f + nz + ngd, y + nz + ngd, ng);
  // q' += W·mu: the multipliers of the position constraints keep the motion on them.
  const double *mu = y + nz + ngd;
  auto addWmu = [&](const talvix::Mat &W) {
    for (int i = 0; i < nq && i < W.rows(); ++i) {
      double v = 0;
      for (int j = 0; j < W.cols() && j < ng; ++j) v += W(i, j) * mu[j];
      f[i] += v;
    }
  };
  if (ng == ngd) {
    addWmu(s.evalW(0));
  } else {
    // W of the position constraints: counted at level 5, then back to level 3.
    s.calclaSize(5);
    s.updateWRef(s.getWParent(0), 0);
    s.setUpdateW(false, 0);
    addWmu(s.evalW(0));
    s.calclaSize(3);
    s.updateWRef(s.getWParent(0), 0);
  }
  keepStartRate(me, *t, f);
}

void RadauFamilyIntegrator::keepStartRate(RadauFamilyIntegrator &me, double t, const double *f) {
  if (std::isnan(me.startRateAwaitedAt)) return;
  const bool atStart = t == me.startRateAwaitedAt;
  me.startRateAwaitedAt = std::numeric_limits<double>::quiet_NaN();
  me.startRateTime = std::numeric_limits<double>::quiet_NaN();
  if (!atStart) return;
  me.startRate.assign(f, f + me.system->getzSize());
  me.startRateTime = t;
}

template <RadauFamilyIntegrator::Rhs body>
void RadauFamilyIntegrator::refusingTrialStates(const int *n, const double *t, const double *y, double *f,
                                                double *rpar, int *ipar) {
  RadauFamilyIntegrator &me = *self(ipar);
  me.trialRefusals.evaluate(
      *n, y, [&] { return *t == me.startRateAwaitedAt; }, [&] { body(n, t, y, f, rpar, ipar); },
      [&] { std::fill(f, f + *n, std::numeric_limits<double>::quiet_NaN()); });
}

void RadauFamilyIntegrator::massFull(const int *, double *am, const int *, double *, int *ipar) {
  const int nz = self(ipar)->system->getzSize();
  for (int j = 0; j < nz; ++j) am[j] = 1;
}

void RadauFamilyIntegrator::massReduced(const int *, double *am, const int *, double *, int *ipar) {
  const int nq = self(ipar)->system->getqSize();
  for (int j = 0; j < nq; ++j) am[j] = 1;
}

// ---- Step callback -----------------------------------------------------------------------------

void RadauFamilyIntegrator::stepDone(double *xold, double *x, double *y, double *cont, int *lrc, int *ipar,
                                     int *irtrn, const Code &code) {
  RadauFamilyIntegrator &me = *self(ipar);
  const int nz = me.system->getzSize();
  const bool rateKnown = me.startRateTime == *xold && static_cast<int>(me.startRate.size()) == nz;
  // The rate of an unknown of higher index (the velocities of the index-3 form) carries the
  // error of the unknowns of the index above it: only those of index 1 are matched to it.
  const int indexOne = me.formalism == ODE || me.iWork[4] == 0 ? nz : std::min(nz, me.iWork[4]);
  const CollocationDenseOutput::Step step = code.denseStep(cont, *lrc);
  // The matching reads the code's Jacobian over every unknown: only for a step that has a row.
  const bool uncertaintyKnown = rateKnown && me.gridRowBy(*x) && me.startRateUncertainty(code, y, indexOne);
  const RadauDense dense(step, rateKnown ? me.startRate.data() : nullptr,
                         uncertaintyKnown ? me.rateUncertainty.data() : nullptr, indexOne, me.denseFactors.data(), nz);
  me.stepDense = &dense;
  bool interrupt = me.acceptedStep(*xold, *x, y, dense);
  const bool goesOn = interrupt && code.goesOnFromProjection && me.formalism == ODE && me.returnedForProjectionOnly();
  if (goesOn) interrupt = me.goOnFromProjection(*x, y, dense);
  me.stepDense = nullptr;
  me.startRateAwaitedAt = *x;
  if (interrupt)
    *irtrn = -1;
  else if (goesOn)
    *irtrn = 2;
}

// A new call after a projection would start its Newton iterations from zero increments, whose
// first one is the whole step's motion: in the norm of the code's weights (its absolute
// tolerance beside the relative one) a coordinate weighed tightly against the others and moving
// smoothly makes it far larger than the corrections that follow, and the code takes the
// contraction for done after its second iterate. The isosceles slider crank in lengths of
// kilometres (an absolute tolerance of 1e-8 m beside its slider's place, which passes zero where
// the crank stands upright) ended such first steps with its loop's gap velocity at 1.5e-4 m/s
// (in metres, 4e-11 m/s after four iterates), which no step holds until the next projection, and
// gained 2.6e-4 J through its passage near 3.78 s; so did the crank in metres with its slider's
// absolute tolerance at 1e-11 m. Going on in the same call, the code starts from its last step's
// polynomial, moved by the projection only, with its step size and its iterations' contraction,
// and takes its Jacobian anew at the projected state, as a new call would: kept from before,
// the orthogonal Bricard linkage closed by four rows at 1e-12 crept through its flat positions
// in steps of 1e-9 s and lost 1.6e-8 J. The look at the start of a new call is kept: it is what
// the passage's decades read between a projection and the next step
// (DynamicSystemSolver::passageDecadeChanged).
bool RadauFamilyIntegrator::goOnFromProjection(double x, double *y, const DenseOutput &dense) {
  const int nz = system->getzSize();
  const double *z = system->getState().begin();
  for (int i = 0; i < nz; ++i) y[i] = z[i];
  return acceptedStep(x, x, y, dense);
}

// The code's last Jacobian of F, full (the wrapper asks for no band) and at its place in WORK
// after the stage, rate and output vectors of up to maxStages stages; where the reduced form
// leaves it a block of the rows below the positions, none is read.
bool RadauFamilyIntegrator::startRateUncertainty(const Code &code, const double *y, int m) {
  if (reducedForm || mlJac < neq) return false;
  if (static_cast<int>(rateUncertainty.size()) < m) {
    rateUncertainty.resize(m);
    denseFactors.resize(m);
  }
  const double *jacobian = work.data() + 20 + static_cast<std::ptrdiff_t>(neq) * (3 * code.maxStages + 3);
  const auto tolerance = [&](int j) {
    return aTol.e(std::min(j, aTol.size() - 1)) + rTol.e(std::min(j, rTol.size() - 1)) * std::fabs(y[j]);
  };
  for (int i = 0; i < m; ++i) rateUncertainty[i] = 0;
  for (int j = 0; j < neq; ++j) {
    const double error = tolerance(j);
    const double *column = jacobian + static_cast<std::ptrdiff_t>(j) * neq;
    for (int i = 0; i < m; ++i) rateUncertainty[i] += std::fabs(column[i]) * error;
  }
  return true;
}

// Under the DAE formulations the plotted constraint forces are the code's multipliers.
void RadauFamilyIntegrator::stepEndedNearPassage(double t) {
  throw becauseOfDependentConstraints(IntegrationFailure(this, code().name, PassageSteps::nearPassageText(), t));
}

void RadauFamilyIntegrator::beforeGridRow(double x) {
  if (formalism == ODE || !stepDense) return;
  DynamicSystemSolver &s = *system;
  const auto &radau = *static_cast<const RadauDense *>(stepDense);
  const int nz = s.getzSize();
  talvix::Vec &la = s.getla();
  const int m = std::min({la.size(), s.getlaSize(), neq - nz});
  for (int i = 0; i < m; ++i) la.e(i) = radau.unknown(nz + i + 1, x);
  s.setUpdatela(false);
}

// ---- The run ------------------------------------------------------------------------------------

void RadauFamilyIntegrator::integrate() {
  const Code &cd = code();
  const std::string where = std::string("(") + cd.className + "::integrate): ";
  if (formalism == unknownFormalism) throwError(where + "formalism unknown");
  debugInit();
  CodeGuard guard(&linearAlgebraCodesInUse);  // shared with RODAS and SEULEX
  if (!guard.acquired()) throwError("Only one integration with RADAU5, RADAU, RODAS and SEULEX at a time is possible.");
  DynamicSystemSolver &s = sys();
  calcSize();
  if (neq == 0) throwError(where + noStateText());
  checkSizes();
  checkInitialStateSize(cd.className);
  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-6);
  const int itol = aTol.size() == 1 ? 0 : 1;
  if (itol == 1 && aTol.size() != neq)
    throwError(where + "size of aTol does not match, must be " + std::to_string(neq));
  if (rTol.size() != aTol.size())
    throwError(where + "size of rTol does not match aTol, must be " + std::to_string(aTol.size()));

  // Every check passed: now the system's state may change.
  setSystemInitialState();
  work.clear();
  iWork.clear();
  sizedFor = -1;
  prepareArrays();
  if (dtMax > 0) work[6] = dtMax;
  iWork[1] = maxSteps;
  double h = dt0;
  const int imas = formalism == ODE ? 0 : 1;

  double t = startTime;
  s.setTime(t);
  s.resetUpToDate();
  s.computeInitialCondition();
  recountConstraints();
  bindConstraintForces();
  s.plot();
  startPlotGrid(t);
  velocityCheckAfterPositionCheck = cd.velocityCheckAfterPosition;
  calcSize();
  prepareArrays();
  reinit();

  int ipar[2];
  RadauFamilyIntegrator *me = this;
  std::memcpy(ipar, &me, sizeof me);
  double rpar = 0;
  const Rhs rhs[] = {refusingTrialStates<fzdotODE>, refusingTrialStates<fzdotDAE1>, refusingTrialStates<fzdotDAE2>,
                     refusingTrialStates<fzdotDAE3>, refusingTrialStates<fzdotGGL>};
  std::vector<double> y, a, r;
  prepareUnknowns(y);
  while (t < endTime - epsroot) {
    prepareTolerances(a, r);
    Call c{neq, rhs[formalism], &t, y.data(), &h, r.data(), a.data(), itol, mlJac, muJac,
           reducedForm ? massReduced : massFull, imas, work.data(), static_cast<int>(work.size()), iWork.data(),
           static_cast<int>(iWork.size()), &rpar, ipar};
    int idid = 0;
    try {
      idid = call(c);
    } catch (const std::exception &e) {
      if (formalism != ODE) stopWhereTrialStateFailed(cd.name, t, y.data(), e);
      throw;
    }
    if (idid < 0) {
      trialRefusals.raiseKept();
      throw becauseOfIndexFormFailure(IntegrationFailure(this, cd.name, "idid", idid, t), formalism != ODE);
    }
    if (rootFound) {
      takeStopVectorAfterEvent();
      h = dt0;
      bindConstraintForces();
      calcSize();
      prepareArrays();
      reinit();
    }
    t = s.getTime();
    prepareUnknowns(y);
  }
  // A run whose last event lies closer to the end time than the code can step ends there.
  endRunAtEndTime();
}

// ---- RADAU5 ---------------------------------------------------------------------------------------

RADAU5Integrator::RADAU5Integrator() = default;

RADAU5Integrator::~RADAU5Integrator() = default;

namespace {
// RADAU5's polynomial in Newton form on the nodes c1, c2, 1 of its three stages.
CollocationDenseOutput::Step radau5Step(const double *cont, int lrc) {
  static const double nodes[4] = {0, conra5_.c1MinusOne + 1, conra5_.c2MinusOne + 1, 1};
  return {contr5_, cont, lrc, conra5_.n, 3, nodes, conra5_.stepEnd, conra5_.stepLength};
}
} // namespace

const RadauFamilyIntegrator::Code &RADAU5Integrator::code() const {
  static const Code c{"RADAU5", "RADAU5Integrator", 5, 12, 3, radau5Step, 3, false, true};
  return c;
}

void RADAU5Integrator::plot(int *, double *xold, double *x, double *y, double *cont, int *lrc, int *, double *,
                            int *ipar, int *irtrn) {
  RADAU5Integrator &me = static_cast<RADAU5Integrator &>(*self(ipar));
  stepDone(xold, x, y, cont, lrc, ipar, irtrn, me.code());
}

int RADAU5Integrator::call(Call &c) {
  const int ijac = 0, mlmas = 0, iout = 1;
  int mumas = 0, idid = 0;
  radau5_(&c.n, c.fcn, c.t, c.y, &endTime, c.h, c.rtol, c.atol, &c.itol, noJacobian, &ijac, &c.mlJac, &c.muJac,
          c.mas, &c.imas, &mlmas, &mumas, &RADAU5Integrator::plot, &iout, c.work, &c.lwork, c.iwork, &c.liwork,
          c.rpar, c.ipar, &idid);
  return idid;
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RADAU5Integrator)

// ---- RADAU ----------------------------------------------------------------------------------------

RADAUIntegrator::RADAUIntegrator() = default;

RADAUIntegrator::~RADAUIntegrator() = default;

// Work for up to seven stages; IWORK(11) to IWORK(13) and WORK(10) to WORK(13) stay 0 (the
// code's stage range and thresholds), and IWORK(13), where the code leaves the number of
// stages in use, carries it into every restart.
namespace {
// RADAU's polynomial of the stages it took the step with.
CollocationDenseOutput::Step radauStep(const double *cont, int lrc) {
  return {contra_, cont, lrc, weight_.n, weight_.stages, weight_.nodes, weight_.stepEnd, weight_.stepLength};
}
} // namespace

const RadauFamilyIntegrator::Code &RADAUIntegrator::code() const {
  static const Code c{"RADAU", "RADAUIntegrator", 9, 24, 5, radauStep, 7, true, false};
  return c;
}

void RADAUIntegrator::plot(int *, double *xold, double *x, double *y, double *cont, int *lrc, int *, double *,
                           int *ipar, int *irtrn) {
  RADAUIntegrator &me = static_cast<RADAUIntegrator &>(*self(ipar));
  stepDone(xold, x, y, cont, lrc, ipar, irtrn, me.code());
}

int RADAUIntegrator::call(Call &c) {
  const int ijac = 0, mlmas = 0, iout = 1;
  int mumas = 0, idid = 0;
  radau_(&c.n, c.fcn, c.t, c.y, &endTime, c.h, c.rtol, c.atol, &c.itol, noJacobian, &ijac, &c.mlJac, &c.muJac,
         c.mas, &c.imas, &mlmas, &mumas, &RADAUIntegrator::plot, &iout, c.work, &c.lwork, c.iwork, &c.liwork, c.rpar,
         c.ipar, &idid);
  return idid;
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RADAUIntegrator)

} // namespace Jorvak
