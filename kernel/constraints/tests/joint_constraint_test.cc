// The joint constraint on a slider-crank (against the same mechanism in its one minimal
// coordinate, SciPy) and on a pendulum, the inverse-kinetics joint it creates, and the
// inverse kinematics constraint on a planar arm whose tip follows a line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "constraint_test_util.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/constraints/inverse_kinematics_constraint.h"
#include "kernel/constraints/joint_constraint.h"
#include "kernel/functions/sinusoidal_function.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/implicit_euler_integrator.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "kernel/links/joint.h"
#include "testsupport/python_reference.h"

using namespace Jorvak;
using namespace constraints_test;
using talvix::Mat3xV;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

namespace {

Mat3xV columns(std::initializer_list<Vec3> cols) {
  Mat3xV D(static_cast<int>(cols.size()));
  int c = 0;
  for (const Vec3 &v : cols) {
    for (int r = 0; r < 3; ++r) D(r, c) = v(r);
    ++c;
  }
  return D;
}

// A joint constraint that records the largest Newton iteration count of its position solves.
class CountingJointConstraint : public JointConstraint {
 public:
  using JointConstraint::JointConstraint;
  void updateGeneralizedCoordinates() override {
    JointConstraint::updateGeneralizedCoordinates();
    maxIterations = std::max(maxIterations, getNumberOfIterations());
    ++solves;
  }
  int maxIterations{0}, solves{0};
};

// A rod of mass m and length l along its x axis with the frames "A" (x = −l/2) and "B"
// (x = l/2); it turns about z at "A" relative to R.
RigidBody *rod(const std::string &name, double m, double l, Frame *R, const Vec &q0 = Vec(), const Vec &u0 = Vec()) {
  RigidBody *b = body(name, Motion::aboutZ, m, m * l * l / 12, q0, u0);
  b->addFrame(new FixedRelativeFrame("A", Vec3({-l / 2, 0, 0})));
  b->addFrame(new FixedRelativeFrame("B", Vec3({l / 2, 0, 0})));
  b->setFrameForKinematics(b->getFrame("A"));
  if (R) b->setFrameOfReference(R);
  return b;
}

class JointConstraintTest : public jorvak_test::KernelTempDirTest {
 protected:
  void SetUp() override {
    jorvak_test::KernelTempDirTest::SetUp();
    warnings = std::make_shared<std::ostringstream>();
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  }
  void TearDown() override {
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true),
                                          std::shared_ptr<std::ostream>(&std::cerr, [](std::ostream *) {}));
    jorvak_test::KernelTempDirTest::TearDown();
  }
  std::shared_ptr<std::ostringstream> warnings;
};

} // namespace

// Crank 0.5 (mass 1) about the origin, coupler 1.5 (mass 2) from its tip to the slider (mass
// 1.5) on the x axis, under gravity: the loop closed by a joint constraint between the
// coupler's end and the slider follows the minimal-coordinate solution to 1e-6, each position
// solve starting from where the last two kept closures predict it in at most 3 Newton
// iterations (its internal state: the two dependent positions and the crank angle of each,
// and their count).
TEST_F(JointConstraintTest, SliderCrankAgainstMinimalCoordinates) {
  const double th0 = 0.3, om0 = 2, a = 0.5, b = 1.5;
  const std::vector<std::string> times{"0.25", "0.5", "0.75", "1", "1.25", "1.5"};
  std::vector<std::string> args{std::to_string(th0), std::to_string(om0)};
  args.insert(args.end(), times.begin(), times.end());
  const auto ref = jorvak_test::pythonLines(KERNEL_CONSTRAINTS_TEST_DIR "/slider_crank_reference.py", args);
  ASSERT_EQ(ref.size(), times.size());

  Vec3 g;
  g(1) = -9.81;
  auto sys = makeSystem(g);
  RigidBody *crank = rod("Crank", 1, a, nullptr, Vec({th0}), Vec({om0}));
  RigidBody *coupler = rod("Coupler", 2, b, crank->getFrame("B"));
  RigidBody *slider = body("Slider", Motion::alongX, 1.5);
  for (RigidBody *x : {crank, coupler, slider}) sys->addObject(x);
  auto *joint = new CountingJointConstraint("Loop");
  joint->addDependentRigidBodyOnFirstSide(coupler);
  joint->addDependentRigidBodyOnSecondSide(slider);
  joint->setIndependentRigidBody(crank);
  joint->connect(coupler->getFrame("B"), slider->getFrameC());
  joint->setForceDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
  const double phi0 = std::asin(-a * std::sin(th0) / b);
  joint->setInitialGuess(VecV({phi0 - th0 + 0.05, a * std::cos(th0) + b * std::cos(phi0) - 0.02}));
  sys->addConstraint(joint);
  sys->initialize();
  EXPECT_EQ(joint->getisSize(), 7);
  jorvak_test::runDOPRI5(*sys, 1.5, 0.25, 1e-10);

  ASSERT_EQ(sys->rows.size(), times.size() + 1);
  for (size_t k = 0; k < times.size(); ++k) {
    const auto &row = sys->rows[k + 1];
    EXPECT_NEAR(row.t, std::stod(ref[k][0]), 1e-12);
    EXPECT_NEAR(row.z[0], std::stod(ref[k][1]), 1e-6) << "crank angle at " << row.t;
    EXPECT_NEAR(row.z[1], std::stod(ref[k][2]), 1e-6) << "crank velocity at " << row.t;
  }
  const auto &last = ref.back();
  EXPECT_NEAR(coupler->evalGeneralizedPosition()(0), std::stod(last[3]), 1e-6);
  EXPECT_NEAR(slider->evalGeneralizedPosition()(0), std::stod(last[4]), 1e-6);
  EXPECT_NEAR(slider->evalGeneralizedVelocity()(0), std::stod(last[5]), 1e-6);
  // The loop stays closed at the velocity level too.
  const Vec3 dv = coupler->getFrame("B")->evalVelocity() - slider->getFrameC()->evalVelocity();
  EXPECT_NEAR(std::hypot(dv(0), dv(1)), 0, 1e-10);
  EXPECT_GT(joint->solves, 100);
  EXPECT_LE(joint->maxIterations, 3);
  EXPECT_EQ(warnings->str(), "");
}

