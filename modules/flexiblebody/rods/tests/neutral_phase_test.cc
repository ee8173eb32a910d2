// The rods' neutral phase: createNeutralPhase's configuration, and frames on the contour of a
// planar ring and of a spatial rod (open and closed) in a turned and shifted frame of
// reference, checked against the rods' own node kinematics: positions and velocities at the
// node parameters, J·u of translation and rotation (an open rod's free ends included), time
// differences of the contour point, the parameter grid, and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/point.h"
#include "kernel/core/environment.h"
#include "kernel/utils/rotation.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/contours/neutral_cosserat_contour.h"
#include "modules/flexiblebody/contours/neutral_nurbs_curves.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "modules/flexiblebody/rods/flexible_body_1s33_cosserat.h"
#include "testsupport/contour_frame_probe.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"

using jorvak_test::errorOf;
using JorvakFlexibleBody::Contour1sNeutralCosserat;
using JorvakFlexibleBody::FlexibleBody1s21Cosserat;
using JorvakFlexibleBody::FlexibleBody1s33Cosserat;
using JorvakFlexibleBody::FlexibleBody1sCosserat;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace {

// The spatial rod of the cases: steel-like, the moments of a square section.
FlexibleBody1s33Cosserat *spatialRod(bool open, int n) {
  auto *b = new FlexibleBody1s33Cosserat("rod", open);
  b->setNumberElements(n);
  b->setYoungsModulus(2.1e11);
  b->setShearModulus(8.1e10);
  b->setCrossSectionArea(1e-4);
  b->setDensity(7850);
  b->setMomentsInertia(1e-8 / 12, 1e-8 / 12, 1e-8 / 6);
  return b;
}

Vec3 times(const SqrMat3 &A, const Vec3 &x) {
  Vec3 r;
  for (int a = 0; a < 3; ++a) r(a) = A(a, 0) * x(0) + A(a, 1) * x(1) + A(a, 2) * x(2);
  return r;
}

using jorvak_test::expectNear;
using jorvak_test::times;

talvix::Vec2 at(double eta) { return talvix::Vec2({eta, 0}); }

enum class Kind { planarRing, spatialClosed, spatialOpen };

struct RodCase {
  const char *name;
  Kind kind;
  int n;
};

const RodCase rodCases[] = {
    {"planar ring", Kind::planarRing, 8},
    {"closed spatial rod", Kind::spatialClosed, 6},
    {"open spatial rod", Kind::spatialOpen, 6},
};

class NeutralPhaseTest : public jorvak_test::KernelTempDirTest {
 protected:
  const double L = 2.0;
  SqrMat3 Q = Jorvak::BasicRotAKIx(0.3) * Jorvak::BasicRotAKIz(0.2);
  Vec3 rR = Vec3({1, 0.5, -2});
  std::unique_ptr<jorvak_test::EventSystem> sys;
  FlexibleBody1sCosserat *rod{nullptr};
  Contour1sNeutralCosserat *contour{nullptr};
  Vec z;

  // The rod of the case in a system, with its neutral phase, initialised, at a random state:
  // node positions on a perturbed polygon (ring) or line (spatial rods), random angles and
  // rates.
  void build(const RodCase &c, double uMax = 1) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    auto *R = new Jorvak::FixedRelativeFrame("R", rR, Q);
    sys->addFrame(R);
    if (c.kind == Kind::planarRing) {
      auto *ring = new FlexibleBody1s21Cosserat("rod", false);
      ring->setNumberElements(c.n);
      ring->setYoungsModulus(2.1e11);
      ring->setShearModulus(8.1e10);
      ring->setCrossSectionArea(1e-4);
      ring->setDensity(7850);
      ring->setMomentsInertia(1e-8 / 12);
      rod = ring;
    } else {
      rod = spatialRod(c.kind == Kind::spatialOpen, c.n);
    }
    rod->setLength(L);
    rod->setFrameOfReference(R);
    contour = rod->createNeutralPhase("neutral");
    contour->setuMax(uMax);
    sys->addObject(rod);
    sys->getJorvakEnvironment()->setAccelerationOfGravity(Vec3());
    sys->initialize();
    std::uniform_real_distribution<double> noise(-0.05, 0.05), rate(-1, 1);
    auto &rng = jorvak_test::randomEngine();
    const int nq = rod->getqSize();
    z.resize(2 * nq);
    const int dof = c.kind == Kind::planarRing ? 3 : 6;
    const int points = nq / dof + (c.kind == Kind::spatialOpen ? 1 : 0);
    for (int k = 0; k < points; ++k) {
      const double a = 2 * M_PI * k / c.n;
      if (c.kind == Kind::planarRing) {
        const double r = L / (2 * M_PI);
        z(3 * k) = r * std::cos(a) + noise(rng);
        z(3 * k + 1) = r * std::sin(a) + noise(rng);
        z(3 * k + 2) = a + M_PI / 2 + M_PI / c.n + noise(rng);
      } else {
        z(6 * k) = k * L / c.n + noise(rng);
        z(6 * k + 1) = noise(rng);
        z(6 * k + 2) = noise(rng);
        if (6 * k + 3 < nq)
          for (int i = 3; i < 6; ++i) z(6 * k + i) = 4 * noise(rng);
      }
    }
    for (int i = nq; i < 2 * nq; ++i) z(i) = rate(rng);
    setState(z);
  }
  void setState(const Vec &state) { jorvak_test::setSystemState(*sys, state); }
  Vec velocities() const { return jorvak_test::velocityHalf(z); }
  // A frame on the contour at eta, its Jacobians as wide as the rod's velocities.
  std::unique_ptr<Jorvak::ContourFrame> frameAt(double eta, const std::string &name = "P") {
    return jorvak_test::probeFrame(*contour, at(eta), rod->getuSize(0), name);
  }
  // The velocity of position point k (node k, or the end r_n of an open rod) in world
  // coordinates, from the state.
  Vec3 pointVelocity(int k, int dof) const {
    const int nq = z.size() / 2;
    Vec3 v;
    if (dof == 3) {
      v = Vec3({z(nq + 3 * k), z(nq + 3 * k + 1), 0});
    } else
      v = Vec3({z(nq + 6 * k), z(nq + 6 * k + 1), z(nq + 6 * k + 2)});
    return times(Q, v);
  }
  // The angle rates of element k (planar: (0, 0, φ̇_k)).
  Vec3 angleRates(int k, int dof) const {
    const int nq = z.size() / 2;
    if (dof == 3) return Vec3({0, 0, z(nq + 3 * k + 2)});
    return Vec3({z(nq + 6 * k + 3), z(nq + 6 * k + 4), z(nq + 6 * k + 5)});
  }
};

