// The PHEM56 wrapper end to end: the jointed pendulum against the minimal chain, the
// refusal of an unknown linear algebra, the located stop at a failure of the code and the
// one-run-at-a-time guard (the scenarios every wrapper shares are integrator_wrappers_test.cc).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "integrator_test_util.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/environment.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/phem56_integrator.h"
#include "kernel/integrators/step_end_rows.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/joint.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::BouncingBall;

namespace {

class PHEM56IntegratorTest : public IntegratorTest {};

using jorvak_test::EventSystem;
using talvix::Vec;
using talvix::Vec3;

const double startAngle = -M_PI / 2 + M_PI / 6;  // 30 degrees off the downward vertical

std::unique_ptr<EventSystem> newChainSystem() {
  auto s = std::make_unique<EventSystem>("Chain");
  Vec3 g;
  g(1) = -9.81;
  s->getJorvakEnvironment()->setAccelerationOfGravity(g);
  return s;
}

// A rod of mass 1, length 1, inertia 1/12 with the frames Top and Bottom at its ends.
RigidBody *rod(int i, FixedRelativeFrame *&top, FixedRelativeFrame *&bottom) {
  auto *b = new RigidBody("Rod" + std::to_string(i));
  b->setMass(1);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1.0 / 12;
  b->setInertiaTensor(I);
  top = new FixedRelativeFrame("Top", Vec3({-0.5, 0, 0}));
  bottom = new FixedRelativeFrame("Bottom", Vec3({0.5, 0, 0}));
  b->addFrame(top);
  b->addFrame(bottom);
  return b;
}

// Two rods hanging from the origin: each in x, y and phi, held by two joints (four
// constraint forces), or in their relative angles without constraints.
std::unique_ptr<EventSystem> doublePendulum(bool jointed) {
  auto s = newChainSystem();
  Frame *previous = s->getFrameI();
  talvix::Mat3xV D(2);
  D(0, 0) = D(1, 1) = 1;
  for (int i = 0; i < 2; ++i) {
    FixedRelativeFrame *top, *bottom;
    auto *b = rod(i, top, bottom);
    b->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
    if (jointed) {
      b->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongAxesXY<talvix::VecV>));
      b->setGeneralizedInitialPosition(
          Vec({(i + 0.5) * std::cos(startAngle), (i + 0.5) * std::sin(startAngle), startAngle}));
    } else {
      b->setFrameForKinematics(top);
      b->setFrameOfReference(previous);
      b->setGeneralizedInitialPosition(Vec(1, talvix::INIT, i == 0 ? startAngle : 0.0));
    }
    s->addObject(b);
    if (jointed) {
      auto *j = new Joint("J" + std::to_string(i));
      j->connect(previous, top);
      j->setForceDirection(D);
      j->setForceLaw(new BilateralConstraint);
      s->addLink(j);
    }
    previous = bottom;
  }
  s->setSmoothSolver(DynamicSystemSolver::direct);
  s->initialize();
  return s;
}