namespace {

// The isosceles slider crank of the tests below, every length `unit` times 1 m.
struct IsoscelesLoop {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  RigidBody *crank, *slider;
};

IsoscelesLoop isoscelesLoop(double th0, double om0, double unit = 1) {
  IsoscelesLoop l{makeSystem(), nullptr, nullptr};
  l.crank = rod("Crank", 1, unit, nullptr, Vec({th0}), Vec({om0}));
  RigidBody *coupler = rod("Coupler", 1, unit, l.crank->getFrame("B"));
  l.slider = body("Slider", Motion::alongX, 1);
  for (RigidBody *x : {l.crank, coupler, l.slider}) l.sys->addObject(x);
  auto *joint = new JointConstraint("Loop");
  joint->addDependentRigidBodyOnFirstSide(coupler);
  joint->addDependentRigidBodyOnSecondSide(l.slider);
  joint->setIndependentRigidBody(l.crank);
  joint->connect(coupler->getFrame("B"), l.slider->getFrameC());
  joint->setForceDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
  joint->setInitialGuess(VecV({-2 * th0, 2 * unit * std::cos(th0)}));
  l.sys->addConstraint(joint);
  l.sys->initialize();
  return l;
}

template <class Code> void runFourSeconds(DynamicSystemSolver &sys) {
  Code integ;
  jorvak_test::runAtTolerance(integ, sys, 4, 0.01, 1e-8);
}
} // namespace

