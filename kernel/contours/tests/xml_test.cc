// The shapes read from XML through the object factory: their settings, the defaults of
// what is left out, and the located errors of texts that do not convert.

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "kernel/contours/circle.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/disk.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"
#include "kernel/contours/tests/shapes_test_util.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/functions/symbolic_function.h"
#include "kernel/core/object_factory.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/extrusion.h"
#include "visualisation/frustum.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/object_factory.h"
#include "visualisation/point_set.h"
#include "visualisation/sphere.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/polygon_point.h"

using namespace Jorvak;
using namespace contours_test;
using talvix::Vec2;
using talvix::Vec3;

namespace {

using XmlTest = XmlShapesTest;

// Steps through the stages by their integer values, from resolveStringRef up to and including
// last. This relies on the enumerators being consecutive and in running order. The element must
// already have its parent and frame of reference if a stage asks for them.
void initUpTo(Element &e, Element::InitStage last) {
  for (int s = Element::resolveStringRef; s <= last; ++s) e.init(static_cast<Element::InitStage>(s), InitConfigSet());
}

} // namespace

// The values are compared exactly: the text of a number converts to the same double as the literal
// in the code.
TEST_F(XmlTest, SimpleShapes) {
  auto s = read<Sphere>("<j:Sphere name='S'><j:thickness>0.2</j:thickness><j:radius>2.5</j:radius></j:Sphere>");
  EXPECT_EQ(s->getName(), "S");
  EXPECT_EQ(s->getRadius(), 2.5);
  EXPECT_EQ(s->getThickness(), 0.2);
  // A circle with solid 0 is a hollow one, touched from inside, and its sign turns to -1. Leaving
  // the element out gives a solid circle, as the second reading shows.
  auto c = read<Circle>("<j:Circle name='C'><j:radius>2</j:radius><j:solid>0</j:solid></j:Circle>");
  EXPECT_EQ(c->getRadius(), 2);
  EXPECT_FALSE(c->getSolid());
  EXPECT_EQ(c->getSign(), -1);
  EXPECT_TRUE(read<Circle>("<j:Circle name='C'><j:radius>2</j:radius></j:Circle>")->getSolid());
  auto z = read<Cylinder>("<j:Cylinder name='Z'><j:radius>1</j:radius><j:height>3</j:height><j:solid>0</j:solid></j:Cylinder>");
  EXPECT_EQ(z->getHeight(), 3);
  EXPECT_FALSE(z->getSolid());
  EXPECT_EQ(read<LineSegment>("<j:LineSegment name='L'><j:length>4</j:length></j:LineSegment>")->getLength(), 4);
  EXPECT_NE(read<Point>("<j:Point name='P'/>"), nullptr);
  EXPECT_NE(read<Line>("<j:Line name='L'/>"), nullptr);
  EXPECT_NE(read<Plane>("<j:Plane name='E'/>"), nullptr);
  auto b = read<Cuboid>("<j:Cuboid name='B'><j:length>[1;2;3]</j:length></j:Cuboid>");
  EXPECT_EQ(b->getLength()(2), 3);
  // An edge without a length gets 1.
  EXPECT_EQ(read<Edge>("<j:Edge name='E'/>")->getLength(), 1.0);
  // The radii come back as one vector, base first and top second. The empty solid element here
  // counts as set.
  auto f = read<Frustum>(
      "<j:Frustum name='F'><j:baseRadius>0.2</j:baseRadius><j:topRadius>0.1</j:topRadius><j:height>0.5</j:height>"
      "<j:solid/></j:Frustum>");
  EXPECT_EQ(f->getRadii()(0), 0.2);
  EXPECT_EQ(f->getRadii()(1), 0.1);
  EXPECT_EQ(f->getHeight(), 0.5);
  EXPECT_TRUE(f->getOutCont());
  // Leaving solid out gives false for a frustum, whereas a circle without it is solid. The
  // defaults differ by shape, so neither can be taken over from the other.
  EXPECT_FALSE(read<Frustum>("<j:Frustum name='F'><j:baseRadius>0.2</j:baseRadius><j:topRadius>0.1</j:topRadius>"
                             "<j:height>0.5</j:height></j:Frustum>")
                   ->getOutCont());
  auto w = read<PlaneWithFrustum>(
      "<j:PlaneWithFrustum name='W'><j:baseRadius>0.3</j:baseRadius><j:topRadius>0.1</j:topRadius>"
      "<j:height>0.2</j:height><j:roundingRadius>0.01</j:roundingRadius></j:PlaneWithFrustum>");
  EXPECT_EQ(w->getFrustumRadiusOnPlane(), 0.3);
  EXPECT_EQ(w->getFrustumRadiusOnTop(), 0.1);
  EXPECT_EQ(w->getFrustumHeight(), 0.2);
  EXPECT_EQ(w->getRoundingRadius(), 0.01);
  // The inner radius is optional and becomes 0, a full disk.
  auto d = read<Disk>("<j:Disk name='D'><j:outerRadius>0.5</j:outerRadius><j:width>0.1</j:width></j:Disk>");
  EXPECT_EQ(d->getOuterRadius(), 0.5);
  EXPECT_EQ(d->getInnerRadius(), 0);
  EXPECT_EQ(d->getWidth(), 0.1);
}

