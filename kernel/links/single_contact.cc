#include "kernel/links/single_contact.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_solver_rows.h"

using namespace talvix;

namespace Jorvak {

namespace {
double dot3(const Mat3xV &A, int c, const Vec3 &v) { return A(0, c) * v(0) + A(1, c) * v(1) + A(2, c) * v(2); }
// dir = v/|v|; a zero v leaves dir as it was (no direction to take).
void setDirection(Vec &dir, const Vec &v) {
  const double n = ContactRows::norm(v);
  if (n > 0)
    for (int i = 0; i < dir.size() && i < v.size(); ++i) dir(i) = v(i) / n;
}
}

SingleContact::SingleContact(const std::string &name) : FrictionalContact(name) {}

SingleContact::~SingleContact() = default;

bool SingleContact::isNormalForceLawSetValued() const { return fcl && fcl->isSetValued(); }
bool SingleContact::isTangentialForceLawSetValued() const { return fdf && fdf->isSetValued(); }
int SingleContact::getFrictionDirections() const { return fdf ? fdf->getFrictionDirections() : 0; }

void SingleContact::calcSize() {
  ng = 1;
  ngd = nla = 1 + getFrictionDirections();
  updSize = false;
}

void SingleContact::clearRunScopedState() {
  FrictionalContact::clearRunScopedState();
  unresolvedRoundingSaid = false;
  stopTakenForTurnSaid = false;
  lagBehindLimitSaid = false;
  slipWithinVelocityErrorSaid = false;
}

void SingleContact::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    startRunClosed(fdf != nullptr);
    if (!fcl)
      updateGeneralizedNormalForce_ = &SingleContact::updateGeneralizedNormalForceP;
    else if (fcl->isSetValued())
      updateGeneralizedNormalForce_ = &SingleContact::updateGeneralizedNormalForceM;
    else
      updateGeneralizedNormalForce_ = &SingleContact::updateGeneralizedNormalForceS;
    if (fdf) {
      updateGeneralizedTangentialForce_ = fdf->isSetValued() ? &SingleContact::updateGeneralizedTangentialForceM
                                                             : &SingleContact::updateGeneralizedTangentialForceS;
    } else {
      updateGeneralizedTangentialForce_ = &SingleContact::updateGeneralizedTangentialForce0;
    }
    if (updSize) calcSize();
    iF = RangeV(0, nla - 1);
    iM = RangeV(0, -1);
    DF = Mat3xV(nla);
    const int nF = getFrictionDirections();
    generalizedTangentialForce <<= Vec(nF);
    gddN <<= Vec(1);
    gddT <<= Vec(nF);
    gdnN <<= Vec(1);
    gdnT <<= Vec(nF);
    slipDirection <<= Vec(nF);
    heldSlipVelocity <<= Vec(nF);
    vT <<= Vec(nF);
    openGapTerms <<= Vec(1 + nF);
  }
  ContourLink::init(stage, config);
}

// ---- Kinematics ---------------------------------------------------------------------------

Link *SingleContact::owningLink() {
  if (parent != castParent) {
    castParent = parent;
    owningLinkOfParent = dynamic_cast<Link *>(parent);
  }
  return owningLinkOfParent;
}

void SingleContact::updateGeneralizedPositions() {
  if (auto *owner = owningLink())
    if (owner->getUpdaterrel()) owner->updateGeneralizedPositions();
  updrrel = false;
}

void SingleContact::updatePositions(Frame *) {
  if (auto *owner = owningLink())
    if (owner->getUpdaterrel()) owner->updateGeneralizedPositions();
}

void SingleContact::updateGeneralizedVelocities() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  const Vec3 &v0 = cFrame[0]->evalVelocity(), &v1 = cFrame[1]->evalVelocity();
  Vec3 d;
  for (int i = 0; i < 3; ++i) d(i) = v1(i) - v0(i);
  for (int c = 0; c < ngd && c < 3; ++c) vrel(c) = A(0, c) * d(0) + A(1, c) * d(1) + A(2, c) * d(2);
  updvrel = false;
}

const Vec &SingleContact::tangentialVelocity() {
  if (updvrel) updateGeneralizedVelocities();
  for (int i = 0; i < vT.size(); ++i) vT(i) = vrel(1 + i);
  return vT;
}

// ---- Forces ---------------------------------------------------------------------------------

void SingleContact::updateGeneralizedForces() {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  lambda(0) = generalizedNormalForce;
  if (updlaT) {
    (this->*updateGeneralizedTangentialForce_)();
    updlaT = false;
  }
  for (int i = 1; i < nla && i - 1 < generalizedTangentialForce.size(); ++i)
    lambda(i) = generalizedTangentialForce(i - 1);
  updla = false;
}

void SingleContact::updateGeneralizedNormalForceP() {
  if (auto *owner = owningLink()) owner->updateGeneralizedForces();
}

