#include "kernel/integrators/implicit_euler_integrator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/constraints/constraint.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/numerics/root_finders.h"

namespace Jorvak {

const talvix::Vec *ImplicitEulerIntegrator::Residuum::rateAtIterate(int n, const double *iterate) {
  const talvix::Vec *zd = nullptr;
  const auto evaluate = [&] {
    sys->resetUpToDate();
    zd = &sys->evalzd();
  };
  if (!refusals) {
    evaluate();
    return zd;
  }
  refusals->evaluate(n, iterate, TrialStateRefusals::never, evaluate, [] {});
  return zd;
}

talvix::Vec ImplicitEulerIntegrator::ResiduumFull::operator()(const talvix::Vec &z) {
  const int n = z.size();
  double *state = sys->getState().begin();
  for (int i = 0; i < n; ++i) state[i] = z.e(i);
  const talvix::Vec *zd = rateAtIterate(n, state);
  if (!zd) return talvix::Vec(n, talvix::INIT, std::numeric_limits<double>::quiet_NaN());
  passRateIfWanted(*zd);
  talvix::Vec r(n, talvix::NONINIT);
  for (int i = 0; i < n; ++i) r.e(i) = z.e(i) - zk.e(i) - h * zd->e(i);
  return r;
}

talvix::Vec ImplicitEulerIntegrator::ResiduumReduced::operator()(const talvix::Vec &y) {
  const int nq = sys->getqSize(), ny = y.size();
  double *state = sys->getState().begin();
  for (int i = 0; i < nq; ++i) state[i] = zk.e(i) + h * y.e(i);
  for (int i = 0; i < ny; ++i) state[nq + i] = y.e(i);
  const talvix::Vec *zd = rateAtIterate(nq + ny, state);
  if (!zd) return talvix::Vec(ny, talvix::INIT, std::numeric_limits<double>::quiet_NaN());
  passRateIfWanted(*zd);
  talvix::Vec r(ny, talvix::NONINIT);
  for (int i = 0; i < ny; ++i) r.e(i) = y.e(i) - zk.e(nq + i) - h * zd->e(nq + i);
  return r;
}

ImplicitEulerIntegrator::ImplicitEulerIntegrator() = default;

ImplicitEulerIntegrator::~ImplicitEulerIntegrator() = default;

void ImplicitEulerIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  FixedStepIntegrator::initializeUsingXML(element);
  if (auto *e = child(element, "reducedForm")) reducedForm = textOf<bool>(e);
}

void ImplicitEulerIntegrator::preIntegrate() {
  DynamicSystemSolver &s = sys();
  // The reduced form builds each new position from the velocity of the same index.
  if (reducedForm && s.getqSize() != s.getuSize())
    throwError("(ImplicitEulerIntegrator::preIntegrate): the reduced form needs as many generalized velocities "
               "as positions, not " + std::to_string(s.getuSize()) + " velocities and " +
               std::to_string(s.getqSize()) + " positions");
  if (reducedForm)
    res = std::make_unique<ResiduumReduced>(&s, dt);
  else
    res = std::make_unique<ResiduumFull>(&s, dt);
  res->setTrialRefusals(&trialRefusals);
  trialRefusals.forget();
  startRun("ImplicitEulerIntegrator");
  saidStepWithinRatesJumps = false;
}

void ImplicitEulerIntegrator::refuseContactsThatOpenAtState() {
  DynamicSystemSolver &s = sys();
  if (s.getSetValuedLinks().empty()) return;
  s.resetUpToDate();
  s.evalzd();
  refuseContactsThatOpen(s, "ImplicitEulerIntegrator");
}

void ImplicitEulerIntegrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  if (!res) throwError("(ImplicitEulerIntegrator::subIntegrate): preIntegrate must come first");
  MultiDimNewtonMethod newton(res.get());
  const int nq = s.getqSize(), nz = s.getzSize();
  talvix::Vec &z = s.getState();
  // Each step's tolerances come from the rate of the iteration's first residual: in the full
  // form at the start state and the step's end time, in the reduced form at the positions the
  // start velocities predict, which differ from the start's by O(h) of a scale.
  MultiDimNewtonMethod *tolerancesOf = &newton;
  res->setRateReader([this, &tolerancesOf](const talvix::Vec &zd) {
    setNewtonTolerances(*tolerancesOf, res->getzk(), res->getStepSize(), zd);
  });
  // The reader refers to this call's Newton method: it goes with it, also when a step throws.
  struct ForgetReader {
    Residuum &r;
    ~ForgetReader() { r.setRateReader(nullptr); }
  } forget{*res};
  // The step's end by `method` from its start (the Newton method starts from a copy: the
  // residual writes its trial states into z), and the state set to an end.
  const auto solveFromStart = [&](MultiDimNewtonMethod &method) {
    tolerancesOf = &method;
    res->readNextRate();
    const talvix::Vec &zk = res->getzk();
    talvix::Vec end;
    if (!reducedForm) {
      end <<= method.solve(zk);
    } else {
      talvix::Vec y(nz - nq, talvix::NONINIT);
      for (int i = 0; i < y.size(); ++i) y.e(i) = zk.e(nq + i);
      end <<= method.solve(y);
    }
    tolerancesOf = &newton;
    return end;
  };
  const auto setStateTo = [&](const talvix::Vec &end) {
    const talvix::Vec &zk = res->getzk();
    if (!reducedForm) {
      for (int i = 0; i < nz; ++i) z.e(i) = end.e(i);
    } else {
      for (int i = 0; i < end.size(); ++i) z.e(nq + i) = end.e(i);
      for (int i = 0; i < nq; ++i) z.e(i) = zk.e(i) + res->getStepSize() * end.e(i);
    }
  };
  while (stepRemains(tStop)) {
    const Step step = gridStep(tStop);
    const double h = step.size, tStart = s.getTime();
    refuseContactsThatOpenAtState();
    startOnTheConstraintsNearSingularPosition();
    res->setzk(z);
    res->setStepSize(h);
    countStep();
    takeGridStep(step);
    talvix::Vec iterate = solveFromStart(newton);
    setStateTo(iterate);
    if (newton.getInfo() != 0 && nearSingularPositionOfAClosure(iterate)) {
      // The accelerations' derivatives by differences are the rounding's there, not the motion's:
      // the step again with a Jacobian that leaves them out (an iteration on the accelerations
      // that converges where the step times their derivative is small, as it is about a dead
      // centre), and the end within the rates' jumps where no iteration meets the tolerances.
      KinematicJacobian jacobian(*res, reducedForm ? 0 : nq, [this](int j) { return differenceIncrement(j); });
      MultiDimNewtonMethod robust(res.get(), &jacobian);
      // Undamped: the rates' jumps would halve every step to nothing.
      robust.setMaximumDampingSteps(1);
      robust.setMaximumNumberOfIterations(20);
      const talvix::Vec again = solveFromStart(robust);
      const bool converged = robust.getInfo() == 0;
      const talvix::Vec *end = converged || endsWithinRatesJumps(again) ? &again
                               : endsWithinRatesJumps(iterate)         ? &iterate
                                                                       : nullptr;
      if (end) {
        if (!converged && !saidStepWithinRatesJumps && msgAct(Warn))
          msg(Warn) << "ImplicitEuler: the step from t = " << numberText(tStart) << " to " << numberText(step.end)
                    << " ends where its Newton iteration stopped: near the singular position of a constraint's "
                       "closure its rates jump among neighbouring states by more than the residual left (said "
                       "once a run)"
                    << std::endl;
        saidStepWithinRatesJumps = saidStepWithinRatesJumps || !converged;
        setStateTo(*end);
        s.resetUpToDate();
        trialRefusals.forget();
        s.updateInternalState();
        continue;
      }
      setStateTo(iterate);
    }
    // The Newton method found no step end but iterates the model refused: those are where the
    // motion heads, past the state the model can take.
    if (newton.getInfo() != 0) trialRefusals.raiseKept();
    trialRefusals.forget();
    if (newton.getInfo() != 0) {
      // A step that cannot be solved may be one that takes a closed contact to where it opens:
      // the state the step heads for from its start (an explicit step) says so, with the time.
      const talvix::Vec &zk = res->getzk();
      for (int i = 0; i < nz; ++i) z.e(i) = zk.e(i);
      s.resetUpToDate();
      const talvix::Vec zd = s.evalzd();
      for (int i = 0; i < nz; ++i) z.e(i) = zk.e(i) + h * zd.e(i);
      refuseContactsThatOpenAtState();
      stopWhereNewtonFailed(newton, iterate, tStart, step.end);
    }
    s.updateInternalState();
  }
  endPieceAt(tStop, stepRounding(s.getTime(), tStop));
}

