// Set-up of the shapes: the cuboid's and the room's children, the plate's tests, the
// polynomial frustum's enclosing sphere and Inventor file, the function contours' node checks,
// and the NURBS contours' set-up errors, caches and parameter wrapping.

#include <cmath>
#include <fstream>
#include <sstream>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/contours/tests/shapes_test_util.h"
#include "kernel/core/dynamic_system_solver.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/temp_directory.h"
#include "visualisation/iv_body.h"

using namespace Jorvak;
using namespace contours_test;
using talvix::MatVx3;
using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

namespace {

void initUpTo(Element &e, Element::InitStage last) {
  for (int s = Element::resolveStringRef; s <= last; ++s) e.init(static_cast<Element::InitStage>(s), InitConfigSet());
}

Vec3 axis(const talvix::SqrMat3 &A, int c) { return Vec3({A(0, c), A(1, c), A(2, c)}); }

} // namespace

TEST_F(ShapesTest, CuboidChildren) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  Cuboid c("B", Vec3({1, 2, 3}), &R);
  c.setParent(&m);
  initUpTo(c, Element::preInit);
  ASSERT_EQ(c.getNumberOfElements(), 26u);
  EXPECT_EQ(c.getContour(6)->getName(), "Point7");
  expectNear(c.getContour(6)->evalPosition(Vec2()), add(m.position(), m.turn(Vec3({-0.5, -1, -1.5}))), 1e-14, "Point7");
  auto *face5 = dynamic_cast<Plate *>(c.getContour(12));
  ASSERT_NE(face5, nullptr);
  EXPECT_EQ(face5->getName(), "Face5");
  EXPECT_EQ(face5->getYLength(), 1);
  EXPECT_EQ(face5->getZLength(), 3);
  EXPECT_NEAR(face5->getThickness(), 0.1, 1e-16);
  auto *edge2 = dynamic_cast<Edge *>(c.getContourElement(15));
  ASSERT_NE(edge2, nullptr);
  EXPECT_EQ(edge2->getName(), "Edge2");
  EXPECT_EQ(edge2->getLength(), 3);
  EXPECT_NEAR(edge2->getThickness(), 0.05, 1e-16);
  EXPECT_EQ(c.getContour(3), c.getContourElement(3));
  // Faces point out of the box; edges lie along their frame's y axis on the outward bisector.
  const double s = 1 / std::sqrt(2.0);
  const struct {
    int index;
    Vec3 x, y;
  } axes[] = {{8, Vec3({-1, 0, 0}), Vec3({0, -1, 0})}, {10, Vec3({0, 0, -1}), Vec3({0, 1, 0})},
              {12, Vec3({0, -1, 0}), Vec3({1, 0, 0})}, {14, Vec3({0, s, -s}), Vec3({1, 0, 0})},
              {15, Vec3({s, -s, 0}), Vec3({0, 0, 1})}, {24, Vec3({-s, -s, 0}), Vec3({0, 0, -1})}};
  for (const auto &a : axes) {
    auto *f = static_cast<FixedRelativeFrame *>(c.getContour(a.index)->getFrameOfReference());
    expectNear(axis(f->getRelativeOrientation(), 0), a.x, 1e-15, c.getContour(a.index)->getName() + " x");
    expectNear(axis(f->getRelativeOrientation(), 1), a.y, 1e-15, c.getContour(a.index)->getName() + " y");
  }
  for (unsigned i = 0; i < c.getNumberOfElements(); ++i) EXPECT_FALSE(c.getContour(i)->getPlotFeature(glimra));

  Room room("H", Vec3({2, 3, 4}), &R);
  room.setParent(&m);
  initUpTo(room, Element::preInit);
  ASSERT_EQ(room.getNumberOfElements(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(room.getContour(i)->getName(), "Face_" + std::to_string(i + 1));
    EXPECT_EQ(room.getContour(i)->getFrameOfReference()->getName(), "R");
  }
  // Walls at x = ±1 (l = 2), y = ±2 (d = 4), z = ±1.5 (h = 3), normals inwards.
  auto *wall1 = static_cast<Plate *>(room.getContour(0));
  expectNear(wall1->evalPosition(Vec2()), add(m.position(), m.turn(Vec3({1, 0, 0}))), 1e-14, "wall 1");
  expectNear(wall1->evalWn(Vec2()), m.turn(Vec3({-1, 0, 0})), 1e-14, "wall 1 normal");
  EXPECT_EQ(wall1->getYLength(), 4);
  EXPECT_EQ(wall1->getZLength(), 3);
  expectNear(room.getContour(4)->evalWn(Vec2()), m.turn(Vec3({0, 0, -1})), 1e-14, "wall 5 normal");
}

