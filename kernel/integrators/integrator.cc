/*
 * Reads and checks the settings shared by the integrators, puts the system into its start state
 * and turns the failure of a run into a located message. Settings arrive from XML or through the
 * setters, and debugInit checks them together before a run uses them. The scheme itself comes from
 * a derived class, which calls the helpers here for the size of the initial state, the next plot
 * time and the user's exit request. Helpers reach the model through sys(), which throws when there
 * is none ready; the code that explains failures tests the pointer instead, so that it raises no
 * second error. Causes found in the constraints are appended to an IntegrationFailure, whose
 * what() joins message, explanation and place.
 */
#include "kernel/integrators/integrator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/bodies/object.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/links/link.h"

namespace Jorvak {

Integrator::Integrator() = default;

Integrator::~Integrator() = default;

void Integrator::initializeUsingXML(xercesc::DOMElement *element) {
  Solver::initializeUsingXML(element);
  // Both times are checked for finiteness before their order, since a comparison with NaN is false
  // and says nothing about the order.
  auto *startElement = getRequiredChild(element, jorvakNamespace % "startTime");
  auto *endElement = getRequiredChild(element, jorvakNamespace % "endTime");
  startTime = textOf<double>(startElement);
  requireFinite(startElement, startTime);
  endTime = textOf<double>(endElement);
  requireFinite(endElement, endTime);
  requireOrdered(startElement, startTime, endElement, endTime);
  plotStepSize = stepSizeAt(getRequiredChild(element, jorvakNamespace % "plotStepSize"));
  // The number of entries is not checked here; checkInitialStateSize compares it with the system's
  // dimensions when the run starts. Without this element the vector stays as it was, and an empty
  // one selects the elements' own initial values.
  if (auto *e = child(element, "initialState")) initialState <<= readVector(e);
  if (auto *e = child(element, "maximumPlotRows")) maximumPlotRows = readAtLeast(e, 1);
}

// The failure path tests the pointer rather than calling sys(), because sys() throws when no
// system is assigned and that error would replace the one being passed on.
void Integrator::execute() {
  try {
    integrate();
  } catch (...) {
    // A run that ends early still says how many of its steps did not converge.
    if (system) system->warnOfNonConvergence();
    throw;
  }
  sys().warnOfNonConvergence();
}

// The three piecewise entry points throw unless a derived class overrides them, which matches
// runsPiecewise returning false here. A class that defines them must override runsPiecewise too.
void Integrator::preIntegrate() { throwError("preIntegrate is not defined"); }

void Integrator::subIntegrate(double) { throwError("subIntegrate is not defined"); }

void Integrator::postIntegrate() { throwError("postIntegrate is not defined"); }

// The setters check each value alone, so the order of the two times and the number of rows can
// only be judged here, once all settings are in.
void Integrator::checkSettings() const {
  const std::string where = "(Integrator::debugInit): ";
  // As they are refused when read: a plot step of NaN is no step > 0.
  refuseFirstFailure(where, {settingFinite("startTime", startTime), settingFinite("endTime", endTime),
                             settingOrdered("startTime", startTime, "endTime", endTime),
                             settingAbove("plotStepSize", plotStepSize, 0), settingFinite("plotStepSize", plotStepSize)});
  // The rows of the plot grid, the one at the start included.
  const double rows = std::floor((endTime - startTime) / plotStepSize) + 1;
  // The count is kept as a double, so a tiny plot step gives a large number rather than an integer
  // overflow. From 0 to 1 with a step of 0.3 it is floor(3.33) + 1 = 4 rows: 0, 0.3, 0.6 and 0.9.
  if (rows > maximumPlotRows) {
    std::ostringstream text;
    text.precision(17);
    text << where << "plotStepSize " << numberText(plotStepSize) << " gives " << rows << " plot rows from "
         << numberText(startTime) << " to " << numberText(endTime) << ", more than maximumPlotRows = "
         << maximumPlotRows << " (a larger plotStepSize, or a larger maximumPlotRows if the rows are meant)";
    throwError(text.str());
  }
}

// The whole list is evaluated before the call, so a later check must cope with values an earlier
// one refuses. The order of the list decides which failure the user sees.
void Integrator::refuseFirstFailure(const std::string &where, std::initializer_list<std::string> failures) const {
  for (const std::string &failure : failures)
    if (!failure.empty()) throwError(where + failure);
}

// The error object is built only for its formatted text and is not thrown. It lives to the end of
// the statement, so the pointer from what() is still valid while it is written.
void Integrator::warnAtSolver(const std::string &text) const {
  // The stream is the object's own, its writing no change of the integrator.
  const_cast<Integrator *>(this)->msg(Warn) << JorvakError(this, text).what() << std::endl;
}

// The settings are checked before the system is touched, so a refused run leaves the notes of the
// last one in place.
void Integrator::debugInit() {
  checkSettings();
  if (system) system->clearRunScopedState();
  if (endTime > startTime && plotStepSize > endTime - startTime)
    warnAtSolver("plotStepSize " + admissibleText(plotStepSize) + " is longer than the run from " +
                 admissibleText(startTime) + " to " + admissibleText(endTime) +
                 ": only the rows at the start and at the end time are written");
  // Only the presence of the variable counts, not its value. The end time is overwritten for good:
  // a start of 0 and a plot step of 0.01 give 0.011, just past the first grid time after the
  // start.
  if (std::getenv("JORVAK_SET_MINIMAL_TEND")) endTime = startTime + 1.1 * plotStepSize;
}

namespace {
template <class T>
const T &passed(const Integrator &owner, const std::string &problem, const T &value) {
  // Throwing before the value is handed back means that a setter which assigns the result keeps
  // its old value when the new one is refused.
  if (!problem.empty()) owner.throwError(problem);
  return value;
}
} // namespace

talvix::Vec Integrator::checkedTolerance(const std::string &name, const talvix::Vec &tol) const {
  return passed(*this, toleranceProblem(name, tol), tol);
}
// The scalar is checked before the vector is built; the result has one entry whatever the system's
// dimension.
talvix::Vec Integrator::checkedToleranceScalar(const std::string &name, double tol) const {
  return talvix::Vec(1, talvix::INIT, passed(*this, toleranceScalarProblem(name, tol), tol));
}
double Integrator::checkedFiniteAtLeastZero(const std::string &name, double v) const {
  return passed(*this, finiteAtLeastZeroProblem(name, v), v);
}
double Integrator::checkedStepSize(const std::string &name, double h) const {
  return passed(*this, stepSizeProblem(name, h), h);
}
double Integrator::checkedFinite(const std::string &name, double v) const {
  return passed(*this, settingFinite(name, v), v);
}
double Integrator::checkedCodeMaximumStep(const std::string &name, double h) const {
  // Finiteness comes first: NaN >= 0 is false, so NaN would otherwise be treated as a negative
  // step and become 0. A value of -0.5 passes the check, is warned of and gives 0.
  if (passed(*this, settingFinite(name, h), h) >= 0) return h;
  warnAtSolver(negativeMaximumStepText(name, h));
  return 0;
}
int Integrator::checkedStepLimit(int limit) const {
  return passed(*this, settingIntegerAtLeast("stepLimit", limit, 0), limit);
}

// Tells a system that was never initialised from one whose initialize() failed, because the
// remedies differ: call it, or build the system again.
DynamicSystemSolver &Integrator::sys() const {
  if (!system) throwError("(Integrator::integrate): no system to integrate");
  if (!system->isInitialized())
    throwError("(Integrator::integrate): the system \"" + system->getName() + "\" is not initialised: " +
               (system->wasInitializeCalled() ? "its initialize() failed; a system is initialised once, build it again"
                                              : "call its initialize() before the integration"));
  return *system;
}

// Has to run before setSystemInitialState, which reads the entries without a check of its own. A
// system with 6 states and 2 internal states needs 8 entries; an empty vector passes.
void Integrator::checkInitialStateSize(const char *className) const {
  if (initialState.size() == 0) return;
  DynamicSystemSolver &s = sys();
  const int size = s.getzSize() + s.getisSize();
  if (initialState.size() != size)
    throwError(std::string("(") + className + "::integrate): size of z0 does not match, must be " +
               std::to_string(size) + ", but is " + std::to_string(initialState.size()));
}

// The static flag is tested first to keep the usual step cheap. The exception is thrown only if
// this system's own exit request is set after checkExitRequest.
void Integrator::stopOnExitRequest(double t) const {
  if (!DynamicSystemSolver::exitRequest.load()) return;
  DynamicSystemSolver &s = sys();
  // Says the request once, or ends the run at once after a repeated interrupt.
  s.checkExitRequest();
  if (s.getIntegratorExitRequest()) throw IntegrationInterrupted(this, t);
}

// With an end time of 1 and a step of 0.3, the row at 0.9 has the grid time 1.2 next and gets 1
// instead; after the row at 1 comes infinity. A previous row within the rounding of the end counts
// as the end, so that row is not written twice.
double Integrator::plotTimeAfter(double previous, double gridTime, double rounding) const {
  if (gridTime <= endTime + rounding) return gridTime;
  return previous < endTime - rounding ? endTime : std::numeric_limits<double>::infinity();
}

IntegrationInterrupted::IntegrationInterrupted(const Solver *solver, double t)
    : JorvakError(solver, "The integration was interrupted by the user's request at t = " + numberText(t) +
                            "; the plot rows up to that time are written."),
      time(t) {}

IntegrationInterrupted::~IntegrationInterrupted() noexcept = default;

void Integrator::setSystemInitialState() const {
  DynamicSystemSolver &s = sys();
  if (initialState.size() == 0) {
    s.evalz0();
    return;
  }
  // Must come before the copy below: it evaluates the elements' own initial values and leaves the
  // system's state at them, which would overwrite the given ones.
  warnOfOverriddenInitialValues();
  const int n = s.getzSize();
  double *z = s.getState().begin();
  for (int i = 0; i < n; ++i) z[i] = initialState.e(i);
  talvix::Vec is(s.getisSize());
  // The given vector holds the n states first and the internal states after them, so with n = 6
  // the first internal state is entry 6.
  for (int i = 0; i < is.size(); ++i) is.e(i) = initialState.e(n + i);
  s.setInternalState(is);
}

std::string noStateText() {
  // The integrators are listed by hand; one that gains or loses the ability to run without a state
  // must be changed here too.
  return "dimension of the system must be at least 1: the model has no state to integrate (every motion is "
         "prescribed): ExplicitEulerIntegrator, ImplicitEulerIntegrator, TimeSteppingIntegrator, "
         "ThetaTimeSteppingIntegrator, HETS2Integrator, QuasiStaticIntegrator, TimeSteppingSSCIntegrator and the "
         "BoostOdeintDOS integrators but Rosenbrock4 run it, writing its rows at each plot step";
}

std::string numberText(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  // Prefer the shortest text that reads back to v.
  for (int p = 1; p < 17; ++p) {
    // For 0.1 one digit is enough, where 17 would print 0.10000000000000001. NaN never equals
    // itself, so it is let out explicitly at the first pass. 17 digits always read back to the
    // same double and serve as the fallback.
    std::ostringstream t;
    t.precision(p);
    t << v;
    if (std::strtod(t.str().c_str(), nullptr) == v || std::isnan(v)) return t.str();
  }
  return s.str();
}

namespace {

// What a code means by a failure flag ("" when unknown).
std::string failureMeaning(const std::string &code, int flag) {
  // These codes share one set of flags. Names are compared exactly, so a new variant must be added
  // here or it gets the meanings of the last switch.
  const bool odepack = code == "LSODE" || code == "LSODA" || code == "LSODAR" || code == "LSODES" || code == "LSODI" ||
                       code == "LSODIS" || code == "LSODKR";
  if (code == "RKSUITE") {
    switch (flag) {
      case 5: return "too much accuracy asked for: the step size became too small for the tolerance";
      case 6: return "the global error assessment is no longer reliable";
      default: return "";
    }
  }
  if (code == "DASPK") {
    switch (flag) {
      case -1: return "too many steps (500) on the way to the next output time";
      case -2: return "the tolerances are too small for the machine precision";
      case -3: return "the local error test cannot be met: an absolute tolerance of 0 where the solution vanished";
      case -6: return "the error test failed repeatedly";
      case -7: return "the corrector could not converge";
      case -8: return "the iteration matrix is singular";
      case -9: return "the corrector could not converge and the error test failed repeatedly";
      case -10: return "the residual function asked repeatedly to cut the step";
      case -11: return "the residual function asked to stop";
      case -12: return "no consistent initial values were found";
      default: return "";
    }
  }
  if (odepack) {
    switch (flag) {
      case -1: return "too many steps (the step limit) on the way to the next output time";
      case -2: return "too much accuracy asked for: the tolerances are too small";
      case -3: return "illegal input";
      case -4: return "the error test failed repeatedly (a singularity of the system?)";
      case -5: return "the corrector failed to converge repeatedly (a wrong Jacobian or tolerances?)";
      case -6: return "an error weight became 0 (an absolute tolerance of 0 where the solution vanished)";
      default: return "";
    }
  }
  const bool explicitCode = code == "DOPRI5" || code == "DOP853" || code == "ODEX";
  // Reached by the codes not handled above, since each earlier branch returns. The same number
  // differs between codes: -4 is a repeated error test failure for LSODE, stiffness for DOPRI5 and
  // a singular matrix in ASET for PHEM56.
  switch (flag) {
    case -1: return "the input is not consistent";
    case -2: return "too many steps: more than the step limit (stepLimit) are needed";
    case -3: return "the step size became too small";
    case -4:
      if (code == "PHEM56") return "the matrix in ASET is singular";
      return explicitCode ? "the problem seems to have become stiff (an implicit integrator may do)"
                          : "the iteration matrix is repeatedly singular";
    case -5: return code == "PHEM56" ? "the initial projection did not converge" : "";
    default: return "";
  }
}

} // namespace

std::string Integrator::dependentConstraints(const Element **namedFirst) const {
  if (!system) return "";
  try {
    // A singular position is looked for first, and the general description of dependent rows is
    // used only when that gives no text. Both judge the system's current state, so the caller must
    // have set the state it asks about.
    const std::string passage = system->describeSingularPosition(namedFirst);
    return passage.empty() ? system->describeDependentConstraints(namedFirst) : passage;
  } catch (const std::exception &) {
    return "";  // the failure itself is what the user must see
  }
}

// Takes the failure by value and returns the changed copy. With no cause found, the text and the
// place stay as they were.
IntegrationFailure Integrator::becauseOfDependentConstraints(IntegrationFailure failure) const {
  const Element *loop = nullptr;
  const std::string cause = dependentConstraints(&loop);
  failure.because(cause, loop);
  return failure;
}

void Integrator::stopWhereTrialStateFailed(const std::string &code, double t, const double *z,
                                           const std::exception &failure) const {
  // A failure that already carries its explanation, or the user's interrupt, is left for the
  // caller to rethrow unchanged.
  if (!system || dynamic_cast<const IntegrationFailure *>(&failure) ||
      dynamic_cast<const IntegrationInterrupted *>(&failure))
    return;
  DynamicSystemSolver &s = *system;
  s.setTime(t);
  double *state = s.getState().begin();
  for (int i = 0; i < s.getzSize(); ++i) state[i] = z[i];
  // Quantities computed at the failed trial state must be marked stale after the time and state
  // are put back, or the search for a cause could still use them.
  s.resetUpToDate();
  const Element *loop = nullptr;
  const std::string cause = dependentConstraints(&loop);
  // On this return the system stays at the last accepted time and state, not at the trial state.
  if (cause.empty()) return;
  const auto *error = dynamic_cast<const JorvakError *>(&failure);
  // because returns a reference to the temporary, so the object thrown is a copy of it, complete
  // with explanation and place.
  throw IntegrationFailure(this, code,
                           "the iteration of its next step took a trial state off the constraints, where the system "
                           "cannot be evaluated (" + (error ? error->getErrorMessage() : std::string(failure.what())) +
                               ")",
                           t)
      .because(cause, loop);
}

IntegrationFailure::IntegrationFailure(const Solver *solver, const std::string &code, const char *flagName, int flag,
                                       double t)
    : JorvakError(solver, "Integrator " + code + " failed with " + flagName + " = " + std::to_string(flag)) {
  std::ostringstream text_;
  text_.precision(17);
  const std::string meaning = failureMeaning(code, flag);
  // The explanation is kept apart from the base message, so getErrorMessage gives the bare
  // verdict. For DOPRI5 with flag -2 at t = 0.5 it reads ": too many steps: more than the step
  // limit (stepLimit) are needed; the integration reached t = 0.5".
  text_ << ": " << (meaning.empty() ? "see the code's messages" : meaning) << "; the integration reached t = " << t;
  explanation = text_.str();
}

IntegrationFailure::IntegrationFailure(const Solver *solver, const std::string &code, const std::string &why, double t)
    : JorvakError(solver, "Integrator " + code + " stopped: " + why) {
  std::ostringstream text_;
  text_.precision(17);
  text_ << "; the integration reached t = " << t;
  explanation = text_.str();
}

IntegrationFailure::~IntegrationFailure() noexcept = default;

IntegrationFailure &IntegrationFailure::because(const std::string &cause, const Element *namedFirst) {
  // The cause is added before the place is changed, so it is kept even if building the new
  // location throws.
  because(cause);
  if (cause.empty() || !namedFirst) return *this;
  // The solver's own words stay; only the place changes. No path line: the text names the links.
  try {
    // Only the base part is assigned; explanation belongs to the derived class and survives.
    static_cast<JorvakError &>(*this) = JorvakError(getErrorMessage(), "", namedFirst->getXMLLocation());
  } catch (...) {
  }
  return *this;
}

// The text is rebuilt at each call, so a cause added after an earlier call appears. The returned
// pointer holds until the next call on this object or its destruction. Building strings may throw,
// which noexcept would turn into termination, hence the fallback to the base text.
const char *IntegrationFailure::what() const noexcept {
  try {
    Plexary::DOMEvalException location = getLocation();
    const std::string message = getErrorMessage() + explanation;
    location.setMessage(getPath().empty() ? message : message + "\n(At Jorvak element " + getPath() + ")");
    text = location.what();
  } catch (...) {
    return JorvakError::what();
  }
  return text.c_str();
}

namespace {

// The element of the state table's entry named path: the tables' own walk over the objects,
// links and constraints of every system (a module's element need not be found by its path).
Element *ownerOfState(const DynamicSystem &d, const std::string &path) {
  // A system's own elements are compared before its subsystems are searched depth first. The
  // result is null when no path matches, and the caller must handle that.
  for (auto *o : d.getObjects())
    if (o->getPath() == path) return o;
  for (auto *l : d.getLinks())
    if (l->getPath() == path) return l;
  for (auto *c : d.getConstraints())
    if (c->getPath() == path) return c;
  for (auto *sub : d.getDynamicSystems())
    if (Element *e = ownerOfState(*sub, path)) return e;
  return nullptr;
}

} // namespace

void Integrator::warnOfOverriddenInitialValues() const {
  DynamicSystemSolver &s = sys();
  // The given vector may also hold internal states behind the states; the minimum keeps the
  // comparison to the states and within both vectors.
  const int n = std::min(s.getzSize(), initialState.size());
  talvix::Vec own;
  own <<= s.evalz0();
  // The table has to be filled before it is read; its entry i names the element that owns state i.
  s.fillStateTable();
  const std::vector<StateTable> &table = s.getStateTable();
  // An own value of 0 is what an element has when none was given (a start at rest, a line
  // without flow): the integrator's value sets it, as the shipped models do. Each element
  // once, in the order of its first entry; a model restarted from a saved state differs
  // everywhere, so only the first few are named.
  constexpr int named = 10;
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, std::string>> values;  // own, used
  for (int i = 0; i < n && i < static_cast<int>(table.size()); ++i) {
    // For own values [1; 0; 2] and given values [1; 5; 3] only the last entry is reported, as [2]
    // overridden by [3]: the first is equal and the second has an own value of 0.
    if (own.e(i) == 0 || own.e(i) == initialState.e(i)) continue;
    const std::string &path = table[i].name;
    auto at = std::find(paths.begin(), paths.end(), path);
    if (at == paths.end()) {
      paths.push_back(path);
      values.emplace_back();
      // push_back may move the storage and invalidate the iterator, so it is taken anew. Both
      // vectors grow together, and one index serves both.
      at = paths.end() - 1;
    }
    auto &v = values[at - paths.begin()];
    v.first += (v.first.empty() ? "" : "; ") + admissibleText(own.e(i));
    v.second += (v.second.empty() ? "" : "; ") + admissibleText(initialState.e(i));
  }
  for (size_t k = 0; k < paths.size() && k < named; ++k) {
    Element *e = ownerOfState(s, paths[k]);
    // The name of the model, the last step of the path (the element's own name may be an
    // internal one by now).
    const std::string &path = paths[k];
    // The last pair of brackets holds the name: a path ending in "Object[rod]" gives "rod". A path
    // without brackets is used whole.
    const auto open = path.rfind('['), close = path.rfind(']');
    const std::string name =
        open != std::string::npos && close != std::string::npos && close > open ? path.substr(open + 1, close - open - 1) : path;
    const std::string text = "the own initial state [" + values[k].first + "] of " + name +
                             " is overridden by the initialState of the integrator: [" + values[k].second +
                             "] is used";
    if (e)
      e->warnAtElement(text);
    else
      warnAtSolver(text);
  }
  // With 13 elements, ten are warned of one by one and this line counts the other 3; with exactly
  // ten it is left out.
  if (paths.size() > named)
    warnAtSolver("its initialState overrides the initial states of " + std::to_string(paths.size() - named) +
                 " more elements");
}

} // namespace Jorvak
