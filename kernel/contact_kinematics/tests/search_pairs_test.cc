// The searching pairs (point on a planar contour, point on a surface) and the polar contour
// function: start values, failed searches, warm starts.

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contact_kinematics/point_spatial_contour.h"
#include "kernel/contact_kinematics/polar_contour_function.h"
#include "kernel/contact_kinematics/tests/pair_case_tables.h"
#include "kernel/contact_kinematics/tests/pair_cases.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/functions/constant_function.h"
#include "kernel/functions/sinusoidal_function.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"

using namespace Jorvak;
using namespace jorvak_test;
using talvix::MatV;
using talvix::Vec3;

namespace {

TEST(PolarContourFunction, ValueAndDerivativesOfAConstantRadius) {
  PolarContourFunction f;
  f.setRadiusFunction(new ConstantFunction<double(double)>(2));
  EXPECT_EQ(f.getRadiusFunction()->getName(), "r");
  const Vec3 r = f(M_PI / 2), d = f.parDer(M_PI / 2), dd = f.parDerDirDer(1, M_PI / 2);
  const double expected[3][3] = {{0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r(i), expected[0][i], 1e-15);
    EXPECT_NEAR(d(i), expected[1][i], 1e-15);
    EXPECT_NEAR(dd(i), expected[2][i], 1e-15);
  }
  EXPECT_EQ(f.parDerDirDer(3, 0.4)(2), 0);
}

TEST(PolarContourFunction, DerivativesAgainstDifferences) {
  PolarContourFunction f;
  f.setRadiusFunction(new SinusoidalFunction<double(double)>(0.3, 0.7, 0.2, 1.1));
  const double phi = 0.9, h = 1e-5;
  const Vec3 d = f.parDer(phi), dd = f.parDerDirDer(1, phi);
  const Vec3 dp = f(phi + h), dm = f(phi - h), ddp = f.parDer(phi + h), ddm = f.parDer(phi - h);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(d(i), (dp(i) - dm(i)) / (2 * h), 1e-8);
    EXPECT_NEAR(dd(i), (ddp(i) - ddm(i)) / (2 * h), 1e-8);
  }
}

TEST(PolarContourFunction, WithoutRadiusFunctionAClearError) {
  PolarContourFunction f;
  EXPECT_EQ(errorOf([&] { f(0.1); }), "(PolarContourFunction): no radius function is set");
}

// The planar contour case of the pair tables, run by hand.
const PairCase &planarCase() {
  static const std::vector<PairCase> cases = motionCases();
  for (const PairCase &c : cases)
    if (c.name == "PointPolarPlanarContour") return c;
  throw std::runtime_error("no planar contour case");
}

TEST(PointPlanarContour, StartValues) {
  PairRun run(planarCase(), false);
  run.kin->setInitialGuess(MatV()); // no rows: nothing changes
  MatV one(1, 1);
  one(0, 0) = 0.25;
  run.kin->setInitialGuess(one);
  EXPECT_EQ(run.cur(0), 0.25);
  EXPECT_EQ(errorOf([&] { run.kin->setInitialGuess(MatV(1, 2)); }),
            "(ContactKinematicsPointPlanarContour::assignContours): size of zeta0 does not match");
  one(0, 0) = NAN;
  EXPECT_EQ(errorOf([&] { run.kin->setInitialGuess(one); }),
            "(ContactKinematicsPointPlanarContour::setInitialGuess): the initial guess of eta is not finite");
  EXPECT_EQ(run.cur(0), 0.25);
}

TEST(PointPlanarContour, AFailedLocalSearchIsAnErrorAndANonFiniteStartIsRefused) {
  PairRun run(planarCase(), false);
  run.cur(0) = NAN;
  EXPECT_EQ(
      errorOf([&] { run.kin->search(); }),
      "(ContactKinematicsPointPlanarContour:updateg): contact search failed! The start value of eta is not finite");
}

