// The rotating disk in a system: sizes and condensation, its bending modes, the kinematics of
// its nodes and centre frames (Jacobians that give the velocities), and its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/plates/disk_body.h"
#include "modules/flexiblebody/plates/tests/plate_checks.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using JorvakFlexibleBody::FlexibleBody2s13Disk;
using JorvakFlexibleBody::Frame2s;
using jorvak_test::errorOf;

namespace {

// The defaults form 3 rings of 4 nodes with steps 0.05 and π/2; the sizes, indices and positions
// expected below follow from them, so changing a default changes those numbers.
struct DiskSetUp {
  int nr = 2, nj = 4, clampedRing = 0;
  double Ri = 0.1, Ra = 0.2, h = 0.02, E = 2e11, nu = 0.3, rho = 7800;
};

// Only the constant thickness coefficient is set, so the disk has the uniform thickness h. Values
// that form no ring pass through here and are refused later, at initialize.
FlexibleBody2s13Disk *makeDisk(const DiskSetUp &s) {
  auto *disk = new FlexibleBody2s13Disk("Disk");
  disk->setYoungsModulus(s.E);
  disk->setPoissonRatio(s.nu);
  disk->setDensity(s.rho);
  Vec3 d;
  d(0) = s.h;
  disk->setThicknessCoefficients(d);
  disk->setInnerRadius(s.Ri);
  disk->setOuterRadius(s.Ra);
  disk->setClampedRing(s.clampedRing);
  disk->setNumberElements(s.nr, s.nj);
  return disk;
}

class DiskBody : public jorvak_test::KernelTempDirTest {
 protected:
  std::unique_ptr<jorvak_test::EventSystem> sys;
  FlexibleBody2s13Disk *disk{nullptr};
  void build(const DiskSetUp &s) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    disk = makeDisk(s);
    sys->addObject(disk);
  }
};

TEST_F(DiskBody, SizesAndTheClampedRing) {
  for (int ring : {0, 1}) {
    DiskSetUp s;
    s.clampedRing = ring;
    build(s);
    sys->initialize();
    EXPECT_EQ(disk->getNodeCount(), 12);
    // 12 nodes with 3 coordinates and 2 reference coordinates make 38; the 4 clamped nodes take
    // away 12, leaving 26. The clamped block starts after the reference coordinates for the inner
    // ring (2 to 13) and after two free rings of 12 for the outer one (26 to 37).
    EXPECT_EQ(disk->getFullDofs(), 38);
    EXPECT_EQ(disk->getqSize(), 26);
    EXPECT_EQ(disk->getLockedRange().start(), ring == 0 ? 2 : 26);
    EXPECT_EQ(disk->getLockedRange().end(), ring == 0 ? 13 : 37);
    // The clamped nodes have zero full coordinates whatever q is.
    for (int i = 0; i < disk->getqSize(); ++i) disk->getq()(i) = 1 + i;
    // q was written through a reference, which marks nothing out of date; without the reset
    // evalqExt could return the vector of the earlier state.
    disk->resetUpToDate();
    const Vec &qExt = disk->evalqExt();
    for (int i = disk->getLockedRange().start(); i <= disk->getLockedRange().end(); ++i) EXPECT_EQ(qExt(i), 0.0);
    // The closing element ends at 2π.
    const Vec &c = disk->getElementCorners(3);
    // Element 3 is sector 3 of the inner ring, from 3·π/2 to 2π. Its nodes wrap back to angle 0,
    // but the corner angle must not, or the sector would have a negative width.
    EXPECT_NEAR(c(1), 1.5 * M_PI, 1e-15);
    EXPECT_NEAR(c(3), 2 * M_PI, 1e-15);
  }
}

// Modes of the ring clamped inside: λ² = ω·Ra²·√(ρh/D), D = E·h³/(12(1 − ν²)).
TEST_F(DiskBody, BendingModesOfAnInnerClampedRing) {
  DiskSetUp s;
  s.nr = 8;
  s.nj = 32;
  build(s);
  sys->initialize();
  // A frequency listed twice belongs to a mode with nodal diameters, which the symmetric ring
  // carries in two orientations.
  plates_test::expectBendingModes(disk->getCondensedMass(), disk->getCondensedStiffness(), 2, s.E, s.nu, s.rho, s.h, s.Ra,
                                  {13.010, 13.010, 13.113, 14.048, 14.048, 19.126});
}