// The rows cover three kinds of failure: a text that does not convert, a required element that is
// absent, and a value that converts but has the wrong shape, such as two entries for a cuboid's
// three lengths.
TEST_F(XmlTest, BadTextsAreLocated) {
  struct Case {
    const char *xml, *part;
  };
  // Where the conversion's own wording is of no interest, the row asks just for the location
  // prefix. The rows for absent elements name both the element and its parent. The one-row matrix
  // [1,0,0] has valid columns, so that row fails on its empty interpolation text.
  for (const Case &k : {Case{"<j:Sphere name='S'><j:radius>abc</j:radius></j:Sphere>", "model.xml:1: "},
                        Case{"<j:Sphere name='S'/>", "The required element 'radius' is missing in 'Sphere'."},
                        Case{"<j:Cuboid name='B'><j:length>[1;2]</j:length></j:Cuboid>", "model.xml:1: "},
                        Case{"<j:Disk name='D'><j:width>0.1</j:width></j:Disk>",
                             "The required element 'outerRadius' is missing in 'Disk'."},
                        Case{"<j:Disk name='D'><j:outerRadius>1</j:outerRadius><j:width>0.1</j:width>"
                             "<j:innerRadius>x</j:innerRadius></j:Disk>",
                             "model.xml:1: "},
                        Case{"<j:PlanarContour name='Q'><j:nodes>[0;1]</j:nodes></j:PlanarContour>",
                             "The required element 'contourFunction' is missing in 'PlanarContour'."},
                        Case{"<j:PlanarNurbsContour name='N'><j:interpolation></j:interpolation>"
                             "<j:controlPoints>[1,0,0]</j:controlPoints></j:PlanarNurbsContour>",
                             "A quoted string is expected here, not ''."},
                        Case{"<j:PlanarNurbsContour name='N'><j:interpolation>\"equallySpaced\"</j:interpolation>"
                             "<j:controlPoints>[1,0;2,0]</j:controlPoints></j:PlanarNurbsContour>",
                             "Control points of three (x, y, z) or four (x, y, z, weight) columns are expected, not 2."}}) {
    // Reads through the common base class, so one loop serves all the shapes.
    const std::string e = readError(k.xml);
    EXPECT_NE(e.find(k.part), std::string::npos) << k.xml << "\n" << e;
  }
}

