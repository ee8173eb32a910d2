// The RKSUITE wrapper end to end on systems built in code: slices against one integrate,
// the one-integrator guard and the refusals before RKSUITE could end the process (the
// scenarios every wrapper shares are integrator_wrappers_test.cc).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/rksuite_integrator.h"
#include "integrator_test_util.h"
#include "testsupport/allocation_counter.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::BouncingBall;

namespace {

class RKSuiteIntegratorTest : public IntegratorTest {
 protected:
  static std::unique_ptr<RKSuiteIntegrator> make(DynamicSystemSolver *s, double t1, double dt, int method = 2) {
    auto integ = std::make_unique<RKSuiteIntegrator>();
    integ->setSystem(s);
    integ->setEndTime(t1);
    integ->setPlotStepSize(dt);
    integ->setMethod(method);
    return integ;
  }
};
// Each slice leaves the system at its stop time, also when plot rows lie inside its last
// step (plot step 0.03 against slices of 0.1): a co-simulation master compares the times.
TEST_F(RKSuiteIntegratorTest, SliceEndsWithTheSystemAtTheStopTime) {
  auto s = oscillatorSystem();
  auto integ = make(s.get(), 1, 0.03);
  integ->setRelativeTolerance(1e-8);
  integ->preIntegrate();
  for (int k = 1; k <= 10; ++k) {
    integ->subIntegrate(0.1 * k);
    EXPECT_NEAR(s->getTime(), 0.1 * k, 1e-13) << k;
  }
  integ->postIntegrate();
  // The state there is the solution's, not that of the last grid row (t = 0.99); the end
  // time's row follows it.
  ASSERT_GE(s->rows.size(), 2u);
  const auto &gridRow = s->rows[s->rows.size() - 2];
  EXPECT_NEAR(gridRow.t, 0.99, 1e-12);
  EXPECT_GT(std::abs(s->getState()(0) - gridRow.z[0]), 1e-4);
  EXPECT_EQ(s->rows.back().t, 1.0);
}

// preIntegrate, subIntegrate in slices and postIntegrate give the rows of one integrate:
// the same grid times and, each slice going on with RKSUITE's state (or restarting it after an
// event), the same states to the tolerance.
// An event a few nanoseconds before the stop time (closer than the code can step) is handled
// where it lies, and the slice still ends exactly at its stop time.
TEST_F(RKSuiteIntegratorTest, SliceEndsAtItsStopTimeWithAnEventJustBefore) {
  auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.5));
  auto integ = make(s.get(), 1, 0.5 + 5e-9);
  expectPieceEndsAtItsPointWithAnEventJustBefore(*integ, *s);
}

TEST_F(RKSuiteIntegratorTest, SlicesGiveTheRowsOfOneIntegrate) {
  auto whole = ballSystem();
  auto one = make(whole.get(), 1.27, 0.01);
  one->setRelativeTolerance(1e-10);
  one->integrate();

  auto sliced = ballSystem();
  auto integ = make(sliced.get(), 1.27, 0.01);
  integ->setRelativeTolerance(1e-10);
  integ->preIntegrate();
  for (double tStop : {0.2, 0.45, 0.4515236, 0.77, 1.0, 1.27}) integ->subIntegrate(tStop);
  integ->postIntegrate();

  ASSERT_EQ(sliced->rows.size(), whole->rows.size());
  for (std::size_t k = 0; k < whole->rows.size(); ++k) {
    ASSERT_EQ(sliced->rows[k].t, whole->rows[k].t) << k;
    for (std::size_t i = 0; i < whole->rows[k].z.size(); ++i)
      EXPECT_NEAR(sliced->rows[k].z[i], whole->rows[k].z[i], 1e-8) << "row " << k;
  }
  ASSERT_EQ(sliced->shiftTimes.size(), whole->shiftTimes.size());
  for (std::size_t i = 0; i < whole->shiftTimes.size(); ++i)
    EXPECT_NEAR(sliced->shiftTimes[i], whole->shiftTimes[i], 1e-9);
}