// The isosceles slider crank: crank and coupler of 1 m and 1 kg, the slider (1 kg) on the x
// axis, no gravity, from 0.3 rad at 2 rad/s. Where the crank stands upright the slider is under
// its pivot and the closure has a second solution near the first, the coupler folded onto
// the crank; the slider's velocity (−2θ' there) is on the branch that goes on, x = 2 cos θ, the
// kinetic energy (2/3 + 6 sin²θ)·θ'²/2. Through two such passages in 4 s each code keeps the
// crank turning, the energy within 1e-5 J and the slider on that branch within 1e-5 m.
// Before, the closure started from the last accepted positions and folded the coupler onto the
// crank at the first passage under each code: the slider stayed under the pivot (2 m off the
// branch later) and the energy rose by 19-20 J of 2.38. Predicted along the time instead of
// the crank's angle, SEULEX and LSODI (whose iterates and difference quotients ask for
// closures off the motion) still folded it.
TEST_F(JointConstraintTest, IsoscelesSliderCrankGoesOnThroughItsDeadCentre) {
  const double th0 = 0.3, om0 = 2;
  const auto energy = [](double th, double om) { return (2. / 3 + 6 * std::sin(th) * std::sin(th)) * om * om / 2; };
  const std::pair<const char *, void (*)(DynamicSystemSolver &)> codes[] = {
      {"DOPRI5", &runFourSeconds<DOPRI5Integrator>},
      {"LSODE", &runFourSeconds<LSODEIntegrator>},
      {"RADAU5", &runFourSeconds<RADAU5Integrator>},
      {"SEULEX", &runFourSeconds<SEULEXIntegrator>},
      {"LSODI", &runFourSeconds<LSODIIntegrator>}};
  for (const auto &[name, run] : codes) {
    SCOPED_TRACE(name);
    IsoscelesLoop l = isoscelesLoop(th0, om0);
    RigidBody *crank = l.crank, *slider = l.slider;
    jorvak_test::EventSystem *sys = l.sys.get();
    double slowest = HUGE_VAL, energyChange = 0, offBranch = 0;
    sys->onPlot = [&] {
      const double th = crank->evalGeneralizedPosition()(0), om = crank->evalGeneralizedVelocity()(0);
      slowest = std::min(slowest, om);
      energyChange = std::max(energyChange, std::fabs(energy(th, om) - energy(th0, om0)));
      offBranch = std::max(offBranch, std::fabs(slider->evalGeneralizedPosition()(0) - 2 * std::cos(th)));
    };
    run(*sys);
    EXPECT_GT(crank->evalGeneralizedPosition()(0), 3 * M_PI / 2);  // past the second passage
    EXPECT_GT(slowest, 0);
    EXPECT_LT(energyChange, 1e-5);
    EXPECT_LT(offBranch, 1e-5);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// The isosceles slider crank as above with every length `unit` times as long under the implicit
// Euler scheme (steps of 0.1 ms) goes on through its dead centres on the branch (the slider at
// 2·cos θ of the unit within a hundredth), as the loop closed by a joint does. Near a dead
// centre the closure's rates jump among neighbouring crank angles, and their derivatives by
// differences are the rounding's: where the Newton iteration creeps or wanders there, the step
// is taken again by an iteration that leaves them out, and ends within the jumps. Before, the
// first dead centre stopped the run (its residual stalled at 2e-5, or 2e-10 against a tolerance
// of 8e-11 after 300 iterations), and before that with "computation of new state failed!"
// alone: no joint, no time. The sweep's isosceles family runs it at other steps, units and
// start times.
TEST_F(JointConstraintTest, IsoscelesSliderCrankUnderImplicitEulerGoesOnThroughItsDeadCentres) {
  const double th0 = 0.3, om0 = 2;
  for (double unit : {1.0, 1e-3, 1e2}) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    IsoscelesLoop l = isoscelesLoop(th0, om0, unit);
    RigidBody *crank = l.crank, *slider = l.slider;
    jorvak_test::EventSystem *sys = l.sys.get();
    double offBranch = 0;
    sys->onPlot = [&] {
      const double th = crank->evalGeneralizedPosition()(0);
      offBranch = std::max(offBranch, std::fabs(slider->evalGeneralizedPosition()(0) / unit - 2 * std::cos(th)));
    };
    ImplicitEulerIntegrator integ;
    integ.setSystem(sys);
    integ.setEndTime(4);
    integ.setPlotStepSize(0.01);
    integ.setStepSize(1e-4);
    ASSERT_NO_THROW(integ.integrate());
    EXPECT_GT(crank->evalGeneralizedPosition()(0), 3 * M_PI / 2);
    EXPECT_LT(offBranch, 1e-2);
    warnings->str("");
  }
}

namespace {

// A model in other units: every mass `mass` times, every length `length` times its value in
// kilograms and metres (gravity with the lengths, so that the motion keeps its times), and the
// system's tolerances of its links in those units.
struct Units {
  const char *name;
  double mass, length;
};
constexpr Units unitsOfTheScaleAxis[] = {
    {"m, kg", 1, 1}, {"mass*1e-3", 1e-3, 1}, {"mass*1e4", 1e4, 1}, {"length*1e-3", 1, 1e-3}, {"length*1e2", 1, 1e2}};

void setTolerancesIn(DynamicSystemSolver &sys, const Units &u) {
  sys.setGeneralizedRelativePositionTolerance(1e-8 * u.length);
  sys.setGeneralizedRelativeVelocityTolerance(1e-10 * u.length);
  sys.setGeneralizedRelativeAccelerationTolerance(1e-12 * u.length);
  sys.setGeneralizedRelativePositionCorrectionValue(2e-8 * u.length);
  sys.setGeneralizedRelativeVelocityCorrectionValue(2e-10 * u.length);
  sys.setGeneralizedForceTolerance(1e-12 * u.mass * u.length);
  sys.setGeneralizedImpulseTolerance(1e-10 * u.mass * u.length);
}

// The isosceles slider crank of isoscelesLoop in the units u, its loop closed by a joint of two
// forces (the coupler and the slider with states of their own) or by the joint constraint.
IsoscelesLoop isoscelesLoopIn(const Units &u, bool jointConstraint, double th0, double om0) {
  IsoscelesLoop l{makeSystem(), nullptr, nullptr};
  const double m = u.mass, len = u.length;
  l.crank = rod("Crank", m, len, nullptr, Vec({th0}), Vec({om0}));
  RigidBody *coupler = jointConstraint ? rod("Coupler", m, len, l.crank->getFrame("B"))
                                       : rod("Coupler", m, len, l.crank->getFrame("B"), Vec({-2 * th0}), Vec({-2 * om0}));
  l.slider = jointConstraint ? body("Slider", Motion::alongX, m, 0.01 * m * len * len)
                             : body("Slider", Motion::alongX, m, 0.01 * m * len * len, Vec({2 * len * std::cos(th0)}),
                                    Vec({-2 * len * std::sin(th0) * om0}));
  for (RigidBody *x : {l.crank, coupler, l.slider}) l.sys->addObject(x);
  const Mat3xV xy = columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})});
  if (jointConstraint) {
    auto *joint = new JointConstraint("Loop");
    joint->addDependentRigidBodyOnFirstSide(coupler);
    joint->addDependentRigidBodyOnSecondSide(l.slider);
    joint->setIndependentRigidBody(l.crank);
    joint->connect(coupler->getFrame("B"), l.slider->getFrameC());
    joint->setForceDirection(xy);
    joint->setInitialGuess(VecV({-2 * th0, 2 * len * std::cos(th0)}));
    l.sys->addConstraint(joint);
  } else {
    auto *joint = new Joint("Loop");
    joint->connect(coupler->getFrame("B"), l.slider->getFrameC());
    joint->setForceDirection(xy);
    joint->setForceLaw(new BilateralConstraint);
    l.sys->addLink(joint);
  }
  setTolerancesIn(*l.sys, u);
  l.sys->initialize();
  return l;
}

