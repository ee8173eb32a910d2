/*
 * Integrates a dynamic system with the published codes RODAS and SEULEX, either as an ODE or, in
 * the DAE1 formalism, with the constraint forces as extra algebraic unknowns behind the state.
 * integrate() checks the settings, sizes the work arrays and calls the code through call() until
 * the end time is reached. The code calls back static functions, which find their integrator
 * through the address stored in ipar. An accepted step goes from plot to stepDone, which publishes
 * the dense output and can stop the code. After an event the unknowns are counted again, the
 * forces bound and the arrays rebuilt, in that order, before the next call.
 */
#include "kernel/integrators/linearly_implicit_integrators.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/integrators/code_guard.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/passage_steps.h"
#include "kernel/integrators/published/rk/rodas.h"
#include "kernel/integrators/published/rk/seulex.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

// One flag for the whole process: integrate() tries to take it through a CodeGuard and refuses to
// run if another integration holds it, whichever object that belongs to.
std::atomic<bool> linearAlgebraCodesInUse{false};

namespace {

// integrate() copies a pointer into int ipar[2], and self() copies it out again. With 8-byte
// pointers and 4-byte integers the address fills both entries exactly; a wider pointer would
// overrun the array.
static_assert(sizeof(void *) <= 2 * sizeof(int), "the wrapper's address fits the first two integers of IPAR");

// Fills the Jacobian argument only: call() passes ijac = 0, so the codes form the Jacobian by
// finite differences themselves.
void noJacobian(const int *, const double *, const double *, double *, const int *, double *, int *) {}
// The same for the derivative with respect to time, an argument that only RODAS has (idfx = 0).
void noDfx(const int *, const double *, const double *, double *, double *, int *) {}

// The code's dense output of the components 1 .. n at x.
template <class Eval>
class ComponentDenseOutput final : public RootFindingIntegrator::DenseOutput {
 public:
  ComponentDenseOutput(Eval eval_, int n_) : eval(eval_), n(n_) {}
  void operator()(double x, double *z) const override {
    // The codes number components from 1, the array z starts at 0.
    for (int i = 1; i <= n; ++i) z[i - 1] = eval(i, x);
  }

 private:
  Eval eval;
  int n;
};

// Deduces the type of the lambda that plot passes, which cannot be written out as a template
// argument.
template <class Eval>
ComponentDenseOutput<Eval> componentDenseOutput(Eval eval, int n) {
  return ComponentDenseOutput<Eval>(eval, n);
}

} // namespace

// ---- Shared part ----------------------------------------------------------------------------

int LinearlyImplicitIntegrator::Code::liwork(int n) const { return seulex ? 6 * n + 64 : 2 * n + 40; }

// Grows with the square of n, so it must be evaluated again whenever neq changes. For n = 10
// SEULEX gets 2 * (10 * 50 + 960 + 70) = 3060 values and RODAS 2 * 10 * 44 + 40 = 920.
int LinearlyImplicitIntegrator::Code::lwork(int n) const {
  return seulex ? 2 * (n * (3 * n + 20) + 96 * n + 70) : 2 * n * (3 * n + 14) + 40;
}

LinearlyImplicitIntegrator::LinearlyImplicitIntegrator() = default;

LinearlyImplicitIntegrator::~LinearlyImplicitIntegrator() = default;

void LinearlyImplicitIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  readToleranceAndStepSettings(element, aTol, rTol, initialStepSize, maximumStepSize, stepLimit, msg(Warn));
  if (auto *e = child(element, "formalism")) {
    // A quoted string; a text without its quotes loses its first and last letters.
    const std::string s = getQuotedText(e);
    // The comparison is exact: "dae1" gives unknown, which is not refused here but by integrate().
    // Without the element the formalism keeps its present value.
    formalism = s == "ODE" ? ODE : s == "DAE1" ? DAE1 : unknown;
  }
  if (auto *e = child(element, "reducedForm")) reducedForm = textOf<bool>(e);
  if (auto *e = child(element, "autonomousSystem")) autonomousSystem = textOf<bool>(e);
}

