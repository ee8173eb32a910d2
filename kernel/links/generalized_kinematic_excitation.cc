/*
 * Drives the generalized coordinates of a body along a prescribed function by treating the
 * deviation from it as relative position and velocity. The derived classes subtract the excitation
 * from rrel and vrel and its acceleration from wb; the common base turns the result into forces,
 * from a scalar law per entry or from the solver's constraint forces. A position excitation
 * differentiates its function of time, whereas the velocity and acceleration excitations integrate
 * a state x that carries the prescribed motion. Init requires a function of matching size and
 * probes the derivatives once, after the function itself has been initialized.
 */
#include "kernel/links/generalized_kinematic_excitation.h"

#include <cmath>

#include "kernel/bodies/function_adaptors.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/core/admissible.h"
#include "kernel/links/owned_element.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedPositionExcitation)

GeneralizedKinematicExcitation::GeneralizedKinematicExcitation(const std::string &name) : DualRigidBodyLink(name) {
  // The list starts with one slot and its ratio; the slot is null until a body is set.
  body.assign(1, nullptr);
  ratio.assign(1, 1.0);
}

GeneralizedKinematicExcitation::~GeneralizedKinematicExcitation() = default;

void GeneralizedKinematicExcitation::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  DualRigidBodyLink::setDynamicSystemSolver(sys);
  handOnLaws(sys);
}

void GeneralizedKinematicExcitation::initializeUsingXML(xercesc::DOMElement *element) {
  DualRigidBodyLink::initializeUsingXML(element);
  setGeneralizedForceLaw(LinkDetail::createRequired<GeneralizedForceLaw>(element, "generalizedForceLaw"));
}

int GeneralizedKinematicExcitation::constraintSize() const { return firstBodyu(); }

// Corrections have as many entries as constraintSize gives rows, one for each velocity of the
// first body.
void GeneralizedKinematicExcitation::calccorrSize(int) { corrSize = firstBodyu(); }

void GeneralizedKinematicExcitation::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit && !hasExcitation()) throwError("No excitation function is given!");
  if (stage == unknownStage) {
    // Positions and velocities are compared entry by entry.
    for (auto *b : body)
      if (b->getGeneralizedPositionSize() != b->getGeneralizedVelocitySize())
        throwError("The rigid body " + b->getPath() + " has " + std::to_string(b->getGeneralizedPositionSize()) +
                   " generalized positions but " + std::to_string(b->getGeneralizedVelocitySize()) +
                   " generalized velocities: a kinematic excitation needs as many of both!");
    // The update loops stop at the shorter of the two sizes, so a function that is too short would
    // leave the remaining coordinates without excitation and without a message.
    if (excitationRows() != excitationSize()) throwError("dof of rigid body does not match function size!");
  }
  prepareLaws(this, stage);
  DualRigidBodyLink::init(stage, config);
  initLaws(stage, config);
  initExcitation(stage, config);
  if (stage == unknownStage) {
    violationWarned = false;
    // The probe has to follow initExcitation, because the function can be asked for derivatives
    // only after its own init.
    requireDerivatives();
  }
}

void GeneralizedKinematicExcitation::clearRunScopedState() {
  DualRigidBodyLink::clearRunScopedState();
  violationWarned = false;
}

// The function is asked once, at the start, for what the run will ask of it: a class that does
// not provide an operation says so there and then, not at the first step with no place given.
// Any other failure is the evaluation's own and is left to the run, which reports it in time.
void GeneralizedKinematicExcitation::requireDerivatives() {
  try {
    // The results are dropped; only whether the call throws matters.
    probeDerivatives();
  } catch (const talvix::NotOverloaded &ex) {
    throwError("The excitation function cannot be used here: " + std::string(ex.what()) + " The " +
               excitationKind() + " excitation needs " + neededDerivatives() + ".");
  } catch (const std::exception &) {
  }
}