TEST_F(ShapesTest, PlateTests) {
  Placed m(false);
  Frame R("R");
  R.setParent(&m);
  Plate p("F", 2, 1, &R);
  p.setParent(&m);
  EXPECT_EQ(p.getA()(1), 0);  // corners only from preInit on
  initUpTo(p, Element::preInit);
  EXPECT_EQ(p.getA()(1), 1);
  EXPECT_EQ(p.getC()(2), -0.5);
  R.evalPosition();
  auto world = [&](double x, double y, double z) { return add(m.position(), m.turn(Vec3({x, y, z}))); };
  EXPECT_TRUE(p.PointInPlate(world(0, 1, 0.5)));     // on a corner
  EXPECT_TRUE(p.PointInPlate(world(-7, 0.2, -0.1)));  // far below, over the rectangle
  EXPECT_FALSE(p.PointInPlate(world(0, 1.0001, 0)));
  EXPECT_TRUE(p.Intersect_Circle(0, world(3, 0, 0)));
  EXPECT_TRUE(p.Intersect_Circle(0.5, world(0, 1.5, 0)));   // reaches the edge exactly
  EXPECT_FALSE(p.Intersect_Circle(0.49, world(0, 1.5, 0)));
  const Vec3 q = Plate::Point_closest_toCircle_onLineseg(Vec3({0, 0, 0}), Vec3({2, 0, 0}), Vec3({1.5, 3, 0}));
  expectNear(q, Vec3({1.5, 0, 0}), 0, "closest");
  expectNear(Plate::Point_closest_toCircle_onLineseg(Vec3({1, 1, 1}), Vec3({1, 1, 1}), Vec3()), Vec3({1, 1, 1}), 0,
             "zero-length edge");
}

TEST_F(ShapesTest, PolynomialFrustumSphereAndInventorFile) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  struct Case {
    std::vector<double> p;
    double height, radius;
  };
  for (const Case &k : {Case{{1}, 2, std::sqrt(2.0)}, Case{{1, 0, -1}, 2, std::sqrt(10.0)}, Case{{1, 4, -2}, 2, 3}}) {
    talvix::Vec p(static_cast<int>(k.p.size()));
    for (size_t i = 0; i < k.p.size(); ++i) p(static_cast<int>(i)) = k.p[i];
    PolynomialFrustum f("Y", p);
    f.setFrameOfReference(&R);
    f.setParent(&m);
    f.setHeight(k.height);
    initUpTo(f, Element::preInit);
    EXPECT_NEAR(f.getEnclosingSphereRadius(), k.radius, 1e-15);
  }
  talvix::Vec p(3);
  p(0) = 1;
  p(1) = 4;
  p(2) = -2;
  PolynomialFrustum f("Y[1]", p);
  f.setFrameOfReference(&R);
  f.setParent(&m);
  f.setHeight(2);
  EXPECT_EQ(f.getXPolyMax(), 1);
  expectNear(f.getEnclosingSphereCenter(), add(m.position(), m.turn(Vec3({1, 0, 0}))), 1e-15, "centre");
  ContactPolyfun g(1, &f);
  EXPECT_EQ(g(1), -1);  // f'(1) = 0
  EXPECT_EQ(g(0), 15);
  f.setMeshPoints(0, 0);
  EXPECT_EQ(f.getPolynomialPoints(), 12);
  EXPECT_EQ(f.getCircularPoints(), 25);

  // The file name keeps to the run directory whatever the names hold.
  const std::string name = f.inventorFileName();
  EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"), std::string::npos)
      << name;
  EXPECT_NE(name.find(".Contour_Y_1__.iv"), std::string::npos) << name;
  EXPECT_NE(name[0], '.');
  f.setMeshPoints(1, 4);
  f.createInventorFile();
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  EXPECT_EQ(s.substr(0, 22), "#Inventor V2.1 ascii\n\n");
  EXPECT_NE(s.find("diffuseColor 0.827 0.827 0.827\n  transparency 0\n"), std::string::npos);
  EXPECT_NE(s.find("      0 1 0,\n      0 6.12323e-17 1,\n"), std::string::npos);
  EXPECT_NE(s.find("    coordIndex [\n0, 1, 3-1\n1, 3, 2-1\n    ]"), std::string::npos);
  EXPECT_NE(s.find("    coordIndex [\n4, 5, 7-1\n5, 7, 6-1\n    ]"), std::string::npos);
  EXPECT_NE(s.find("      0, 4, 1-1\n      4, 5, 1-1\n      1, 5, 2-1\n      5, 6, 2-1\n      2, 6, 3-1\n"
                   "      6, 7, 3-1\n      3, 7, 0-1\n      7, 4, 0-1\n"),
            std::string::npos);
  // A file that cannot be written is an error naming it.
  const std::string error = errorOf([&] { f.createInventorFile("no-such-directory/Y.iv"); });
  EXPECT_NE(error.find("(PolynomialFrustum::createInventorFile): cannot write the Inventor file "
                       "'no-such-directory/Y.iv'"),
            std::string::npos)
      << error;
  PolynomialFrustum hidden("..", p);
  const std::string other = hidden.inventorFileName();
  EXPECT_NE(other[0], '.');
  EXPECT_EQ(other.find('/'), std::string::npos);
}

