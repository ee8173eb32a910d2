// The planar beam body: state sizes, the mapping of contour parameters onto elements, the
// ring's wrap to node 0 in gathering and assembly, relaxed shapes, plotted element columns,
// frames on the beam and on nodes, the cantilever's eigenfrequencies and tip deflection from
// its mass matrix and force Jacobian, energy conservation of a free run, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "modules/flexiblebody/rcm/tests/difference_quotients.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using jorvak_test::errorOf;
using rcm_test::PlanarBeam;
using rcm_test::PlanarSection;
using talvix::Vec;

namespace {

// Drives PlanarBeam bodies on two levels. Some tests use a body alone and call initInfo or
// initRelaxed directly; the others put it into an EventSystem, initialise that, write a state and
// read frames, forces or accelerations. The state holds five coordinates per element, x, y and
// angle of its first node and two bends, and an open beam adds three for its end node, whereas a
// ring returns to node 0. Settings and frames the initialisation uses are given before it, and
// after a direct change of the state resetUpToDate must precede the next evaluation.
constexpr double pi = M_PI;

class PlanarBeamTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A system holding the body (taken over), initialised.
  PlanarBeam *inSystem(PlanarBeam *b, double gy = 0) {
    // Assigning a new system destroys the previous one, so in loops the pointer of an earlier
    // round must not be used any more.
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    rcm_test::setGravity(*sys, 0, gy);
    sys->addObject(b);
    sys->initialize();
    return b;
  }
  // The system state holds the positions first and the velocities behind them, so u starts at
  // offset n. Both vectors must have the length of the body's q.
  void setState(const Vec &q, const Vec &u) {
    const int n = q.size();
    for (int i = 0; i < n; ++i) {
      sys->getState()(i) = q(i);
      sys->getState()(n + i) = u(i);
    }
    // Quantities computed for the old state would otherwise still count as current.
    sys->resetUpToDate();
  }
  // Owns the system of the running test and, through it, the added body.
  std::unique_ptr<jorvak_test::EventSystem> sys;
};

TEST_F(PlanarBeamTest, StateSizes) {
  for (bool open : {true, false}) {
    PlanarBeam b("B", open);
    b.setNumberElements(3);
    // Three elements need 3·5 = 15 coordinates, plus 3 for the end node if the beam is open.
    EXPECT_EQ(b.getqSize(), open ? 18 : 15);
    EXPECT_EQ(b.getq0().size(), open ? 18 : 15);
    // Non-zero start values show that changing the number of elements discards them: the new q0
    // has the new size and holds zeros.
    b.setq0(Vec(b.getqSize(), talvix::INIT, 1.0));
    b.setNumberElements(4);
    EXPECT_EQ(b.getqSize(), open ? 23 : 20);
    EXPECT_EQ(b.getuSize(1), open ? 23 : 20);
    ASSERT_EQ(b.getq0().size(), open ? 23 : 20);
    for (int i = 0; i < b.getq0().size(); ++i) EXPECT_EQ(b.getq0()(i), 0) << i;
  }
}