// A set-valued law holds the excitation on acceleration level only: where the function has a
// kink or a jump its second derivative misses the change, and the bodies go on without it.
void GeneralizedKinematicExcitation::plot() {
  // Only a set-valued law is checked, since a single-valued one needs a deviation to produce any
  // force. The check happens when plotting, so a deviation that comes and goes between two plots
  // is not noticed.
  if (!violationWarned && isSetValued()) {
    const VecV &g = evalGeneralizedRelativePosition();
    int worst = -1;
    // Picks the largest deviation above the tolerance. With gTol = 1e-8 and g = (1e-9, -3e-4,
    // 2e-4), entry 0 is within tolerance, entry 1 is taken and entry 2 is smaller, so worst is 1.
    for (int i = 0; i < g.size(); ++i)
      if (std::fabs(g(i)) > gTol && (worst < 0 || std::fabs(g(i)) > std::fabs(g(worst)))) worst = i;
    if (worst >= 0) {
      violationWarned = true;
      warnAtElement("The prescribed motion is not followed: at t = " + admissibleText(getTime()) +
                    " generalized position " + std::to_string(worst) + " is off by " + admissibleText(g(worst)) +
                    " (tolerance " + admissibleText(gTol) +
                    "). Where the excitation function has a kink or a jump, its second derivative misses them; give "
                    "a function that is smooth in position (and velocity).");
    }
  }
  DualRigidBodyLink::plot();
}

void GeneralizedKinematicExcitation::updateGeneralizedForces() {
  if (isSetValued()) {
    const Vec &l = evalla();
    // The copy stops at the shorter vector; further entries of lambda keep their values.
    for (int i = 0; i < lambda.size() && i < l.size(); ++i) lambda(i) = l(i);
  } else {
    const VecV &v = evalGeneralizedRelativeVelocity();
    const VecV &q = evalGeneralizedRelativePosition();
    // The scalar law is applied entry by entry, so entry i depends on q(i) and v(i) alone and the
    // coordinates are not coupled.
    for (int i = 0; i < lambda.size(); ++i) lambda(i) = (*fl)(q(i), v(i));
  }
  updla = false;
}

// ---- Position excitation ---------------------------------------------------------------

GeneralizedPositionExcitation::GeneralizedPositionExcitation(const std::string &name)
    : GeneralizedKinematicExcitation(name) {}

GeneralizedPositionExcitation::~GeneralizedPositionExcitation() = default;

// Without owner the function is only lent, and the caller has to keep it alive as long as the link
// uses it.
void GeneralizedPositionExcitation::setExcitationFunction(TimeFunction *f_, bool owner) {
  if (owner)
    f.install(f_, this, "Excitation");
  else
    f.lend(f_, {}, this, "Excitation");
}

void GeneralizedPositionExcitation::setExcitationFunction(std::shared_ptr<TimeFunction> f_) {
  // The raw pointer is read in a statement of its own. Within the call below, the order of the
  // arguments is not fixed, so get() could run after the move and return null.
  TimeFunction *given = f_.get();
  f.lend(given, std::move(f_), this, "Excitation");
}

void GeneralizedPositionExcitation::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedKinematicExcitation::initializeUsingXML(element);
  setExcitationFunction(LinkDetail::createRequired<TimeFunction>(element, "excitationFunction"), true);
}

void GeneralizedPositionExcitation::updateGeneralizedPositions() {
  // The base call writes rrel afresh before the subtraction in place; without it the excitation
  // would be subtracted again at each update. A body at 0.5 with an excitation of 0.2 gives 0.3.
  RigidBodyLink::updateGeneralizedPositions();
  const VecV p = (*f)(getTime());
  for (int i = 0; i < rrel.size() && i < p.size(); ++i) rrel(i) -= p(i);
}

void GeneralizedPositionExcitation::updateGeneralizedVelocities() {
  RigidBodyLink::updateGeneralizedVelocities();
  const VecV v = f->parDer(getTime());
  for (int i = 0; i < vrel.size() && i < v.size(); ++i) vrel(i) -= v(i);
}