void SingleContact::updateGeneralizedNormalForceS() {
  if (updvrel) updateGeneralizedVelocities();
  if (updrrel) updateGeneralizedPositions();
  generalizedNormalForce = (*fcl)(rrel(0), vrel(0));
}

void SingleContact::updateGeneralizedNormalForceM() {
  generalizedNormalForce = closedOnVelocityInBoundRows() ? evallaN()(0) : 0;
}

void SingleContact::updateGeneralizedTangentialForceS() {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  const Vec &v = tangentialVelocity();
  generalizedTangentialForce = (*fdf)(v, std::fabs(generalizedNormalForce));
}

void SingleContact::updateGeneralizedTangentialForceM() {
  if (state.sticks()) {
    const Vec &l = evallaT();
    // laT is part of la only while the contact sticks on the level la was sized for.
    for (int i = 0; i < generalizedTangentialForce.size(); ++i) generalizedTangentialForce(i) = i < l.size() ? l(i) : 0;
  } else if (closedOnVelocityInBoundRows()) {
    if (updlaN) {
      (this->*updateGeneralizedNormalForce_)();
      updlaN = false;
    }
    const Vec &v = tangentialVelocity();
    const Vec d = fdf->dlaTdlaN(slipVelocityForLaw());
    double s = 0;
    for (int i = 0; i < v.size(); ++i) s += v(i) * slipDirection(i);
    // A slip from rest keeps the direction its stick held (see slipVelocityForLaw): its friction
    // stays against that direction, and where its velocity along it turns, it stops
    // (updateStopVector).
    const double f = s < 0 && !state.slipsFromRest() ? -generalizedNormalForce : generalizedNormalForce;
    for (int i = 0; i < generalizedTangentialForce.size(); ++i) generalizedTangentialForce(i) = d(i) * f;
  } else
    generalizedTangentialForce.init(0);
}

void SingleContact::updateW(int j) {
  if (updDF) updateForceDirections();
  const int s = 1 - nN();
  for (int c = 0; c < laSize; ++c) {
    Vec3 f;
    for (int r = 0; r < 3; ++r) f(r) = DF(r, s + c);
    addToColumn(W[j][0], j, 0, c, &f, nullptr, -1);
    addToColumn(W[j][1], j, 1, c, &f, nullptr, 1);
  }
}

void SingleContact::updateV(int j) {
  if (!isNormalForceLawSetValued() || !state.closedOnVelocity() || !fdf) return;
  if (state.sticks() && fdf->isSetValued()) return;
  if (laSize == 0) return;
  if (updDF) updateForceDirections();
  const Vec &v = tangentialVelocity();
  const Vec d = fdf->dlaTdlaN(slipVelocityForLaw());
  double s = 0;
  for (int i = 0; i < v.size(); ++i) s += v(i) * slipDirection(i);
  Vec3 f;
  for (int r = 0; r < 3; ++r) {
    double x = 0;
    for (int i = 0; i < d.size(); ++i) x += DF(r, 1 + i) * d(i);
    f(r) = s < 0 && !state.slipsFromRest() ? -x : x;
  }
  addToColumn(V[j][0], j, 0, 0, &f, nullptr, -1);
  addToColumn(V[j][1], j, 1, 0, &f, nullptr, 1);
}

void SingleContact::updateh(int j) {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  if (updDF) updateForceDirections();
  Vec3 F;
  for (int r = 0; r < 3; ++r) F(r) = DF(r, 0) * generalizedNormalForce;
  if (fdf && (!fdf->isSetValued() || !state.sticks())) {
    if (updlaT) {
      (this->*updateGeneralizedTangentialForce_)();
      updlaT = false;
    }
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < generalizedTangentialForce.size(); ++i) F(r) += DF(r, 1 + i) * generalizedTangentialForce(i);
  }
  addToh(j, 0, F, nullptr, -1);
  addToh(j, 1, F, nullptr, 1);
}

void SingleContact::updatewb() {
  if (updDF) updateForceDirections();
  const Vec3 &a0 = cFrame[0]->evalGyroscopicAccelerationOfTranslation();
  const Vec3 &a1 = cFrame[1]->evalGyroscopicAccelerationOfTranslation();
  Vec3 d;
  for (int i = 0; i < 3; ++i) d(i) = a1(i) - a0(i);
  const int s = 1 - nN();
  for (int c = 0; c < laSize; ++c) wb(c) += dot3(DF, s + c, d);
}

// ---- Stop vector --------------------------------------------------------------------------------

double SingleContact::slidingStopValue() {
  const Vec &v = tangentialVelocity();
  double s = 0;
  for (int i = 0; i < v.size(); ++i) s += v(i) * slipDirection(i);
  return s;
}

