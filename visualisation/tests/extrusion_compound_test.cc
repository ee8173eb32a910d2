// Polygon contours, the extrusion and the compound rigid body.

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "visualisation/compound_rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/extrusion.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "visualisation/rotation.h"
#include "visualisation/sphere.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::TestDirectory;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using testing::HasSubstr;

namespace {

// A plain copy of a polygon point. Contours hold pointers, so comparing them directly would
// compare addresses; equality here compares the values exactly, without a tolerance.
struct Point {
  double x, y;
  int b;
  bool operator==(const Point &o) const { return x == o.x && y == o.y && b == o.b; }
};
// Copies the contour into values. The contour pointer must not be null, so tests on a missing
// contour check the pointer instead.
std::vector<Point> points(const Contour &c) {
  std::vector<Point> p;
  for (auto &q : *c)
    p.push_back({q->getXComponent(), q->getYComponent(), q->getBorderValue()});
  return p;
}
// Builds a new list with new points on each call. The caller gets the shared pointer and can still
// add points after handing it to a shape, which the sharing tests below rely on.
Contour contourOf(const std::vector<Point> &p) {
  auto c = std::make_shared<std::vector<std::shared_ptr<PolygonPoint>>>();
  for (auto &q : p)
    c->push_back(PolygonPoint::create(q.x, q.y, q.b));
  return c;
}
Contour readContour(const std::string &text) {
  Snippet s("<contour " + glimraNs() + ">" + text + "</contour>");
  return PolygonPoint::initializeUsingXML(s.root());
}

TEST(PolygonPoint, ContourTexts) {
  // The border value is cut towards zero: 1.9 gives 1 and -0.5 gives 0. A fourth number in a row
  // is ignored, and both forms of an empty matrix give an empty contour.
  struct Case {
    std::string text;
    std::vector<Point> expected;
  } cases[] = {
      {"[1, 2, 1.9]", {{1, 2, 1}}},
      {"[1, 2, -0.5]", {{1, 2, 0}}},
      {"[1, 2, 0, 7]", {{1, 2, 0}}},
      {"[ 0, 0, 1;    2.5, 0, 0;    2.5, 1, 1 ]", {{0, 0, 1}, {2.5, 0, 0}, {2.5, 1, 1}}},
      {"[  ]", {}},
      {"[]", {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(points(readContour(c.text)), c.expected);
  }
  // An empty text is an error, unlike []. Rows are counted from 1 in the messages. A border value
  // has to fit into an int, so 3e9 and nan are refused before they are converted.
  struct Bad {
    std::string text, message;
  } bad[] = {
      {"", "'' does not contain a double matrix."},
      {"[1, 2]", "Row 1 of the contour has 2 numbers"},
      {"[1, 2, 0; 3]", "Row 2 of the contour has 1 numbers"},
      {"[1, 2, 3e9]", "The border value 3000000000 in row 1"},
      {"[1, 2, nan]", "The border value nan in row 1"},
      {"[1, 2, x]", "does not contain a double matrix"},
  };
  for (auto &b : bad) {
    SCOPED_TRACE(b.text);
    expectThrowContaining<Plexary::DOMEvalException>([&] { readContour(b.text); }, b.message);
    expectThrowContaining<Plexary::DOMEvalException>([&] { readContour(b.text); }, "snippet.xml:1:");
  }

  // The document owns the element, so doc must live until root has been serialized.
  auto doc = Plexary::DOMParser::create()->createDocument();
  auto *root = Plexary::Detail::createElement(doc.get(), GLIMRA % "root");
  doc->appendChild(root);
  // The border value -3 is written as it is, so it is not limited to 0 and 1. The empty contour
  // comes out as [  ], one of the forms read above.
  PolygonPoint::serializePolygonPointContour(root, contourOf({{0, 0, 1}, {2.5, 0, 0}, {0.1, 1e-7, -3}}));
  PolygonPoint::serializePolygonPointContour(root, contourOf({}));
  std::string text;
  Plexary::DOMParser::serializeToString(root, text);
  EXPECT_THAT(text, HasSubstr("<contour>[ 0, 0, 1;    2.5, 0, 0;    0.1, 1e-07, -3 ]</contour>\n  <contour>[  ]</contour>"));
}

TEST(Extrusion, XMLForm) {
  auto e = ObjectFactory::create<Extrusion>();
  std::string xml = glimra_test::writtenXML(*e);
  EXPECT_THAT(xml, testing::EndsWith("<scaleFactor>1</scaleFactor>\n  <windingRule>'odd'</windingRule>\n  <height>1</height>\n</Extrusion>"));

  // The height 1e3 is read as 1000. The element named other is read as a contour as well: after
  // the height the position counts, not the tag, hence the two contours expected below.
  const std::string rest = "<height>1e3</height><contour>[1, 2, 1; 3, 4, 0]</contour><other>[  ]</other>";
  // Single and double quotes both work. Names are matched with their case, and an unknown one
  // gives odd without an error, so 'NonZero' ends up as odd and not as nonzero.
  struct Case {
    std::string rule;
    Extrusion::WindingRule expected;
  } cases[] = {{"'nonzero'", Extrusion::nonzero}, {"\"absGEqTwo\"", Extrusion::absGEqTwo},
               {"'NonZero'", Extrusion::odd},     {"'even'", Extrusion::odd}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.rule);
    Snippet s("<Extrusion " + glimraNs() + " name='e'><windingRule>" + c.rule + "</windingRule>" + rest + "</Extrusion>");
    auto r = ObjectFactory::create<Extrusion>();
    r->initializeUsingXML(s.root());
    EXPECT_EQ(r->getWindingRule(), c.expected);
    EXPECT_EQ(r->getHeight(), 1000);
    ASSERT_EQ(r->getContours().size(), 2u);
    EXPECT_EQ(points(r->getContours()[0]), (std::vector<Point>{{1, 2, 1}, {3, 4, 0}}));
    EXPECT_TRUE(r->getContours()[1]->empty());
    // What it writes it reads back, the empty contour included.
    xercesc::DOMElement *el;
    std::string written = glimra_test::writtenXML(*r, &el);
    auto back = ObjectFactory::create<Extrusion>();
    back->initializeUsingXML(el);
    EXPECT_EQ(glimra_test::writtenXML(*back), written);
  }
  // The winding rule and the height are required, and the height may not start with a blank. A
  // word without quotes is an error, whereas a quoted unknown word is not.
  for (auto &[children, message] : std::vector<std::pair<std::string, std::string>>{
           {"<height>1</height>", "}windingRule."},
           {"<windingRule>'odd'</windingRule>", "}height."},
           {"<windingRule>'odd'</windingRule><height> 1</height>", "}height is not a double."},
           {"<windingRule>o</windingRule><height>1</height>", "Expected a word enclosed in quotes"},
           {"<windingRule>'odd'</windingRule><height>1</height><contour>[1, 2]</contour>", "Row 1 of the contour"}}) {
    SCOPED_TRACE(children);
    Snippet s("<Extrusion " + glimraNs() + " name='e'>" + children + "</Extrusion>");
    expectThrowContaining<Plexary::DOMEvalException>(
        [&] { ObjectFactory::create<Extrusion>()->initializeUsingXML(s.root()); }, message);
  }

  // Copies share the contours, not the list.
  auto c = contourOf({{0, 0, 0}});
  e->addContour(c);
  // The copy is made through a pointer to the base class, so the cast checks that the factory kept
  // the actual type.
  auto copy = std::dynamic_pointer_cast<Extrusion>(ObjectFactory::create<RigidBody>(std::shared_ptr<RigidBody>(e)));
  ASSERT_TRUE(copy);
  c->push_back(PolygonPoint::create(1, 1, 1));
  EXPECT_EQ(copy->getContours()[0]->size(), 2u);
  // Clearing empties the list of e alone; the copy still holds its one contour, now with 2 points.
  e->clearContours();
  EXPECT_EQ(copy->getContours().size(), 1u);
}

TEST(Rotation, XMLForm) {
  auto r = ObjectFactory::create<Rotation>();
  xercesc::DOMElement *e;
  std::string xml = glimra_test::writtenXML(*r, &e);
  EXPECT_THAT(xml, testing::EndsWith("<startAngle>0</startAngle>\n  <endAngle>6.283185307179586</endAngle>\n</Rotation>"));
  // Written without contour, read back without one.
  auto back = ObjectFactory::create<Rotation>();
  back->initializeUsingXML(e);
  EXPECT_FALSE(back->getContour());
  // The default end angle is compared exactly: the 16 digits written give the same double when
  // read.
  EXPECT_EQ(back->getEndAngle(), 6.283185307179586);

  // A start angle above the end angle is kept in this order, neither swapped nor refused.
  r->setAngle(2, 1);
  auto c = contourOf({{1, 0, 1}, {1, 2, 0}});
  r->setContour(c);
  // The point is added after setContour and still shows up in the shape, because the shape holds
  // the same list and not a copy.
  c->push_back(PolygonPoint::create(0, 2, 1));
  EXPECT_EQ(r->getContour()->size(), 3u);
  xml = glimra_test::writtenXML(*r, &e);
  EXPECT_THAT(xml, HasSubstr("<startAngle>2</startAngle>\n  <endAngle>1</endAngle>\n  <contour>[ 1, 0, 1;    1, 2, 0;    0, 2, 1 ]</contour>"));
  back->initializeUsingXML(e);
  EXPECT_EQ(points(back->getContour()), (std::vector<Point>{{1, 0, 1}, {1, 2, 0}, {0, 2, 1}}));

  // Both the start angle and the contour may be left out. Infinity is read in its long form but
  // written as -inf.
  Snippet s("<Rotation " + glimraNs() + " name='r'><endAngle>-Infinity</endAngle></Rotation>");
  auto i = ObjectFactory::create<Rotation>();
  i->initializeUsingXML(s.root());
  EXPECT_EQ(i->getEndAngle(), -INFINITY);
  EXPECT_THAT(glimra_test::writtenXML(*i), HasSubstr("<endAngle>-inf</endAngle>"));
  Snippet bad("<Rotation " + glimraNs() + " name='r'><startAngle>1</startAngle><contour>[1]</contour></Rotation>");
  expectThrowContaining<Plexary::DOMEvalException>([&] { i->initializeUsingXML(bad.root()); }, "Row 1 of the contour");
}

// Names a body and hands it back, so it can be created, named and added in one expression. Adding
// a body without a name to a compound throws.
std::shared_ptr<RigidBody> named(std::shared_ptr<RigidBody> b, const std::string &name) {
  b->setName(name);
  return b;
}

TEST(CompoundRigidBody, MembersRoundTripInOrderAndHaveNoRows) {
  TestDirectory dir;
  auto top = ObjectFactory::create<Group>();
  top->setName("top");
  top->setFileName(dir / "c.glmrx");
  auto compound = ObjectFactory::create<CompoundRigidBody>();
  compound->setName("comp");
  // Set to the value that is not the default, so that reading it back proves it was stored.
  compound->setExpand(true);
  compound->addRigidBody(named(ObjectFactory::create<Cube>(), "a"));
  auto inner = ObjectFactory::create<CompoundRigidBody>();
  inner->setName("b");
  inner->addRigidBody(named(ObjectFactory::create<Sphere>(), "wheel"));
  compound->addRigidBody(inner);
  top->addObject(compound);
  top->write();
  // Rows go to the compound, whose data set exists once top has been written. Its members have
  // none, so the same call on a member throws.
  compound->append(std::vector<double>{0, 1, 2, 3, 0, 0, 0, 0});
  expectThrowContaining<std::runtime_error>(
      [&] { std::static_pointer_cast<Cube>(compound->getRigidBodies()[0])->append(std::vector<double>(8, 0.0)); },
      "can not append data to an environment object");
  // A copy made after the data set exists does not append into it.
  auto copy = std::static_pointer_cast<CompoundRigidBody>(ObjectFactory::create<RigidBody>(std::shared_ptr<RigidBody>(compound)));
  EXPECT_THROW(copy->append(std::vector<double>(8, 0.0)), std::runtime_error);
  // The pointers are equal, so the copy shares the members themselves. Its list is its own: adding
  // c to the copy leaves the original with 2 members.
  EXPECT_EQ(copy->getRigidBodies(), compound->getRigidBodies());
  copy->addRigidBody(named(ObjectFactory::create<Cube>(), "c"));
  EXPECT_EQ(compound->getRigidBodies().size(), 2u);
  // Gives up the writing group before a second group opens the same path, so that reading does not
  // compete with top for the file.
  top.reset();

  auto back = ObjectFactory::create<Group>();
  back->setFileName(dir / "c.glmrx");
  back->read();
  auto c = std::dynamic_pointer_cast<CompoundRigidBody>(back->getObjects().at(0));
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->getExpand());
  EXPECT_EQ(c->getRows(), 1);
  ASSERT_EQ(c->getRigidBodies().size(), 2u);
  auto a = std::dynamic_pointer_cast<Cube>(c->getRigidBodies()[0]);
  auto b = std::dynamic_pointer_cast<CompoundRigidBody>(c->getRigidBodies()[1]);
  // Both pointers are used below, so the test has to stop here if a member came back as another
  // type or in another order.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->getName(), "a");
  EXPECT_EQ(b->getName(), "b");
  // A member has no parent group, yet its full name and its top level group can still be found.
  // Both therefore have to go through the compound, also for the wheel two levels down.
  EXPECT_FALSE(a->getParent().lock());
  EXPECT_EQ(a->getRows(), 0);
  EXPECT_EQ(a->getRow(0), std::vector<double>(8, 0.0));
  EXPECT_EQ(a->getFullName(), c->getFullName() + "/a");
  EXPECT_EQ(a->getTopLevelGroup(), back);
  ASSERT_EQ(b->getRigidBodies().size(), 1u);
  EXPECT_EQ(b->getRigidBodies()[0]->getFullName(), c->getFullName() + "/b/wheel");
}

TEST(CompoundRigidBody, MemberNamesAndMemberStart) {
  auto c = ObjectFactory::create<CompoundRigidBody>();
  EXPECT_THAT(glimra_test::writtenXML(*c), HasSubstr("expand=\"false\""));
  // Names become parts of a path such as comp/b/wheel, where a slash would add a level and the
  // dots have a meaning of their own. The check comes before the body is stored, so the compound
  // is still empty afterwards.
  for (auto &[name, message] : std::vector<std::pair<std::string, std::string>>{
           {"", "the object to be added must have a name"}, {"x/y", "contains '/'"}, {".", "is '.' or '..'"},
           {"..", "is '.' or '..'"}}) {
    SCOPED_TRACE(name);
    expectThrowContaining<std::runtime_error>([&] { c->addRigidBody(named(ObjectFactory::create<Cube>(), name)); },
                                              message);
  }
  EXPECT_TRUE(c->getRigidBodies().empty());

  const std::string cube = "<Cube name='a'><length>1</length></Cube>";
  const std::string sphere = "<Sphere name='b'><radius>1</radius></Sphere>";
  // Members are taken from behind scaleFactor or initialRotation if one is present, otherwise from
  // the first child. In the second case the cube stands before scaleFactor and is therefore
  // skipped, which leaves just b.
  struct Case {
    std::string children;
    std::vector<std::string> members;
  } cases[] = {
      {"<initialRotation>[0;0;0]</initialRotation>" + cube + sphere, {"a", "b"}},
      {cube + "<scaleFactor>2</scaleFactor>" + sphere, {"b"}},
      {cube + sphere, {"a", "b"}},
  };
  for (auto &k : cases) {
    SCOPED_TRACE(k.children);
    Snippet s("<CompoundRigidBody " + glimraNs() + " name='c' expand='1'>" + k.children + "</CompoundRigidBody>");
    // The factory picks the class from the tag; the content is read by the separate call that
    // follows.
    auto r = std::dynamic_pointer_cast<CompoundRigidBody>(ObjectFactory::create<Object>(s.root()));
    r->initializeUsingXML(s.root());
    EXPECT_TRUE(r->getExpand());
    std::vector<std::string> names;
    for (auto &m : r->getRigidBodies())
      names.push_back(m->getName());
    EXPECT_EQ(names, k.members);
  }
  Snippet dup("<CompoundRigidBody " + glimraNs() + " name='c'>" + cube + cube + "</CompoundRigidBody>");
  auto d = ObjectFactory::create<CompoundRigidBody>();
  expectThrowContaining<std::runtime_error>([&] { d->initializeUsingXML(dup.root()); },
                                            "a object of the same name already exists");
  // The second cube is refused while the first is already stored, so a read that throws leaves the
  // object partly filled.
  EXPECT_EQ(d->getRigidBodies().size(), 1u);
  // A group is not a rigid body. Members are looked up among the rigid body classes, so the tag is
  // unknown here although Group is a class of its own.
  Snippet group("<CompoundRigidBody " + glimraNs() + " name='c'><Group name='g'/></CompoundRigidBody>");
  expectThrowContaining<std::runtime_error>([&] { d->initializeUsingXML(group.root()); }, "No class named Group");
}

}
