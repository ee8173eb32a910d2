// The shapes read from XML through the object factory: their settings, the defaults of
// what is left out, and the located errors of texts that do not convert.

#include <cmath>
#include <memory>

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
#include "kernel/core/object_factory.h"

using namespace Jorvak;
using namespace contours_test;
using talvix::Vec2;
using talvix::Vec3;

namespace {

class XmlTest : public ShapesTest {
 protected:
  // A shape made by the object factory from the XML text of one element.
  template <class T>
  std::unique_ptr<T> read(const std::string &xml) {
    xercesc::DOMElement *e = parse("<j:root @J@>" + xml + "</j:root>")->getFirstElementChild();
    std::unique_ptr<RigidContour> c(ObjectFactory::createAndInit<RigidContour>(e));
    auto *t = dynamic_cast<T *>(c.get());
    EXPECT_NE(t, nullptr);
    if (t) c.release();
    return std::unique_ptr<T>(t);
  }
  // The message of the error reading the XML text raises.
  std::string readError(const std::string &xml) {
    return errorOf([&] { read<RigidContour>(xml); });
  }
};

void initUpTo(Element &e, Element::InitStage last) {
  for (int s = Element::resolveStringRef; s <= last; ++s) e.init(static_cast<Element::InitStage>(s), InitConfigSet());
}

} // namespace

TEST_F(XmlTest, SimpleShapes) {
  auto s = read<Sphere>("<j:Sphere name='S'><j:thickness>0.2</j:thickness><j:radius>2.5</j:radius></j:Sphere>");
  EXPECT_EQ(s->getName(), "S");
  EXPECT_EQ(s->getRadius(), 2.5);
  EXPECT_EQ(s->getThickness(), 0.2);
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
  EXPECT_EQ(read<Edge>("<j:Edge name='E'/>")->getLength(), 1.0);
  auto f = read<Frustum>(
      "<j:Frustum name='F'><j:baseRadius>0.2</j:baseRadius><j:topRadius>0.1</j:topRadius><j:height>0.5</j:height>"
      "<j:solid/></j:Frustum>");
  EXPECT_EQ(f->getRadii()(0), 0.2);
  EXPECT_EQ(f->getRadii()(1), 0.1);
  EXPECT_EQ(f->getHeight(), 0.5);
  EXPECT_TRUE(f->getOutCont());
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
  auto d = read<Disk>("<j:Disk name='D'><j:outerRadius>0.5</j:outerRadius><j:width>0.1</j:width></j:Disk>");
  EXPECT_EQ(d->getOuterRadius(), 0.5);
  EXPECT_EQ(d->getInnerRadius(), 0);
  EXPECT_EQ(d->getWidth(), 0.1);
}

TEST_F(XmlTest, BadTextsAreLocated) {
  struct Case {
    const char *xml, *part;
  };
  for (const Case &k : {Case{"<j:Sphere name='S'><j:radius>abc</j:radius></j:Sphere>", "model.xml:1: "},
                        Case{"<j:Sphere name='S'/>", "The required element 'radius' is missing in 'Sphere'."},
                        Case{"<j:Cuboid name='B'><j:length>[1;2]</j:length></j:Cuboid>", "model.xml:1: "},
                        Case{"<j:PlanarContour name='Q'><j:nodes>[0;1]</j:nodes></j:PlanarContour>",
                             "The required element 'contourFunction' is missing in 'PlanarContour'."},
                        Case{"<j:PlanarNurbsContour name='N'><j:interpolation></j:interpolation>"
                             "<j:controlPoints>[1,0,0]</j:controlPoints></j:PlanarNurbsContour>",
                             "A quoted string is expected here, not ''."},
                        Case{"<j:PlanarNurbsContour name='N'><j:interpolation>\"equallySpaced\"</j:interpolation>"
                             "<j:controlPoints>[1,0;2,0]</j:controlPoints></j:PlanarNurbsContour>",
                             "Control points of three (x, y, z) or four (x, y, z, weight) columns are expected, not 2."}}) {
    const std::string e = readError(k.xml);
    EXPECT_NE(e.find(k.part), std::string::npos) << k.xml << "\n" << e;
  }
}

TEST_F(XmlTest, NurbsContours) {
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
  expectNear(n->evalKrPS(Vec2({1, 0})), Vec3({4, 0, 0}), 1e-14, "end point");
  EXPECT_EQ(n->getCurve().getDegree(), 2);

  // Without quotes the text loses its first and last letters and is not recognised.
  auto u = read<PlanarNurbsContour>(
      "<j:PlanarNurbsContour name='N'><j:interpolation>chordLength</j:interpolation>"
      "<j:controlPoints>[0,0,0;1,1,0;2,0,0]</j:controlPoints><j:numberOfControlPoints>3</j:numberOfControlPoints>"
      "</j:PlanarNurbsContour>");
  u->setFrameOfReference(&R);
  u->setParent(&m);
  const std::string e = errorOf([&] { initUpTo(*u, Element::preInit); });
  EXPECT_EQ(e.substr(0, e.find('\n')), "(PlanarNurbsContour::init): interpolation unknown");

  // Control points and knots given: the degree follows from the knots; four columns keep the weights.
  auto g = read<PlanarNurbsContour>(
      "<j:PlanarNurbsContour name='G'><j:interpolation>\"none\"</j:interpolation>"
      "<j:controlPoints>[0,0,0,1;1,2,0,2;2,0,0,1]</j:controlPoints><j:numberOfControlPoints>3</j:numberOfControlPoints>"
      "<j:knotVector>[0;0;0;1;1;1]</j:knotVector><j:degree>7</j:degree><j:open>1</j:open></j:PlanarNurbsContour>");
  g->setFrameOfReference(&R);
  g->setParent(&m);
  initUpTo(*g, Element::preInit);
  EXPECT_EQ(g->getCurve().getDegree(), 2);
  EXPECT_EQ(g->getCurve().getControlPoints()(1, 3), 2);
  // The homogeneous coordinates, not divided by the weight: (0.5·0 + 2·0.5·1 … ) at the middle.
  expectNear(g->evalKrPS(Vec2({0.5, 0})), Vec3({1, 1, 0}), 1e-15, "middle");

  auto s = read<SpatialNurbsContour>(
      "<j:SpatialNurbsContour name='M'><j:interpolation>\"none\"</j:interpolation>"
      "<j:controlPoints>[0,0,0;1,0,0;0,1,0;1,1,1]</j:controlPoints>"
      "<j:numberOfEtaControlPoints>2</j:numberOfEtaControlPoints><j:numberOfXiControlPoints>2</j:numberOfXiControlPoints>"
      "<j:etaKnotVector>[0;0;1;1]</j:etaKnotVector><j:xiKnotVector>[0;0;1;1]</j:xiKnotVector>"
      "<j:openEta>1</j:openEta><j:openXi>1</j:openXi></j:SpatialNurbsContour>");
  s->setFrameOfReference(&R);
  s->setParent(&m);
  initUpTo(*s, Element::preInit);
  expectNear(s->evalKrPS(Vec2({0.5, 0.5})), Vec3({0.5, 0.5, 0.25}), 1e-15, "patch");
  EXPECT_TRUE(s->isZetaOutside(Vec2({1.1, 0.5})));
}
