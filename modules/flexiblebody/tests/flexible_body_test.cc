// The finite-element body with spring–mass elements in a system: the damped oscillation
// against its closed form, damping with the mass matrix of the current state, force
// Jacobians that leave h as it stands, energies, initial values, the stationary frame of
// reference, the required damping element and non-finite forces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/tests/test_bodies.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using flexiblebody_test::ChainBody;
using flexiblebody_test::SpringMassElement;
using jorvak_test::errorOf;

namespace {

class FlexibleBodyTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A system holding the body (taken over), without files.
  std::unique_ptr<jorvak_test::EventSystem> systemWith(ChainBody *body) {
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(body);
    return sys;
  }
  // The state derivative at (q, u) of a one-coordinate-per-node body of n coordinates.
  static const talvix::Vec &derivativeAt(Jorvak::DynamicSystemSolver &sys, const std::vector<double> &z) {
    for (size_t i = 0; i < z.size(); ++i) sys.getState()(static_cast<int>(i)) = z[i];
    sys.resetUpToDate();
    return sys.evalzd();
  }
};

// m 2, k 8, d 0.5, x(0) 1: x'' + x'/2 + 4x = 0, x = e^(−t/4)(cos ωt + sin ωt/(4ω)).
TEST_F(FlexibleBodyTest, DampedSpringMassFollowsTheClosedForm) {
  auto *body = new ChainBody("B", 1, 2, 8);
  body->setMassProportionalDamping(0.5);
  body->setGeneralizedInitialPosition(1.0);
  auto sys = systemWith(body);
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 3, 0.1, 1e-10);
  const double w = std::sqrt(4 - 1.0 / 16);
  ASSERT_NEAR(w, 1.9843135, 1e-7);
  ASSERT_GT(sys->rows.size(), 25u);
  for (const auto &row : sys->rows) {
    const double t = row.t;
    EXPECT_NEAR(row.z[0], std::exp(-t / 4) * (std::cos(w * t) + std::sin(w * t) / (4 * w)), 1e-8) << "t = " << t;
  }
}

// M(q) = 2 + q²: the damping force is −d·M(q)·u with q of the state asked, so the
// acceleration is −k·q/M(q) − d·u whatever state came before (and also at the first).
TEST_F(FlexibleBodyTest, DampingUsesTheMassMatrixOfTheCurrentState) {
  auto *body = new ChainBody("B", 1, 2, 8, 1);
  body->setMassProportionalDamping(0.5);
  auto sys = systemWith(body);
  sys->initialize();
  for (double q : {0.5, 1.5, -2.0}) {
    const double u = 1.25;
    const talvix::Vec &zd = derivativeAt(*sys, {q, u});
    EXPECT_NEAR(zd(1), -8 * q / (2 + q * q) - 0.5 * u, 1e-14) << "q = " << q;
  }
}

TEST_F(FlexibleBodyTest, ForceJacobiansLeaveTheAssembledForceVector) {
  auto *body = new ChainBody("B", 2, 2, 8);
  body->setMassProportionalDamping(0.5);
  auto sys = systemWith(body);
  sys->initialize();
  derivativeAt(*sys, {0.3, -0.2, 1, 2});
  const talvix::Vec h0(body->geth());
  for (int pass = 0; pass < 2; ++pass) {
    body->updatedhdz();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(body->geth()(i), h0(i)) << "pass " << pass;
      EXPECT_EQ(body->forceJacobianOfPositions()(i, i), -8);
      EXPECT_EQ(body->forceJacobianOfVelocities()(i, i), -0.5 * 2);
      EXPECT_EQ(body->forceJacobianOfPositions()(i, 1 - i), 0);
    }
  }
  EXPECT_NEAR(h0(0), -8 * 0.3 - 0.5 * 2 * 1, 1e-15);
  EXPECT_NEAR(h0(1), -8 * -0.2 - 0.5 * 2 * 2, 1e-15);
}

TEST_F(FlexibleBodyTest, ElementsComputeOncePerStateAndEnergiesSum) {
  auto *body = new ChainBody("B", 3, 2, 8);
  auto sys = systemWith(body);
  sys->initialize();
  derivativeAt(*sys, {0.1, 0.2, 0.3, 1, 2, 3});
  EXPECT_EQ(body->builds, 1);
  double T = 0, V = 0;
  for (int i = 0; i < 3; ++i) {
    const double q = 0.1 * (i + 1), u = i + 1;
    T += 0.5 * 2 * u * u;
    V += 0.5 * 8 * q * q;
  }
  EXPECT_NEAR(body->computeKineticEnergy(), T, 1e-14);
  EXPECT_NEAR(body->computePotentialEnergy(), V, 1e-14);
  EXPECT_EQ(body->builds, 1);
}

TEST_F(FlexibleBodyTest, InitialValuesAreKeptAndNodeUpdatesOfTheBaseFail) {
  ChainBody body("B", 2, 1, 1);
  talvix::Vec q0(3);
  q0(2) = 4;
  body.setq0(q0);
  EXPECT_EQ(body.getq().size(), 3);
  EXPECT_EQ(body.getq()(2), 4);
  body.setq0(talvix::Vec());
  EXPECT_EQ(body.getq0().size(), 3);
  EXPECT_EQ(body.getAngles(0)(0), 0);
  EXPECT_NE(errorOf([&] { body.importPositionVelocity("a", "b"); }).find("is not implemented for flexiblebody_test::ChainBody"),
            std::string::npos);
}

