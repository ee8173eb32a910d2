// The LSODE and LSODA wrappers end to end on systems built in code: the refusals, a failed
// code, the method element and the one-ODEPACK-run guard across the wrappers and threads
// (the scenarios every wrapper shares are integrator_wrappers_test.cc).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/odepack_integrators.h"
#include "integrator_test_util.h"
#include "testsupport/captured_messages.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::BouncingBall;
using jorvak_test::LinearStates;

namespace {

struct Wrapper {
  const char *name;     // LSODE method 10, LSODE method 22, LSODA
  const char *element;  // the class name in the messages
  const char *code;     // the code name in the failure message
  std::function<std::unique_ptr<OdepackIntegrator>()> make;
};

const std::vector<Wrapper> &wrappers() {
  static const std::vector<Wrapper> w{
    {"LSODE 10", "LSODEIntegrator", "LSODE", [] { return std::make_unique<LSODEIntegrator>(); }},
    {"LSODE 22", "LSODEIntegrator", "LSODE",
     [] {
       auto i = std::make_unique<LSODEIntegrator>();
       i->setMethod(22);
       return i;
     }},
    {"LSODA", "LSODAIntegrator", "LSODA", [] { return std::make_unique<LSODAIntegrator>(); }},
  };
  return w;
}

class OdepackWrapperTest : public IntegratorTest {
 protected:
  std::unique_ptr<OdepackIntegrator> make(const Wrapper &w, EventSystem *s, double t1, double dt) {
    return spanned(w.make(), s, t1, dt);
  }
};

// Each refusal is raised before the first row, and the guard is free again afterwards.
TEST_F(OdepackWrapperTest, RefusalsBeforeAnyRow) {
  struct Case {
    std::function<void(OdepackIntegrator &)> set;
    std::string message;
  };
  const std::vector<Case> cases{
    {[](OdepackIntegrator &i) { i.setAbsoluteTolerance(talvix::Vec({1e-6, 1e-6})); },
     "size of aTol does not match, must be 3"},
    {[](OdepackIntegrator &i) { i.setRelativeTolerance(talvix::Vec({1e-6, 1e-6})); },
     "size of rTol does not match, must be 3"},
    {[](OdepackIntegrator &i) {
       i.setAbsoluteTolerance(talvix::Vec({1e-6, 1e-6}));
       i.setRelativeTolerance(talvix::Vec({1e-6, 1e-6}));
     },
     "size of aTol does not match, must be 3"},
    {[](OdepackIntegrator &i) { i.setInitialState(talvix::Vec({1, 2})); }, "size of z0 does not match, must be 3, but is 2"},
  };
  for (const Wrapper &w : wrappers()) {
    for (const Case &c : cases) {
      auto s = makeSystem(rotation3().release());
      auto integ = make(w, s.get(), 1, 0.1);
      c.set(*integ);
      EXPECT_EQ(errorOf([&] { integ->integrate(); }), std::string("(") + w.element + "::integrate): " + c.message);
      EXPECT_TRUE(s->rows.empty()) << c.message;
      EXPECT_FALSE(odePackInUse.load());
    }
    auto empty = makeSystem();
    auto integ = make(w, empty.get(), 1, 0.1);
    EXPECT_EQ(errorOf([&] { integ->integrate(); }),
              std::string("(") + w.element + "::integrate): " + noStateText());
    EXPECT_FALSE(odePackInUse.load());
  }
}

TEST_F(OdepackWrapperTest, TolerancesMayMixScalarAndVector) {
  for (const Wrapper &w : wrappers()) {
    auto s = makeSystem(rotation3().release());
    auto integ = make(w, s.get(), 1, 0.1);
    integ->setRelativeTolerance(talvix::Vec({1e-9, 1e-9, 1e-9}));
    integ->integrate();
    EXPECT_EQ(integ->getAbsoluteTolerance().size(), 1);  // the default put into the member
    EXPECT_EQ(integ->getAbsoluteTolerance().e(0), 1e-6);
    EXPECT_NEAR(s->rows.back().z[0], std::cos(1.0), 1e-5) << w.name;
  }
}

TEST_F(OdepackWrapperTest, NegativeStepLimitIsRefusedAsWhenRead) {
  for (const Wrapper &w : wrappers()) {
    auto s = makeSystem(rotation3().release());
    auto integ = make(w, s.get(), 1, 0.1);
    EXPECT_EQ(errorOf([&] { integ->setStepLimit(-1); }), "stepLimit must be ≥ 0, not -1") << w.name;
  }
}

TEST_F(OdepackWrapperTest, MethodElement) {
  struct Case {
    const char *text;
    int method;
  };
  const Case cases[] = {{"\"nonstiff\"", 10}, {"\"Adams\"", 10}, {"\"stiff\"", 22},
                        {"\"BDF\"", 22},      {"BDF", 23},       {"\"implicit\"", 23}};
  for (const Case &c : cases) {
    auto integ = read<LSODEIntegrator>("LSODEIntegrator",
                                       span("0", "1", "0.1") + "\n<j:method>" + c.text + "</j:method>");
    EXPECT_EQ(integ->getMethod(), c.method) << c.text;
  }
  auto s = makeSystem(rotation3().release());
  auto integ = std::make_unique<LSODEIntegrator>();
  integ->setSystem(s.get());
  integ->setMethod(23);
  EXPECT_EQ(errorOf([&] { integ->integrate(); }), "(LSODEIntegrator::integrate): method unknown");
  EXPECT_TRUE(s->rows.empty());
  // A flag that would call a Jacobian routine the wrapper does not have is refused as well.
  integ->setMethod(21);
  EXPECT_EQ(errorOf([&] { integ->integrate(); }), "(LSODEIntegrator::integrate): method unknown");
}

TEST_F(OdepackWrapperTest, SettingsFromTheElement) {
  auto integ = read<LSODAIntegrator>("LSODAIntegrator", span("0", "1", "0.1") +
                                                            "\n<j:absoluteTolerance>[1e-7;2e-7]</j:absoluteTolerance>"
                                                            "\n<j:relativeToleranceScalar>1e-5</j:relativeToleranceScalar>"
                                                            "\n<j:minimumStepSize>1e-12</j:minimumStepSize>"
                                                            "\n<j:stepLimit>7</j:stepLimit>");
  EXPECT_EQ(integ->getAbsoluteTolerance().size(), 2);
  EXPECT_EQ(integ->getRelativeTolerance().e(0), 1e-5);
}

// A step that ends closer to the end time than the codes can step (1e-9 before it), without
// an event, still ends the run at the end time with its row, carried from the step's end (not
// from the step's row at 0.4, where a first-order step to the end would miss the free fall's
// curvature by 0.05). Steps of 1/8 from a first one of 1/8 end at multiples of it, 0.5 among
// them, whatever the end time: the state there is a longer run's row at 0.5.
TEST_F(OdepackWrapperTest, StepEndingJustBeforeTheEndTimeKeepsTheEndRow) {
  const double t1 = 0.5 + 1e-9;
  auto run = [this](const Wrapper &w, double end, double plot) {
    auto s = fallingPointSystem();
    auto integ = make(w, s.get(), end, plot);
    integ->setInitialState(talvix::Vec({0, 1, 0, 0, 0, 0}));
    integ->setInitialStepSize(0.125);
    integ->setMaximumStepSize(0.125);
    integ->setAbsoluteTolerance(0.1);
    integ->setRelativeTolerance(0.1);
    integ->integrate();
    return s;
  };
  for (const Wrapper &w : wrappers()) {
    SCOPED_TRACE(w.name);
    const auto longer = run(w, 1, 0.5);
    ASSERT_EQ(longer->rows.size(), 3u);
    ASSERT_EQ(longer->rows[1].t, 0.5);
    const auto s = run(w, t1, 0.4);
    ASSERT_EQ(s->rows.size(), 3u);
    EXPECT_EQ(s->rows.back().t, t1);
    EXPECT_EQ(s->getTime(), t1);
    for (int i : {1, 4}) {
      EXPECT_NEAR(s->getState().e(i), longer->rows[1].z[i], 1e-7) << i;
      EXPECT_NEAR(s->rows.back().z[i], longer->rows[1].z[i], 1e-7) << i;
    }
  }
}

// A second ODEPACK integration, inside an event of the first or in another thread, is
// refused with the guard's text; the running one goes on, and the guard is free after it.
TEST_F(OdepackWrapperTest, OneOdepackIntegrationAtATime) {
  const std::string refusal =
      "Only one integration with LSODARIntegrator, LSODERIntegrator and LSODEIntegrator at a time is possible.";
  for (const Wrapper &w : wrappers()) {
    for (const Wrapper &other : wrappers()) {
      // One crossing only: the last step of a code may pass the end time by far.
      auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.25));
      auto integ = make(w, s.get(), 0.5, 0.01);
      auto s2 = makeSystem(rotation3().release());
      auto inner = make(other, s2.get(), 1, 0.1);
      std::string message;
      s->onShift = [&] { message = errorOf([&] { inner->integrate(); }); };
      integ->integrate();
      EXPECT_EQ(message, refusal) << w.name << " / " << other.name;
      EXPECT_EQ(s->shiftTimes.size(), 1u);
      EXPECT_TRUE(s2->rows.empty());
      EXPECT_FALSE(odePackInUse.load());
    }
  }
  auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.25));
  auto first = std::make_unique<LSODAIntegrator>();
  first->setSystem(s.get());
  first->setEndTime(0.5);
  first->setPlotStepSize(0.01);
  std::promise<void> inside, proceed;
  std::shared_future<void> go = proceed.get_future().share();
  s->onShift = [&] {
    inside.set_value();
    go.wait();
  };
  std::thread runner([&] { first->integrate(); });
  inside.get_future().wait();
  auto s2 = makeSystem(rotation3().release());
  auto second = std::make_unique<LSODEIntegrator>();
  second->setSystem(s2.get());
  EXPECT_EQ(errorOf([&] { second->integrate(); }), refusal);
  proceed.set_value();
  runner.join();
  EXPECT_NO_THROW(second->integrate());
}