// A point 2 from the centre of a circle of radius 1, its contact point at eta 0: a local search
// that converges to the far side (eta pi, 3 from the point, farther than the curve point it
// started from) searches the whole contour and finds the contact point again; one that
// converges to a nearer point keeps it after a few evaluations.
TEST(PointPlanarContour, ALocalSearchThatLandsFartherSearchesTheWholeContour) {
  const std::vector<PairCase> cases = geometryCases();
  const auto circle = std::find_if(cases.begin(), cases.end(),
                                   [](const PairCase &c) { return c.name == "PointCircularPlanarContour"; });
  ASSERT_NE(circle, cases.end());
  PairRun run(*circle, false);
  auto *k = dynamic_cast<ContactKinematicsPointPlanarContour *>(run.kin.get());
  ASSERT_TRUE(k);
  const double tau = 2 * M_PI;
  const auto wrapped = [&](double eta) { return eta - tau * std::round(eta / tau); };
  ASSERT_NEAR(wrapped(run.cur(0)), 0, 1e-9);
  struct {
    double start;
    bool whole; // the whole contour searched
  } starts[] = {{2.9, true}, {-3.0, true}, {0.3, false}, {-0.9, false}};
  for (const auto &s : starts) {
    SCOPED_TRACE(s.start);
    run.cur(0) = s.start;
    k->getRootFunction()->resetNumberOfEvaluations();
    run.kin->search();
    EXPECT_NEAR(wrapped(run.next(0)), 0, 1e-9) << run.next(0);
    const int evaluations = k->getRootFunction()->getNumberOfEvaluations();
    if (s.whole)
      EXPECT_GT(evaluations, 16);
    else
      EXPECT_LT(evaluations, 10);
  }
}

std::unique_ptr<RigidContour> pointOn(Frame *R) {
  auto c = std::make_unique<Point>("P");
  c->setFrameOfReference(R);
  return c;
}

// An open arc of radius 2 for eta in [0, 1] (the default thickness 0.01), its end at (2, 0, 0)
// with the outward normal (1, 0, 0): past the end's normal line (y < 0) the contour is the
// rounded edge, a half disk of radius 0.005 about (1.995, 0, 0). The gap runs on across the
// normal line, is the distance to the disk past it (a point far below beside the end is apart,
// not caught), and the contour's normal points from the disk's centre to the point; the
// contact point is the end.
TEST(PointPlanarContour, PastTheEndOfAnOpenContourItsRoundedEdge) {
  const ContourMaker arc = [](Frame *R) {
    auto c = std::make_unique<PlanarContour>("C");
    c->setFrameOfReference(R);
    auto *f = new PolarContourFunction;
    f->setRadiusFunction(new ConstantFunction<double(double)>(2));
    c->setContourFunction(f);
    c->setNodes({0, 0.5, 1});
    c->setOpen(true);
    return std::unique_ptr<RigidContour>(std::move(c));
  };
  const struct {
    const char *what;
    double x, y, g;
  } cases[] = {
      {"short of the end's normal line, 0.1 mm deep", 2 - 1e-4, 1e-9, -1e-4},
      {"just past it, as deep", 2 - 1e-4, -1e-9, -1e-4},
      {"past it, above the edge", 2.001, -0.003, std::hypot(0.006, 0.003) - 0.005},
      {"far past it, below: apart", 1.998, -0.02, std::hypot(0.003, 0.02) - 0.005},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    PairCase c;
    c.name = k.what;
    c.make0 = pointOn;
    c.make1 = arc;
    c.r0 = Vec3({k.x, k.y, 0});
    PairRun run(c, false);
    EXPECT_NEAR(run.points[0].gap, k.g, 1e-9);
    if (k.y > 0) continue;
    EXPECT_EQ(run.next(0), 0);
    const talvix::SqrMat3 &A = run.points[0].frame[1].getOrientation(false);
    const Vec3 d({k.x - 1.995, k.y, 0});
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(A(i, 0), d(i) / std::hypot(d(0), d(1)), 1e-9) << i;
    const Vec3 &end = run.points[0].frame[1].getPosition(false);
    EXPECT_NEAR(end(0), 2, 1e-12);
    EXPECT_NEAR(end(1), 0, 1e-12);
  }
}

