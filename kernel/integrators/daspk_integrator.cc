#include "kernel/integrators/daspk_integrator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include <boost/lexical_cast.hpp>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/code_guard.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/passage_steps.h"
#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/numerics/epsroot.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

namespace {

static_assert(sizeof(void *) <= 2 * sizeof(int), "the wrapper's address fits IPAR(2) and IPAR(3)");

// DASPK keeps values derived from its options in process-wide storage between calls: one
// integration with it at a time in a process.
std::atomic<bool> daspkInUse{false};

int workLengthReal(int n) { return 2 * (n * n + 10 * n + 50); }
int workLengthInt(int n) { return 4 * n + 80; }

// The least change of the state's rates, relative to their scale, in which an algebraic
// unknown's column of the iteration matrix stands clear of their rounding (to about 1e-5).
const double visibleChange = 1e-3 * std::sqrt(std::numeric_limits<double>::epsilon());
// A thousand roundings: what the iteration matrix adds, relative to the Schur complement's
// diagonal, to the algebraic unknowns' own rows (see iterationMatrix).
const double roundingLift = 1e3 * std::numeric_limits<double>::epsilon();

} // namespace

DASPKIntegrator::Residual DASPKIntegrator::delta[4] = {nullptr, nullptr, nullptr, nullptr};

// What one run of integrate owns.
struct DASPKIntegrator::Run {
  int ipar[3]{0, 0, 0};
  double rpar{0};
  int capacity{0};  // n the arrays below were made for
  int laRoom{0};    // room for constraint forces behind the state in the storage
  std::vector<double> yprime;
  talvix::Vec plotzd;  // the first nz entries of yprime, as the system's zd at a plotted row
  std::vector<int> info = std::vector<int>(20, 0);
  std::vector<double> rwork;
  std::vector<int> iwork;
  std::vector<double> rtol, atol;  // the code may raise them; the members keep theirs
  int lrw{0}, liw{0};
  int p{0};  // start (1-based) of the difference array in RWORK
  // All unknowns and their rates from the polynomial, while a step's inside is looked at.
  std::vector<double> scratch;
  // The residual at the iteration matrix's point and at one unknown's increment.
  std::vector<double> residualAtPoint, residualShifted;
  // The code's last residual within one call of it, with what it was taken at: the corrector
  // asks for the iteration matrix at the point whose residual it has just had.
  struct KeptResidual {
    bool valid{false};
    bool lastEvaluated{false};  // and the system's last evaluation was that residual's
    double t{0}, cj{0};
    std::vector<double> values;  // y, yprime and the residual, n each
  } kept;
  // The scale of the state's rates the algebraic unknowns act on, and those unknowns kept.
  std::vector<double> rowScale, algebraicKept;
  // The kept residual into res where it was taken at this point, bit for bit.
  bool residualKeptAt(double t, const double *y, const double *yprime, double cj, int n, double *res) const;
};

DASPKIntegrator::DASPKIntegrator() = default;

DASPKIntegrator::~DASPKIntegrator() = default;

void DASPKIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  int noStepLimit = 0;  // DASPK's wrapper has none (the schema has no such element for it)
  readToleranceAndStepSettings(element, aTol, rTol, initialStepSize, maximumStepSize, noStepLimit, msg(Warn));
  if (auto *e = child(element, "formalism")) {
    // A quoted string: its first and last characters are the quotes.
    std::string text = Plexary::Detail::textOf(Plexary::wrapElement(e)->getFirstTextChild());
    if (text.size() < 2) refuseAt(e, "must be a quoted string, not '" + text + "'");
    const std::string inner = text.substr(1, text.size() - 2);
    formalism = inner == "ODE" ? ODE : inner == "DAE1" ? DAE1 : inner == "DAE2" ? DAE2 : inner == "GGL" ? GGL : unknown;
  }
  if (auto *e = child(element, "excludeAlgebraicVariablesFromErrorTest")) {
    const std::string text = Plexary::Detail::textOf(Plexary::wrapElement(e)->getFirstTextChild());
    try {
      excludeAlgebraicVariablesFromErrorTest = boost::lexical_cast<bool>(text);
    } catch (const std::exception &ex) {
      throw Plexary::DOMEvalException(ex.what(), e);
    }
  }
}

void DASPKIntegrator::calcSize() {
  DynamicSystemSolver &s = sys();
  const int nz = s.getzSize();
  switch (formalism) {
    case DAE1:
    case DAE2:
      neq = nz + s.getlaSize();
      break;
    case GGL:
      neq = nz + s.getgdSize() + s.getgSize();
      break;
    default:
      neq = nz;
      break;
  }
}

void DASPKIntegrator::residualKept(const double *t, double *y, double *yd, const double *cj, double *res, int *ires,
                                   double *rpar, int *ipar) {
  DASPKIntegrator &me = *self(ipar);
  Run::KeptResidual &k = me.running->kept;
  k.valid = k.lastEvaluated = false;
  delta[me.formalism](t, y, yd, cj, res, ires, rpar, ipar);
  if (*ires != 0) return;
  const std::size_t n = static_cast<std::size_t>(ipar[0]);
  // One store of the three, sized once: the copies are plain and allocate nothing.
  if (k.values.size() != 3 * n) k.values.resize(3 * n);
  const std::size_t bytes = n * sizeof(double);
  std::memcpy(k.values.data(), y, bytes);
  std::memcpy(k.values.data() + n, yd, bytes);
  std::memcpy(k.values.data() + 2 * n, res, bytes);
  k.t = *t;
  k.cj = *cj;
  k.valid = true;
  k.lastEvaluated = true;
}

