// A free body whose Cardan angles near their singular position without reaching it, and one
// whose motion passes it, under every integrator: a trial state of a step past the position is
// no part of the motion, the accepted motion past it ends the run with the body's account.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/integrators/boost_odeint_dos.h"
#include "kernel/integrators/daspk_integrator.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/explicit_euler_integrator.h"
#include "kernel/integrators/hets2_integrator.h"
#include "kernel/integrators/implicit_euler_integrator.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/phem56_integrator.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/rksuite_integrator.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "kernel/integrators/theta_time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"

using namespace Jorvak;
using namespace integrator_test;

namespace {

// A step-size controlled code at 1e-8, its steps up to a whole second long.
template <class T>
MakeIntegrator controlled(std::function<void(T &)> more = {}) {
  return code<T>([more](T &i) {
    i.setAbsoluteTolerance(1e-8);
    i.setRelativeTolerance(1e-8);
    i.setMaximumStepSize(1);
    if (more) more(i);
  });
}

struct Code {
  const char *name;
  MakeIntegrator make;
  // How far the angle of each row may stray from its closed form.
  double angleError;
  // How far from the time the motion passes the singular position the run may be refused: a
  // code of fixed steps is refused at the first step past it.
  double refusalWithin;
  // How close to 90 degrees the angle that only nears it peaks: a code of fixed steps errs by
  // more than 1e-3 there, and its own motion would pass.
  double margin = 1e-3;
};

void PrintTo(const Code &c, std::ostream *os) { *os << c.name; }

constexpr double fixedH = binaryStep;

const Code codes[] = {
    {"DOPRI5", controlled<DOPRI5Integrator>(), 1e-6, 1e-5},
    {"DOP853", controlled<DOP853Integrator>(), 1e-6, 1e-5},
    {"ODEX", controlled<ODEXIntegrator>(), 1e-6, 1e-4},  // it starts no step shorter than 1e-4
    {"RADAU5", controlled<RADAU5Integrator>(), 1e-6, 1e-5},
    {"RADAU", controlled<RADAUIntegrator>(), 1e-6, 1e-5},
    {"RODAS", controlled<RODASIntegrator>(), 1e-6, 1e-5},
    {"SEULEX", controlled<SEULEXIntegrator>(), 1e-6, 1e-5},
    {"LSODE", controlled<LSODEIntegrator>(), 1e-6, 1e-5},
    {"LSODA", controlled<LSODAIntegrator>(), 1e-6, 1e-5},
    {"LSODI", controlled<LSODIIntegrator>(), 1e-6, 1e-5},
    {"Boost_RKDOPRI5", controlled<BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>>(), 1e-6, 1e-5},
    {"Boost_BulirschStoer", controlled<BoostOdeintDOS<BoostOdeintHelper::BulirschStoer>>(), 1e-6, 1e-5},
    {"Boost_Rosenbrock4", controlled<BoostOdeintDOS<BoostOdeintHelper::Rosenbrock4>>(), 1e-6, 1e-5},
    {"DASPK", controlled<DASPKIntegrator>([](DASPKIntegrator &i) { i.setFormalism(DASPKIntegrator::ODE); }), 1e-6,
     1e-5},
    {"PHEM56", controlled<PHEM56Integrator>(), 1e-6, 1e-5},
    {"RKSUITE", code<RKSuiteIntegrator>([](RKSuiteIntegrator &i) {
       i.setThreshold(1e-8);
       i.setRelativeTolerance(1e-8);
     }),
     1e-6, 1e-5},
    {"ExplicitEuler", fixedStepScheme<ExplicitEulerIntegrator>(fixedH), 1e-2, 2 * fixedH, 5e-2},
    {"ImplicitEuler", fixedStepScheme<ImplicitEulerIntegrator>(fixedH), 1e-2, 2 * fixedH, 5e-2},
    {"TimeStepping", fixedStepScheme<TimeSteppingIntegrator>(fixedH), 1e-2, 2 * fixedH, 5e-2},
    {"ThetaTimeStepping", fixedStepScheme<ThetaTimeSteppingIntegrator>(fixedH), 1e-2, 2 * fixedH, 5e-2},
    {"HETS2", fixedStepScheme<HETS2Integrator>(fixedH), 1e-2, 2 * fixedH, 5e-2},
    // Its steps up to the fixed schemes' step, halved where a path is refused: its own motion,
    // of first order, passes the position up to a step from where the closed form does.
    {"TimeSteppingSSC", code<TimeSteppingSSCIntegrator>([](TimeSteppingSSCIntegrator &i) {
       i.setInitialStepSize(fixedH);
       i.setMaximumStepSize(fixedH);
     }),
     1e-2, 2 * fixedH, 5e-2},
};

class TrialStageRefusal : public IntegratorTest, public testing::WithParamInterface<Code> {
 protected:
  // A rigid body of no translation (cardanAnglesBody) whose velocities are its angular velocity
  // in the world frame, spinning torque-free at a constant `omega` about the axis (sqrt(1 - b²), b, 0) from Cardan
  // angles 0: its rotation is R(t) = Rot(axis, omega·t), of second angle asin(b·sin(omega·t)).
  // At b < 1 the angle peaks at asin(b) short of 90 degrees every half turn; at b = 1 it passes.
  std::unique_ptr<EventSystem> spinningBody(double b) {
    auto s = std::make_unique<EventSystem>("TS");
    s->addObject(cardanAnglesBody(RigidBody::coordinatesOfAngularVelocityWrtFrameOfReference));
    s->initialize();
    z0 <<= talvix::Vec({0, 0, 0, omega * std::sqrt(1 - b * b), omega * b, 0});
    return s;
  }

