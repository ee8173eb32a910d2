// The RODAS and SEULEX wrappers: the planar rod pendulum held by a joint in Cartesian
// coordinates in the formulations ODE and DAE1 (also in reduced form) against DOPRI5 on the
// state equations, the events of the bouncing ball against DOPRI5, the refusals with their
// located errors, and a failure of the code that stops the run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "kernel/links/tests/set_valued_systems.h"

namespace {

using jorvak_test::errorOf;
using Jorvak::LinearlyImplicitIntegrator;
using Jorvak::RODASIntegrator;
using Jorvak::SEULEXIntegrator;
using links_test::Pendulum;

class LinearlyImplicitIntegratorTest : public integrator_test::IntegratorTest {};

std::unique_ptr<LinearlyImplicitIntegrator> make(bool seulex) {
  if (seulex) return std::make_unique<SEULEXIntegrator>();
  return std::make_unique<RODASIntegrator>();
}

std::unique_ptr<LinearlyImplicitIntegrator> spannedCode(bool seulex, Jorvak::DynamicSystemSolver &sys, double end,
                                                        double dt, double tol) {
  auto integrator = make(seulex);
  integrator->setSystem(&sys);
  integrator->setEndTime(end);
  integrator->setPlotStepSize(dt);
  integrator->setRelativeTolerance(tol);
  integrator->setAbsoluteTolerance(tol);
  return integrator;
}

// The code's output lines (exit lines of a failure) are not the test's.
template <class F>
void quietly(F f) {
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  testing::internal::GetCapturedStdout();
}

const double kEnd = links_test::period / 2, kDt = kEnd / 40;

TEST_F(LinearlyImplicitIntegratorTest, PendulumFormulationsAgreeWithTheStateEquations) {
  Pendulum ref = links_test::jointPendulum(Jorvak::DynamicSystemSolver::direct);
  jorvak_test::runDOPRI5(*ref.sys, kEnd, kDt, 1e-11);
  ASSERT_EQ(ref.sys->rows.size(), 41u);
  struct Case {
    const char *name;
    bool seulex;
    LinearlyImplicitIntegrator::Formalism formalism;
    bool reduced;
  };
  const Case cases[] = {{"RODAS, ODE", false, LinearlyImplicitIntegrator::ODE, false},
                        {"RODAS, DAE1", false, LinearlyImplicitIntegrator::DAE1, false},
                        {"RODAS, ODE, reduced", false, LinearlyImplicitIntegrator::ODE, true},
                        {"RODAS, DAE1, reduced", false, LinearlyImplicitIntegrator::DAE1, true},
                        {"SEULEX, ODE", true, LinearlyImplicitIntegrator::ODE, false},
                        {"SEULEX, DAE1", true, LinearlyImplicitIntegrator::DAE1, false},
                        {"SEULEX, DAE1, reduced", true, LinearlyImplicitIntegrator::DAE1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Pendulum p = links_test::jointPendulum(Jorvak::DynamicSystemSolver::direct);
    auto integrator = spannedCode(c.seulex, *p.sys, kEnd, kDt, 1e-9);
    integrator->setFormalism(c.formalism);
    integrator->setReducedForm(c.reduced);
    integrator->setAutonomousSystem(true);
    integrator->integrate();
    ASSERT_EQ(p.sys->rows.size(), ref.sys->rows.size());
    double worst = 0;
    for (size_t k = 0; k < p.sys->rows.size(); ++k) {
      EXPECT_DOUBLE_EQ(p.sys->rows[k].t, ref.sys->rows[k].t);
      for (int i = 0; i < 3; ++i)
        worst = std::max(worst, std::fabs(p.sys->rows[k].z[i] - ref.sys->rows[k].z[i]));
    }
    // SEULEX's dense output of high extrapolation orders is less accurate between the step
    // ends than its steps (the long steps of the state equations reach order 10 and more).
    EXPECT_LT(worst, c.seulex && c.formalism == LinearlyImplicitIntegrator::ODE ? 1e-4 : 1e-6);
    EXPECT_NEAR(p.sys->rows.back().z[2], -M_PI, 1e-6);
    const int nz = p.sys->getzSize();
    EXPECT_EQ(integrator->getNeq(), c.formalism == LinearlyImplicitIntegrator::ODE ? nz : nz + 2);
    if (c.formalism == LinearlyImplicitIntegrator::DAE1) {
      // The last row shows the integrated constraint forces: those the constraint solver
      // gives the reference at the same state.
      ASSERT_EQ(p.sys->getla().size(), 2);
      for (int i = 0; i < 2; ++i) EXPECT_NEAR(p.sys->getla().e(i), ref.sys->getla().e(i), 1e-5) << i;
    }
    EXPECT_FALSE(Jorvak::linearAlgebraCodesInUse);
  }
}

// The bouncing ball: the event times agree with DOPRI5's to 1e-7.
TEST_F(LinearlyImplicitIntegratorTest, EventsAgreeWithDopri5) {
  auto ref = jorvak_test::ballsOnFloor(1, 1.0, 0.5);
  jorvak_test::runDOPRI5(*ref, 1.5, 0.01, 1e-10);
  for (bool seulex : {false, true}) {
    SCOPED_TRACE(seulex ? "SEULEX" : "RODAS");
    auto balls = jorvak_test::ballsOnFloor(1, 1.0, 0.5);
    auto integrator = spannedCode(seulex, *balls, 1.5, 0.01, 1e-10);
    integrator->setRootFindingAccuracy(1e-12);
    integrator->integrate();
    ASSERT_EQ(balls->shiftTimes.size(), ref->shiftTimes.size());
    ASSERT_GT(balls->shiftTimes.size(), 0u);
    for (size_t k = 0; k < balls->shiftTimes.size(); ++k)
      EXPECT_NEAR(balls->shiftTimes[k], ref->shiftTimes[k], 1e-7) << k;
  }
}

TEST_F(LinearlyImplicitIntegratorTest, RefusalsAndFailuresWithALocatedError) {
  for (bool seulex : {false, true}) {
    const std::string name = seulex ? "SEULEXIntegrator" : "RODASIntegrator";
    const std::string code = seulex ? "SEULEX" : "RODAS";
    SCOPED_TRACE(name);
    Pendulum p = links_test::jointPendulum(Jorvak::DynamicSystemSolver::direct);
    {
      auto integrator = read<LinearlyImplicitIntegrator>(
          name, integrator_test::span("0", "0.1", "0.01") + "\n<j:formalism>\"DAE2\"</j:formalism>");
      integrator->setSystem(p.sys.get());
      EXPECT_NE(errorOf([&] { integrator->integrate(); }).find("(" + name + "::integrate): formalism unknown"),
                std::string::npos);
      EXPECT_FALSE(Jorvak::linearAlgebraCodesInUse);
    }
    {
      // The code stops at its step limit: the run stops with the code's IDID.
      auto integrator = read<LinearlyImplicitIntegrator>(
          name, integrator_test::span("0", "0.5", "0.01") + "\n<j:stepLimit>2</j:stepLimit>");
      integrator->setSystem(p.sys.get());
      const std::string error = errorOf([&] { quietly([&] { integrator->integrate(); }); });
      EXPECT_NE(error.find("Integrator " + code + " failed with idid = " + (seulex ? "-1" : "-2")),
                std::string::npos)
          << error;
      EXPECT_FALSE(Jorvak::linearAlgebraCodesInUse);
    }
    {
      auto integrator = spannedCode(seulex, *p.sys, 0.1, 0.01, 1e-6);
      integrator->setFormalism(LinearlyImplicitIntegrator::DAE1);
      integrator->setAbsoluteTolerance(talvix::Vec(3, talvix::INIT, 1e-6));
      EXPECT_NE(errorOf([&] { integrator->integrate(); })
                    .find("(" + name + "::integrate): size of aTol does not match, must be 8"),
                std::string::npos);
      integrator->setAbsoluteTolerance(talvix::Vec(8, talvix::INIT, 1e-6));
      EXPECT_NE(errorOf([&] { integrator->integrate(); })
                    .find("(" + name + "::integrate): size of rTol does not match aTol, must be 8"),
                std::string::npos);
    }
    {
      // One integration of the four implicit codes at a time.
      auto integrator = spannedCode(seulex, *p.sys, 0.1, 0.01, 1e-6);
      Jorvak::linearAlgebraCodesInUse = true;
      const std::string error = errorOf([&] { integrator->integrate(); });
      Jorvak::linearAlgebraCodesInUse = false;
      EXPECT_NE(error.find("Only one integration with RADAU5, RADAU, RODAS and SEULEX at a time is possible."),
                std::string::npos)
          << error;
    }
  }
}

TEST_F(LinearlyImplicitIntegratorTest, SettingsFromXml) {
  auto integrator = read<RODASIntegrator>(
      "RODASIntegrator", integrator_test::span("0", "0.1", "0.01") +
                             "\n<j:absoluteTolerance>[1e-7;1e-8]</j:absoluteTolerance>"
                             "\n<j:relativeToleranceScalar>1e-5</j:relativeToleranceScalar>"
                             "\n<j:formalism>\"DAE1\"</j:formalism>\n<j:reducedForm>1</j:reducedForm>"
                             "\n<j:autonomousSystem>1</j:autonomousSystem>");
  ASSERT_EQ(integrator->getAbsoluteTolerance().size(), 2);
  EXPECT_EQ(integrator->getAbsoluteTolerance().e(1), 1e-8);
  EXPECT_EQ(integrator->getRelativeTolerance().size(), 1);
  EXPECT_EQ(integrator->getRelativeTolerance().e(0), 1e-5);
}

} // namespace