// Asks for the same two operations that the velocity update and updatewb use during the run.
void GeneralizedPositionExcitation::probeDerivatives() {
  const double t = getTime();
  f->parDer(t);
  f->parDerDirDer(1, t);
}

void GeneralizedPositionExcitation::updatewb() {
  RigidBodyLink::updatewb();
  // With direction 1 this is the second time derivative; for p = t² it is 2. It enters with a
  // minus sign because rrel is body minus excitation.
  const VecV a = f->parDerDirDer(1, getTime());
  for (int i = 0; i < wb.size() && i < a.size(); ++i) wb(i) -= a(i);
}

// ---- Velocity and acceleration excitations ---------------------------------------------

GeneralizedStateExcitation::GeneralizedStateExcitation(const std::string &name)
    : GeneralizedKinematicExcitation(name) {}

GeneralizedStateExcitation::~GeneralizedStateExcitation() = default;

void GeneralizedStateExcitation::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  GeneralizedKinematicExcitation::setDynamicSystemSolver(sys);
  LinkDetail::handOn(f, sys);
}

// The given function is not the excitation's: it is borrowed. A wrapper made here is.
void GeneralizedStateExcitation::setExcitationFunction(StateTimeFunction *f_) {
  // Passing the current function again must change nothing: if f is the wrapper, going on would
  // destroy the object that f points to.
  if (f_ == f) return;
  lend(f, shared, f_, {}, this, "Excitation");
  // The wrapper goes only after f points elsewhere, otherwise f would dangle during the call
  // above.
  wrapper.reset();
}

void GeneralizedStateExcitation::setExcitationFunction(std::shared_ptr<StateTimeFunction> f_) {
  StateTimeFunction *given = f_.get();
  lend(f, shared, given, std::move(f_), this, "Excitation");
  // The pointer passed in may be the wrapper itself, which is then kept.
  if (wrapper.get() != f) wrapper.reset();
}

void GeneralizedStateExcitation::useWrapper(std::unique_ptr<StateTimeFunction> w) {
  // adopt comes first so that f, shared and wrapper are unchanged should it throw. Afterwards f is
  // the working pointer and wrapper the owner of the same object, and the previous wrapper is
  // destroyed last, when nothing refers to it.
  adopt(w.get(), this, "Excitation");
  f = w.get();
  shared.reset();
  wrapper = std::move(w);
}

void GeneralizedStateExcitation::setExcitationFunction(Function<VecV(VecV)> *f_) {
  if (!shouldWrap<StateDependentFunction<VecV>>(*this, wrapper.get(), f_)) return;
  useWrapper(std::make_unique<StateDependentFunction<VecV>>(f_));
}

void GeneralizedStateExcitation::setExcitationFunction(Function<VecV(double)> *f_) {
  if (!shouldWrap<TimeDependentFunction<VecV>>(*this, wrapper.get(), f_)) return;
  useWrapper(std::make_unique<TimeDependentFunction<VecV>>(f_));
}

// Copies the state into a VecV, the type the function takes, and allocates only when the size
// changes. The next call overwrites the result.
const VecV &GeneralizedStateExcitation::stateArgument() {
  if (xArg.size() != x.size()) xArg <<= VecV(x.size());
  for (int i = 0; i < x.size(); ++i) xArg(i) = x(i);
  return xArg;
}

VecV GeneralizedStateExcitation::excitationValue() { return (*f)(stateArgument(), getTime()); }

GeneralizedVelocityExcitation::GeneralizedVelocityExcitation(const std::string &name)
    : GeneralizedStateExcitation(name) {}

GeneralizedVelocityExcitation::~GeneralizedVelocityExcitation() = default;

// The state is the prescribed position, obtained by integrating the excitation, hence one entry
// per position of the body.
void GeneralizedVelocityExcitation::calcxSize() { xSize = firstBodyq(); }

