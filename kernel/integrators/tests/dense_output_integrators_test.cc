// The wrappers of the explicit codes end to end on systems built in code: free fall at the
// default tolerances, the refusals before any row, failed codes, errors in the callback and
// runs in another thread (the scenarios every wrapper shares are integrator_wrappers_test.cc).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <thread>
#include <stdexcept>
#include <string>
#include <limits>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "integrator_test_util.h"
#include "testsupport/allocation_counter.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::BouncingBall;
using jorvak_test::LinearStates;

namespace {

struct Wrapper {
  const char *name;  // code name in the messages
  const char *element;
  int tooManySteps;  // the code's IDID when it needs more steps than allowed
  std::function<std::unique_ptr<ExplicitDenseOutputIntegrator>()> make;
};

const std::vector<Wrapper> &wrappers() {
  static const std::vector<Wrapper> w{
    {"DOPRI5", "DOPRI5Integrator", -2, [] { return std::make_unique<DOPRI5Integrator>(); }},
    {"DOP853", "DOP853Integrator", -2, [] { return std::make_unique<DOP853Integrator>(); }},
    {"ODEX", "ODEXIntegrator", -1, [] { return std::make_unique<ODEXIntegrator>(); }},
  };
  return w;
}

class DenseOutputWrapperTest : public IntegratorTest {
 protected:
  std::unique_ptr<ExplicitDenseOutputIntegrator> make(const Wrapper &w, EventSystem *s, double t1, double dt) {
    return spanned(w.make(), s, t1, dt);
  }
};

// Free fall, y = 1 - 4.905 t², at the default tolerances: a point mass of the test objects
// and a rigid body translated along y, both starting at rest at height 1.
TEST_F(DenseOutputWrapperTest, FreeFallAtDefaultTolerances) {
  struct Case {
    const char *name;
    std::function<std::unique_ptr<EventSystem>()> make;
    talvix::Vec z0;
    int y;  // the index of the height in the state
  };
  const std::vector<Case> cases{
    {"point mass", [this] { return fallingPointSystem(); }, talvix::Vec({0, 1, 0, 0, 0, 0}), 1},
    {"rigid body",
     [] {
       auto s = std::make_unique<EventSystem>("TS");
       talvix::Vec3 g;
       g(1) = -9.81;
       s->getJorvakEnvironment()->setAccelerationOfGravity(g);
       auto *b = new RigidBody("B");
       b->setMass(2);
       b->setTranslation(static_cast<Function<talvix::Vec3(talvix::VecV)> *>(new TranslationAlongYAxis<talvix::VecV>));
       s->addObject(b);
       s->initialize();
       return s;
     },
     talvix::Vec({1, 0}), 0},
  };
  for (const Case &c : cases)
    for (const Wrapper &w : wrappers()) {
      auto s = c.make();
      auto integ = make(w, s.get(), 0.5, 0.05);
      integ->setInitialState(c.z0);
      integ->integrate();
      ASSERT_EQ(s->rows.size(), 11u) << w.name << ", " << c.name;
      for (const auto &row : s->rows)
        EXPECT_NEAR(row.z[c.y], 1 - 4.905 * row.t * row.t, 1e-5) << w.name << ", " << c.name << " at " << row.t;
    }
}
// Each refusal is raised before the first row.
TEST_F(DenseOutputWrapperTest, SizeChecksBeforeAnyRow) {
  struct Case {
    std::function<void(ExplicitDenseOutputIntegrator &)> set;
    std::string message;
  };
  const std::vector<Case> cases{
    {[](ExplicitDenseOutputIntegrator &i) { i.setAbsoluteTolerance(talvix::Vec({1e-6, 1e-6, 1e-6})); },
     "size of rTol does not match aTol, must be 3"},
    {[](ExplicitDenseOutputIntegrator &i) { i.setRelativeTolerance(talvix::Vec({1e-6, 1e-6, 1e-6})); },
     "size of rTol does not match aTol, must be 1"},
    {[](ExplicitDenseOutputIntegrator &i) { i.setAbsoluteTolerance(talvix::Vec({1e-6, 1e-6})); },
     "size of aTol does not match, must be 3"},
    {[](ExplicitDenseOutputIntegrator &i) { i.setInitialState(talvix::Vec({1, 2})); },
     "size of z0 does not match, must be 3"},
  };
  for (const Wrapper &w : wrappers()) {
    for (const Case &c : cases) {
      auto s = makeSystem(rotation3().release());
      auto integ = make(w, s.get(), 1, 0.1);
      c.set(*integ);
      EXPECT_EQ(errorOf([&] { integ->integrate(); }),
                std::string("(") + w.element + "::integrate): " + c.message);
      EXPECT_TRUE(s->rows.empty()) << c.message;
    }
    auto empty = makeSystem();
    auto integ = make(w, empty.get(), 1, 0.1);
    EXPECT_EQ(errorOf([&] { integ->integrate(); }),
              std::string("(") + w.element + "::integrate): " + noStateText());
    EXPECT_TRUE(empty->rows.empty());
  }
}

// A code that stops (here: too many steps) ends the run with its flag instead of being
// called again from where it stopped.
TEST_F(DenseOutputWrapperTest, FailedCodeStopsTheRun) {
  for (const Wrapper &w : wrappers()) {
    auto s = makeSystem(rotation3().release());
    auto integ = make(w, s.get(), 100, 0.1);
    integ->setStepLimit(3);
    testing::internal::CaptureStdout();
    const std::string message = errorOf([&] { integ->integrate(); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(message, std::string("Integrator ") + w.name + " failed with idid = " + std::to_string(w.tooManySteps));
  }
}

// An error in the step callback leaves the code and the wrapper with the tolerances as they
// were and the code free for the next run; a run inside a run is refused.
TEST_F(DenseOutputWrapperTest, ErrorsLeaveTolerancesAndTheCodeFree) {
  for (const Wrapper &w : wrappers()) {
    auto *ball = new BouncingBall("B", 1.0, 0.5);
    auto s = makeSystem(ball);
    auto integ = make(w, s.get(), 1, 0.01);
    integ->setAbsoluteTolerance(talvix::Vec({1e-7, 2e-7}));
    integ->setRelativeTolerance(talvix::Vec({3e-7, 4e-7}));
    s->onShift = [] { throw std::runtime_error("shift failed"); };
    EXPECT_THROW(integ->integrate(), std::runtime_error);
    EXPECT_EQ(std::vector<double>(integ->getAbsoluteTolerance().begin(), integ->getAbsoluteTolerance().end()),
              (std::vector<double>{1e-7, 2e-7}));
    EXPECT_EQ(std::vector<double>(integ->getRelativeTolerance().begin(), integ->getRelativeTolerance().end()),
              (std::vector<double>{3e-7, 4e-7}));

    auto s2 = makeSystem(rotation3().release());
    auto inner = make(w, s2.get(), 1, 0.1);
    s->onShift = [&] { inner->integrate(); };
    EXPECT_EQ(errorOf([&] { integ->integrate(); }),
              std::string("Only one integration with ") + w.name + " at a time is possible.");
    EXPECT_TRUE(s2->rows.empty());
    s->onShift = [ball] { ball->bounce(); };
    integ->integrate();
    EXPECT_EQ(s->shiftTimes.size(), 2u + 2u) << w.name;  // two refused, two bounces before t = 1
  }
}

// A run in another thread holds the code: a second run is refused while it lasts.
TEST_F(DenseOutputWrapperTest, RunInAnotherThreadIsRefused) {
  for (const Wrapper &w : wrappers()) {
    auto *ball = new BouncingBall("B", 1.0, 0.5);
    auto s = makeSystem(ball);
    auto first = make(w, s.get(), 0.5, 0.01);
    std::promise<void> inside, proceed;
    std::shared_future<void> go = proceed.get_future().share();
    s->onShift = [&] {
      ball->bounce();
      inside.set_value();
      go.wait();
    };
    std::thread runner([&] { first->integrate(); });
    inside.get_future().wait();
    auto s2 = makeSystem(rotation3().release());
    auto second = make(w, s2.get(), 1, 0.1);
    EXPECT_EQ(errorOf([&] { second->integrate(); }),
              std::string("Only one integration with ") + w.name + " at a time is possible.");
    proceed.set_value();
    runner.join();
    EXPECT_EQ(s->shiftTimes.size(), 1u) << w.name;
    EXPECT_NO_THROW(second->integrate()) << w.name;
  }
}

// Steps and plot rows allocate nothing: a run ten times as long allocates as much. The
// system evaluates a stop function at every step (it never changes sign) and plots nothing.
TEST_F(DenseOutputWrapperTest, StepsAndRowsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  for (const Wrapper &w : wrappers()) {
    auto s = quietRotation3();
    auto integ = w.make();
    integ->setSystem(s.get());
    integ->setPlotStepSize(0.05);
    auto run = [&](double t1) {
      integ->setEndTime(t1);
      return jorvak_test::allocationsOf([&] { integ->integrate(); });
    };
    run(1);
    EXPECT_EQ(run(10), run(1)) << w.name;
  }
}

} // namespace
