// The wrappers of the explicit codes end to end on systems built in code: free fall at the
// default tolerances, the refusals before any row, failed codes, errors in the callback and
// runs in another thread (the scenarios every wrapper shares are integrator_wrappers_test.cc).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <sstream>
#include <thread>
#include <stdexcept>
#include <string>
#include <limits>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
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
// Driven piecewise (as a co-simulation drives them) the codes give the rows of a whole run
// and leave the system at each stop time; a caller's change of the state between the pieces
// is taken up; subIntegrate needs preIntegrate, and postIntegrate frees the code.
TEST_F(DenseOutputWrapperTest, PiecewiseRunFollowsTheFreeFall) {
  for (const Wrapper &w : wrappers()) {
    SCOPED_TRACE(w.name);
    auto s = fallingPointSystem();
    auto integ = make(w, s.get(), 0.5, 0.05);
    EXPECT_TRUE(integ->runsPiecewise());
    EXPECT_EQ(errorOf([&] { integ->subIntegrate(0.1); }),
              std::string("(") + w.element + "::subIntegrate): preIntegrate must come first");
    integ->setInitialState(talvix::Vec({0, 1, 0, 0, 0, 0}));
    integ->preIntegrate();
    for (int k = 1; k <= 5; ++k) {
      integ->subIntegrate(0.1 * k);
      const double t = 0.1 * k;
      EXPECT_NEAR(s->getTime(), t, 1e-12) << k;
      EXPECT_NEAR(s->getState().e(1), 1 - 4.905 * t * t, 1e-5) << k;
    }
    integ->postIntegrate();
    ASSERT_EQ(s->rows.size(), 11u);
    for (const auto &row : s->rows) EXPECT_NEAR(row.z[1], 1 - 4.905 * row.t * row.t, 1e-5) << row.t;

    // A state set by the caller between the pieces: the next one starts from it.
    auto again = fallingPointSystem();
    auto second = make(w, again.get(), 1, 0.05);
    second->setInitialState(talvix::Vec({0, 1, 0, 0, 0, 0}));
    second->preIntegrate();
    second->subIntegrate(0.2);
    again->getState().e(1) = 5;
    again->getState().e(4) = 0;
    again->resetUpToDate();
    second->subIntegrate(0.4);
    EXPECT_NEAR(again->getState().e(1), 5 - 4.905 * 0.2 * 0.2, 1e-5);
    second->postIntegrate();
  }
}

// An event a few nanoseconds before a communication point (closer than the codes can step) is
// handled where it lies, and the piece still ends exactly at the point.
TEST_F(DenseOutputWrapperTest, PieceEndsAtItsPointWithAnEventJustBefore) {
  for (const Wrapper &w : wrappers()) {
    SCOPED_TRACE(w.name);
    auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.5));
    auto integ = make(w, s.get(), 1, 0.5 + 5e-9);
    expectPieceEndsAtItsPointWithAnEventJustBefore(*integ, *s);
  }
}

// A whole run whose event lies closer to the end time than the codes can step (1e-9 before
// it) handles the event and still ends at the end time, with its row and the state there.
TEST_F(DenseOutputWrapperTest, EventJustBeforeTheEndTimeKeepsTheEndRow) {
  for (const Wrapper &w : wrappers()) {
    SCOPED_TRACE(w.name);
    auto s = makeSystem(new jorvak_test::LevelCrossing("L", eventJustBeforeTheEnd));
    expectEventJustBeforeTheEndKeepsTheEndRow(*make(w, s.get(), 1, 0.25), *s);
  }
}

// Counts the right-hand sides and the stop vectors the codes ask for.
class CountingSystem : public EventSystem {
 public:
  using EventSystem::EventSystem;
  void updatezd() override {
    ++evaluations;
    EventSystem::updatezd();
  }
  void updateStopVector() override {
    ++stopVectors;
    EventSystem::updateStopVector();
  }
  long evaluations{0};
  long stopVectors{0};
};

std::unique_ptr<CountingSystem> countingOscillator() {
  talvix::SqrMat A(2);
  A(0, 1) = 1;
  A(1, 0) = -2;
  A(1, 1) = -0.3;
  auto s = std::make_unique<CountingSystem>("TS");
  s->addLink(new LinearStates("X", A, talvix::Vec({1, 0.5})));
  s->initialize();
  return s;
}