bool DASPKIntegrator::Run::residualKeptAt(double t, const double *y, const double *yprime, double cj, int n,
                                          double *res) const {
  // Bit for bit: a zero of the other sign may take another branch in the evaluation.
  const auto same = [](const void *a, const void *b, std::size_t bytes) { return std::memcmp(a, b, bytes) == 0; };
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double);
  const double *keptY = kept.values.data(), *keptYprime = keptY + n, *keptDelta = keptY + 2 * n;
  if (!kept.valid || kept.values.size() != 3 * static_cast<std::size_t>(n) || !same(&kept.t, &t, sizeof t) ||
      !same(&kept.cj, &cj, sizeof cj) || !same(keptY, y, bytes) || !same(keptYprime, yprime, bytes))
    return false;
  std::memcpy(res, keptDelta, bytes);
  return true;
}

DASPKIntegrator *DASPKIntegrator::self(const int *ipar) {
  DASPKIntegrator *me;
  std::memcpy(&me, ipar + 1, sizeof me);
  return me;
}

namespace {

// delta(0 .. nz-1) = zd - yd at the time t; the state already stands in the system.
DynamicSystemSolver &stateEquations(DynamicSystemSolver &s, double t, const double *yd, double *delta, bool la) {
  s.setTime(t);
  s.resetUpToDate();
  if (la) s.setUpdatela(false);
  const talvix::Vec &zd = s.evalzd();
  for (int i = 0, nz = s.getzSize(); i < nz; ++i) delta[i] = zd.e(i) - yd[i];
  return s;
}

} // namespace

template <DASPKIntegrator::Residual body>
void DASPKIntegrator::refusingTrialStates(const double *t, double *y, double *yd, const double *cj, double *delta,
                                          int *ires, double *rpar, int *ipar) {
  self(ipar)->trialRefusals.evaluate(
      ipar[0], y, TrialStateRefusals::never, [&] { body(t, y, yd, cj, delta, ires, rpar, ipar); },
      [&] {
        std::fill(delta, delta + ipar[0], std::numeric_limits<double>::quiet_NaN());
        *ires = -1;
      });
}

void DASPKIntegrator::deltaODE(const double *t, double *, double *yd, const double *, double *delta, int *,
                               double *, int *ipar) {
  stateEquations(*self(ipar)->system, *t, yd, delta, false);
}

void DASPKIntegrator::deltaDAE1(const double *t, double *y, double *yd, const double *, double *delta, int *,
                                double *, int *ipar) {
  DynamicSystemSolver &s = stateEquations(*self(ipar)->system, *t, yd, delta, true);
  const int n = ipar[0], nz = s.getzSize(), nq = s.getqSize();
  const talvix::Mat &W = s.evalW(0);
  const talvix::Vec &wb = s.evalwb();
  for (int j = 0; j < n - nz; ++j) {
    double v = wb.e(j);
    for (int i = 0; i < W.rows(); ++i) v += W.e(i, j) * yd[nq + i];
    delta[nz + j] = v;
  }
  s.holdDependentRows(delta + nz, y + nz, n - nz);
}

void DASPKIntegrator::deltaDAE2(const double *t, double *y, double *yd, const double *, double *delta, int *,
                                double *, int *ipar) {
  DynamicSystemSolver &s = stateEquations(*self(ipar)->system, *t, yd, delta, true);
  const int n = ipar[0], nz = s.getzSize();
  const talvix::Vec &gd = s.evalgd();
  for (int j = 0; j < n - nz; ++j) delta[nz + j] = gd.e(j);
  s.holdDependentRows(delta + nz, y + nz, n - nz);
}

// The code's unknowns behind the constraint forces are the position multipliers times the
// step (mu / cj): the multipliers are zero in the exact motion, and in each step they are
// the position constraints' rounding over the step, which grows without bound as the step
// shrinks; the code weighs every unknown by its absolute tolerance in its Newton and error
// tests (it scales no unknown by the step), so unscaled they stop it at tiny steps. For a
// given step the equations are the same.
void DASPKIntegrator::deltaGGL(const double *t, double *y, double *yd, const double *cj, double *delta, int *,
                               double *, int *ipar) {
  DynamicSystemSolver &s = stateEquations(*self(ipar)->system, *t, yd, delta, true);
  const int n = ipar[0], nz = s.getzSize(), ngd = s.getgdSize(), ng = s.getgSize(), nq = s.getqSize();
  const talvix::Vec &gd = s.evalgd();
  for (int j = 0; j < ngd; ++j) delta[nz + j] = gd.e(j);
  const talvix::Vec &g = s.evalg();
  for (int j = 0; j < n - nz - ngd; ++j) delta[nz + ngd + j] = g.e(j);
  const double *muPerCj = y + nz + ngd;
  s.holdDependentRows(delta + nz, y + nz, ngd);
  s.holdDependentPositionRows(delta + nz + ngd, muPerCj, n - nz - ngd);
  auto addWmu = [&](const talvix::Mat &W) {
    for (int i = 0; i < nq; ++i) {
      double v = 0;
      for (int j = 0; j < W.cols() && j < n - nz - ngd; ++j) v += W.e(i, j) * muPerCj[j];
      delta[i] += *cj * v;
    }
  };
  if (ng == ngd) {
    addWmu(s.evalW(0));
  } else {
    s.calclaSize(5);
    s.updateWRef(s.getWParent(0), 0);
    s.setUpdateW(false, 0);
    addWmu(s.evalW(0));
    s.calclaSize(3);
    s.updateWRef(s.getWParent(0), 0);
  }
}