// Four contours go through reading and initialisation: interpolated points, an interpolation name
// without quotes, a rational curve given by control points and knots, and a surface patch. The
// curve and the patch are built from the read settings during initialisation, so each is
// initialised before it is evaluated.
TEST_F(XmlTest, NurbsContours) {
  // The frame is shifted to (1, -2, 0.5) and turned. The points expected below are in the
  // contour's own coordinates and show none of that, so a result that mixed in the placement would
  // fail.
  Placed m;
  Frame R("R");
  R.setParent(&m);
  auto n = read<PlanarNurbsContour>(
      "<j:PlanarNurbsContour name='N'><j:interpolation>\"chordLength\"</j:interpolation>"
      "<j:controlPoints>[0,0,0;1,1,0;2,0,0;3,1,0;4,0,0]</j:controlPoints>"
      "<j:numberOfControlPoints>5</j:numberOfControlPoints><j:degree>2</j:degree><j:open>1</j:open>"
      "</j:PlanarNurbsContour>");
  n->setFrameOfReference(&R);
  n->setParent(&m);
  initUpTo(*n, Element::preInit);
  // An open curve ends on its last interpolated point: eta = 1 gives (4, 0, 0), the fifth row. The
  // second coordinate plays no part in a planar contour's position.
  expectNear(n->evalKrPS(Vec2({1, 0})), Vec3({4, 0, 0}), 1e-14, "end point");
  EXPECT_EQ(n->getCurve().getDegree(), 2);

  // Without quotes the text loses its first and last letters and is not recognised.
  auto u = read<PlanarNurbsContour>(
      "<j:PlanarNurbsContour name='N'><j:interpolation>chordLength</j:interpolation>"
      "<j:controlPoints>[0,0,0;1,1,0;2,0,0]</j:controlPoints><j:numberOfControlPoints>3</j:numberOfControlPoints>"
      "</j:PlanarNurbsContour>");
  u->setFrameOfReference(&R);
  u->setParent(&m);
  // The reader accepts the text, so the error is caught around the initialisation and not around
  // read.
  const std::string e = errorOf([&] { initUpTo(*u, Element::preInit); });
  // The text after the first line break is cut off, because the location that follows is not part
  // of what is compared.
  EXPECT_EQ(e.substr(0, e.find('\n')), "(PlanarNurbsContour::init): interpolation unknown");

  // Control points and knots given: the degree follows from the knots; four columns keep the weights.
  auto g = read<PlanarNurbsContour>(
      "<j:PlanarNurbsContour name='G'><j:interpolation>\"none\"</j:interpolation>"
      "<j:controlPoints>[0,0,0,1;1,2,0,2;2,0,0,1]</j:controlPoints><j:numberOfControlPoints>3</j:numberOfControlPoints>"
      "<j:knotVector>[0;0;0;1;1;1]</j:knotVector><j:degree>7</j:degree><j:open>1</j:open></j:PlanarNurbsContour>");
  g->setFrameOfReference(&R);
  g->setParent(&m);
  initUpTo(*g, Element::preInit);
  // Six knots and three control points give the degree 6 - 3 - 1 = 2, so the 7 in the text has no
  // effect.
  EXPECT_EQ(g->getCurve().getDegree(), 2);
  // Row 1 is the middle control point, column 3 its weight.
  EXPECT_EQ(g->getCurve().getControlPoints()(1, 3), 2);
  // The rows are x, y, z and the weight: the curve holds (w x, w y, w z, w) and is the rational
  // one, (0.25 (0, 0) + 0.5 (2, 4) + 0.25 (2, 0)) / (0.25 + 0.5 · 2 + 0.25) = (1, 4/3) at the middle.
  EXPECT_EQ(g->getCurve().getControlPoints()(1, 1), 4);
  expectNear(g->evalKrPS(Vec2({0.5, 0})), Vec3({1, 4. / 3, 0}), 1e-15, "middle");

  // Two control points and the knots 0, 0, 1, 1 in each direction give degree 1 both ways, a
  // bilinear patch through its four corners.
  auto s = read<SpatialNurbsContour>(
      "<j:SpatialNurbsContour name='M'><j:interpolation>\"none\"</j:interpolation>"
      "<j:controlPoints>[0,0,0;1,0,0;0,1,0;1,1,1]</j:controlPoints>"
      "<j:numberOfEtaControlPoints>2</j:numberOfEtaControlPoints><j:numberOfXiControlPoints>2</j:numberOfXiControlPoints>"
      "<j:etaKnotVector>[0;0;1;1]</j:etaKnotVector><j:xiKnotVector>[0;0;1;1]</j:xiKnotVector>"
      "<j:openEta>1</j:openEta><j:openXi>1</j:openXi></j:SpatialNurbsContour>");
  s->setFrameOfReference(&R);
  s->setParent(&m);
  initUpTo(*s, Element::preInit);
  // At the middle of a bilinear patch each corner counts a quarter: x = (0 + 1 + 0 + 1) / 4 = 0.5,
  // y = (0 + 0 + 1 + 1) / 4 = 0.5, z = 1 / 4 = 0.25.
  expectNear(s->evalKrPS(Vec2({0.5, 0.5})), Vec3({0.5, 0.5, 0.25}), 1e-15, "patch");
  // The patch is open in eta and its knots end at 1, so eta = 1.1 lies beyond the edge although xi
  // = 0.5 is inside.
  EXPECT_TRUE(s->isZetaOutside(Vec2({1.1, 0.5})));
}

// The point (1, 2, -1.5) for every eta (its derivatives zero: a contour asks for them).
class Fixed : public Function<Vec3(double)> {
 public:
  // The value does not depend on eta, so a drawing test can tell that samples were taken without
  // working out where. The fraction in z is there for the truncation of the border value.
  Vec3 operator()(const double &) override { return Vec3({1, 2, -1.5}); }
  Vec3 parDer(const double &) override { return Vec3(); }
  Vec3 parDerDirDer(const double &, const double &) override { return Vec3(); }
};