// Drawn in a system: the Inventor body reads the file written beside the visualisation file
// at the plotting stage, in the colour given to the switch, while the file carries the
// frustum's own colour. With the drawing off no file is written and the body is left alone.
TEST_F(ShapesTest, PolynomialFrustumDraws) {
  talvix::Vec p(3);
  p(0) = 1;
  p(1) = 0.5;
  p(2) = -0.25;
  auto *drawn = new PolynomialFrustum("Y", p);
  drawn->setHeight(2);
  drawn->enableGlimra_(Vec3({0.1, 0.2, 0.3}), 0.4, 0, 0);
  EXPECT_EQ(drawn->getPolynomialPoints(), 12);
  EXPECT_EQ(drawn->getCircularPoints(), 25);
  drawn->enableGlimra_(Vec3({0.1, 0.2, 0.3}), 0.4, 5, -1);
  EXPECT_EQ(drawn->getPolynomialPoints(), 5);
  EXPECT_EQ(drawn->getCircularPoints(), 25);
  drawn->enableGlimra_(Vec3({0.1, 0.2, 0.3}), 0.4, 1, 6);
  auto body = std::dynamic_pointer_cast<Glimra::IvBody>(drawn->getGlimraRigidBody());
  auto *off = new PolynomialFrustum("Off", p);
  off->enableGlimra_(Vec3({0, 0, 0}), 0, 1, 4);
  off->setPlotFeature(glimra, false);
  auto offBody = std::dynamic_pointer_cast<Glimra::IvBody>(off->getGlimraRigidBody());
  ASSERT_TRUE(body && offBody);
  EXPECT_EQ(body->getDiffuseColor(), (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(body->getTransparency(), 0.4);
  std::string file, offFile;
  {
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    sys.addContour(drawn);
    sys.addContour(off);
    file = drawn->inventorFileName();
    offFile = off->inventorFileName();
    sys.initialize();
    EXPECT_FALSE(body->getParent().expired());
    EXPECT_TRUE(offBody->getParent().expired());
  }
  EXPECT_EQ(body->getIvFileName(), file);
  EXPECT_TRUE(body->getBoundaryEdges());
  EXPECT_EQ(body->getInitialTranslation(), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(body->getInitialRotation(), (std::vector<double>{0, 0, 0}));
  const std::string text = jorvak_test::readFile(file);
  EXPECT_NE(text.find("diffuseColor 0.827 0.827 0.827\n  transparency 0\n}\n"), std::string::npos);
  // Two rings of six: f(0) = 1, f(2) = 1 + 1 - 1 = 1; zigzag caps of four triangles.
  EXPECT_NE(text.find("      2 1 0,\n      2 0.5 0.866025,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    coordIndex [\n0, 1, 5-1\n1, 5, 2-1\n5, 2, 4-1\n2, 4, 3-1\n    ]"), std::string::npos);
  EXPECT_NE(text.find("    coordIndex [\n6, 7, 11-1\n7, 11, 8-1\n11, 8, 10-1\n8, 10, 9-1\n    ]"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), "}\n\n");
  EXPECT_FALSE(boost::filesystem::exists(offFile));
  EXPECT_TRUE(offBody->getIvFileName().empty());
  EXPECT_FALSE(offBody->getBoundaryEdges());
}

// Fewer than three points on a circle leave both caps without triangles.
TEST_F(ShapesTest, PolynomialFrustumWithoutCaps) {
  talvix::Vec p(1);
  p(0) = 1;
  PolynomialFrustum f("Y", p);
  f.setHeight(1);
  f.setMeshPoints(1, 2);
  f.createInventorFile("Y.iv");
  const std::string text = jorvak_test::readFile("Y.iv");
  const std::string empty = "  IndexedFaceSet\n  {\n    coordIndex [\n    ]\n  }\n\n";
  const std::string::size_type first = text.find(empty);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find(empty, first + 1), std::string::npos);
  EXPECT_NE(text.find("      0, 2, 1-1\n      2, 3, 1-1\n      1, 3, 0-1\n      3, 2, 0-1\n"), std::string::npos)
      << text;
}

// A closed planar contour (a cam) is followed across its last node onto its first, so its ends
// must meet: an ellipse over less than a turn (6 of 2 pi, the ends 0.29 m apart; and a turn
// and a half) is refused at the contour with both ends; over exactly a turn its ends meet but
// for rounding, also far from its frame's origin (centred at 1e4 m), and open it has two ends.
// Before, the open gap was followed past the nodes and the roller sank into the cam.
TEST_F(ShapesTest, ClosedPlanarContourWhoseEndsDoNotMeetIsRefused) {
  class Shifted : public Ellipse {
   public:
    Shifted(double a, double b, double x) : Ellipse(a, b), x0(x) {}
    Vec3 operator()(const double &t) override { return Ellipse::operator()(t) + Vec3({x0, 0, 0}); }
    double x0;
  };
  const struct {
    const char *name;
    double end, centre;
    bool open;
    const char *refused; // null: accepted
  } cases[] = {
      {"short of a turn", 6, 0, false, "but its ends are 0.2905"},
      {"a turn and a half", 3 * M_PI, 0, false, "but its ends are 4 m apart"},
      {"a turn", 2 * M_PI, 0, false, nullptr},
      {"a turn far from the origin", 2 * M_PI, 1e4, false, nullptr},
      {"short of a turn, open", 6, 0, true, nullptr},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    Placed m;
    Frame R("R");
    R.setParent(&m);
    PlanarContour c("Q", &R);
    c.setParent(&m);
    c.setContourFunction(new Shifted(2, 1, k.centre));
    c.setNodes({0, k.end});
    c.setOpen(k.open);
    const std::string error = errorOf([&] { initUpTo(c, Element::preInit); });
    if (!k.refused) {
      EXPECT_EQ(error, "");
      continue;
    }
    EXPECT_NE(error.find("(PlanarContour::init): the contour is closed (open is false)"), std::string::npos) << error;
    EXPECT_NE(error.find(k.refused), std::string::npos) << error;
    EXPECT_NE(error.find("set open to true for a contour with two ends"), std::string::npos) << error;
  }
}

TEST_F(ShapesTest, FunctionContoursCheckTheirNodes) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  PlanarContour c("Q", &R);
  c.setParent(&m);
  c.setContourFunction(new Ellipse(2, 2));
  EXPECT_EQ(c.getContourFunction()->getName(), "Contour");
  EXPECT_EQ(c.getContourFunction()->getParent(), &c);
  c.setNodes({0.5});
  EXPECT_EQ(errorOf([&] { initUpTo(c, Element::preInit); }), "(PlanarContour::init): Size of etaNodes must be greater than 1, not 1.");
  c.setNodes({0, 2 * M_PI}); // closed: its ends meet
  initUpTo(c, Element::preInit);
  EXPECT_FALSE(c.isZetaOutside(Vec2({5, 0})));
  c.setNodes({0, 1});
  c.setOpen(true);
  for (double eta : {-0.001, 1.001}) EXPECT_TRUE(c.isZetaOutside(Vec2({eta, 0})));
  for (double eta : {0.0, 0.5, 1.0}) EXPECT_FALSE(c.isZetaOutside(Vec2({eta, 0})));
  EXPECT_NEAR(c.getCurvature(Vec2({0.3, 0})), 0.5, 1e-15);

  SpatialContour s("W", &R);
  s.setParent(&m);
  s.setContourFunction(new Torus(2, 0.5));
  s.setNodes({0});
  s.setXiNodes({0});
  EXPECT_EQ(errorOf([&] { initUpTo(s, Element::preInit); }), "(SpatialContour::init): Size of etaNodes must be greater than 1, not 1.");
  s.setNodes({0, 1});
  s.setXiNodes({0, 2});
  s.setOpenEta(true);
  initUpTo(s, Element::preInit);
  EXPECT_TRUE(s.isZetaOutside(Vec2({1.5, 5})));
  EXPECT_FALSE(s.isZetaOutside(Vec2({0.5, 5})));
  EXPECT_FALSE(s.isZetaOutside(Vec2({0, 2})));
  EXPECT_EQ(errorOf([&] { s.getCurvature(Vec2()); }), "(SpatialContour::getCurvature): not implemented");

  // The quadrilateral leaves the bounds test and the pairing to the classes derived from it.
  struct Quad : ContourQuad {
    Quad() : ContourQuad("Q4") {}
    bool testInsideBounds(const Vec3 &, const Vec2 &) override { return true; }
    ContactKinematics *findContactPairingWith(const std::type_info &, const std::type_info &) override {
      return nullptr;
    }
  } q;
  EXPECT_EQ(q.getPoints().size(), 4u);
  EXPECT_EQ(q.getPoint(3), nullptr);
  EXPECT_EQ(q.getNPoints(), 4);
  EXPECT_EQ(q.getNZeta(), 2);
  const double w[] = {0.375, 0.125, 0.125, 0.375};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q.computePointWeight(Vec2({0.25, 0.5}), i), w[i]);
  EXPECT_EQ(q.computePointWeight(Vec2({0.25, 0.5}), 4), 0);
  EXPECT_EQ(q.computePointWeight(Vec2({0.25, 0.5}), 1, 0), 0.5);
  EXPECT_EQ(q.computePointWeight(Vec2({0.25, 0.5}), 1, 1), -0.25);
}

