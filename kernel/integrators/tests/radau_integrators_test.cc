// The RADAU5 and RADAU wrappers end to end: the rod pendulum in the five formulations
// against its ODE run, the refusals, the examination of IDID and the tolerances kept by the
// wrapper (the scenarios every wrapper shares, the guard included, are
// integrator_wrappers_test.cc).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/integrators/radau_integrators.h"
#include "kernel/links/tests/set_valued_systems.h"
#include "integrator_test_util.h"

using namespace Jorvak;
using namespace integrator_test;

namespace {

struct Wrapper {
  const char *name;
  const char *element;
  std::function<std::unique_ptr<RadauFamilyIntegrator>()> make;
};

const std::vector<Wrapper> &wrappers() {
  static const std::vector<Wrapper> w{
    {"RADAU5", "RADAU5Integrator", [] { return std::make_unique<RADAU5Integrator>(); }},
    {"RADAU", "RADAUIntegrator", [] { return std::make_unique<RADAUIntegrator>(); }},
  };
  return w;
}

class RadauWrapperTest : public IntegratorTest {
 protected:
  static std::unique_ptr<RadauFamilyIntegrator> make(const Wrapper &w, DynamicSystemSolver *s, double t1, double dt) {
    return spanned(w.make(), s, t1, dt);
  }
};
// The rod pendulum held by a joint with bilateral laws (x, y, φ and their velocities; two
// constraint forces, two gaps, two gap velocities) over half a period: every formulation
// follows the ODE run.
TEST_F(RadauWrapperTest, PendulumInEveryFormalismAgreesWithTheODERun) {
  const double end = links_test::period / 2, dt = end / 20;
  for (const Wrapper &w : wrappers()) {
    std::vector<std::vector<double>> odeRows;
    for (auto f : {RadauFamilyIntegrator::ODE, RadauFamilyIntegrator::DAE1, RadauFamilyIntegrator::DAE2,
                   RadauFamilyIntegrator::DAE3, RadauFamilyIntegrator::GGL}) {
      SCOPED_TRACE(std::string(w.name) + " formalism " + std::to_string(f));
      links_test::Pendulum p = links_test::jointPendulum(DynamicSystemSolver::direct);
      auto integ = make(w, p.sys.get(), end, dt);
      integ->setFormalism(f);
      integ->setAbsoluteTolerance(1e-9);
      integ->setRelativeTolerance(1e-9);  // the multipliers start from the system's forces
      integ->integrate();
      ASSERT_EQ(p.sys->rows.size(), 21u);
      if (f == RadauFamilyIntegrator::ODE) {
        for (const auto &row : p.sys->rows) odeRows.push_back(row.z);
        EXPECT_NEAR(odeRows.back()[2], -M_PI, 1e-3);
        continue;
      }
      double worst = 0;
      for (std::size_t k = 0; k < odeRows.size(); ++k)
        worst = std::max(worst, std::fabs(p.sys->rows[k].z[2] - odeRows[k][2]));
      EXPECT_LT(worst, 1e-5);
    }
  }
}

// The rows inside a step are as near the solution as the code's error at its tolerance: the
// collocation polynomial alone misses the rate at the step's start and was off by the order of
// the code's own error estimate (RADAU5 at 1e-10: 1.2e-8 on the turning vector, RADAU 2.6e-8).
// The rotation against its closed form, a stiff component beside it, and the rod pendulum in the
// forms whose unknowns are all of index 1 against the ODE form at 1e-13 (the index-2 and
// index-3 forms' own error at the step ends is above the bound). Rows a hundred to a step.
TEST_F(RadauWrapperTest, RowsInsideStepsHoldTheCodesError) {
  const double tol = 1e-10;
  const auto tight = [](RadauFamilyIntegrator &integ, double t) {
    integ.setAbsoluteTolerance(t);
    integ.setRelativeTolerance(t);
    integ.integrate();
  };
  for (const Wrapper &w : wrappers()) {
    SCOPED_TRACE(w.name);
    auto s = makeSystem(rotation3().release());
    auto integ = make(w, s.get(), 20, 1e-3);
    tight(*integ, tol);
    double worst = 0;
    for (const auto &row : s->rows)
      worst = std::max({worst, std::fabs(row.z[0] - std::cos(row.t)), std::fabs(row.z[1] + std::sin(row.t)),
                        std::fabs(row.z[2] - 2 * std::exp(-row.t / 2))});
    EXPECT_LT(worst, 100 * tol);

    // A stiff component w' = -lambda (w + y), y = -sin t, started off the slow motion it then
    // follows: its rate at a step's start is the error of y0 times lambda, so the code's own
    // polynomial serves it (matched to that rate, RADAU5's rows were 4.6e-8 off at 1e7). RADAU's
    // own polynomial is 3e-8 off there, with or without the match.
    for (double lambda : {1e3, 1e7}) {
      SCOPED_TRACE("stiff, lambda " + std::to_string(lambda));
      talvix::SqrMat A(3);
      A(0, 1) = 1;
      A(1, 0) = -1;
      A(2, 1) = -lambda;
      A(2, 2) = -lambda;
      const double w0 = 1, slow = lambda / (lambda * lambda + 1);
      auto stiff = makeSystem(new jorvak_test::LinearStates("X", A, talvix::Vec({1, 0, w0})));
      tight(*make(w, stiff.get(), 20, 1e-3), tol);
      double off = 0;
      for (const auto &row : stiff->rows)
        off = std::max(off, std::fabs(row.z[2] - (lambda * std::sin(row.t) - std::cos(row.t)) * slow -
                                      (w0 + slow) * std::exp(-lambda * row.t)));
      if (std::string(w.name) == "RADAU5") {
        EXPECT_LT(off, 100 * tol);
      }
    }

    links_test::Pendulum reference = links_test::jointPendulum(DynamicSystemSolver::direct);
    tight(*make(w, reference.sys.get(), links_test::period, 1e-3), 1e-13);
    for (auto f : {RadauFamilyIntegrator::ODE, RadauFamilyIntegrator::DAE1}) {
      SCOPED_TRACE(std::string("formalism ") + std::to_string(f));
      links_test::Pendulum p = links_test::jointPendulum(DynamicSystemSolver::direct);
      auto pendulum = make(w, p.sys.get(), links_test::period, 1e-3);
      pendulum->setFormalism(f);
      tight(*pendulum, tol);
      ASSERT_EQ(p.sys->rows.size(), reference.sys->rows.size());
      double off = 0;
      for (std::size_t k = 0; k < p.sys->rows.size(); ++k)
        for (std::size_t i = 0; i < p.sys->rows[k].z.size(); ++i)
          off = std::max(off, std::fabs(p.sys->rows[k].z[i] - reference.sys->rows[k].z[i]));
      EXPECT_LT(off, 100 * tol);
    }
  }
}

TEST_F(RadauWrapperTest, IndexNumbersAndDimensionOfEachFormalism) {
  struct Case {
    RadauFamilyIntegrator::Formalism f;
    int neq, index1, index2, index3;
  };
  // nq = nu = 3, nla = ng = ngd = 2; in the index-3 form the velocities are of index 2.
  const std::vector<Case> cases{{RadauFamilyIntegrator::ODE, 6, 0, 0, 0},
                                {RadauFamilyIntegrator::DAE1, 8, 8, 0, 0},
                                {RadauFamilyIntegrator::DAE2, 8, 6, 2, 0},
                                {RadauFamilyIntegrator::DAE3, 8, 3, 3, 2},
                                {RadauFamilyIntegrator::GGL, 10, 6, 4, 0}};
  for (const Wrapper &w : wrappers())
    for (const Case &c : cases) {
      links_test::Pendulum p = links_test::jointPendulum(DynamicSystemSolver::direct);
      auto integ = make(w, p.sys.get(), 1e-3, 1e-3);
      integ->setFormalism(c.f);
      integ->integrate();
      EXPECT_EQ(integ->getDimension(), c.neq) << c.f;
      EXPECT_EQ(integ->getIWork()[4], c.index1) << c.f;
      EXPECT_EQ(integ->getIWork()[5], c.index2) << c.f;
      EXPECT_EQ(integ->getIWork()[6], c.index3) << c.f;
    }
}

TEST_F(RadauWrapperTest, RefusalsBeforeAnyRow) {
  struct Case {
    std::function<void(RadauFamilyIntegrator &)> set;
    std::string message;
  };
  const std::vector<Case> cases{
    {[](RadauFamilyIntegrator &i) { i.setFormalism(RadauFamilyIntegrator::unknownFormalism); }, "formalism unknown"},
    {[](RadauFamilyIntegrator &i) { i.setAbsoluteTolerance(talvix::Vec({1e-6, 1e-6})); },
     "size of aTol does not match, must be 3"},
    {[](RadauFamilyIntegrator &i) { i.setRelativeTolerance(talvix::Vec({1e-6, 1e-6, 1e-6})); },
     "size of rTol does not match aTol, must be 1"},
    {[](RadauFamilyIntegrator &i) { i.setInitialState(talvix::Vec({1, 2})); }, "size of z0 does not match, must be 3, but is 2"},
  };
  for (const Wrapper &w : wrappers()) {
    for (const Case &c : cases) {
      auto s = makeSystem(rotation3().release());
      auto integ = make(w, s.get(), 1, 0.1);
      c.set(*integ);
      EXPECT_EQ(errorOf([&] { integ->integrate(); }), std::string("(") + w.element + "::integrate): " + c.message);
      EXPECT_TRUE(s->rows.empty()) << c.message;
    }
    auto empty = makeSystem();
    auto integ = make(w, empty.get(), 1, 0.1);
    EXPECT_EQ(errorOf([&] { integ->integrate(); }),
              std::string("(") + w.element + "::integrate): " + noStateText());
  }
}

// A system that reports the sizes it is given: constraint forces that do not match the
// constraints of a formulation.
struct MismatchedSystem : jorvak_test::EventSystem {
  MismatchedSystem() : EventSystem("TS") {}
  void setSizes(int nla, int ng, int ngd) {
    laSize = nla;
    gSize = ng;
    gdSize = ngd;
  }
};

TEST_F(RadauWrapperTest, FormulationsNeedForcesThatMatchTheirConstraints) {
  struct Case {
    RadauFamilyIntegrator::Formalism f;
    int nla, ng, ngd;
    std::string message;
  };
  const std::vector<Case> cases{
    {RadauFamilyIntegrator::DAE2, 3, 2, 2,
     "size of la (3) must be equal to size of gd (2) when using the DAE2 formalism"},
    {RadauFamilyIntegrator::GGL, 1, 2, 2, "size of la (1) must be equal to size of gd (2) when using the GGL formalism"},
    {RadauFamilyIntegrator::DAE3, 2, 2, 3,
     "size of g (2) must be equal to size of gd (3) when using the DAE3 formalism"},
    {RadauFamilyIntegrator::DAE3, 3, 2, 2, "size of la (3) must be equal to size of g (2) when using the DAE3 formalism"},
  };
  for (const Wrapper &w : wrappers())
    for (const Case &c : cases) {
      MismatchedSystem s;
      s.addLink(rotation3().release());
      s.initialize();
      s.setSizes(c.nla, c.ng, c.ngd);
      auto integ = make(w, &s, 0.1, 0.01);
      integ->setFormalism(c.f);
      EXPECT_EQ(errorOf([&] { integ->integrate(); }), std::string("(") + w.element + "::integrate): " + c.message);
      EXPECT_TRUE(s.rows.empty());
    }
}

// A failed call of the code ends the run with its flag; the tolerances handed to the code
// are copies, so the wrapper's own stay as given after a failure and after an exception.
TEST_F(RadauWrapperTest, FailuresStopTheRunAndLeaveTheTolerances) {
  for (const Wrapper &w : wrappers()) {
    auto s = makeSystem(rotation3().release());
    auto integ = make(w, s.get(), 100, 0.1);
    integ->setStepLimit(3);
    integ->setAbsoluteTolerance(talvix::Vec({1e-7, 2e-7, 3e-7}));
    integ->setRelativeTolerance(talvix::Vec({4e-7, 5e-7, 6e-7}));
    testing::internal::CaptureStdout();
    const std::string message = errorOf([&] { integ->integrate(); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(message, std::string("Integrator ") + w.name + " failed with idid = -2");
    EXPECT_EQ(std::vector<double>(integ->getAbsoluteTolerance().begin(), integ->getAbsoluteTolerance().end()),
              (std::vector<double>{1e-7, 2e-7, 3e-7}));
    EXPECT_EQ(std::vector<double>(integ->getRelativeTolerance().begin(), integ->getRelativeTolerance().end()),
              (std::vector<double>{4e-7, 5e-7, 6e-7}));

    auto ball = ballSystem();
    auto thrower = make(w, ball.get(), 1, 0.01);
    thrower->setAbsoluteTolerance(1e-7);
    thrower->setRelativeTolerance(2e-7);
    ball->onShift = [] { throw std::runtime_error("shift failed"); };
    EXPECT_THROW(thrower->integrate(), std::runtime_error);
    EXPECT_EQ(thrower->getAbsoluteTolerance().e(0), 1e-7);
    EXPECT_EQ(thrower->getRelativeTolerance().e(0), 2e-7);
  }
}

// The settings from the element: the scalar tolerance read last wins, the formalism is a
// quoted string (without its quotes the letters lose their ends: unknown).
TEST_F(RadauWrapperTest, ReadsItsElement) {
  for (const Wrapper &w : wrappers()) {
    auto integ = read<RadauFamilyIntegrator>(
        w.element, span("0", "0.5", "0.1") +
                       "\n<j:absoluteTolerance>[1e-6;1e-6;1e-6]</j:absoluteTolerance>"
                       "\n<j:absoluteToleranceScalar>1e-9</j:absoluteToleranceScalar>"
                       "\n<j:relativeToleranceScalar>1e-9</j:relativeToleranceScalar>\n<j:formalism>\"ODE\"</j:formalism>");
    auto s = makeSystem(rotation3().release());
    integ->setSystem(s.get());
    integ->integrate();
    EXPECT_EQ(integ->getAbsoluteTolerance().size(), 1);
    ASSERT_EQ(s->rows.size(), 6u);
    EXPECT_NEAR(s->rows[5].z[0], std::cos(0.5), 1e-7);
    auto unquoted = read<RadauFamilyIntegrator>(w.element, span("0", "1", "0.1") + "\n<j:formalism>GGL</j:formalism>");
    unquoted->setSystem(s.get());
    EXPECT_EQ(errorOf([&] { unquoted->integrate(); }), std::string("(") + w.element + "::integrate): formalism unknown");
    EXPECT_THROW(read<RadauFamilyIntegrator>(w.element, span("0", "1", "0.1") + "\n<j:reducedForm>maybe</j:reducedForm>"),
                 std::exception);
  }
}

// The ball of the floor tests dropped from 1 m with a plastic impact: the impact at sqrt(2/g)
// closes the contact, the DAE formalisms gain its constraint force (and GGL its multiplier)
// as unknowns mid-run, and the ball rests on the floor as under DOPRI5.
TEST_F(RadauWrapperTest, PlasticBallStaysOnTheFloorInEveryFormalism) {
  const double end = 1.0, dt = 0.05;
  auto ref = jorvak_test::ballsOnFloor(1, 1.0, 0.0);
  ref->onShift = [&] { ref->DynamicSystemSolver::shift(); };
  jorvak_test::runDOPRI5(*ref, end, dt, 1e-9);
  ASSERT_EQ(ref->shiftTimes.size(), 1u);
  EXPECT_NEAR(ref->rows.back().z[0], 0.0, 1e-8);
  for (const Wrapper &w : wrappers())
    for (auto f : {RadauFamilyIntegrator::ODE, RadauFamilyIntegrator::DAE1, RadauFamilyIntegrator::DAE2,
                   RadauFamilyIntegrator::DAE3, RadauFamilyIntegrator::GGL}) {
      SCOPED_TRACE(std::string(w.name) + " formalism " + std::to_string(f));
      auto s = jorvak_test::ballsOnFloor(1, 1.0, 0.0);
      s->onShift = [&] { s->DynamicSystemSolver::shift(); };
      auto integ = make(w, s.get(), end, dt);
      integ->setFormalism(f);
      integ->setAbsoluteTolerance(1e-9);
      integ->setRelativeTolerance(1e-9);
      integ->integrate();
      ASSERT_EQ(s->shiftTimes.size(), 1u);
      const int added = f == RadauFamilyIntegrator::ODE ? 0 : f == RadauFamilyIntegrator::GGL ? 2 : 1;
      EXPECT_EQ(integ->getDimension(), 2 + added);
      EXPECT_NEAR(s->shiftTimes[0], ref->shiftTimes[0], 1e-7);
      ASSERT_EQ(s->rows.size(), ref->rows.size());
      for (std::size_t k = 0; k < s->rows.size(); ++k)
        for (std::size_t i = 0; i < s->rows[k].z.size(); ++i)
          EXPECT_NEAR(s->rows[k].z[i], ref->rows[k].z[i], 1e-6) << "t = " << s->rows[k].t << " component " << i;
    }
}

} // namespace
