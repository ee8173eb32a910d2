#include "kernel/integrators/root_finding_integrator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <sstream>
#include <utility>

#include "kernel/core/constraint_rank.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/links/link.h"

namespace Jorvak {

namespace {

// The cubic on [0, 1] with the values f0, f1 and the slopes m0, m1 at its ends:
// ((A x + B) x + C) x + f0.
struct EndsCubic {
  EndsCubic(double f0_, double f1, double m0, double m1)
      : A(2 * f0_ + m0 - 2 * f1 + m1), B(-3 * f0_ - 2 * m0 + 3 * f1 - m1), C(m0), f0(f0_) {}
  double operator()(double x) const { return ((A * x + B) * x + C) * x + f0; }
  double slope(double x) const { return (3 * A * x + 2 * B) * x + C; }
  // Its turning points inside (0, 1), in order; returns their number.
  int turningPoints(double *at) const {
    const double a = 3 * A, b = 2 * B;
    double roots[2];
    int n = 0;
    if (std::fabs(a) <= 1e-12 * (std::fabs(b) + std::fabs(C))) {
      if (b != 0) roots[n++] = -C / b;
    } else {
      const double d = b * b - 4 * a * C;
      if (d >= 0) {
        const double q = -0.5 * (b + std::copysign(std::sqrt(d), b));
        if (q != 0) roots[n++] = C / q;
        roots[n++] = q / a;
      }
    }
    if (n == 2 && roots[1] < roots[0]) std::swap(roots[0], roots[1]);
    int inside = 0;
    for (int k = 0; k < n; ++k)
      if (roots[k] > 0 && roots[k] < 1) at[inside++] = roots[k];
    return inside;
  }
  double A, B, C, f0;
};

// Whether the cubic on [0, 1] with the values f0, f1 > 0 and the slopes m0, m1 at its ends
// comes down to zero or below inside.
bool cubicDipsToZero(double f0, double f1, double m0, double m1) {
  const EndsCubic p(f0, f1, m0, m1);
  double at[2];
  const int n = p.turningPoints(at);
  for (int k = 0; k < n; ++k)
    if (!(p(at[k]) > 0)) return true;
  return false;
}

// The first zero in [0, 1] of the cubic with the values f0 ≥ 0 > f1 and the slopes m0, m1 at
// its ends: on the first of its monotone pieces that ends below zero, by Newton steps kept
// inside the piece's bracket of the zero.
double cubicFirstZero(double f0, double f1, double m0, double m1) {
  const EndsCubic p(f0, f1, m0, m1);
  double ends[4] = {0, 1, 1, 1};
  const int n = p.turningPoints(ends + 1) + 2;
  ends[n - 1] = 1;
  int k = 1;
  while (k < n - 1 && !(p(ends[k]) < 0)) ++k;
  double lo = ends[k - 1], hi = ends[k];
  const double plo = p(lo), phi = p(hi);
  double x = plo - phi > 0 ? lo + (hi - lo) * plo / (plo - phi) : 0.5 * (lo + hi);
  for (int step = 0; step < 40 && hi - lo > 1e-15; ++step) {
    const double v = p(x);
    (v >= 0 ? lo : hi) = x;
    double next = x - v / p.slope(x);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - x) <= 1e-15) return next;
    x = next;
  }
  return x;
}

// Whether some entry of v exceeds tol in magnitude.
bool exceeds(const talvix::Vec &v, double tol) {
  for (int i = 0; i < v.size(); ++i)
    if (std::fabs(v.e(i)) > tol) return true;
  return false;
}

// Whether some position-level constraint of the closed constraints exceeds tol.
bool positionDriftExceeds(DynamicSystemSolver &s, double tol) {
  s.calcgSize(2);
  s.updategRef(s.getgParent());
  return exceeds(s.evalg(), tol);
}

// Likewise for the velocity-level constraints of level 3.
bool velocityDriftExceeds(DynamicSystemSolver &s, double tol) {
  s.calcgdSize(3);
  s.updategdRef(s.getgdParent());
  return exceeds(s.evalgd(), tol);
}

} // namespace

RootFindingIntegrator::RootFindingIntegrator() = default;

RootFindingIntegrator::~RootFindingIntegrator() = default;

void RootFindingIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  Integrator::initializeUsingXML(element);
  if (auto *e = child(element, "toleranceForPositionConstraints"))
    toleranceForPositionConstraints = finiteOrOffAt(e);
  if (auto *e = child(element, "toleranceForVelocityConstraints"))
    toleranceForVelocityConstraints = finiteOrOffAt(e);
  if (auto *e = child(element, "rootFindingAccuracy")) rootFindingAccuracy = finiteAtLeastZeroAt(e);
  if (auto *e = child(element, "plotOnRoot")) plotOnRoot = textOf<bool>(e);
}

void RootFindingIntegrator::checkSettings() const {
  Integrator::checkSettings();
  // Read from XML it is checked at its line; a negative one set in code would never end the
  // search for an event.
  refuseFirstFailure("", {settingAtLeast("rootFindingAccuracy", rootFindingAccuracy, 0)});
}

bool RootFindingIntegrator::signChangedWRTsvLast(const talvix::Vec &sv) const {
  for (int i = 0; i < sv.size(); ++i)
    if (svLast.e(i) * sv.e(i) < 0) return true;
  return false;
}

std::string RootFindingIntegrator::indexFormFailureCause(const Element **namedFirst) const {
  const std::string cause = dependentConstraints(namedFirst);
  if (!cause.empty() || !(approachLast < approachEntry / approachFall)) return cause;
  try {
    return sys().describeApproachToSingularPosition(namedFirst);
  } catch (const std::exception &) {
    return "";  // the failure itself is what the user must see
  }
}

IntegrationFailure RootFindingIntegrator::becauseOfIndexFormFailure(IntegrationFailure failure, bool indexForm) const {
  if (!indexForm) return failure;
  const Element *loop = nullptr;
  const std::string cause = indexFormFailureCause(&loop);
  failure.because(cause, loop);
  return failure;
}

void RootFindingIntegrator::startPlotGrid(double t) {
  plotIncrement = plotStepSize;
  plotGridStart = t;
  plotGridIndex = 1;
  nextPlotTime = plotTimeAfter(t, t + plotStepSize, gridRounding(t + plotStepSize));
  rootFound = false;
  approachEntry = approachLast = std::numeric_limits<double>::quiet_NaN();
  forgetLocatedEvent();
  restartLookingHere(true);
  lastClock = static_cast<double>(std::clock());
  status.start();
}