namespace {

// The residual at the point the system stands evaluated at, for forces and multipliers changed
// in place since: kinematics, h and M do not depend on them, so only r and the rates are formed
// anew, the same operations on the same values as a whole evaluation of the residual; the rows
// of the velocity-level and acceleration-level constraints, which read no force, are the
// point's.
void residualForForcesChanged(DynamicSystemSolver &s, const double *yprime, const double *atPoint, int nz, int n,
                              double *res) {
  s.setUpdater(true, 0);
  s.setUpdatezd(true);
  const talvix::Vec &zd = s.evalzd();
  for (int l = 0; l < nz; ++l) res[l] = zd.e(l) - yprime[l];
  for (int l = nz; l < n; ++l) res[l] = atPoint[l];
  s.setUpdater(true, 0);
  s.setUpdatezd(true);
}

} // namespace

void DASPKIntegrator::ratesWithoutAlgebraicUnknowns(Run &run, bool forcesAlone, const double *t, double *y,
                                                    double *yprime, const double *cj, double *rates, double *rpar,
                                                    int *ipar) {
  DASPKIntegrator &me = *self(ipar);
  DynamicSystemSolver &s = *me.system;
  const int n = ipar[0], nz = s.getzSize();
  double *algebraicKept = run.algebraicKept.data();
  for (int i = nz; i < n; ++i) {
    algebraicKept[i - nz] = y[i];
    y[i] = 0;
  }
  // GGL's residual with fewer position than velocity constraints leaves the system at other
  // constraint sizes than its rates were formed at. GGL's multipliers at zero add nothing to
  // the state rows.
  const bool sameSizes = me.formalism != GGL || s.getgSize() == s.getgdSize();
  if (forcesAlone && sameSizes) {
    residualForForcesChanged(s, yprime, nullptr, nz, nz, rates);  // the state rows alone
  } else {
    // The rates of other states (a link's) may follow what their own evaluation kept.
    int ires = 0;
    delta[me.formalism](t, y, yprime, cj, rates, &ires, rpar, ipar);
  }
  for (int i = nz; i < n; ++i) y[i] = algebraicKept[i - nz];
}