TEST_F(PlanarBeamTest, ContourParametersMapOntoElements) {
  struct Case {
    bool open;
    double s;
    int k;
    double sLocal;
  };
  // Three elements on length 3 have length 1, so the local parameter is s − (k + 0.5). A ring
  // wraps s: 7.2 becomes 1.2, in element 1 at −0.3, and −0.25 becomes 2.75, in element 2 at 0.25.
  // An open beam extrapolates its outer elements: 3.2 gives 0.7, while 6.5 is held at 1.0. A
  // ring's −3 lands on the end of the last element, but 3 on the start of the first.
  const std::vector<Case> cases = {
      {false, 0, 0, -0.5},   {false, 2.5, 2, 0},    {false, 3, 0, -0.5},  {false, -0.25, 2, 0.25},
      {false, 7.2, 1, -0.3}, {false, -3, 2, 0.5},   {true, 0, 0, -0.5},   {true, 2.99, 2, 0.49},
      {true, 3, 2, 0.5},     {true, 3.2, 2, 0.7},   {true, 6.5, 2, 1.0},  {true, -0.5, 0, -1.0},
  };
  for (const Case &c : cases) {
    PlanarBeam b("B", c.open);
    b.setNumberElements(3);
    b.setLength(3);
    b.initInfo();
    double sLocal = 0;
    // −1 is no valid index, so a call that leaves k untouched cannot pass.
    int k = -1;
    b.BuildElement(c.s, sLocal, k);
    EXPECT_EQ(k, c.k) << (c.open ? "open" : "ring") << ", s = " << c.s;
    EXPECT_NEAR(sLocal, c.sLocal, 1e-12) << (c.open ? "open" : "ring") << ", s = " << c.s;
  }
  // Before the start of an open beam there is no element to extrapolate.
  PlanarBeam b("B", true);
  b.setNumberElements(3);
  b.setLength(3);
  b.initInfo();
  double sLocal;
  int k;
  // Just a part of the message is searched for, since the error may carry further text around it.
  EXPECT_NE(errorOf([&] { b.BuildElement(-1.0, sLocal, k); }).find("the contour parameter -1 lies before the beam"),
            std::string::npos);
}

TEST_F(PlanarBeamTest, RingWrapsItsLastElementToNodeZero) {
  PlanarBeam b("B", false);
  b.setNumberElements(3);
  b.setLength(3);
  b.initInfo();
  // The three angles of node 2 lie below, at and above node 0's angle of π/2, covering both
  // directions of the wrap and the tie.
  for (double q12 : {1.0, pi / 2, 3.0}) {
    Vec q(15), u(15);
    for (int i = 0; i < 15; ++i) u(i) = 10 + i;
    q(2) = pi / 2;
    q(12) = q12;
    b.setq0(q);
    b.setu0(u);
    // The start values have been replaced, so element coordinates gathered in the previous round
    // must not be used again.
    b.resetUpToDate();
    const Vec &qe = b.elementCoordinates(2);
    // The closing element sees node 0's angle shifted by a full turn, upwards if node 2's angle is
    // larger and downwards otherwise, including the tie. An angle of 3 gives 5π/2 ≈ 7.854, an
    // angle of 1 gives −3π/2 ≈ −4.712.
    EXPECT_DOUBLE_EQ(qe(7), q12 > pi / 2 ? pi / 2 + 2 * pi : pi / 2 - 2 * pi) << q12;
    // Velocities are taken from node 0 as they are, because a constant shift of the angle has no
    // rate.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.elementVelocities(2)(5 + i), u(i));
  }
  Vec h(15);
  Vec v(8);
  for (int i = 0; i < 8; ++i) v(i) = 1 + i;
  // Contributions are added and not assigned. Element 2 writes 1 to 5 into entries 10 to 14 and 6
  // to 8 into entries 0 to 2; element 1 then adds 6, 7, 8 to entries 10 to 12, giving 7, 9, 11.
  b.GlobalVectorContribution(2, v, h);
  b.GlobalVectorContribution(1, v, h);
  const std::vector<double> expected = {6, 7, 8, 0, 0, 1, 2, 3, 4, 5, 7, 9, 11, 4, 5};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(h(i), expected[i]) << i;
  // Matrices: the ring's last element scatters into its own rows and node 0's.
  talvix::SymMat MS(15), m(8);
  talvix::Mat MG(15, 15), mg(8, 8);
  // Each pair of indices gets its own number, so a swapped row or column shows: m(7, 0) = 70 must
  // arrive at row 2, column 10.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k <= i; ++k) m(i, k) = mg(i, k) = mg(k, i) = 10 * i + k;
  b.GlobalMatrixContribution(2, m, MS);
  b.GlobalMatrixContribution(2, mg, MG);
  // The element's eight coordinates in the ring: the last five entries, then the first three of
  // node 0.
  const int map[8] = {10, 11, 12, 13, 14, 0, 1, 2};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(MS(map[i], map[k]), m(i, k)) << i << ", " << k;
      EXPECT_EQ(MG(map[i], map[k]), mg(i, k)) << i << ", " << k;
    }
}