void RootFindingIntegrator::startLookingInsideSteps() {
  stopValuesTime = std::numeric_limits<double>::quiet_NaN();
  budgetSpentOn = -1;
  // The stop vectors a step looks at inside get their size here, not in the steps.
  for (talvix::Vec *v : {&svAtStepEnd, &rateAtStepEnd, &svAtStepStart, &rateAtStepStart, &slopeBeforeStep,
                          &slopeEarlier, &walkBefore, &walkSlope})
    *v <<= svLast;
  walkedValues.reserve(svLast.size());
  earlierStep = std::numeric_limits<double>::quiet_NaN();
  for (talvix::Vec &v : svInside) v <<= svLast;
  for (talvix::Vec &v : knownRateInside) v <<= svLast;
  for (talvix::Vec &v : rateAtSample) v <<= svLast;
  for (talvix::Vec &v : svRefined) v <<= svLast;
  for (talvix::Vec &v : rateRefined) v <<= svLast;
  for (talvix::Vec &v : knownRateRefined) v <<= svLast;
  for (int e = 0; e < 2; ++e) {
    bracketValue[e] <<= svLast;
    bracketRate[e] <<= svLast;
  }
  heldAtZero <<= talvix::VecInt(svLast.size());
}

void RootFindingIntegrator::takeStopVectorAfterEvent() {
  DynamicSystemSolver &s = sys();
  s.resetUpToDate();
  takeStopVector();
  stopValuesTime = std::numeric_limits<double>::quiet_NaN();
  svLastRestartTime = s.getTime();
}

void RootFindingIntegrator::takeStopVector() {
  DynamicSystemSolver &s = sys();
  svLast <<= s.evalsv();
  svLastRate <<= s.getsvRate();
  for (int i = 0, n = svLast.size(); i < n; ++i) {
    const double v = svLast.e(i), r = svLastRate.e(i);
    if (!std::isfinite(r) || r == 0) continue;
    // Where it heads away from zero within the accuracy it is on that side; a value that
    // heads for zero keeps its sign, so that its crossing is seen.
    if (v == 0 || (v < 0 && r > 0 && -v <= r * rootFindingAccuracy))
      svLast.e(i) = std::copysign(std::max(std::fabs(v), std::numeric_limits<double>::min()), r);
  }
}

void RootFindingIntegrator::restartLookingHere(bool runStart) {
  takeStopVector();
  startLookingInsideSteps();
  // A spent search is said once a run for each link, not again after each restart.
  if (runStart) {
    budgetWarned.clear();
    tellSystemItsPositionError();
  }
  svLastRestartTime = sys().getTime();
  runsFirstStep = runStart;
}

void ToleranceControlledIntegrator::tellSystemItsPositionError() {
  if (!aTol.size() || !rTol.size()) return;
  // The positions come first in the state, the velocities next; one entry holds for all.
  const int q = sys().getqSize(), u = sys().getuSize();
  auto largestOf = [](const talvix::Vec &tol, int from, int to) {
    if (tol.size() == 1) return tol.e(0);
    double largest = 0;
    for (int i = from; i < std::min(tol.size(), to); ++i) largest = std::max(largest, tol.e(i));
    return largest;
  };
  sys().warnOfGapsBelowCodeError(largestOf(aTol, 0, q), largestOf(rTol, 0, q));
  sys().noteVelocityErrorAllowed(largestOf(aTol, q, q + u), largestOf(rTol, q, q + u));
}

void RootFindingIntegrator::setFromDense(double x, const DenseOutput &dense) {
  system->setTime(x);
  dense(x, system->getState().begin());
}

const talvix::Vec &RootFindingIntegrator::stopVectorAt(double x, const DenseOutput &dense) {
  setFromDense(x, dense);
  system->resetUpToDate();
  return system->evalsv();
}

bool RootFindingIntegrator::mayReachZeroInside(double told, double t) const {
  const double h = t - told;
  for (int i = 0, n = svLast.size(); i < n; ++i) {
    const double side = svLast.e(i) > 0 ? 1 : svLast.e(i) < 0 ? -1 : 0;
    if (side == 0) continue;
    // The distance from zero on svLast's side at the step's ends. A value at zero (or not a
    // number) at an end is no sign change there and bounds nothing.
    const double f0 = side * svAtStepStart.e(i), f1 = side * svAtStepEnd.e(i);
    if (!(f0 > 0 && f1 > 0)) continue;
    const double r0 = side * rateAtStepStart.e(i), r1 = side * rateAtStepEnd.e(i);
    if (std::isfinite(r0) && std::isfinite(r1) && cubicDipsToZero(f0, f1, r0 * h, r1 * h)) return true;
    // Its directions at the ends do not rule a passage out: free flight is exact for the
    // codes, and one step may span an apex and a passage through a contour.
    double fastest = std::fabs(f1 - f0) / h;
    for (const double r : {r0, r1, slopeBeforeStep.e(i)})
      if (std::isfinite(r)) fastest = std::max(fastest, std::fabs(r));
    if (!(f0 + f1 > rateMargin * fastest * h)) return true;
  }
  return false;
}

bool RootFindingIntegrator::changedBeyondAccuracy(const Sample &p) const {
  for (int i = 0, n = svLast.size(); i < n; ++i)
    if (svLast.e(i) * p.sv->e(i) < 0 && std::fabs(p.sv->e(i)) > p.rate->e(i) * rootFindingAccuracy) return true;
  return false;
}

int RootFindingIntegrator::mayReachZeroBetween(const Sample &a, const Sample &b) const {
  const double h = b.x - a.x;
  for (int i = 0, n = svLast.size(); i < n; ++i) {
    const double side = svLast.e(i) > 0 ? 1 : svLast.e(i) < 0 ? -1 : 0;
    // A value at zero at a (or not a number) is no sign change: nothing to find. One whose sign
    // changed at b may have changed it and back before.
    const double fa = side * a.sv->e(i), fb = std::max(side * b.sv->e(i), 0.0);
    if (!(fa > 0)) continue;
    const double ra = side * a.known->e(i), rb = side * b.known->e(i);
    if (std::isfinite(ra) && std::isfinite(rb)) {
      if (!(fb > 0) || cubicDipsToZero(fa, fb, ra * h, rb * h) ||
          fa + fb <= rateMargin * std::max(std::fabs(ra), std::fabs(rb)) * h)
        return i;
      continue;
    }
    if (fa + fb <= rateMargin * std::max(a.rate->e(i), b.rate->e(i)) * h) return i;
  }
  return -1;
}

double RootFindingIntegrator::refineInterval(const Sample &a, const Sample &b, int depth, double resolution,
                                             const DenseOutput &dense) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const double m = a.x + 0.5 * (b.x - a.x);
  // Late in a long run a short step's interval may come down to adjacent times.
  if (depth >= refinementDepth || !(b.x - a.x > resolution) || !(m > a.x && m < b.x)) return none;
  const int entry = mayReachZeroBetween(a, b);
  if (entry < 0) return none;
  if (refinementsLeft <= 0) {
    if (budgetSpentOn < 0) budgetSpentOn = entry;
    return none;
  }
  --refinementsLeft;
  talvix::Vec &sv = svRefined[depth], &rate = rateRefined[depth];
  sv <<= stopVectorAt(m, dense);
  knownRateRefined[depth] <<= system->getsvRate();
  for (int i = 0, n = sv.size(); i < n; ++i)
    rate.e(i) = std::max(std::fabs(sv.e(i) - a.sv->e(i)), std::fabs(b.sv->e(i) - sv.e(i))) / (0.5 * (b.x - a.x));
  const Sample mid{m, &sv, &rate, &knownRateRefined[depth]};
  const double left = refineInterval(a, mid, depth + 1, resolution, dense);
  if (!std::isnan(left)) return left;
  if (changedBeyondAccuracy(mid)) return m;
  return refineInterval(mid, b, depth + 1, resolution, dense);
}