// Function contours with enableGlimra draw their curve or surface once, at the plotting stage
// of a system whose drawing is on: sampled at the settings' nodes or evenly between the ends.
TEST_F(XmlTest, FunctionContoursDraw) {
  const std::string constant = "<j:contourFunction><j:ConstantFunction><j:a0>0</j:a0></j:ConstantFunction>"
                               "</j:contourFunction>";
  auto closed = read<PlanarContour>("<j:PlanarContour name='C'><j:nodes>[0;6.283185307179586]</j:nodes>" + constant +
                                    "<j:enableGlimra><j:lineWidth>2</j:lineWidth></j:enableGlimra></j:PlanarContour>");
  // Replaced before the system is initialised, since the samples are taken then from whichever
  // function is set.
  closed->setContourFunction(new Ellipse(2, 1));
  auto open = read<PlanarContour>("<j:PlanarContour name='O'><j:nodes>[0;1]</j:nodes>" + constant +
                                  "<j:open>1</j:open><j:enableGlimra/></j:PlanarContour>");
  open->setContourFunction(new Fixed);
  // The nodes inside enableGlimra belong to the drawing and take precedence over the contour's
  // own: two samples, at 0 and 0.5, instead of an even division of 0 to 1.
  auto filled = read<PlanarContour>("<j:PlanarContour name='F'><j:nodes>[0;1]</j:nodes>" + constant +
                                    "<j:enableGlimra><j:nodes>[0;0.5]</j:nodes><j:filled>1</j:filled></j:enableGlimra>"
                                    "</j:PlanarContour>");
  // Any function of the surface's signature will do in the XML: it is replaced below.
  const talvix::IndependentVariable a, b;
  // A variable is streamed as its own identifying text. Writing a and b into both the argument
  // list and the body makes the body refer to those arguments; names typed by hand would have to
  // match in the same way.
  std::ostringstream definition;
  definition << "f([" << a << ";" << b << "])=[" << a << ";" << b << ";" << a << "]";
  // Only the xi nodes are given for the drawing, so the two directions are sampled differently: xi
  // at 0, 0.5 and 1, eta evenly over the contour's own range of 0 to 1.
  auto surface = read<SpatialContour>("<j:SpatialContour name='S'><j:etaNodes>[0;1]</j:etaNodes><j:xiNodes>[0;2]</j:xiNodes>"
                                      "<j:contourFunction><j:SymbolicFunction><j:definition>" + definition.str() +
                                      "</j:definition></j:SymbolicFunction></j:contourFunction>"
                                      "<j:enableGlimra><j:xiNodes>[0;0.5;1]</j:xiNodes></j:enableGlimra></j:SpatialContour>");
  filled->setContourFunction(new Fixed);
  surface->setContourFunction(new Torus(2, 0.5));
  // The same kind of contour without enableGlimra has no drawing object.
  auto undrawn = read<PlanarContour>("<j:PlanarContour name='U'><j:nodes>[0;1]</j:nodes>" + constant + "</j:PlanarContour>");
  EXPECT_FALSE(undrawn->getGlimraRigidBody());

  // The drawings are fetched here because release below empties the unique pointers. The shared
  // pointers keep them readable after the system is gone.
  auto lines = std::dynamic_pointer_cast<Glimra::IndexedLineSet>(closed->getGlimraRigidBody());
  auto openLines = std::dynamic_pointer_cast<Glimra::IndexedLineSet>(open->getGlimraRigidBody());
  auto extrusion = std::dynamic_pointer_cast<Glimra::Extrusion>(filled->getGlimraRigidBody());
  auto faces = std::dynamic_pointer_cast<Glimra::IndexedFaceSet>(surface->getGlimraRigidBody());
  ASSERT_TRUE(lines && openLines && extrusion && faces);
  EXPECT_EQ(lines->getLineWidth(), 2);
  {
    // The block ends the system's life before the checks, which use the drawings alone.
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    // The casts to the common base give the braced list a single element type; planar and spatial
    // contours mixed would not compile.
    for (auto *c : {static_cast<RigidContour *>(closed.release()), static_cast<RigidContour *>(open.release()),
                    static_cast<RigidContour *>(filled.release()), static_cast<RigidContour *>(surface.release())})
      sys.addContour(c);
    sys.initialize();
  }
  // Closed: 101 samples from 0 to 2 pi and the loop back to the first.
  ASSERT_EQ(lines->getVertexPositions().size(), 101u);
  // First, inner and last sample. With 100 steps over 2 pi, sample i lies at 2 pi · i / 100 on the
  // ellipse of half axes 2 and 1, so sample 0 is (2, 0).
  for (int i : {0, 37, 100}) {
    const double eta = 6.283185307179586 * i / 100;
    EXPECT_NEAR(lines->getVertexPositions()[i][0], 2 * std::cos(eta), 1e-15) << i;
    EXPECT_NEAR(lines->getVertexPositions()[i][1], std::sin(eta), 1e-15) << i;
  }
  // The expected index list of a closed curve: 0 to 100, then 0 again to close it, then the -1
  // that ends the line.
  std::vector<int> loop(101);
  for (int i = 0; i < 101; ++i) loop[i] = i;
  loop.push_back(0);
  loop.push_back(-1);
  EXPECT_EQ(lines->getIndices(), loop);
  // Takes out the next to last entry, the returning 0. What is left, 0 to 100 and -1, is the list
  // of the open curve.
  loop.erase(loop.end() - 2);
  EXPECT_EQ(openLines->getIndices(), loop);
  EXPECT_EQ(openLines->getVertexPositions().back(), (std::vector<double>{1, 2, -1.5}));
  // Filled: one contour of the two given samples, border value truncated toward zero.
  EXPECT_EQ(extrusion->getHeight(), 0);
  ASSERT_EQ(extrusion->getContours().size(), 1u);
  ASSERT_EQ(extrusion->getContours()[0]->size(), 2u);
  // The fixed point (1, 2, -1.5) gives x = 1 and y = 2, and its z becomes the integer border value
  // -1; rounding down would give -2.
  for (auto &p : *extrusion->getContours()[0]) {
    EXPECT_EQ(p->getXComponent(), 1);
    EXPECT_EQ(p->getYComponent(), 2);
    EXPECT_EQ(p->getBorderValue(), -1);
  }
  // Surface: 51 eta samples (from the contour's nodes) times the 3 given xi samples, eta outer.
  ASSERT_EQ(faces->getVertexPositions().size(), 51u * 3);
  // Vertex 7 · 3 + 1 = 22 is the eta sample 7 with the xi sample 1: eta = 7 / 50 = 0.14, xi = 0.5.
  // With the two directions swapped in the vertex order, this index would hold another point.
  const Vec3 r = Torus::r(2, 0.5, Vec2({1.0 * 7 / 50, 0.5}));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(faces->getVertexPositions()[7 * 3 + 1][k], r(k), 1e-15);
  // 50 steps in eta times 2 in xi make 100 faces of five indices each.
  ASSERT_EQ(faces->getIndices().size(), 5u * 50 * 2);
  // With three vertices per eta row, the first face joins 4 and 1 at the second xi sample to 0 and
  // 3 at the first. The next face is the same pattern moved by one in xi.
  EXPECT_EQ(std::vector<int>(faces->getIndices().begin(), faces->getIndices().begin() + 10),
            (std::vector<int>{4, 1, 0, 3, -1, 5, 2, 1, 4, -1}));
}