// Where a run under the implicit Euler scheme (steps of 0.1 ms) ends: the crank's angle and
// rate, the slider's place in lengths of the crank, or the refusal that stopped it.
struct EulerEnd {
  double angle{NAN}, rate{NAN}, slider{NAN};
  std::string refusal;
};

EulerEnd runImplicitEuler(DynamicSystemSolver &sys, RigidBody *crank, RigidBody *slider, double length, double end) {
  ImplicitEulerIntegrator integ;
  integ.setSystem(&sys);
  integ.setEndTime(end);
  integ.setPlotStepSize(0.01);
  integ.setStepSize(1e-4);
  EulerEnd e;
  try {
    integ.integrate();
  } catch (const std::exception &x) {
    e.refusal = x.what();
  }
  e.angle = crank->evalGeneralizedPosition()(0);
  e.rate = crank->evalGeneralizedVelocity()(0);
  if (slider) e.slider = slider->evalGeneralizedPosition()(0) / length;
  return e;
}

} // namespace

// The implicit Euler scheme and the joint constraint's closure in other units of mass and
// length, row by row against the same model in kilograms and metres: each runs as that one
// does and ends where it ends, within 1e-8 of the crank's angle and rate and of the slider's
// place in lengths of the crank. The isosceles slider crank closed by a joint runs through both
// dead centres (4 s), closed by the joint constraint up to its first (1.1 s: under this scheme
// its passage is decided by the last bits of the closure, in any unit); the rod pendulum is
// released level, at rest (its velocity a change over the step alone). Before, the Newton
// iteration of a step tested its residual against 1e-10 in the model's units and the closure
// against localSolverTolerance in them, each differencing its Jacobian by steps of one size in
// every unit: the joint's crank ended 1.2e-7 rad off in millimetres and 2.2e-7 rad in
// hectometres (its slider 2.4e-7 and 4.3e-7 of the crank's length), the joint constraint's
// crank turned 1.7e-8 and 2.0e-8 rad/s off (its closure held to 1e-10 of the unit); now each
// row is within 1.3e-9 of the base along the lengths and 1.4e-12 along the masses. The arm held
// by inverse kinematics (its solve starts each step from the last one's angles) tested its tip's
// distance against localSolverTolerance in the model's unit: in millimetres it stopped at 1e-7
// of its rods' length, its angles 1.4e-8 and 2.8e-8 rad and its upper rate 1.7e-8 rad/s off;
// now it ends within 2e-15 in every row. (Its masses change nothing it solves.)
TEST_F(JointConstraintTest, ImplicitEulerAndTheClosureInOtherUnitsEndWhereKilogramsAndMetresDo) {
  const double th0 = 0.3, om0 = 2;
  struct Model {
    const char *name;
    double end;
    std::function<EulerEnd(const Units &)> run;
  };
  const auto crankLoop = [&](bool jointConstraint, double end) {
    return [=](const Units &u) {
      IsoscelesLoop l = isoscelesLoopIn(u, jointConstraint, th0, om0);
      return runImplicitEuler(*l.sys, l.crank, l.slider, u.length, end);
    };
  };
  const auto pendulum = [](const Units &u) {
    auto sys = makeSystem(Vec3({0, -9.81 * u.length, 0}));
    RigidBody *bar = rod("Bar", u.mass, u.length, nullptr, Vec({0.}), Vec({0.}));
    sys->addObject(bar);
    sys->initialize();
    return runImplicitEuler(*sys, bar, nullptr, u.length, 2);
  };
  // A rod pendulum beside a planar arm of two rods whose tip an inverse kinematics constraint
  // takes along x = y = 0.8 + 0.3·sin(2π·2·t) lengths of a rod: the arm's angles and the upper
  // one's rate at the end are what its last solve left them.
  const auto arm = [](const Units &u) {
    auto sys = makeSystem(Vec3({0, -9.81 * u.length, 0}));
    RigidBody *bar = rod("Bar", u.mass, u.length, nullptr, Vec({0.}), Vec({0.}));
    RigidBody *upper = rod("Upper", u.mass, u.length, nullptr);
    RigidBody *lower = rod("Lower", u.mass, u.length, upper->getFrame("B"));
    for (RigidBody *b : {bar, upper, lower}) sys->addObject(b);
    auto *ik = new InverseKinematicsConstraint("IK");
    ik->setKinematics(InverseKinematicsConstraint::planar);
    ik->setFrame(lower->getFrame("B"));
    ik->setTranslation(new SinusoidalFunction<Vec3(double)>(0.3 * u.length, 2, 0, 0.8 * u.length));
    ik->setInitialGuess(VecV({0.2, 1.2}));
    sys->addConstraint(ik);
    sys->initialize();
    EulerEnd e = runImplicitEuler(*sys, upper, nullptr, u.length, 0.3);
    e.slider = lower->evalGeneralizedPosition()(0);
    return e;
  };
  const Model models[] = {{"isosceles crank, joint", 4, crankLoop(false, 4)},
                          {"isosceles crank, joint constraint", 1.1, crankLoop(true, 1.1)},
                          {"rod pendulum", 2, pendulum},
                          {"arm held by inverse kinematics", 0.3, arm}};
  const auto close = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : std::fabs(a - b) <= 1e-8; };
  for (const Model &model : models) {
    const EulerEnd base = model.run(unitsOfTheScaleAxis[0]);
    EXPECT_EQ(base.refusal, "") << model.name;
    EXPECT_EQ(warnings->str(), "") << model.name;
    warnings->str("");
    for (const Units &u : unitsOfTheScaleAxis) {
      SCOPED_TRACE(std::string(model.name) + " in " + u.name);
      const EulerEnd e = model.run(u);
      EXPECT_EQ(e.refusal, "");
      EXPECT_TRUE(close(e.angle, base.angle)) << e.angle << " against " << base.angle;
      EXPECT_TRUE(close(e.rate, base.rate)) << e.rate << " against " << base.rate;
      EXPECT_TRUE(close(e.slider, base.slider)) << e.slider << " against " << base.slider;
      EXPECT_EQ(warnings->str(), "");
      warnings->str("");
    }
  }
}

