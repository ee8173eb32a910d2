// What tells an Adams step held by stability from one held by its error, on both sides of the
// bound, and how the steps so held make a stiff motion: the run of them that is noticed, the
// one that stops the run, and what ends a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/integrators/adams_stiffness.h"

using Jorvak::AdamsCrawl;
using Jorvak::AdamsStiffness;

namespace {

// The error estimate at which the code's step ratio 1/(1.2 d^(1/(q+1))) is r (without its
// guard 1.2e-6, far below any ratio here).
double errorForRatio(double r, int q) { return std::pow(1 / (1.2 * r), q + 1); }

TEST(AdamsStiffness, AStepIsHeldWhereItsErrorAllowsFiveTimesItsStabilityBound) {
  struct Case {
    const char *what;
    int q;
    double c, ratio;  // the convergence rate and the step ratio the error allows
    bool held;
  };
  // The bound of the first order is 0.5, of the fifth 0.35: five times the bound's ratio at c.
  const std::vector<Case> cases{
    {"first order, the error's ratio 1 % above", 1, 0.25, 10.1, true},
    {"first order, 1 % below", 1, 0.25, 9.9, false},
    {"first order, a rate near convergence's end", 1, 1.5, 2, true},
    {"fifth order, above", 5, 0.5, 3.6, true},
    {"fifth order, below", 5, 0.5, 3.4, false},
    {"sixth order: never (no stiff step above the fifth, as DLSODA)", 6, 5, 1e3, false},
    {"no rate", 1, 0, 1e6, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AdamsStiffness::heldByStability(c.q, c.c, errorForRatio(c.ratio, c.q)), c.held) << c.what;
}

// Steps given as letters: S held by stability, o measured and not, '.' measuring nothing.
struct Sequence {
  const char *what;
  std::string steps;
  int noticeAt, stopAt;  // the 1-based step that becomes stiff and the first that stops; 0: none
  int notices;
};

std::string times(int n, const std::string &s) {
  std::string all;
  for (int i = 0; i < n; ++i) all += s;
  return all;
}

TEST(AdamsStiffness, HeldStepsInARowMakeAStiffMotion) {
  const int notice = AdamsStiffness::stiffStepsToNotice, stop = AdamsStiffness::stiffStepsToStop;
  const std::vector<Sequence> cases{
    {"held steps in a row", times(stop, "S"), notice, stop, 1},
    {"one short of the notice", times(notice - 1, "S") + times(200, "o"), 0, 0, 0},
    {"five others between held steps", times(stop, "Sooooo"), 6 * (notice - 1) + 1, 6 * (stop - 1) + 1, 1},
    {"six others end a run", times(notice - 1, "S") + "oooooo" + times(notice - 1, "S"), 0, 0, 0},
    {"steps that measure nothing neither end nor add", times(stop, "S........."), 10 * (notice - 1) + 1,
     10 * (stop - 1) + 1, 1},
    {"a run after one that ended is not told again, and stops", times(notice, "S") + "oooooo" + times(stop, "S"),
     notice, notice + 6 + stop, 1},
  };
  for (const Sequence &c : cases) {
    AdamsStiffness watch;
    int noticed = 0, stopped = 0, notices = 0;
    for (std::size_t i = 0; i < c.steps.size() && !stopped; ++i) {
      const bool held = c.steps[i] == 'S', measured = c.steps[i] != '.';
      const auto v = watch.afterStep(static_cast<double>(i), 1, held ? 1 : 0.01, measured, errorForRatio(10, 1));
      const int step = static_cast<int>(i) + 1;
      if (v == AdamsStiffness::Verdict::becameStiff && ++notices == 1) noticed = step;
      if (v == AdamsStiffness::Verdict::staysStiff) stopped = step;
    }
    EXPECT_EQ(noticed, c.noticeAt) << c.what;
    EXPECT_EQ(stopped, c.stopAt) << c.what;
    EXPECT_EQ(notices, c.notices) << c.what;
  }
}

TEST(AdamsStiffness, TheMotionIsStiffSinceTheFirstHeldStepOfItsRun) {
  AdamsStiffness watch;
  const double d = errorForRatio(10, 1);
  for (int i = 0; i < 3; ++i) watch.afterStep(i, 1, 1, true, d);
  for (int i = 3; i < 9; ++i) watch.afterStep(i, 1, 0.01, true, d);
  for (int i = 9; i < 9 + AdamsStiffness::stiffStepsToNotice; ++i) watch.afterStep(i, 1, 1, true, d);
  EXPECT_EQ(watch.stiffSince(), 9);
}

// A run of crawlSteps steps crawls where it covers less than crawlShare of the run's span; it is
// told once, at the step that completes it, with where it started.
TEST(AdamsCrawl, ARunOfStepsCoveringATinyShareOfTheSpanIsToldOnce) {
  struct Run {
    const char *what;
    double step;  // each step's length, the span 1 s
    int steps;
    int toldAt;   // the step told (0: none)
  };
  const int n = AdamsCrawl::crawlSteps;
  const double share = AdamsCrawl::crawlShare;
  const std::vector<Run> runs{
    {"steps far shorter than the share", 1e-3 * share / n, 3 * n, n},
    {"steps just below the share", 0.9 * share / n, 2 * n, n},
    {"steps at the share", 1.1 * share / n, 3 * n, 0},
    {"a run too short to tell", 1e-3 * share / n, n - 1, 0},
  };
  for (const Run &r : runs) {
    AdamsCrawl crawl(1.0);
    int told = 0, tells = 0;
    for (int i = 1; i <= r.steps; ++i)
      if (crawl.afterStep(0.5 + i * r.step) && ++tells == 1) told = i;
    EXPECT_EQ(told, r.toldAt) << r.what;
    EXPECT_LE(tells, 1) << r.what;
    if (told) {
      EXPECT_DOUBLE_EQ(crawl.crawlSince(), 0.5 + r.step) << r.what;
    }
  }
}

} // namespace