void ImplicitEulerIntegrator::setNewtonTolerances(MultiDimNewtonMethod &newton, const talvix::Vec &z, double h,
                                                  const talvix::Vec &zd) {
  const int nq = sys().getqSize(), nz = z.size();
  // The residual z - zk - h·zd of an entry rounds in proportion to its size and its change.
  const auto scaleOf = [&](int i) { return std::fabs(z.e(i)) + h * std::fabs(zd.e(i)); };
  double whole = 0;
  for (int i = 0; i < nz; ++i) whole = std::max(whole, scaleOf(i));
  // A state without any scale (all at rest at zero) leaves nothing to take a ratio of: the one
  // tolerance, as it was.
  if (!(whole > 0) || !std::isfinite(whole)) {
    newtonTolerances.resize(0);
    newton.setComponentTolerances(newtonTolerances, 1);
    newton.setUnknownSizes(newtonTolerances);
    newton.setUnknownMagnitudes(newtonTolerances);
    newton.setTolerance(relativeNewtonTolerance);
    return;
  }
  // An entry zero in exact arithmetic (a velocity at rest, held by forces that balance) is a few
  // round-offs of the forces that make its rate: its own size would ask the iteration for
  // digits the evaluation does not have. It is held as finely as a share of the largest entry.
  // The numerical Jacobian steps each entry by a share of that scale too: with steps of one size
  // in every unit, an entry in millimetres is differenced coarser than one in metres, and the
  // iteration ends elsewhere within its tolerance.
  const double least = nearZeroShare * whole;
  const int first = reducedForm ? nq : 0, n = nz - first;
  if (entryScales.size() != n) entryScales.resize(n, talvix::NONINIT);
  for (int k = 0; k < n; ++k) entryScales.e(k) = std::max(scaleOf(first + k), least);
  if (newtonTolerances.size() != n) newtonTolerances.resize(n, talvix::NONINIT);
  for (int k = 0; k < n; ++k) newtonTolerances.e(k) = relativeNewtonTolerance * entryScales.e(k);
  newton.setComponentTolerances(newtonTolerances, whole);
  newton.setUnknownSizes(entryScales);
  // In the reduced form a velocity's residual reads the position qk + h·u, which rounds at the
  // position's magnitude: a velocity rounds there at that over h.
  if (reducedForm) {
    if (positionRoundings.size() != n) positionRoundings.resize(n, talvix::NONINIT);
    for (int k = 0; k < n; ++k) positionRoundings.e(k) = k < nq ? std::fabs(z.e(k)) / h : 0.0;
  }
  newton.setUnknownMagnitudes(positionRoundings);
}