double RootFindingIntegrator::signChangeInsideStep(double told, double t, const DenseOutput &dense) {
  const double h = t - told;
  Sample samples[insideSamples + 2];
  samples[0] = {told, &svAtStepStart, &rateAtSample[0], &rateAtStepStart};
  // The first inside point with a sign changed ends the sampling; an earlier change may still
  // lie between the points before it.
  int last = insideSamples + 1;
  insideSamplesTaken = 0;
  for (int k = 1; k <= insideSamples; ++k) {
    const double x = told + k * h / (insideSamples + 1);
    svInside[k - 1] <<= stopVectorAt(x, dense);
    knownRateInside[k - 1] <<= system->getsvRate();
    insideSamplesTaken = k;
    samples[k] = {x, &svInside[k - 1], &rateAtSample[k], &knownRateInside[k - 1]};
    if (!signChangedWRTsvLast(svInside[k - 1])) continue;
    // The rate there by the slope from the point before, for the change's depth.
    for (int i = 0, n = svLast.size(); i < n; ++i)
      rateAtSample[k].e(i) = std::fabs(svInside[k - 1].e(i) - samples[k - 1].sv->e(i)) / (x - samples[k - 1].x);
    if (changedBeyondAccuracy(samples[k])) {
      last = k;
      break;
    }
  }
  if (last > insideSamples) samples[last] = {t, &svAtStepEnd, &rateAtSample[last], &rateAtStepEnd};
  // The bound of each rate at a sample: the steeper of the slopes to its neighbours, and at the
  // step's ends the rate there where it is known.
  const auto known = [](double r) { return std::isfinite(r) ? std::fabs(r) : 0.0; };
  for (int k = 0; k <= last; ++k) {
    talvix::Vec &rate = rateAtSample[k];
    for (int i = 0, n = svLast.size(); i < n; ++i) {
      double r = 0;
      if (k > 0) r = std::fabs(samples[k].sv->e(i) - samples[k - 1].sv->e(i)) / (samples[k].x - samples[k - 1].x);
      if (k < last)
        r = std::max(r, std::fabs(samples[k + 1].sv->e(i) - samples[k].sv->e(i)) / (samples[k + 1].x - samples[k].x));
      if (k == 0) r = std::max({r, known(rateAtStepStart.e(i)), known(slopeBeforeStep.e(i))});
      if (k == insideSamples + 1) r = std::max(r, known(rateAtStepEnd.e(i)));
      rate.e(i) = r;
    }
  }
  const double resolution = std::max(rootFindingAccuracy, 1e-6 * h);
  refinementsLeft = refinementBudget;
  budgetSpentOn = -1;
  for (int k = 1; k <= last; ++k) {
    const double found = refineInterval(samples[k - 1], samples[k], 0, resolution, dense);
    if (!std::isnan(found)) return found;
  }
  if (last <= insideSamples) return samples[last].x;
  if (budgetSpentOn >= 0) warnOfSpentBudget(told, t);
  return told;
}

double RootFindingIntegrator::signChangeWithinStep(double told, double t, const DenseOutput &dense,
                                                   const StepAction &backToEnd) {
  DynamicSystemSolver &s = *system;
  insideSamplesTaken = 0;
  // The last step ended here, in the same state: its end is this one's start.
  const bool startKnown = std::fabs(stopValuesTime - told) <= gridRounding(t);
  stopValuesTime = std::numeric_limits<double>::quiet_NaN();
  // A code's first call for a run or after an event may be for its start alone: the step from
  // there comes next.
  if (!(t - told > rootFindingAccuracy)) return told;
  const bool startIsRestart = told == svLastRestartTime, firstStep = startIsRestart && runsFirstStep;
  svLastRestartTime = std::numeric_limits<double>::quiet_NaN();
  runsFirstStep = false;
  const double h = t - told;
  for (int i = 0, n = svAtStepStart.size(); i < n; ++i)
    slopeBeforeStep.e(i) =
        startKnown ? (svAtStepEnd.e(i) - svAtStepStart.e(i)) / stepBefore : std::numeric_limits<double>::quiet_NaN();
  if (startKnown) {
    svAtStepStart <<= svAtStepEnd;
    rateAtStepStart <<= rateAtStepEnd;
  }
  svAtStepEnd <<= s.evalsv();
  rateAtStepEnd <<= s.getsvRate();
  bool moved = false;
  keepSolverStart();
  if (takeRatesAlongTheFlow(t, h, rateAtStepEnd)) moved = true;
  if (!startKnown) {
    // The code starts again from the state svLast was taken at, or after a projection from a
    // state whose stop vector is not known yet.
    if (startIsRestart) {
      svAtStepStart <<= svLast;
      rateAtStepStart <<= svLastRate;
    } else {
      svAtStepStart <<= stopVectorAt(told, dense);
      rateAtStepStart <<= s.getsvRate();
      moved = true;
    }
  }
  double changedAt = told;
  if (firstStep || mayReachZeroInside(told, t)) {
    changedAt = signChangeInsideStep(told, t, dense);
    moved = true;
  }
  if (!(changedAt > told)) {
    bool walked = false;
    changedAt = signChangeOnTimeScales(told, t, dense, walked);
    moved = moved || walked;
  }
  if (!(changedAt > told)) changedAt = heldAtZeroWithinStep(told, t);
  if (changedAt > told) {
    setFromDense(changedAt, dense);
    s.resetUpToDate();
    return changedAt;
  }
  if (moved) {
    // Back at the step's end, evaluated there: the rest of the step (and what the kinematics
    // keep of their last evaluation) sees it as without the search.
    backToEnd();
    restoreSolverStart();
    s.resetUpToDate();
    s.evalsv();
    restoreSolverStart();
  }
  stopValuesTime = t;
  stepBefore = h;
  return told;
}

double RootFindingIntegrator::timeScaleSpan(double f, double r, double c) {
  double span = std::numeric_limits<double>::infinity();
  if (std::isfinite(r) && r != 0) span = f / std::fabs(r);
  if (std::isfinite(c) && c != 0) span = std::min(span, std::sqrt(2 * f / std::fabs(c)));
  return span / 2;
}

