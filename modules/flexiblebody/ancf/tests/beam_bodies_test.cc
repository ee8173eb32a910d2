// The beam bodies in absolute nodal coordinates: state layout, contour parameters, the ring's
// last element, initial configurations, the constant mass matrix factored whole, the
// accelerations of random states, free fall, node frames and the located errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/core/environment.h"
#include "modules/flexiblebody/ancf/flexible_body_1s21_ancf.h"
#include "modules/flexiblebody/ancf/flexible_body_1s33_ancf.h"
#include "modules/flexiblebody/ancf/tests/beam_references.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/tests/test_bodies.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using JorvakFlexibleBody::FlexibleBody1s21ANCF;
using JorvakFlexibleBody::FlexibleBody1s33ANCF;
using jorvak_test::errorOf;
using talvix::Vec;
using namespace ancf_test;

namespace {

// Sets what the planar and the spatial beam have in common; the moments of inertia differ in
// number, so planar() and spatial() add them. The result is a bare pointer from new: a test
// deletes it, wraps it in a unique_ptr or hands it to a system with addObject.
template <class Beam>
Beam *beam(bool open, int N, double L) {
  auto *b = new Beam("beam", open);
  b->setLength(L);
  b->setNumberElements(N);
  b->setYoungsModulus(2e3);
  b->setCrossSectionArea(0.01);
  b->setDensity(7.8);
  return b;
}

FlexibleBody1s21ANCF *planar(bool open, int N, double L = 2) {
  auto *b = beam<FlexibleBody1s21ANCF>(open, N, L);
  b->setMomentsInertia(1e-4);
  return b;
}

FlexibleBody1s33ANCF *spatial(bool open, int N, double L = 2) {
  auto *b = beam<FlexibleBody1s33ANCF>(open, N, L);
  b->setShearModulus(800);
  b->setMomentsInertia(2e-4, 1e-4, 1.5e-4);
  return b;
}

// Fixture for the tests that need a running system. The usual order is: configure the beam, call
// initRelaxed, add its frames, wrap it with systemWith, call initialize, then evaluate states with
// derivativeAt.
class AncfBeamTest : public jorvak_test::KernelTempDirTest {
 protected:
  // Leaves the system uninitialised, so that a test can still add objects or expect initialize()
  // itself to fail.
  std::unique_ptr<jorvak_test::EventSystem> systemWith(Jorvak::Object *body, const talvix::Vec3 &g = talvix::Vec3()) {
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(body);
    sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
    return sys;
  }
  // Writes z (positions q first, then velocities u) into the system's state in place, drops what
  // was computed for the earlier state and evaluates ż. Afterwards the body and its frames can be
  // read at z. The result is a reference from evalzd, so tests that keep it copy it into a Vec.
  static const Vec &derivativeAt(Jorvak::DynamicSystemSolver &sys, const Vec &z) {
    for (int i = 0; i < z.size(); ++i) sys.getState()(i) = z(i);
    sys.resetUpToDate();
    return sys.evalzd();
  }
};

TEST_F(AncfBeamTest, SizesAndContourParameters) {
  // An open beam has one node more than elements, a ring has as many: planar with 3 elements gives
  // 4·4 = 16 or 3·4 = 12 entries, spatial with 2 elements gives 3·6 = 18 or 2·6 = 12.
  const struct {
    Jorvak::Object *body;
    int size;
  } sizes[] = {{planar(true, 3), 16}, {planar(false, 3), 12}, {spatial(true, 2), 18}, {spatial(false, 2), 12}};
  for (const auto &c : sizes) {
    EXPECT_EQ(c.body->getqSize(), c.size);
    EXPECT_EQ(c.body->getuSize(0), c.size);
    EXPECT_EQ(c.body->getuSize(1), c.size);
    delete c.body;
  }
  // Three elements on length 3 make l0 = 1, so the expected element and local coordinate can be
  // read off s directly.
  std::unique_ptr<FlexibleBody1s21ANCF> open(planar(true, 3, 3)), closed(planar(false, 3, 3));
  open->initInfo();
  closed->initInfo();
  // The cases follow NodeLayout::locate. s = 3 on the open beam would give k = 3 and is moved back
  // to the end of element 2, while on the ring it wraps to 0. s = −0.5 on the ring becomes 2.5, in
  // element 2; on the open beam the cast truncates −0.5 to k = 0 and the local coordinate stays
  // negative.
  const struct {
    FlexibleBody1s21ANCF *b;
    double s, sLocal;
    int k;
  } rows[] = {{open.get(), 1.0, 0, 1}, {open.get(), 3.0, 1.0, 2}, {closed.get(), 3.0, 0, 0}, {closed.get(), -0.5, 0.5, 2},
              {open.get(), -0.5, -0.5, 0}};
  for (const auto &r : rows) {
    double sLocal;
    int k;
    r.b->BuildElement(r.s, sLocal, k);
    EXPECT_EQ(k, r.k) << "s " << r.s;
    EXPECT_NEAR(sLocal, r.sLocal, 1e-15) << "s " << r.s;
  }
  double sLocal;
  int k;
  // A whole element length before the start, −1.0 / 1 gives k = −1, which is no element; the −0.5
  // above still counted as element 0.
  EXPECT_NE(errorOf([&] { open->BuildElement(-1.0, sLocal, k); }).find("lies before the beam's first element"),
            std::string::npos);
}

TEST_F(AncfBeamTest, InitialConfigurations) {
  // The open beam has l0 = 0.5, so node 2 lies at distance 1 from the origin. The ring's length 2π
  // gives it radius 1.
  std::unique_ptr<FlexibleBody1s21ANCF> p(planar(true, 4, 2)), c(planar(false, 4, 2 * M_PI));
  p->initRelaxed(0.3);
  c->initRelaxed(0.3);
  // Entries 8 and 9 are the position of node 2 (4·2); entry 4i + 3 below is the second slope
  // component of node i, the same at all five nodes of a straight beam.
  EXPECT_NEAR(p->getq0()(8), std::cos(0.3), 1e-15);
  EXPECT_NEAR(p->getq0()(9), std::sin(0.3), 1e-15);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(p->getq0()(4 * i + 3), std::sin(0.3), 1e-15);
  // Node i sits at the angle i·π/2 with position (cos, sin) and slope (−sin, cos). The 0.3 passed
  // to initRelaxed does not turn the ring: node 0 stays at (1, 0).
  const double ring[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c->getq0()(4 * i + k), ring[i][k], 1e-15) << "node " << i;
  std::unique_ptr<FlexibleBody1s33ANCF> s(spatial(true, 4, 2)), sc(spatial(false, 4, 2 * M_PI));
  s->initRelaxed(0.3);
  sc->initRelaxed(0.3);
  // Spatial nodes take six entries, so node 2 of the open beam starts at 12 and node 1 of the ring
  // at 6; the third components stay zero.
  const double node2[6] = {std::cos(0.3), std::sin(0.3), 0, std::cos(0.3), std::sin(0.3), 0};
  const double node1[6] = {0, 1, 0, -1, 0, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(s->getq0()(12 + k), node2[k], 1e-15);
    EXPECT_NEAR(sc->getq0()(6 + k), node1[k], 1e-15);
  }
  // No number of elements is set on these two, which initRelaxed needs to place the nodes.
  FlexibleBody1s21ANCF none("n", true);
  FlexibleBody1s33ANCF noneS("n", true);
  EXPECT_EQ(errorOf([&] { none.initRelaxed(0); }), "(FlexibleBody1s21ANCF::initRelaxed): Set number of finite elements!");
  EXPECT_EQ(errorOf([&] { noneS.initRelaxed(0); }),
            "(FlexibleBody1s33ANCF::initRelaxed): Set number of finite elements!");
  EXPECT_EQ(errorOf([&] { none.setEulerPerspective(true, 1); }),
            "(FlexibleBody1s21ANCF::setEulerPerspective): implemented only for closed structures!");
}

// The ring's last element gathers (q(4N−4…), q(0…3)) and scatters into both places.
TEST_F(AncfBeamTest, RingLastElementGathersAndScattersAtNodeZero) {
  std::unique_ptr<FlexibleBody1s21ANCF> c(planar(false, 3));
  c->initInfo();
  Vec local(8), global(12);
  for (int i = 0; i < 8; ++i) local(i) = i + 1;
  // Element 2 is the last of three: its local entries 0–3 go to node 2 (8–11), and 4–7 wrap to
  // node 0 (0–3).
  c->GlobalVectorContribution(2, local, global);
  const double expected[12] = {5, 6, 7, 8, 0, 0, 0, 0, 1, 2, 3, 4};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(global(i), expected[i]) << i;
  talvix::SymMat Ml(8), Mg(12);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k <= i; ++k) Ml(i, k) = 10 * i + k;
  // Ml(0, 4) is the stored entry (4, 0) = 40. Local row 0 and column 4 map to (8, 0), in the lower
  // triangle, and are added; the mirrored pair maps to (0, 8) and is skipped. Without that test
  // the coupling would be counted twice.
  c->GlobalMatrixContribution(2, Ml, Mg);
  EXPECT_EQ(Mg(8, 0), Ml(0, 4));  // coupling block, stored once
  EXPECT_EQ(Mg(0, 0), Ml(4, 4));
  EXPECT_EQ(Mg(11, 11), Ml(3, 3));
}