TEST_F(NeutralPhaseTest, CreateNeutralPhaseConfiguresTheContour) {
  auto *ring = new FlexibleBody1s21Cosserat("ring", false);
  std::unique_ptr<FlexibleBody1s21Cosserat> owner(ring);
  EXPECT_EQ(ring->getNeutralPhase(), nullptr);
  EXPECT_EQ(errorOf([&] { ring->createNeutralPhase("early"); }),
            "The neutral contour needs the number of elements (setNumberElements) first.");
  ring->setNumberElements(4);
  Contour1sNeutralCosserat *c = ring->createNeutralPhase("neutral");
  EXPECT_EQ(ring->getNeutralPhase(), c);
  EXPECT_EQ(ring->getContour("neutral"), c);
  EXPECT_EQ(c->getParent(), ring);
  for (const talvix::VecInt *nodes : {&c->getTransNodes(), &c->getRotNodes()}) {
    ASSERT_EQ(nodes->size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ((*nodes)(i), i);
  }
  EXPECT_DOUBLE_EQ(c->getNodeOffset(), 0.125);
  EXPECT_FALSE(c->getOpenStructure());
  EXPECT_EQ(c->getFrameOfReference(), ring->getFrameOfReference());
  EXPECT_EQ(c->getEtaNodes(), (std::vector<double>{0, 1}));
  EXPECT_EQ(c->getuMin(), 0);
  EXPECT_EQ(c->getuMax(), 1);
  EXPECT_EQ(c->getDegree(), 3);
}

// Positions, velocities and Jacobians of frames on the contour against the rod's own point
// kinematics, in a frame of reference turned and shifted against the world.
TEST_F(NeutralPhaseTest, FramesFollowTheRodsKinematics) {
  for (const RodCase &c : rodCases) {
    SCOPED_TRACE(c.name);
    build(c);
    const bool open = c.kind == Kind::spatialOpen;
    const int dof = c.kind == Kind::planarRing ? 3 : 6, n = c.n;
    const Vec u = velocities();

    // The parameter grid: ascending node parameters from 0 to 1 (open: the end too).
    std::vector<double> grid;
    for (int k = 0; k <= n; ++k) grid.push_back(static_cast<double>(k) / n);
    const std::vector<double> &eta = contour->getEtaNodes();
    ASSERT_EQ(eta.size(), grid.size());
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(eta[i], grid[i], 1e-15) << i;

    // At the node parameters k/n (and the end of an open rod) the frame sits on the point
    // and moves with it: the velocity curve and J_T·u both give the point's velocity.
    for (int k = 0; k < (open ? n + 1 : n); ++k) {
      SCOPED_TRACE(k);
      auto f = frameAt(static_cast<double>(k) / n);
      const Vec3 r = k < n ? rod->evalNodalPosition(k) : rod->evalEndPosition();
      expectNear(f->evalPosition(), r, 1e-12, "position");
      const Vec3 v = pointVelocity(k, dof);
      expectNear(f->evalVelocity(), v, 1e-12, "velocity");
      expectNear(times(f->evalJacobianOfTranslation(0), u), v, 1e-12, "J_T·u");
      // The rotation blends the triples of the two elements around the node half and half:
      // a closed rod wraps node 0 to its last element; an open rod's ends are free, the
      // triple beyond an end is the end element's own.
      Vec3 rates, angles;
      for (int e : {k - 1, k}) {
        const int segment = e < 0 ? (open ? 0 : n - 1) : std::min(e, n - 1);
        rates = rates + 0.5 * angleRates(segment, dof);
        angles = angles + 0.5 * rod->getAngles(segment);
      }
      Vec3 omega;
      if (dof == 3)
        omega = rates;
      else {
        JorvakFlexibleBody::Cardan cardan;
        // the angle curve of a closed rod, the triples' blend on an open one
        omega = times(cardan.computeT(open ? angles : contour->getNeutralAngle()->calculateStaggeredAngle(f->getEta())),
                      rates);
      }
      expectNear(times(f->evalJacobianOfRotation(0), u), times(Q, omega), 1e-12, "J_R·u");
    }

    // At the middle of element k the rotation is node k's own: the same Jacobian of rotation
    // and angular velocity as the rod gives its node frames.
    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE(k);
      auto f = frameAt((k + 0.5) / n);
      const Mat3xV &JR = f->evalJacobianOfRotation(0), &JRnode = rod->evalNodalJacobianOfRotation(k, 0);
      ASSERT_EQ(JR.cols(), JRnode.cols());
      double worst = 0;
      for (int c = 0; c < JR.cols(); ++c)
        for (int r = 0; r < 3; ++r) worst = std::max(worst, std::fabs(JR(r, c) - JRnode(r, c)));
      EXPECT_LT(worst, 1e-12);
      expectNear(times(JR, u), rod->evalNodalAngularVelocity(k), 1e-12, "node's angular velocity");
    }

    // An open rod's cross-section turns as the rod's own angle interpolation does, ends
    // included: J_R·u = A_R·T(φ(s))·φ̇(s).
    if (open) {
      auto &spatial = dynamic_cast<FlexibleBody1s33Cosserat &>(*rod);
      const int nq = rod->getqSize();
      const Vec q(z(talvix::RangeV(0, nq - 1)));
      JorvakFlexibleBody::Cardan cardan;
      for (double e : {0.0, 0.2 / n, 0.5 / n, 2.3 / n, 1 - 0.3 / n, 1.0}) {
        SCOPED_TRACE(e);
        auto f = frameAt(e);
        const Vec3 omega = times(cardan.computeT(spatial.computeAngles(e * L, q)), spatial.computeAngles(e * L, u));
        expectNear(times(f->evalJacobianOfRotation(0), u), times(Q, omega), 1e-12, "J_R·u of the rod's angles");
      }
    }

    // Inside an element J_T·u blends its two points (the last element of a closed rod ends
    // on node 0, of an open one on r_n); the frame's velocity is the time difference of the
    // contour point.
    for (double e : {0.25 / n, 2.5 / n, 1 - 0.5 / n}) {
      SCOPED_TRACE(e);
      auto f = frameAt(e);
      const int k = static_cast<int>(e * n);
      const double w1 = e * n - k;
      const int next = k + 1 < n || open ? k + 1 : 0;
      expectNear(times(f->evalJacobianOfTranslation(0), u),
                 (1 - w1) * pointVelocity(k, dof) + w1 * pointVelocity(next, dof), 1e-12, "J_T·u");
      const Vec3 v = f->evalVelocity(), r0 = contour->evalPosition(at(e));
      const double dt = 1e-7;
      Vec moved = z;
      for (int i = 0; i < z.size() / 2; ++i) moved(i) += dt * u(i);
      setState(moved);
      expectNear((1 / dt) * (contour->evalPosition(at(e)) - r0), v, 1e-6, "time difference");
      setState(z);
    }

    // Two frames in one state: each its own velocity.
    auto P = frameAt(0.3 / n + 0.1, "P"), R = frameAt(0.7, "R");
    const Vec3 vP = P->evalVelocity(), vR = R->evalVelocity();
    expectNear(vP, contour->getNeutralVelocity()->evalVelocity(0.3 / n + 0.1), 1e-14, "first frame");
    expectNear(vR, contour->getNeutralVelocity()->evalVelocity(0.7), 1e-14, "second frame");
    EXPECT_GT(std::fabs(vP(0) - vR(0)) + std::fabs(vP(1) - vR(1)) + std::fabs(vP(2) - vR(2)), 1e-6);
  }
}