void DASPKIntegrator::iterationMatrix(const double *t, double *y, double *yprime, double *pd, const double *cj,
                                      double *rpar, int *ipar) {
  DASPKIntegrator &me = *self(ipar);
  Run &run = *me.running;
  const Residual residual = delta[me.formalism];
  DynamicSystemSolver &s = *me.system;
  const int n = ipar[0], nq = s.getqSize(), nz = s.getzSize();
  const int stateKinds[] = {0, nq, nq + s.getuSize(), nz};  // positions, velocities, other states
  // The step and the error weights' reciprocals the code holds for the corrector (PSI(1) and
  // the weight vector of its direct method's work array).
  const double h = run.rwork[38];
  const double *reciprocalWeight = &run.rwork[50 + 2 * static_cast<std::size_t>(n)];
  double *atPoint = run.residualAtPoint.data(), *shifted = run.residualShifted.data();
  int ires = 0;
  const bool kept = run.residualKeptAt(*t, y, yprime, *cj, n, atPoint);
  if (!kept) residual(t, y, yprime, cj, atPoint, &ires, rpar, ipar);
  const bool evaluatedAtPoint = !kept || run.kept.lastEvaluated;
  run.kept.lastEvaluated = false;  // the differences below evaluate elsewhere
  // Without other states (a link's, whose rates may follow what their own evaluation kept), a
  // change of the forces and multipliers alone is formed from the point's evaluation (see
  // residualForForcesChanged); their columns too under DAE1 and DAE2, whose constraint rows
  // read none of them (GGL's read its multipliers).
  const bool forcesAlone = evaluatedAtPoint && nz == nq + s.getuSize();
  const bool columnsAlone = forcesAlone && (me.formalism == DAE1 || me.formalism == DAE2);
  // The forces and multipliers act on the state's rates alone. The scale those rates are
  // rounded at is that of the terms they sum: the rates with and without the algebraic
  // unknowns (a box at rest has the rate 0 of gravity and its support). Taken here, where the
  // system stands evaluated at the point: without those unknowns only the rates they act on
  // change (see ratesWithoutAlgebraicUnknowns).
  double *rowScale = run.rowScale.data();
  if (n > nz) {
    ratesWithoutAlgebraicUnknowns(run, forcesAlone, t, y, yprime, cj, shifted, rpar, ipar);
    for (int l = 0; l < nz; ++l)
      rowScale[l] = std::max(std::fabs(atPoint[l] + yprime[l]), std::fabs(shifted[l] + yprime[l]));
  }
  const double eps = std::numeric_limits<double>::epsilon(), squr = std::sqrt(eps);
  // The code's increment, sqrt(eps) times the largest of |y|, |h y'|, the weight and floor, on
  // the side the unknown moves to.
  auto increment = [&](int i, double floor) {
    const double del = squr * std::max({std::fabs(y[i]), std::fabs(h * yprime[i]), 1.0 / reciprocalWeight[i], floor});
    return std::copysign(del, h * yprime[i]);
  };
  auto difference = [&](int i, double del) {
    del = (y[i] + del) - y[i];
    const double yKept = y[i], ypKept = yprime[i];
    y[i] += del;
    yprime[i] += *cj * del;
    if (i >= nz && columnsAlone) {
      residualForForcesChanged(s, yprime, atPoint, nz, n, shifted);
      s.holdDependentRows(shifted + nz, y + nz, n - nz);
    } else
      residual(t, y, yprime, cj, shifted, &ires, rpar, ipar);
    double *column = pd + static_cast<std::size_t>(i) * n;
    for (int l = 0; l < n; ++l) column[l] = (shifted[l] - atPoint[l]) / del;
    y[i] = yKept;
    yprime[i] = ypKept;
    return del;
  };
  auto stateColumns = [&] {
    for (std::size_t kind = 0; kind + 1 < std::size(stateKinds); ++kind) {
      double largest = 0;
      for (int i = stateKinds[kind]; i < stateKinds[kind + 1]; ++i) largest = std::max(largest, std::fabs(y[i]));
      for (int i = stateKinds[kind]; i < stateKinds[kind + 1]; ++i) difference(i, increment(i, largest));
    }
  };
  // How far a column's increment moved those rates, relative to their scale.
  auto shown = [&](int i, double del) {
    const double *column = pd + static_cast<std::size_t>(i) * n;
    double largest = 0;
    for (int l = 0; l < nz; ++l) {
      const double change = std::fabs(column[l] * del);
      if (change > 0) largest = std::max(largest, rowScale[l] > 0 ? change / rowScale[l] : 1.0);
    }
    return largest;
  };
  // A force standing at zero gets the code's increment from its weight, rtol |la| + atol:
  // at 1e-8 a tenth of a femtonewton, which moves no acceleration beyond its rounding, and its
  // column was lost (a four-bar's horizontal joint forces, the iteration matrix singular at
  // the start). Where a column moves the rates by less than visibleChange, its increment is
  // scaled to move them by sqrt(eps) of their scale; the rates are affine in the forces and
  // multipliers, so a column seen at all tells how far to go.
  auto algebraicColumns = [&] {
    for (int i = nz; i < n; ++i) {
      double del = difference(i, increment(i, 0));
      for (int retry = 0; retry < 3; ++retry) {
        const double moved = shown(i, del);
        if (moved >= visibleChange || (retry > 0 && moved == 0)) break;  // the latter acts on nothing
        del = difference(i, del * squr / std::max(moved, eps));
      }
    }
  };
  // The forces' columns first where they are formed from the point's evaluation, which the
  // state's differences leave behind.
  if (columnsAlone) {
    algebraicColumns();
    stateColumns();
  } else {
    stateColumns();
    algebraicColumns();
  }
  // Dependent constraints (a box resting on four corners, a joint row repeated by a loop)
  // give the forces dependent columns, and the matrix is singular whatever the increments.
  // Each algebraic unknown's own row (its constraint, where the unknown stands at zero) takes
  // roundingLift of that unknown's diagonal of the constraints' Schur complement (C B / cj
  // over the state rows): the pivots of directions that only rounding tells apart stay clear
  // of zero, and any direction standing above rounding keeps the code's matrix (the corrector
  // is the same there to a thousand roundings; its residual is not touched).
  for (int i = nz; i < n; ++i) {
    double schur = 0;
    for (int l = 0; l < nz; ++l) schur += pd[static_cast<std::size_t>(l) * n + i] * pd[static_cast<std::size_t>(i) * n + l];
    pd[static_cast<std::size_t>(i) * n + i] += roundingLift * schur / *cj;
  }
}

void DASPKIntegrator::checkConstraintSizes() {
  DynamicSystemSolver &s = sys();
  const int nla = s.getlaSize(), ngd = s.getgdSize();
  const std::string where = "(DASPKIntegrator::integrate): ";
  if ((formalism == DAE2 || formalism == GGL) && nla != ngd)
    throwError(where + "formalism " + (formalism == DAE2 ? "DAE2" : "GGL") + " needs as many constraint forces (" +
               std::to_string(nla) + ") as velocity constraints (" + std::to_string(ngd) + ")");
  if (formalism == DAE1 || formalism == GGL) {
    s.resetUpToDate();
    const talvix::Mat &W = s.evalW(0);
    if (formalism == DAE1 && W.cols() < nla)
      throwError(where + "formalism DAE1 needs a constraint matrix W with " + std::to_string(nla) +
                 " columns, it has " + std::to_string(W.cols()));
    if (formalism == GGL && s.getqSize() > W.rows())
      throwError(where + "formalism GGL needs a constraint matrix W with at least " + std::to_string(s.getqSize()) +
                 " rows (one per generalized position), it has " + std::to_string(W.rows()));
  }
}