// Each code driven piecewise in stops of 0.01 goes on across them with its own steps (as a
// co-simulation drives it): the system at each stop time and the rows are those of a whole
// run within the tolerance, the events at the same times, and the right-hand sides as many
// as a whole run's, though the code's steps are far longer than the stops; an event is
// located once per step of the code, not once per stop it spans. After a
// restart (a caller that changed the system) DOPRI5 starts from the system with its last
// step size: one step per stop, no estimate of a first step.
TEST_F(DenseOutputWrapperTest, PiecewiseCodesGoOnAcrossTheStops) {
  const double H = 0.01, tol = 1e-9;
  const Wrapper *wrapper = nullptr;
  auto configured = [&](CountingSystem *s, double t1, double dt) {
    auto integ = make(*wrapper, s, t1, dt);
    integ->setAbsoluteTolerance(tol);
    integ->setRelativeTolerance(tol);
    return integ;
  };
  struct Case {
      const char *name;
      std::function<std::unique_ptr<CountingSystem>()> make;
      double t1, rowStep;
      // Between the rows of the two runs, relative: the pieces take the whole run's steps and
      // locate an event on the code's whole step, also one clipped at a stop, as the whole
      // run does (round-off).
      double rowTolerance;
  };
  const Case cases[] = {
    {"oscillator", countingOscillator, 10, 0.05, 1e-13},
    {"bouncing ball",
     [] {
       auto *ball = new BouncingBall("B", 1.0, 0.5);
       auto s = std::make_unique<CountingSystem>("TS");
       s->addLink(ball);
       s->initialize();
       s->onShift = [ball] { ball->bounce(); };
       return s;
     },
     1.2, 0.05, 1e-13},
  };
  for (const Wrapper &w : wrappers())
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(w.name) + ", " + c.name);
    wrapper = &w;
    // The whole run, with a row at every stop time.
    auto whole = c.make();
    configured(whole.get(), c.t1, H)->integrate();
    const long wholeEvaluations = whole->evaluations;
    const long wholeStopVectors = whole->stopVectors;

    auto pieces = c.make();
    auto integ = configured(pieces.get(), c.t1, c.rowStep);
    integ->preIntegrate();
    const long setUp = pieces->evaluations;
    const long stopVectorsSetUp = pieces->stopVectors;
    const int stops = static_cast<int>(std::lround(c.t1 / H));
    for (int k = 1; k <= stops; ++k) {
      integ->subIntegrate(k * H);
      ASSERT_NEAR(pieces->getTime(), k * H, 1e-12) << k;
      const auto &row = whole->rows[k];
      ASSERT_NEAR(row.t, k * H, 1e-12);
      for (int i = 0; i < pieces->getzSize(); ++i)
        EXPECT_NEAR(pieces->getState().e(i), row.z[i], c.rowTolerance * (1 + std::fabs(row.z[i]))) << "at " << k * H;
    }
    integ->postIntegrate();
    // Stopped at each of its steps past a stop time, the code takes up its step control and
    // its last stage where it left them: the steps and right-hand sides of the whole run (one
    // step per stop, the code's steps here being some five stops long, would be six times as
    // many; a step control afresh at each, some half as many again).
    EXPECT_EQ(pieces->evaluations - setUp, wholeEvaluations);
    // The stop vectors: the whole run's bisections, and at most one more per stop.
    EXPECT_LE(pieces->stopVectors - stopVectorsSetUp, wholeStopVectors + stops);
    EXPECT_EQ(pieces->shiftTimes.size(), whole->shiftTimes.size());
    for (size_t i = 0; i < std::min(pieces->shiftTimes.size(), whole->shiftTimes.size()); ++i)
      EXPECT_NEAR(pieces->shiftTimes[i], whole->shiftTimes[i], 1e-13) << i;
    // The rows of the coarser grid, each one of the whole run's.
    ASSERT_EQ(pieces->rows.size(), static_cast<size_t>(std::lround(c.t1 / c.rowStep)) + 1);
    const int every = static_cast<int>(std::lround(c.rowStep / H));
    for (size_t j = 0; j < pieces->rows.size(); ++j) {
      const auto &row = whole->rows[j * every];
      EXPECT_NEAR(pieces->rows[j].t, row.t, 1e-12);
      for (size_t i = 0; i < row.z.size(); ++i)
        EXPECT_NEAR(pieces->rows[j].z[i], row.z[i], c.rowTolerance * (1 + std::fabs(row.z[i]))) << "at " << row.t;
    }
  }

  // Restarted at every stop: one step of six stages plus the first stage at the start, no
  // estimate of the first step (it would take one more).
  wrapper = &wrappers()[0];
  auto s = countingOscillator();
  auto integ = configured(s.get(), 10, 0.05);
  integ->preIntegrate();
  for (int k = 1; k <= 200; ++k) {
    integ->restartSubIntegration();
    const long before = s->evaluations;
    integ->subIntegrate(k * H);
    if (k > 20) {
      EXPECT_EQ(s->evaluations - before, 7) << "at " << k * H;
    }
  }
  integ->postIntegrate();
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
     "size of z0 does not match, must be 3, but is 2"},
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

// An oscillator x' = v, v' = -x whose coordinate describes |x| up to `reach` only: a state
// beyond is refused as three rotation angles past their singular position are, saying when.
class ReachLimitedOscillator : public jorvak_test::PlainLink {
 public:
  ReachLimitedOscillator(double reach_, double x0, double v0) : PlainLink("X"), reach(reach_) {
    setx0(talvix::Vec({x0, v0}));
  }
  void calcxSize() override { xSize = 2; }
  void updatexd() override {
    if (std::abs(x.e(0)) > reach) {
      ++refusals;
      std::ostringstream text;
      text.precision(17);
      text << "x past its reach at t = " << getTime();
      throw StateBeyondCoordinates(this, text.str());
    }
    xd.e(0) = x.e(1);
    xd.e(1) = -x.e(0);
  }
  int refusals{0};