// Over [0, 2] a parameter stands for half the arc length it does over [0, 1]; an open rod's
// end is asked of a closed one in vain.
TEST_F(NeutralPhaseTest, ParameterRangeAndEnd) {
  build(rodCases[1], 2);
  const int n = rodCases[1].n;
  const Vec u = velocities();
  for (int k : {1, 4}) {
    auto f = frameAt(2.0 * k / n);
    expectNear(f->evalPosition(), rod->evalNodalPosition(k), 1e-12, "position");
    expectNear(times(f->evalJacobianOfTranslation(0), u), pointVelocity(k, 6), 1e-12, "J_T·u");
  }
  EXPECT_EQ(contour->getEtaNodes().back(), 2);
  EXPECT_EQ(errorOf([&] { rod->evalEndPosition(); }),
            "(FlexibleBody1sCosserat::evalEndPosition): only an open rod of 6 coordinates per node has an end after "
            "its last node.");
}

// The angle curves of a closed spatial rod: open curves over [0, 1] through the n angle
// triples and a closing row (the last with 2π off γ), read half an element staggered; the
// angle-rate curve open through the n rates.
TEST_F(NeutralPhaseTest, AngleCurvesOfAClosedRod) {
  build(rodCases[1]);
  const int n = rodCases[1].n;
  JorvakFlexibleBody::NeutralNurbsAngle1s &angle = *contour->getNeutralAngle();
  angle.calculateStaggeredAngle(0.5); // refreshed in this state
  const talvix::MatVx3 &rows = angle.getNodelist();
  ASSERT_EQ(rows.rows(), n + 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(rows(n, c), rows(n - 1, c) - (c == 2 ? 2 * M_PI : 0)) << c;
  EXPECT_EQ(angle.getCurve().getParameters().size(), n + 1);
  const double offset = contour->getNodeOffset();
  expectNear(angle.calculateStaggeredAngle(offset), rod->getAngles(0), 1e-13, "first triple");
  expectNear(angle.calculateStaggeredAngle(0), angle.getCurve().pointAt(1 - offset), 0, "wrapped");
  JorvakFlexibleBody::NeutralNurbsDotangle1s &rates = *contour->getNeutralDotangle();
  expectNear(rates.evalAngleRates(1.0 / (n - 1)), rod->getDerivativeOfAngles(1), 1e-13, "second rate");
  EXPECT_EQ(rates.getCurve().getParameters().size(), n);
}

// The frame's columns: normal, unit tangent, second tangent = minus R's z axis; for the ring
// in R's x–y plane an orthonormal frame.
TEST_F(NeutralPhaseTest, OrientationOfTheRingsFrames) {
  build(rodCases[0]);
  for (double e : {0.0, 0.33, 0.97}) {
    auto f = frameAt(e);
    const SqrMat3 &A = f->evalOrientation();
    Vec3 t({A(0, 1), A(1, 1), A(2, 1)}), b({A(0, 2), A(1, 2), A(2, 2)}), nrm({A(0, 0), A(1, 0), A(2, 0)});
    expectNear(b, Vec3({-Q(0, 2), -Q(1, 2), -Q(2, 2)}), 1e-12, "second tangent");
    expectNear(t, contour->evalWs(at(e)), 1e-15, "tangent");
    EXPECT_NEAR(t(0) * t(0) + t(1) * t(1) + t(2) * t(2), 1, 1e-12);
    const Vec3 txb({t(1) * b(2) - t(2) * b(1), t(2) * b(0) - t(0) * b(2), t(0) * b(1) - t(1) * b(0)});
    expectNear(nrm, txb, 1e-15, "normal");
  }
}

TEST_F(NeutralPhaseTest, Refusals) {
  // An open rod of three elements: three angle rates cannot carry a cubic.
  sys = std::make_unique<jorvak_test::EventSystem>("S");
  auto *open = spatialRod(true, 3);
  open->setLength(1);
  open->createNeutralPhase("neutral");
  sys->addObject(open);
  EXPECT_EQ(errorOf([&] { sys->initialize(); }), "The degree specified should be smaller or equal than Q.rows()-1\n");

  build(rodCases[0]);
  std::unique_ptr<Jorvak::ContourFrame> narrow(contour->createContourFrame("N"));
  narrow->setParent(contour);
  narrow->getJacobianOfTranslation(0, false).resize(5);
  narrow->getJacobianOfRotation(0, false).resize(5);
  EXPECT_EQ(errorOf([&] { contour->updateJacobians(narrow.get(), 0); }),
            "The frame's Jacobian of translation has 5 columns, fewer than the rod's 24 generalized velocities.");
  // No contact pairing takes the neutral contour, in either order.
  EXPECT_EQ(contour->findContactPairingWith(typeid(*contour), typeid(Jorvak::Circle)), nullptr);
  EXPECT_EQ(contour->findContactPairingWith(typeid(Jorvak::Point), typeid(*contour)), nullptr);
}

} // namespace