// The relative acceleration of the contour points along the slip direction. The turning of the
// contact frame adds nothing along the slip velocity itself (it turns that velocity
// sideways), and the slip direction is the slip velocity's at the step's start.
double SingleContact::slidingStopRate() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  const Vec3 &a0 = cFrame[0]->evalAcceleration(), &a1 = cFrame[1]->evalAcceleration();
  Vec3 d;
  for (int i = 0; i < 3; ++i) d(i) = a1(i) - a0(i);
  double r = 0;
  for (int i = 0; i < slipDirection.size(); ++i)
    r += (A(0, 1 + i) * d(0) + A(1, 1 + i) * d(1) + A(2, 1 + i) * d(2)) * slipDirection(i);
  return r;
}

bool SingleContact::updateStopVectorParameters() {
  settleGraze();
  noteStickSpeed();
  noteNormalMotion();
  // A stick at its limit whose solve holds it again (the push fell back within the limit) is a
  // stick: what it slipped is no faster than a stick holds.
  if (state.sticksAtLimit() && fdf && fdf->isSticking(evalgddT(), gddTol)) state.endAtLimit();
  if (fdf && state.closedOnVelocity() && !state.sticks() && !state.slipsFromRest())
    setDirection(slipDirection, tangentialVelocity());
  // A slip from rest (a stick refused where its rows couple with others': see checkActive, level
  // 5) keeps the direction its stick held while it is no faster than what a slip would stick at
  // (speedStickingHolds), and beyond for as long as its velocity across that
  // direction stays within both that speed and heldDirectionAngle of its own: the slip does not
  // turn. A friction that followed the velocity instead would damp the velocity across at about
  // mu g / |v|, which for a slip of 1e-8 m/s is a rate of 1e8 / s in a motion that has none: the
  // codes that do not treat it as stiff took their steps by it, and the stiff ones read the
  // friction's direction off a velocity of the size of their own error. Below what a slip would
  // stick at, the velocity is of the seed gdCorr and of what the integration leaves, whose
  // direction turns with every rounding (each turn a stop, its stick not held, a slip seeded
  // again). A slip whose velocity leaves the direction by more turns in truth, or its stick held
  // a direction the motion does not take (a redundant stick's shares of friction across it are
  // the solve's, and held on they turn the body): from there its friction follows its velocity.
  // It stops where its velocity along the direction it holds comes back to zero: a push a hair
  // past the limit slips the body for half a millisecond at some 1e-10 m/s.
  // That change of its law is no event: said to the code, which restarts its step, since with
  // the Jacobian of the held friction, which has no rate across, a step at 1e7 / s across took a
  // velocity turned past the slip direction for a solution.
  if (!state.slipsFromRest()) return false;
  const bool slipsOn = state.closedOnVelocity() && !state.sticks();
  if (slipsOn && !leavesHeldDirection()) return false;
  state.endSlipFromRest();
  return slipsOn;
}

namespace {
// v's part along the unit direction d / by (d's size by) and the length of its part across it.
void splitAlong(const Vec &v, const Vec &d, double by, double &along, double &across) {
  along = 0;
  double square = 0;
  for (int i = 0; i < v.size(); ++i) along += v(i) * d(i) / by;
  for (int i = 0; i < v.size(); ++i) {
    const double rest = v(i) - along * d(i) / by;
    square += rest * rest;
  }
  across = std::sqrt(square);
}
} // namespace

bool SingleContact::leavesHeldDirection() {
  const Vec &v = tangentialVelocity();
  const double speed = ContactRows::norm(v);
  if (!(speed > speedStickingHolds())) return false;
  double along, across;
  splitAlong(v, slipDirection, 1, along, across);
  return across > std::min(speedStickingHolds(), heldDirectionAngle * speed);
}

