// The extrusion pairs (a point or a circle against a curve swept along its binormal), beyond
// the geometry and motion tables: start values, failed searches, xi, and one search for all
// contact points of the circle pair.

#include <cmath>

#include <gtest/gtest.h>

#include "kernel/contact_kinematics/circle_planar_contour.h"
#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contact_kinematics/tests/pair_case_tables.h"
#include "kernel/contours/point.h"
#include "testsupport/error_text.h"

using namespace Jorvak;
using namespace jorvak_test;
using talvix::MatV;

namespace {

const PairCase &caseNamed(const std::string &name) {
  static const std::vector<PairCase> cases = geometryCases();
  for (const PairCase &c : cases)
    if (c.name == name) return c;
  throw std::runtime_error("no case " + name);
}

MatV oneByOne(double v) {
  MatV m(1, 1);
  m(0, 0) = v;
  return m;
}

struct Messages {
  const char *caseName, *size, *failed;
};

const Messages pairs[] = {
    {"PointOverExtrusion", "(ContactKinematicsPointExtrusion::assignContours): size of zeta0 does not match",
     "(ContactKinematicsPointExtrusion:updateg): contact search failed!"},
    {"CircleOnExtrusion", "(ContactKinematicsCircleExtrusion::assignContours): size of zeta0 does not match",
     "(ContactKinematicsCircleExtrusion:updateg): contact search failed!"},
};

// The point pair's fields are open to its users (the flexible-body module sets it up).
TEST(ExtrusionPairs, ThePointPairsFieldsArePublic) {
  for (bool swapped : {false, true}) {
    PairRun run(caseNamed("PointOverExtrusion"), swapped);
    auto *k = dynamic_cast<ContactKinematicsPointExtrusion *>(run.kin.get());
    ASSERT_TRUE(k);
    EXPECT_EQ(k->ipoint, swapped ? 1 : 0);
    EXPECT_EQ(k->iextrusion, swapped ? 0 : 1);
    EXPECT_EQ(static_cast<Contour *>(k->point), run.contour[k->ipoint].get());
    EXPECT_EQ(k->extrusion, run.contour[k->iextrusion].get());
    EXPECT_TRUE(k->func);
  }
}

TEST(ExtrusionPairs, StartValuesAreOneByOneMatrices) {
  for (const Messages &m : pairs) {
    SCOPED_TRACE(m.caseName);
    PairRun run(caseNamed(m.caseName), false);
    EXPECT_EQ(run.kin->getisSize(), 1);
    const double before = run.cur(0);
    run.kin->setInitialGuess(MatV(0, 3)); // no rows: nothing changes
    EXPECT_EQ(run.cur(0), before);
    run.kin->setInitialGuess(oneByOne(1.25));
    EXPECT_EQ(run.cur(0), 1.25);
    for (const MatV &wrong : {MatV(1, 2), MatV(2, 1)})
      EXPECT_EQ(errorOf([&] { run.kin->setInitialGuess(wrong); }), m.size);
    EXPECT_FALSE(errorOf([&] { run.kin->setInitialGuess(oneByOne(NAN)); }).empty());
    EXPECT_EQ(run.cur(0), 1.25);
  }
}

TEST(ExtrusionPairs, FailedSearchesAndNonFiniteStartsAreErrors) {
  for (const Messages &m : pairs) {
    SCOPED_TRACE(m.caseName);
    PairRun run(caseNamed(m.caseName), false);
    // No residue is small enough: the local search cannot converge.
    run.kin->setTolerance(-1);
    EXPECT_EQ(errorOf([&] { run.kin->search(); }), m.failed);
    run.cur(0) = NAN;
    EXPECT_EQ(errorOf([&] { run.kin->search(); }),
              std::string(m.failed) + " The start value of eta is not finite");
  }
}

// xi is the height of the foot of the contact point on the sweep line, the same at every
// evaluation of one configuration (it does not build on the xi of the last one).
TEST(ExtrusionPairs, XiIsTheFootOfTheContactPointAtEveryEvaluation) {
  for (const char *name : {"PointOverExtrusion", "CircleOnExtrusion"}) {
    SCOPED_TRACE(name);
    for (bool swapped : {false, true}) {
      PairRun run(caseNamed(name), swapped);
      const int e = swapped ? 0 : 1;
      for (int k = 0; k < 3; ++k) {
        run.at(0);
        const Jorvak::ContourFrame &E = run.points[0].frame[e];
        EXPECT_NEAR(E.getZeta(false)(1), 1.5, 1e-12);
        EXPECT_NEAR(E.getZeta(false)(0), M_PI / 2, 1e-9);
        EXPECT_NEAR(E.getPosition(false)(1), 1.2, 1e-9);
        EXPECT_NEAR(E.getPosition(false)(2), 1.5, 1e-12);
        // The frame's second tangent is the sweep direction.
        EXPECT_NEAR(E.getOrientation(false)(2, 2), 1, 1e-12);
      }
    }
  }
}

// The circle pair searches once and places every single contact at that point.
TEST(ExtrusionPairs, TheCirclePairServesOneContactPoint) {
  PairCase c = caseNamed("CircleOnExtrusion");
  PairRun run(c, false);
  run.kin->setMaximumNumberOfContacts(2);
  run.kin->calcisSize();
  EXPECT_EQ(run.kin->getisSize(), 1);
  run.kin->setInitialGuess(oneByOne(1.5));
  EXPECT_EQ(errorOf([&] { run.kin->setInitialGuess(MatV(2, 1)); }),
            "(ContactKinematicsCircleExtrusion::assignContours): size of zeta0 does not match");
  run.points = std::vector<TestContactPoint>(2);
  for (auto &p : run.points) p.attach(&run.body[0].frame, &run.body[1].frame);
  run.at(0);
  for (TestContactPoint &p : run.points) {
    EXPECT_NEAR(p.gap, 0.2, 1e-9);
    EXPECT_NEAR(p.frame[1].getZeta(false)(1), 1.5, 1e-12);
  }
}

// With the normal along the third axis of the point's frame the point's first angle has no
// rate: with the point's frame first a clear error; with the extrusion's first the terms hold.
TEST(ExtrusionPairs, PointFrameAlongTheNormal) {
  PairCase c;
  for (const PairCase &d : degenerateCases())
    if (d.name == "PointExtrusionNormalAlongThePointsAxis") c = d;
  c.v0 = vec3(0.4, -0.2, 0.9), c.w0 = vec3(1.1, 0.3, -0.7), c.v1 = vec3(-0.5, 0.6, 0.1), c.w1 = vec3(-0.4, 0.9, 0.5);
  PairRun first(c, false);
  EXPECT_EQ(errorOf([&] { first.kin->updatewb(first.points[0], 0); }),
            "(ContactKinematicsPointExtrusion::updatewb): the normal is along the third axis of the point's frame, "
            "where the angles of the point's normal are singular (make the point the second contour, or turn its "
            "frame)");
  PairRun second(c, true);
  const double delta = 1e-5;
  second.at(delta);
  const talvix::Vec3 gdPlus = second.points[0].relativeVelocity();
  second.at(-delta);
  const talvix::Vec3 gdMinus = second.points[0].relativeVelocity();
  second.at(0);
  const talvix::Vec3 gyro = second.points[0].gyroscopicDifference();
  second.points[0].wb.init(0);
  second.kin->updatewb(second.points[0], 0);
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(second.points[0].wb(j), (gdPlus(j) - gdMinus(j)) / (2 * delta) - gyro(j), 1e-6) << "wb entry " << j;
}

} // namespace