TEST_F(PlanarBeamTest, RelaxedShapes) {
  PlanarBeam open("B", true);
  open.setNumberElements(2);
  open.setLength(2);
  open.initRelaxed(0);
  // Nodes at x = 0, 1 and 2 with two zero bends between them, 2·5 + 3 = 13 entries.
  const std::vector<double> line = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0};
  ASSERT_EQ(open.getq0().size(), 13);
  for (int i = 0; i < 13; ++i) EXPECT_NEAR(open.getq0()(i), line[i], 1e-15) << i;

  PlanarBeam ring("B", false);
  ring.setNumberElements(4);
  // A circumference of 2π gives the radius 1, so the node positions are plain cosines and sines.
  ring.setLength(2 * pi);
  ring.initRelaxed(0);
  const Vec &q = ring.getq0();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q(5 * i), std::cos(i * pi / 2), 1e-15);
    EXPECT_NEAR(q(5 * i + 1), std::sin(i * pi / 2), 1e-15);
    // The angle is that of the tangent, a quarter turn ahead of the node's position. It keeps
    // growing along the ring up to 2π at node 3 and is not folded back to zero.
    EXPECT_NEAR(q(5 * i + 2), (i + 1) * pi / 2, 1e-15);
    EXPECT_NEAR(q(5 * i + 3), 0.07434285438449373, 1e-16);
    EXPECT_NEAR(q(5 * i + 4), 0.07434285438449373, 1e-16);
  }
  PlanarBeam none("B", true);
  EXPECT_EQ(errorOf([&] { none.initRelaxed(0); }), "(FlexibleBody1s21RCM::initRelaxed): Set number of finite elements!");
}

