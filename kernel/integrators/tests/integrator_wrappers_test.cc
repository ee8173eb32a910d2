// Every wrapper of a published integration code through the same scenarios: the bouncing
// ball's impact times and heights against the closed form, the damped rotation against its
// solution, a wrong initial state refused before any row, and the guard of codes that run
// once at a time. A new wrapper joins by a row of the table; what only one family does
// stays in that family's test file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/integrators/boost_odeint_dos.h"
#include "kernel/integrators/daspk_integrator.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/phem56_integrator.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/rksuite_integrator.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"

using namespace Jorvak;
using namespace integrator_test;

namespace {

constexpr double g = 9.81;

// The test ball dropped from h with restitution e: it first lands at t1 = sqrt(2h/g), and
// the k-th flight after that lasts 2 e^k t1.
struct BallFlights {
  double h, e;

  double firstImpact() const { return std::sqrt(2 * h / g); }

  // The time of impact k (k = 0 the first).
  double impact(int k) const {
    double t = firstImpact();
    for (int j = 1; j <= k; ++j) t += 2 * std::pow(e, j) * firstImpact();
    return t;
  }

  // The height at time t: a free fall before the first impact, a parabola from each impact
  // on with the upward speed e^k g t1.
  double height(double t) const {
    if (t <= firstImpact()) return h - g * t * t / 2;
    int k = 1;
    while (t > impact(k)) ++k;
    const double s = t - impact(k - 1), v = std::pow(e, k) * g * firstImpact();
    return v * s - g * s * s / 2;
  }
};

// Whether the impact times are those of the closed form within the tolerance.
testing::AssertionResult impactsFollowTheClosedForm(const std::vector<double> &times, const BallFlights &ball,
                                                    double tolerance) {
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double expected = ball.impact(static_cast<int>(k));
    if (!(std::fabs(times[k] - expected) <= tolerance))
      return testing::AssertionFailure() << "impact " << k << " at " << times[k] << ", the closed form has "
                                         << expected << " (tolerance " << tolerance << ")";
  }
  return testing::AssertionSuccess();
}

// The check itself: the closed-form times pass, the same times 1e-3 late fail.
TEST(ImpactCheck, TellsImpactsOneMillisecondLate) {
  const BallFlights ball{1, 0.5};
  std::vector<double> times;
  for (int k = 0; k < 4; ++k) times.push_back(ball.impact(k));
  EXPECT_TRUE(impactsFollowTheClosedForm(times, ball, 1e-7));
  EXPECT_NEAR(times[0], std::sqrt(2 / g), 1e-15);
  EXPECT_NEAR(times[1] - times[0], 2 * 0.5 * std::sqrt(2 / g), 1e-15);
  for (std::size_t k = 0; k < times.size(); ++k) {
    std::vector<double> late = times;
    late[k] += 1e-3;
    EXPECT_FALSE(impactsFollowTheClosedForm(late, ball, 1e-7)) << "impact " << k;
  }
  // Heights join at the impacts, and the second flight rises to e² h.
  EXPECT_NEAR(ball.height(times[0]), 0, 1e-12);
  EXPECT_NEAR(ball.height((times[0] + times[1]) / 2), 0.25, 1e-12);
}

struct WrapperCase {
  const char *name;
  // A wrapper of the code set to its tolerance for these runs.
  std::function<std::unique_ptr<RootFindingIntegrator>()> make;
  // What the runs must meet: event times and states.
  double tolerance;
  // The refusal of a run of the code while one runs; null where runs may nest.
  const char *guard;
};

void PrintTo(const WrapperCase &c, std::ostream *os) { *os << c.name; }

template <class T>
std::function<std::unique_ptr<RootFindingIntegrator>()> at(double tol, std::function<void(T &)> set = {}) {
  return [tol, set] {
    auto integ = std::make_unique<T>();
    integ->setAbsoluteTolerance(tol);
    integ->setRelativeTolerance(tol);
    if (set) set(*integ);
    return integ;
  };
}