double RootFindingIntegrator::signChangeOnTimeScales(double told, double t, const DenseOutput &dense,
                                                     bool &walked) {
  DynamicSystemSolver &s = *system;
  const double h = t - told;
  // The values to walk: those whose slopes over the two steps before (the earlier one where
  // the steps join) let this step pass them.
  const bool joined = std::isfinite(earlierStep) && std::fabs(told - stepBefore - earlierStepEnd) <= gridRounding(t);
  std::vector<int> &walk = walkedValues;
  walk.clear();
  // The rate at the start, from a short difference along the dense output (taken once, where a
  // value needs it).
  const double delta = 1e-3 * (stepBefore > 0 ? std::min(h, stepBefore) : h);
  bool aheadTaken = false;
  const auto rateAtStart = [&](int j) {
    if (!aheadTaken) walkAhead <<= stopVectorAt(told + delta, dense);
    aheadTaken = true;
    return (walkAhead.e(j) - svAtStepStart.e(j)) / delta;
  };
  for (const Link *l : s.getLinksWithStopVector())
    for (int i = 0; i < l->getsvSize(); ++i) {
      const int j = l->getsvInd() + i;
      if (!l->stopValueFollowsTime(i)) continue;
      const double side = svLast.e(j) > 0 ? 1 : svLast.e(j) < 0 ? -1 : 0;
      const double f = side * svAtStepStart.e(j), before = slopeBeforeStep.e(j);
      if (side == 0) continue;
      // No step before (the first after an event or a projection, or the run's): how the value
      // arrives is unknown, and the code's first step from there may span a turn of its force
      // and back (a load reversing while the state runs at constant speed). Its rate at the
      // start decides.
      if (!std::isfinite(before)) {
        const double rate = rateAtStart(j);
        if (f > std::fabs(rate) * rootFindingAccuracy && timeScaleSpan(f, rate, 0) < h) walk.push_back(j);
        continue;
      }
      // A value at zero within the search's accuracy (one that just switched) is the event's,
      // not one the step could pass.
      if (!(f > std::fabs(before) * rootFindingAccuracy)) continue;
      const double curvature =
          joined && j < slopeEarlier.size() ? (before - slopeEarlier.e(j)) / ((stepBefore + earlierStep) / 2) : 0;
      if (timeScaleSpan(f, before, curvature) < h) walk.push_back(j);
    }
  slopeEarlier <<= slopeBeforeStep;
  earlierStep = stepBefore;
  earlierStepEnd = told;
  walked = aheadTaken;
  if (walk.empty()) return told;
  walked = true;
  // The rate at the start, from a short difference along the dense output, and with the slope
  // over the step before the curvature there: the slope alone spans a value that turns.
  walkSlope <<= slopeBeforeStep;
  double span = h;
  for (const int j : walk) {
    const double side = svLast.e(j) > 0 ? 1 : -1;
    const double rate = rateAtStart(j);
    const double curvature = 2 * (rate - slopeBeforeStep.e(j)) / stepBefore;
    span = std::min(span, timeScaleSpan(side * svAtStepStart.e(j), rate, curvature));
    walkSlope.e(j) = rate;
  }
  walkBefore <<= svAtStepStart;
  span = std::max(span, h / walkLimit);
  double x = told;
  while (x + span < t) {
    const double next = x + span;
    const talvix::Vec &sv = stopVectorAt(next, dense);
    span = h;
    for (const int j : walk) {
      const double side = svLast.e(j) > 0 ? 1 : -1;
      const double slope = (sv.e(j) - walkBefore.e(j)) / (next - x);
      // Changed beyond what the search's accuracy in time resolves at its slope.
      if (side * sv.e(j) < 0 && std::fabs(sv.e(j)) > std::fabs(slope) * rootFindingAccuracy) return next;
      const double curvature = (slope - walkSlope.e(j)) / (next - x);
      span = std::min(span, timeScaleSpan(side * sv.e(j), slope, curvature));
      walkSlope.e(j) = slope;
    }
    walkBefore <<= sv;
    span = std::max(span, h / walkLimit);
    x = next;
  }
  return told;
}

bool RootFindingIntegrator::takeRatesAlongTheFlow(double t, double h, talvix::Vec &rate) {
  DynamicSystemSolver &s = *system;
  bool any = false;
  for (const Link *l : s.getLinksWithStopVector())
    for (int i = 0; i < l->getsvSize(); ++i)
      if (std::isnan(rate.e(l->getsvInd() + i)) && l->stopRateAlongTheFlow(i)) any = true;
  if (!any) return false;
  double *z = s.getState().begin();
  const int n = s.getzSize();
  flowStart.assign(z, z + n);
  // A span of the step's scale, not of the clock's: a late start looks as far ahead as an early
  // one. It stays well above the time's own resolution at t (the spacing of the doubles there),
  // else a force that follows the time would change by its rounding alone; and the state and
  // the time move by the same representable span.
  const double resolution = std::nextafter(std::fabs(t), std::numeric_limits<double>::infinity()) - std::fabs(t);
  const double ahead = t + std::max(std::sqrt(std::numeric_limits<double>::epsilon()) * h, 64 * resolution);
  const double delta = ahead - t;
  const talvix::Vec &zd = s.evalzd();
  for (int i = 0; i < n; ++i) z[i] = flowStart[i] + delta * zd.e(i);
  s.setTime(ahead);
  s.resetUpToDate();
  const talvix::Vec &svAhead = s.evalsv();
  for (const Link *l : s.getLinksWithStopVector())
    for (int i = 0; i < l->getsvSize(); ++i) {
      const int j = l->getsvInd() + i;
      if (std::isnan(rate.e(j)) && l->stopRateAlongTheFlow(i)) rate.e(j) = (svAhead.e(j) - svAtStepEnd.e(j)) / delta;
    }
  for (int i = 0; i < n; ++i) z[i] = flowStart[i];
  s.setTime(t);
  s.resetUpToDate();
  return true;
}

double RootFindingIntegrator::heldAtZeroWithinStep(double told, double t) {
  const double h = t - told;
  double at = t;
  bool held = false;
  for (int i = 0, n = svLast.size(); i < n; ++i) {
    heldAtZero.e(i) = 0;
    const double side = svLast.e(i) > 0 ? 1 : svLast.e(i) < 0 ? -1 : 0;
    const double f0 = side * svAtStepStart.e(i), f1 = side * svAtStepEnd.e(i);
    const double r0 = side * rateAtStepStart.e(i), r1 = side * rateAtStepEnd.e(i);
    // Where the rates' mean over the step takes it: a value the solution follows ends there
    // (exactly for a slip under a push linear in time), one held at zero far beyond zero.
    const double alongTheRates = f0 + 0.5 * (r0 + r1) * h;
    if (!(f0 > 0 && f1 > 0 && r0 < 0 && r1 < 0 && f1 + r1 * h <= 0 && alongTheRates + f1 <= 0)) continue;
    heldAtZero.e(i) = 1;
    held = true;
    at = std::min(at, told - f0 / r0);
  }
  return held ? std::max(at, std::nextafter(told, t)) : told;
}