namespace {

// n points of a closed curve in the x-y plane.
std::vector<Vec3> ring(int n, int repeat = 0) {
  std::vector<Vec3> p;
  for (int i = 0; i < n + repeat; ++i) {
    const double a = 2 * M_PI * (i % n) / n;
    p.push_back(Vec3({2 * std::cos(a), std::sin(a), 0}));
  }
  return p;
}

} // namespace

// The rows of `points` with weight 1, but w in row `row`.
std::vector<talvix::Vec4> weighted(const std::vector<Vec3> &points, int row, double w) {
  std::vector<talvix::Vec4> rows;
  for (std::size_t i = 0; i < points.size(); ++i)
    rows.push_back(talvix::Vec4({points[i](0), points[i](1), points[i](2), static_cast<int>(i) == row ? w : 1}));
  return rows;
}

// Knots of six control points of degree 3.
const VecV knots6({0, 0, 0, 0, 1. / 3, 2. / 3, 1, 1, 1, 1});

TEST_F(ShapesTest, PlanarNurbsContourSetUpErrors) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  struct Case {
    const char *what;
    std::function<void(PlanarNurbsContour &)> set;
    const char *message;
  };
  const Case cases[] = {
      {"count", [](PlanarNurbsContour &c) { c.setNumberOfControlPoints(5); c.setInterpolation(PlanarNurbsContour::unknown); },
       "(PlanarNurbsContour::init): wrong number of control points"},
      {"method", [](PlanarNurbsContour &c) { c.setInterpolation(PlanarNurbsContour::unknown); },
       "(PlanarNurbsContour::init): interpolation unknown"},
      {"no knots", [](PlanarNurbsContour &) {},
       "(PlanarNurbsContour::init): a knot vector of 0 entries does not fit 6 control points (at least 7 knots are "
       "needed; is 'knotVector' missing?)"},
      {"unsorted knots",
       [](PlanarNurbsContour &c) { c.setKnotVector(VecV({0, 0, 0, 0.7, 0.3, 0.8, 1, 1, 1})); },
       "(PlanarNurbsContour::init): (NurbsCurve): knot vector not sorted: knot 4 (0.3) is smaller than knot 3 (0.7)"},
      {"degree", [](PlanarNurbsContour &c) { c.setInterpolation(PlanarNurbsContour::equallySpaced); c.setDegree(6); },
       "(PlanarNurbsContour::init): the degree 6 needs more than 6 distinct points, 6 given"},
      {"degree 0", [](PlanarNurbsContour &c) { c.setInterpolation(PlanarNurbsContour::chordLength); c.setOpen(true); c.setDegree(0); },
       "(PlanarNurbsContour::init): the degree 0 is too small (at least 1)"},
      {"closed chord degree 1", [](PlanarNurbsContour &c) { c.setInterpolation(PlanarNurbsContour::chordLength); c.setDegree(1); },
       "(PlanarNurbsContour::init): a closed chord-length interpolation needs a degree of at least 2, not 1"},
      // Weights: a rational curve divides by them.
      {"zero weight", [](PlanarNurbsContour &c) { c.setControlPoints(weighted(ring(6), 2, 0)); c.setKnotVector(knots6); },
       "(PlanarNurbsContour::init): the weight of control point 2 must be finite and > 0, not 0"},
      {"negative weight",
       [](PlanarNurbsContour &c) { c.setInterpolation(PlanarNurbsContour::equallySpaced); c.setControlPoints(weighted(ring(6), 5, -0.5)); },
       "(PlanarNurbsContour::init): the weight of control point 5 must be finite and > 0, not -0.5"},
      {"infinite weight", [](PlanarNurbsContour &c) { c.setControlPoints(weighted(ring(6), 0, INFINITY)); c.setKnotVector(knots6); },
       "(PlanarNurbsContour::init): the weight of control point 0 must be finite and > 0, not inf"},
      // A small positive weight is a weight like any other.
      {"small weight", [](PlanarNurbsContour &c) { c.setControlPoints(weighted(ring(6), 2, 1e-300)); c.setKnotVector(knots6); },
       ""},
  };
  for (const Case &k : cases) {
    PlanarNurbsContour c("N", &R);
    c.setParent(&m);
    c.setControlPoints(ring(6));
    c.setNumberOfControlPoints(6);
    k.set(c);
    const std::string e = errorOf([&] { initUpTo(c, Element::preInit); });
    EXPECT_EQ(e.substr(0, e.find('\n')), k.message) << k.what;
  }
}