// LLM·LLMᵀ is the whole M, coupling blocks included; M stays as it is at other states; the
// accelerations of random states satisfy M·u̇ = h.
TEST_F(AncfBeamTest, ConstantMassMatrixFactoredWholeAndAccelerations) {
  const talvix::Vec3 g = [] {
    talvix::Vec3 v;
    v(0) = 0.3;
    v(1) = -9.81;
    v(2) = 0.2;
    return v;
  }();
  Jorvak::Object *bodies[] = {planar(true, 4), planar(false, 4), spatial(true, 3), spatial(false, 3)};
  for (Jorvak::Object *b : bodies) {
    // initRelaxed is called on the concrete beam types, hence the casts from the common Object
    // pointer.
    if (auto *p = dynamic_cast<FlexibleBody1s21ANCF *>(b)) p->initRelaxed(0.2);
    if (auto *s = dynamic_cast<FlexibleBody1s33ANCF *>(b)) s->initRelaxed(0.2);
    auto sys = systemWith(b, g);
    sys->initialize();
    const int n = b->getuSize();
    // Band form for open beams and rings alike (a ring's last node in border rows).
    EXPECT_EQ(b->getMassMatrixHalfBandwidth(), dynamic_cast<FlexibleBody1s21ANCF *>(b) ? 7 : 11);
    // A copy, not a reference: the check at the end of each trial compares the body's current
    // matrix with this one.
    const talvix::SymMat M0(b->getM());
    const talvix::SymMat &LL = b->getLLM();
    for (int i = 0; i < n; ++i)
      for (int k = 0; k <= i; ++k) {
        double v = 0;
        // The sum stops at k because LL is lower triangular, so entries beyond the diagonal of row
        // k do not contribute to the product.
        for (int m = 0; m <= k; ++m) v += LL.ej(i, m) * LL.ej(k, m);
        EXPECT_NEAR(v, M0(i, k), 1e-13) << b->getName() << " " << i << ", " << k;
      }
    for (int trial = 0; trial < 3; ++trial) {
      // The 2n random entries disturb positions and velocities together, so that h is tested away
      // from the relaxed state.
      const Vec z = Vec(sys->evalz0()) + randomVec(2 * n, 0.05);
      const Vec zd(derivativeAt(*sys, z));
      const Vec &h = b->geth();
      for (int i = 0; i < n; ++i) {
        // Row i of M·u̇; zd holds q̇ in its first n entries and u̇ from n on. The tolerance grows
        // with the largest force because the rounding error does too.
        double Mud = 0;
        for (int k = 0; k < n; ++k) Mud += M0(i, k) * zd(n + k);
        EXPECT_NEAR(Mud, h(i), 1e-12 * (1 + maxAbs(h))) << "row " << i;
      }
      // Compared for exact equality: the matrix must not differ even by rounding after an
      // evaluation.
      for (int i = 0; i < n; ++i)
        for (int k = 0; k <= i; ++k) ASSERT_EQ(b->getM()(i, k), M0(i, k));
    }
  }
}