// RKSUITE has a relative tolerance and a threshold instead of an absolute tolerance.
std::function<std::unique_ptr<RootFindingIntegrator>()> rksuite(int method, double tol) {
  return [method, tol] {
    auto integ = std::make_unique<RKSuiteIntegrator>();
    integ->setMethod(method);
    integ->setRelativeTolerance(tol);
    return integ;
  };
}

const char *const odepackGuard =
    "Only one integration with LSODARIntegrator, LSODERIntegrator and LSODEIntegrator at a time is possible.";
const char *const implicitGuard = "Only one integration with RADAU5, RADAU, RODAS and SEULEX at a time is possible.";

const WrapperCase wrapperCases[] = {
    {"LSODE_10", at<LSODEIntegrator>(1e-10), 1e-7, odepackGuard},
    {"LSODE_22", at<LSODEIntegrator>(1e-10, [](LSODEIntegrator &i) { i.setMethod(22); }), 1e-7, odepackGuard},
    {"LSODA", at<LSODAIntegrator>(1e-10), 1e-7, odepackGuard},
    {"LSODI", at<LSODIIntegrator>(1e-10, [](LSODIIntegrator &i) { i.setRootFindingAccuracy(1e-12); }), 1e-7,
     "Only one integration with LSODARIntegrator, LSODKRIntegrator and LSODEIntegrator at a time is possible."},
    {"DASPK", at<DASPKIntegrator>(1e-10, [](DASPKIntegrator &i) { i.setFormalism(DASPKIntegrator::ODE); }), 1e-7,
     "Only one integration with DASPKIntegrator at a time is possible."},
    {"RADAU5", at<RADAU5Integrator>(1e-10), 1e-7, implicitGuard},
    {"RADAU", at<RADAUIntegrator>(1e-10), 1e-7, implicitGuard},
    {"RODAS", at<RODASIntegrator>(1e-10), 1e-7, implicitGuard},
    {"SEULEX", at<SEULEXIntegrator>(1e-10), 1e-7, implicitGuard},
    {"PHEM56_DEC",
     at<PHEM56Integrator>(1e-10, [](PHEM56Integrator &i) { i.setLinearAlgebra(PHEM56Integrator::DEC); }), 1e-7,
     "Only one integration with PHEM56 at a time is possible."},
    {"PHEM56_DGETRF",
     at<PHEM56Integrator>(1e-10, [](PHEM56Integrator &i) { i.setLinearAlgebra(PHEM56Integrator::DGETRF); }), 1e-7,
     "Only one integration with PHEM56 at a time is possible."},
    {"DOPRI5", at<DOPRI5Integrator>(1e-10), 1e-7, "Only one integration with DOPRI5 at a time is possible."},
    {"DOP853", at<DOP853Integrator>(1e-10), 1e-7, "Only one integration with DOP853 at a time is possible."},
    {"ODEX", at<ODEXIntegrator>(1e-10), 1e-7, "Only one integration with ODEX at a time is possible."},
    {"RKSUITE_RK23", rksuite(1, 1e-9), 1e-7, "RKSuiteIntegrator can only integrate one system."},
    {"RKSUITE_RK45", rksuite(2, 1e-10), 1e-7, "RKSuiteIntegrator can only integrate one system."},
    {"Boost_RKDOPRI5", at<BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>>(1e-10), 1e-7, nullptr},
    {"Boost_BulirschStoer", at<BoostOdeintDOS<BoostOdeintHelper::BulirschStoer>>(1e-10), 1e-7, nullptr},
    {"Boost_Rosenbrock4", at<BoostOdeintDOS<BoostOdeintHelper::Rosenbrock4>>(1e-10), 1e-6, nullptr},
    // First order with a fixed step: its errors are of the step's size.
    {"Boost_Euler",
     at<BoostOdeintDOS<BoostOdeintHelper::Euler>>(
         1e-10, [](BoostOdeintDOS<BoostOdeintHelper::Euler> &i) { i.setInitialStepSize(1e-5); }),
     1e-4, nullptr},
};

using integrator_test::runQuietly;