// The upper half of a circle of radius 0.5 as an open rational NURBS of degree 2 (eta 0 at
// (0.5, 0), 0.5 at the top), a point beside it near its end at eta 0 (as the stages of a large
// step put a falling point): from the last contact point near the top the Newton steps leave
// the knot range, and from the middle of the end's knot interval they do too; the whole-curve
// search finds the nearest curve point within that interval.
TEST(PointPlanarContour, AWholeCurveSearchFindsARootNearAnOpenEndThatNewtonStepsLeave) {
  const ContourMaker arc = [](Frame *R) {
    auto c = std::make_unique<PlanarNurbsContour>("C");
    c->setFrameOfReference(R);
    const double w = 1 / std::sqrt(2.);
    c->setControlPoints(std::vector<talvix::Vec4>{talvix::Vec4({0.5, 0, 0, 1}), talvix::Vec4({0.5, 0.5, 0, w}),
                                                  talvix::Vec4({0, 0.5, 0, 1}), talvix::Vec4({-0.5, 0.5, 0, w}),
                                                  talvix::Vec4({-0.5, 0, 0, 1})});
    c->setNumberOfControlPoints(5);
    c->setKnotVector(talvix::VecV({0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    c->setDegree(2);
    c->setOpen(true);
    c->init(Element::preInit, InitConfigSet());
    return std::unique_ptr<RigidContour>(std::move(c));
  };
  PairCase c;
  c.name = "point beside a NURBS arc's end";
  c.make0 = pointOn;
  c.make1 = arc;
  c.r0 = Vec3({0.3, 1, 0});
  PairRun run(c, false);
  run.body[0].r0 = Vec3({0.3, 0.008, 0});
  run.body[0].at(0);
  run.contour[0]->resetUpToDate();
  run.contour[1]->resetUpToDate();
  run.kin->search();
  const Vec3 foot = run.contour[1]->evalPosition(talvix::Vec2({run.next(0), 0}));
  const double d = std::hypot(0.3, 0.008);
  EXPECT_NEAR(foot(0), 0.5 * 0.3 / d, 1e-9);
  EXPECT_NEAR(foot(1), 0.5 * 0.008 / d, 1e-9);
}

TEST(PointPlanarContour, WarmStartedSearchesTakeAtMostThreeNewtonSteps) {
  PairRun run(planarCase(), false);
  auto *k = dynamic_cast<ContactKinematicsPointPlanarContour *>(run.kin.get());
  ASSERT_TRUE(k);
  for (int step = 1; step <= 200; ++step) {
    run.at(1e-3 * step);
    EXPECT_LE(k->getNumberOfNewtonSteps(), 3) << "step " << step;
  }
  // The sweeps allocate nothing once warmed up.
  if (allocationsCounted()) {
    EXPECT_EQ(allocationsOf([&] { run.at(0.3); }), 0);
  }
}

} // namespace

namespace {

// The root function of the point and a contour interpolation is never defined: calling it is
// an error; the vector from the point to a contour point is at hand.
TEST(PointContourInterpolation, TheRootFunctionIsAnErrorAndTheLineFromThePointIsAtHand) {
  UniformBody a, b;
  a.r0 = vec3(1, 2, 3);
  b.r0 = vec3(0, 0, 1);
  a.at(0);
  b.at(0);
  Point p("P", &a.frame);
  Plane plane("L", &b.frame);
  FuncPairPointContourInterpolation f(&p, &plane);
  EXPECT_EQ(errorOf([&] { f(talvix::Vec2()); }),
            "Check the codel here which does not compile but was not used till now!!!");
  const Vec3 d = f.evalWrD(talvix::Vec2({0.5, -1}));
  const double expected[3] = {-1, -1.5, -3};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d(i), expected[i], 1e-15);
}

} // namespace