TEST_F(DiskBody, JacobiansGiveTheVelocitiesOfNodesAndCentre) {
  build(DiskSetUp{});
  auto *centre = new Frame2s("C");
  disk->addFrame(centre);
  sys->initialize();
  std::mt19937 &gen = jorvak_test::randomEngine();
  std::uniform_real_distribution<double> U(-1, 1);
  for (int i = 0; i < disk->getqSize(); ++i) disk->getq()(i) = 0.01 * U(gen), disk->getu()(i) = U(gen);
  // q(1) is the angle of the disk; it replaces the small value from the loop by up to 3 rad, so
  // that a Jacobian in the wrong frame shows up.
  disk->getq()(1) = 3 * U(gen);
  disk->resetUpToDate();
  const Vec &u = disk->getu();
  auto check = [&](const Vec3 &v, const Vec3 &om, const Mat3xV &JT, const Mat3xV &JR, const std::string &what) {
    plates_test::expectJacobiansGiveVelocities(u, v, om, JT, JR, what);
  };
  for (int k = 0; k < disk->getNodeCount(); ++k)
    check(disk->evalNodalVelocity(k), disk->evalNodalAngularVelocity(k), disk->evalNodalJacobianOfTranslation(k),
          disk->evalNodalJacobianOfRotation(k), "node " + std::to_string(k));
  check(centre->evalVelocity(), centre->evalAngularVelocity(), centre->evalJacobianOfTranslation(),
        centre->evalJacobianOfRotation(), "centre");
  // The centre keeps R's orientation whatever the angle is.
  const SqrMat3 &A = centre->evalOrientation();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(A(r, c), r == c ? 1.0 : 0.0);
}