TEST_F(ShapesTest, PlanarNurbsContourClosedAndCached) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  for (auto method : {PlanarNurbsContour::equallySpaced, PlanarNurbsContour::chordLength}) {
    PlanarNurbsContour c("N", &R);
    c.setParent(&m);
    // Equally spaced takes the distinct points, chord length the points with the deg repeated.
    c.setControlPoints(ring(7, method == PlanarNurbsContour::chordLength ? 3 : 0));
    c.setNumberOfControlPoints(method == PlanarNurbsContour::chordLength ? 10 : 7);
    c.setInterpolation(method);
    c.setDegree(3);
    initUpTo(c, Element::preInit);
    // The search grid: the range, first and last, and the borders of the knot spans between.
    const std::vector<double> &nodes = c.getEtaNodes();
    const VecV &U = c.getCurve().getKnotVector();
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes.front(), U(3));
    EXPECT_EQ(nodes.back(), U(U.size() - 4));
    for (std::size_t k = 1; k < nodes.size(); ++k) EXPECT_LT(nodes[k - 1], nodes[k]);
    const double L = nodes.back() - nodes[0];
    for (double eta : {0.1, 0.45, 0.9}) {
      const double e = nodes[0] + eta * L;
      const Vec3 here = c.evalKrPS(Vec2({e, 0}));
      expectNear(c.evalKrPS(Vec2({e + L, 0})), here, 1e-12, "period");
      EXPECT_EQ(c.getHessianZeta(), e + L);  // the parameter as asked, not wrapped
      expectNear(c.evalKrPS(Vec2({e - 2 * L, 0})), c.evalKrPS(Vec2({e, 0})), 1e-12, "period back");
      EXPECT_FALSE(c.isZetaOutside(Vec2({e + 10 * L, 0})));
    }
    // Passes through its points (the weights stay 1, so the first three columns are the point).
    const Vec3 p0 = c.evalKrPS(Vec2({nodes[0], 0}));
    expectNear(p0, Vec3({2, 0, 0}), 1e-12, "first point");
    const Vec3 n = c.evalKn(Vec2({nodes[0] + 0.3 * L, 0})), u = c.evalKu(Vec2({nodes[0] + 0.3 * L, 0}));
    EXPECT_NEAR(n(0) * u(0) + n(1) * u(1), 0, 1e-15);
    EXPECT_EQ(n(2), 0);
    EXPECT_EQ(errorOf([&] { c.getCurvature(Vec2()); }), "(PlanarNurbsContour::getCurvature): not implemented");
  }
  // One evaluation serves position, tangent and its derivative at one parameter.
  PlanarNurbsContour c("N", &R);
  c.setParent(&m);
  c.setControlPoints(ring(7));
  c.setNumberOfControlPoints(7);
  c.setInterpolation(PlanarNurbsContour::equallySpaced);
  c.setOpen(true);
  initUpTo(c, Element::preInit);
  EXPECT_TRUE(c.isZetaOutside(Vec2({1 + 1e-9, 0})));
  EXPECT_FALSE(c.isZetaOutside(Vec2({1, 0})));
  if (jorvak_test::allocationsCounted()) {
    c.evalKs(Vec2({0.3, 0}));
    double sum = 0;
    const long n = jorvak_test::allocationsOf([&] {
      for (double eta = 0; eta <= 1; eta += 0.05)
        sum += c.evalKrPS(Vec2({eta, 0}))(0) + c.evalKs(Vec2({eta, 0}))(1) + c.evalParDer1Ks(Vec2({eta, 0}))(0);
    });
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(std::isfinite(sum));
  }
}