class IntegratorWrapperTest : public IntegratorTest, public testing::WithParamInterface<WrapperCase> {
 protected:
  std::unique_ptr<RootFindingIntegrator> make(DynamicSystemSolver *s, double t1, double dt) {
    return spanned(GetParam().make(), s, t1, dt);
  }
};

// Four impacts before t = 1.27, at the closed-form times; the rows lie on the grid k·0.01 and
// follow the closed-form heights.
TEST_P(IntegratorWrapperTest, BallImpactsAtTheClosedFormTimes) {
  const WrapperCase &c = GetParam();
  const BallFlights flights{1.0, 0.5};
  auto s = ballSystem();
  auto integ = make(s.get(), 1.27, 0.01);
  runQuietly(*integ);
  ASSERT_EQ(s->shiftTimes.size(), 4u);
  EXPECT_TRUE(impactsFollowTheClosedForm(s->shiftTimes, flights, c.tolerance));
  ASSERT_EQ(s->rows.size(), 128u);
  for (std::size_t k = 0; k < s->rows.size(); ++k) {
    ASSERT_NEAR(s->rows[k].t, 0.01 * static_cast<double>(k), 1e-12) << "row " << k;
    EXPECT_NEAR(s->rows[k].z[0], flights.height(s->rows[k].t), 10 * c.tolerance) << "row " << k;
  }
  EXPECT_EQ(s->rows[0].z, (std::vector<double>{1.0, 0.0}));
  EXPECT_GE(s->getTime(), 1.27 - 1e-8);
}

// A stop function that changes sign 1e-9 s after every event keeps the run at one time: it
// ends with an error after the bounded number of shifts, naming the time and the link whose
// stop function switched; the plot file keeps the row written before the events.
TEST_P(IntegratorWrapperTest, EventsThatNeverLetTheRunAdvanceAreRefused) {
  auto s = std::make_unique<EventSystem>("TS", EventSystem::PlotToFile);
  s->addObject(new jorvak_test::FallingPoint("P"));
  s->addLink(new jorvak_test::ChatteringStop("Chatter", 1e-9));
  s->initialize();
  // The system solver's own shift, which counts the shifts and ends each by activity level 5.
  s->onShift = [raw = s.get()] { raw->DynamicSystemSolver::shift(); };
  auto integ = make(s.get(), 1, 0.1);
  const std::string error = jorvak_test::errorOf([&] { runQuietly(*integ); });
  const std::string head =
      "The system shifted " + std::to_string(DynamicSystemSolver::maxShiftsAtOneTime) + " times in a row at t = ";
  const std::size_t at = error.find(head);
  ASSERT_NE(at, std::string::npos) << error << " (" << s->shiftTimes.size() << " shifts)";
  // A shift every delay, each located to within the root-finding accuracy after it.
  const double t = std::stod(error.substr(at + head.size()));
  EXPECT_GE(t, 0.99e-6) << error;
  EXPECT_LE(t, 1.2e-6) << error;
  EXPECT_NE(error.find("the stop functions that switched are those of \"/Link[Chatter]\""), std::string::npos)
      << error;
  EXPECT_EQ(s->shiftTimes.size(), static_cast<std::size_t>(DynamicSystemSolver::maxShiftsAtOneTime));
  integ.reset();
  s.reset();
  H5::File file("TS.jvkh5", H5::File::read);
  auto *data = file.openChildObject<H5::VectorSerie<double>>("objects/P/data");
  ASSERT_EQ(data->getRows(), 1u);
  EXPECT_EQ(data->getRow(0)[0], 0);
}

