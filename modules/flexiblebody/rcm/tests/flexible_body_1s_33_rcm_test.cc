// The spatial beam body: state sizes and refused initial values, the mapping of contour
// parameters (a ring's s = −k·L back on element 0), the ring's wrap to node 0, the
// cantilever's bending frequencies in both planes, its torsion frequency and tip deflection
// from the assembled mass matrix and force Jacobian, frames, and the XML reader's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/rcm/flexible_body_1s_33_rcm.h"
#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "modules/flexiblebody/rcm/tests/difference_quotients.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using JorvakFlexibleBody::FlexibleBody1s33RCM;
using jorvak_test::errorOf;
using talvix::Vec;

namespace {

// A straight beam along x with its material (E·I1 = 1, E·I2 = 4, ρA = 1, EA = 1e6).
std::unique_ptr<FlexibleBody1s33RCM> straightBeam(bool open, int n, double L) {
  auto b = std::make_unique<FlexibleBody1s33RCM>("B", open);
  b->setNumberElements(n);
  b->setLength(L);
  b->setYoungsModulus(1e6);
  b->setShearModulus(1e6 / 2.6);
  b->setDensity(1);
  b->setCrossSectionArea(1);
  talvix::Vec3 I;
  I(0) = 1e-6;
  I(1) = 4e-6;
  I(2) = 5e-6;
  b->setMomentOfInertia(I);
  // The vector is sized by the body, so the element count has to be set before this line: an open
  // beam of n elements has 10·n + 6 coordinates, a ring 10·n.
  Vec q(b->getqSize());
  // Each node starts a block of ten coordinates whose first entry is x, so only q(10·k) is set. An
  // open beam has nodes 0 … n, a ring 0 … n − 1 because its last element ends at node 0. With n =
  // 2 and L = 2 the open nodes lie at x = 0, 1 and 2.
  for (int k = 0; k <= n - (open ? 0 : 1); ++k) q(10 * k) = k * L / n;
  b->setq0(q);
  b->initInfo();
  return b;
}

TEST(SpatialBeam, SizesAndInitialValues) {
  for (bool open : {true, false}) {
    FlexibleBody1s33RCM b("B", open);
    b.setNumberElements(open ? 2 : 4);
    // Two open elements give 10·2 + 6 = 26, the end node adding only position and angles; four
    // ring elements give 10·4 = 40.
    EXPECT_EQ(b.getqSize(), open ? 26 : 40);
    EXPECT_EQ(b.getuSize(1), open ? 26 : 40);
  }
  FlexibleBody1s33RCM ring("B", false);
  // The initial values are given before the element count, so the mismatch can only show once
  // setNumberElements knows that three ring elements need 30 values.
  ring.setq0(Vec(26));
  EXPECT_EQ(errorOf([&] { ring.setNumberElements(3); }),
            "Dimension of q0 wrong! 26 values are given, the body of 3 elements has 30 generalized coordinates.");
  // Even after the refused call q0 has the new size, the same as on a body that never had initial
  // values.
  EXPECT_EQ(ring.getq0().size(), 30);
  FlexibleBody1s33RCM fresh("B", false);
  fresh.setNumberElements(3);
  EXPECT_EQ(fresh.getq0().size(), 30);
}

TEST(SpatialBeam, ContourParametersMapOntoElements) {
  struct Case {
    bool open;
    double s;
    int k;
    double sLocal;
  };
  // The beam is as long as its number of elements, so each element has length 1 and its local
  // coordinate runs from −0.5 to 0.5 about its middle. An inner node belongs to the element that
  // starts there (s = 1 gives element 1 at −0.5), but the open end s = 2 stays on the last element
  // at +0.5. On the ring of length 4, s = −1 wraps to 3 and s = 5 to 1, while −8, −4 and 4 all
  // land on the start of element 0.
  const std::vector<Case> cases = {{true, 0, 0, -0.5},  {true, 1, 1, -0.5},  {true, 2, 1, 0.5},
                                   {false, -1, 3, -0.5}, {false, 5, 1, -0.5}, {false, -4, 0, -0.5},
                                   {false, -8, 0, -0.5}, {false, 4, 0, -0.5}};
  for (const Case &c : cases) {
    auto b = straightBeam(c.open, c.open ? 2 : 4, c.open ? 2 : 4);
    double sLocal = 0;
    // No case expects −1, so a call that leaves k unset fails the comparison.
    int k = -1;
    b->BuildElement(c.s, sLocal, k);
    EXPECT_EQ(k, c.k) << c.s;
    EXPECT_NEAR(sLocal, c.sLocal, 1e-14) << c.s;
  }
  auto open = straightBeam(true, 2, 2);
  double sLocal;
  int k;
  EXPECT_NE(errorOf([&] { open->BuildElement(-1.0, sLocal, k); }).find("lies before the beam"), std::string::npos);
}

TEST(SpatialBeam, RingWrapsItsLastElementToNodeZero) {
  auto b = straightBeam(false, 4, 4);
  // The third angle of node 3 is put below, at and above that of node 0, which is 1, so the
  // closing element is built with each order of the two angles.
  for (double q35 : {0.5, 1.0, 1.5}) {
    Vec q(40), u(40);
    for (int i = 0; i < 40; ++i) {
      q(i) = 0.01 * i;
      u(i) = i;
    }
    q(5) = 1;
    q(35) = q35;
    b->setq0(q);
    b->setu0(u);
    b->resetUpToDate();
    b->BuildElements();
    // The first angle copies stay; node 0's third angle is shifted by one turn.
    b->getPositions(3.9);
    Vec v(16), h(40);
    for (int i = 0; i < 16; ++i) v(i) = 1 + i;
    // The 16 entries of element 3 go to two places: the first ten to node 3's rows 30 … 39, the
    // last six to node 0's rows 0 … 5. With v(i) = 1 + i, v(10) = 11 arrives in h(0) and v(15) =
    // 16 in h(5).
    b->GlobalVectorContribution(3, v, h);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h(30 + i), 1 + i);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(h(i), 11 + i);
  }
}