// The beam factors its mass matrix while the system initialises: a body initialised after
// it still gets its state-dependent mass matrix at the first evaluation.
TEST_F(AncfBeamTest, BodiesInitialisedAfterTheBeamStillComputeTheirMassMatrix) {
  auto *b = planar(true, 2);
  b->initRelaxed(0);
  auto sys = systemWith(b);
  // Added after the beam, so it is initialised after it, and its single velocity is the last entry
  // of the state. With q = 0.5 the expected value is −4 / 2.25 ≈ −1.78; a mass matrix left at
  // another q would miss it.
  auto *chain = new flexiblebody_test::ChainBody("chain", 1, 2, 8, 1);  // M = 2 + q²
  chain->setGeneralizedInitialPosition(0.5);
  sys->addObject(chain);
  sys->initialize();
  sys->getState() = sys->evalz0();
  const Vec &zd = sys->evalzd();
  const int n = sys->getState().size();
  EXPECT_NEAR(zd(n - 1), -8 * 0.5 / (2 + 0.25), 1e-14);
}

// A free beam at rest falls at g at every node, its slopes unchanged.
TEST_F(AncfBeamTest, FreeBeamFallsAtGravity) {
  talvix::Vec3 g;
  g(1) = -9.81;
  // Only the spatial beam can follow this component; the planar one is compared with g(0) and g(1)
  // alone.
  g(2) = 1.5;
  for (int N : {1, 4}) {
    for (bool isSpatial : {false, true}) {
      Jorvak::Object *b = nullptr;
      if (isSpatial) {
        auto *s = spatial(true, N);
        s->initRelaxed(0.4);
        b = s;
      } else {
        auto *p = planar(true, N);
        p->initRelaxed(0.4);
        b = p;
      }
      auto sys = systemWith(b, g);
      sys->initialize();
      const Vec zd(derivativeAt(*sys, Vec(sys->evalz0())));
      const int n = b->getuSize(), dim = isSpatial ? 3 : 2;
      for (int i = 0; i < n; ++i) {
        // A node has dim position entries followed by dim slope entries. Planar entry 5 gives 5 %
        // 4 = 1, a position falling with g(1); entry 6 gives 2, a slope. Spatial entry 8 gives 8 %
        // 6 = 2, a position falling with g(2).
        const bool slope = (i % (2 * dim)) >= dim;
        EXPECT_NEAR(zd(n + i), slope ? 0 : g(i % dim), 1e-9) << (isSpatial ? "spatial" : "planar") << " N " << N << " entry " << i;
      }
    }
  }
}