namespace {

// How the Newton iteration of a step ended without a solution, after `iterations` of them.
std::string newtonEnd(int info, int iterations, double lastNorm) {
  std::ostringstream text;
  text.precision(3);
  if (info == -1)
    text << "its residual became not a number after " << iterations << " iterations";
  else if (info == -2)
    text << "its residual stalled at " << lastNorm << " after " << iterations << " iterations";
  else
    text << "its residual was still " << lastNorm << " at its limit of " << iterations << " iterations";
  return text.str();
}

// The constraints of a system and of its subsystems.
void collectConstraints(const DynamicSystem &d, std::vector<Constraint *> &into) {
  for (Constraint *c : d.getConstraints()) into.push_back(c);
  for (const DynamicSystem *sub : d.getDynamicSystems()) collectConstraints(*sub, into);
}

std::vector<Constraint *> constraintsOf(const DynamicSystem &d) {
  std::vector<Constraint *> all;
  collectConstraints(d, all);
  return all;
}

} // namespace

// Near a singular position of a constraint's closure the dependent positions round by the
// rounding over the vanishing singular value, and the dependent accelerations carry that through
// its cube: the rates jump among neighbouring states (the isosceles slider crank's joint
// constraint at its dead centre: a velocity's residual by 1.6e-6 within 1e-10 rad of the crank's
// angle, smooth between). A Jacobian differenced across such a jump is not the residual's, and
// the Newton iteration creeps or wanders off (a residual of 2e-10 against a tolerance of 8e-11
// after 300 iterations).
bool ImplicitEulerIntegrator::nearSingularPositionOfAClosure(const talvix::Vec &iterate) {
  DynamicSystemSolver &s = sys();
  try {
    (*res)(iterate);
    for (Constraint *c : constraintsOf(s))
      if (!c->singularPositionOfClosure("").empty()) return true;
  } catch (const std::exception &) {
    // the Newton iteration's failure is what the user must see
  }
  return false;
}

double ImplicitEulerIntegrator::differenceIncrement(int j) const {
  const int n = entryScales.size();
  return std::sqrt(std::numeric_limits<double>::epsilon()) *
         std::max(entryScales.e(j), positionRoundings.size() == n ? positionRoundings.e(j) : 0.0);
}

// Each residual entry against its second differences at the Jacobian's increments of every
// unknown (and twice those), which vanish to the rounding where the rates are smooth: an end
// whose every entry lies within its tolerance or those is the step's to what the rates resolve.
bool ImplicitEulerIntegrator::endsWithinRatesJumps(const talvix::Vec &end) {
  const int n = end.size();
  if (newtonTolerances.size() != n || entryScales.size() != n) return false;
  try {
    const talvix::Vec r = (*res)(end);
    talvix::Vec jumps(n, talvix::INIT, 0.);
    talvix::Vec x(end);
    for (int j = 0; j < n; ++j)
      for (int k = 1; k <= 2; ++k) {
        x.e(j) = end.e(j) + k * differenceIncrement(j);
        const talvix::Vec above = (*res)(x);
        x.e(j) = end.e(j) - k * differenceIncrement(j);
        const talvix::Vec below = (*res)(x);
        x.e(j) = end.e(j);
        for (int i = 0; i < n; ++i) jumps.e(i) = std::max(jumps.e(i), std::fabs(above.e(i) + below.e(i) - 2 * r.e(i)));
      }
    for (int i = 0; i < n; ++i)
      if (!(std::fabs(r.e(i)) <= std::max(newtonTolerances.e(i), jumps.e(i)))) return false;
    return true;
  } catch (const std::exception &) {
    return false;  // the Newton iteration's failure is what the user must see
  }
}

ImplicitEulerIntegrator::KinematicJacobian::KinematicJacobian(Residuum &f_, int positionRows_,
                                                              std::function<double(int)> increment_)
    : f(f_), positionRows(positionRows_), increment(std::move(increment_)) {}

ImplicitEulerIntegrator::KinematicJacobian::~KinematicJacobian() = default;