void RootFindingIntegrator::warnOfSpentBudget(double told, double t) {
  const Link *link = nullptr;
  for (const Link *l : system->getLinksWithStopVector())
    if (budgetSpentOn >= l->getsvInd() && budgetSpentOn < l->getsvInd() + l->getsvSize()) link = l;
  budgetSpentOn = -1;
  if (std::find(budgetWarned.begin(), budgetWarned.end(), link) != budgetWarned.end()) return;
  budgetWarned.push_back(link);
  std::ostringstream text;
  text.precision(12);
  text << "The search for a change of sign inside the step from t = " << told << " to " << t << " spent its "
       << refinementBudget << " evaluations while a stop function of "
       << (link ? "\"" + link->getPath() + "\"" : std::string("the system"))
       << " could still reach zero there: a change of its sign may pass unseen (a smaller maximumStepSize "
          "bounds the steps; this is said once a run for each link).";
  msg(Warn) << text.str() << std::endl;
}

void RootFindingIntegrator::keepSolverStart() { solverStart <<= system->getlaParent(); }

void RootFindingIntegrator::restoreSolverStart() {
  talvix::Vec &la = system->getlaParent();
  if (la.size() != solverStart.size()) return;
  for (int i = 0; i < la.size(); ++i) la.e(i) = solverStart.e(i);
  system->savela();
}

double RootFindingIntegrator::signChangeWithinStepFromEnd(double told, double t, const DenseOutput &dense) {
  const double *z = system->getState().begin();
  stepEndState.assign(z, z + system->getzSize());
  const auto toEnd = [&] { setStepEnd(t, stepEndState.data()); };
  return signChangeWithinStep(told, t, dense, toEnd);
}

void RootFindingIntegrator::setStepEnd(double t, const double *y) {
  system->setTime(t);
  double *z = system->getState().begin();
  for (int i = 0, n = system->getzSize(); i < n; ++i) z[i] = y[i];
}

void RootFindingIntegrator::afterShift() {}

void RootFindingIntegrator::markStopFunctionsChangingSign() {
  DynamicSystemSolver &s = *system;
  const talvix::Vec &sv = s.evalsv();
  talvix::VecInt &jsv = s.getjsv();
  for (int i = 0; i < sv.size(); ++i) {
    jsv.e(i) = svLast.e(i) * sv.e(i) < 0 || (i < heldAtZero.size() && heldAtZero.e(i)) ? 1 : 0;
    if (i < heldAtZero.size()) heldAtZero.e(i) = 0;
  }
}

void RootFindingIntegrator::forgetLocatedEvent() {
  locatedStepStart = locatedStepEnd = std::numeric_limits<double>::quiet_NaN();
  locatedRoot = false;
}

double RootFindingIntegrator::gridRounding(double gridTime) {
  return 4 * std::numeric_limits<double>::epsilon() * std::abs(gridTime);
}

void RootFindingIntegrator::plotGridRow(double stepSize) {
  system->resetUpToDate();
  beforeGridRow(nextPlotTime);
  system->plot();
  const bool shown = status.due(nextPlotTime >= endTime);
  if (shown && msgAct(Status)) msg(Status) << "   t = " << nextPlotTime << ",\tdt = " << stepSize << std::flush;
  system->updateInternalState();
  if (shown) {
    const double c = static_cast<double>(std::clock());
    cpuTime += (c - lastClock) / 1000000;
    lastClock = c;
  }
  // Grid times are counted from the start, not summed: a sum of 0.01 steps overshoots 1 and
  // would lose the row at the end time.
  const double gridTime = plotGridStart + ++plotGridIndex * plotIncrement;
  nextPlotTime = plotTimeAfter(nextPlotTime, gridTime, gridRounding(gridTime));
}

void RootFindingIntegrator::plotRowsAt(double t) {
  while (t >= nextPlotTime - gridRounding(nextPlotTime) && nextPlotTime <= plotGridLimit) {
    system->setTime(nextPlotTime);
    plotGridRow(0);
  }
  system->setTime(t);
  system->resetUpToDate();
}

bool RootFindingIntegrator::gridRowPastTheEvent(double gridTime, double rootTime) {
  if (!(gridTime < rootTime && gridTime > rootTime - rootFindingAccuracy - gridRounding(rootTime))) return false;
  system->resetUpToDate();
  stopVectorOffTheEvent = true;
  return signChangedWRTsvLast(system->evalsv());
}

void RootFindingIntegrator::stopVectorAtTheEvent() {
  if (!stopVectorOffTheEvent) return;
  stopVectorOffTheEvent = false;
  system->resetUpToDate();
  system->evalsv();
}

bool RootFindingIntegrator::carryTo(double tStop) {
  DynamicSystemSolver &s = *system;
  if (!(s.getTime() < tStop)) return false;
  const double gap = tStop - s.getTime();
  s.resetUpToDate();
  const talvix::Vec &zd = s.evalzd();
  double *z = s.getState().begin();
  for (int i = 0, n = s.getzSize(); i < n; ++i) z[i] = z[i] + gap * zd.e(i);
  s.setTime(tStop);
  s.resetUpToDate();
  return true;
}

void RootFindingIntegrator::endRunAtEndTime() {
  if (std::isinf(nextPlotTime)) return;
  if (carryTo(endTime)) plotRowsAt(endTime);
}

void RootFindingIntegrator::keepBracketEnd(int end, const talvix::Vec &sv, const talvix::Vec &rate) {
  bracketValue[end] <<= sv;
  bracketRate[end] <<= rate;
  bracketScaled[end] = false;
}

double RootFindingIntegrator::earliestCrossingEstimate(double a, double b) const {
  const double w = b - a;
  double earliest = 1;
  bool any = false;
  for (int i = 0, n = svLast.size(); i < n; ++i) {
    const double side = svLast.e(i) > 0 ? 1 : svLast.e(i) < 0 ? -1 : 0;
    const double fa = side * bracketValue[0].e(i), fb = side * bracketValue[1].e(i);
    if (!(fa >= 0 && fb < 0)) continue;
    const double ra = side * bracketRate[0].e(i), rb = side * bracketRate[1].e(i);
    const bool cubic = !bracketScaled[0] && !bracketScaled[1] && std::isfinite(ra) && std::isfinite(rb);
    const double s = cubic ? cubicFirstZero(fa, fb, ra * w, rb * w) : fa / (fa - fb);
    if (s >= 0 && s <= earliest) {
      earliest = s;
      any = true;
    }
  }
  return any ? a + earliest * w : a + 0.5 * w;
}

