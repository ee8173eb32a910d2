#ifndef JORVAK_INTEGRATORS_TESTS_INTEGRATOR_TEST_UTIL_H
#define JORVAK_INTEGRATORS_TESTS_INTEGRATOR_TEST_UTIL_H

// Systems of the integrator tests, built in code from the shared test objects, and the
// parsing of integrator elements.

#include <csignal>
#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/error_text.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/integrators/integrator.h"
#include "testsupport/kernel_test_objects.h"

namespace integrator_test {

using jorvak_test::errorOf;

using jorvak_test::EventSystem;

// Each test in a fresh directory, with "file:line: message" errors.
class IntegratorTest : public jorvak_test::KernelTempDirTest {
 protected:
  // The systems' information and the integrators' progress lines go nowhere.
  void SetUp() override {
    jorvak_test::KernelTempDirTest::SetUp();
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  }

  // An initialised system holding the given links.
  template <class... L>
  std::unique_ptr<EventSystem> makeSystem(L *...links) {
    auto s = std::make_unique<EventSystem>("TS");
    (s->addLink(links), ...);
    s->initialize();
    return s;
  }

  // x' = A·x with A = [0, 1; -2, -0.3], x(0) = (1, 0.5): a damped oscillator.
  std::unique_ptr<EventSystem> oscillatorSystem() {
    talvix::SqrMat A(2);
    A(0, 1) = 1;
    A(1, 0) = -2;
    A(1, 1) = -0.3;
    return makeSystem(new jorvak_test::LinearStates("X", A, talvix::Vec({1, 0.5})));
  }

  // The ball of the test objects: h0 = 1, e = 0.5; shift bounces it.
  std::unique_ptr<EventSystem> ballSystem() {
    auto *ball = new jorvak_test::BouncingBall("B", 1.0, 0.5);
    auto s = makeSystem(ball);
    s->onShift = [ball] { ball->bounce(); };
    return s;
  }

  // x' = y, y' = -x, w' = -w/2 from (1, 0, 2): cos t, -sin t and 2 exp(-t/2).
  static std::unique_ptr<jorvak_test::LinearStates> rotation3() {
    talvix::SqrMat A(3);
    A(0, 1) = 1;
    A(1, 0) = -1;
    A(2, 2) = -0.5;
    talvix::Vec x0(3);
    x0(0) = 1;
    x0(2) = 2;
    return std::make_unique<jorvak_test::LinearStates>("X", A, x0);
  }

  // The integrator set to run the system from 0 to t1 with a row every dt.
  template <class T>
  static std::unique_ptr<T> spanned(std::unique_ptr<T> integ, Jorvak::DynamicSystemSolver *s, double t1, double dt) {
    integ->setSystem(s);
    integ->setEndTime(t1);
    integ->setPlotStepSize(dt);
    return integ;
  }

  // rotation3 with a stop function that never changes sign, plotting nothing: a run whose
  // steps, stop vectors and rows can be counted for allocations.
  static std::unique_ptr<Jorvak::DynamicSystemSolver> quietRotation3() {
    auto s = std::make_unique<Jorvak::DynamicSystemSolver>("TS");
    s->setPlotFeature(Jorvak::plotRecursive, false);
    s->setPlotFeature(Jorvak::glimra, false);
    s->addLink(rotation3().release());
    s->addLink(new jorvak_test::LevelCrossing("L", 1e6));
    s->initialize();
    return s;
  }

  // A point mass under gravity (0, -9.81, 0): q and u of three components, q' = u.
  std::unique_ptr<EventSystem> fallingPointSystem() {
    auto s = std::make_unique<EventSystem>("TS");
    talvix::Vec3 g;
    g(1) = -9.81;
    s->getJorvakEnvironment()->setAccelerationOfGravity(g);
    s->addObject(new jorvak_test::FallingPoint("P"));
    s->initialize();
    return s;
  }

  // An integrator of the element NAME with the given children (one per line, so that a
  // location's line number tells the child: the first child is on line 2).
  template <class T = Jorvak::Integrator>
  std::unique_ptr<T> read(const std::string &name, const std::string &children) {
    auto *e = parse("<j:" + name + " @J@>\n" + children + "\n</j:" + name + ">");
    return std::unique_ptr<T>(Jorvak::ObjectFactory::createAndInit<T>(e));
  }
};

// The runner's interrupt during a run of integ on s: a real SIGTERM under the system's
// handler once a row at tSignal or later is plotted. The run must end within the time
// `within` after it (at the next steps) with IntegrationInterrupted, its rows up to the stop kept,
// one request said and no "Terminate NOW" error. The request is cleared afterwards (it is
// never cleared within a program).
inline void expectInterruptEndsTheRun(Jorvak::Integrator &integ, EventSystem &s, double tSignal, double within) {
  auto saying = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(true), saying);
  s.adoptMessageStreams(nullptr);
  bool raised = false;
  s.onPlot = [&] {
    if (!raised && s.getTime() >= tSignal) {
      raised = true;
      std::raise(SIGTERM);
    }
  };
  std::string message;
  double stoppedAt = -1;
  {
    Jorvak::DynamicSystemSolver::SignalHandler handler;
    try {
      integ.integrate();
    } catch (const Jorvak::IntegrationInterrupted &e) {
      message = e.getErrorMessage();
      stoppedAt = e.getTime();
    } catch (const std::exception &e) {
      message = std::string("another error: ") + e.what();
    }
  }
  Jorvak::DynamicSystemSolver::exitRequest.store(false);
  Jorvak::DynamicSystemSolver::repeatedExitRequest.store(false);
  s.onPlot = nullptr;
  EXPECT_TRUE(raised);
  EXPECT_EQ(message.rfind("The integration was interrupted by the user's request at t = ", 0), 0u) << message;
  EXPECT_NE(message.find("; the plot rows up to that time are written."), std::string::npos) << message;
  ASSERT_FALSE(s.rows.empty());
  // Ended soon after the signal, its last row before the stop.
  EXPECT_GE(stoppedAt, tSignal) << message;
  EXPECT_LE(stoppedAt, tSignal + within) << message;
  EXPECT_LE(s.rows.back().t, stoppedAt + 1e-12);
  EXPECT_GE(s.rows.back().t, tSignal);
  const std::string text = saying->str();
  EXPECT_NE(text.find("Jorvak: User exit request: Ask integrator to terminate!"), std::string::npos) << text;
  EXPECT_EQ(text.find("Jorvak: User exit request", text.find("Jorvak: User exit request") + 1), std::string::npos)
    << text;
}

