#ifndef JORVAK_INTEGRATORS_ADAMS_STIFFNESS_H
#define JORVAK_INTEGRATORS_ADAMS_STIFFNESS_H

// LSODE's Adams method corrects each step by functional iteration, which converges only while
// the step h times the motion's fastest rate L stays below a bound of the order q (the bound
// of the method's stability that DLSODA switches methods by). On a stiff motion that bound,
// not the error, holds the steps: they stay far below what the error estimate allows, and the
// run crawls (a slip whose friction follows its direction, as it ends: L grows as the slip
// shrinks). AdamsStiffness tells those steps from the others, after each accepted step, from
// what the code itself measured on it:
// - the corrector's convergence rate c, about h L, where the step took more than one
//   iteration (else nothing was measured on it);
// - the step's error estimate d, the weighted norm of the local error (1 at the tolerance).
// A step is held by stability where the error estimate would allow a step 1/(1.2 d^(1/(q+1)))
// times as long (the code's own step ratio), at least five times what the bound allows,
// bound(q)/c (orders above 5 are never taken as stiff, as DLSODA does). A step that measured no
// rate, or whose error estimate lies at the rounding of the solution, tells nothing either way
// (on a stiff motion most steps after a cut converge at once).
// The motion has become stiff at the 15th step held so with fewer than six steps between any two
// of them that measured a rate and were not (as DOPRI5 counts its stiff steps); it stays stiff
// once that run of steps reaches 10000 (a crawl: a motion stiff at a constant rate, whose steps
// stay put, ends first over most runs). Nothing is allocated.

#include <limits>

#include "kernel/export.h"

namespace Jorvak {

class JORVAK_EXPORT AdamsStiffness {
 public:
  enum class Verdict { goesOn, becameStiff, staysStiff };

  // The run of stiff steps that stops the run and the one that marks the motion stiff.
  static constexpr int stiffStepsToStop = 10000;
  static constexpr int stiffStepsToNotice = 15;

  // After an accepted step ending at t of the order q with the convergence rate c (measured:
  // whether the step measured one) and the error estimate d: becameStiff at the step that
  // brings the first run of stiff steps to stiffStepsToNotice (later runs are not told again),
  // staysStiff at every one from stiffStepsToStop on, goesOn otherwise.
  Verdict afterStep(double t, int q, double c, bool measured, double d);
  // afterStep for DLSODE's Adams method after a call that took one accepted step (ITASK 2) to t,
  // on n equations with the work arrays the call was given, its figures read from the code's
  // record (by its save routine) and arrays; restarted: the call started the code afresh (its
  // first step measures nothing of the motion's rate).
  Verdict afterLsodeStep(double t, int n, const double *rwork, const int *iwork, bool restarted);
  // Whether a step of these figures is held by stability.
  static bool heldByStability(int q, double c, double d);
  // The end of the first step of the present run of stiff steps.
  double stiffSince() const { return since; }

 private:
  int stiffSteps{0}, otherSteps{0};
  bool noticed{false};
  int evaluationsBefore{0};
  double since{0};
};

// A crawl the stiffness test cannot see: steps its error estimate holds short whose corrector
// converges at once (nothing measured of the motion's rate), as where a friction or contact force
// switches within each step. The motion crawls where a run of crawlSteps accepted steps covers
// less than crawlShare of the run's span (end time less start time): a ratio of durations, not a
// time. Each run of steps is told once; afterStep says true at the step that completes one.
class JORVAK_EXPORT AdamsCrawl {
 public:
  static constexpr int crawlSteps = 10000;
  static constexpr double crawlShare = 1e-4;

  explicit AdamsCrawl(double span = 0) : span(span) {}
  bool afterStep(double t);
  // Where the run of steps told started.
  double crawlSince() const { return since; }

 private:
  double span;
  int steps{0};
  double since{0}, runStart{std::numeric_limits<double>::quiet_NaN()};
  bool told{false};
};

} // namespace Jorvak

#endif