TEST_F(PlanarBeamTest, PlottedElementColumns) {
  auto *b = rcm_test::planarBeam("B", true, 3, {3, 1, 1, 1, 1});
  talvix::VecInt plotted(2);
  // Entry 0 keeps its zero, so elements 0 and 2 are plotted and element 1 is left out; the column
  // names must carry these numbers.
  plotted(1) = 2;
  b->setPlottedElements(plotted);
  sys = std::make_unique<jorvak_test::EventSystem>("S", jorvak_test::EventSystem::PlotToFile);
  sys->addObject(b);
  sys->initialize();
  // After the time, before the columns of the bases.
  std::vector<std::string> expected = {"time"};
  for (int p : {0, 2})
    for (const char *prefix : {"eps (", "epsp(", "xS  (", "yS  (", "xSp (", "ySp (", "Dal (", "Dalp("})
      expected.push_back(prefix + std::to_string(p) + ")");
  const std::vector<std::string> &cols = b->columns();
  ASSERT_GE(cols.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(cols[i], expected[i]) << i;
  // One time column and 2·8 element columns come first, so the generalized positions start at
  // index 17.
  EXPECT_EQ(cols[expected.size()], "generalized position (0)");
  sys.reset();  // closes the plot file while the run directory exists
}

TEST_F(PlanarBeamTest, CurlAndDampingReachTheElements) {
  auto *b = rcm_test::planarBeam("B", true, 2, {1, 1, 1, 1, 1});
  // Set before the initialisation, these values have to be handed to the elements when those are
  // created.
  b->setCurlRadius(0.5);
  b->setMaterialDamping(0.1);
  inSystem(b);
  for (int k = 0; k < 2; ++k) {
    EXPECT_DOUBLE_EQ(b->element(k).getInitialCurvature(), 2);
    EXPECT_DOUBLE_EQ(b->element(k).getAxialDamping(), 0.1);
  }
  // On an initialised body the setters reach the existing elements. The curl replaces the former
  // one, but the damping adds up: 0.1 + 0.2 = 0.3.
  b->setCurlRadius(-4);
  b->setMaterialDamping(0.2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_DOUBLE_EQ(b->element(k).getInitialCurvature(), -0.25);
    EXPECT_NEAR(b->element(k).getAxialDamping(), 0.3, 1e-15);
  }
  EXPECT_EQ(errorOf([&] { b->setCurlRadius(0); }), "CurlRadius must not be 0!\n");
}

// Frames at contour parameters and on nodes, with R turned +90° about x and shifted.
TEST_F(PlanarBeamTest, FramesOnTheBeam) {
  for (bool open : {true, false}) {
    auto *b = rcm_test::planarBeam("B", open, 4, {2, 1, 1, 1, 1});
    // The columns send the beam's x to x, its y to z and its normal to −y. A beam point (X0, X1)
    // therefore lies at (0.5 + X0, −1, X1), and a turn rate in the plane appears negated in the y
    // component.
    talvix::SqrMat3 AR;
    AR(0, 0) = 1;
    AR(2, 1) = 1;
    AR(1, 2) = -1;
    talvix::Vec3 rR;
    rR(0) = 0.5;
    rR(1) = -1;
    auto *F = new Jorvak::FixedRelativeFrame("R", rR, AR);
    auto *C = new JorvakFlexibleBody::Frame1s("C", 0.3);
    auto *E = new JorvakFlexibleBody::Frame1s("E", 2.0);
    auto *Z = new JorvakFlexibleBody::Frame1s("Z", 0.0);
    auto *N = new JorvakFlexibleBody::NodeFrame("N", 2);  // node number 2: node index 1
    // The frames are attached before the system is initialised, so that they take part in its
    // initialisation.
    b->addFrame(C);
    b->addFrame(E);
    b->addFrame(Z);
    b->addFrame(N);
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addFrame(F);
    b->setFrameOfReference(F);
    sys->addObject(b);
    sys->initialize();
    // A small random deviation bends the beam, since the relaxed shape could hide errors that
    // cancel by symmetry.
    const Vec q0 = b->getq0() + rcm_test::randomVector(b->getqSize(), 0.02);
    const Vec u = rcm_test::randomVector(b->getqSize(), 1);
    setState(q0, u);
    const std::string kind = open ? "open" : "ring";
    const talvix::Vec3 X = b->getPositions(0.3);
    const talvix::Vec3 &r = C->evalPosition();
    EXPECT_NEAR(r(0), 0.5 + X(0), 1e-14) << kind;
    EXPECT_NEAR(r(1), -1, 1e-14) << kind;
    EXPECT_NEAR(r(2), X(1), 1e-14) << kind;
    // The frame's first axis is the beam's tangent, and its height in the turned system is the
    // sine of the angle.
    EXPECT_NEAR(C->evalOrientation()(2, 0), std::sin(X(2)), 1e-14) << kind;
    EXPECT_NEAR(C->evalAngularVelocity()(1), -b->getVelocities(0.3)(2), 1e-14) << kind;
    // The Jacobians map u onto the frame's velocities.
    for (Jorvak::Frame *f : {static_cast<Jorvak::Frame *>(C), static_cast<Jorvak::Frame *>(E),
                             static_cast<Jorvak::Frame *>(N)}) {
      const talvix::Vec3 v = f->evalVelocity(), w = f->evalAngularVelocity();
      const talvix::Mat3xV &JT = f->evalJacobianOfTranslation(), &JR = f->evalJacobianOfRotation();
      for (int i = 0; i < 3; ++i) {
        double jv = 0, jw = 0;
        for (int c = 0; c < u.size(); ++c) {
          jv += JT(i, c) * u(c);
          jw += JR(i, c) * u(c);
        }
        EXPECT_NEAR(jv, v(i), 1e-12) << kind << " " << f->getName() << " " << i;
        EXPECT_NEAR(jw, w(i), 1e-12) << kind << " " << f->getName() << " " << i;
      }
    }
    // The node frame sits on node index 1, the end frame on the end node (open) or node 0.
    const int endNode = open ? 4 : 0;
    const talvix::Vec3 &rN = N->evalPosition(), &rE = E->evalPosition(), &rZ = Z->evalPosition();
    EXPECT_NEAR(rN(0), 0.5 + q0(5), 1e-14) << kind;
    EXPECT_NEAR(rN(2), q0(6), 1e-14) << kind;
    EXPECT_NEAR(rE(0), 0.5 + q0(5 * endNode), 1e-12) << kind;
    EXPECT_NEAR(rE(2), q0(5 * endNode + 1), 1e-12) << kind;
    if (!open) {
      // The end frame and the start frame lie on the same point of the ring, however the two
      // parameters are mapped onto elements.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(rE(i), rZ(i), 1e-12) << i;
    }
    EXPECT_EQ(errorOf([&] { C->evalAcceleration(); }), "(FlexibleBody1s21RCM::updateAccelerations): Not implemented.");
    EXPECT_EQ(errorOf([&] { N->evalAcceleration(); }), "(FlexibleBody1s21RCM::updateAccelerations): Not implemented.");
    EXPECT_EQ(errorOf([&] { C->evalGyroscopicAccelerationOfTranslation(); }),
              "(FlexibleBody1s21RCM::updateGyroscopicAccelerations): Not implemented.");
  }
}

// The cantilever (node 0 clamped) of L 1, EI = ρA = 1, EA 1e6 from M and −dh/dq at rest:
// ω1 = 1.8751040687² and ω2 = 4.6940911330²; the tip deflection P·L³/(3·EI).
TEST_F(PlanarBeamTest, CantileverFrequenciesAndTipDeflection) {
  struct Case {
    int n;
    int modes;
    double tol;
  };
  for (const Case &c : std::vector<Case>{{2, 1, 1e-6}, {4, 1, 1e-6}, {8, 2, 1e-6}}) {
    auto *b = inSystem(rcm_test::planarBeam("B", true, c.n, {1, 1e6, 1, 1e-6, 1}));
    setState(b->getq0(), Vec(b->getqSize()));
    const talvix::SymMat &M = b->evalM();
    // The Jacobian is not brought up to date by evalM; it has to be computed for this state before
    // it is read.
    b->updatedhdz();
    const talvix::Mat &dhdq = b->forceJacobianOfPositions();
    // Dropping the first three coordinates, position and angle of node 0, clamps the beam there.
    const int m = b->getqSize() - 3;
    talvix::SymMat Mc(m);
    talvix::SqrMat Kc(m);
    for (int i = 0; i < m; ++i)
      for (int k = 0; k < m; ++k) {
        // Mc is symmetric, so writing the entries with k ≤ i fills it completely.
        if (k <= i) Mc(i, k) = M(i + 3, k + 3);
        // h is the force on the coordinates, so the stiffness is its derivative with the sign
        // turned.
        Kc(i, k) = -dhdq(i + 3, k + 3);
      }
    const std::vector<double> lambda = rcm_test::generalizedEigenvalues(Kc, Mc);
    EXPECT_NEAR(std::sqrt(lambda[0]), 3.5160152661, c.tol) << "n = " << c.n;
    if (c.modes > 1) {
      EXPECT_NEAR(std::sqrt(lambda[1]), 22.0344915, 1e-5) << "n = " << c.n;
    }
    if (c.n == 8) {
      const double P = 1e-6;
      Vec F(m);
      // Entry m − 2 is the y position of the tip: for eight elements m = 40, and 38 + 3 = 41 = 5·8
      // + 1 in the full vector.
      F(m - 2) = P;
      const Vec x = talvix::slvLU(Kc, F);
      // With L = EI = 1 the expected deflection is P/3 ≈ 3.33e-7, compared with a relative
      // tolerance of 1e-5.
      EXPECT_NEAR(x(m - 2), P / 3, 1e-5 * P / 3);
    }
  }
}

TEST_F(PlanarBeamTest, FreeRunKeepsItsEnergy) {
  auto *b = rcm_test::planarBeam("B", true, 4, {1, 100, 0.01, 1e-4, 10});
  Vec u(b->getqSize());
  // Gives the nodes different transverse speeds, so the run bends the beam besides letting it
  // fall.
  for (int i = 0; i <= 4; ++i) u(5 * i + 1) = std::sin(0.8 * i);
  // The start velocities must be set before inSystem, whose initialisation puts them into the
  // state.
  b->setu0(u);
  inSystem(b, -9.81);
  jorvak_test::runDOPRI5(*sys, 0.2, 0.01, 1e-12);
  // A run that stopped at once would show no drift, so enough stored rows are required first.
  ASSERT_GT(sys->rows.size(), 10u);
  double E0 = 0;
  EXPECT_LE(rcm_test::energyDrift(*sys, *b, E0), 1e-8) << "E0 = " << E0;
}

// The accelerations of the band solve (a ring with its border rows) are the dense solution.
TEST_F(PlanarBeamTest, BandSolveMatchesTheDenseSolve) {
  for (bool open : {true, false}) {
    auto *b = inSystem(rcm_test::planarBeam("B", open, 6, {1, 100, 0.01, 1e-4, 10}), -9.81);
    // An element couples eight successive coordinates, whose indices differ by at most 7. In a
    // ring the last element also couples its own rows to node 0, far outside the band, which the
    // five border rows take up.
    EXPECT_EQ(b->getMassMatrixHalfBandwidth(), 7);
    EXPECT_EQ(b->getMassMatrixBorderRows(), open ? 0 : 5);
    setState(b->getq0() + rcm_test::randomVector(b->getqSize(), 0.02), rcm_test::randomVector(b->getqSize(), 1));
    // Evaluated through the body's own solver and copied, before M and h are solved once more as a
    // dense system.
    const Vec ud(b->evalud());
    const Vec dense = talvix::slvLL(b->evalM(), b->evalh());
    for (int i = 0; i < ud.size(); ++i) EXPECT_NEAR(ud(i), dense(i), 1e-9 * (1 + std::fabs(dense(i)))) << i;
  }
}

// The state derivative and the force Jacobians of a new state allocate nothing once warm.
TEST_F(PlanarBeamTest, EvaluationsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  for (bool open : {true, false}) {
    auto *b = inSystem(rcm_test::planarBeam("B", open, 8, {1, 100, 0.01, 1e-4, 10}), -9.81);
    const Vec q0 = b->getq0() + rcm_test::randomVector(b->getqSize(), 0.01);
    const Vec u = rcm_test::randomVector(b->getqSize(), 1);
    const auto step = [&](int i) {
      for (int k = 0; k < q0.size(); ++k) {
        // Shifting the coordinates by 0.001·i makes every call a new state, and writing them entry
        // by entry needs no temporary vector.
        sys->getState()(k) = q0(k) + 1e-3 * i;
        sys->getState()(q0.size() + k) = u(k);
      }
      sys->resetUpToDate();
      sys->evalzd();
      b->updatedhdz();
    };
    // The first step may allocate its work space; the three steps after it are the ones counted.
    step(0);
    EXPECT_EQ(jorvak_test::allocationsOf([&] {
                for (int i = 1; i < 4; ++i) step(i);
              }),
              0)
        << (open ? "open" : "ring");
  }
}

TEST_F(PlanarBeamTest, NoElementsIsAnError) {
  auto *b = new PlanarBeam("B", true);
  // The number of elements is left unset on purpose; this must surface during the initialisation
  // of the system and not in the setters.
  b->setLength(1);
  sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  const std::string e = errorOf([&] { sys->initialize(); });
  EXPECT_NE(e.find("(FlexibleBody1s21RCM::init): Set number of finite elements!"), std::string::npos) << e;
}

} // namespace