TEST_F(AncfBeamTest, EulerRingNodeSpeedsAndRefusedOneElementRing) {
  auto *ring = planar(false, 6, 2 * M_PI);
  ring->initRelaxed(0);
  ring->setEulerPerspective(true, 1.5);
  auto *frame = new JorvakFlexibleBody::NodeFrame("P", 3);
  ring->addFrame(frame);
  auto sys = systemWith(ring);
  sys->initialize();
  derivativeAt(*sys, Vec(sys->evalz0()));
  const talvix::Vec3 &v = frame->evalVelocity();
  // The frame was given node number 3, which is the node at index 2, so φ = 120° on a circle of
  // radius 1. The expected velocity is 1.5 along the tangent (−sin φ, cos φ) there.
  const double phi = 2 * M_PI * 2 / 6;
  EXPECT_NEAR(v(0), -1.5 * std::sin(phi), 1e-14);
  EXPECT_NEAR(v(1), 1.5 * std::cos(phi), 1e-14);

  // With one element both ends are node 0. The setter accepts this ring; the refusal is expected
  // from initialize().
  auto *one = planar(false, 1);
  one->setEulerPerspective(true, 1);
  auto sys1 = systemWith(one);
  EXPECT_NE(errorOf([&] { sys1->initialize(); }).find("needs a ring of at least two elements"), std::string::npos);
}

TEST_F(AncfBeamTest, DegenerateSlopesAndNodesAreLocatedErrors) {
  auto *p = planar(true, 2);
  p->initRelaxed(0);
  auto sys = systemWith(p);
  sys->initialize();
  Vec z(sys->evalz0());
  // Entries 4–7 belong to node 1, of which 6 and 7 are the slope.
  z(6) = z(7) = 0;  // node 1 without slope
  EXPECT_NE(errorOf([&] {
              derivativeAt(*sys, z);
              p->updatePositions(1);
            }).find("The slope of the node has no direction"),
            std::string::npos);
  // Two open elements have the nodes 0 to 2.
  EXPECT_NE(errorOf([&] { p->updatePositions(7); }).find("node index 7 is not a node of the beam"), std::string::npos);
  Vec zc(sys->evalz0());
  // The slopes stay at (1, 0), so only the chord of element 0 loses its direction, not a node.
  for (int i = 0; i < 4; ++i) zc(4 + i) = zc(i);  // nodes 0 and 1 coincide
  zc(6) = 1;
  const std::string text = errorOf([&] { derivativeAt(*sys, zc); });
  EXPECT_NE(text.find("the nodes coincide"), std::string::npos) << text;
  // The location that throwLocated appends to the element's own text.
  EXPECT_NE(text.find("element 0, t = 0"), std::string::npos) << text;
  EXPECT_EQ(errorOf([&] { p->updateAccelerations(0); }), "(FlexibleBody1s21ANCF::updateAccelerations): Not implemented.");
  JorvakFlexibleBody::Frame1s f("F", 0.5);
  EXPECT_EQ(errorOf([&] { p->updateGyroscopicAccelerations(&f); }),
            "(FlexibleBody1s21ANCF::updateGyroscopicAccelerations): Not implemented.");
}