// A piecewise run of integ (set up to end at 1 with a row every 0.5 + 5e-9) on s, a
// LevelCrossing at 0.5 (x' = 1): its event lies 5 ns before the first stop time, closer than
// the codes can step. The event is handled where it lies, the piece still ends exactly at
// the stop time with the state carried there, the next piece goes on from it, and the rows
// are those at 0, the stop time and the end.
inline void expectPieceEndsAtItsPointWithAnEventJustBefore(Jorvak::Integrator &integ, EventSystem &s) {
  const double point = 0.5 + 5e-9;
  integ.preIntegrate();
  integ.subIntegrate(point);
  EXPECT_EQ(s.getTime(), point);
  ASSERT_EQ(s.shiftTimes.size(), 1u);
  EXPECT_NEAR(s.shiftTimes[0], 0.5, 1e-9);
  EXPECT_NEAR(s.getState().e(0), point, 1e-14);
  integ.subIntegrate(1);
  EXPECT_EQ(s.getTime(), 1.0);
  EXPECT_NEAR(s.getState().e(0), 1.0, 1e-12);
  integ.postIntegrate();
  ASSERT_EQ(s.rows.size(), 3u);
  EXPECT_EQ(s.rows[1].t, point);
  EXPECT_EQ(s.rows[2].t, 1.0);
}

// Children with the required settings first.
// Runs the integrator, its progress lines (RKSUITE's and PHEM56's work warnings) kept off
// the test's output.
inline void runQuietly(Jorvak::Integrator &integ) {
  testing::internal::CaptureStdout();
  try {
    integ.integrate();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  testing::internal::GetCapturedStdout();
}

// Makers of an integrator, for the tables of cases over integrators.
using MakeIntegrator = std::function<std::unique_ptr<Jorvak::Integrator>()>;

// A binary step size: the sums of the schemes that add it up stay exact.
constexpr double binaryStep = 1.0 / 1024;

// A scheme of fixed steps h.
template <class T>
MakeIntegrator fixedStepScheme(double h = binaryStep) {
  return [h] {
    auto integ = std::make_unique<T>();
    integ->setStepSize(h);
    return std::unique_ptr<Jorvak::Integrator>(std::move(integ));
  };
}

// A code with the given settings.
template <class T>
MakeIntegrator code(std::function<void(T &)> set = {}) {
  return [set] {
    auto integ = std::make_unique<T>();
    if (set) set(*integ);
    return std::unique_ptr<Jorvak::Integrator>(std::move(integ));
  };
}

// A rigid body of mass 1 and inertia 0.01·I, its orientation Cardan angles, without translation.
inline Jorvak::RigidBody *cardanAnglesBody(Jorvak::RigidBody::GeneralizedVelocityOfRotation velocities) {
  auto *b = new Jorvak::RigidBody("B");
  b->setMass(1);
  talvix::SymMat3 inertia;
  for (int i = 0; i < 3; ++i) inertia(i, i) = 0.01;
  b->setInertiaTensor(inertia);
  b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(talvix::VecV)> *>(
      new Jorvak::RotationAboutAxesXYZ<talvix::VecV>));
  b->setGeneralizedVelocityOfRotation(velocities);
  return b;
}

// An event this close before the end time 1 lies closer to it than the codes can step.
constexpr double eventJustBeforeTheEnd = 1 - 1e-9;

// A whole run of integ (set up to end at 1 with a row every 0.25) on s, a LevelCrossing at
// eventJustBeforeTheEnd (x' = 1). Every run ends at the end time with its row (after
// extraRows rows off the grid); an integrator that locates events handles the event where it
// lies and ends with the state of the end time, in its last row too (the schemes that do not
// locate events need not integrate a link's own state).
inline void expectEventJustBeforeTheEndKeepsTheEndRow(Jorvak::Integrator &integ, EventSystem &s,
                                                      bool locatesEvents = true, std::size_t extraRows = 0) {
  runQuietly(integ);
  ASSERT_EQ(s.rows.size(), 5u + extraRows);
  EXPECT_EQ(s.rows.back().t, 1.0);
  EXPECT_EQ(s.getTime(), 1.0);
  if (!locatesEvents) return;
  ASSERT_EQ(s.shiftTimes.size(), 1u);
  EXPECT_NEAR(s.shiftTimes[0], eventJustBeforeTheEnd, 1e-10);
  EXPECT_NEAR(s.rows.back().z[0], 1.0, 1e-12);
  EXPECT_NEAR(s.getState().e(0), 1.0, 1e-12);
}

inline std::string span(const std::string &t0, const std::string &t1, const std::string &dt) {
  return "<j:startTime>" + t0 + "</j:startTime>\n<j:endTime>" + t1 + "</j:endTime>\n<j:plotStepSize>" + dt +
         "</j:plotStepSize>";
}


} // namespace integrator_test

#endif
