// Every contour pair, in both orders of the contours: the gaps, contact points and normals
// of its geometry table, the relative velocities against the central difference of the
// gap, and the acceleration terms against the central difference of the relative
// velocities less the gyroscopic accelerations of the contact frames.

#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "kernel/contact_kinematics/tests/pair_cases.h"
#include "kernel/contact_kinematics/tests/pair_case_tables.h"
#include "kernel/contact_kinematics/circle_frustum.h"
#include "kernel/contours/frustum.h"
#include "testsupport/error_text.h"

using namespace jorvak_test;
using talvix::Vec3;

namespace {

class Geometry : public ::testing::TestWithParam<PairCase> {};
class Motion : public ::testing::TestWithParam<PairCase> {};

std::string caseName(const ::testing::TestParamInfo<PairCase> &info) { return info.param.name; }

TEST_P(Geometry, GapsPointsAndNormalsInBothOrders) {
  const PairCase &c = GetParam();
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    PairRun run(c, swapped);
    ASSERT_TRUE(run.kin) << "no kinematics for the pair";
    ASSERT_EQ(run.points.size(), c.g.size());
    const int a = swapped ? 1 : 0;
    for (size_t k = 0; k < c.g.size(); ++k) {
      SCOPED_TRACE("contact point " + std::to_string(k));
      TestContactPoint &p = run.points[k];
      EXPECT_NEAR(p.gap, c.g[k], 1e-6);
      ASSERT_TRUE(finiteFrames(p));
      // Open: the frames are not all written.
      if (p.gap == 1 || !c.framesWritten || k >= c.freePointsFrom) continue;
      const Vec3 n0 = ContactTestDetail::column(p.frame[0].getOrientation(false), 0);
      const Vec3 n1 = ContactTestDetail::column(p.frame[1].getOrientation(false), 0);
      // The gap is the distance along frame 0's normal; the normals oppose each other.
      EXPECT_NEAR(ContactTestDetail::dot(n0, p.frame[1].getPosition(false) - p.frame[0].getPosition(false)), p.gap,
                  1e-9);
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(n0(r), -n1(r), 1e-9);
      for (int i = 0; i < 2; ++i) EXPECT_TRUE(ContactTestDetail::orthonormal(p.frame[i].getOrientation(false)));
      if (k < c.P0.size()) {
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(p.frame[a].getPosition(false)(r), c.P0[k][r], 1e-6) << "P0 " << r;
      }
      if (k < c.n0.size()) {
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(p.frame[a].getOrientation(false)(r, 0), c.n0[k][r], 1e-6) << "n0 " << r;
      }
    }
  }
}

TEST_P(Motion, RelativeVelocitiesAndAccelerationTermsInBothOrders) {
  const PairCase &c = GetParam();
  const double delta = 1e-5;
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    PairRun run(c, swapped);
    ASSERT_TRUE(run.kin);
    const size_t n = run.points.size();
    std::vector<double> gPlus(n), gMinus(n);
    std::vector<Vec3> gdPlus(n), gdMinus(n);
    run.at(delta);
    for (size_t k = 0; k < n; ++k) gPlus[k] = run.points[k].gap, gdPlus[k] = run.points[k].relativeVelocity();
    run.at(-delta);
    for (size_t k = 0; k < n; ++k) gMinus[k] = run.points[k].gap, gdMinus[k] = run.points[k].relativeVelocity();
    run.at(0);
    for (size_t k = 0; k < n; ++k) {
      SCOPED_TRACE("contact point " + std::to_string(k));
      TestContactPoint &p = run.points[k];
      if (p.gap == 1 || !c.framesWritten || k >= c.freePointsFrom) continue;
      EXPECT_NEAR(p.gap, c.g[k], 1e-9);
      const Vec3 gd = p.relativeVelocity();
      EXPECT_NEAR(gd(0), (gPlus[k] - gMinus[k]) / (2 * delta), 1e-6) << "normal velocity";
      const Vec3 gyro = p.gyroscopicDifference();
      // Normal and two friction directions.
      p.wb.init(0);
      run.kin->updatewb(p, static_cast<int>(k));
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(p.wb(j), (gdPlus[k](j) - gdMinus[k](j)) / (2 * delta) - gyro(j), 1e-6) << "wb entry " << j;
      // A regularized normal law and one friction direction: the tangential entry moves to
      // the front and the second stays untouched.
      const double tangential = p.wb(1);
      p.normalSetValued = false;
      p.frictionDirections = 1;
      p.wb.init(0);
      run.kin->updatewb(p, static_cast<int>(k));
      EXPECT_NEAR(p.wb(0), tangential, 1e-12);
      EXPECT_EQ(p.wb(1), 0);
      EXPECT_EQ(p.wb(2), 0);
      // Sliding: nothing tangential.
      p.normalSetValued = true;
      p.sticking = false;
      p.wb.init(0);
      run.kin->updatewb(p, static_cast<int>(k));
      EXPECT_EQ(p.wb(1), 0);
      p.sticking = true;
      p.frictionDirections = 2;
    }
  }
}