TEST_F(AncfBeamTest, SpatialFrameOperationsThatAreNotComputed) {
  auto *s = spatial(true, 2);
  s->initRelaxed(0);
  auto sys = systemWith(s);
  sys->initialize();
  // The frame is never added to the body; the call is refused whatever frame it gets.
  JorvakFlexibleBody::Frame1s f("F", 0.5);
  EXPECT_EQ(errorOf([&] { s->updateAccelerations(&f); }), "(FlexibleBody1s33ANCF::updateAccelerations): Not implemented.");
  EXPECT_EQ(errorOf([&] { s->updateGyroscopicAccelerations(&f); }),
            "(FlexibleBody1s33ANCF::updateGyroscopicAccelerations): Not implemented.");
}

// Frames at contour parameters (one on a ring's last element) and at nodes: the Jacobians
// times u give the velocities; node frames of straight beams have the orientation of the
// frame of reference.
TEST_F(AncfBeamTest, FrameJacobiansGiveTheVelocities) {
  for (bool open : {true, false}) {
    for (bool isSpatial : {false, true}) {
      const double L = 2, s = open ? 0.7 : 1.8;  // on the ring: the last of 3 elements
      // Two base pointers to the same beam: frames are added through FlexibleBody1s, the system
      // takes the Object.
      Jorvak::Object *body;
      JorvakFlexibleBody::FlexibleBody1s *beamBody;
      if (isSpatial) {
        auto *b = spatial(open, 3, L);
        b->initRelaxed(0.3);
        body = beamBody = b;
      } else {
        auto *b = planar(open, 3, L);
        b->initRelaxed(0.3);
        body = beamBody = b;
      }
      auto *frame = new JorvakFlexibleBody::Frame1s("P", s);
      beamBody->addFrame(frame);
      auto *node = new JorvakFlexibleBody::NodeFrame("N", 2);
      beamBody->addFrame(node);
      auto sys = systemWith(body);
      sys->initialize();
      const int n = body->getuSize();
      const std::string what = std::string(isSpatial ? "spatial" : "planar") + (open ? " open" : " ring");
      // The node frame of the straight or circular beam at rest.
      derivativeAt(*sys, Vec(sys->evalz0()));
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(node->evalAngularVelocity()(c), 0, 1e-15) << what;
      if (open) {
        // The tangent along 0.3 rad in the x–y plane, the binormal along z.
        EXPECT_NEAR(node->evalOrientation()(0, 0), std::cos(0.3), 1e-15) << what;
        EXPECT_NEAR(node->evalOrientation()(1, 0), std::sin(0.3), 1e-15) << what;
        EXPECT_NEAR(node->evalOrientation()(2, 2), 1, 1e-15) << what;
      }
      const Vec z = Vec(sys->evalz0()) + randomVec(2 * n, 0.1);
      derivativeAt(*sys, z);
      // The second half of the state, the velocities by which the Jacobians are multiplied.
      const Vec u = z(talvix::RangeV(n, 2 * n - 1));
      // The casts give both entries one type, without which the braced list could not be deduced.
      for (Jorvak::Frame *f : {static_cast<Jorvak::Frame *>(frame), static_cast<Jorvak::Frame *>(node)}) {
        const auto &JT = f->evalJacobianOfTranslation(0), &JR = f->evalJacobianOfRotation(0);
        for (int c = 0; c < 3; ++c) {
          double v = 0, w = 0;
          for (int i = 0; i < n; ++i) {
            v += JT(c, i) * u(i);
            w += JR(c, i) * u(i);
          }
          EXPECT_NEAR(v, f->evalVelocity()(c), 1e-13) << what << " " << f->getName();
          // The spatial node frame carries no rotation rate (and a zero Jacobian of it).
          EXPECT_NEAR(w, f->evalAngularVelocity()(c), 1e-13) << what << " " << f->getName();
        }
        if (!open && f == frame) {
          // On the ring's last element: rows of the last node and of node 0.
          const int ns = isSpatial ? 6 : 4;
          // s = 1.8 lies in element 2 at ξ = (1.8 − 4/3)/(2/3) = 0.7, where the position functions
          // are 0.216 for the last node and 0.784 for node 0. Both blocks must therefore be
          // clearly non-zero.
          double last = 0, first = 0;
          for (int i = 0; i < ns; ++i) {
            last += std::fabs(JT(0, n - ns + i)) + std::fabs(JT(1, n - ns + i));
            first += std::fabs(JT(0, i)) + std::fabs(JT(1, i));
          }
          EXPECT_GT(last, 0.1) << what;
          EXPECT_GT(first, 0.1) << what;
        }
      }
    }
  }
}

