// The step callback of the codes with dense output, driven directly with a dense output of
// the test: bisection, plot rows around an event, no event on a zero stop value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/integrators/root_finding_integrator.h"
#include "integrator_test_util.h"
#include "testsupport/captured_messages.h"
#include "testsupport/child_process.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::LevelCrossing;

namespace {

// Exposes the callback; integrate is not used.
class Probe : public RootFindingIntegrator {
 public:
  void integrate() override {}
  using RootFindingIntegrator::acceptedStep;
  using RootFindingIntegrator::restartLookingHere;
  using RootFindingIntegrator::startPlotGrid;
  bool eventFound() const { return rootFound; }
};

// The state of the crossing runs with the time: z(x) = x. Records every time asked for.
class Straight : public RootFindingIntegrator::DenseOutput {
 public:
  void operator()(double x, double *z) const override {
    asked.push_back(x);
    z[0] = x;
  }
  mutable std::vector<double> asked;
};

class RootFindingTest : public IntegratorTest {
 protected:
  // A system whose stop function changes sign at the level, a probe on it started at 0
  // with the plot grid of the given step.
  void start(double level, double plotStep, double t0 = 0) {
    crossing = new LevelCrossing("L", level);
    s = makeSystem(crossing);
    dense.asked.clear();
    probe.setSystem(s.get());
    probe.setPlotStepSize(plotStep);
    s->setTime(t0);
    s->evalz0();
    s->resetUpToDate();
    probe.startPlotGrid(t0);
  }
  std::unique_ptr<EventSystem> s;
  LevelCrossing *crossing{nullptr};  // owned by s
  Probe probe;
  Straight dense;
  const double end[1] = {1.0};
};

// A stop value linear in the time: the step's inside points bracket its change (0.2, 0.4), the
// line through their values meets zero at the change, the try a quarter of the accuracy past
// it and one before it close the bracket (halving from the step took 34 evaluations and one
// inside point).
TEST_F(RootFindingTest, ALinearStopValueIsLocatedByTheLineThroughTheBracketsEnds) {
  start(0.3, 10);
  std::size_t rowsAtShift = 99;
  s->onShift = [&] { rowsAtShift = s->rows.size(); };
  EXPECT_TRUE(probe.acceptedStep(0, 1, end, dense));
  // The end shows the change: no evaluation before the search's.
  ASSERT_GE(dense.asked.size(), 3u);
  EXPECT_EQ(std::vector<double>(dense.asked.begin(), dense.asked.begin() + 2), (std::vector<double>{0.2, 0.4}));
  EXPECT_GE(dense.asked[2], 0.3);
  EXPECT_LE(dense.asked[2], 0.3 + 1e-10);
  // The two tries and the event's state.
  EXPECT_LE(dense.asked.size(), 5u);
  ASSERT_EQ(s->shiftTimes.size(), 1u);
  EXPECT_GT(s->shiftTimes[0], 0.3);
  EXPECT_LE(s->shiftTimes[0], 0.3 + 1e-10);
  EXPECT_EQ(s->getjsv()(0), 1);
  EXPECT_EQ(rowsAtShift, 0u);
  EXPECT_TRUE(probe.eventFound());
}

TEST_F(RootFindingTest, ZeroStopValueAtTheStepEndIsNoEvent) {
  start(1.0, 10);
  EXPECT_FALSE(probe.acceptedStep(0, 1, end, dense));
  EXPECT_FALSE(probe.eventFound());
  EXPECT_TRUE(s->shiftTimes.empty());
  // The step's inside was looked at; the system is left at its end.
  for (double x : dense.asked) EXPECT_TRUE(x >= 0 && x < 1) << x;
  EXPECT_EQ(s->getTime(), 1.0);
}

// The state rises and falls back within the step, z(x) = 4 x (1 - x): the stop function
// z - level has the same sign at both ends, but changes it inside and back. The event is
// located where the state first reaches the level, x = (1 - sqrt(1 - level)) / 2, whether
// a point inside the step shows the change (level 0.9) or only the search for the minimum
// between those points does (0.999: above it for 0.0316 only).
class Hump : public RootFindingIntegrator::DenseOutput {
 public:
  void operator()(double x, double *z) const override { z[0] = 4 * x * (1 - x); }
};

TEST_F(RootFindingTest, SignChangeInsideTheStepAndBackIsFound) {
  for (double level : {0.9, 0.999}) {
    SCOPED_TRACE(level);
    start(level, 10);
    const Hump hump;
    const double endState[1] = {0};
    EXPECT_TRUE(probe.acceptedStep(0, 1, endState, hump));
    EXPECT_TRUE(probe.eventFound());
    ASSERT_EQ(s->shiftTimes.size(), 1u);
    const double first = (1 - std::sqrt(1 - level)) / 2;
    EXPECT_GT(s->shiftTimes[0], first);
    EXPECT_LE(s->shiftTimes[0], first + 1e-9);
    EXPECT_EQ(s->getjsv()(0), 1);
  }
}

// A level the state never reaches: no event, and the system is left at the step's end.
TEST_F(RootFindingTest, StateTurningBackShortOfTheLevelIsNoEvent) {
  start(1.001, 10);
  const Hump hump;
  const double endState[1] = {0};
  EXPECT_FALSE(probe.acceptedStep(0, 1, endState, hump));
  EXPECT_TRUE(s->shiftTimes.empty());
  EXPECT_EQ(s->getTime(), 1.0);
  EXPECT_EQ(s->getState()(0), 0.0);
}

// The same hump on a step of 1e-6 s at t = 1e4 s, with the accuracy 0: the search for its
// minimum comes down to adjacent times (1.8e-12 s apart there) and ends; no event.
class LateHump : public RootFindingIntegrator::DenseOutput {
 public:
  LateHump(double told, double h) : told(told), h(h) {}
  void operator()(double x, double *z) const override {
    const double s = (x - told) / h;
    z[0] = 4 * s * (1 - s);
  }

