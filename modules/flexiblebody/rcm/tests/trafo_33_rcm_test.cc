// The spatial element's transformation: straight, stretched and twisted elements in closed
// form, the warm start, and JIG, JIGt and qIt against difference quotients at random bent
// states; the bending correction that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "modules/flexiblebody/rcm/tests/difference_quotients.h"
#include "modules/flexiblebody/rcm/trafo_33_rcm.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::RevCardan;
using JorvakFlexibleBody::Trafo33RCM;
using talvix::Vec;

namespace {

// Node 1 at r1 with angles a, node 2 at r1 + (1 + e)·l0·t(a), node 2 twisted by φ.
Vec straightElement(const RevCardan &angles, double l0, const Vec &a, double e = 0, double phi = 0) {
  Vec qG(16);
  talvix::Vec3 a3;
  for (int k = 0; k < 3; ++k) a3(k) = a(k);
  const talvix::Vec3 t = angles.computet(a3);
  for (int k = 0; k < 3; ++k) {
    qG(k) = 0.1 * (k + 1);
    qG(10 + k) = qG(k) + (1 + e) * l0 * t(k);
    qG(3 + k) = qG(13 + k) = a(k);
  }
  qG(13) += phi;
  return qG;
}

// A bent state near the straight one.
Vec bentElement(const RevCardan &angles, double l0) {
  Vec qG = straightElement(angles, l0, rcm_test::randomVector(3, 1), 0.02);
  for (int k = 0; k < 16; ++k) qG(k) += (k >= 6 && k <= 9 ? 0.01 * l0 : 0.05) * rcm_test::uniform(1);
  return qG;
}

TEST(Trafo33RCM, StraightStretchedAndTwistedElements) {
  auto angles = std::make_shared<RevCardan>();
  const double l0 = 0.6, e = 0.03, phi = 0.2;
  const Vec a = rcm_test::randomVector(3, 1);
  struct Case {
    double e, phi;
  };
  for (const Case &c : {Case{0, 0}, Case{e, 0}, Case{0, phi}}) {
    Trafo33RCM trafo(angles, l0);
    const Vec qG = straightElement(*angles, l0, a, c.e, c.phi);
    const Vec s0 = trafo.computes0(qG);
    trafo.computeqI(qG);
    if (c.e == 0 && c.phi == 0) {
      for (int k = 0; k < 11; ++k) EXPECT_NEAR(s0(k), k < 3 ? a(k) : 0, 1e-14) << k;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(trafo.getrS()(k), 0.5 * (qG(k) + qG(10 + k)), 1e-14);
    }
    const double expectedTheta0 = a(0) + c.phi / 2;
    EXPECT_NEAR(trafo.gettheta()(0), expectedTheta0, 1e-10);
    EXPECT_NEAR(trafo.geteps(), c.e, 1e-12);
    EXPECT_NEAR(trafo.getk0(), c.phi / l0, 1e-10);
    for (int k = 3; k < 11; ++k) EXPECT_NEAR(trafo.getbe()(k), 0, 1e-10) << k;
    // A second call starts from the solution and finds it again.
    const Vec be(trafo.getbe());
    trafo.computeqI(qG);
    for (int k = 0; k < 11; ++k) EXPECT_NEAR(trafo.getbe()(k), be(k), 1e-14) << k;
  }
}

TEST(Trafo33RCM, JacobiansAgreeWithDifferenceQuotients) {
  auto angles = std::make_shared<RevCardan>();
  const double l0 = 0.5, delta = 1e-6;
  for (int trial = 0; trial < 3; ++trial) {
    const Vec qG = bentElement(*angles, l0), qGt = rcm_test::randomVector(16, 1);
    Trafo33RCM probe(angles, l0);
    // qI and JIG from a fresh start each time: a warm start a step away stops just below the
    // correction's tolerance (1e-10), which the quotient would amplify to 1e-4.
    const auto JIG = rcm_test::centralJacobian(
        [&](const Vec &x) {
          Trafo33RCM probe(angles, l0);
          probe.computeqI(x);
          return rcm_test::values(probe.getqI());
        },
        qG, delta);
    const auto JIGt = rcm_test::centralJacobian(
        [&](const Vec &s) {
          Trafo33RCM probe(angles, l0);
          probe.computeJIG(qG + s(0) * qGt);
          return rcm_test::values(probe.getJIG());
        },
        Vec(1), delta);
    Trafo33RCM trafo(angles, l0);
    trafo.computeTrafo(qG, qGt);
    for (int i = 0; i < 16; ++i)
      for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(trafo.getJIG()(i, k), JIG[i][k], 1e-6 * (1 + std::fabs(JIG[i][k]))) << "JIG " << i << ", " << k;
        EXPECT_NEAR(trafo.getJIGt()(i, k), JIGt[16 * i + k][0], 1e-6 * (1 + std::fabs(JIGt[16 * i + k][0])))
            << "JIGt " << i << ", " << k;
      }
    for (int i = 0; i < 16; ++i) {
      double v = 0;
      for (int k = 0; k < 16; ++k) v += trafo.getJIG()(i, k) * qGt(k);
      EXPECT_NEAR(trafo.getqIt()(i), v, 1e-14) << i;
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(trafo.getbet()(k), trafo.getqIt()(3 + k));
    for (int k = 3; k < 11; ++k) EXPECT_EQ(trafo.getbet()(k), trafo.getqIt()(4 + k));
  }
}

TEST(Trafo33RCM, FailedBendingCorrection) {
  auto angles = std::make_shared<RevCardan>();
  Trafo33RCM trafo(angles, 1);
  // Nodes l0 apart across, node angles and quarter-point deflections of order 1: no
  // solution near the linearised start.
  const double q[16] = {0.99437,   0.865115, -0.743751, 0.998081, -0.527822, -0.206839, -0.224179, 0.339492,
                        0.871078,  0.692622, -0.373453, 0.0490963, -0.113094, -0.540846, 0.0688278, 0.827924};
  Vec qG(16);
  for (int k = 0; k < 16; ++k) qG(k) = q[k];
  EXPECT_EQ(jorvak_test::errorOf([&] { trafo.computeqI(qG); }),
            "(TRAFO33RCM:computebe): No convergence of Newton method during bending correction.");
}

} // namespace
