// The sub-step paths, the error test with the step-size control and the step loop of the
// step-size-controlled time stepping.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"
#include "kernel/integrators/time_stepping_support.h"
#include "kernel/utils/stopwatch.h"

using namespace talvix;

namespace Jorvak {

// What an observed sub-step records: its impact-solver iterations, its impulses over the
// sub-step size, its link status (each when given).
struct TimeSteppingSSCIntegrator::Observation {
  int *iter;
  Vec *la;
  VecInt *status;
};

namespace {

// The references that run each path in one configuration (-1: not computed).
struct Plan {
  int half{-1}, thirdFirst{-1}, thirdSecond{-1}, quarter{-1}, sixth{-1}, midHalf{-1};
  bool secondHalfCheck{false};
};

Plan planOf(TimeSteppingSSCIntegrator::Method method, int order, bool control) {
  Plan p;
  if (method == TimeSteppingSSCIntegrator::extrapolation && control) {
    if (order == 1)
      p.half = 1;
    else if (order == 2) {
      p.half = 0;
      p.quarter = 1;
      p.midHalf = 0;
      p.secondHalfCheck = true;
    } else {
      p.half = p.thirdFirst = 0;
      p.quarter = p.midHalf = 1;
      p.sixth = 2;
      p.secondHalfCheck = true;
    }
  } else if (method == TimeSteppingSSCIntegrator::extrapolation) {
    if (order == 2)
      p.half = 1;
    else if (order == 3) {
      p.half = 0;
      p.thirdSecond = 1;
    } else if (order == 4) {
      p.half = 0;
      p.quarter = 1;
      p.sixth = 2;
    }
  } else {
    if (order <= 1)
      p.half = 1;
    else {
      p.half = 0;
      p.quarter = 1;
      p.secondHalfCheck = true;
      if (order >= 3) p.sixth = 2;
      if (order >= 4) p.thirdFirst = 0;
    }
  }
  return p;
}

// Whether the statuses of consecutive sub-steps [first, last] of a path change, starting
// from before; stops at the first change.
bool anyChange(const VecInt &before, const VecInt *steps, int first, int last) {
  const VecInt *previous = &before;
  for (int k = first; k <= last; ++k) {
    if (TimeSteppingSSCIntegrator::changedLinkStatus(steps[k], *previous)) return true;
    previous = &steps[k];
  }
  return false;
}

} // namespace

bool TimeSteppingSSCIntegrator::changedLinkStatus(const VecInt &dLS, const VecInt &dLSOld, int skip) {
  if (dLS.rows() != dLSOld.rows() || dLS.cols() != dLSOld.cols()) return true;
  for (int i = 0; i < dLS.size(); ++i)
    if (i != skip && dLS.e(i) != dLSOld.e(i)) return true;
  return false;
}

void TimeSteppingSSCIntegrator::subStep(DynamicSystemSolver &S, double ts, double tEnd, double h,
                                        const Observation *observation) {
  S.setTime(ts);
  // The impact solver starts from the impulses it found last; those were of the sub-step size
  // of the path before (a whole step after a sixth of it), so they are scaled to this one's.
  const double before = S.getStepSize();
  if (before > 0 && before != h) S.scaleSavedLa(h / before);
  S.setStepSize(h);
  Vec &q = S.getq();
  const Vec &dq = S.evaldq();
  for (int i = 0; i < q.size(); ++i) q.e(i) += dq.e(i);
  S.setTime(tEnd);
  S.resetUpToDate();
  S.checkActive(1);
  // A contact that opened within this sub-step (closed at its start, open at this decision) and
  // that the sub-step's velocities take back within its gap tolerance in one more sub-step is
  // closed again and the velocities taken afresh: positions moved at the start velocities drift
  // off a contour that slows away (a platform's a·h²/2 a sub-step, about the gap tolerance at the
  // largest steps), and one sub-step open would carry none of the load there and the next one
  // twice of it.
  const bool watched = TimeStepping::watchContactsJustOpened(S);
  if (S.gActiveChanged()) resize(S);
  Vec &u = S.getu();
  if (watched) {
    TimeStepping::scaled(velocitiesBeforeWatch, u, 1);
    TimeStepping::scaled(impulsesBeforeWatch, S.getLaParent(), 1);
  }
  addVelocityIncrement(S, h);
  while (watched && TimeStepping::closeContactsHeadingBackIn(S, h)) {
    TimeStepping::copyInto(u, velocitiesBeforeWatch);
    TimeStepping::copyInto(S.getLaParent(), impulsesBeforeWatch);
    S.resetUpToDate();
    if (S.gActiveChanged()) resize(S);
    addVelocityIncrement(S, h);
  }
  Vec &x = S.getx();
  const Vec &dx = S.evaldx();
  for (int i = 0; i < x.size(); ++i) x.e(i) += dx.e(i);
  if (S.getIterI() >= maxIter) impactSolveGaveUp = true;
  if (observation) {
    if (observation->iter) *observation->iter = S.getIterI();
    if (observation->la) TimeStepping::scaled(*observation->la, S.getLa(false), 1 / h);
    if (observation->status) S.getLinkStatus(*observation->status);
  }
  S.resetUpToDate();
}

void TimeSteppingSSCIntegrator::addVelocityIncrement(DynamicSystemSolver &S, double h) {
  TimeStepping::predictImpactRightHandSide(S, h, work, TimeStepping::GapRates::ofClosedAgain);
  Vec &u = S.getu();
  const Vec &du = S.evaldu();
  for (int i = 0; i < u.size(); ++i) u.e(i) += du.e(i);
}

void TimeSteppingSSCIntegrator::path(int r, const Vec &start, double ts, double h, int n, bool endsInterval, Vec &out,
                                     const Observation *observations) {
  DynamicSystemSolver &S = *refs[r];
  S.setState(start);
  for (int k = 0; k < n; ++k) {
    const double t0 = ts + k * h;
    const double t1 = endsInterval && k == n - 1 ? t + dt : t0 + h;
    subStep(S, t0, t1, h, observations ? &observations[k] : nullptr);
  }
  evaluations[r] += n;
  const Vec &z = S.getState();
  for (int i = 0; i < zSize; ++i) out.e(i) = z.e(i);
}

void TimeSteppingSSCIntegrator::computePaths() {
  const Plan p = planOf(runMethod, runOrder, stepSizeControl);
  const Observation full[] = {{&itFull, &laFull, &stFull}};
  const Observation half[] = {{&itHalf[0], &laHalf, &stHalf[0]}, {&itHalf[1], &laHalfSecond, &stHalf[1]}};
  const Observation quarter[] = {{&itQuarter[0], nullptr, &stQuarter[0]},
                                 {&itQuarter[1], nullptr, &stQuarter[1]},
                                 {&itQuarter[2], nullptr, &stQuarter[2]},
                                 {&itQuarter[3], nullptr, &stQuarter[3]}};
  const Observation sixth[] = {{nullptr, nullptr, &stSixth[0]}, {nullptr, nullptr, &stSixth[1]},
                               {nullptr, nullptr, &stSixth[2]}, {nullptr, nullptr, &stSixth[3]},
                               {nullptr, nullptr, &stSixth[4]}, {nullptr, nullptr, &stSixth[5]}};
  const Observation midHalf[] = {{&itMidHalf, nullptr, nullptr}};
  const double tMid = t + dt / 2;
  impactSolveGaveUp = false;

  // Phase 1: the first parts of the paths, from zi.
  path(0, zi, t, dt, 1, true, zFull, full);
  if (p.half == 0) path(0, zi, t, dt / 2, 1, false, zHalfStep, half);
  if (p.thirdFirst == 0) path(0, zi, t, dt / 3, 1, false, zThirdStep, nullptr);
  if (p.half == 1) path(1, zi, t, dt / 2, 1, false, zHalfStep, half);
  if (p.quarter >= 0) path(p.quarter, zi, t, dt / 4, 2, false, zQuarterMid, quarter);
  if (p.thirdSecond >= 0) path(p.thirdSecond, zi, t, dt / 3, 2, false, zThirdStep, nullptr);
  if (p.sixth >= 0) path(p.sixth, zi, t, dt / 6, 3, false, zSixthMid, sixth);

  changedInFirstHalf = (p.half >= 0 && anyChange(statusOld, stHalf, 0, 0)) ||
                       (p.quarter >= 0 && anyChange(statusOld, stQuarter, 0, 1)) ||
                       (p.sixth >= 0 && anyChange(statusOld, stSixth, 0, 2));
  changedInStep = changedInFirstHalf || changedLinkStatus(stFull, statusOld);

  const bool extrapolated = runMethod == extrapolation && stepSizeControl;
  if (extrapolated && runOrder == 2)
    combine(zMid, {{2, &zQuarterMid}, {-1, &zHalfStep}});
  else if (extrapolated && runOrder == 3)
    combine(zMid, {{4.5, &zSixthMid}, {-4, &zQuarterMid}, {0.5, &zHalfStep}});
  if (changedInFirstHalf && p.secondHalfCheck) return;

  // Phase 2: the second parts.
  const Vec &quarterStart = extrapolated ? zMid : zQuarterMid;
  const Vec &sixthStart = extrapolated ? zMid : zSixthMid;
  if (p.half == 0) path(0, zHalfStep, tMid, dt / 2, 1, true, zHalves, half + 1);
  if (p.midHalf == 0) path(0, zMid, tMid, dt / 2, 1, true, zMidHalf, midHalf);
  if (p.thirdFirst == 0) path(0, zThirdStep, t + dt / 3, dt / 3, 2, true, zThirds, nullptr);
  if (p.quarter >= 0) path(p.quarter, quarterStart, tMid, dt / 4, 2, true, zQuarters, quarter + 2);
  if (p.half == 1) path(1, zHalfStep, tMid, dt / 2, 1, true, zHalves, half + 1);
  if (p.midHalf == 1) path(1, zMid, tMid, dt / 2, 1, true, zMidHalf, midHalf);
  if (p.thirdSecond >= 0) path(p.thirdSecond, zThirdStep, t + 2 * dt / 3, dt / 3, 1, true, zThirds, nullptr);
  if (p.sixth >= 0) path(p.sixth, sixthStart, tMid, dt / 6, 3, true, zSixths, sixth + 3);

  if ((p.half >= 0 && anyChange(stHalf[0], stHalf, 1, 1)) || (p.quarter >= 0 && anyChange(stQuarter[1], stQuarter, 2, 3)) ||
      (p.sixth >= 0 && anyChange(stSixth[2], stSixth, 3, 5)))
    changedInStep = true;
}

bool TimeSteppingSSCIntegrator::computePathsRefusing() {
  if (!stepSizeControl) {
    computePaths();
    return true;
  }
  return trialRefusals.evaluate(0, nullptr, TrialStateRefusals::never, [this] { computePaths(); }, [] {});
}

void TimeSteppingSSCIntegrator::combine(Vec &out, std::initializer_list<std::pair<double, const Vec *>> terms) const {
  for (int i = 0; i < zSize; ++i) {
    double s = 0;
    for (const auto &term : terms) s += term.first * term.second->e(i);
    out.e(i) = s;
  }
}

double TimeSteppingSSCIntegrator::ratio(std::initializer_list<std::pair<double, const Vec *>> terms) {
  combine(err2, terms);
  return calculatedtNewRel(err2, dt);
}

double TimeSteppingSSCIntegrator::calculatedtNewRel(const Vec &e, double h) const {
  if (!stepSizeControl) return 1;
  double r = 1e10;
  for (int i = 0; i < zSize; ++i) {
    const bool velocity = i >= qSize && i < qSize + uSize;
    if (velocity && errorTest == exclude) continue;
    const double tol = velocity && errorTest == scale ? aTol.e(i) / h + rTol.e(i) * std::fabs(zi.e(i))
                                                      : aTol.e(i) + rTol.e(i) * std::fabs(zi.e(i));
    // An error that is not a number fails the test: min would pass it over.
    if (std::isnan(e.e(i))) return 0;
    if (e.e(i) != 0) r = std::min(r, tol / std::fabs(e.e(i)));
  }
  return r;
}

bool TimeSteppingSSCIntegrator::orderOneFallback(const char *message) {
  const bool order2 = runOrder == 2;
  double r1, r2;
  if (order2) {
    r1 = ratio({{1, &zHalfStep}, {-1, &zQuarterMid}});
    r2 = runMethod == extrapolation ? ratio({{1, &zQuarters}, {-1, &zMidHalf}}) : ratio({{1, &zHalves}, {-1, &zQuarters}});
  } else {
    r1 = ratio({{2, &zQuarterMid}, {-2, &zSixthMid}});
    r2 = ratio({{2, &zQuarters}, {-2, &zSixths}});
  }
  if (r1 < 1) return false;
  acceptedOrder = 1;
  if (r2 >= 1) {
    zNew <<= order2 ? zQuarters : zSixths;
    statusNew <<= order2 ? stQuarter[3] : stSixth[5];
    gainFactor = std::sqrt(r2);
  } else {
    zNew <<= order2 ? zQuarterMid : zSixthMid;
    statusNew <<= order2 ? stQuarter[1] : stSixth[2];
    dtTaken = dt / 2;
    gainFactor = std::sqrt(r1);
  }
  msg(Warn) << message << std::endl;
  return true;
}

bool TimeSteppingSSCIntegrator::testTolerances() {
  iterReported = itFull;
  bool iterationsBelow = itFull < maxIter;
  if (runOrder == 1 && stepSizeControl)
    iterationsBelow = iterationsBelow && itHalf[0] < maxIter && itHalf[1] < maxIter;
  else if (runOrder >= 2)
    iterationsBelow = iterationsBelow && itHalf[0] < maxIter && itQuarter[0] < maxIter && itQuarter[1] < maxIter;
  // Every path's solves count: one that gave up refuses the attempt (its solves are on trial).
  iterationLimitReached = !iterationsBelow || impactSolveGaveUp;
  if (runMethod != extrapolation) acceptedOrder = runOrder;
  bool accepted = true;
  dtTaken = dt;
  gainFactor = 1;
  halvesAccepted = false;
  const bool changed = changedInStep;

  if (!stepSizeControl) {
    acceptedOrder = changed ? 1 : runOrder;
    switch (runOrder) {
      case 1:
        zNew <<= zFull;
        statusNew <<= stFull;
        break;
      case 2:
        halvesAccepted = changed;
        if (changed)
          zNew <<= zHalves;
        else
          combine(zNew, {{2, &zHalves}, {-1, &zFull}});
        statusNew <<= stHalf[1];
        break;
      case 3:
        if (changed)
          zNew <<= zThirds;
        else
          combine(zNew, {{0.5, &zFull}, {-4, &zHalves}, {4.5, &zThirds}});
        statusNew <<= stHalf[1];
        break;
      default:
        if (changed)
          zNew <<= zSixths;
        else
          combine(zNew, {{-1.0 / 15, &zFull}, {1, &zHalves}, {-16.0 / 3, &zQuarters}, {5.4, &zSixths}});
        statusNew <<= stSixth[5];
        break;
    }
  } else if (runMethod == extrapolation && runOrder == 1) {
    const double r = ratio({{1, &zHalves}, {-1, &zFull}});
    gainFactor = std::sqrt(r);
    accepted = r >= 1;
    zNew <<= zHalves;
    halvesAccepted = true;
    statusNew <<= stHalf[1];
  } else if (runMethod == extrapolation && !changed) {
    acceptedOrder = runOrder;
    double r;
    if (runOrder == 2) {
      combine(zNew, {{2, &zQuarters}, {-1, &zMidHalf}});
      r = ratio({{2.0 / 3, &zHalves}, {-1.0 / 3, &zFull}, {-2.0 / 3, &zQuarters}, {1.0 / 3, &zMidHalf}});
      statusNew <<= stQuarter[3];
    } else {
      combine(zNew, {{0.5, &zMidHalf}, {-4, &zQuarters}, {4.5, &zSixths}});
      r = ratio({{0.1, &zFull}, {-0.8, &zHalves}, {0.9, &zThirds}, {-0.1, &zMidHalf}, {0.8, &zQuarters},
                 {-0.9, &zSixths}});
      statusNew <<= stSixth[5];
    }
    gainFactor = std::pow(r, 1.0 / (runOrder + 1));
    accepted = r >= 1;
    if (!accepted && consecutiveRefusals > 2) accepted = orderOneFallback("High order refused; order 1 accepted.");
  } else if (runMethod == extrapolation) {
    const bool order2 = runOrder == 2;
    acceptedOrder = 1;
    const double r = !order2 && changedInFirstHalf ? ratio({{2, &zQuarterMid}, {-2, &zSixthMid}})
                                                   : ratio({{1, &zHalfStep}, {-1, &zQuarterMid}});
    gainFactor = std::sqrt(r);
    dtTaken = dt / 2;
    statusNew <<= order2 ? stQuarter[1] : stSixth[2];
    if (!changedInFirstHalf) {
      zNew <<= zMid;
      acceptedOrder = runOrder;
      if (r < 1)
        accepted = false;
      else {
        const double r2 = order2 ? ratio({{1, &zMidHalf}, {-1, &zQuarters}}) : ratio({{2, &zQuarters}, {-2, &zSixths}});
        if (r2 >= 1) {
          acceptedOrder = 1;
          zNew <<= order2 ? zQuarters : zSixths;
          statusNew <<= order2 ? stQuarter[3] : stSixth[5];
          dtTaken = dt;
          gainFactor = std::sqrt(r2);
        }
      }
    } else {
      zNew <<= order2 ? zQuarterMid : zSixthMid;
      accepted = r >= 1;
    }
  } else if (runOrder == 1) {
    const double f = changed ? 1 : 2;
    const double r = ratio({{f, &zHalves}, {-f, &zFull}});
    gainFactor = r;
    accepted = r >= 1;
    statusNew <<= stHalf[1];
    halvesAccepted = changed;
    if (changed)
      zNew <<= zHalves;
    else if (runMethod == embedded)
      zNew <<= zFull;
    else
      combine(zNew, {{2, &zHalves}, {-1, &zFull}});
  } else if (!changed) {
    // Embedded: T1 of order p, T2 of order p + 1; the error is T1 − T2.
    const Vec *F = &zFull, *H = &zHalves, *T = &zThirds, *Q = &zQuarters, *S = &zSixths;
    if (runOrder == 2) {
      combine(err, {{2, H}, {-1, F}});
      combine(zMid, {{1.0 / 3, F}, {-2, H}, {8.0 / 3, Q}});
    } else if (runOrder == 3) {
      combine(err, {{1.0 / 3, F}, {-2, H}, {8.0 / 3, Q}});
      combine(zMid, {{-1.0 / 15, F}, {1, H}, {-16.0 / 3, Q}, {5.4, S}});
    } else {
      combine(err, {{-1.0 / 6, F}, {4, H}, {-13.5, T}, {32.0 / 3, Q}});
      combine(zMid, {{1.0 / 30, F}, {-2, H}, {13.5, T}, {-64.0 / 3, Q}, {10.8, S}});
    }
    zNew <<= runMethod == embedded ? err : zMid;
    const double r = ratio({{1, &err}, {-1, &zMid}});
    statusNew <<= stQuarter[3];
    gainFactor = std::pow(r, 1.0 / (runOrder + 1));
    accepted = r >= 1;
    if (!accepted && consecutiveRefusals > 2)
      accepted = orderOneFallback("Hohe Ordnung abgeleht aber dafuer Order 1 akzeptiert!!!");
  } else {
    const bool order2 = runOrder == 2;
    acceptedOrder = 1;
    const double r =
        order2 ? ratio({{1, &zHalfStep}, {-1, &zQuarterMid}}) : ratio({{2, &zQuarterMid}, {-2, &zSixthMid}});
    gainFactor = std::sqrt(r);
    dtTaken = dt / 2;
    zNew <<= order2 ? zQuarterMid : zSixthMid;
    statusNew <<= order2 ? stQuarter[1] : stSixth[2];
    if (changedInFirstHalf)
      accepted = r >= 1;
    else if (r < 1)
      accepted = false;
    else {
      const double r2 = order2 ? ratio({{1, &zHalves}, {-1, &zQuarters}}) : ratio({{2, &zQuarters}, {-2, &zSixths}});
      if (r2 >= 1) {
        zNew <<= order2 ? zQuarters : zSixths;
        statusNew <<= order2 ? stQuarter[3] : stSixth[5];
        dtTaken = dt;
        gainFactor = std::sqrt(r2);
      }
    }
  }

  // The constraint forces and the iteration count of the part accepted.
  if (dtTaken < dt) {
    laStep <<= laHalf;
    iterReported = itHalf[0];
    changedInStep = changedInFirstHalf;
  } else if (halvesAccepted && laHalfSecond.size() == laHalf.size()) {
    TimeStepping::scaled(laStep, laHalf, 0.5);
    for (int i = 0; i < laStep.size(); ++i) laStep.e(i) += laHalfSecond.e(i) / 2;
  } else
    laStep <<= laFull;

  if (stepSizeControl) {
    if (iterationLimitReached && accepted) {
      if (dt / 2 <= dtMin) {
        msg(Warn) << "No convergence despite minimum stepsize(" << maxIter
                  << " iterations) Anyway, continuing integration..." << std::endl;
        sayUnconvergedAtMinimumStep();
      } else {
        dt /= 2;
        accepted = false;
      }
    } else
      dt = dt * runSafetyFactor * std::min(maximumGain, std::max(0.5 / runSafetyFactor, gainFactor));
    if (dt > dtMax) dt = dtMax;
    if (dt < dtMin) dt = dtMin;
  }
  return accepted;
}

void TimeSteppingSSCIntegrator::startOnTheConstraintsNearSingularPosition() {
  DynamicSystemSolver &S = *refs[0];
  S.setTime(t);
  S.setState(zi);
  S.resetUpToDate();
  S.noteSingularPositionOfState();
  const bool near = S.enteredOrLeftSingularPosition() || S.lastStepNearSingularPosition();
  for (DynamicSystemSolver *s : refs) s->setImpactsSolvedAsEquations(near);
  if (!near) return;
  S.projectGeneralizedPositions(3, true);
  S.projectGeneralizedVelocities(3);
  const Vec &z = S.getState();
  for (int i = 0; i < zSize; ++i) zi.e(i) = z.e(i);
  S.resetUpToDate();
}

void TimeSteppingSSCIntegrator::projectAcceptedStateWhereDrifted() {
  DynamicSystemSolver &S = *refs[0];
  S.setTime(t);
  S.setState(zNew);
  S.resetUpToDate();
  if (TimeStepping::projectClosureWhereDrifted(S)) {
    const Vec &z = S.getState();
    for (int i = 0; i < zSize; ++i) zNew.e(i) = z.e(i);
  }
  S.resetUpToDate();
}

void TimeSteppingSSCIntegrator::subIntegrate(double tStop) {
  if (!refs[0]) throwError("(TimeSteppingSSCIntegrator::subIntegrate): preIntegrate must come first");
  stopWatch->start();
  DynamicSystemSolver &own = sys();
  laStep <<= own.getla(false);
  refs[0]->getLinkStatus(statusOld);
  const double eps = DBL_EPSILON;
  // The remaining interval is compared with a bound relative to the magnitudes of t and
  // tStop: for tStop ≤ 0 a bound proportional to t alone lets the loop take steps of
  // size 0 for ever.
  auto remains = [&] { return tStop - t > 10 * eps * std::max(std::fabs(t), std::fabs(tStop)); };
  if (!remains()) return;
  do {
    startOnTheConstraintsNearSingularPosition();
    own.resetUpToDate();
    bool atMinimum = false;
    for (;;) {
      dtUsed = dt;
      if (!computePathsRefusing()) {
        // A path reached a state the model refuses: a failed step as one its error test fails,
        // taken again at half the size, down to the least one.
        ++refusedSteps;
        ++consecutiveRefusals;
        if (!(dtUsed / 2 >= dtMin)) trialRefusals.raiseKept();
        dt = dtUsed / 2;
        continue;
      }
      if (testTolerances()) break;
      ++refusedSteps;
      if (changedInStep) ++refusedStepsWithEvents;
      ++consecutiveRefusals;
      if (dtUsed > dtMin + eps) continue;
      msg(Warn) << " TimeStepperSSC reached minimum stepsize dt= " << dt << " at t= " << t << std::endl;
      atMinimum = true;
      break;
    }
    trialRefusals.forget();
    // Taken with a solve that gave up (at the minimum step): counted for the run's end.
    if (impactSolveGaveUp) refs[0]->noteUnconvergedStep();
    if (!atMinimum) {
      sumIter += iterReported;
      maxIterUsed = std::max(maxIterUsed, iterReported);
      dtMaxUsed = std::max(dtMaxUsed, dtUsed);
      dtMinUsed = std::min(dtMinUsed, dtUsed);
    }
    ++integrationSteps;
    if (acceptedOrder == 1)
      ++order1Steps;
    else
      ++higherOrderSteps;
    consecutiveRefusals = 0;
    t += dtTaken;
    noteStepForces();
    projectAcceptedStateWhereDrifted();
    plot();
    zi <<= zNew;
    statusOld <<= statusNew;
    if (changedInStep) ++stepsWithEvents;
    // The next step ends on tStop; at the end the step size stays for a later call.
    if (t + dt + dtMin > tStop && remains()) dt = tStop - t;
    refs[0]->updateInternalState();
  } while (remains());
}

// The warning of a step taken unconverged at the least step size names no time and no line:
// once a run (the configuration lasts, and so would the words) the integrator's line says when
// and what it means for the results.
void TimeSteppingSSCIntegrator::sayUnconvergedAtMinimumStep() {
  if (unconvergedAtMinimumStepSaid) return;
  unconvergedAtMinimumStepSaid = true;
  std::ostringstream text;
  text << "the step at t = " << t << " was taken at the least step size " << dtMin << " with impulses that did not "
       << "converge within " << maxIter << " iterations: the results there do not meet the contacts' and joints' "
       << "laws, and the run goes on (each such step warned)";
  warnAtSolver(text.str());
}

} // namespace Jorvak
