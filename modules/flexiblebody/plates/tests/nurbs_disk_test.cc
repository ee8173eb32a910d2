// The NURBS surface of a spinning disk: through the nodes, closed in the angle, its radial
// knots, and the companion surfaces of the velocity and the Jacobians.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/plates/disk_body.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"
#include "modules/flexiblebody/plates/tests/plate_checks.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using JorvakFlexibleBody::FlexibleBody2s13Disk;
using JorvakFlexibleBody::NurbsDisk2s;
using jorvak_test::errorOf;

namespace {

// Only the system is held by a smart pointer. The disk and the contour are handed over through
// addObject and addContour, and the fixture keeps plain pointers for access without deleting them.
class NurbsDisk : public jorvak_test::KernelTempDirTest {
 protected:
  std::unique_ptr<jorvak_test::EventSystem> sys;
  FlexibleBody2s13Disk *disk{nullptr};
  NurbsDisk2s *contour{nullptr};
  const double Ri = 0.1, Ra = 0.2;
  // Material, geometry, mesh and contour all have to be in place before initialize(). Only the
  // constant thickness coefficient is assigned.
  void build(int nr, int nj) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    disk = new FlexibleBody2s13Disk("Disk");
    disk->setYoungsModulus(2e11);
    disk->setPoissonRatio(0.3);
    disk->setDensity(7800);
    Vec3 d;
    d(0) = 0.01;
    disk->setThicknessCoefficients(d);
    disk->setInnerRadius(Ri);
    disk->setOuterRadius(Ra);
    disk->setNumberElements(nr, nj);
    contour = new NurbsDisk2s("Surface");
    disk->addContour(contour);
    sys->addObject(disk);
    sys->initialize();
  }
  // A deformed, turned, moving state.
  void randomState() {
    std::mt19937 &gen = jorvak_test::randomEngine();
    std::uniform_real_distribution<double> U(-1, 1);
    for (int i = 0; i < disk->getqSize(); ++i) disk->getq()(i) = 0.01 * U(gen), disk->getu()(i) = U(gen);
    // Written after the loop, since it replaces the small value with a turn of up to 3 in either
    // direction.
    disk->getq()(1) = 3 * U(gen);
    // The state was written through references, so cached positions have to be invalidated by hand
    // or the next evaluation would use the old ones.
    disk->resetUpToDate();
  }
};

TEST_F(NurbsDisk, PassesThroughEveryNodeAndClosesInTheAngle) {
  build(3, 8);
  randomState();
  const Mat &polar = disk->getNodePolarCoordinates();
  for (int k = 0; k < disk->getNodeCount(); ++k) {
    // The nodes' polar coordinates, radius then angle, serve directly as surface parameters.
    const Vec3 x = contour->evalPosition(Vec2{polar(k, 0), polar(k, 1)});
    const Vec3 &node = disk->evalNodalPosition(k);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(x(c), node(c), 1e-12) << "node " << k;
  }
  // With three radial elements the nodes lie at 0.1, 0.133, 0.167 and 0.2, so 0.13 checks the
  // closure between nodes.
  for (double r : {Ri, 0.13, Ra}) {
    const Vec3 a = contour->evalPosition(Vec2{r, 0}), b = contour->evalPosition(Vec2{r, 2 * M_PI});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a(c), b(c), 1e-12);
  }
  // The normal points to the upper face of a flat disk at rest.
  disk->getq() = Vec(disk->getqSize());
  disk->resetUpToDate();
  const Vec3 n = contour->evalWn(Vec2{0.15, 1});
  EXPECT_NEAR(n(2), 1, 1e-12);
}

TEST_F(NurbsDisk, RadialKnotsAverageTheParameters) {
  build(5, 8);
  const VecV &V = contour->getVVector();
  const double dr = (Ra - Ri) / 5;
  // Ten knots for six radial nodes and degree 3. Each inner knot is the mean of three successive
  // node radii: offsets of 1, 2 and 3 dr give 2·dr, offsets of 2, 3 and 4 give 3·dr, that is 0.14
  // and 0.16.
  const double expected[] = {Ri, Ri, Ri, Ri, Ri + 2 * dr, Ri + 3 * dr, Ra, Ra, Ra, Ra};
  ASSERT_EQ(V.size(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(V(i), expected[i], 1e-15) << i;
  // No etaNodes given: the ring itself.
  EXPECT_FALSE(contour->isZetaOutside(Vec2{Ri, 7}));
  EXPECT_TRUE(contour->isZetaOutside(Vec2{Ra + 1e-9, 0}));
  EXPECT_TRUE(contour->testInsideBounds(Vec(Vec2{Ra, 2 * M_PI})));
}

TEST_F(NurbsDisk, VelocityAndJacobiansOfAPointOnTheSurface) {
  build(2, 8);
  randomState();
  const Vec2 zeta{0.137, 2.2};
  const Vec3 v = contour->evalVelocity(zeta);
  // The velocity surface is the time derivative of the position surface at fixed zeta.
  const Vec q(disk->getq()), u(disk->getu());
  const double dt = 1e-6;
  auto positionAt = [&](double t) {
    for (int i = 0; i < q.size(); ++i) disk->getq()(i) = q(i) + t * u(i);
    disk->resetUpToDate();
    return contour->evalPosition(zeta);
  };
  // A central difference: its truncation error falls with dt² and rounding adds roughly 1e-10,
  // both well under the tolerance.
  const Vec3 xp = positionAt(dt), xm = positionAt(-dt);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(v(c), (xp(c) - xm(c)) / (2 * dt), 1e-7) << c;
  // Restores the original state; otherwise the frame would be updated at the shifted coordinates
  // of the last call.
  positionAt(0);
  std::unique_ptr<Jorvak::ContourFrame> frame(contour->createContourFrame("P"));
  // The frame needs its surface point before the updates, which evaluate there.
  frame->setZeta(zeta);
  contour->updatePositions(frame.get());
  contour->updateVelocities(frame.get());
  contour->updateJacobians(frame.get(), 0);
  const Vec3 &vf = frame->getVelocity();
  const Mat3xV &JT = frame->getJacobianOfTranslation();
  for (int r = 0; r < 3; ++r) {
    double jt = 0;
    for (int c = 0; c < JT.cols(); ++c) jt += JT(r, c) * u(c);
    EXPECT_NEAR(jt, vf(r), 1e-12) << r;
  }
  EXPECT_EQ(errorOf([&] { contour->updateAccelerations(frame.get()); }),
            "(NurbsDisk2s::updateAccelerations): Not implemented!");
}

} // namespace
