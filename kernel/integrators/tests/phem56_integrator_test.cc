// The PHEM56 wrapper end to end: the test ball's events at the DOPRI5 wrapper's times with
// both dense linear algebras, the refusal of an unknown linear algebra, the located stop
// at a failure of the code and the one-run-at-a-time guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integrator_test_util.h"
#include "kernel/integrators/phem56_integrator.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::BouncingBall;

namespace {

class PHEM56IntegratorTest : public IntegratorTest {};

TEST_F(PHEM56IntegratorTest, BouncingBallGivesTheDopri5EventTimes) {
  // The event times of the DOPRI5 wrapper on the same ball at 1e-10.
  const double expected[] = {0.451523641, 0.903047282, 1.128809102, 1.241690013};
  for (auto la : {PHEM56Integrator::DEC, PHEM56Integrator::DGETRF}) {
    auto *ball = new BouncingBall("B", 1.0, 0.5);
    auto s = makeSystem(ball);
    s->onShift = [ball] { ball->bounce(); };
    PHEM56Integrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(1.27);
    integ.setPlotStepSize(0.01);
    integ.setLinearAlgebra(la);
    integ.setAbsoluteTolerance(1e-10);
    integ.setRelativeTolerance(1e-10);
    testing::internal::CaptureStdout();
    integ.integrate();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(s->shiftTimes.size(), 4u) << la;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s->shiftTimes[i], expected[i], 1e-7) << la << " event " << i;
    EXPECT_EQ(s->rows.size(), 128u) << la;
    EXPECT_NEAR(s->rows[30].z[0], 1 - 4.905 * 0.09, 1e-9) << la;
    EXPECT_NEAR(s->getTime(), 1.27, 1e-8) << la;
  }
}

TEST_F(PHEM56IntegratorTest, RefusalsAndFailures) {
  auto *ball = new BouncingBall("B", 1.0, 0.5);
  auto s = makeSystem(ball);
  s->onShift = [ball] { ball->bounce(); };
  PHEM56Integrator integ;
  integ.setSystem(s.get());
  integ.setEndTime(1.0);
  integ.setPlotStepSize(0.01);
  integ.setLinearAlgebra(PHEM56Integrator::unknownLinearAlgebra);
  EXPECT_EQ(errorOf([&] { integ.integrate(); }), "(PHEM56Integrator::integrate): linear algebra unknown");
  EXPECT_TRUE(s->rows.empty());

  // Too few steps allowed: the code's flag stops the run instead of a restart from the
  // same state.
  integ.setLinearAlgebra(PHEM56Integrator::DEC);
  integ.setStepLimit(3);
  testing::internal::CaptureStdout();
  const std::string message = errorOf([&] { integ.integrate(); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(message, "Integrator PHEM56 failed with idid = -2");

  // A run inside a run is refused; the guard is free again afterwards.
  integ.setStepLimit(100000);
  auto *ball2 = new BouncingBall("B2", 1.0, 0.5);
  auto s2 = makeSystem(ball2);
  PHEM56Integrator inner;
  inner.setSystem(s2.get());
  inner.setEndTime(0.5);
  s->onShift = [&] { inner.integrate(); };
  testing::internal::CaptureStdout();
  EXPECT_EQ(errorOf([&] { integ.integrate(); }), "Only one integration with PHEM56 at a time is possible.");
  s->onShift = [ball] { ball->bounce(); };
  integ.integrate();
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(s->getTime(), 1.0, 1e-8);
}

} // namespace