namespace {

// The rod (mass 1, length 1) hung at its end P: the rod translates in the axes of a massless
// turning body, and a joint constraint holds P at the origin, with I as first frame and frame
// of reference (so that the rod is on the second side and the reaction is in world axes).
struct ConstraintPendulum {
  explicit ConstraintPendulum(bool inverseKinetics) : sys(makeSystem(Vec3({0, -9.81, 0}))) {
    turn = body("Turn", Motion::aboutZ, 0, 0);
    rodBody = body("Rod", Motion::alongXY, 1, 1.0 / 12);
    rodBody->setFrameOfReference(turn->getFrameC());
    rodBody->addFrame(new FixedRelativeFrame("P", Vec3({-0.5, 0, 0})));
    sys->addObject(turn);
    sys->addObject(rodBody);
    joint = new JointConstraint("Hinge");
    joint->addDependentRigidBodyOnSecondSide(rodBody);
    joint->addIndependentRigidBody(turn);
    joint->connect(sys->getFrameI(), rodBody->getFrame("P"));
    joint->setForceDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
    sys->addConstraint(joint);
    sys->setInverseKinetics(inverseKinetics);
    sys->initialize();
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  RigidBody *turn, *rodBody;
  JointConstraint *joint;
};

} // namespace

// Released horizontally, the pendulum reaches the other horizontal position after half the
// period 1.9333348544; at a quarter it hangs straight down turning at sqrt(3 g / l).
TEST_F(JointConstraintTest, PendulumHalfPeriod) {
  ConstraintPendulum p(false);
  const double half = 0.9666674272;
  jorvak_test::runDOPRI5(*p.sys, half, half / 4, 1e-10);
  const auto &rows = p.sys->rows;
  EXPECT_NEAR(rows.back().z[0], -M_PI, 1e-6);
  EXPECT_NEAR(rows.back().z[1], 0, 1e-5);
  EXPECT_NEAR(rows[2].z[0], -M_PI / 2, 1e-6);
  EXPECT_NEAR(rows[2].z[1], -std::sqrt(3 * 9.81), 1e-6);
  EXPECT_NEAR(p.rodBody->evalGeneralizedPosition()(0), 0.5, 1e-10);
  EXPECT_NEAR(p.rodBody->evalGeneralizedPosition()(1), 0, 1e-10);
}

// With inverse kinetics on, the constraint creates "Joint_" plus its name: bilateral laws,
// the constraint's frames, directions and frame of reference, no relative plots.
TEST_F(JointConstraintTest, InverseKineticsJointTakesTheFrameOfReference) {
  for (auto ref : {JointConstraint::firstFrame, JointConstraint::secondFrame}) {
    auto sys = makeSystem();
    RigidBody *turn = body("Turn", Motion::aboutZ, 1, 1);
    RigidBody *d = body("D", Motion::alongXY);
    d->setFrameOfReference(turn->getFrameC());
    sys->addObject(turn);
    sys->addObject(d);
    auto *joint = new JointConstraint("J");
    joint->addDependentRigidBodyOnFirstSide(d);
    joint->addIndependentRigidBody(turn);
    joint->connect(d->getFrameC(), sys->getFrameI());
    joint->setForceDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
    joint->setFrameOfReference(ref);
    sys->addConstraint(joint);
    sys->setInverseKinetics(true);
    sys->setUpInverseKinetics();
    // The two bodies' own joints first, then the constraint's.
    ASSERT_EQ(sys->getInverseKineticsLinks().size(), 3u);
    auto *link = dynamic_cast<InverseKineticsJoint *>(sys->getInverseKineticsLinks()[2]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getName(), "Joint_J");
    EXPECT_EQ(static_cast<MechanicalLink *>(link), joint->getMechanicalLink());
    EXPECT_EQ(link->getFrameOfReferenceID(), ref);
    EXPECT_FALSE(link->getPlotFeature(generalizedRelativePosition));
    EXPECT_FALSE(link->getPlotFeature(generalizedRelativeVelocity));
    EXPECT_TRUE(link->isSetValued());
  }
}

// A planar arm of two unit rods in sys, "Upper" on I and "Lower" on its end "B", whose end
// "B" the inverse kinematics constraint "IK" moves (its target is the caller's).
static InverseKinematicsConstraint *planarArm(DynamicSystem &sys, RigidBody *&upper, RigidBody *&lower) {
  upper = rod("Upper", 1, 1, nullptr);
  lower = rod("Lower", 1, 1, upper->getFrame("B"));
  sys.addObject(upper);
  sys.addObject(lower);
  auto *ik = new InverseKinematicsConstraint("IK");
  ik->setKinematics(InverseKinematicsConstraint::planar);
  ik->setFrame(lower->getFrame("B"));
  sys.addConstraint(ik);
  return ik;
}

// A planar arm of two unit rods whose tip follows x = y = 0.8 + 0.3·sin(2π·0.5·t): the tip's
// position, velocity and acceleration are the target's.
TEST_F(JointConstraintTest, InverseKinematicsArmFollowsTheTarget) {
  auto sys = makeSystem();
  sys->addObject(body("Free", Motion::alongX));
  RigidBody *upper, *lower;
  InverseKinematicsConstraint *ik = planarArm(*sys, upper, lower);
  ik->setTranslation(new SinusoidalFunction<Vec3(double)>(0.3, 0.5, 0, 0.8));
  ik->setInitialGuess(VecV({0.2, 1.2}));
  sys->initialize();
  sys->evalz0();
  ASSERT_EQ(ik->getRigidBodies().size(), 2u);
  EXPECT_EQ(ik->getRigidBodies()[0], upper);
  const double w = 2 * M_PI * 0.5;
  for (double t : {0.0, 0.3, 0.9, 1.4}) {
    at(*sys, t);
    Frame *tip = lower->getFrame("B");
    const double p = 0.8 + 0.3 * std::sin(w * t), v = 0.3 * w * std::cos(w * t), acc = -0.3 * w * w * std::sin(w * t);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(tip->evalPosition()(i), p, 1e-9) << t;
      EXPECT_NEAR(tip->evalVelocity()(i), v, 1e-9) << t;
      EXPECT_NEAR(tip->evalAcceleration()(i), acc, 1e-8) << t;
    }
  }
  EXPECT_EQ(warnings->str(), "");
}