// A slice after the caller moved the system's state starts from the new state (RKSUITE set up
// anew, not continued from its own): x' = A x from x = (1, 0) at t = 0.5 up to t = 1, as by an
// integration that starts there.
TEST_F(RKSuiteIntegratorTest, SliceAfterTheStateWasSetStartsFromIt) {
  auto moved = oscillatorSystem();
  auto integ = make(moved.get(), 1, 0.1);
  integ->setRelativeTolerance(1e-10);
  integ->preIntegrate();
  integ->subIntegrate(0.5);
  moved->getState()(0) = 1;
  moved->getState()(1) = 0;
  moved->resetUpToDate();
  integ->subIntegrate(1);
  integ->postIntegrate();

  auto fresh = oscillatorSystem();
  auto reference = make(fresh.get(), 1, 0.1);
  reference->setRelativeTolerance(1e-10);
  reference->setStartTime(0.5);
  reference->setInitialState(talvix::Vec({1, 0}));
  reference->integrate();
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(moved->getState()(i), fresh->getState()(i), 1e-8) << i;
}

TEST_F(RKSuiteIntegratorTest, OneIntegratorAtATimeAndTheGuardIsReleasedOnEveryExit) {
  auto s1 = makeSystem(rotation3().release());
  auto first = make(s1.get(), 1, 0.1);
  auto s2 = makeSystem(rotation3().release());
  auto second = make(s2.get(), 1, 0.1);
  first->preIntegrate();
  EXPECT_EQ(errorOf([&] { second->preIntegrate(); }), "RKSuiteIntegrator can only integrate one system.");
  EXPECT_EQ(errorOf([&] { second->subIntegrate(1); }),
            "(RKSuiteIntegrator::subIntegrate): no integration prepared, preIntegrate must come first");
  first->subIntegrate(0.5);
  first->postIntegrate();
  EXPECT_NO_THROW(second->integrate());

  // A refusal after the guard was taken gives it back.
  second->setThreshold(talvix::Vec({1e-8, 1e-8}));
  EXPECT_EQ(errorOf([&] { second->integrate(); }),
            "(RKSuiteIntegrator::integrate): size of thres does not match, must be 3");
  second->setThreshold(1e-10);
  EXPECT_NO_THROW(second->integrate());

  // So does a failure inside the run (here the system's shift).
  auto *ball = new BouncingBall("B", 1.0, 0.5);
  auto s3 = makeSystem(ball);
  s3->onShift = [] { throw std::runtime_error("shift failed"); };
  auto third = make(s3.get(), 1, 0.01);
  EXPECT_THROW(third->integrate(), std::runtime_error);
  EXPECT_NO_THROW(first->integrate());

  // And the destructor of an integrator that still holds it.
  {
    auto s4 = makeSystem(rotation3().release());
    auto fourth = make(s4.get(), 1, 0.1);
    fourth->preIntegrate();
  }
  EXPECT_NO_THROW(first->integrate());
}

// Every refusal comes before the first row and before RKSUITE sees the setting (RKSUITE
// would end the process on it).
TEST_F(RKSuiteIntegratorTest, RefusalsBeforeAnyRow) {
  struct Case {
    std::function<void(RKSuiteIntegrator &)> set;
    std::string message;
  };
  const std::vector<Case> cases{
    {[](RKSuiteIntegrator &i) { i.setMethod(4); }, "method unknown"},
    {[](RKSuiteIntegrator &i) { i.setMethod(3); },
     "method RK78 has no interpolation for the plot grid and the events; use RK23 or RK45"},
    {[](RKSuiteIntegrator &i) { i.setThreshold(talvix::Vec({1e-6, 1e-6})); }, "size of thres does not match, must be 3"},
    {[](RKSuiteIntegrator &i) { i.setInitialState(talvix::Vec({1, 2})); }, "size of z0 does not match, must be 3, but is 2"},
    {[](RKSuiteIntegrator &i) { i.setRelativeTolerance(0.0100001); },
     "relativeToleranceScalar must lie in [1.11e-15, 0.01], not 0.0100001"},
    {[](RKSuiteIntegrator &i) { i.setRelativeTolerance(1e-16); },
     "relativeToleranceScalar must lie in [1.11e-15, 0.01], not 1e-16"},
    {[](RKSuiteIntegrator &i) { i.setRelativeTolerance(NAN); },
     "relativeToleranceScalar must lie in [1.11e-15, 0.01], not nan"},
    {[](RKSuiteIntegrator &i) { i.setThreshold(talvix::Vec({1e-6, 1e-160, 1e-6})); },
     "threshold entry 2 must be ≥ 1.49331845230681e-154, not 1e-160"},
    {[](RKSuiteIntegrator &i) { i.setInitialStepSize(INFINITY); }, "initialStepsize must be finite, not inf"},
  };
  for (const Case &c : cases) {
    auto s = makeSystem(rotation3().release());
    auto integ = make(s.get(), 1, 0.1);
    c.set(*integ);
    EXPECT_EQ(errorOf([&] { integ->integrate(); }), "(RKSuiteIntegrator::integrate): " + c.message);
    EXPECT_TRUE(s->rows.empty()) << c.message;
  }
  auto empty = makeSystem();
  auto integ = make(empty.get(), 1, 0.1);
  EXPECT_EQ(errorOf([&] { integ->integrate(); }),
            "(RKSuiteIntegrator::integrate): " + noStateText());
  // The ends of RKSUITE's range are accepted.
  for (double tol : {0.01, 1.11e-15}) {
    auto s = makeSystem(rotation3().release());
    auto ok = make(s.get(), 0.01, 0.01);
    ok->setRelativeTolerance(tol);
    EXPECT_NO_THROW(ok->integrate()) << tol;
  }
}