TEST_F(FlexibleBodyTest, OnlyStationaryFramesOfReference) {
  auto *body = new ChainBody("B", 1, 1, 1);
  auto *rigid = new Jorvak::RigidBody("R");
  auto sys = systemWith(body);
  sys->addObject(rigid);
  EXPECT_EQ(errorOf([&] { body->setFrameOfReference(rigid->getFrame("C")); }),
            "(FlexibleBody::setFrameOfReference): Only stationary reference frames are implemented at the moment!");
  body->setFrameOfReference(sys->getFrame("I"));
  EXPECT_EQ(body->getFrameOfReference(), sys->getFrame("I"));
}

TEST_F(FlexibleBodyTest, MassProportionalDampingIsRequired) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  ChainBody body("B", 1, 1, 1);
  auto *e = parse("<FlexibleBody xmlns='" + ns + "' name='B'/>");
  EXPECT_NE(errorOf([&] { body.initializeUsingXML(e); }).find("'massProportionalDamping' is missing"), std::string::npos);
  auto *ok = parse("<FlexibleBody xmlns='" + ns + "' name='B'><massProportionalDamping>0.25</massProportionalDamping></FlexibleBody>",
                   "ok.xml");
  body.initializeUsingXML(ok);
  EXPECT_EQ(body.getMassProportionalDamping(), 0.25);
}

// A tridiagonal mass matrix (open chain) and one with the ring's corner entry, solved in band
// form (the ring with its last row as border row), give the accelerations of the dense solve;
// the factor is zero outside the band and the border rows and reproduces M. An entry planted
// outside that pattern is neither cleared nor read.
TEST_F(FlexibleBodyTest, BandFormAgreesWithTheDenseSolve) {
  const int n = 12;
  std::vector<double> z(2 * n);
  for (int i = 0; i < 2 * n; ++i) z[i] = std::sin(1.0 + i);
  for (bool ring : {false, true}) {
    SCOPED_TRACE(ring ? "ring" : "open chain");
    const int borderRows = ring ? 1 : 0;
    std::vector<double> zd[2];
    for (int band = 0; band < 2; ++band) {
      auto *body = new flexiblebody_test::CoupledChainBody("B", n, 2, 8, 0.7, ring);
      body->setMassProportionalDamping(0.1);
      if (band) body->setHalfBandwidth(1, borderRows);
      auto sys = systemWith(body);
      sys->initialize();
      if (band) body->getM().ej(n - 2, 0) = 123;
      for (int pass = 0; pass < 2; ++pass) {
        const talvix::Vec &d = derivativeAt(*sys, z);
        zd[band].assign(d.begin(), d.end());
      }
      EXPECT_EQ(body->getMassMatrixHalfBandwidth(), band ? 1 : -1);
      EXPECT_EQ(body->getMassMatrixBorderRows(), band ? borderRows : 0);
      if (band) {
        EXPECT_EQ(body->getM().ej(n - 2, 0), 123);
        body->getM().ej(n - 2, 0) = 0;
        const talvix::SymMat &L = body->factor();
        for (int i = 0; i < n; ++i)
          for (int j = 0; j <= i; ++j) {
            double LLt = 0;
            for (int k = 0; k <= j; ++k) LLt += L.ej(i, k) * L.ej(j, k);
            EXPECT_NEAR(LLt, body->getM().ej(i, j), 1e-14) << i << ", " << j;
            if (i - j > 1 && i < n - borderRows) {
              EXPECT_EQ(L.ej(i, j), 0) << i << ", " << j;
            }
          }
      }
    }
    for (int i = 0; i < 2 * n; ++i) EXPECT_NEAR(zd[1][i], zd[0][i], 1e-13) << i;
  }
}

// A non-finite force or mass of one element stops the evaluation with an error naming the
// body, the entry and the time (the mass matrix is checked on the element matrices and
// scanned only to locate the entry).
TEST_F(FlexibleBodyTest, NonFiniteForceOrMassIsAnError) {
  const struct {
    const char *what;
    double SpringMassElement::*parameter;
    const char *message;
  } cases[] = {
      {"stiffness", &SpringMassElement::k, "generalized force vector h of the flexible body has a non-finite entry (1) at t = 0.5"},
      {"mass", &SpringMassElement::m, "mass matrix M of the flexible body has a non-finite entry (1, 1) at t = 0.5"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto *body = new ChainBody("B", 2, 1, 1);
    body->element(1).*c.parameter = std::nan("");
    auto sys = systemWith(body);
    sys->initialize();
    sys->setTime(0.5);
    try {
      derivativeAt(*sys, {1, 1, 0, 0});
      ADD_FAILURE() << "no error";
    } catch (const Jorvak::JorvakError &e) {
      EXPECT_NE(std::string(e.what()).find("/Object[B]"), std::string::npos) << e.what();
      EXPECT_NE(e.getErrorMessage().find(c.message), std::string::npos) << e.getErrorMessage();
    }
  }
}

} // namespace