// x' = y, y' = -x, w' = -w/2 from (1, 0, 2) up to 2.05 with a row every 0.1 and one at the end
// time: 22 rows on cos t, -sin t and 2 exp(-t/2).
TEST_P(IntegratorWrapperTest, LinearSystemFollowsItsSolution) {
  const WrapperCase &c = GetParam();
  auto s = makeSystem(rotation3().release());
  auto integ = make(s.get(), 2.05, 0.1);
  runQuietly(*integ);
  ASSERT_EQ(s->rows.size(), 22u);
  EXPECT_NEAR(s->rows[20].t, 2.0, 1e-12);
  EXPECT_EQ(s->rows[21].t, 2.05);
  for (const auto &row : s->rows) {
    EXPECT_NEAR(row.z[0], std::cos(row.t), c.tolerance) << "t = " << row.t;
    EXPECT_NEAR(row.z[1], -std::sin(row.t), c.tolerance) << "t = " << row.t;
    EXPECT_NEAR(row.z[2], 2 * std::exp(-0.5 * row.t), c.tolerance) << "t = " << row.t;
  }
  EXPECT_GE(s->getTime(), 2.0);
}

// An initial state of the wrong size is refused before the first row.
TEST_P(IntegratorWrapperTest, WrongInitialStateRefusedBeforeAnyRow) {
  auto s = makeSystem(rotation3().release());
  auto integ = make(s.get(), 1, 0.1);
  integ->setInitialState(talvix::Vec({1, 2}));
  const std::string message = errorOf([&] { integ->integrate(); });
  EXPECT_NE(message.find("size of z0 does not match, must be 3"), std::string::npos) << message;
  EXPECT_TRUE(s->rows.empty());
}

// The runner's interrupt ends the run at the code's next steps with the rows up to there.
TEST_P(IntegratorWrapperTest, InterruptEndsTheRunAtAStep) {
  auto s = makeSystem(rotation3().release());
  auto integ = make(s.get(), 2, 0.01);
  testing::internal::CaptureStdout();
  // The codes' steps may span many rows: the stop comes at the step's end, well before 2.
  expectInterruptEndsTheRun(*integ, *s, 0.5, 1);
  testing::internal::GetCapturedStdout();
}

// A run started inside an event of a run of the same code is refused with the guard's text
// and writes no row; the running one goes on, and the code is free after it. Codes without
// a guard run nested.
TEST_P(IntegratorWrapperTest, RunInsideARun) {
  const WrapperCase &c = GetParam();
  auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.25));
  auto outer = make(s.get(), 0.5, 0.01);
  auto s2 = makeSystem(rotation3().release());
  auto inner = make(s2.get(), 1, 0.1);
  std::string message;
  s->onShift = [&] { message = errorOf([&] { inner->integrate(); }); };
  runQuietly(*outer);
  EXPECT_EQ(s->shiftTimes.size(), 1u);
  if (c.guard) {
    EXPECT_EQ(message, c.guard);
    EXPECT_TRUE(s2->rows.empty());
    EXPECT_FALSE(odePackInUse.load());
    runQuietly(*inner);
  } else {
    EXPECT_EQ(message, "");
  }
  EXPECT_EQ(s2->rows.size(), 11u);
}

// A wrapper whose events come late fails the ball's scenario: DOPRI5 locating them only to
// 1e-3, so that each shift falls up to 1e-3 after the sign change of the stop function.
TEST_F(IntegratorTest, WrapperWithLateEventsFailsTheImpactCheck) {
  const BallFlights flights{1.0, 0.5};
  auto s = ballSystem();
  auto integ = spanned(at<DOPRI5Integrator>(1e-10, [](DOPRI5Integrator &i) { i.setRootFindingAccuracy(1e-3); })(),
                       s.get(), 1.27, 0.01);
  runQuietly(*integ);
  ASSERT_EQ(s->shiftTimes.size(), 4u);
  const double late = s->shiftTimes[0] - flights.impact(0);
  EXPECT_GT(late, 1e-7);
  EXPECT_LE(late, 1e-3);
  EXPECT_FALSE(impactsFollowTheClosedForm(s->shiftTimes, flights, 1e-7));
  // Every row's tolerance fails events 1e-3 late.
  for (const WrapperCase &c : wrapperCases) EXPECT_LT(c.tolerance, 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Wrappers, IntegratorWrapperTest, testing::ValuesIn(wrapperCases),
                         [](const testing::TestParamInfo<WrapperCase> &info) { return std::string(info.param.name); });

} // namespace