double RootFindingIntegrator::narrowToSignChange(double a, double b, double from, double to, const DenseOutput &dense,
                                                 double &stateTime) {
  DynamicSystemSolver &s = *system;
  // The halving grid of [a, b]: the widths the halving from b would take, down to the first no
  // wider than the accuracy, and no finer than the times next to b (a width that no longer
  // moves b would only add grid times that fall together; with the accuracy 0 or below the
  // rounding of late times, the grid ends there).
  double width[63];
  width[0] = b - a;
  int depth = 0;
  while (depth < 62 && width[depth] > rootFindingAccuracy && b - 0.5 * width[depth] < b) {
    width[depth + 1] = 0.5 * width[depth];
    ++depth;
  }
  const std::uint64_t points = std::uint64_t(1) << depth;
  // The grid's j-th time, j = 0 at a (which the halving never tries): taken from b by the same
  // subtractions as the halving, to the bit.
  const auto at = [&](std::uint64_t j) {
    if (j == 0) return a;
    const std::uint64_t back = points - j;
    double x = b;
    for (int d = 1; d <= depth; ++d)
      if ((back >> (depth - d)) & 1) x -= width[d];
    return x;
  };
  // The first grid point at or after x.
  const auto after = [&](double x, std::uint64_t lo, std::uint64_t hi) {
    const double steps = std::ceil((x - a) / width[depth]);
    std::uint64_t j = !(steps > double(lo)) ? lo : !(steps < double(hi)) ? hi : std::uint64_t(steps);
    while (j > lo && at(j - 1) >= x) --j;
    while (j < hi && at(j) < x) ++j;
    return j;
  };
  // The grid times at or before from have not changed sign, those at or after to have (where
  // a stop function changes its sign once within [a, b], as it does but in a contour's
  // folds): the bracket's ends, tried before the last one is taken.
  std::uint64_t hi = after(to, 0, points), lo = after(from, 0, points);
  if (at(lo) > from) --lo;
  double ta = from, tb = to;
  int lastMoved = -1; // the end the last try moved: 0 the start, 1 the end
  int triesSinceHalving = 0;
  std::uint64_t spanBeforeTries = hi - lo;
  bool halve = false;
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    std::uint64_t j = halve ? mid : after(earliestCrossingEstimate(ta, tb), lo + 1, hi - 1);
    double x = at(j);
    if (!(x > ta && x < tb)) {
      j = mid;
      x = at(j);
    }
    // Grid times that rounding has merged with an end: adjacent times.
    if (!(x > ta && x < tb)) break;
    const talvix::Vec &sv = stopVectorAt(x, dense);
    stateTime = x;
    const int moved = signChangedWRTsvLast(sv) ? 1 : 0;
    (moved ? hi : lo) = j;
    (moved ? tb : ta) = x;
    keepBracketEnd(moved, sv, s.getsvRate());
    // An end kept a second time in a row weighs half as much (and its rates no longer match
    // its values): the next estimate moves towards it, so that it is replaced in turn.
    if (moved == lastMoved) {
      talvix::Vec &kept = bracketValue[1 - moved];
      for (int i = 0, n = kept.size(); i < n; ++i) kept.e(i) *= 0.5;
      bracketScaled[1 - moved] = true;
    }
    lastMoved = moved;
    // Three tries that have not halved the bracket between them are followed by a halving
    // (the third is the one the Illinois rule moves to the end kept twice).
    if (halve) {
      halve = false;
      triesSinceHalving = 0;
      spanBeforeTries = hi - lo;
    } else if (++triesSinceHalving == 3) {
      halve = 2 * (hi - lo) > spanBeforeTries;
      triesSinceHalving = 0;
      spanBeforeTries = hi - lo;
    }
  }
  if (tb == at(hi) || hi == lo) return tb;
  // The last bracket's end was not tried: it is taken where it has changed sign (else the
  // sign changed back within the grid's last width, and the change tried is kept).
  const double x = at(hi);
  const talvix::Vec &sv = stopVectorAt(x, dense);
  stateTime = x;
  return signChangedWRTsvLast(sv) ? x : tb;
}

double RootFindingIntegrator::locateEvent(double told, double t, double changedAt, bool shownAtEnd,
                                          const DenseOutput &dense) {
  DynamicSystemSolver &s = *system;
  double stateTime = changedAt, rootTime = changedAt;
  // What is known already of the stop vector at the step's start and at the change.
  bool startKnown = false, endKnown = false;
  if (!shownAtEnd) {
    keepBracketEnd(0, svAtStepStart, rateAtStepStart);
    startKnown = true;
  } else {
    keepBracketEnd(1, s.evalsv(), s.getsvRate());
    endKnown = true;
    if (std::fabs(stopValuesTime - told) <= gridRounding(t)) {
      keepBracketEnd(0, svAtStepEnd, rateAtStepEnd);
      startKnown = true;
    } else if (told == svLastRestartTime) {
      keepBracketEnd(0, svLast, svLastRate);
      startKnown = true;
    }
    stopValuesTime = std::numeric_limits<double>::quiet_NaN();
    svLastRestartTime = std::numeric_limits<double>::quiet_NaN();
  }
  // A stop function whose sign changes more than once within the step (a gap that is wrong
  // deep inside a contour) shows an earlier change at the step's inside points before the one
  // found: the first of them with a sign changed ends the bracket, the one before it starts
  // it. The look inside the step, where it found the change, has taken the stop vector at the
  // first of them already.
  double from = told, to = changedAt;
  const int taken = shownAtEnd ? 0 : insideSamplesTaken;
  for (int k = 1; t - told > rootFindingAccuracy && k <= insideSamples; ++k) {
    const double x = told + k * (t - told) / (insideSamples + 1);
    if (!(x < changedAt - rootFindingAccuracy)) break;
    if (k > taken) stateTime = x;
    const talvix::Vec &sv = k <= taken ? svInside[k - 1] : stopVectorAt(x, dense);
    const talvix::Vec &rate = k <= taken ? knownRateInside[k - 1] : s.getsvRate();
    const bool changed = signChangedWRTsvLast(sv);
    keepBracketEnd(changed ? 1 : 0, sv, rate);
    (changed ? endKnown : startKnown) = true;
    if (changed) {
      to = x;
      break;
    }
    from = x;
  }
  if (changedAt - told > rootFindingAccuracy) {
    if (!startKnown) {
      keepBracketEnd(0, stopVectorAt(from, dense), s.getsvRate());
      stateTime = from;
    }
    if (!endKnown) {
      if (stateTime != to) setFromDense(to, dense);
      stateTime = to;
      s.resetUpToDate();
      keepBracketEnd(1, s.evalsv(), s.getsvRate());
    }
    rootTime = narrowToSignChange(told, changedAt, from, to, dense, stateTime);
  }
  if (stateTime != rootTime) setFromDense(rootTime, dense);
  s.resetUpToDate();
  return rootTime;
}