namespace {

// A torus of 8 × 7 points (eta around the axis, xi around the tube), interpolated closed along
// eta and open along xi.
void torus(SpatialNurbsContour &c, Element &m, int nEta = 8, int nXi = 7) {
  c.setParent(&m);
  MatVx3 P(nEta * nXi);
  for (int j = 0; j < nXi; ++j)
    for (int i = 0; i < nEta; ++i) {
      const Vec3 r = Torus::r(2, 0.5, Vec2({2 * M_PI * i / nEta, 2 * M_PI * j / nXi}));
      for (int k = 0; k < 3; ++k) P(i + j * nEta, k) = r(k);
    }
  c.setControlPoints(P);
  c.setNumberOfEtaControlPoints(nEta);
  c.setNumberOfXiControlPoints(nXi);
  c.setInterpolation(PlanarNurbsContour::equallySpaced);
  c.setEtaDegree(3);
  c.setXiDegree(3);
}

} // namespace

TEST_F(ShapesTest, SpatialNurbsContourWrapping) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  SpatialNurbsContour c("T", &R);
  torus(c, m);
  initUpTo(c, Element::preInit);
  EXPECT_NEAR(c.getEtaNodes().front(), 0, 1e-15);
  EXPECT_NEAR(c.getEtaNodes().back(), 1, 1e-15);
  EXPECT_EQ(c.getXiNodes().front(), 0);
  EXPECT_EQ(c.getXiNodes().back(), 1);
  // Both closed: xi runs forth over [b, c] and back with eta turned by half a period; at
  // xi = c the point stays at the end c instead of jumping to b.
  const struct {
    double eta, xi, u, v;
  } table[] = {{0.3, 0.5, 0.3, 0.5},  {0.3, 1.0, 0.3, 1.0},  {0.3, 1.2, 0.8, 0.8}, {0.3, -0.2, 0.8, 0.2},
               {0.9, 1.5, 0.4, 0.5},  {0.3, 2.0, 0.3, 0.0},  {1.3, 0.5, 0.3, 0.5}, {0.3, 3.0, 0.3, 1.0},
               {-0.2, 0.0, 0.8, 0.0}, {0.6, -1.0, 0.6, 1.0}, {0.6, -1.5, 0.6, 0.5}, {0.6, -0.5, 0.1, 0.5}};
  for (const auto &t : table) {
    const Vec2 uv = c.surfaceParameters(Vec2({t.eta, t.xi}));
    EXPECT_NEAR(uv(0), t.u, 1e-14) << t.eta << ", " << t.xi;
    EXPECT_NEAR(uv(1), t.v, 1e-14) << t.eta << ", " << t.xi;
    const talvix::HPoint<3> S = c.getSurface()(uv(0), uv(1));
    expectNear(c.evalKrPS(Vec2({t.eta, t.xi})), Vec3({S(0), S(1), S(2)}), 1e-15, "point");
  }
  // Just below and at the end c the surface point moves on continuously.
  expectNear(c.evalKrPS(Vec2({0.3, 1 - 1e-10})), c.evalKrPS(Vec2({0.3, 1})), 1e-8, "at the end c");
  for (double xi : {-5.0, 0.5, 7.0}) EXPECT_FALSE(c.isZetaOutside(Vec2({9, xi})));

  // Closed eta, open xi: eta wraps, xi is used as it is, only xi can be outside.
  SpatialNurbsContour o("O", &R);
  torus(o, m);
  o.setOpenXi(true);
  initUpTo(o, Element::preInit);
  const Vec2 uv = o.surfaceParameters(Vec2({1.25, 0.75}));
  EXPECT_NEAR(uv(0), 0.25, 1e-15);
  EXPECT_EQ(uv(1), 0.75);
  EXPECT_TRUE(o.isZetaOutside(Vec2({0.5, 1.01})));
  EXPECT_FALSE(o.isZetaOutside(Vec2({7, 0.5})));
  // A grid interpolated closed along eta: eta + 1 is the same point.
  expectNear(o.evalKrPS(Vec2({1.3, 0.4})), o.evalKrPS(Vec2({0.3, 0.4})), 1e-12, "period");
  expectNear(o.evalParDer1Kt(Vec2({0.3, 0.4})), o.evalParDer2Ks(Vec2({0.3, 0.4})), 0, "mixed");
  EXPECT_EQ(errorOf([&] { o.getCurvature(Vec2()); }), "(SpatialNurbsContour::getCurvature): not implemented");
}