// A circle of a concave curve's own radius can roll along it at any rate: no acceleration
// terms, but a clear error instead of infinities.
TEST(SingularRates, AreAClearError) {
  for (const PairCase &c : singularRateCases()) {
    SCOPED_TRACE(c.name);
    for (bool swapped : {false, true}) {
      PairRun run(c, swapped);
      EXPECT_EQ(jorvak_test::errorOf([&] { run.kin->updatewb(run.points[0], 0); }),
                "Exception in slvLU: dgesv exited with info=2");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PairTable, Geometry, ::testing::ValuesIn(geometryCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Degenerate, Geometry, ::testing::ValuesIn(degenerateCases()), caseName);
INSTANTIATE_TEST_SUITE_P(PairTable, Motion, ::testing::ValuesIn(motionCases()), caseName);

} // namespace

namespace {

// A frustum without height has no flank direction: a clear message instead of NaN frames.
TEST(Degenerate, FrustaOfHeightZeroGiveAClearMessage) {
  for (const char *name : {"FrustumOuterPoint", "SphereOnConicalFlank", "CircleOutsidePlanarFrustum", "CircleOutsideTiltedCone"}) {
    SCOPED_TRACE(name);
    std::vector<PairCase> cases = geometryCases();
    for (PairCase &c : cases) {
      if (c.name != name) continue;
      PairRun run(c, false);
      Jorvak::Contour *frustum = run.contour[0].get();
      if (auto *f = dynamic_cast<Jorvak::Frustum *>(run.contour[1].get())) frustum = f;
      if (auto *f = dynamic_cast<Jorvak::PlanarFrustum *>(run.contour[1].get())) frustum = f;
      if (auto *f = dynamic_cast<Jorvak::Frustum *>(frustum)) f->setHeight(0);
      if (auto *f = dynamic_cast<Jorvak::PlanarFrustum *>(frustum)) f->setHeight(0);
      EXPECT_EQ(jorvak_test::errorOf([&] { run.at(0); }), "Frustum with height = 0!");
    }
  }
}

} // namespace

namespace {

// The circle-frustum configurations without a defined contact point, and the shapes of the
// start value.
TEST(CircleFrustum, ConfigurationsWithoutAContactPointGiveTheirMessages) {
  std::map<std::string, std::string> expected = {
      {"RingInHollowFrustum", "(ContactKinematicsCircleFrustum:updateg): Contact setting not defined!"},
      {"CoaxialRingCuttingCylinder",
       "(ContactKinematicsCircleFrustum:updateg): Infinite number of possible contact points in "
       "Circle-Frustum-Contact!"},
      {"CircleAcrossCylinderCuttingIt", "(ContactKinematicsCircleFrustum:updateg): Circle axis-Cylinder axis angle "
                                        "equals 90° -> indefinite contact configuration!"},
  };
  for (const PairCase &c : circleFrustumFailures()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jorvak_test::errorOf([&] { PairRun run(c, false); }), expected[c.name]);
  }
}

TEST(CircleFrustum, StartValueOfOneSectionParameter) {
  Jorvak::ContactKinematicsCircleFrustum k;
  talvix::Vec cur(1), next(1);
  k.calcisSize();
  k.updateInternalStateRef(cur, next);
  k.setInitialGuess(talvix::MatV(0, 1));
  EXPECT_EQ(cur(0), 0);
  talvix::MatV one(1, 1);
  one(0, 0) = 0.7;
  k.setInitialGuess(one);
  EXPECT_EQ(cur(0), 0.7);
  EXPECT_EQ(next(0), 0.7);
  EXPECT_EQ(jorvak_test::errorOf([&] { k.setInitialGuess(talvix::MatV(2, 1)); }),
            "(ContactKinematicsCircleFrustum::assignContours): size of zeta0 does not match");
  one(0, 0) = NAN;
  EXPECT_FALSE(jorvak_test::errorOf([&] { k.setInitialGuess(one); }).empty());
  EXPECT_EQ(cur(0), 0.7);
}

} // namespace

namespace {

// With the debug stream on, the point over a frustum's flank and a disk against a tilted
// cylinder trace their evaluations.
TEST(DebugTraces, PlaneWithFrustumCasesAndConeSections) {
  talvix::Atom saved;
  std::shared_ptr<bool> active;
  std::shared_ptr<std::ostream> stream;
  saved.getMessageStream(talvix::Atom::Debug, active, stream);
  auto out = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Debug, std::make_shared<bool>(true), out);
  for (const PairCase &c : geometryCases())
    if (c.name == "PointOverFrustumFlank" || c.name == "DiskOutsideTiltedCylinder") PairRun run(c, false);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Debug, active, stream);
  const std::string text = out->str();
  for (const char *line : {"\n\n\n\n\nWrOPoint=", "\nFall 3\nKn=", "\n========================\n",
                           "(ContactKinematicsCircleFrustum:updateg): eF1= ",
                           "(ContactKinematicsCircleFrustum:updateg): c2^T*Wd_SC= ",
                           "(ContactKinematicsCircleFrustum:updateg): c1^T*Contact_Circle= "})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

} // namespace