// x' = -x, y' = -lambda y from (1, 1): the slow mode lets the steps grow, the fast one bounds
// those of the Adams method at about 0.5 / lambda once it has decayed.
std::unique_ptr<jorvak_test::LinearStates> decays(double lambda) {
  talvix::SqrMat A(2);
  A(0, 0) = -1;
  A(1, 1) = -lambda;
  return std::make_unique<jorvak_test::LinearStates>("X", A, talvix::Vec({1, 1}));
}

// A decay whose fast mode bounds the Adams steps far below what their error allows (lambda 1e5
// at 1e-4) is said stiff when it becomes so, and the run stops once it stays so, naming the stiff
// method, its rows up to there on the closed form; at lambda 1e3 the held steps over 10 s are
// told once but too few to stop the run. BDF and LSODA take both in steps of their accuracy,
// and a motion without a fast mode is not told.
TEST_F(OdepackWrapperTest, AdamsStepsHeldByStabilityAreToldAndStopARunThatStaysSo) {
  struct Case {
    const char *what;
    double lambda;  // 0: rotation3
    bool told, stops;
  };
  const std::vector<Case> cases{{"stiff", 1e5, true, true}, {"stiff for a while", 1e3, true, false},
                                {"no fast mode", 0, false, false}};
  for (const Wrapper &w : wrappers()) {
    const bool adams = std::string(w.name) == "LSODE 10";
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.what);
      auto s = makeSystem(c.lambda > 0 ? decays(c.lambda).release() : rotation3().release());
      plexary_test::CapturedMessages warn;
      auto integ = make(w, s.get(), 10, 0.01);
      integ->setAbsoluteTolerance(1e-4);
      integ->setRelativeTolerance(1e-4);
      const std::string error = errorOf([&] { integ->integrate(); });
      const std::string stiff = "set <method>\"stiff\"</method> (BDF)";
      EXPECT_EQ(warn.str().find("LSODE's Adams method meets a stiff motion at t = ") != std::string::npos,
                adams && c.told)
          << warn.str();
      if (adams && c.told) {
        EXPECT_NE(warn.str().find(stiff), std::string::npos) << warn.str();
      }
      if (!(adams && c.stops)) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(s->rows.back().t, 10);
        continue;
      }
      EXPECT_EQ(error.find("LSODE's Adams method stopped at t = "), 0u) << error;
      EXPECT_NE(error.find(stiff), std::string::npos) << error;
      ASSERT_FALSE(s->rows.empty());
      EXPECT_LT(s->rows.back().t, 10);
      for (const auto &row : s->rows) EXPECT_NEAR(row.z[0], std::exp(-row.t), 1e-3) << row.t;
    }
  }
}

} // namespace