bool RootFindingIntegrator::acceptedStep(double told, double t, const double *y, const DenseOutput &dense,
                                         bool systemAtT, double partEnd) {
  trialRefusals.forget();
  projectionOnly = false;
  DynamicSystemSolver &s = *system;
  double stateTime = systemAtT ? t : -1, rootTime = t;
  bool interrupt = false;
  const bool partBeforeEnd = partEnd < t;
  // A row of an earlier part counts for this step only (a step left unfinished does not).
  if (earlierPartsStep != told) earlierPartsRow = -1;

  if (s.getsvSize() != 0) {
    setStepEnd(t, y);
    stateTime = t;
    s.resetUpToDate();
    if (locatedStepStart == told && locatedStepEnd == t) {
      // A later part of a step whose event an earlier part located: it lies where it was found.
      rootFound = locatedRoot;
      rootTime = locatedRootTime;
      if (rootFound && !(partBeforeEnd && rootTime > partEnd)) {
        setFromDense(rootTime, dense);
        stateTime = rootTime;
        s.resetUpToDate();
        markStopFunctionsChangingSign();
      }
    } else {
      // The look inside the step counts the inside points it takes (none where it looks not).
      insideSamplesTaken = 0;
      rootFound = signChangedWRTsvLast(s.evalsv());
      const bool shownAtEnd = rootFound;
      double changedAt = t;
      if (!rootFound) {
        const auto toEnd = [&] { setStepEnd(t, y); };
        changedAt = signChangeWithinStep(told, t, dense, toEnd);
        rootFound = changedAt > told;
      }
      if (rootFound) {
        rootTime = stateTime = locateEvent(told, t, changedAt, shownAtEnd, dense);
        markStopFunctionsChangingSign();
      }
      if (partBeforeEnd) {
        locatedStepStart = told;
        locatedStepEnd = t;
        locatedRoot = rootFound;
        locatedRootTime = rootTime;
      }
    }
  }

  // An event past the end of this part is the next part's, where it was located.
  if (partBeforeEnd && rootFound && rootTime > partEnd) rootFound = false;
  // The step ends here, or its event is handled: the next step locates its own.
  if (!partBeforeEnd || rootFound) forgetLocatedEvent();
  const double rowsUpTo = partBeforeEnd && !rootFound ? partEnd : rootTime;
  double lastRow = -1;
  bool rowAfterShift = false;
  // Near a singular position of closed constraints the drift a state carries off them turns the
  // motion along the direction that vanishes by the drift over the vanishing pivot, which the
  // passage's projection of a step's end takes back: the rows of a step whose solves came within
  // ConstraintRank::approachBound of it, where that turn outgrows a code's error, are projected
  // onto the constraints as such an end is, to the rounding (the orthogonal Bricard linkage closed
  // by four rows under RADAU5 at 1e-11 plotted the last row before the end of the step that left a
  // passage 7.7e-9 rad off the rows beside it). Off its branch along the vanishing direction by d,
  // a row misses the loop by d times the vanishing pivot only, within the projection's tolerance:
  // projected to that tolerance alone, the linkage's row at its passage stood 2.1e-10 rad off
  // under DOPRI5 at 1e-13, and so did the row in the step that left the passage under RADAU5 at
  // 1e-12, whose end the projection moved by as much. The forms whose forces are their own
  // unknowns plot those. Rows only: the code goes on from its own state.
  // Such a row is taken to the rounding whatever its gap shows, as the step ends of the
  // approach's decades are: its drift d along the vanishing direction opens the gap by d times
  // the vanishing pivot only, at the rounding of the gap's evaluation a few steps before the
  // passage already, and its velocities, projected at positions left off along it, turn by d over
  // the pivot (the isosceles slider crank under RADAU5 at 1e-10: its row 4e-4 rad past a passage
  // 2.4e-8 rad/s off its branch, 5.6e-8 J off the energy of the rows beside it, where its dense
  // output missed the branch by 3.5e-9 and its step's ends by 3e-9; see
  // roundingShareOfGapTolerance).
  const bool nearPassage = t > told && !constraintForcesAreUnknowns() && s.solvesCameNearSingularPosition() &&
                           s.smallestPivotNearPassage() < ConstraintRank::approachBound;
  // A redundant loop's closure is held at the step ends to ten times the code's error, or to its
  // links' own tolerance where that is looser (see hasDependentRows), which keeps the projections
  // from coming at every step of a tight tolerance: there its rows, which no step goes on from,
  // are projected where it drifted past the code's error, so that they do not show the drift the
  // steps gather up to the one whose end is projected (the linkage closed by its five rows under
  // LSODE at 1e-11 plotted rows 1.1e-8 rad apart across such an end, 550 times the tolerance).
  // Where the floor is the code's error the rows keep the run's drift: held to less, they put the
  // energy, by the potential of the drift they took away, up to 1.7 times as far off its start
  // (the five rows under DOPRI5 at 1e-8); held to that floor instead, a row projected beside rows
  // that were not stood 46 times the tolerance off them (RADAU5 at 1e-11).
  const double rowClosureFloor = !nearPassage && t > told && !constraintForcesAreUnknowns() &&
                                         toleranceForPositionConstraints < 0 && s.hasDependentRows()
                                     ? heldLoopClosureFloor()
                                     : 0;
  double rowClosureError = HUGE_VAL;
  if (rowClosureFloor > 0)
    for (int i = 0; i < s.getqSize(); ++i) rowClosureError = std::min(rowClosureError, positionErrorAllowed(i, 0));
  // A grid time within rounding of the step's end belongs to this step (the end time itself).
  while (gridRowBy(rowsUpTo)) {
    if (stateTime != nextPlotTime) {
      setFromDense(nextPlotTime, dense);
      stateTime = nextPlotTime;
    }
    if (rootFound && gridRowPastTheEvent(nextPlotTime, rootTime)) {
      rowAfterShift = true;
      break;
    }
    lastRow = nextPlotTime;
    // The row's own state (DenseOutput::row) is set again for whatever follows it.
    if (dense.row(nextPlotTime, s.getState().begin())) stateTime = -1;
    if (nearPassage || rowClosureError < HUGE_VAL) {
      s.resetUpToDate();
      if (nearPassage || s.closureDriftedInLinksLooserThan(rowClosureFloor, rowClosureError)) {
        s.projectRowOntoConstraints(nearPassage);
        stateTime = -1;
      }
    }
    plotGridRow(t - told);
  }

  if (partBeforeEnd && !rootFound) {
    // The rest of the step, its drift check included, is the next part's. The system is left
    // at the part's end; the step's last row so far is where a whole step leaves it.
    if (lastRow >= 0) earlierPartsRow = lastRow;
    earlierPartsStep = told;
    if (stateTime != partEnd) setFromDense(partEnd, dense);
    s.resetUpToDate();
    stopOnExitRequest(partEnd);
    return false;
  }
  if (lastRow < 0 && earlierPartsRow >= 0 && !rootFound) {
    setFromDense(earlierPartsRow, dense);
    stateTime = earlierPartsRow;
  }
  earlierPartsRow = -1;

  if (rootFound) {
    if (stateTime != rootTime) setFromDense(rootTime, dense);
    stopVectorAtTheEvent();
    if (plotOnRoot) {
      s.resetUpToDate();
      s.plot();
    }
    s.resetUpToDate();
    s.shift();
    afterShift();
    if (rowAfterShift) plotRowsAt(rootTime);
    if (plotOnRoot) {
      s.resetUpToDate();
      s.plot();
    }
    interrupt = true;
  } else {
    bool projected = false, atStepEnd = false;
    // The state at the step's end, brought once for every look at it below.
    const auto bringToStepEnd = [&] {
      if (atStepEnd) return;
      setStepEnd(t, y);
      s.resetUpToDate();
      atStepEnd = true;
    };
    // Where the step entered or left the neighbourhood of a singular position of the
    // constraints, the drift is taken away: kept, it would turn the motion onto the other
    // branch there (see solveAcrossPassage). A restart's call at its start is no step.
    bool rowsWorn = false;
    if (t > told && constraintForcesAreUnknowns()) {
      bringToStepEnd();
      s.noteSingularPositionOfState();
      const double measure = s.singularPositionMeasure();
      if (measure < ConstraintRank::nearBound) {
        if (std::isnan(approachEntry)) approachEntry = measure;
        approachLast = measure;
      } else {
        approachEntry = approachLast = std::numeric_limits<double>::quiet_NaN();
      }
      if (s.approachingPassage()) stepEndedNearPassage(t);
      // A redundant loop's rows held at zero force that turned into the ones to keep: the code
      // starts again from here, projected, choosing anew. Off the loop by the drift, a row left
      // out has a gap velocity of the drift's order, which its equation, taken up, would jump.
      rowsWorn = s.dependentRowsWorn();
    }
    // Read before the look below takes it.
    const double pivotNearPassage = s.smallestPivotNearPassage();
    // The ODE form's step that ended in another decade of a passage's approach is projected
    // too, to the rounding (see ConstraintRank::approachBound); an index form's own forces take
    // no such step. A code that starts again at its first order after a projection
    // (restartsAtItsStep false) takes only one of them, the step that went past the passage's
    // lowest pivot: the drift its steps gathered on the way in sets the loop's velocity off its branch
    // along the vanishing row, and the closure opens from there on at that rate until the step
    // that leaves the singular position's neighbourhood, whose projection then moves the
    // positions, and the energy, by all that opened (the orthogonal Bricard linkage closed by
    // four rows lost 1e-3 J so under LSODE).
    const bool decadeProjected = s.passageApproachStepEnded() && !constraintForcesAreUnknowns();
    const bool approaching = decadeProjected && (restartsAtItsStep() || s.passageTurnedBack());
    const bool passage = t > told && (s.enteredOrLeftSingularPosition() || approaching);
    // A redundant loop's closure is kept to its links' own tolerance (see hasDependentRows), as
    // is every closure under a code whose drift outgrows its tolerance (driftOutgrowsTolerance).
    bool dependentDrift = false;
    // Not at the step past the end time: no step goes on from it, and the run ends at the state
    // of its last row, which a look at the step's end would move.
    const bool heldClosure = driftOutgrowsTolerance() && !constraintForcesAreUnknowns() && t < endTime;
    if (toleranceForPositionConstraints < 0 && t > told && (heldClosure || s.hasDependentRows())) {
      bringToStepEnd();
      // A redundant loop keeps its own floor: held to the code's error, its rows that turn with
      // the state were projected at most steps (two parallel cranks under LSODE at 1e-10 ended
      // 1.4e-5 m off after 20 s, past the 1e-5 they keep so).
      if (s.hasDependentRows())
        dependentDrift = s.closedGapsDrifted(heldLoopClosureFloor());
      else
        dependentDrift = closureOutgrewError(pivotNearPassage);
    }
    if (toleranceForPositionConstraints >= 0 || passage || dependentDrift || rowsWorn) {
      bringToStepEnd();
      if (passage || dependentDrift || rowsWorn || positionDriftExceeds(s, toleranceForPositionConstraints)) {
        // A loop with dependent rows is projected with W anew at each iteration: the residual the
        // first one leaves lies along the dependent direction of the W it started from, where a
        // simplified Newton method stalls; so is a closure held to a code's error, which a
        // simplified method left at 1e-10 after its iterations on a crank at 1e-6.
        s.projectGeneralizedPositions(3, passage || dependentDrift || rowsWorn || s.hasDependentRows(), approaching);
        if (driftOutgrowsTolerance()) s.keepPassageWindowWide();
        s.projectGeneralizedVelocities(3);
        interrupt = projected = true;
      }
    }
    // Never after a projection: the step's end would be brought back over the projected state.
    const bool velocityCheck = !projected && (velocityCheckAfterPositionCheck || toleranceForPositionConstraints < 0);
    if (velocityCheck && toleranceForVelocityConstraints >= 0) {
      bringToStepEnd();
      if (velocityDriftExceeds(s, toleranceForVelocityConstraints)) {
        s.projectGeneralizedVelocities(3);
        interrupt = true;
      }
    }
    // Near a passage, what the accepted state's forces give is what the window keeps along the
    // direction that vanishes (see ConstraintRank::heldAcceleration).
    if (t > told && !constraintForcesAreUnknowns() && s.lastStepNearSingularPosition()) {
      bringToStepEnd();
      s.holdPassageForceOfState(takesHeldPassageWorkOut());
    }
    projectionOnly = interrupt;
    if (s.updateStopVectorParameters() && carriesJacobian()) {
      interrupt = true;
      projectionOnly = false;
    }
  }
  // The state changed: the next step's start is no longer where this one ended.
  if (interrupt) stopValuesTime = std::numeric_limits<double>::quiet_NaN();
  s.updateInternalState();
  stopOnExitRequest(rootTime);
  return interrupt;
}