// A stop time that RKSUITE cannot tell from the current time ends nothing: no SETUP, no step.
TEST_F(RKSuiteIntegratorTest, StopTimesAtTheCurrentTimeDoNothing) {
  auto s = makeSystem(rotation3().release());
  auto integ = make(s.get(), 1, 0.1);
  integ->preIntegrate();
  const std::size_t rows = s->rows.size();
  integ->subIntegrate(0);
  integ->subIntegrate(1e-9);
  integ->subIntegrate(-1);
  EXPECT_EQ(s->rows.size(), rows);
  integ->subIntegrate(0.5);
  integ->postIntegrate();
  EXPECT_EQ(s->rows.size(), rows + 5);
}

TEST_F(RKSuiteIntegratorTest, ReadsItsElement) {
  auto integ = read<RKSuiteIntegrator>(
      "RKSuiteIntegrator", span("0", "0.5", "0.1") +
                               "\n<j:method>\"RK23\"</j:method>\n<j:relativeToleranceScalar>1e-9</j:relativeToleranceScalar>"
                               "\n<j:thresholdScalar>1e-8</j:thresholdScalar>\n<j:initialStepsize>1e-3</j:initialStepsize>");
  auto s = makeSystem(rotation3().release());
  integ->setSystem(s.get());
  integ->integrate();
  ASSERT_EQ(s->rows.size(), 6u);
  EXPECT_NEAR(s->rows[5].z[0], std::cos(0.5), 1e-7);

  // The letters without their quotes lose their first and last characters: no known pair.
  auto unquoted = read<RKSuiteIntegrator>("RKSuiteIntegrator", span("0", "1", "0.1") + "\n<j:method>RK45</j:method>");
  unquoted->setSystem(s.get());
  EXPECT_EQ(errorOf([&] { unquoted->integrate(); }), "(RKSuiteIntegrator::integrate): method unknown");
  EXPECT_THROW(read<RKSuiteIntegrator>("RKSuiteIntegrator", span("0", "1", "0.1") + "\n<j:threshold>[1;x]</j:threshold>"),
               Plexary::DOMEvalException);
  EXPECT_THROW(read<RKSuiteIntegrator>("RKSuiteIntegrator", span("0", "1", "0.1") + "\n<j:method></j:method>"),
               Plexary::DOMEvalException);
}

TEST_F(RKSuiteIntegratorTest, StepsAndRowsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  auto s = quietRotation3();
  RKSuiteIntegrator integ;
  integ.setSystem(s.get());
  integ.setPlotStepSize(0.05);
  integ.setEndTime(1);
  integ.preIntegrate();
  const long n = jorvak_test::allocationsOf([&] { integ.subIntegrate(1); });
  integ.postIntegrate();
  EXPECT_EQ(n, 0);
}

} // namespace
