// The path of an open contact's gap through one step, from its gaps and rates at the step's
// ends: where it passes through the contour and leaves it again within the step, and where the
// ends tell nothing of one path.

#include <cmath>

#include <gtest/gtest.h>

#include "kernel/links/step_gap_path.h"

using Jorvak::StepGapPath;

namespace {

// A gap of constant acceleration a through a step h, lowest (at -deep) at the fraction `turn`:
// a ball at its apex above a ceiling it reaches, a piston at its dead centre past a stop.
StepGapPath parabola(double deep, double turn, double a, double h) {
  const auto gap = [=](double t) { return -deep + a / 2 * (t - turn * h) * (t - turn * h); };
  const auto rate = [=](double t) { return a * (t - turn * h); };
  return {gap(0), rate(0), gap(h), rate(h), h};
}

TEST(StepGapPath, MeetsWhereTheGapPassesThroughTheContourWithinTheStep) {
  const double a = 9.81, h = 5e-3, deep = 1e-5;
  // The parabola's first zero, the cubic's own: exact for a constant acceleration.
  const auto zero = [&](double turn) { return turn - std::sqrt(2 * deep / a) / h; };
  // A cubic k·(s - 1/4)(s - 3/5)(s - 3) on a step of 1: its first zero at 1/4, lowest where its
  // slope k·(3s² - 7.7s + 2.7) vanishes.
  const double k = -1e-4;
  const auto cubic = [k](double s) { return k * (s - 0.25) * (s - 0.6) * (s - 3); };
  const StepGapPath cubicPath{cubic(0), k * 2.7, cubic(1), -2 * k, 1};
  struct Case {
    const char *what;
    StepGapPath path;
    double depth;    // what the dip must pass
    double meet;     // the fraction of the first zero, NaN where none is met
    double lowest;   // NaN where nothing is read
  };
  const double none = std::nan("");
  for (const Case &c : {
           Case{"a dip in the step's middle", parabola(deep, 0.5, a, h), deep / 2, zero(0.5), -deep},
           Case{"a dip late in the step", parabola(deep, 0.7, a, h), deep / 2, zero(0.7), -deep},
           Case{"a dip shallower than the depth asked", parabola(deep, 0.5, a, h), 2 * deep, none, -deep},
           Case{"a path whose acceleration changes", cubicPath, 1e-6, 0.25, cubic((7.7 - std::sqrt(26.89)) / 6)},
           // The gap fell by a hundred times what its rates give (the kinematics moved to another
           // point of the contour): the cubic through those ends dips 8.7e-6 m, but no motion does.
           Case{"ends that are not one path", {1e-4, -a * h / 2, 1e-6, a * h / 2, h}, deep / 2, none, none},
           Case{"approaching at both ends", {2e-5, -0.03, 1e-5, -0.01, h}, deep / 2, none, none},
       }) {
    const StepGapPath::Meet met = c.path.meetBelow(c.depth);
    if (std::isnan(c.meet))
      EXPECT_TRUE(std::isnan(met.fraction)) << c.what << ": " << met.fraction;
    else
      EXPECT_NEAR(met.fraction, c.meet, 1e-12) << c.what;
    if (std::isnan(c.lowest))
      EXPECT_TRUE(std::isnan(met.lowest)) << c.what << ": " << met.lowest;
    else
      EXPECT_NEAR(met.lowest, c.lowest, 1e-3 * std::fabs(c.lowest)) << c.what;
    if (!std::isnan(met.fraction)) {
      EXPECT_NEAR(c.path.at(met.fraction), 0, 1e-15) << c.what;
    }
  }
}

} // namespace