// A frame on a ring's last element runs from the last node (its start) to node 0 (its end).
TEST_F(AncfBeamTest, RingLastElementJoinsTheLastNodeToNodeZero) {
  auto *ring = planar(false, 3, 3);
  ring->initRelaxed(0);
  // With l0 = 1, s = 2 is the start of element 2. The end is approached from just below, since s =
  // 3 itself would wrap to the start of element 0; the looser 1e-11 below leaves room for the
  // 1e-12 gap.
  auto *start = new JorvakFlexibleBody::Frame1s("start", 2.0), *end = new JorvakFlexibleBody::Frame1s("end", 3 - 1e-12);
  ring->addFrame(start);
  ring->addFrame(end);
  auto sys = systemWith(ring);
  sys->initialize();
  const Vec z0(sys->evalz0());
  derivativeAt(*sys, z0);
  for (int c = 0; c < 2; ++c) {
    EXPECT_NEAR(start->evalPosition()(c), z0(8 + c), 1e-14);
    EXPECT_NEAR(end->evalPosition()(c), z0(c), 1e-11);
    // The tangent there: the slope of node 0.
    EXPECT_NEAR(end->evalOrientation()(c, 0), z0(2 + c), 1e-11);
  }
}

// A spatial beam whose first chord turns vertical: the error names the element.
TEST_F(AncfBeamTest, SpatialVerticalChordNamesTheElement) {
  auto *s = spatial(true, 2);
  s->initRelaxed(0);
  auto sys = systemWith(s);
  sys->initialize();
  Vec z(sys->evalz0());
  // Node 1 takes over the horizontal position of node 0, so the chord has length but no horizontal
  // part from which a normal could be formed.
  z(6) = z(0);
  z(7) = z(1);
  z(8) = 1;  // node 1 straight above node 0
  const std::string text = errorOf([&] { derivativeAt(*sys, z); });
  EXPECT_NE(text.find("(FiniteElement1s33ANCF::computeh): the chord is vertical"), std::string::npos) << text;
  EXPECT_NE(text.find("element 0, t = 0"), std::string::npos) << text;
}

// The accelerations of a beam without frames allocate nothing per evaluation.
TEST_F(AncfBeamTest, EvaluationsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  talvix::Vec3 g;
  g(1) = -9.81;
  Jorvak::Object *bodies[] = {planar(true, 8), planar(false, 8), spatial(true, 8), spatial(false, 8)};
  for (Jorvak::Object *b : bodies) {
    if (auto *p = dynamic_cast<FlexibleBody1s21ANCF *>(b)) p->initRelaxed(0.2);
    if (auto *s = dynamic_cast<FlexibleBody1s33ANCF *>(b)) s->initRelaxed(0.2);
    auto sys = systemWith(b, g);
    sys->initialize();
    const Vec z0(sys->evalz0());
    Vec z = z0 + randomVec(z0.size(), 0.01);
    // One evaluation before counting, so that storage set up at first use is not charged to the
    // steps.
    derivativeAt(*sys, z);
    const long count = jorvak_test::allocationsOf([&] {
      for (int step = 0; step < 3; ++step) {
        // Moves the state a little at each step, so that the counted evaluations work on changed
        // positions; the entries are then copied one by one, without a temporary vector.
        z(0) += 1e-3;
        for (int i = 0; i < z.size(); ++i) sys->getState()(i) = z(i);
        sys->resetUpToDate();
        sys->evalzd();
      }
    });
    EXPECT_EQ(count, 0) << b->getName();
  }
}

} // namespace