// Clamped at node 0 (its six coordinates removed): ω1 = 3.5160153·√(EI/(ρA·L⁴)) in both
// planes, torsion π/(2L)·√(G/ρ), tip deflection P·L³/(3·EI).
TEST(SpatialBeam, CantileverFrequenciesAndTipDeflection) {
  const int n = 8;
  auto b = straightBeam(true, n, 1);
  const int m = b->getqSize();
  talvix::SymMat M(m);
  talvix::Mat K(m, m);
  b->BuildElements();
  for (int k = 0; k < n; ++k) {
    JorvakFlexibleBody::FiniteElement1s33RCM &e = b->element(k);
    e.weights().setGauss(3);
    // The velocities stay zero, so the forces are linearised about the beam at rest.
    Vec qe(16), ue(16);
    // Element k reads 16 coordinates from 10·k on; its last six are the first six of the next
    // element, so neighbours overlap at their common node.
    for (int i = 0; i < 16; ++i) qe(i) = b->getq0()(10 * k + i);
    e.computeh(qe, ue);
    e.computedhdz(qe, ue);
    e.computeM(qe);
    b->GlobalMatrixContribution(k, e.getM(), M);
    b->GlobalMatrixContribution(k, e.getdhdq(), K);
  }
  // Dropping the first six rows and columns clamps position and angles of node 0. For n = 8 this
  // leaves 80 of 86 coordinates.
  const int r = m - 6;
  talvix::SymMat Mc(r);
  talvix::SqrMat Kc(r);
  for (int i = 0; i < r; ++i)
    for (int k = 0; k < r; ++k) {
      // Mc is symmetric, so filling its lower triangle is enough.
      if (k <= i) Mc(i, k) = M(i + 6, k + 6);
      // The force Jacobian is the negative of the stiffness, hence the minus sign; averaging with
      // the transpose makes Kc exactly symmetric.
      Kc(i, k) = -0.5 * (K(i + 6, k + 6) + K(k + 6, i + 6));
    }
  const std::vector<double> lambda = rcm_test::generalizedEigenvalues(Kc, Mc);
  // This relies on the eigenvalues being in ascending order. With E·I = 1 and 4 the first
  // frequencies of the two planes are 3.516 and 7.032, and the softer plane's second bending mode,
  // near 22.03, comes only after both.
  EXPECT_NEAR(std::sqrt(lambda[0]), 3.5160153, 1e-4 * 3.5160153);
  EXPECT_NEAR(std::sqrt(lambda[1]), 2 * 3.5160153, 1e-4 * 2 * 3.5160153);
  const double torsion = M_PI / 2 * std::sqrt(1e6 / 2.6);
  double nearest = 1e300;
  // Torsion, at about 974, lies somewhere among the higher bending and stretching modes, so the
  // closest frequency is searched for instead of a fixed index.
  for (double l : lambda) nearest = std::min(nearest, std::fabs(std::sqrt(std::fabs(l)) - torsion));
  EXPECT_LT(nearest, 0.01 * torsion);
  // A small load across the beam at the tip, in the plane of I1 (along the normal).
  const double P = 1e-6;
  double tip[2];
  for (int dir = 0; dir < 2; ++dir) {
    Vec F(r);
    // The tip node's position starts at m − 6 in the full vector and at m − 12 once the clamped
    // six are gone. With m = 86 the load acts on entry 75 (y) or 76 (z).
    F(m - 6 - 6 + (dir == 0 ? 1 : 2)) = P;
    tip[dir] = talvix::slvLU(Kc, F)(m - 6 - 6 + (dir == 0 ? 1 : 2));
  }
  const double d1 = P / (3 * 1), d2 = P / (3 * 4);
  // Either bending stiffness is accepted for either direction: the deflection must be P/3 ≈
  // 3.33e-7 or P/12 ≈ 8.33e-8.
  EXPECT_TRUE(std::fabs(tip[0] - d1) < 1e-5 * d1 || std::fabs(tip[0] - d2) < 1e-5 * d2) << tip[0];
  EXPECT_TRUE(std::fabs(tip[1] - d1) < 1e-5 * d1 || std::fabs(tip[1] - d2) < 1e-5 * d2) << tip[1];
  EXPECT_NE(std::fabs(tip[0] - tip[1]), 0);
}