 private:
  double told, h;
};

TEST_F(RootFindingTest, SearchInsideAShortStepLateInARunEnds) {
  const double told = 1e4, h = 1e-6;
  start(1.001, 10, told);
  probe.setRootFindingAccuracy(0);
  const LateHump hump(told, h);
  const double endState[1] = {0};
  EXPECT_FALSE(probe.acceptedStep(told, told + h, endState, hump));
  EXPECT_TRUE(s->shiftTimes.empty());
  EXPECT_EQ(s->getTime(), told + h);
}

// The same hump at t = 1e7 with a step of 1e-3 and the default accuracy, where the times the
// search tries are 1.9e-9 apart: the event is found where the level is reached, ruled out
// where it is not.
TEST_F(RootFindingTest, SignChangeInsideAStepLateInARunIsFoundOrRuledOut) {
  const double told = 1e7, h = 1e-3;
  for (double level : {0.999, 1.001}) {
    SCOPED_TRACE(level);
    start(level, 10, told);
    const LateHump hump(told, h);
    const double endState[1] = {0};
    EXPECT_EQ(probe.acceptedStep(told, told + h, endState, hump), level < 1);
    EXPECT_EQ(s->shiftTimes.size(), level < 1 ? 1u : 0u);
  }
}

// A stop value that dips through zero between the samples of one step and is back on svLast's
// side at both ends; each dip is found where it first reaches zero (the crossing, found by a
// scan and bisection of the same function beside), whatever the values at the evenly spaced
// points inside the step show.
struct InsideDip {
  const char *name;
  const char *what;
  double (*distance)(double x); // the stop value's distance from zero on svLast's side
};
void PrintTo(const InsideDip &c, std::ostream *os) { *os << c.what; }

const double pi = std::acos(-1.0);

// A cosine bump of height h and width w about c, zero outside.
double bump(double x, double c, double w, double h) {
  return std::fabs(x - c) < w / 2 ? h * std::pow(std::cos(pi * (x - c) / w), 2) : 0;
}

const InsideDip insideDips[] = {
    // A value rising towards zero that stops 0.01 short of it, with a narrow bump off the
    // centre of the last interval between the samples.
    {"NarrowBump", "bump of width 0.02 on a rising value", [](double x) { return 1 - (0.99 * x + bump(x, 0.985, 0.02, 0.05)); }},
    {"Bump", "bump of width 0.05 on a rising value", [](double x) { return 1 - (0.99 * x + bump(x, 0.955, 0.05, 0.1)); }},
    // A free flight passing close by (0.02 at 0.5), with two narrow dips on the way, the first
    // between the samples at 0.2 and 0.4.
    {"TwoDips", "two dips in one step", [](double x) { return 0.02 + 2 * (x - 0.5) * (x - 0.5) - bump(x, 0.3, 0.05, 0.15) - bump(x, 0.75, 0.05, 0.2); }},
    // Flat at both ends (rate 0), which differ by 0.01, 0.2 from zero.
    {"DipBetweenFlatEnds", "dip between flat ends", [](double x) { return 0.2 + 0.01 * (3 * x * x - 2 * x * x * x) - 0.3 * std::pow(std::sin(pi * x), 2); }},
};

class InsideDipTest : public RootFindingTest, public ::testing::WithParamInterface<InsideDip> {};

// The state 1 - f(x) of a distance f; records every time asked for.
class DenseOfDistance : public RootFindingIntegrator::DenseOutput {
 public:
  explicit DenseOfDistance(double (*f)(double)) : f(f) {}
  void operator()(double x, double *z) const override {
    asked.push_back(x);
    z[0] = 1 - f(x);
  }
  mutable std::vector<double> asked;