LinearlyImplicitIntegrator *LinearlyImplicitIntegrator::self(const int *ipar) {
  LinearlyImplicitIntegrator *me;
  // A copy instead of a cast, because an array of int need not be aligned for a pointer.
  std::memcpy(&me, ipar, sizeof me);
  return me;
}

int LinearlyImplicitIntegrator::stateSize(const int *ipar) { return self(ipar)->system->getzSize(); }

// Evaluates the system at a trial point of the code. The point is written into the system's own
// state, so after a call the system holds whatever was tried last, not necessarily an accepted
// step.
void LinearlyImplicitIntegrator::fzdotODE(const int *n, const double *t, const double *y, double *yd, double *,
                                          int *ipar) {
  DynamicSystemSolver &s = *self(ipar)->system;
  s.setTime(*t);
  double *state = s.getState().begin();
  for (int i = 0; i < *n; ++i) state[i] = y[i];
  s.resetUpToDate();
  const double *d = s.evalzd().begin();
  for (int i = 0; i < *n; ++i) yd[i] = d[i];
}

// The unknowns are the state followed by the constraint forces. With 6 state entries and 2 forces,
// y[6] and y[7] are the forces, and yd[6] and yd[7] receive the constraint residuals. The mass
// matrix has 0 in those rows, so the code solves for residuals of zero instead of integrating
// them.
void LinearlyImplicitIntegrator::fzdotDAE1(const int *n, const double *t, const double *y, double *yd, double *,
                                           int *ipar) {
  DynamicSystemSolver &s = *self(ipar)->system;
  const int nz = s.getzSize(), nq = s.getqSize(), nla = *n - nz;
  s.setTime(*t);
  double *state = s.getState().begin();
  for (int i = 0; i < nz; ++i) state[i] = y[i];
  s.resetUpToDate();
  // The constraint forces are unknowns of the code: the system takes them as they are.
  talvix::Vec &la = s.getla();
  for (int i = 0; i < nla && i < la.size(); ++i) la.e(i) = y[nz + i];
  // Must come before evalzd, which is to use the forces just written and not newly computed ones.
  s.setUpdatela(false);
  const double *d = s.evalzd().begin();
  for (int i = 0; i < nz; ++i) yd[i] = d[i];
  // Constraints on acceleration level: W^T u' + wb = 0.
  const talvix::Mat &W = s.evalW(0);
  const talvix::Vec &wb = s.evalwb();
  for (int j = 0; j < nla; ++j) {
    double v = j < wb.size() ? wb.e(j) : 0.0;
    // The derivatives of the nq positions come first in yd, so the acceleration that belongs to
    // row i of W is yd[nq + i].
    for (int i = 0; i < W.rows() && j < W.cols(); ++i) v += W.e(i, j) * yd[nq + i];
    yd[nz + j] = v;
  }
  s.holdDependentRows(yd + nz, y + nz, nla);
}

// The right-hand side is a template argument, so each instantiation remains a plain function that
// the code can take by pointer. When a trial state is refused, the whole derivative is filled with
// NaN, so that no leftover numbers in yd pass for a result.
template <void (*body)(const int *, const double *, const double *, double *, double *, int *)>
void LinearlyImplicitIntegrator::refusingTrialStates(const int *n, const double *t, const double *y, double *yd,
                                                     double *rpar, int *ipar) {
  self(ipar)->trialRefusals.evaluate(
      *n, y, TrialStateRefusals::never, [&] { body(n, t, y, yd, rpar, ipar); },
      [&] { std::fill(yd, yd + *n, std::numeric_limits<double>::quiet_NaN()); });
}