class SpatialBeamInSystem : public jorvak_test::KernelTempDirTest {};

TEST_F(SpatialBeamInSystem, FramesAndTheirJacobians) {
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  auto *b = new FlexibleBody1s33RCM("B", true);
  b->setNumberElements(3);
  b->setLength(1.5);
  b->setYoungsModulus(1e4);
  b->setShearModulus(4e3);
  b->setDensity(1);
  b->setCrossSectionArea(0.01);
  talvix::Vec3 I;
  I(0) = 1e-5;
  I(1) = 2e-5;
  I(2) = 3e-5;
  b->setMomentOfInertia(I);
  Vec q(b->getqSize());
  for (int k = 0; k <= 3; ++k) q(10 * k) = 0.5 * k;
  // The random offset bends and twists the straight beam a little, so that the Jacobians are not
  // compared only at a state where many terms vanish.
  b->setq0(q + rcm_test::randomVector(q.size(), 0.005));
  // Elements are 0.5 long, so s = 0.7 falls inside element 1, at −0.05 from its middle, and not on
  // a node.
  auto *C = new JorvakFlexibleBody::Frame1s("C", 0.7);
  b->addFrame(C);
  sys->addObject(b);
  sys->initialize();
  sys->initz();
  const Vec u = rcm_test::randomVector(q.size(), 1);
  // The state holds all positions first and then all velocities, so u starts at index q.size().
  // Writing into it directly has to be followed by resetUpToDate, or values computed for the old
  // state could be returned.
  for (int i = 0; i < q.size(); ++i) sys->getState()(q.size() + i) = u(i);
  sys->resetUpToDate();
  const talvix::Vec3 v = C->evalVelocity(), w = C->evalAngularVelocity();
  const talvix::Mat3xV &JT = C->evalJacobianOfTranslation(), &JR = C->evalJacobianOfRotation();
  for (int i = 0; i < 3; ++i) {
    double jv = 0, jw = 0;
    for (int c = 0; c < u.size(); ++c) {
      jv += JT(i, c) * u(c);
      jw += JR(i, c) * u(c);
    }
    // The Jacobian times the generalized velocities must reproduce the velocity that the frame
    // computes itself; the same holds for the rotation below.
    EXPECT_NEAR(jv, v(i), 1e-9) << i;
    EXPECT_NEAR(jw, w(i), 1e-8) << i;
  }
  EXPECT_EQ(errorOf([&] { C->evalAcceleration(); }), "(FlexibleBody1s33RCM::updateAccelerations): Not implemented.");
  EXPECT_EQ(errorOf([&] { C->evalGyroscopicAccelerationOfTranslation(); }),
            "(FlexibleBody1s33RCM::updateGyroscopicAccelerations): Not implemented.");
  // An element couples 16 consecutive coordinates, so the farthest entry lies 15 beside the
  // diagonal.
  EXPECT_EQ(b->getMassMatrixHalfBandwidth(), 15);
}

TEST_F(SpatialBeamInSystem, XmlErrorsAreLocated) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  const std::string tail =
      "<length>1</length><youngsModulus>1</youngsModulus><shearModulus>1</shearModulus><density>1</density>"
      "<crossSectionArea>1</crossSectionArea>";
  struct Case {
    std::string body, message;
  };
  const std::vector<Case> cases = {
      {tail + "<momentOfInertia>[1;1;1]</momentOfInertia>", "numberOfElements"},
      {"<numberOfElements>2</numberOfElements>" + tail + "<momentOfInertia>[1;1]</momentOfInertia>",
       "momentOfInertia takes three values"},
      {"<numberOfElements>2</numberOfElements>" +
           tail.substr(0, tail.find("<youngsModulus>")) + "<youngsModulus>0</youngsModulus>" +
           tail.substr(tail.find("<shearModulus>")) + "<momentOfInertia>[1;1;1]</momentOfInertia>",
       "ring.xml:1: youngsModulus must be > 0, not 0"},
      {"<numberOfElements>2</numberOfElements>" +
           tail.substr(0, tail.find("<shearModulus>")) + "<shearModulus>0</shearModulus>" +
           tail.substr(tail.find("<density>")) + "<momentOfInertia>[1;1;1]</momentOfInertia>",
       "ring.xml:1: shearModulus must be > 0, not 0"},
  };
  for (const Case &c : cases) {
    // Each case gets a new body, so nothing read before an earlier error carries over.
    FlexibleBody1s33RCM b;
    const std::string e = errorOf([&] {
      b.initializeUsingXML(parse("<FlexibleBody1s33RCM xmlns='" + ns + "' name='R'><massProportionalDamping>0</massProportionalDamping>" +
                                     c.body + "<dampingOfMaterial><prolongational>0</prolongational><torsional>0</torsional></dampingOfMaterial></FlexibleBody1s33RCM>",
                                 "ring.xml"));
    });
    // Only a part of the text is compared, since the first two cases name just the words that must
    // occur in the message.
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
}

} // namespace