 private:
  double (*f)(double);
};

TEST_P(InsideDipTest, IsFoundWhereItFirstReachesZero) {
  double (*f)(double) = GetParam().distance;
  double a = 0;
  while (f(a + 1e-5) > 0) a += 1e-5;
  double b = a + 1e-5;
  for (int i = 0; i < 60; ++i) (f(0.5 * (a + b)) > 0 ? a : b) = 0.5 * (a + b);
  start(1, 10);
  const DenseOfDistance dense(f);
  const double endState[1] = {1 - f(1)};
  ASSERT_GT(f(0), 0);
  ASSERT_GT(f(1), 0);
  EXPECT_TRUE(probe.acceptedStep(0, 1, endState, dense));
  ASSERT_EQ(s->shiftTimes.size(), 1u);
  EXPECT_GT(s->shiftTimes[0], b - 1e-12);
  EXPECT_LE(s->shiftTimes[0], b + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Dips, InsideDipTest, ::testing::ValuesIn(insideDips),
                         [](const ::testing::TestParamInfo<InsideDip> &i) { return std::string(i.param.name); });

// The first time in [0, h] at which a distance reaches zero, by a scan of h / 1e5 and halving.
double firstZero(double (*f)(double), double h) {
  double a = 0;
  while (f(a + 1e-5 * h) > 0) a += 1e-5 * h;
  double b = a + 1e-5 * h;
  for (int i = 0; i < 60; ++i) (f(0.5 * (a + b)) > 0 ? a : b) = 0.5 * (a + b);
  return b;
}

// A stop value that changes sign once within a step from 0 to h, shown by the step's end, is
// located within the accuracy 1e-10 after its crossing with at most `evaluations` calls of the
// dense output, its four inside points and the event's state included; where the link gives the value's rate
// (rateKnown) the search uses the cubic through the bracket's values and rates. Halving the
// step took 32 calls for the step of 1e-2 and 39 for the step of 1; the event lies where
// halving put it.
struct Crossing {
  const char *name;
  double (*distance)(double x); // from zero on svLast's side, as InsideDip's
  double h;
  bool rateKnown;
  unsigned evaluations;
};
void PrintTo(const Crossing &c, std::ostream *os) { *os << c.name; }

// A ball 4 mm above the floor, rising at 0.05 m/s under 120 m/s², meets it at 8.59e-3 s.
double risingBall(double x) { return 0.004 + 0.05 * x - 60 * x * x; }

const Crossing crossings[] = {
    {"Smooth", risingBall, 1e-2, false, 11},
    // The cubic is the parabola itself: its zero is the crossing, and one try beside it
    // closes the bracket.
    {"SmoothWithRate", risingBall, 1e-2, true, 7},
    // Before the first inside point: the bracket starts at the step's start (35 calls by halving).
    {"BeforeTheInsidePoints", [](double x) { return 0.1 - x - x * x; }, 1, false, 13},
    // Flat on the start's side and steep at the end (x^40): the line through the ends meets
    // zero near the start each time, and plain regula falsi moves that end by ever less,
    // keeping the other (21 tries from the inside points' bracket [0.8, 1], 10 here).
    {"FlatOnOneSide", [](double x) { return 0.5 - std::pow(x, 40); }, 1, false, 16},
    // A value held at 1 that jumps to -0.2 at 0.37 (a placeholder replaced by a pair's
    // distance): the lines through the ends say nothing of where; the bracket still halves
    // at least every fourth try (46 calls here, about 36 by halving).
    {"Jump", [](double x) { return x < 0.37 ? 1 : -0.2 - 0.05 * (x - 0.37); }, 1, false, 46},
};

class CrossingTest : public RootFindingTest, public ::testing::WithParamInterface<Crossing> {};

TEST_P(CrossingTest, IsLocatedWithinTheAccuracyInFewEvaluations) {
  const Crossing &c = GetParam();
  const double at = firstZero(c.distance, c.h);
  start(1, 10);
  if (c.rateKnown) {
    // The stop value is 1 - f - 1 = -f: its rate -f', by a central difference.
    double (*f)(double) = c.distance;
    crossing->setRate([f](double t) { return -(f(t + 1e-9) - f(t - 1e-9)) / 2e-9; });
  }
  const DenseOfDistance dense(c.distance);
  const double endState[1] = {1 - c.distance(c.h)};
  ASSERT_LT(c.distance(c.h), 0);
  EXPECT_TRUE(probe.acceptedStep(0, c.h, endState, dense));
  ASSERT_EQ(s->shiftTimes.size(), 1u);
  EXPECT_GT(s->shiftTimes[0], at - 1e-15);
  EXPECT_LE(s->shiftTimes[0], at + 1e-10);
  EXPECT_LE(dense.asked.size(), c.evaluations);
  // Where halving the step from its end put it, to the bit (the stop value is the state minus
  // 1, changed in sign where it is above zero).
  double halved = c.h;
  for (double dt = c.h; dt > 1e-10;) {
    dt *= 0.5;
    if ((1 - c.distance(halved - dt)) - 1 > 0) halved -= dt;
  }
  EXPECT_EQ(s->shiftTimes[0], halved);
}

INSTANTIATE_TEST_SUITE_P(Crossings, CrossingTest, ::testing::ValuesIn(crossings),
                         [](const ::testing::TestParamInfo<Crossing> &i) { return std::string(i.param.name); });

// With the accuracy 0 the search ends where the crossing lies between adjacent times, in about
// as many evaluations as halving down to them, also in a short step later in a run, where
// halving the step 62 times gives a grid far finer than the times (it searched that grid's
// times that fall together, without end).
TEST_F(RootFindingTest, AnAccuracyOfZeroEndsAtAdjacentTimes) {
  for (const double told : {0.0, 0.4}) {
    SCOPED_TRACE(told);
    const double h = told == 0 ? 1e-2 : 1e-9;
    double (*distance)(double) = told == 0 ? risingBall : [](double x) { return 0.4 + 0.3e-9 - x; };
    start(1, 10, told);
    probe.setRootFindingAccuracy(0);
    const DenseOfDistance dense(distance);
    const double endState[1] = {1 - distance(told + h)};
    EXPECT_TRUE(probe.acceptedStep(told, told + h, endState, dense));
    ASSERT_EQ(s->shiftTimes.size(), 1u);
    const double at = told == 0 ? firstZero(risingBall, h) : 0.4 + 0.3e-9;
    // Within the rounding of the stop value (the state, of order 1, less the level) at slope 1.
    EXPECT_NEAR(s->shiftTimes[0], at, 4 * std::numeric_limits<double>::epsilon());
    EXPECT_LE(dense.asked.size(), 80u);
  }
}

// Two stop functions of the state x on a step from 0 to 1, whose signs both differ at its
// inside point 0.4 (and not at 0.2): A = x - 0.27 changes sign at 0.27, B = 0.0225 - (0.4 - x)² at
// 0.25, though the line through B's values at 0.2 and 0.4 meets zero at 0.2875, later than A's.
// The change found is B's, at 0.25, and only B is marked.
class TwoCrossings : public jorvak_test::PlainLink {
 public:
  explicit TwoCrossings(const std::string &name) : PlainLink(name) {}
  void calcxSize() override { xSize = 1; }
  void calcsvSize() override { svSize = 2; }
  void updatexd() override { xd.e(0) = 1; }
  void updateStopVector() override {
    const double x = this->x.e(0);
    sv.e(0) = x - 0.27;
    sv.e(1) = 0.0225 - (0.4 - x) * (0.4 - x);
  }
};

TEST_F(RootFindingTest, TheEarlierOfTwoChangesIsFoundWhereTheOtherLinesEstimateIsEarlier) {
  s = makeSystem(new TwoCrossings("Two"));
  probe.setSystem(s.get());
  probe.setPlotStepSize(10);
  s->setTime(0);
  s->evalz0();
  s->resetUpToDate();
  probe.startPlotGrid(0);
  EXPECT_TRUE(probe.acceptedStep(0, 1, end, dense));
  ASSERT_EQ(s->shiftTimes.size(), 1u);
  EXPECT_GT(s->shiftTimes[0], 0.25);
  EXPECT_LE(s->shiftTimes[0], 0.25 + 1e-10);
  EXPECT_EQ(s->getjsv()(0), 0);
  EXPECT_EQ(s->getjsv()(1), 1);
}

// A later step, from 1 to 2 (or 2 to 3), after steps of length 1 that arrived at its start: what the stop value's
// values at the step's ends, the rates its link gives beside them (here the distance's slope, or
// none) and its slope over the first step show decides whether the step is looked into. A value
// approaching zero at its rate that stays short of it within the step is not (the dense output
// is not asked at all: the end's evaluation is the step's only one); one that approaches and
// leaves again at rates that could take it to zero and back is, and its crossing is found. A dip
// between ends where the value stands still, as it did over the step before, shows in nothing
// the step's ends give: it passes unseen, as the reference says.
struct SecondStep {
  const char *name;
  double (*distance)(double x); // from zero on svLast's side, as InsideDip's
  bool rateKnown;               // whether the link gives the rate beside the value
  double crossing;              // the first time it reaches zero, or 0: never seen
  int from = 1;                 // the step looked at
};
void PrintTo(const SecondStep &c, std::ostream *os) { *os << c.name; }

const SecondStep secondSteps[] = {
    {"ApproachingShortOfZero", [](double x) { return 1 - 0.3 * x; }, true, 0},
    {"ApproachingShortOfZeroRateUnknown", [](double x) { return 1 - 0.3 * x; }, false, 0},
    {"DipBetweenApproachAndLeave", [](double x) { return 0.4 * (x - 1.5) * (x - 1.5) - 0.05; }, true, 1.5 - std::sqrt(0.125)},
    {"DipBetweenApproachAndLeaveRateUnknown", [](double x) { return 0.4 * (x - 1.5) * (x - 1.5) - 0.05; }, false,
     1.5 - std::sqrt(0.125)},
    // Falling to 0.3 over the first step, level over the second, a dip of depth 0.1 between the
    // level ends of the third.
    {"DipBetweenStillEnds",
     [](double x) { return x < 1 ? 1 - 0.7 * x : x < 2 ? 0.3 : 0.3 - 0.4 * std::pow(std::sin(pi * x), 2); }, true, 0,
     2},
};

class SecondStepTest : public RootFindingTest, public ::testing::WithParamInterface<SecondStep> {};

TEST_P(SecondStepTest, IsLookedIntoWhereTheRatesAtItsEndsCouldTakeTheValueToZero) {
  const SecondStep &c = GetParam();
  start(1, 10);
  if (c.rateKnown) {
    // The stop value is 1 - f - 1 = -f: its rate -f', by a central difference.
    double (*f)(double) = c.distance;
    crossing->setRate([f](double t) { return -(f(t + 1e-7) - f(t - 1e-7)) / 2e-7; });
  }
  const DenseOfDistance dense(c.distance);
  for (int k = 0; k < c.from; ++k) {
    const double end[1] = {1 - c.distance(k + 1)};
    ASSERT_FALSE(probe.acceptedStep(k, k + 1, end, dense));
  }
  ASSERT_TRUE(s->shiftTimes.empty());
  dense.asked.clear();
  const double secondEnd[1] = {1 - c.distance(c.from + 1)};
  EXPECT_EQ(probe.acceptedStep(c.from, c.from + 1, secondEnd, dense), c.crossing > 0);
  if (c.crossing > 0) {
    ASSERT_EQ(s->shiftTimes.size(), 1u);
    EXPECT_GT(s->shiftTimes[0], c.crossing - 1e-12);
    EXPECT_LE(s->shiftTimes[0], c.crossing + 1e-9);
  } else {
    EXPECT_TRUE(s->shiftTimes.empty());
    EXPECT_TRUE(dense.asked.empty()) << dense.asked.size() << " evaluations from " << (dense.asked.empty() ? 0 : dense.asked[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SecondStepTest, ::testing::ValuesIn(secondSteps),
                         [](const ::testing::TestParamInfo<SecondStep> &i) { return std::string(i.param.name); });

// A value that lies close to zero and is rough all over the step (1e-6 + 1e-3 |sin 2000 x|,
// never zero) keeps the halving going in every interval: the search spends its evaluations
// and says so, naming the link, once a run (also where the code restarts from the system's
// state between the steps, as the codes that handle their steps in their own loop do after an
// event); the step passes without an event.
TEST_F(RootFindingTest, ASearchThatSpendsItsEvaluationsWarnsNamingTheLink) {
  plexary_test::CapturedMessages messages;
  Probe local;
  crossing = new LevelCrossing("Rough", 1);
  s = makeSystem(crossing);
  local.setSystem(s.get());
  local.setPlotStepSize(10);
  s->setTime(0);
  s->evalz0();
  s->resetUpToDate();
  local.startPlotGrid(0);
  double (*f)(double) = [](double x) { return 1e-6 + 1e-3 * std::fabs(std::sin(2000 * x)); };
  const DenseOfDistance rough(f);
  const double end[1] = {1 - f(1)};
  EXPECT_FALSE(local.acceptedStep(0, 1, end, rough));
  // The code starts again at 1 from the state the run started from (the value 1 away): its
  // next step is looked into and spends its evaluations as the first did.
  s->getState()(0) = 0;
  s->resetUpToDate();
  local.restartLookingHere(false);
  const double secondEnd[1] = {1 - f(2)};
  const size_t askedBefore = rough.asked.size();
  EXPECT_FALSE(local.acceptedStep(1, 2, secondEnd, rough));
  EXPECT_GT(rough.asked.size() - askedBefore, 128u);
  EXPECT_TRUE(s->shiftTimes.empty());
  const std::string text = messages.str();
  const std::string said = "spent its 128 evaluations while a stop function of \"" + crossing->getPath() + "\"";
  EXPECT_EQ(jorvak_test::occurrences(text, said), 1u) << text;
}

// A value its link holds at 1 (standing still, rate 0) that jumps down to 0.2 inside the step
// and closes at 0.05 from there, as a contact point that takes over a nearer pair does, never
// reaching zero: the rates the link gives at the samples on both sides of the jump show no way
// to zero, so the jump is not halved down to the resolution: the step passes without an event
// or a warning, its inside points the only evaluations.
TEST_F(RootFindingTest, APlaceholderJumpingBetweenKnownRatesIsNotHalved) {
  plexary_test::CapturedMessages messages;
  start(1, 10);
  crossing->setRate([](double t) { return t < 0.37 ? 0.0 : 0.05; });
  double (*f)(double) = [](double x) { return x < 0.37 ? 1 : 0.2 - 0.05 * (x - 0.37); };
  const DenseOfDistance jump(f);
  const double endState[1] = {1 - f(1)};
  EXPECT_FALSE(probe.acceptedStep(0, 1, endState, jump));
  EXPECT_TRUE(s->shiftTimes.empty());
  EXPECT_EQ(messages.str().find("spent its"), std::string::npos) << messages.str();
  EXPECT_EQ(jump.asked.size(), 4u);
}

// A step no longer than the accuracy: the event is handled at the step end, which is also
// a grid time; that row shows the system before the shift, plotOnRoot adds two more.
TEST_F(RootFindingTest, GridTimeAtTheEventIsPlottedBeforeTheShift) {
  for (bool onRoot : {false, true}) {
    start(0.5, 1);
    probe.setRootFindingAccuracy(1);
    probe.setPlotOnRoot(onRoot);
    std::size_t rowsAtShift = 99;
    s->onShift = [&] { rowsAtShift = s->rows.size(); };
    EXPECT_TRUE(probe.acceptedStep(0, 1, end, dense));
    ASSERT_EQ(s->shiftTimes, std::vector<double>{1.0});
    EXPECT_EQ(rowsAtShift, onRoot ? 2u : 1u);
    ASSERT_EQ(s->rows.size(), onRoot ? 3u : 1u);
    for (const auto &row : s->rows) EXPECT_EQ(row.t, 1.0);
    // The system was set to the step end for the stop vector: the grid row reuses it.
    EXPECT_TRUE(dense.asked.empty());
  }
}

// The level just short of a grid time, the event located a little past it: the grid time lies
// within the event's last bracket with its stop value changed already (as where a contact's
// force jumps to pulling), so its row shows the shifted system, plotted after the shift.
TEST_F(RootFindingTest, AGridTimeInTheEventsBracketPastTheSignChangeIsPlottedAfterTheShift) {
  start(0.3 - 1e-12, 0.3);
  std::size_t rowsAtShift = 99;
  s->onShift = [&] { rowsAtShift = s->rows.size(); };
  EXPECT_TRUE(probe.acceptedStep(0, 1, end, dense));
  ASSERT_EQ(s->shiftTimes.size(), 1u);
  EXPECT_GT(s->shiftTimes[0], 0.3);
  EXPECT_EQ(rowsAtShift, 0u);
  ASSERT_EQ(s->rows.size(), 1u);
  EXPECT_EQ(s->rows[0].t, 0.3);
}

// Without stop functions every grid time in the step is plotted from the dense output,
// the one at the step end too; nothing is bisected and the code is not interrupted.
TEST_F(RootFindingTest, GridRowsWithoutStopFunctions) {
  talvix::SqrMat A(1);
  talvix::Vec x0(1);
  s = makeSystem(new jorvak_test::LinearStates("X", A, x0));
  probe.setSystem(s.get());
  probe.setPlotStepSize(0.25);
  probe.startPlotGrid(0);
  EXPECT_FALSE(probe.acceptedStep(0, 1, end, dense));
  EXPECT_EQ(dense.asked, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  ASSERT_EQ(s->rows.size(), 4u);
  EXPECT_EQ(s->rows.back().z[0], 1.0);
}

// One progress line per plot row on the status stream: the grid time and the step size.
TEST_F(RootFindingTest, StatusLinePerPlotRow) {
  auto out = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Status, std::make_shared<bool>(true), out);
  Probe loud;
  start(10, 0.5);
  loud.setSystem(s.get());
  loud.setPlotStepSize(0.5);
  loud.startPlotGrid(0);
  loud.acceptedStep(0, 1, end, dense);
  EXPECT_EQ(out->str(), "   t = 0.5,\tdt = 1   t = 1,\tdt = 1");
}

// Drift control on a system without constraints: nothing to project, the code goes on.
TEST_F(RootFindingTest, DriftChecksWithoutConstraints) {
  start(10, 10);
  probe.setToleranceForPositionConstraints(0);
  probe.setToleranceForVelocityConstraints(0);
  EXPECT_FALSE(probe.acceptedStep(0, 1, end, dense));
  EXPECT_EQ(s->getTime(), 1.0);
}

} // namespace