// The shapes' drawings: made with the settings of enableGlimra when read, adjusted to the
// shape at the plotting stage of a system whose drawing is on; none without enableGlimra.
TEST_F(XmlTest, ShapesDraw) {
  // A transparency of 0.25 serves as a mark: finding it on a drawing shows that the settings in
  // enableGlimra were read.
  const std::string colour = "<j:enableGlimra><j:transparency>0.25</j:transparency></j:enableGlimra>";
  std::vector<std::unique_ptr<RigidContour>> shapes;
  // Reads a shape, keeps it for the system and returns its drawing, which the caller casts to the
  // expected kind. Inside this test the name hides the vector sum of the test helpers.
  auto add = [&](const std::string &xml) {
    shapes.push_back(read<RigidContour>(xml));
    EXPECT_TRUE(shapes.back()->getGlimraRigidBody()) << xml;
    return shapes.back()->getGlimraRigidBody();
  };
  auto point = std::dynamic_pointer_cast<Glimra::PointSet>(add("<j:Point name='P'>" + colour + "</j:Point>"));
  auto line = std::dynamic_pointer_cast<Glimra::IndexedLineSet>(add("<j:Line name='L'><j:enableGlimra/></j:Line>"));
  // The two lengths differ on purpose: 4 is the contour's, 1 the drawing's. After the plotting
  // stage the contour's has to win.
  auto segment = std::dynamic_pointer_cast<Glimra::IndexedLineSet>(
      add("<j:LineSegment name='S'><j:length>4</j:length><j:enableGlimra><j:length>1</j:length></j:enableGlimra>"
          "</j:LineSegment>"));
  auto circle = std::dynamic_pointer_cast<Glimra::Frustum>(add("<j:Circle name='C'><j:radius>2</j:radius>" + colour + "</j:Circle>"));
  auto plane = std::dynamic_pointer_cast<Glimra::Cuboid>(
      add("<j:Plane name='E'><j:enableGlimra><j:length>[2;3]</j:length></j:enableGlimra></j:Plane>"));
  auto sphere = std::dynamic_pointer_cast<Glimra::Sphere>(add("<j:Sphere name='K'><j:radius>1.5</j:radius>" + colour + "</j:Sphere>"));
  auto cylinder = std::dynamic_pointer_cast<Glimra::Cylinder>(
      add("<j:Cylinder name='Z'><j:radius>0.5</j:radius><j:height>3</j:height>" + colour + "</j:Cylinder>"));
  auto cuboid = std::dynamic_pointer_cast<Glimra::Cuboid>(add("<j:Cuboid name='B'><j:length>[1;2;3]</j:length>" + colour + "</j:Cuboid>"));
  auto frustum = std::dynamic_pointer_cast<Glimra::Frustum>(
      add("<j:Frustum name='F'><j:baseRadius>0.2</j:baseRadius><j:topRadius>0.1</j:topRadius><j:height>0.5</j:height>" +
          colour + "</j:Frustum>"));
  // The height is negative, so the sign of the shift along x can be checked below.
  auto withFrustum = std::dynamic_pointer_cast<Glimra::Frustum>(
      add("<j:PlaneWithFrustum name='W'><j:baseRadius>0.3</j:baseRadius><j:topRadius>0.1</j:topRadius>"
          "<j:height>-0.2</j:height><j:roundingRadius>0.01</j:roundingRadius>" + colour + "</j:PlaneWithFrustum>"));
  auto nurbs = std::dynamic_pointer_cast<Glimra::NurbsCurve>(
      add("<j:PlanarNurbsContour name='N'><j:interpolation>\"none\"</j:interpolation>"
          "<j:controlPoints>[0,0,0;1,1,0;2,0,0]</j:controlPoints><j:numberOfControlPoints>3</j:numberOfControlPoints>"
          "<j:knotVector>[0;0;0;1;1;1]</j:knotVector><j:open>1</j:open>" + colour + "</j:PlanarNurbsContour>"));
  // A drawing of another kind would make its cast null; stopping here keeps the lines below from
  // following a null pointer.
  ASSERT_TRUE(point && line && segment && circle && plane && sphere && cylinder && cuboid && frustum && withFrustum &&
              nurbs);
  EXPECT_EQ(point->getTransparency(), 0.25);
  EXPECT_EQ(withFrustum->getTransparency(), 0); // its settings are not read
  // These values are already there before any system exists: the inner radii are the shape's own
  // and the shift along x is its height, sign included.
  EXPECT_EQ(withFrustum->getInnerBaseRadius(), 0.3);
  EXPECT_EQ(withFrustum->getInnerTopRadius(), 0.1);
  EXPECT_EQ(withFrustum->getInitialTranslation(), (std::vector<double>{-0.2, 0, 0}));
  // A line has no length of its own, so the drawing's default of 1 shows: half of it to either
  // side of the origin along y.
  EXPECT_EQ(line->getVertexPositions(), (std::vector<std::vector<double>>{{0, -0.5, 0}, {0, 0.5, 0}}));
  // The two given lengths become the y and z edges; the x edge is 0, a flat sheet across the x
  // axis.
  EXPECT_EQ(plane->getLength(), (std::vector<double>{0, 2, 3}));
  EXPECT_FALSE(read<Sphere>("<j:Sphere name='K'><j:radius>1</j:radius></j:Sphere>")->getGlimraRigidBody());
  {
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    // Empties the pointers but leaves the vector's entries in place. From here on the test uses
    // the drawings and no longer the shapes.
    for (auto &c : shapes) sys.addContour(c.release());
    sys.initialize();
  }
  EXPECT_EQ(point->getVertexPositions(), (std::vector<std::vector<double>>{{0, 0, 0}}));
  // The contour's length 4 has replaced the drawing's 1: the ends lie at -4 / 2 and 4 / 2 on y.
  EXPECT_EQ(segment->getVertexPositions(), (std::vector<std::vector<double>>{{0, -2, 0}, {0, 2, 0}}));
  // A circle is drawn as a frustum of equal radii and height 0.
  EXPECT_EQ(circle->getBaseRadius(), 2);
  EXPECT_EQ(circle->getTopRadius(), 2);
  EXPECT_EQ(circle->getHeight(), 0);
  EXPECT_EQ(sphere->getRadius(), 1.5);
  EXPECT_EQ(cylinder->getRadius(), 0.5);
  EXPECT_EQ(cylinder->getHeight(), 3);
  // A quarter turn about x lays the cylinder's axis, drawn along z, on the contour's y axis.
  EXPECT_EQ(cylinder->getInitialRotation(), (std::vector<double>{M_PI / 2, 0, 0}));
  EXPECT_EQ(cuboid->getLength(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(frustum->getBaseRadius(), 0.2);
  EXPECT_EQ(frustum->getTopRadius(), 0.1);
  EXPECT_EQ(frustum->getHeight(), 0.5);
  // The frustum needs both adjustments: the shift by its full height 0.5 along y and the
  // three-quarter turn about x go together, so changing one alone would misplace the drawing.
  EXPECT_EQ(frustum->getInitialTranslation(), (std::vector<double>{0, 0.5, 0}));
  EXPECT_EQ(frustum->getInitialRotation(), (std::vector<double>{3 * M_PI / 2, 0, 0}));
  EXPECT_EQ(frustum->getInnerBaseRadius(), 0);
  EXPECT_EQ(nurbs->getNumberOfControlPoints(), 3);
  EXPECT_EQ(nurbs->getKnotVector(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  // The points were given with three columns, and the drawing holds four: the weight 1 is filled
  // in.
  EXPECT_EQ(nurbs->getControlPoints(),
            (std::vector<std::vector<double>>{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}));
}

// A disk is drawn as a hollow cylinder along R's z axis, centred on R's x-y plane; without an
// inner radius it is a full cylinder. With its drawing switched off the frustum keeps the
// factory's sizes and joins no group.
TEST_F(XmlTest, DiskDraws) {
  struct Case {
    const char *xml;
    bool drawn;
    double outer, inner, width;
  };
  // The sizes in the row named Off are not the disk's but those of a newly created drawing, 1, 0
  // and 2, since the disk's 0.5 and 0.1 must not reach it.
  const Case cases[] = {
      {"<j:Disk name='Full'><j:outerRadius>0.5</j:outerRadius><j:width>0.1</j:width><j:enableGlimra/></j:Disk>", true,
       0.5, 0, 0.1},
      {"<j:Disk name='Ring'><j:outerRadius>2</j:outerRadius><j:width>0.4</j:width><j:innerRadius>1.5</j:innerRadius>"
       "<j:enableGlimra><j:transparency>0.25</j:transparency></j:enableGlimra></j:Disk>",
       true, 2, 1.5, 0.4},
      {"<j:Disk name='Off'><j:outerRadius>0.5</j:outerRadius><j:width>0.1</j:width><j:enableGlimra/></j:Disk>", false,
       1, 0, 2},
  };
  std::vector<std::shared_ptr<Glimra::Frustum>> drawings;
  {
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    for (const Case &k : cases) {
      auto d = read<Disk>(k.xml);
      drawings.push_back(std::dynamic_pointer_cast<Glimra::Frustum>(d->getGlimraRigidBody()));
      ASSERT_TRUE(drawings.back()) << k.xml;
      // Switched off after reading, so the drawing object exists, and before initialisation, so it
      // is never adjusted.
      if (!k.drawn) d->setPlotFeature(glimra, false);
      sys.addContour(d.release());
    }
    sys.initialize();
    // Checked while the system still lives: the parent is held weakly and could expire together
    // with the system's groups, which would make a drawn disk look like an undrawn one.
    for (size_t i = 0; i < drawings.size(); ++i) EXPECT_EQ(drawings[i]->getParent().expired(), !cases[i].drawn) << i;
  }
  EXPECT_EQ(drawings[1]->getTransparency(), 0.25);
  for (size_t i = 0; i < drawings.size(); ++i) {
    const Case &k = cases[i];
    const Glimra::Frustum &f = *drawings[i];
    EXPECT_EQ(f.getBaseRadius(), k.outer) << k.xml;
    EXPECT_EQ(f.getTopRadius(), k.outer) << k.xml;
    EXPECT_EQ(f.getInnerBaseRadius(), k.inner) << k.xml;
    EXPECT_EQ(f.getInnerTopRadius(), k.inner) << k.xml;
    EXPECT_EQ(f.getHeight(), k.width) << k.xml;
    // Half the width along z centres the drawing: the ring of width 0.4 is shifted by 0.2, and the
    // undrawn disk stays at 0.
    EXPECT_EQ(f.getInitialTranslation(), (std::vector<double>{0, 0, k.drawn ? k.width / 2 : 0})) << k.xml;
  }
  // Without enableGlimra nothing is drawn; made in code it has the default sizes.
  EXPECT_FALSE(read<Disk>("<j:Disk name='D'><j:outerRadius>1</j:outerRadius><j:width>1</j:width></j:Disk>")
                   ->getGlimraRigidBody());
  // The constructor sets sizes too, so a disk made in code is complete without a setter call.
  Disk plain("D");
  EXPECT_EQ(plain.getOuterRadius(), 1.0);
  EXPECT_EQ(plain.getInnerRadius(), 0.0);
  EXPECT_EQ(plain.getWidth(), 0.1);
}

namespace {
// A room drawn as a box: the drawing is given by the model's code.
class DrawnRoom : public Room {
 public:
  // Sets the inherited drawing pointer directly, the place that enableGlimra fills for a shape
  // read from XML. The box is shared with the test, which reads it after the room is gone.
  DrawnRoom(const Vec3 &L, const std::shared_ptr<Glimra::Cuboid> &box) : Room("H", L) { glimraRigidBody = box; }
};
} // namespace

// The compounds draw only their box: a room's drawing spans l along x, d along y and h along
// z whatever its own drawing switch says; a cuboid's only when its drawing is on.
TEST_F(XmlTest, CompoundsDrawTheirBox) {
  auto roomBox = Glimra::ObjectFactory::create<Glimra::Cuboid>();
  auto cuboid = read<Cuboid>("<j:Cuboid name='B'><j:length>[1;2;3]</j:length><j:enableGlimra/></j:Cuboid>");
  auto cuboidBox = std::dynamic_pointer_cast<Glimra::Cuboid>(cuboid->getGlimraRigidBody());
  ASSERT_TRUE(cuboidBox);
  // A copy taken before initialisation, so that the comparison at the end shows whether the box
  // was touched.
  const std::vector<double> factoryLength = cuboidBox->getLength();
  {
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    // The plain pointer stays in use after addContour, so it is read only inside the block in
    // which the system lives.
    auto *room = new DrawnRoom(Vec3({2, 3, 4}), roomBox);
    room->setPlotFeature(glimra, false);
    sys.addContour(room);
    cuboid->setPlotFeature(glimra, false);
    sys.addContour(cuboid.release());
    sys.initialize();
    // The room's parts have their own switches, and these are off after initialisation, which
    // leaves the box as the one drawing.
    for (unsigned i = 0; i < room->getNumberOfElements(); ++i) EXPECT_FALSE(room->getContour(i)->getPlotFeature(glimra));
  }
  // The room's vector is (l, h, d) = (2, 3, 4) while the box takes x, y, z, so the last two change
  // places: (2, 4, 3).
  EXPECT_EQ(roomBox->getLength(), (std::vector<double>{2, 4, 3}));
  // With its switch off the cuboid's lengths 1, 2, 3 do not reach the box.
  EXPECT_EQ(cuboidBox->getLength(), factoryLength);
}

namespace {

// The first line of a message (the location follows it).
std::string firstLine(const std::string &e) { return e.substr(0, e.find('\n')); }

} // namespace

// A setter refuses what the reader refuses, in the reader's words: each value once through
// its XML element and once through the setter (C++ and the Python bindings call the same one);
// the bound itself is taken where it belongs to the range.
TEST_F(XmlTest, SettersRefuseWhatTheReaderRefuses) {
  struct Case {
    const char *what;
    std::string xml;                      // the element with the value
    std::function<void()> set;            // the setter with the same value
    const char *message;                  // both say
  };
  // NaN compares false with any number. A check that refuses values <= 0 would let it pass; one
  // that demands > 0 refuses it.
  const double nan = std::nan("");
  const std::string disk = "<j:Disk name='D'><j:outerRadius>";
  // Radii and lengths that must be positive are tried at or below 0; those that may be 0 are tried
  // just with negative values. The setters act on temporary shapes without a parent or
  // initialisation, so the refusal comes from the call itself.
  const Case cases[] = {
      {"disk outer radius 0", disk + "0</j:outerRadius><j:width>0.1</j:width></j:Disk>",
       [] { Disk("D").setOuterRadius(0); }, "outerRadius must be > 0, not 0"},
      {"disk outer radius NaN", disk + "nan</j:outerRadius><j:width>0.1</j:width></j:Disk>",
       [&] { Disk("D").setOuterRadius(nan); }, "outerRadius must be > 0, not nan"},
      {"disk width", disk + "1</j:outerRadius><j:width>-0.1</j:width></j:Disk>", [] { Disk("D").setWidth(-0.1); },
       "width must be ≥ 0, not -0.1"},
      {"disk inner radius", disk + "1</j:outerRadius><j:width>0.1</j:width><j:innerRadius>-1</j:innerRadius></j:Disk>",
       [] { Disk("D").setInnerRadius(-1); }, "innerRadius must be ≥ 0, not -1"},
      {"circle", "<j:Circle name='C'><j:radius>-2</j:radius></j:Circle>", [] { Circle("C").setRadius(-2); },
       "radius must be > 0, not -2"},
      {"sphere", "<j:Sphere name='S'><j:radius>0</j:radius></j:Sphere>", [] { Sphere("S").setRadius(0); },
       "radius must be > 0, not 0"},
      {"cylinder height", "<j:Cylinder name='Z'><j:radius>1</j:radius><j:height>-1</j:height></j:Cylinder>",
       [] { Cylinder("Z").setHeight(-1); }, "height must be ≥ 0, not -1"},
      {"line segment", "<j:LineSegment name='L'><j:length>0</j:length></j:LineSegment>",
       [] { LineSegment("L").setLength(0); }, "length must be > 0, not 0"},
      {"frustum", "<j:Frustum name='F'><j:baseRadius>1</j:baseRadius><j:topRadius>-0.5</j:topRadius>"
                  "<j:height>1</j:height></j:Frustum>",
       [] { Frustum("F").setRadii(Vec2({1, -0.5})); }, "topRadius must be ≥ 0, not -0.5"},
      {"thickness", "<j:Plane name='P'><j:thickness>-0.01</j:thickness></j:Plane>", [] { Plane("P").setThickness(-0.01); },
       "thickness must be ≥ 0, not -0.01"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The reader's message is the setter's with the location in front. The setter has no element
    // to point to, so its text must match without the prefix. Whole first lines are compared, so a
    // changed word on either side fails.
    EXPECT_EQ(firstLine(readError(c.xml)), std::string("model.xml:1: ") + c.message);
    EXPECT_EQ(firstLine(errorOf(c.set)), c.message);
  }
  // The bounds that belong to the ranges, and the order of a disk's radii at preInit.
  Disk d("D");
  // These calls have no expectation of their own: a setter that refused its bound would throw and
  // fail the test.
  d.setInnerRadius(0);
  d.setWidth(0);
  // The smallest step above 0 is of interest here: 1e-300 is accepted, so the bound is exactly 0
  // with no tolerance.
  d.setOuterRadius(1e-300);
  Cylinder("Z").setHeight(0);
  Plane("P").setThickness(0);
  Frustum("F").setRadii(Vec2({0, 0}));
  Placed m;
  Frame R("R");
  R.setParent(&m);
  d.setFrameOfReference(&R);
  d.setParent(&m);
  // Greater than the outer radius of 1e-300, yet the setter takes it. The two radii are compared
  // at preInit, which lets the setters be called in any order.
  d.setInnerRadius(2e-300);
  EXPECT_EQ(firstLine(errorOf([&] { initUpTo(d, Element::preInit); })),
            "innerRadius (2e-300) must not be greater than outerRadius (1e-300)");
}
