#ifndef JORVAK_INTEGRATORS_TRIAL_STATE_REFUSALS_H
#define JORVAK_INTEGRATORS_TRIAL_STATE_REFUSALS_H

// What the right-hand side of every integrator does where the model refuses the state it is
// asked at (StateBeyondCoordinates: three rotation angles past their singular position). A trial
// state of a step the code may still reject is no part of the motion: the wrapper tells its code
// that the evaluation failed, in the code's own convention (a return flag, a residual failure,
// a derivative that is not a number where its error test rejects on it, a halved step where the
// wrapper owns its steps), and the code tries a shorter step. The refusal is kept here, the one
// record of it, until a step is accepted; where the code gives up instead (its step cannot
// shrink further, or it fails for the failed evaluations) the run ends with the kept refusal,
// saying where the motion reaches the refused state. A refusal at the code's own last accepted
// state is of the motion itself and ends the run at once.

#include <cmath>
#include <exception>
#include <limits>

#include "kernel/core/jorvak_error.h"

namespace Jorvak {

class TrialStateRefusals {
 public:
  // Runs evaluate() for the n unknowns z the code asks at; where it throws StateBeyondCoordinates
  // at a trial state (atAcceptedState() false, asked only then), keeps the refusal, calls
  // failed() (the code's convention) and returns false. At the accepted state, and for any other
  // error, the exception goes on. Unknowns that are not numbers after a refusal were formed from
  // a refused evaluation: they fail as well, unevaluated (the model may refuse them for another
  // reason).
  template <class AtAcceptedState, class Evaluate, class Failed>
  bool evaluate(int n, const double *z, AtAcceptedState &&atAcceptedState, Evaluate &&evaluate, Failed &&failed) {
    if (kept && !allFinite(n, z)) {
      failed();
      return false;
    }
    try {
      evaluate();
      return true;
    } catch (const StateBeyondCoordinates &) {
      if (atAcceptedState()) throw;
      kept = std::current_exception();
    }
    failed();
    return false;
  }
  // For a code that never evaluates at its accepted state, or cannot tell: a refusal there
  // keeps failing the step until the code gives up, and the run ends with it.
  static bool never() { return false; }
  static bool allFinite(int n, const double *z) {
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(z[i])) return false;
    return true;
  }
  bool any() const { return static_cast<bool>(kept); }
  // A step accepted: a refusal kept concerned a step the code rejected.
  void forget() { kept = nullptr; }
  // The code gave up: the kept refusal ends the run (else nothing happens).
  void raiseKept() {
    if (!kept) return;
    std::exception_ptr refusal;
    refusal.swap(kept);
    std::rethrow_exception(refusal);
  }
  // For a wrapper whose code accepted a step of `length` from tStart past a refused trial state,
  // its end not a number: the length to take it again with from its start, half of it. A step
  // that did not shrink so since the last retake from there, or one whose half is lost in the
  // rounding of its start, cannot go shorter: the motion reaches the refused state, and the kept
  // refusal ends the run.
  double halvedRetake(double tStart, double length) {
    if ((tStart == retakenFrom && !(length < retakenLength)) ||
        0.5 * length <= 16 * std::numeric_limits<double>::epsilon() * std::fabs(tStart))
      raiseKept();
    retakenFrom = tStart;
    retakenLength = length;
    return 0.5 * length;
  }

 private:
  std::exception_ptr kept;
  // Where and how long the last step taken again after a refused trial state was.
  double retakenFrom{std::numeric_limits<double>::quiet_NaN()};
  double retakenLength{0};
};

} // namespace Jorvak

#endif