bool ToleranceControlledIntegrator::historyFitsProjection(const double *before, const double *after, int n) const {
  const auto entry = [](const talvix::Vec &v, int i) { return v.size() == 0 ? 0. : v.e(i < v.size() ? i : 0); };
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(after[i] - before[i]) <= historyFitsErrors * (entry(aTol, i) + entry(rTol, i) * std::fabs(before[i]))))
      return false;
  return true;
}

bool RootFindingIntegrator::closureOutgrewErrorOfForm(bool indexForm, double pivotNearPassage) {
  if (!indexForm) return closureOutgrewError(pivotNearPassage);
  DynamicSystemSolver &s = *system;
  if (s.lastStepNearSingularPosition() || s.singularPositionMeasure() < ConstraintRank::nearBound) return false;
  return s.closedGapsDrifted(heldLoopClosureFloor());
}

double RootFindingIntegrator::largestPositionErrorAllowed() const {
  const DynamicSystemSolver &s = *system;
  double allowed = 0;
  for (int i = 0; i < s.getqSize(); ++i) allowed = std::max(allowed, positionErrorAllowed(i, s.getq().e(i)));
  return allowed;
}

bool RootFindingIntegrator::closureOutgrewError(double pivotNearPassage) {
  // Near a passage the drift c turns the motion by about c over the squared pivot: the closure
  // is held so that the turn stays what it is at the neighbourhood's edge. Not within the
  // passage, where a projection could move the state back along its motion.
  // The gaps are coordinates at zero: the error the code allows them is its absolute part,
  // the smallest the positions are given, never the relative part of a coordinate far from
  // zero (a crank's angle of 5 rad beside gaps of a loop in millimetres).
  if (pivotNearPassage < ConstraintRank::passageBound) return false;
  const DynamicSystemSolver &s = *system;
  double allowed = HUGE_VAL;
  for (int i = 0; i < s.getqSize(); ++i) allowed = std::min(allowed, positionErrorAllowed(i, 0));
  if (!(allowed < HUGE_VAL)) return false;
  const double nearness = std::min(1.0, pivotNearPassage / ConstraintRank::nearBound);
  return system->closureDrifted(allowed * nearness);
}

} // namespace Jorvak