TEST_F(ShapesTest, SpatialNurbsContourSetUpErrors) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  struct Case {
    const char *what;
    std::function<void(SpatialNurbsContour &)> set;
    const char *message;
  };
  const Case cases[] = {
      {"count", [](SpatialNurbsContour &c) { c.setNumberOfXiControlPoints(6); },
       "(SpatialNurbsContour::init): wrong number of control points"},
      {"method", [](SpatialNurbsContour &c) { c.setInterpolation(PlanarNurbsContour::unknown); },
       "(SpatialNurbsContour::init): interpolation unknown"},
      // Counts whose product still matches the rows of the net.
      {"negative counts",
       [](SpatialNurbsContour &c) {
         c.setNumberOfEtaControlPoints(-8);
         c.setNumberOfXiControlPoints(-7);
       },
       "(SpatialNurbsContour::init): numberOfEtaControlPoints must be ≥ 1, not -8"},
      {"no xi points",
       [](SpatialNurbsContour &c) {
         c.setControlPoints(MatVx3(0));
         c.setNumberOfXiControlPoints(0);
       },
       "(SpatialNurbsContour::init): numberOfXiControlPoints must be ≥ 1, not 0"},
      {"open eta, closed xi", [](SpatialNurbsContour &c) { c.setOpenEta(true); },
       "(SpatialNurbsContour::init): contour with open eta and closed xi not allowed"},
      {"eta degree", [](SpatialNurbsContour &c) { c.setEtaDegree(8); },
       "(SpatialNurbsContour::init): the eta degree 8 needs more than 8 distinct points, 8 given"},
      {"xi degree", [](SpatialNurbsContour &c) { c.setXiDegree(7); },
       "(SpatialNurbsContour::init): the xi degree 7 needs more than 7 distinct points, 7 given"},
      {"no xi knots",
       [](SpatialNurbsContour &c) {
         c.setInterpolation(PlanarNurbsContour::none);
         c.setEtaKnotVector(VecV({0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1}));
       },
       "(SpatialNurbsContour::init): a xi knot vector of 0 entries does not fit 7 control points (at least 8 knots "
       "are needed; is 'xiKnotVector' missing?)"},
  };
  for (const Case &k : cases) {
    SpatialNurbsContour c("T", &R);
    torus(c, m);
    k.set(c);
    const std::string e = errorOf([&] { initUpTo(c, Element::preInit); });
    EXPECT_EQ(e.substr(0, e.find('\n')), k.message) << k.what;
  }
}