// The mass matrix is diagonal, a band of width zero (one value per row, leading dimension
// lmas): 1 for the rows of the state, 0 for those of the constraint forces.
void LinearlyImplicitIntegrator::massFull(const int *n, double *am, const int *lmas, double *, int *ipar) {
  const int nz = self(ipar)->system->getzSize();
  for (int i = 0; i < *n; ++i) am[static_cast<std::ptrdiff_t>(i) * *lmas] = i < nz ? 1.0 : 0.0;
}

// The reduced form leaves the positions out: the remaining state rows come first.
void LinearlyImplicitIntegrator::massReduced(const int *n, double *am, const int *lmas, double *, int *ipar) {
  const DynamicSystemSolver &s = *self(ipar)->system;
  // Here n counts only the rows that remain. With 6 state entries, 3 of them positions, and 2
  // forces, n is 5 and the diagonal is 1, 1, 1, 0, 0.
  const int rows = s.getzSize() - s.getqSize();
  for (int i = 0; i < *n; ++i) am[static_cast<std::ptrdiff_t>(i) * *lmas] = i < rows ? 1.0 : 0.0;
}

// Both plot callbacks end here. The pointers to the code's arrays are published for the duration
// of the call only; Bind clears dense on every way out, an exception included, so that
// beforeGridRow cannot read arrays that are no longer valid.
void LinearlyImplicitIntegrator::stepDone(int *ipar, double told, double t, const double *y,
                                          const DenseOutput &denseOutput, int *irtrn, double *data, int *length,
                                          int *list, int *listLength) {
  LinearlyImplicitIntegrator *me = self(ipar);
  // The arrays are valid while the code calls back: beforeGridRow reads them.
  struct Bind {
    LinearlyImplicitIntegrator *me;
    ~Bind() { me->dense = nullptr; }
  } bind{me};
  me->dense = data;
  me->denseLength = length;
  me->denseList = list;
  me->denseListLength = listLength;
  if (me->formalism == DAE1) {
    // The constraint forces of the step's end go with its rows.
    DynamicSystemSolver &s = *me->system;
    talvix::Vec &la = s.getla();
    const int nz = s.getzSize();
    // The system may still hold the forces of another trial point, since each evaluation of the
    // right-hand side overwrites them.
    for (int i = 0; i < me->neq - nz && i < la.size(); ++i) la.e(i) = y[nz + i];
  }
  // A negative irtrn makes the code return to integrate(). The flag records that the return was
  // asked for, which SEULEX's return value alone does not tell.
  if (me->acceptedStep(told, t, y, denseOutput)) {
    *irtrn = -1;
    me->interruptRequested = true;
  }
}

void LinearlyImplicitIntegrator::stepEndedNearPassage(double t) {
  throw becauseOfDependentConstraints(IntegrationFailure(this, code().name, PassageSteps::nearPassageText(), t));
}

// Gives a plotted row inside a step the forces interpolated at its time. Outside stepDone dense is
// null and nothing happens.
void LinearlyImplicitIntegrator::beforeGridRow(double t) {
  if (formalism != DAE1 || !dense) return;
  DynamicSystemSolver &s = sys();
  talvix::Vec &la = s.getla();
  const int nz = s.getzSize();
  // Forces follow the state and components count from 1: with nz = 6 the first force is component
  // 7.
  for (int i = 0; i < neq - nz && i < la.size(); ++i) la.e(i) = denseValue(nz + i + 1, t);
  s.setUpdatela(false);
}

// Only counts the unknowns; the arrays follow in reinit, which therefore has to run after it.
void LinearlyImplicitIntegrator::calcSize() {
  const DynamicSystemSolver &s = sys();
  neq = s.getzSize() + (formalism == DAE1 ? s.getlaSize() : 0);
}

void LinearlyImplicitIntegrator::bindConstraintForces() {
  if (formalism != DAE1) return;
  DynamicSystemSolver &s = sys();
  talvix::Vec &laParent = s.getlaParent();
  // The storage only grows. The reference is renewed after the resize, so that it refers to the
  // storage now in use.
  if (laParent.size() < s.getlaSize()) laParent.resize(s.getlaSize(), talvix::INIT, 0.0);
  s.updatelaRef(laParent);
}