void DASPKIntegrator::bindUnknowns(Run &run, int n) {
  DynamicSystemSolver &s = sys();
  talvix::Vec &y = s.getzParent();
  const int nz = s.getzSize();
  // The storage holds the n unknowns and, behind the state, room for all the constraint
  // forces the system may count (it rebinds its forces into that room at events).
  const int size = std::max(n, nz + run.laRoom);
  if (y.size() < size) {
    talvix::Vec grown(size, talvix::INIT, 0.0);
    for (int i = 0; i < y.size(); ++i) grown.e(i) = y.e(i);
    y <<= grown;
  }
  s.updatezRef(y);
  if (formalism != ODE && run.laRoom > 0) {
    talvix::Vec &la = s.getlaParent();
    la.ref(y, talvix::RangeV(nz, nz + run.laRoom - 1));
    s.updatelaRef(la);
  }
  if (n > run.capacity) {
    // The code restarts afresh here: derivative, tolerances and work arrays of the new size.
    run.yprime.resize(n, 0.0);
    if (run.atol.size() > 1) run.atol.resize(n, run.atol.back());
    if (run.rtol.size() > 1) run.rtol.resize(n, run.rtol.back());
    run.lrw = workLengthReal(n);
    run.liw = workLengthInt(n);
    run.rwork.assign(run.lrw, 0.0);
    run.iwork.assign(run.liw, 0);
    run.residualAtPoint.resize(n);
    run.residualShifted.resize(n);
    run.rowScale.resize(n);
    run.algebraicKept.resize(n);
    run.capacity = n;
  }
}

// DASPK's own first step makes h y' half the weights: on a fast mechanism at a fine tolerance
// that is 1e-10 s, and at such a step the constraint forces of the velocity-level forms are
// corrected by the constraints' rounding divided by the step, so that the corrector converges
// at no shorter step either. The estimate the one-step codes start from (Hairer, Norsett and
// Wanner I, II.4) for the code's first order, over the state alone: h0 from |y| / |y'|, then
// the step at which the second derivative, from an Euler step of h0, makes an error of 0.01
// of the weights.
double DASPKIntegrator::firstStepWithForces(const Run &run, double t) {
  DynamicSystemSolver &s = sys();
  const int nz = s.getzSize();
  talvix::Vec &y = s.getzParent();
  const std::vector<double> kept(y.begin(), y.begin() + neq);
  auto weight = [&](int i) {
    const auto pick = [i](const std::vector<double> &tol) { return tol.size() == 1 ? tol[0] : tol[i]; };
    return pick(run.rtol) * std::fabs(kept[i]) + pick(run.atol);
  };
  auto norm = [&](auto &&value) {
    double sum = 0;
    for (int i = 0; i < nz; ++i) sum += std::pow(value(i) / weight(i), 2);
    return std::sqrt(sum / std::max(nz, 1));
  };
  const std::vector<double> rate(run.yprime.begin(), run.yprime.begin() + nz);
  const double d0 = norm([&](int i) { return kept[i]; }), d1 = norm([&](int i) { return rate[i]; });
  double h0 = d0 < 1e-5 || d1 < 1e-5 ? 1e-6 : 0.01 * d0 / d1;
  h0 = std::min(h0, endTime - t);
  for (int i = 0; i < nz; ++i) y.e(i) = kept[i] + h0 * rate[i];
  s.setTime(t + h0);
  s.resetUpToDate();
  const talvix::Vec &zd = s.evalzd();
  const double d2 = norm([&](int i) { return zd.e(i) - rate[i]; }) / h0;
  for (int i = 0; i < neq; ++i) y.e(i) = kept[i];
  s.setTime(t);
  s.resetUpToDate();
  const double spread = std::max(d1, d2);
  const double h1 = spread <= 1e-15 ? std::max(1e-6, 1e-3 * h0) : std::sqrt(0.01 / spread);
  double h = std::min(100 * h0, h1);
  if (maximumStepSize > 0) h = std::min(h, maximumStepSize);
  return std::min(h, endTime - t);
}