// A cuboid held by the system: its children's plot groups sit directly in the cuboid's own
// group (read back with h5py), every child of the compound has its drawing switched off.
TEST_F(ShapesTest, CuboidPlotGroups) {
  {
    DynamicSystemSolver sys("TS");
    sys.setPlotFeature(glimra, false);
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    auto *b = new Cuboid("B", Vec3({1, 2, 3}));
    b->setPlotFeature(glimra, true);
    // Contours plot no columns: a feature asks for their groups.
    b->setPlotFeature(position, true);
    b->setPlotFeatureForChildren(position, true);
    sys.addContour(b);
    sys.initialize();
    sys.plot();
    for (unsigned i = 0; i < b->getNumberOfElements(); ++i) EXPECT_FALSE(b->getContour(i)->getPlotFeature(glimra));
    expectNear(b->getContour(6)->evalPosition(Vec2()), Vec3({-0.5, -1, -1.5}), 0, "Point7 on frame I");
  }
  std::ofstream("check.py") << R"py(
import h5py
def text(x):
    return x.decode() if isinstance(x, bytes) else x
f = h5py.File("TS.jvkh5", "r")
everything = []
f.visit(everything.append)
assert "contours/B" in f, everything
B = f["contours/B"]
assert text(B.attrs["Description"]) == "Object of class: Jorvak::Cuboid", dict(B.attrs)
names = sorted(B.keys())
expected = sorted(["Point%d" % i for i in range(1, 9)] + ["Face%d" % i for i in range(1, 7)] +
                  ["Edge%d" % i for i in range(1, 13)])
assert names == expected, names
assert text(B["Face5"].attrs["Description"]) == "Object of class: Jorvak::Plate"
assert "data" not in B["Point7"], list(B["Point7"].keys())
)py";
  EXPECT_EQ(std::system("/usr/bin/python3 check.py"), 0);
}