// Needs a current neq. Work arrays are filled with zeros, which the codes read as "use the
// default", so an option not set below stays at the code's own value.
void LinearlyImplicitIntegrator::reinit(std::vector<double> &y) {
  const std::string where = std::string("(") + code().className + "::integrate): ";
  const int liw = code().liwork(neq), lw = code().lwork(neq);
  // The arrays follow neq (an event may add constraint forces); the options are set anew.
  if (static_cast<int>(y.size()) < neq) y.resize(neq, 0.0);
  iWork.assign(liw, 0);
  work.assign(lw, 0.0);
  // Tolerance vectors follow neq too: new entries repeat the last one.
  auto widen = [&](talvix::Vec &tol) {
    // A scalar tolerance holds for any size and stays as it is. Entries 1e-6, 1e-8 with neq = 4
    // become 1e-6, 1e-8, 1e-8, 1e-8. A vector longer than neq is not cut, and the check below
    // refuses it.
    if (tol.size() <= 1 || tol.size() >= neq) return;
    talvix::Vec wide(neq, talvix::INIT, tol.e(tol.size() - 1));
    for (int i = 0; i < tol.size(); ++i) wide.e(i) = tol.e(i);
    tol <<= wide;
  };
  widen(aTol);
  widen(rTol);
  if (aTol.size() != 1 && aTol.size() != neq)
    throwError(where + "size of aTol does not match, must be " + std::to_string(neq));
  if (rTol.size() != aTol.size())
    throwError(where + "size of rTol does not match aTol, must be " + std::to_string(aTol.size()));
  if (code().seulex) {
    iWork[1] = stepLimit;
    // Dense output is requested for all neq components, the forces too, because beforeGridRow
    // interpolates them. Their numbers are listed from iWork[20] on.
    iWork[5] = neq;
    // Events are located and rows plotted on the dense output: it is held to the tolerance.
    iWork[6] = 1;
    for (int i = 1; i <= neq; ++i) iWork[19 + i] = i;
  } else {
    iWork[0] = stepLimit;
  }
  if (maximumStepSize > 0) work[1] = maximumStepSize;
  const int nq = sys().getqSize();
  if (reducedForm) {
    // Tells the code that the derivative of unknown i is unknown i + nq for the first nq rows, so
    // that it eliminates them from the linear algebra. This holds only where the position
    // derivatives are the velocities themselves. The bandwidths equal the order of what remains,
    // which means a full Jacobian.
    iWork[8] = iWork[9] = nq;
    mlJac = muJac = neq - nq;
  } else {
    mlJac = muJac = neq;
  }
}

// Every call starts from the constraint forces the system solves for at its state: a
// Rosenbrock or extrapolation step needs consistent algebraic unknowns, and from zero forces
// its error estimate takes their jump for an error and the step shrinks to nothing.
void LinearlyImplicitIntegrator::startConstraintForces(double t, std::vector<double> &y) {
  DynamicSystemSolver &s = sys();
  const int nz = s.getzSize();
  // Forces for which the system returns no value stay 0. In the ODE formalism neq equals the state
  // size, and the loop does nothing.
  for (int i = nz; i < neq; ++i) y[i] = 0.0;
  if (formalism != DAE1) return;
  s.setTime(t);
  s.resetUpToDate();
  const talvix::Vec &la = s.evalIndexFormForces();
  for (int i = 0; i < neq - nz && i < la.size(); ++i) y[nz + i] = la.e(i);
}