void DASPKIntegrator::integrate() {
  const std::string where = "(DASPKIntegrator::integrate): ";
  if (formalism == unknown) throwError(where + "formalism unknown");
  delta[ODE] = &refusingTrialStates<&DASPKIntegrator::deltaODE>;
  delta[DAE1] = &refusingTrialStates<&DASPKIntegrator::deltaDAE1>;
  delta[DAE2] = &refusingTrialStates<&DASPKIntegrator::deltaDAE2>;
  delta[GGL] = &refusingTrialStates<&DASPKIntegrator::deltaGGL>;
  debugInit();
  CodeGuard guard(&daspkInUse);
  if (!guard.acquired()) throwError("Only one integration with DASPKIntegrator at a time is possible.");
  DynamicSystemSolver &s = sys();
  calcSize();
  if (neq == 0) throwError(where + noStateText());
  double t = startTime;
  double tPlot = plotTimeAfter(t, t + plotStepSize, epsroot);
  status.start();

  Run run;
  running = &run;
  struct Forget {
    DASPKIntegrator *me;
    ~Forget() { me->running = nullptr; }
  } forgetRun{this};
  int n = neq;
  const bool dae = formalism != ODE;
  run.laRoom = dae ? std::max(s.getlaParent().size(), s.getlaSize()) : 0;
  s.getzParent().resize(std::max(n, s.getzSize() + run.laRoom), talvix::INIT, 0.0);
  run.yprime.assign(n, 0.0);
  run.capacity = n;
  bindUnknowns(run, n);
  checkInitialStateSize("DASPKIntegrator");
  setSystemInitialState();

  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-6);
  if (aTol.size() > 1) {
    run.info[1] = 1;
    if (aTol.size() != n) throwError(where + "size of aTol does not match, must be " + std::to_string(n));
  }
  if (rTol.size() != aTol.size())
    throwError(where + "size of rTol does not match aTol, must be " + std::to_string(aTol.size()));
  run.atol.assign(aTol.begin(), aTol.begin() + aTol.size());
  run.rtol.assign(rTol.begin(), rTol.begin() + rTol.size());
  run.info[2] = 1;
  run.info[4] = 1;  // the iteration matrix from iterationMatrix
  if (maximumStepSize > 0) run.info[6] = 1;
  if (initialStepSize > 0) run.info[7] = 1;
  if (excludeAlgebraicVariablesFromErrorTest) run.info[15] = 1;

  s.setTime(t);
  s.resetUpToDate();
  s.computeInitialCondition();
  auto recountConstraints = [&]() {
    if (formalism == DAE2 || formalism == GGL) {
      s.calcgdSize(3);
      s.updategdRef(s.getgdParent());
    }
    if (formalism == GGL) {
      s.calcgSize(2);
      s.updategRef(s.getgParent());
    }
  };
  recountConstraints();
  if (dae) checkConstraintSizes();
  s.plot();
  {
    if (dae && s.indexFormMayHoldRows()) s.evalIndexFormForces();
    const talvix::Vec &zd = s.evalzd();
    for (int i = 0; i < s.getzSize(); ++i) run.yprime[i] = zd.e(i);
  }
  s.resetUpToDate();
  restartLookingHere(true);

  auto markUnknowns = [&](int from) {
    if (!run.info[15]) return;
    const int nz = s.getzSize();
    for (int i = from; i < neq; ++i) run.iwork[40 + i] = i < nz ? 1 : -1;
  };
  auto prepare = [&]() {
    calcSize();
    n = neq;
    run.ipar[0] = n;
    DASPKIntegrator *me = this;
    std::memcpy(run.ipar + 1, &me, sizeof me);
    run.p = (excludeAlgebraicVariablesFromErrorTest ? 4 * n : 3 * n) + 51;
  };
  prepare();
  // The work arrays for the dimension after the constraints' recount; they, the state
  // storage and the derivative grow when an event adds unknowns.
  run.capacity = std::min<int>(n, static_cast<int>(run.yprime.size()));
  run.lrw = workLengthReal(n);
  run.liw = workLengthInt(n);
  run.rwork.assign(run.lrw, 0.0);
  run.iwork.assign(run.liw, 0);
  run.residualAtPoint.resize(n);
  run.residualShifted.resize(n);
  run.rowScale.resize(n);
  run.algebraicKept.resize(n);
  if (n > run.capacity) bindUnknowns(run, n);
  run.rwork[1] = maximumStepSize;
  auto setFirstStep = [&]() {
    run.rwork[2] = initialStepSize;
    if ((formalism == DAE2 || formalism == GGL) && initialStepSize == 0) {
      run.info[7] = 1;
      run.rwork[2] = firstStepWithForces(run, t);
    }
  };
  setFirstStep();
  markUnknowns(0);

  // The corrector's test weighs each unknown by rtol |y| + atol. A force computed beside
  // forces a thousand times larger carries their rounding (a slider crank's joints at a dead
  // centre: 1185 N along the rod, 0.19 N across it, whose corrections stay at 4e-8 N): at
  // 1e-10 the test asked 1e-10 N of it, and the corrector failed at every step down to 1e-16 s
  // after the restart at a graze. Where the corrector fails so, the forces and multipliers
  // are weighed from then on against the largest of their kind (the constraint forces; GGL's
  // multipliers), as a state is against its own size, and the code starts again from the
  // last point it reached. Only then: a run whose corrector converges keeps its steps.
  bool algebraicWeighedByKind = false;
  auto weighAlgebraicUnknownsByKind = [&]() {
    const int nz = s.getzSize();
    const int kinds[] = {nz, formalism == GGL ? nz + s.getgdSize() : neq, neq};
    const double *y = s.getzParent().begin();
    for (int kind = 0; kind < 2; ++kind) {
      double largest = 0;
      for (int i = kinds[kind]; i < kinds[kind + 1]; ++i) largest = std::max(largest, std::fabs(y[i]));
      for (int i = kinds[kind]; i < kinds[kind + 1]; ++i) {
        const double asked = aTol.size() > 1 ? aTol.e(std::min(i, aTol.size() - 1)) : aTol.e(0);
        run.atol[i] = std::max(asked, run.rtol[i] * largest);
      }
    }
  };

  double *state = nullptr;
  double tPrevious = t;  // events up to here have been handled
  // The unknowns and rates each call starts from, for a step taken again after a refused trial
  // state, and the code's first-step setting such a retake replaced (-1: none).
  std::vector<double> startUnknowns, startRates;
  int firstStepSetting = -1;
  while (t < endTime - epsroot) {
    state = s.getzParent().begin();
    const double tStart = t;
    startUnknowns.assign(state, state + neq);
    startRates.assign(run.yprime.begin(), run.yprime.begin() + neq);
    int idid = 0;
    if (algebraicWeighedByKind) weighAlgebraicUnknownsByKind();
    // Between the code's calls the system may change (an event, a projection): nothing is kept.
    run.kept.valid = run.kept.lastEvaluated = false;
    ddaspk_(&DASPKIntegrator::residualKept, &neq, &t, state, run.yprime.data(), &endTime, run.info.data(),
            run.rtol.data(), run.atol.data(), &idid, run.rwork.data(), &run.lrw, run.iwork.data(), &run.liw, &run.rpar,
            run.ipar, reinterpret_cast<daspk_jac_t>(&DASPKIntegrator::iterationMatrix), nullptr);
    if (idid == -7 && dae && !algebraicWeighedByKind) {
      algebraicWeighedByKind = true;
      if (run.atol.size() == 1) {
        // Weighed one by one from here on; until then the code reads the one pair of
        // tolerances, the same weights at less cost per call.
        run.atol.assign(neq, run.atol[0]);
        run.rtol.assign(neq, run.rtol[0]);
        run.info[1] = 1;
      }
      s.setTime(t);
      s.resetUpToDate();
      if (s.indexFormMayHoldRows()) s.evalIndexFormForces();
      const talvix::Vec &zd = s.evalzd();
      for (int i = 0; i < s.getzSize(); ++i) run.yprime[i] = zd.e(i);
      run.info[0] = 0;
      setFirstStep();
      s.resetUpToDate();
      continue;
    }
    if (idid < 0) {
      trialRefusals.raiseKept();
      throw becauseOfDependentConstraints(IntegrationFailure(this, "DASPK", "istate", idid, t));
    }
    if (firstStepSetting >= 0) {
      run.info[7] = firstStepSetting;
      firstStepSetting = -1;
    }
    // The corrector and error test of the code may pass a step of residuals that are not numbers
    // (a refused trial state's): its end is then not a number, and it is taken again from its
    // start, shorter, the code started afresh.
    if (trialRefusals.any() && !TrialStateRefusals::allFinite(neq, state)) {
      run.rwork[2] = trialRefusals.halvedRetake(tStart, t - tStart);
      firstStepSetting = run.info[7];
      run.info[7] = 1;
      run.info[0] = 0;
      t = tStart;
      std::copy(startUnknowns.begin(), startUnknowns.end(), state);
      std::copy(startRates.begin(), startRates.end(), run.yprime.begin());
      s.setTime(t);
      s.resetUpToDate();
      continue;
    }
    trialRefusals.forget();
    run.info[0] = 1;

    // The interpolating polynomial belongs to the step that ended at tn (beyond t after
    // IDID 3); the step just taken began at tn - H.
    const double H = run.rwork[6], tn = run.rwork[3];
    const int nz = s.getzSize();
    double stateTime = NAN;
    auto interpolate = [&](double tau) {
      ddatrp_(&tn, &tau, s.getzParent().begin(), run.yprime.data(), &neq, &run.iwork[7], &run.rwork[run.p - 1],
              &run.rwork[38]);
      s.setTime(tau);
      stateTime = tau;
    };
    double plotEnd = t;
    if (s.getsvSize() > 0) {
      s.setTime(t);
      stateTime = t;
      s.resetUpToDate();
      rootFound = signChangedWRTsvLast(s.evalsv());
    }
    double tRoot = t;
    const double stepStart = std::max(tPrevious, tn - H);
    // The code's polynomial (through a scratch of all unknowns and their rates), for the look
    // inside the step and the event's search in the part of the step not yet handled.
    run.scratch.resize(2 * static_cast<std::size_t>(neq));
    const auto dense = denseOutputOf([&](double x, double *z) {
      ddatrp_(&tn, &x, run.scratch.data(), run.scratch.data() + neq, &neq, &run.iwork[7], &run.rwork[run.p - 1],
              &run.rwork[38]);
      std::copy(run.scratch.begin(), run.scratch.begin() + nz, z);
    });
    const bool shownAtEnd = rootFound;
    if (s.getsvSize() > 0 && !rootFound) {
      // A sign changed inside the step and back.
      const double changedAt = signChangeWithinStepFromEnd(stepStart, t, dense);
      if (changedAt > stepStart) {
        rootFound = true;
        tRoot = changedAt;
      }
    }
    if (rootFound) {
      tRoot = locateEvent(stepStart, t, tRoot, shownAtEnd, dense);
      // The search set the state alone: the algebraic unknowns and the rates follow.
      interpolate(tRoot);
      s.resetUpToDate();
      markStopFunctionsChangingSign();
      plotEnd = tRoot;
    }
    if (run.plotzd.size() != nz) run.plotzd.resize(nz, talvix::INIT, 0.);
    // At the end time the grid time that the sums of plot steps carry just past it by
    // rounding is still a row of the grid, as in the other wrappers: it is not lost.
    const double gridEnd = plotEnd >= endTime ? endTime + epsroot : plotEnd;
    bool rowAfterShift = false;
    while (tPlot <= gridEnd && tPlot <= endTime + epsroot) {
      if (stateTime != tPlot) interpolate(tPlot);
      if (rootFound && gridRowPastTheEvent(tPlot, tRoot)) {
        rowAfterShift = true;
        break;
      }
      s.resetUpToDate();
      for (int i = 0; i < nz; ++i) run.plotzd.e(i) = run.yprime[i];
      s.setzd(run.plotzd);
      s.setUpdatezd(false);
      // The forces of the row's state from the system's solve, not the code's interpolation of
      // its algebraic unknowns, which the code's error test leaves out: over a long step that
      // interpolation strays from the forces and can show a unilateral contact pulling.
      s.plot();
      if (msgAct(Status) && status.due(tPlot + plotStepSize > endTime + epsroot))
        msg(Status) << "   t = " << tPlot << ",\tdt = " << H << std::flush;
      s.updateInternalState();
      tPlot = plotTimeAfter(tPlot, tPlot + plotStepSize, epsroot);
    }
    stopOnExitRequest(plotEnd);
    tPrevious = plotEnd;
    if (rootFound) {
      if (stateTime != tRoot) interpolate(tRoot);
      stopVectorAtTheEvent();
      if (plotOnRoot) {
        s.resetUpToDate();
        s.plot();
      }
      s.resetUpToDate();
      s.shift();
      recountConstraints();
      if (rowAfterShift) {
        s.setTime(tPlot);
        s.resetUpToDate();
        s.plot();
        s.updateInternalState();
        s.setTime(tRoot);
        s.resetUpToDate();
        tPlot = plotTimeAfter(tPlot, tPlot + plotStepSize, epsroot);
      }
      if (plotOnRoot) {
        s.resetUpToDate();
        s.plot();
      }
      run.info[0] = 0;
    } else {
      bool projected = false, atStepEnd = false, rowsWorn = false;
      // The state at the step's end, brought once for every look at it below.
      const auto bringToStepEnd = [&] {
        if (atStepEnd) return;
        if (stateTime != t) interpolate(t);
        s.setTime(t);
        s.resetUpToDate();
        atStepEnd = true;
      };
      // A step that entered or left a singular position of the constraints is projected, as
      // under the other codes (RootFindingIntegrator::acceptedStep).
      if (dae) {
        // The state is brought only where the look is taken (it waits on most steps).
        s.setTime(t);
        s.solvedAcrossPassage();
        // Passed as a reference to it: a callable of one reference is held without allocating.
        s.noteSingularPositionOfState([&bringToStepEnd] { bringToStepEnd(); });
        // The index forms' step ended within a passage's reach: its forces there would take the
        // motion off the branch it is on (to the other branch, unsaid), so the run stops, saying.
        if (s.solvedAcrossPassage())
          throw becauseOfDependentConstraints(IntegrationFailure(this, "DASPK", PassageSteps::withinPassageText(), t));
        // A redundant loop's rows held at zero force that turned into the ones to keep: the
        // code starts again from the step's end, projected, choosing anew (see
        // RootFindingIntegrator::acceptedStep).
        if (!s.getDependentForceRows().empty()) {
          bringToStepEnd();
          rowsWorn = s.dependentRowsWorn();
        }
      }
      const bool passage = s.enteredOrLeftSingularPosition();
      // Where no position tolerance is given the closure is held to the code's error in every
      // form, as under LSODI (LSODIIntegrator::processStep, closureOutgrewErrorOfForm). The step's
      // pivot is taken, the next step reads its own.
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
      if (projected || velocityProjected) {
        // The ODE form goes on from a state moved within the code's error, its differences'
        // polynomial shifted with it (see historyFitsProjection).
        double *history = run.rwork.data() + (run.p - 1);
        const double *z = s.getState().begin();
        if (dae || !historyFitsProjection(history, z, s.getzSize()))
          run.info[0] = 0;
        else
          std::copy(z, z + s.getzSize(), history);
      }
      s.updateStopVectorParameters();
    }
    if (run.info[0] == 0) {
      t = s.getTime();
      tPrevious = t;
      const bool event = rootFound;
      if (event) {
        // The dimension may have changed with the event: arrays and views follow it.
        restartLookingHere(false);
        prepare();
        bindUnknowns(run, n);
        run.rwork[1] = maximumStepSize;
        markUnknowns(0);
      }
      s.resetUpToDate();
      if (dae && s.indexFormMayHoldRows()) s.evalIndexFormForces();
      const talvix::Vec &zd = s.evalzd();
      for (int i = 0; i < s.getzSize(); ++i) run.yprime[i] = zd.e(i);
      // Forces moved onto other rows of a redundant loop jumped: their rates from before are
      // not theirs.
      if (dae && s.dependentRowsChangedAtLastChoice())
        for (int i = s.getzSize(); i < neq; ++i) run.yprime[i] = 0;
      setFirstStep();
    }
    s.updateInternalState();
  }
  // A run whose last event lies closer to the end time than the code can step ends there,
  // with the end time's row (after it tPlot is infinite).
  if (tPlot <= endTime + epsroot && carryTo(endTime)) {
    s.plot();
    if (msgAct(Status) && status.due(true))
      msg(Status) << "   t = " << endTime << ",\tdt = " << 0 << std::flush;
    s.updateInternalState();
  }
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, DASPKIntegrator)

} // namespace Jorvak