TEST_F(DiskBody, NodePositionsAtRestAndTurned) {
  build(DiskSetUp{});
  sys->initialize();
  disk->resetUpToDate();
  // Node 1 at φ = π/2 of ring 0 (r 0.1), on the upper face.
  const Vec3 &p = disk->evalNodalPosition(1);
  EXPECT_NEAR(p(0), 0, 1e-16);
  EXPECT_NEAR(p(1), 0.1, 1e-16);
  EXPECT_NEAR(p(2), 0.01, 1e-16);
  disk->getq()(1) = M_PI / 2;
  disk->getu()(1) = 1;
  disk->resetUpToDate();
  // Node 4 (ring 1 at φ 0) turned onto the y axis; it moves along −x.
  EXPECT_NEAR(disk->evalNodalPosition(4)(1), 0.15, 1e-16);
  // Turning at 1 rad/s on radius 0.15 gives the speed 0.15.
  EXPECT_NEAR(disk->evalNodalVelocity(4)(0), -0.15, 1e-16);
  Vec x(3);
  x(0) = 0, x(1) = 0.15, x(2) = 0.3;
  const Vec c = disk->transformCW(x);
  EXPECT_NEAR(c(0), 0.15, 1e-16);
  // The angle is counted from the turned disk: the point lies at π/2 in the frame of reference,
  // and the disk's own π/2 takes it to 0. The axial value 0.3 comes back unchanged, without half
  // the thickness.
  EXPECT_NEAR(c(1), 0, 1e-15);
  EXPECT_NEAR(c(2), 0.3, 1e-16);
  const Vec3 onStack = disk->cylindricalCoordinates(Vec3({0, 0.15, 0.3}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(onStack(i), c(i)) << i;
  EXPECT_NE(errorOf([&] { disk->transformCW(Vec(2)); }).find("a point of 3 coordinates expected, 2 given"),
            std::string::npos);
}

TEST_F(DiskBody, CentreFramesAcceptOnlyZeroParameters) {
  build(DiskSetUp{});
  // The two parameters bracket the tolerance of atCentre: 1e-9 still counts as the centre, 1e-7
  // does not.
  auto *nearly = new Frame2s("N", Vec2{1e-9, 0});
  auto *off = new Frame2s("O", Vec2{1e-7, 0});
  disk->addFrame(nearly);
  disk->addFrame(off);
  sys->initialize();
  disk->resetUpToDate();
  EXPECT_EQ(errorOf([&] { nearly->evalPosition(); }), "");
  EXPECT_EQ(errorOf([&] { off->evalPosition(); }), "(FlexibleBody2s13Disk::updatePositions): Parameters must be zero!");
  EXPECT_EQ(errorOf([&] { off->evalVelocity(); }), "(FlexibleBody2s13Disk::updateVelocities): Parameters must be zero!");
  // A frame inside the inner radius lies off the ring.
  EXPECT_NE(errorOf([&] { off->evalJacobianOfTranslation(); }).find("off the ring"), std::string::npos);
  EXPECT_EQ(errorOf([&] { disk->evalNodalAcceleration(0); }), "(FlexibleBody2s13Disk::updateAccelerations): Not implemented.");
  Vec v(3), g(3);
  EXPECT_EQ(errorOf([&] { disk->GlobalVectorContribution(0, v, g); }),
            "(FlexibleBody2s13Disk::GlobalVectorContribution): Not implemented!");
}

// The element of a point: the outer edge and the angle 2π belong to the last ring and sector;
// points off the ring are refused with their coordinates.
TEST_F(DiskBody, ElementOfAPoint) {
  build(DiskSetUp{});
  sys->initialize();
  const double dr = disk->getRadialStep(), dphi = disk->getAngularStep();
  const struct {
    double r, phi;
    // Elements count along the sectors first, so the number is ring·4 + sector. Radius 0.175 and
    // angle 2.5 steps give ring 1 and sector 2, hence 6.
    int element;
  } cases[] = {{0.1, 0, 0}, {0.1 + 1.5 * dr, 2.5 * dphi, 4 + 2}, {0.2, 2 * M_PI, 7}, {0.2, 0, 4}};
  for (const auto &c : cases) {
    disk->BuildElement(Vec2{c.r, c.phi});
    EXPECT_EQ(disk->getActiveElement(), c.element) << c.r << ' ' << c.phi;
  }
  // The bounds have no tolerance as wide as 1e-9, and angles are not wrapped: −0.1 and 7 (above 2π
  // ≈ 6.283) are refused.
  for (const Vec2 &off : {Vec2{0.05, 0}, Vec2{0.2 + 1e-9, 0}, Vec2{0.15, -0.1}, Vec2{0.15, 7}})
    EXPECT_NE(errorOf([&] { disk->BuildElement(off); }).find("is off the ring"), std::string::npos);
}

TEST_F(DiskBody, RefusesASetUpThatFormsNoRing) {
  struct Case {
    const char *what;
    std::function<void(DiskSetUp &)> change;
    const char *says;
  };
  // Each case spoils one value of a valid set-up, so the message can come from that value alone.
  // The last one has equal radii, the boundary of the rule.
  const Case cases[] = {
      {"clamped ring 2", [](DiskSetUp &s) { s.clampedRing = 2; }, "clampedRing must lie in [0, 1], not 2"},
      {"no rings", [](DiskSetUp &s) { s.nr = 0; }, "radialElementCount must be ≥ 1, not 0"},
      {"no sectors", [](DiskSetUp &s) { s.nj = 0; }, "azimuthalElementCount must be ≥ 1, not 0"},
      {"inner radius 0", [](DiskSetUp &s) { s.Ri = 0; }, "innerRadius must be > 0, not 0"},
      {"outer inside inner", [](DiskSetUp &s) { s.Ra = 0.1; }, "outerRadius (0.1) must be greater than innerRadius (0.1)"},
  };
  for (const Case &c : cases) {
    DiskSetUp s;
    c.change(s);
    // build runs outside errorOf, so a set-up that threw before initialize would fail the test.
    build(s);
    const std::string message = errorOf([&] { sys->initialize(); });
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
  }
}

} // namespace