// The block of a stick at its limit alone, its rows the normal and its friction directions (one
// or two): the friction laT = −L·d at its limit L = mu·laN, d the direction of the tangential
// acceleration it leaves, a = G·x − rhs, the normal's zero. For the angle θ of d the normal's
// row gives laN, and the acceleration across d, f(θ) = a₁ sin θ − a₂ cos θ, vanishes at the
// solution: Newton's method on θ from the direction the push would take without friction (one
// direction has no second row: it stays on it). A push within the limit has no such direction
// (the acceleration along d turns negative): the stick holds, solved by the block's equations.
bool SingleContact::solveAtFrictionLimit(const std::vector<int> &cols, const Mat &G, const Vec &rhs, Vec &x) {
  const int nF = getFrictionDirections();
  if (!state.sticksAtLimit() || nN() != 1 || nF < 1 || nF > 2 || static_cast<int>(cols.size()) != 1 + nF ||
      cols[0] != laInd || laSize != 1 + nF)
    return false;
  const double mu = fdf->stickingLimit(1.0);
  // G and rhs over the normal and two directions, the second naught where there is one.
  const auto g = [&](int i, int j) { return i <= nF && j <= nF ? G.e(i, j) : 0.0; };
  const double rN = rhs.e(cols[0]), r1 = rhs.e(cols[1]), r2 = nF == 2 ? rhs.e(cols[2]) : 0.0;
  struct Trial {
    double c, s, laN, a1, a2;
  };
  const double free1 = rN / g(0, 0) * g(1, 0) - r1, free2 = rN / g(0, 0) * g(2, 0) - r2;
  const double freeSize = std::hypot(free1, free2);
  if (!(freeSize > 0)) return false;
  // d turned by phi from the free acceleration's direction: at phi = 0 exactly that direction, so
  // that a push along a tangent leaves nothing across it (an explicit code's stiff slip that
  // follows would grow the rounding's direction).
  const double c0 = free1 / freeSize, s0 = free2 / freeSize;
  const auto at = [&](double phi) {
    Trial t{phi == 0 ? c0 : c0 * std::cos(phi) - s0 * std::sin(phi), phi == 0 ? s0 : s0 * std::cos(phi) + c0 * std::sin(phi),
            0, 0, 0};
    t.laN = rN / (g(0, 0) - mu * (g(0, 1) * t.c + g(0, 2) * t.s));
    t.a1 = t.laN * (g(1, 0) - mu * (g(1, 1) * t.c + g(1, 2) * t.s)) - r1;
    t.a2 = t.laN * (g(2, 0) - mu * (g(2, 1) * t.c + g(2, 2) * t.s)) - r2;
    return t;
  };
  const auto across = [&](double phi) {
    const Trial t = at(phi);
    return t.a1 * t.s - t.a2 * t.c;
  };
  double phi = 0;
  bool converged = across(0) == 0;
  for (int i = 0; i < 30 && !converged; ++i) {
    const double h = 1e-7, f = across(phi), df = (across(phi + h) - across(phi - h)) / (2 * h);
    if (!(std::fabs(df) > 0)) break;
    const double step = f / df;
    phi -= step;
    converged = std::fabs(step) <= 4 * std::numeric_limits<double>::epsilon() * (1 + std::fabs(phi));
  }
  const Trial t = at(phi);
  if (!converged || !(t.laN > 0) || !(t.a1 * t.c + t.a2 * t.s > 0)) return false;
  x.e(cols[0]) = t.laN;
  x.e(cols[1]) = -mu * t.laN * t.c;
  if (nF == 2) x.e(cols[2]) = -mu * t.laN * t.s;
  return true;
}

// Its rows couple with no other's (it went to its limit alone in its block): the whole solve's
// other entries are those of their own blocks, and its own are solved as its block's.
void SingleContact::solveAtFrictionLimitInWhole(const Mat &G, const Vec &rhs, Vec &x) {
  if (!state.sticksAtLimit() || laSize < 2 || laInd + laSize > G.rows()) return;
  ownColumns.resize(static_cast<std::size_t>(laSize));
  if (ownBlock.rows() != laSize) ownBlock.resize(laSize, laSize, NONINIT);
  for (int i = 0; i < laSize; ++i) {
    ownColumns[static_cast<std::size_t>(i)] = laInd + i;
    for (int j = 0; j < laSize; ++j) ownBlock.e(i, j) = G.e(laInd + i, laInd + j);
  }
  solveAtFrictionLimit(ownColumns, ownBlock, rhs, x);
}

// A slip that stopped and whose stick, refused at once, slips on the way it went did not stop:
// a code's step turned its velocity, which a friction following a slow slip turns at mu g / |v|
// (an explicit code's step through that turn took the slip for stopped, every 5 ms, each stop
// losing its speed). Said once.
void SingleContact::sayStopTakenForTurn() {
  if (stopTakenForTurnSaid) return;
  stopTakenForTurnSaid = true;
  std::ostringstream text;
  text.precision(9);
  text << "The slip stopped at t = " << dynamicSystemSolver->getTime()
       << " and went on at once the way it went: the integrator's step turned its velocity, as a friction that "
          "follows a slow slip turns it at mu g / |v|, and the stop took the slip's speed; integrate it with RADAU5 "
          "or LSODE's BDF method (<method>\"stiff\"</method>), which take such a motion in the steps its accuracy "
          "allows";
  warnAtElement(text.str());
}