void GeneralizedVelocityExcitation::updatexd() {
  if (!f) return;
  const VecV v = excitationValue();
  for (int i = 0; i < xd.size() && i < v.size(); ++i) xd(i) = v(i);
}

void GeneralizedVelocityExcitation::updateGeneralizedPositions() {
  RigidBodyLink::updateGeneralizedPositions();
  for (int i = 0; i < rrel.size() && i < x.size(); ++i) rrel(i) -= x(i);
}

void GeneralizedVelocityExcitation::updateGeneralizedVelocities() {
  RigidBodyLink::updateGeneralizedVelocities();
  // The function is evaluated directly instead of reading xd, so the result does not depend on
  // updatexd having run for this state.
  const VecV v = excitationValue();
  for (int i = 0; i < vrel.size() && i < v.size(); ++i) vrel(i) -= v(i);
}

void GeneralizedVelocityExcitation::probeDerivatives() {
  // A zero state of the right length is enough to learn whether the operations exist. Any other
  // exception raised at this point is swallowed by requireDerivatives.
  const VecV xa(firstBodyq(), INIT, 0.);
  const double t = getTime();
  f->parDer1(xa, t);
  f->parDer2(xa, t);
}

// d/dt f(x, t) = ∂f/∂x·ẋ + ∂f/∂t with ẋ = f.
void GeneralizedVelocityExcitation::updatewb() {
  RigidBodyLink::updatewb();
  const VecV &xa = stateArgument();
  const double t = getTime();
  const VecV v = (*f)(xa, t);
  const MatV J = f->parDer1(xa, t);
  const VecV dt = f->parDer2(xa, t);
  // For f = -2x + 3t at x = 1 and t = 1, v is 1, J is -2 and dt is 3, so a = 3 + (-2)·1 = 1 is
  // subtracted.
  for (int i = 0; i < wb.size(); ++i) {
    double a = i < dt.size() ? dt(i) : 0;
    if (i < J.rows() && J.cols() == v.size())
      for (int k = 0; k < v.size(); ++k) a += J(i, k) * v(k);
    wb(i) -= a;
  }
}

GeneralizedAccelerationExcitation::GeneralizedAccelerationExcitation(const std::string &name)
    : GeneralizedStateExcitation(name) {}

GeneralizedAccelerationExcitation::~GeneralizedAccelerationExcitation() = default;

// Positions come first in the state, then velocities. A body with 2 of each has 4 entries: 0 and 1
// are positions, 2 and 3 velocities.
void GeneralizedAccelerationExcitation::calcxSize() { xSize = firstBodyq() + firstBodyu(); }

void GeneralizedAccelerationExcitation::updatexd() {
  const int nq = firstBodyq();
  // The derivative of the position part is the velocity part of the same state and needs no
  // function, so it is written before the null test.
  for (int i = 0; i < nq && nq + i < x.size(); ++i) xd(i) = x(nq + i);
  if (!f) return;
  const VecV a = excitationValue();
  for (int i = 0; nq + i < xd.size() && i < a.size(); ++i) xd(nq + i) = a(i);
}

void GeneralizedAccelerationExcitation::updateGeneralizedPositions() {
  RigidBodyLink::updateGeneralizedPositions();
  for (int i = 0; i < rrel.size() && i < x.size(); ++i) rrel(i) -= x(i);
}

void GeneralizedAccelerationExcitation::updateGeneralizedVelocities() {
  RigidBodyLink::updateGeneralizedVelocities();
  const int nq = firstBodyq();
  for (int i = 0; i < vrel.size() && nq + i < x.size(); ++i) vrel(i) -= x(nq + i);
}

void GeneralizedAccelerationExcitation::updatewb() {
  RigidBodyLink::updatewb();
  // The function's value already is the acceleration, so no derivative is needed here, unlike in
  // the other two excitations.
  const VecV a = excitationValue();
  for (int i = 0; i < wb.size() && i < a.size(); ++i) wb(i) -= a(i);
}

} // namespace Jorvak