 private:
  double reach;
};

// x = cos t peaks at its reach (a hair beyond, 1e-6) every pi: the codes' trial stages across
// some of the 32 peaks pass it (at 1e-10 a few under DOPRI5, a dozen under DOP853; ODEX's error
// test may pass such a step, which its step callback takes again), the motion never. Such a stage rejects the step, which is tried shorter, and the run follows the motion
// to its end.
TEST_F(DenseOutputWrapperTest, TrialStagesBeyondTheCoordinatesRejectTheStep) {
  for (const Wrapper &w : wrappers()) {
    auto *x = new ReachLimitedOscillator(1 + 1e-6, 1, 0);
    auto s = makeSystem(x);
    auto integ = make(w, s.get(), 100, 0.1);
    integ->setAbsoluteTolerance(1e-10);
    integ->setRelativeTolerance(1e-10);
    EXPECT_EQ(errorOf([&] { integ->integrate(); }), "") << w.name;
    EXPECT_GT(x->refusals, 0) << w.name << ": no trial stage went beyond the reach";
    ASSERT_FALSE(s->rows.empty()) << w.name;
    EXPECT_NEAR(s->rows.back().t, 100, 1e-12) << w.name;
    for (const auto &row : s->rows) EXPECT_NEAR(row.z[0], std::cos(row.t), 1e-5) << w.name << " at " << row.t;
  }
}

// x = sin t passes its reach 0.5 at pi/6: the motion itself goes beyond it. The codes that
// reject the step at such a stage shrink it until it cannot shrink further and end the run
// with the refusal of a state where their solution crosses; ODEX, which starts no step below
// 1e-4, at a stage within that past it. The rows stop short of it.
TEST_F(DenseOutputWrapperTest, MotionBeyondTheCoordinatesEndsTheRunWithTheRefusal) {
  const double crossing = std::asin(0.5);
  for (const Wrapper &w : wrappers()) {
    auto s = makeSystem(new ReachLimitedOscillator(0.5, 0, 1));
    auto integ = make(w, s.get(), 2, 0.01);
    std::string message = "no refusal";
    testing::internal::CaptureStdout();  // the code's own message of its smallest step
    try {
      integ->integrate();
    } catch (const StateBeyondCoordinates &e) {
      message = e.getErrorMessage();
    } catch (const std::exception &e) {
      message = std::string("another error: ") + e.what();
    }
    testing::internal::GetCapturedStdout();
    const std::string prefix = "x past its reach at t = ";
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << w.name << ": " << message;
    const double t = std::stod(message.substr(prefix.size()));
    if (std::string(w.name) == "ODEX") {
      EXPECT_GT(t, crossing) << w.name;
      EXPECT_LT(t, crossing + 1e-4) << w.name;
    } else
      EXPECT_NEAR(t, crossing, 1e-6) << w.name;  // where the code's solution crosses
    ASSERT_FALSE(s->rows.empty()) << w.name;
    EXPECT_LT(s->rows.back().t, crossing) << w.name;
  }
}

// A free body spinning about its y axis at 2 rad/s with Cardan angles from 0: the second
// angle passes 90 degrees at pi/4 s. The accepted motion itself goes past the singular
// position, and the run ends with the body's account of it there, with angular velocities in
// either frame as its velocities.
TEST_F(DenseOutputWrapperTest, AnglesWhoseMotionPassesTheirSingularPositionAreRefusedThere) {
  const double omega = 2, crossing = std::acos(-1.0) / 4;
  for (const Wrapper &w : wrappers()) {
    for (auto velocities : {RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics,
                            RigidBody::coordinatesOfAngularVelocityWrtFrameOfReference}) {
      auto s = std::make_unique<EventSystem>("TS");
      s->addObject(cardanAnglesBody(velocities));
      s->initialize();
      auto integ = make(w, s.get(), 2, 0.01);
      integ->setInitialState(talvix::Vec({0, 0, 0, 0, omega, 0}));
      std::string message = "no refusal";
      testing::internal::CaptureStdout();
      try {
        integ->integrate();
      } catch (const JorvakError &e) {
        message = e.getErrorMessage();
      }
      testing::internal::GetCapturedStdout();
      const std::string prefix = "The body's rotation angles reach their singular position at t = ";
      ASSERT_EQ(message.rfind(prefix, 0), 0u) << w.name << ", " << velocities << ": " << message;
      EXPECT_NEAR(std::stod(message.substr(prefix.size())), crossing, 1e-5) << w.name << ", " << velocities;
      EXPECT_NE(message.find("RotationAboutAxesXYZ (Cardan angles) is 1.57"), std::string::npos) << message;
    }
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