// Its friction at its limit stands against the acceleration it leaves, which runs along the push:
// the velocity, the integral of that acceleration, lags a push that turns by half the angle it turned
// since the stick was refused, where a slip's friction, against its velocity, turns that velocity
// with the push. The lag grows until the slip is faster than a stick holds, and that speed grows
// with the window of events the time's rounding cannot tell apart (slipEndedWithinShiftWindow):
// a run late in time holds the stick at its limit longer. Said once where the window is wider
// than at the start of time and the velocity lags by more than heldDirectionAngle, the share the
// held direction of the slip that follows keeps.
void SingleContact::sayLagBehindLimitDirection(double held) {
  if (lagBehindLimitSaid || !(held > 0) || laT.size() != slipDirection.size()) return;
  const double t = dynamicSystemSolver->getTime();
  if (!(DynamicSystemSolver::shiftWindow(t) > DynamicSystemSolver::shiftWindow(0))) return;
  const Vec &v = tangentialVelocity();
  // The direction the limit's solve found is that of −laT.
  double along, across;
  splitAlong(v, laT, -held, along, across);
  const double speed = ContactRows::norm(v);
  if (!(across > heldDirectionAngle * speed)) return;
  lagBehindLimitSaid = true;
  std::ostringstream text;
  text.precision(3);
  text << "The stick at its friction limit slipped on at t = " << std::setprecision(12) << t << std::setprecision(3)
       << " s with its velocity " << std::atan2(across, along) << " rad behind the direction its limit's solve found ("
       << across << " m/s across it): the velocity of a stick at its limit lags a push that turns by half the angle "
          "the push turned, until it is faster than a stick holds, "
       << speedStickingHolds() << " m/s here, where the rounding of the time widens the window of events that "
          "cannot be told apart (" << DynamicSystemSolver::shiftWindow(t) << " s against "
       << DynamicSystemSolver::shiftWindow(0) << " s at the start of time). Start the run nearer t = 0 "
          "(startTime), where the stick hands over to its slip sooner";
  warnAtContactsLine(text.str());
}

// From its hand-over on, the slip's friction follows its velocity, whose direction the code holds
// only to the error its tolerances allow a velocity: against a push that turns, a friction off
// the push by a share that small still leaves the push's excess along it larger, and the code's
// steps gain speed. At 2.9e-8 m/s, three times the error of RADAU5 at 1e-8, single steps of a
// slow slip under a turning push gained 1e-7 m/s; at 29 times (1e-9) the run kept within 4.3e-9 of
// its closed form. Said once where the hand-over is slower than slipSpeedPerVelocityError times
// that error.
void SingleContact::saySlipWithinVelocityError() {
  if (slipWithinVelocityErrorSaid) return;
  const double speed = ContactRows::norm(tangentialVelocity());
  const double error = dynamicSystemSolver->velocityErrorAllowedAt(speed);
  if (!(error > 0) || !(speed < slipSpeedPerVelocityError * error)) return;
  slipWithinVelocityErrorSaid = true;
  const double aTol = dynamicSystemSolver->velocityErrorAllowedAt(0), rTol = speed > 0 ? (error - aTol) / speed : 0;
  std::ostringstream text;
  text.precision(3);
  text << "The stick at its friction limit slipped on at t = " << std::setprecision(12)
       << dynamicSystemSolver->getTime() << std::setprecision(3) << " s at " << speed
       << " m/s, within ten times the velocity error the integrator's tolerances allow (" << error
       << " m/s: absolute " << aTol << " + relative " << rTol << " x " << speed
       << " m/s): its friction follows its velocity, whose direction the integrator holds to that error only, and "
          "the slip of a push that turns gains speed in the integrator's steps. Set the integrator's tolerances of "
          "the velocities so that their error at "
       << speed << " m/s stays below " << speed / slipSpeedPerVelocityError << " m/s";
  warnAtContactsLine(text.str());
}

// A slip from rest hands the law the direction it holds, at its speed where the law's coefficient
// depends on it (the direction alone would take it at the unit speed).
const Vec &SingleContact::slipVelocityForLaw() {
  const Vec &v = tangentialVelocity();
  if (!state.slipsFromRest()) return v;
  const double speed = ContactRows::norm(v);
  if (!fdf->coefficientDependsOnSpeed() || !(speed > 0)) return slipDirection;
  for (int i = 0; i < heldSlipVelocity.size(); ++i) heldSlipVelocity(i) = speed * slipDirection(i);
  return heldSlipVelocity;
}

double SingleContact::stoppingSpeed() {
  return state.root() == 2 && fdf && state.closedOnVelocity() && !state.sticks() ? ContactRows::norm(tangentialVelocity()) : 0;
}

// It sticks too where it slips no faster than the slip velocity gdCorr it is seeded with where it
// starts to slip: the corners of a box pushed just past its friction limit start together, and
// one of them stopping is all of them stopping. And where its own friction would end its slip
// within the window of events that cannot be told apart (as a contact that would touch within
// it takes part in an impact): the corners of a box coming to rest differ by a turning the
// integration leaves at its accuracy, a few 1e-10 m/s against one stopping, and the others
// stuck apart would pivot the box about them, one stop after another. A turning the box truly
// has slips far past that reach. The stick is tried on acceleration after the event like every
// other. (Only the contacts that move with the stopping one are asked: neither floor is one for
// another body's slow slip.)
void SingleContact::stickIfNoFaster(double speed) {
  if (!isTangentialForceLawSetValued() || !state.closedOnVelocity() || state.sticks()) return;
  if (fdf->isSticking(tangentialVelocity(), std::max(speed, speedStickingHolds()))) state.stick();
}

double SingleContact::speedStickingHolds() const { return std::max({gdTol, gdCorr, slipEndedWithinShiftWindow()}); }