namespace {

// The slider-crank of the test above at its start, its loop closed from a poor first guess.
struct SliderCrank {
  explicit SliderCrank(const VecV &guess, double massScale = 1) : sys(makeSystem(Vec3({0, -9.81, 0}))) {
    crank = rod("Crank", massScale * 1, 0.5, nullptr, Vec({0.3}), Vec({2}));
    coupler = rod("Coupler", massScale * 2, 1.5, crank->getFrame("B"));
    slider = body("Slider", Motion::alongX, massScale * 1.5);
    for (RigidBody *x : {crank, coupler, slider}) sys->addObject(x);
    joint = new JointConstraint("Loop");
    joint->addDependentRigidBodyOnFirstSide(coupler);
    joint->addDependentRigidBodyOnSecondSide(slider);
    joint->setIndependentRigidBody(crank);
    joint->connect(coupler->getFrame("B"), slider->getFrameC());
    joint->setForceDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
    joint->setInitialGuess(guess);
    sys->addConstraint(joint);
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  RigidBody *crank, *coupler, *slider;
  JointConstraint *joint;
};

} // namespace

// A chain without mass has a mass matrix that is not positive definite: the error is the
// body's whose velocity owns the failed row, with the time.
TEST_F(JointConstraintTest, MasslessChainNamesTheBodyOfTheFailedRow) {
  SliderCrank m(VecV({-1.5, 1.0}), 0);
  m.sys->initialize();
  m.sys->evalz0();
  at(*m.sys, 0.5);
  try {
    m.sys->evalzd();
    ADD_FAILURE();
  } catch (const JorvakError &e) {
    EXPECT_EQ(e.getPath(), m.crank->getPath());
    EXPECT_EQ(e.getErrorMessage().rfind("mass matrix not positive definite at t = 0.5 ", 0), 0u) << e.getErrorMessage();
  }
}

// A Newton solve over the iteration limit writes the warning lines and goes on with the last
// iterate, or stops with a located error; more iterations than the high mark warn.
TEST_F(JointConstraintTest, NewtonLimits) {
  for (bool stop : {false, true}) {
    warnings->str("");
    SliderCrank m(VecV({-1.5, 1.0}));
    m.sys->setMaximumNumberOfIterations(0);
    m.sys->setHighNumberOfIterations(0);
    m.sys->setStopIfNoConvergence(stop);
    m.sys->initialize();
    m.sys->evalz0();
    at(*m.sys, 0.25);
    const std::string error = errorOf([&] { m.coupler->evalGeneralizedPosition(); });
    const std::string path = m.joint->getPath();
    std::string expected = "high number of iterations in JointConstraint " + path + ": 1\n" +
                           "Error in JointConstraint: update of state dependent variables failed (t=0.25, info=";
    EXPECT_EQ(warnings->str().substr(0, expected.size()), expected) << warnings->str();
    if (stop) {
      EXPECT_EQ(error, "Solving dependent variables failed");
      EXPECT_EQ(warnings->str().find("Anyway"), std::string::npos);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_NE(warnings->str().find(")!\nAnyway, continuing integration...\n"), std::string::npos) << warnings->str();
    }
  }
  // A closure that keeps failing warns once; when it succeeds again the count of the failures
  // follows, and after the bound of failures in a row the run stops, located.
  {
    warnings->str("");
    SliderCrank m(VecV({-1.5, 1.0}));
    m.sys->setMaximumNumberOfIterations(0);
    m.sys->setStopIfNoConvergence(false);
    m.joint->setMaximumFailedClosuresInARow(4);
    m.sys->initialize();
    m.sys->evalz0();
    auto failThreeTimes = [&] {
      for (int i = 1; i <= 3; ++i) {
        at(*m.sys, 0.25 * i);
        EXPECT_EQ(errorOf([&] { m.coupler->evalGeneralizedPosition(); }), "") << i;
      }
    };
    failThreeTimes();
    // From the positions of a converged closure of the same crank it succeeds without an
    // iteration.
    SliderCrank exact(VecV({-1.5, 1.0}));
    exact.sys->initialize();
    exact.sys->evalz0();
    at(*exact.sys, 0);
    exact.coupler->evalGeneralizedPosition();
    exact.sys->updateInternalState();
    const talvix::Vec closed = exact.sys->getInternalState();
    m.sys->setInternalState(closed);
    at(*m.sys, 0.875);
    EXPECT_EQ(errorOf([&] { m.coupler->evalGeneralizedPosition(); }), "");
    EXPECT_NE(warnings->str().find("The update of state dependent variables of JointConstraint " + m.joint->getPath() +
                                   " failed 3 times in a row before it succeeded again (t=0.875).\n"),
              std::string::npos)
        << warnings->str();
    // Back to the first guess, nothing kept to predict from.
    talvix::Vec guess(closed.size(), talvix::INIT, 0.);
    guess(0) = -1.5, guess(1) = 1.0;
    m.sys->setInternalState(guess);
    failThreeTimes();
    at(*m.sys, 1);
    const std::string error = errorOf([&] { m.coupler->evalGeneralizedPosition(); });
    EXPECT_EQ(error.rfind("Solving dependent variables failed 4 times in a row (the last at t=1, info=", 0), 0u) << error;
    // One warning per row of failures: two rows.
    const std::string w = warnings->str(), first = "Error in JointConstraint";
    EXPECT_NE(w.find(first, w.find(first) + 1), std::string::npos) << w;
    EXPECT_EQ(w.find(first, w.find(first, w.find(first) + 1) + 1), std::string::npos) << w;
  }
  // Within the limits nothing is written; the Jacobians of index 1 are left alone.
  warnings->str("");
  SliderCrank m(VecV({-0.4, 1.97}));
  m.sys->initialize();
  m.sys->evalz0();
  at(*m.sys, 0);
  // The loop closed: the slider sits where a coupler of 1.5 reaches from the tip of the crank
  // of 0.5 at 0.3 rad.
  const double tipX = 0.5 * std::cos(0.3), tipY = 0.5 * std::sin(0.3);
  EXPECT_NEAR(m.slider->evalGeneralizedPosition()(0), tipX + std::sqrt(1.5 * 1.5 - tipY * tipY), 1e-10);
  m.joint->updateGeneralizedJacobians(1);
  EXPECT_TRUE(m.joint->getUpdateGeneralizedJacobians());
  EXPECT_EQ(warnings->str(), "");
}

// Inverse kinetics: one generalized kinematic excitation per chain body, named after the
// constraint and the body, in the chain's order.
TEST_F(JointConstraintTest, InverseKinematicsLinks) {
  auto sys = makeSystem();
  RigidBody *upper, *lower;
  InverseKinematicsConstraint *ik = planarArm(*sys, upper, lower);
  ik->setTranslation(new SinusoidalFunction<Vec3(double)>(0.3, 0.5, 0, 0.8));
  ik->init(Element::resolveStringRef, InitConfigSet());
  sys->setUpInverseKinetics();
  // After the two bodies' own joints.
  const auto &links = sys->getInverseKineticsLinks();
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[2]->getName(), "GeneralizedKinematicExcitation_IK_Upper");
  EXPECT_EQ(links[3]->getName(), "GeneralizedKinematicExcitation_IK_Lower");
  ASSERT_EQ(ik->getInverseKineticsLinks().size(), 2u);
  EXPECT_EQ(static_cast<Link *>(ik->getInverseKineticsLinks()[1]), links[3]);
  EXPECT_FALSE(links[2]->getPlotFeature(generalizedRelativeVelocity));
}