void LinearlyImplicitIntegrator::integrate() {
  const Code &cd = code();
  const std::string where = std::string("(") + cd.className + "::integrate): ";
  if (formalism == unknown) throwError(where + "formalism unknown");
  debugInit();
  CodeGuard guard(&linearAlgebraCodesInUse);
  if (!guard.acquired())
    throwError("Only one integration with RADAU5, RADAU, RODAS and SEULEX at a time is possible.");
  DynamicSystemSolver &s = sys();
  calcSize();
  if (neq == 0) throwError(where + noStateText());
  checkInitialStateSize(cd.className);
  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-6);
  if (aTol.size() != 1 && aTol.size() != neq)
    throwError(where + "size of aTol does not match, must be " + std::to_string(neq));
  // The code gets a single switch, itol, for both tolerances, so both must be scalars or both must
  // be vectors.
  if (rTol.size() != aTol.size())
    throwError(where + "size of rTol does not match aTol, must be " + std::to_string(aTol.size()));

  // Every check passed: now the system's state may change.
  setSystemInitialState();
  std::vector<double> y(neq, 0.0);
  double t = startTime;
  double h = initialStepSize;
  s.setTime(t);
  s.resetUpToDate();
  s.computeInitialCondition();
  s.plot();
  startPlotGrid(t);
  // Counted again, because setting the initial state and computing the initial condition may have
  // changed the number of constraint forces.
  calcSize();
  bindConstraintForces();
  reinit(y);

  int ipar[2];
  LinearlyImplicitIntegrator *me = this;
  std::memcpy(ipar, &me, sizeof me);
  while (t < endTime - epsroot) {
    const int nz = s.getzSize();
    // The state is taken from the system on each pass: after an event the system, not y, holds the
    // state to continue from.
    for (int i = 0; i < nz; ++i) y[i] = s.getState().e(i);
    startConstraintForces(t, y);
    interruptRequested = false;
    int idid = 0;
    try {
      // t, y and h are changed in place. The h left by the code serves as first step of the next
      // call, unless an event resets it below.
      idid = call(t, y.data(), h, aTol.size() == 1 ? 0 : 1, ipar);
    } catch (const std::exception &e) {
      if (formalism != ODE) stopWhereTrialStateFailed(cd.name, t, y.data(), e);
      throw;
    }
    // A failure returns without advancing the system: stop instead of calling again. SEULEX
    // reports an interruption by the step callback as -1 too.
    const bool interrupted = cd.seulex ? idid == -1 && interruptRequested : idid == 2;
    if (idid < 0 && !interrupted) {
      // Comes first, so that a kept refusal of a trial state is reported instead of the bare
      // return code.
      trialRefusals.raiseKept();
      throw becauseOfIndexFormFailure(IntegrationFailure(this, cd.name, "idid", idid, t), formalism != ODE);
    }
    // An event can change state and number of forces, so the step proposal and the sizes from
    // before it no longer apply.
    if (rootFound) {
      takeStopVectorAfterEvent();
      h = initialStepSize;
      calcSize();
      bindConstraintForces();
      reinit(y);
    }
    // The system's time counts, not the one the code reached: an event may lie inside the last
    // step.
    t = s.getTime();
  }
  // A run whose last event lies closer to the end time than the code can step ends there.
  endRunAtEndTime();
}

// ---- RODAS -------------------------------------------------------------------------------------

RODASIntegrator::RODASIntegrator() = default;

RODASIntegrator::~RODASIntegrator() = default;

const LinearlyImplicitIntegrator::Code &RODASIntegrator::code() const {
  // The last entry is the seulex switch, which selects the array sizes, the layout of the options
  // and the meaning of the return value. The object is static because a reference to it is
  // returned.
  static const Code c{"RODAS", "RODASIntegrator", false};
  return c;
}

void RODASIntegrator::plot(int *nr, double *told, double *t, double *y, double *cont, int *lrc, int *,
                           double *, int *ipar, int *irtrn) {
  if (*nr == 1) return;  // no step yet: the dense output is not filled
  auto eval = [cont, lrc](int i, double x) { return contro_(&i, &x, cont, lrc); };
  // Only the state components go through this object; beforeGridRow fetches the forces by
  // denseValue.
  stepDone(ipar, *told, *t, y, componentDenseOutput(eval, stateSize(ipar)), irtrn, cont, lrc);
}

