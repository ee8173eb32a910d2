#include "kernel/links/step_gap_path.h"

#include <cmath>
#include <limits>

namespace Jorvak {

namespace {

// The cubic's coefficients on s in [0, 1]: p(s) = g0 + R0·s + b·s² + c·s³, the rates R times h.
struct Cubic {
  double g0, R0, b, c;
  double value(double s) const { return g0 + s * (R0 + s * (b + s * c)); }
  double slope(double s) const { return R0 + s * (2 * b + 3 * s * c); }
};

Cubic cubicOf(const StepGapPath &p) {
  const double R0 = p.rateBefore * p.step, R1 = p.rateAfter * p.step, dg = p.gapAfter - p.gapBefore;
  return {p.gapBefore, R0, 3 * dg - 2 * R0 - R1, -2 * dg + R0 + R1};
}

// Bisection of [lo, hi] where f(lo) < 0 <= f(hi) (or the reverse with `rising` false) down to the
// rounding of the fraction.
template <class F> double bisect(double lo, double hi, bool rising, const F &f) {
  for (int k = 0; k < 60 && hi - lo > 4 * std::numeric_limits<double>::epsilon(); ++k) {
    const double mid = 0.5 * (lo + hi);
    ((f(mid) < 0) == rising ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

} // namespace

double StepGapPath::at(double s) const { return cubicOf(*this).value(s); }

StepGapPath::Meet StepGapPath::meetBelow(double depth) const {
  const double none = std::numeric_limits<double>::quiet_NaN();
  if (!(rateBefore < 0 && rateAfter > 0 && step > 0 && gapBefore > 0 && gapAfter > 0)) return {none, none};
  const double change = (rateAfter - rateBefore) * step;
  const double offPath = gapAfter - gapBefore - 0.5 * (rateBefore + rateAfter) * step;
  if (!(std::fabs(offPath) <= change / 4)) return {none, none};
  const Cubic p = cubicOf(*this);
  // Falling at the start and rising at the end, the slope has one root in between: the lowest
  // point. Before it the path falls all the way (a cubic's slope changes sign at most twice).
  const double turn = bisect(0.0, 1.0, true, [&p](double s) { return p.slope(s); });
  const double lowest = p.value(turn);
  if (!(lowest < -depth)) return {none, lowest};
  return {bisect(0.0, turn, false, [&p](double s) { return p.value(s); }), lowest};
}

} // namespace Jorvak