// The slip its friction limit ends within the shift window, where the event's solve gave it.
double SingleContact::slipEndedWithinShiftWindow() const {
  return slipBraking * DynamicSystemSolver::shiftWindow(dynamicSystemSolver->getTime());
}

void SingleContact::weighRowsByReach(Vec &weight, const Vec &x) {
  if (!isTangentialForceLawSetValued() || !state.closedOnVelocity() || !state.sticks() || laSize <= nN()) return;
  const double normal = nN() ? x.e(laInd) : generalizedNormalForce;
  const double w = std::sqrt(std::max(fdf->stickingLimit(normal), 0.0));
  for (int i = 0; i < getFrictionDirections(); ++i) weight.e(laInd + nN() + i) = w;
}

// Along d, the friction is its reach; across it (two directions), -reach/s times the acceleration
// across, s the slip acceleration the last solution gave: friction that follows the acceleration
// across so turns the slip with it and holds it. Fixed instead, a friction across would drive an
// acceleration across it of the order of its own size, far beyond a slip that just started.
void SingleContact::appendReachRows(const Vec &la, const Vec &acceleration, std::vector<ReachRow> &rows) {
  if (!isTangentialForceLawSetValued() || !state.closedOnVelocity() || !state.sticks() || laSize <= nN()) return;
  const int t0 = laInd + nN(), nF = getFrictionDirections();
  if (nF > 2) return;
  double a[2] = {0, 0}, f[2] = {0, 0}, s = 0, fs = 0;
  for (int i = 0; i < nF; ++i) {
    a[i] = acceleration.e(t0 + i);
    f[i] = la.e(t0 + i);
    s += a[i] * a[i];
    fs += f[i] * f[i];
  }
  s = std::sqrt(s);
  fs = std::sqrt(fs);
  double d[2] = {0, 0};
  for (int i = 0; i < nF; ++i) d[i] = s > 0 ? -a[i] / s : fs > 0 ? f[i] / fs : 0;
  const double normal = nN() ? la.e(laInd) : generalizedNormalForce;
  const double perNormal = fdf->stickingLimit(1), reach = fdf->stickingLimit(normal);
  // A stick inside its reach by more than the force tolerance holds: no equation (count 0) tells
  // the block it does not slip as one. One within the tolerance of its reach is at it, whichever
  // side the rounding of its shares put it: the corners of a box whose push barely passes the
  // limit need their reach to 1e-12 N, some of them just below it.
  if (!(s > 0) && !(fs > reach - laTol)) {
    rows.push_back(ReachRow{t0, t0, 0, -1, {0, 0}, {0, 0}, 0, 0});
    return;
  }
  ReachRow along{t0, t0, nF, nN() ? laInd : -1, {d[0], d[1]}, {0, 0}, nN() ? perNormal : 0, nN() ? 0 : reach};
  rows.push_back(along);
  if (nF < 2) return;
  // Written as s/reach times the friction across plus the acceleration across: of the order of
  // the rows of G, whatever the slip.
  const double c = reach > 0 ? s / reach : 0;
  if (s > 0)
    rows.push_back(ReachRow{t0 + 1, t0, nF, -1, {-c * d[1], c * d[0]}, {-d[1], d[0]}, 0, 0});
  else
    rows.push_back(ReachRow{t0 + 1, t0, nF, -1, {-d[1], d[0]}, {0, 0}, 0, 0});
}

// A contact an impact lets go at v, towards which its own acceleration a (under the rest of the
// system, its row left out) turns it back, rises v² / (2 a): a hop lower than half its gap
// tolerance is no flight, as an approach that turns back before it is in by half the tolerance
// is no impact (onlyGrazes). Such a hop stays closed, its speed taken by the velocity projection.
// Read off the contact's own tolerance, not a time: the speed a settling rock leaves a corner
// with carries the events' placing error (its acceleration times that error, kept by r / (1 - r)
// of a rock whose impacts keep r of its speed), and a flight measured in events' times is one a
// rock can stall above.
// The hop lasts 2 v / a, and its acceleration back is read where the hop is, at its top and its
// landing too: a base whose acceleration turns within the hop (a platform shaking under it) would
// throw a ball the acceleration at the impact alone holds down. The hop stays closed only where it
// is too low for a flight under the least of them.
double SingleContact::lowHopSpeed() {
  if (!isNormalForceLawSetValued() || !state.closed() || state.closedOnVelocity()) return 0;
  const double leaving = normalVelocity();
  if (!(leaving > 0)) return 0;
  const auto tooLow = [this, leaving](double back) { return back > 0 && leaving * leaving <= back * gTol; };
  const double back = -openGapAcceleration();
  if (!tooLow(back)) return 0;
  const double hop = 2 * leaving / back;
  for (double share : {0.5, 1.0})
    if (!tooLow(-dynamicSystemSolver->readAhead(share * hop, [this] { return openGapAcceleration(); }))) return 0;
  return leaving;
}