namespace {

// A slender beam in a new system with gravity (0, gy, 0).
FlexibleBody1s33RCM *slenderBeam(std::unique_ptr<jorvak_test::EventSystem> &sys, bool open, int n, double gy) {
  sys = std::make_unique<jorvak_test::EventSystem>("S");
  rcm_test::setGravity(*sys, 0, gy);
  return rcm_test::slenderSpatialBeam(*sys, open, n);
}

// The state derivative of a slender open beam and ring in a system (band factor of M).
TEST_F(SpatialBeamInSystem, StateDerivativeOfSlenderBeams) {
  for (bool open : {true, false}) {
    std::unique_ptr<jorvak_test::EventSystem> sys;
    auto *b = slenderBeam(sys, open, 16, -9.81);
    const talvix::Vec ud(b->evalud());
    // The reference solves M·ud = h with a dense Cholesky factor. The ring matters here because
    // its last element couples node 15 with node 0, far away from the diagonal.
    const talvix::Vec dense = talvix::slvLL(b->evalM(), b->evalh());
    for (int i = 0; i < ud.size(); ++i) EXPECT_NEAR(ud(i), dense(i), 1e-6 * (1 + std::fabs(dense(i)))) << i;
  }
}

// The state derivative and the force Jacobians (difference quotients through the bending
// correction's Newton steps) of new states allocate nothing once warm.
TEST_F(SpatialBeamInSystem, EvaluationsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  for (bool open : {true, false}) {
    std::unique_ptr<jorvak_test::EventSystem> sys;
    auto *b = slenderBeam(sys, open, 6, -9.81);
    const int m = b->getqSize();
    const Vec q0 = b->getq0() + rcm_test::randomVector(m, 0.002);
    const Vec u = rcm_test::randomVector(m, 0.1);
    Vec qe(16);
    // Element 1 starts at node 1, so its 16 coordinates are entries 10 … 25.
    for (int k = 0; k < 16; ++k) qe(k) = q0(10 + k);
    const auto step = [&](int i) {
      for (int k = 0; k < m; ++k) {
        // Each step shifts the positions slightly, so the evaluations work on a new state but stay
        // close to the previous solution.
        sys->getState()(k) = q0(k) + 1e-4 * i;
        sys->getState()(m + k) = u(k);
      }
      sys->resetUpToDate();
      sys->evalzd();
      b->updatedhdz();
      b->element(1).computeM(qe);  // M alone at coordinates without forces
    };
    // The first step runs outside the count, so that storage set up on first use is not counted.
    step(0);
    EXPECT_EQ(jorvak_test::allocationsOf([&] {
                for (int i = 1; i < 4; ++i) step(i);
              }),
              0)
        << (open ? "open" : "ring");
  }
}

// Without damping, kinetic plus potential energy stays constant along a free run of a
// swinging ring (DOPRI5 at rtol 1e-12).
TEST_F(SpatialBeamInSystem, FreeRunKeepsItsEnergy) {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  auto *b = slenderBeam(sys, false, 4, -9.81);
  const int m = b->getqSize();
  Vec u(m);
  for (int k = 0; k < 4; ++k) {
    u(10 * k + 2) = 0.05 * std::sin(0.8 * k + 0.3);  // out of the ring's plane
    u(10 * k + 3) = 0.2 * std::cos(0.8 * k);          // twist
  }
  b->setu0(u);
  // The initial velocities must be set before initz, which puts the initial values into the state.
  sys->initz();
  jorvak_test::runDOPRI5(*sys, 0.05, 0.005, 1e-12);
  // Without enough recorded rows the drift check below would say little, so the test stops here.
  ASSERT_GT(sys->rows.size(), 5u);
  double E0 = 0;
  EXPECT_LE(rcm_test::energyDrift(*sys, *b, E0), 1e-8) << "E0 = " << E0;
}

} // namespace