// With inverse kinetics the constraint's joint carries the reaction: at a quarter period the
// rod hangs straight down and the joint holds (0, m·g + m·ω²·L/2) = (0, 24.525) N.
TEST_F(JointConstraintTest, PendulumReactionByInverseKinetics) {
  ConstraintPendulum p(true);
  const double quarter = 1.9333348544 / 4;
  jorvak_test::runDOPRI5(*p.sys, quarter, quarter, 1e-10);
  EXPECT_NEAR(p.sys->rows.back().z[0], -M_PI / 2, 1e-6);
  auto *link = dynamic_cast<InverseKineticsJoint *>(p.joint->getMechanicalLink());
  ASSERT_NE(link, nullptr);
  const auto &z = p.sys->rows.back().z;
  for (size_t i = 0; i < z.size(); ++i) p.sys->getState()(static_cast<int>(i)) = z[i];
  p.sys->resetUpToDate();
  p.sys->updatelaInverseKinetics();
  const Vec &la = link->getla();
  ASSERT_EQ(la.size(), 2);
  EXPECT_NEAR(la(0), 0, 1e-4);
  EXPECT_NEAR(la(1), 24.525, 1e-4);
}

// The slider-crank closed by a joint with bilateral laws (all three bodies with states of
// their own, started on the loop) follows the joint-constraint solution to 1e-6.
TEST_F(JointConstraintTest, SliderCrankAgainstSetValuedJoint) {
  const double th0 = 0.3, om0 = 2, a = 0.5, b = 1.5;
  const double phi0 = std::asin(-a * std::sin(th0) / b);
  const Vec3 g({0, -9.81, 0});

  SliderCrank m(VecV({phi0 - th0, a * std::cos(th0) + b * std::cos(phi0)}));
  auto &con = m.sys;
  RigidBody *crank = m.crank, *coupler = m.coupler, *slider = m.slider;
  con->initialize();
  con->evalz0();
  at(*con, 0);
  const double psi0 = coupler->evalGeneralizedPosition()(0), s0 = slider->evalGeneralizedPosition()(0);
  const double psid0 = coupler->evalGeneralizedVelocity()(0), sd0 = slider->evalGeneralizedVelocity()(0);
  jorvak_test::runDOPRI5(*con, 1.5, 0.25, 1e-10);

  auto sv = makeSystem(g);
  RigidBody *crank2 = rod("Crank", 1, a, nullptr, Vec({th0}), Vec({om0}));
  RigidBody *coupler2 = rod("Coupler", 2, b, crank2->getFrame("B"), Vec({psi0}), Vec({psid0}));
  RigidBody *slider2 = body("Slider", Motion::alongX, 1.5, 1, Vec({s0}), Vec({sd0}));
  for (RigidBody *x : {crank2, coupler2, slider2}) sv->addObject(x);
  auto *loop = new Joint("Loop");
  loop->connect(coupler2->getFrame("B"), slider2->getFrameC());
  loop->setForceDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
  loop->setForceLaw(new BilateralConstraint);
  sv->addLink(loop);
  sv->setConstraintSolver(DynamicSystemSolver::direct);
  sv->initialize();
  jorvak_test::runDOPRI5(*sv, 1.5, 0.25, 1e-10);

  ASSERT_EQ(con->rows.size(), sv->rows.size());
  const int i = crank2->getqInd(), j = crank->getqInd();
  for (size_t k = 0; k < con->rows.size(); ++k)
    EXPECT_NEAR(sv->rows[k].z[i], con->rows[k].z[j], 1e-6) << "crank angle at " << con->rows[k].t;
  EXPECT_NEAR(coupler2->evalGeneralizedPosition()(0), coupler->evalGeneralizedPosition()(0), 1e-6);
  EXPECT_NEAR(slider2->evalGeneralizedPosition()(0), slider->evalGeneralizedPosition()(0), 1e-6);
}