// Kept closed as after a plastic impact of its own: a slip no faster than the speed it would
// have left with is stopped with it (the friction of the impulse that stops its rebound
// holds it, for a cone whose coefficient is near one); a faster one goes on.
bool SingleContact::keepLowHopClosed() {
  const double speed = lowHopSpeed();
  if (!(speed > 0)) return false;
  state.setClosedOnVelocity(true);
  if (isTangentialForceLawSetValued()) stickOrSlipAlong(tangentialVelocity(), std::max(gdTol, speed));
  return true;
}

void SingleContact::stickOrSlipAlong(const Vec &v, double tolerance) {
  state.setSticking(fdf->isSticking(v, tolerance));
  if (!state.sticks()) setDirection(slipDirection, v);
}

// ---- Activity ------------------------------------------------------------------------------

bool SingleContact::closeWhereNotGrazing() {
  const bool meetsAtStepEnd = state.isOpenForStep() && state.stepGapNotedAtStepEnd();
  const double rate = state.stepGapRateNoted();
  if (!FrictionalContact::closeWhereNotGrazing()) return false;
  const double radius = placedBy ? placedBy->roundingRadius(placedAs) : 0;
  const double depth = -rate * dynamicSystemSolver->getStepSize();
  if (!meetsAtStepEnd || unresolvedRoundingSaid || !(radius > 0) || !(depth > gTol)) return true;
  unresolvedRoundingSaid = true;
  std::ostringstream text;
  text.precision(3);
  text << "The contact meets the rounded end of its contour (radius " << radius << " m) at t = "
       << dynamicSystemSolver->getTime() << " s approaching at " << -rate << " m/s: the fixed step moves it "
       << depth << " m in at once, more than its gap tolerance " << gTol
       << " m, and within that depth the rounding turns its normal by up to " << std::sqrt(2 * depth / radius)
       << " rad, so the impact takes a normal the path never met: the fixed step cannot resolve the rounding. "
          "Integrate the model with a code that finds events (such as DOPRI5, RADAU5 or LSODE), or take a "
          "stepSize at which the approach covers no more than the gap tolerance in a step.";
  warnAtContactsLine(text.str());
  return true;
}