// The rows of the positions (q' = T(q)·u, smooth through a singular position of a closure) by
// differences; those of the velocities without the accelerations' derivatives: the identity.
talvix::SqrMat ImplicitEulerIntegrator::KinematicJacobian::operator()(const talvix::Vec &x0) {
  const int n = x0.size();
  talvix::SqrMat J(n, talvix::INIT, 0.);
  for (int i = 0; i < n; ++i) J(i, i) = 1;
  if (positionRows == 0) return J;
  const talvix::Vec r = f(x0);
  talvix::Vec x(x0);
  for (int j = 0; j < n; ++j) {
    const double d = increment(j);
    x.e(j) = x0.e(j) + d;
    const talvix::Vec column = (f(x) - r) / d;
    x.e(j) = x0.e(j);
    for (int i = 0; i < positionRows; ++i) J(i, j) = column.e(i);
  }
  f(x0);  // the system's state at x0 again
  return J;
}

void ImplicitEulerIntegrator::stopWhereNewtonFailed(const MultiDimNewtonMethod &newton, const talvix::Vec &iterate,
                                                    double tStart, double tEnd) {
  DynamicSystemSolver &s = sys();
  talvix::Vec &z = s.getState();
  const talvix::Vec zk = res->getzk();
  // The entry of the state whose residual is the largest at the iteration's last iterate.
  const talvix::Vec r = (*res)(iterate);
  int largest = 0;
  for (int i = 1; i < r.size(); ++i)
    if (!(std::fabs(r.e(i)) <= std::fabs(r.e(largest)))) largest = i;
  const int entry = largest + (reducedForm ? s.getqSize() : 0);
  s.fillStateTable();
  const std::vector<StateTable> &table = s.getStateTable();
  const std::vector<double> &norms = newton.getNorms();
  std::ostringstream why;
  why << "its Newton iteration found no state for the step from t = " << numberText(tStart) << " to "
      << numberText(tEnd) << " ("
      << newtonEnd(newton.getInfo(), static_cast<int>(norms.size()) - 1, norms.empty() ? NAN : norms.back());
  if (entry < static_cast<int>(table.size()))
    why << ", the largest at entry " << table[entry].label << " " << table[entry].number << " of "
        << table[entry].name;
  why << ")";
  // At the step's start: where the closed constraints lose rank there, the forces solved across
  // the position change with the direction that vanishes, and no state of the step meets them.
  for (int i = 0; i < z.size(); ++i) z.e(i) = zk.e(i);
  s.setTime(tStart);
  s.resetUpToDate();
  std::string cause;
  const Element *loop = nullptr;
  try {
    cause = s.describeSingularPosition(
        "where the constraint forces change with the direction that vanishes and the implicit step finds no state "
        "that meets them: integrate it with DOPRI5 or LSODE, which pass a singular position on the branch its "
        "velocity is on",
        &loop);
    // A loop closed by a constraint: its dependent velocities change there with the direction
    // that vanishes.
    if (cause.empty()) s.evalzd();
    for (Constraint *c : constraintsOf(s)) {
      if (!cause.empty()) break;
      cause = c->singularPositionOfClosure(
          "where the dependent velocities change with the direction that vanishes and the implicit step finds no "
          "state that meets them: integrate it with DOPRI5 or LSODE, which pass a singular position on the branch "
          "its velocity is on");
      if (!cause.empty()) loop = c;
    }
  } catch (const std::exception &) {
    cause.clear();  // the Newton iteration's failure is what the user must see
    loop = nullptr;
  }
  if (cause.empty()) {
    loop = nullptr;
    cause = "a smaller stepSize may let the iteration converge; else integrate the model with a code that adapts its "
            "steps and finds events (such as RADAU5, DOPRI5 or LSODE)";
  }
  throw IntegrationFailure(this, "ImplicitEuler", why.str(), tStart).because(cause, loop);
}

void ImplicitEulerIntegrator::postIntegrate() {
  plotRowReached();
  res.reset();
  endOfRunNearSingularPositions();
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ImplicitEulerIntegrator)

} // namespace Jorvak