// The rods' absolute angles on the plot grid follow the same chain in relative angles
// (DOPRI5 at 1e-10), and the joints stay closed, with every formulation of the code.
TEST_F(PHEM56IntegratorTest, JointedDoublePendulumFollowsTheMinimalChain) {
  auto reference = doublePendulum(false);
  DOPRI5Integrator dopri5;
  dopri5.setSystem(reference.get());
  dopri5.setEndTime(1.0);
  dopri5.setPlotStepSize(0.1);
  dopri5.setAbsoluteTolerance(1e-10);
  dopri5.setRelativeTolerance(1e-10);
  dopri5.integrate();
  ASSERT_EQ(reference->rows.size(), 11u);

  struct Case {
    const char *name;
    PHEM56Integrator::LinearAlgebra la;
    bool generalV, initialProjection, index1;
    int projectionInterval;
  };
  const Case cases[] = {
      {"DEC, V", PHEM56Integrator::DEC, true, false, false, 0},
      {"DEC, W", PHEM56Integrator::DEC, false, false, false, 0},
      {"DGETRF, V, projections", PHEM56Integrator::DGETRF, true, true, false, 5},
      {"DGETRF, W, index-1 ending", PHEM56Integrator::DGETRF, false, false, true, 0},
  };
  for (const Case &c : cases) {
    auto s = doublePendulum(true);
    ASSERT_EQ(s->getlaSize(), 4) << c.name;
    PHEM56Integrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(1.0);
    integ.setPlotStepSize(0.1);
    integ.setLinearAlgebra(c.la);
    integ.setGeneralVMatrix(c.generalV);
    integ.setInitialProjection(c.initialProjection);
    integ.setNumberOfStepsBetweenProjections(c.projectionInterval);
    integ.setProjectOntoIndex1ConstraintManifold(c.index1);
    integ.setAbsoluteTolerance(1e-9);
    integ.setRelativeTolerance(1e-9);
    testing::internal::CaptureStdout();
    integ.integrate();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(s->rows.size(), 11u) << c.name;
    for (std::size_t k = 0; k < s->rows.size(); ++k) {
      const std::vector<double> &z = s->rows[k].z, &r = reference->rows[k].z;
      EXPECT_NEAR(z[2], r[0], 1e-6) << c.name << " at " << s->rows[k].t;
      EXPECT_NEAR(z[5], r[0] + r[1], 1e-6) << c.name << " at " << s->rows[k].t;
      // The top of rod 0 at the origin, the top of rod 1 at the bottom of rod 0.
      EXPECT_NEAR(z[0] - 0.5 * std::cos(z[2]), 0.0, 1e-8) << c.name;
      EXPECT_NEAR(z[4] - 0.5 * std::sin(z[5]) - (z[1] + 0.5 * std::sin(z[2])), 0.0, 1e-8) << c.name;
    }
  }
}
// The linear-algebra choice is a quoted string; any other text is kept as unknown and
// refused when the run starts. No settings: DGETRF with the general V matrix.
TEST_F(PHEM56IntegratorTest, LinearAlgebraTexts) {
  struct Case {
    const char *text;
    PHEM56Integrator::LinearAlgebra la;
  };
  for (const Case &c : {Case{"\"DEC\"", PHEM56Integrator::DEC}, Case{"\"DGETRF\"", PHEM56Integrator::DGETRF},
                        Case{"\"MA28\"", PHEM56Integrator::unknownLinearAlgebra},
                        Case{"DEC", PHEM56Integrator::unknownLinearAlgebra}}) {
    auto integ = read<PHEM56Integrator>("PHEM56Integrator", span("0", "1", "1e-3") + "\n<j:linearAlgebra>" + c.text +
                                                              "</j:linearAlgebra>\n<j:generalVMatrix>false</j:generalVMatrix>");
    EXPECT_EQ(integ->getLinearAlgebra(), c.la) << c.text;
    EXPECT_FALSE(integ->getGeneralVMatrix());
  }
  auto plain = read<PHEM56Integrator>("PHEM56Integrator", span("0", "1", "1e-3"));
  EXPECT_EQ(plain->getLinearAlgebra(), PHEM56Integrator::DGETRF);
  EXPECT_TRUE(plain->getGeneralVMatrix());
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

namespace {

// Eighty balls land on the floor at once and stay there: the closed contacts raise the
// number of constraint forces at the event from 0 to 80, beyond what the code's arrays of
// the start (14 NV + 20 NL > 2054 afterwards) hold; the run goes on to the end with the
// balls resting on the floor.
TEST_F(PHEM56IntegratorTest, ConstraintForcesGrowingAtAnEventRegrowTheArrays) {
  const int n = 80;
  auto s = jorvak_test::ballsOnFloor(n, 0.05, 0.0);
  EventSystem *sys = s.get();
  s->onShift = [sys] { sys->DynamicSystemSolver::shift(); };
  PHEM56Integrator integ;
  integ.setSystem(s.get());
  integ.setEndTime(0.3);
  integ.setPlotStepSize(0.01);
  integ.setLinearAlgebra(PHEM56Integrator::DEC);
  integ.setGeneralVMatrix(false);
  testing::internal::CaptureStdout();
  integ.integrate();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(s->getlaSize(), n);
  EXPECT_NEAR(s->getTime(), 0.3, 1e-8);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(s->rows.back().z[i], 0.0, 1e-6) << "ball " << i;
    EXPECT_NEAR(s->rows.back().z[n + i], 0.0, 1e-6) << "ball " << i;
  }
}

// The rows of a step's end are read again at the next step's start only where it starts from
// that end: a start the code projected, an event that moved its time or resized its links, is
// evaluated anew (rows read from before the projection would hide a jump or invent one).
TEST(StepEndRows, AreReadAtTheNextStartOnlyFromTheSameTimeStateAndRows) {
  const std::vector<double> state{0.25, -1.5, 3.0}, rows{1e-3, -2e-3};
  const std::vector<std::intptr_t> layout{7, 0, 2};
  std::vector<double> projected = state;
  projected[1] = std::nextafter(projected[1], 0.0);
  struct Start {
    const char *what;
    double t;
    const std::vector<double> &state;
    std::vector<std::intptr_t> layout;
    bool reads;
  };
  const Start starts[] = {{"the step's end itself", 0.5, state, layout, true},
                          {"projected by an ulp", 0.5, projected, layout, false},
                          {"another time", std::nextafter(0.5, 1.0), state, layout, false},
                          {"its link resized", 0.5, state, {7, 0, 3}, false},
                          {"another link at its rows", 0.5, state, {8, 0, 2}, false}};
  for (const Start &start : starts) {
    StepEndRows kept;
    std::vector<double> read{42.0};
    EXPECT_FALSE(kept.take(start.t, start.state, start.layout, read)) << start.what << ": nothing kept yet";
    kept.keep(0.5, state, layout, rows);
    EXPECT_EQ(kept.take(start.t, start.state, start.layout, read), start.reads) << start.what;
    EXPECT_EQ(read, start.reads ? rows : std::vector<double>{42.0}) << start.what;
    kept.forget();
    EXPECT_FALSE(kept.take(0.5, state, layout, read)) << start.what << ": forgotten";
  }
}

} // namespace