void SingleContact::checkActive(int j) {
  const bool frictionSV = isTangentialForceLawSetValued();
  switch (j) {
    case 1:
      if (isNormalForceLawSetValued()) {
        if (updrrel) updateGeneralizedPositions();
        // Opening here, it may be held on another side its kinematics finds shut.
        if (state.closed() && !fcl->isClosed(rrel(0), gTol) && placedBy)
          placedBy->handOverAtOpening(*this, placedAs);
        state.setClosedOnPosition(fcl->isClosed(rrel(0), gTol), frictionSV);
      }
      break;
    case 2:
      if (isNormalForceLawSetValued()) {
        unsigned b = 0;
        if (state.closed()) {
          if (updvrel) updateGeneralizedVelocities();
          b = fcl->isClosed(vrel(0), gdTol) ? 1 : 0;
        }
        state.setClosedOnVelocity(b);
      }
      if (frictionSV) {
        const Vec &v = tangentialVelocity();
        if (state.closedOnVelocity())
          stickOrSlipAlong(v, gdTol);
        else
          state.slip();
      }
      break;
    case 3:
      if (!state.closed()) break;
      if (isNormalForceLawSetValued()) {
        state.setClosedOnVelocity(staysClosedAfterImpact(evalgdnN()(0)));
      }
      if (frictionSV) {
        if (state.closedOnVelocity())
          stickOrSlipAlong(evalgdnT(), gdTol);
        else
          state.slip();
      }
      break;
    case 4:
      if (!state.closed() || !state.closedOnVelocity()) break;
      if (isNormalForceLawSetValued()) {
        if (updrrel) updateGeneralizedPositions();
        state.setClosedOnAcceleration(!isBeyondReach() &&
                                      (fcl->isClosed(evalgddN()(0), gddTol) || !(pressedStopValue() > 0)));
      }
      if (frictionSV) {
        if (!state.closedOnAcceleration())
          state.setStickingOnAcceleration(false);
        else if (state.sticks()) {
          const Vec &a = evalgddT();
          state.setStickingOnAcceleration(fdf->isSticking(a, gddTol));
          // A slip from rest starts against the friction the stick held at its reach: the
          // acceleration that refused the stick may be a few 1e-12 m/s² past a push that barely
          // passes the limit, its direction the rounding's.
          if (!state.sticksOnAcceleration()) {
            double before = 0;
            const double held = heldFriction();
            if (held > 0)
              for (int i = 0; i < slipDirection.size(); ++i) {
                before += slipDirection(i) * -laT(i) / held;
                slipDirection(i) = -laT(i) / held;
              }
            else
              setDirection(slipDirection, a);
            // (A box's corners stop and start together as one: only a contact alone tells.)
            if (state.root() == 2 && before > 0 && dynamicSystemSolver->columnsFormTheirOwnBlock(laInd, laSize))
              sayStopTakenForTurn();
          }
        }
      }
      break;
    case 5: {
      const bool stickRefused = state.closed() && state.closedOnVelocity() && state.sticks() && !state.sticksOnAcceleration();
      // A stick that does not hold goes on sticking on velocity level at its limit where its
      // rows couple with no other's: the solve finds its friction's direction, against the
      // acceleration it gives, and the slip starts from rest at that acceleration until it is
      // faster than a stick holds (updateStopVector). Coupled with others (the corners of a
      // box, whose normal forces a rigid body leaves undetermined) the frictions at their
      // limits have no one solution: such a slip starts in the direction its stick held.
      const bool alone = dynamicSystemSolver->columnsFormTheirOwnBlock(laInd, laSize);
      if (stickRefused && frictionSV && state.closedOnAcceleration() && alone) state.startAtLimit();
      checkActiveAtEvent(j);
      if (stickRefused && frictionSV && state.closedOnVelocity() && !state.sticks()) state.startSlipFromRest();
      break;
    }
    case 6:
    case 7:
      checkActiveAtEvent(j);
      break;
    case 8: {
      const int k = nN();
      if (k && jsv(0) && state.root() == 1 && !isBeyondReach() && rootOfGapOffBand) {
        // Its base dropped away or stopped under it: it leaves as it moves. Or its gap drifted
        // off: it stays, and the event's projection takes it back. The root's band, not the
        // band the drift widened: within that, a drift up would be taken for its force letting
        // go, and a drift of its velocity beyond the velocity tolerance open it, to close again
        // at once where it stands.
        if (leftByItsBase()) state.open();
      } else if (k && jsv(0) && state.root() == 1) {
        state.letGoOnAcceleration();
        // One that separates faster than the velocity tolerance (a point carried past a convex
        // edge onto the slope below), or has no contour left under it, leaves as it moves: the
        // projections that follow must not take its speed off its contour for a let-go at rest.
        if (updvrel) updateGeneralizedVelocities();
        if (isBeyondReach() || (vrel(0) > 0 && !fcl->isClosed(vrel(0), gdTol))) state.open();
      }
      if (getFrictionDirections() != 0 && frictionSV && jsv(k) && state.root() == 1) {
        if (state.sticksAtLimit()) {
          // At its limit, it slips on from where it is faster than a stick holds, at the velocity
          // it has, in the direction its solve found (which that velocity follows within the
          // share the push turned since), as a slip from rest: its friction follows its velocity
          // only once that turns away (updateStopVectorParameters). Followed at once, a slip of
          // 3e-8 m/s is stiff at mu g / |v|, and a stiff code's own error turned it.
          const double held = heldFriction();
          sayLagBehindLimitDirection(held);
          saySlipWithinVelocityError();
          state.slip();
          if (held > 0)
            for (int i = 0; i < slipDirection.size(); ++i) slipDirection(i) = -laT(i) / held;
          else
            setDirection(slipDirection, tangentialVelocity());
          state.startSlipFromRest();
        } else if (stickingSlipSpeed() > 0) {
          // Its base jumped under it: it slips at the velocity it has, before any projection
          // can take that velocity for a stick's drift.
          state.slip();
          setDirection(slipDirection, tangentialVelocity());
        } else {
          state.setStickingOnAcceleration(false);
          setDirection(slipDirection, evalgddT());
        }
      }
      break;
    }
    default:
      throwError("Internal error");
  }
}

// The contour frames' relative acceleration along the normal, as the solve of the system without
// this point's row gives it, and the kinematics' terms (the contact points moving on their
// contours, the normal turning), which it writes for a point with a normal row. Only rigid
// contours' frames give their accelerations (a flexible contour's frame does not).
bool SingleContact::tellsOpenGapAcceleration() const {
  return placedBy && isNormalForceLawSetValued() && dynamic_cast<RigidContour *>(contour[0]) &&
         dynamic_cast<RigidContour *>(contour[1]);
}

double SingleContact::openGapAcceleration() {
  if (!tellsOpenGapAcceleration()) return std::numeric_limits<double>::quiet_NaN();
  if (updDF) updateForceDirections();
  const Vec3 &a0 = cFrame[0]->evalAcceleration(), &a1 = cFrame[1]->evalAcceleration();
  double a = 0;
  for (int r = 0; r < 3; ++r) a += DF(r, 0) * (a1(r) - a0(r));
  openGapTerms.init(0);
  termsOfOpenGap = true;
  placedBy->updatewb(*this, placedAs);
  termsOfOpenGap = false;
  return a + openGapTerms(0);
}

// ---- Linear impact estimation ------------------------------------------------------------------

double SingleContact::normalVelocity() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  const Vec3 &v0 = cFrame[0]->evalVelocity(), &v1 = cFrame[1]->evalVelocity();
  double s = 0;
  for (int i = 0; i < 3; ++i) s += A(i, 0) * (v1(i) - v0(i));
  return s;
}

} // namespace Jorvak