double RODASIntegrator::denseValue(int i, double x) const { return contro_(&i, &x, dense, denseLength); }

int RODASIntegrator::call(double &t, double *y, double &h, int itol, int *ipar) {
  // ifcn = 0 tells the code that the right-hand side does not depend on time. imas = 0 stands for
  // the identity, so the mass function is used only with DAE1.
  const int ifcn = autonomousSystem ? 0 : 1, ijac = 0, idfx = 0, imas = formalism == DAE1 ? 1 : 0;
  const int mlmas = 0, mumas = 0, iout = 1;
  const int lw = static_cast<int>(work.size()), liw = static_cast<int>(iWork.size());
  double rpar = 0;
  int idid = 0;
  const auto rhs = formalism == DAE1 ? &refusingTrialStates<fzdotDAE1> : &refusingTrialStates<fzdotODE>;
  rodas_(&neq, rhs, &ifcn, &t, y, &endTime, &h, rTol.begin(),
         aTol.begin(), &itol, noJacobian, &ijac, &mlJac, &muJac, noDfx, &idfx,
         reducedForm ? &massReduced : &massFull, &imas, &mlmas, &mumas, &RODASIntegrator::plot, &iout,
         work.data(), &lw, iWork.data(), &liw, &rpar, ipar, &idid);
  return idid;
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RODASIntegrator)

// ---- SEULEX ------------------------------------------------------------------------------------

SEULEXIntegrator::SEULEXIntegrator() = default;

SEULEXIntegrator::~SEULEXIntegrator() = default;

const LinearlyImplicitIntegrator::Code &SEULEXIntegrator::code() const {
  static const Code c{"SEULEX", "SEULEXIntegrator", true};
  return c;
}

void SEULEXIntegrator::plot(int *nr, double *told, double *t, double *y, double *rc, int *lrc, int *ic, int *lic,
                            int *, double *, int *ipar, int *irtrn) {
  if (*nr == 1) return;  // no step yet: the dense output is not filled
  auto eval = [rc, lrc, ic, lic](int i, double x) { return contsx_(&i, &x, rc, lrc, ic, lic); };
  // SEULEX also needs its list of dense components for interpolation, so that is handed on with
  // the data.
  stepDone(ipar, *told, *t, y, componentDenseOutput(eval, stateSize(ipar)), irtrn, rc, lrc, ic, lic);
}

double SEULEXIntegrator::denseValue(int i, double x) const {
  return contsx_(&i, &x, dense, denseLength, denseList, denseListLength);
}

int SEULEXIntegrator::call(double &t, double *y, double &h, int itol, int *ipar) {
  const int ifcn = autonomousSystem ? 0 : 1, ijac = 0, imas = formalism == DAE1 ? 1 : 0;
  // With iout = 2 SEULEX prepares dense output as well as calling plot after each step; RODAS
  // manages both with 1.
  const int mlmas = 0, mumas = 0, iout = 2;
  const int lw = static_cast<int>(work.size()), liw = static_cast<int>(iWork.size());
  double rpar = 0;
  int idid = 0;
  const auto rhs = formalism == DAE1 ? &refusingTrialStates<fzdotDAE1> : &refusingTrialStates<fzdotODE>;
  seulex_(&neq, rhs, &ifcn, &t, y, &endTime, &h, rTol.begin(),
          aTol.begin(), &itol, noJacobian, &ijac, &mlJac, &muJac, reducedForm ? &massReduced : &massFull, &imas,
          &mlmas, &mumas, &SEULEXIntegrator::plot, &iout, work.data(), &lw, iWork.data(), &liw, &rpar, ipar,
          &idid);
  return idid;
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SEULEXIntegrator)

} // namespace Jorvak