  std::unique_ptr<Integrator> over(EventSystem *s, double t1) {
    auto integ = GetParam().make();
    integ->setSystem(s);
    integ->setEndTime(t1);
    integ->setPlotStepSize(0.01);
    integ->setInitialState(z0);
    return integ;
  }

  talvix::Vec z0;

  static constexpr double omega = 1;
};

// Twice within the margin of 90 degrees, the steps up to a whole second long.
TEST_P(TrialStageRefusal, AnglesThatOnlyNearTheirSingularPositionRunToTheEnd) {
  const double b = std::cos(GetParam().margin), t1 = 5;
  auto s = spinningBody(b);
  auto integ = over(s.get(), t1);
  EXPECT_EQ(errorOf([&] { runQuietly(*integ); }), "");
  ASSERT_FALSE(s->rows.empty());
  EXPECT_NEAR(s->rows.back().t, t1, 1e-12);
  for (const auto &row : s->rows)
    ASSERT_NEAR(row.z[1], std::asin(b * std::sin(omega * row.t)), GetParam().angleError) << "at t = " << row.t;
}

// About the y axis the second angle passes 90 degrees at pi/2 s.
TEST_P(TrialStageRefusal, AnglesWhoseMotionPassesTheirSingularPositionAreRefusedThere) {
  const double crossing = std::acos(-1.0) / 2 / omega;
  auto s = spinningBody(1);
  auto integ = over(s.get(), 3);
  const std::string message = errorOf([&] { runQuietly(*integ); });
  const std::string prefix = "The body's rotation angles reach their singular position at t = ";
  const auto at = message.find(prefix);
  ASSERT_NE(at, std::string::npos) << message;
  EXPECT_NEAR(std::stod(message.substr(at + prefix.size())), crossing, GetParam().refusalWithin) << message;
  ASSERT_FALSE(s->rows.empty());
  EXPECT_LT(s->rows.back().t, crossing);
}

INSTANTIATE_TEST_SUITE_P(EveryIntegrator, TrialStageRefusal, testing::ValuesIn(codes),
                         [](const testing::TestParamInfo<Code> &info) { return std::string(info.param.name); });

} // namespace
