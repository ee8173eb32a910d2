#ifndef JORVAK_LINKS_STEP_GAP_PATH_H
#define JORVAK_LINKS_STEP_GAP_PATH_H

// An open contact's gap through one step of a scheme that reads its contacts at the steps' ends
// only: the cubic whose values and slopes at the ends are the gaps and their rates there. A
// contour reached and left again within the step (a piston turning at its dead centre just past
// a stop, a ball at its apex just above a ceiling) shows at neither end, only in that path.
// Exact for a gap of constant acceleration, as in free flight; off by about h⁴/384 times the
// gap's fourth derivative elsewhere.

#include "kernel/export.h"

namespace Jorvak {

struct JORVAK_EXPORT StepGapPath {
  double gapBefore, rateBefore, gapAfter, rateAfter;
  double step;

  // The gap at the fraction s (0 … 1) of the step.
  double at(double s) const;

  struct Meet {
    double fraction;  // of the step, where the path first reaches zero
    double lowest;    // the path's lowest gap in the step
  };
  // Where the path, approaching at the step's start and leaving at its end, dips below zero by
  // more than `depth` in between: where it first reaches zero and how low it goes; a fraction
  // that is not a number where it does not. Ends whose gaps differ from what their rates give
  // (h·(r0 + r1)/2) by more than a quarter of the depth the step's change of rate makes
  // ((r1 − r0)·h) are not one path (the kinematics moved to another point of the contour, or
  // wrote the contact apart at one end): nothing is read from them. O(1), allocates nothing.
  Meet meetBelow(double depth) const;

  // The earlier of two meets' fractions, one of them not a number where it met nothing.
  static double earlier(double a, double b) { return (b < a || a != a) ? b : a; }
};

} // namespace Jorvak

#endif
