// Shapes fixed by a few parameters: frame, sphere, frustum, grid and cylinder.

#include <cmath>
#include <limits>
#include <boost/lexical_cast.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "visualisation/cylinder.h"
#include "visualisation/frame.h"
#include "visualisation/frustum.h"
#include "visualisation/grid.h"
#include "visualisation/object_factory.h"
#include "visualisation/sphere.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;

namespace {

// Runs the whole reading path on a one-element document: default object first, then
// initializeUsingXML over it. An exception from the reader passes through to the caller, which is
// what the failing cases below wait for. The snippet ends with this function, so callers look only
// at values held by the returned object.
template<class T> std::shared_ptr<T> readShape(const std::string &element, const std::string &children) {
  Snippet s("<" + element + " " + glimraNs() + " name=\"s\">" + children + "</" + element + ">");
  auto o = ObjectFactory::create<T>();
  o->initializeUsingXML(s.root());
  return o;
}

// The children a shape writes after the rigid body's last one.
template<class T> std::string ownChildren(T &object) {
  std::string xml = glimra_test::writtenXML(object);
  auto pos = xml.find("</scaleFactor>");
  // The result runs from just behind the tag to the end of the text, so the expected strings start
  // with a line break and include the shape's own closing tag.
  return xml.substr(pos + std::string("</scaleFactor>").size());
}

// Joins the pairs in the order given, so {{"radius", "4"}, {"height", "3"}} becomes
// <radius>4</radius><height>3</height>. The text goes in unescaped and must therefore hold no
// markup characters.
std::string elements(const std::vector<std::pair<std::string, std::string>> &children) {
  std::string s;
  for (auto &[name, text] : children)
    s += "<" + name + ">" + text + "</" + name + ">";
  return s;
}

// Compares whole strings, so the order of the children, their indentation and the number format
// are pinned along with the default values.
TEST(StaticShapes, DefaultsAsWritten) {
  EXPECT_EQ(ownChildren(*ObjectFactory::create<Frame>()), "\n  <size>1</size>\n  <offset>1</offset>\n</Frame>");
  EXPECT_EQ(ownChildren(*ObjectFactory::create<Sphere>()), "\n  <radius>1</radius>\n</Sphere>");
  EXPECT_EQ(ownChildren(*ObjectFactory::create<Frustum>()),
            "\n  <baseRadius>1</baseRadius>\n  <topRadius>1</topRadius>\n  <height>2</height>\n"
            "  <innerBaseRadius>0</innerBaseRadius>\n  <innerTopRadius>0</innerTopRadius>\n</Frustum>");
  EXPECT_EQ(ownChildren(*ObjectFactory::create<Grid>()),
            "\n  <xSize>1</xSize>\n  <ySize>1</ySize>\n  <nx>10</nx>\n  <ny>10</ny>\n</Grid>");
  EXPECT_EQ(ownChildren(*ObjectFactory::create<Cylinder>()), "\n  <radius>1</radius>\n  <height>1</height>\n</Cylinder>");
  auto doc = Plexary::DOMParser::create()->createDocument();
  // With the document itself as parent, writeXMLFile gives back null, so the new element can't be
  // taken from its result.
  EXPECT_EQ(ObjectFactory::create<Frustum>()->writeXMLFile(doc.get()), nullptr);
}

// The setters are given values that make no sensible body (a negative radius, an inner radius
// above the outer one, NaN, infinity) to show that they are stored and written as they are.
TEST(StaticShapes, RoundTripAndCopy) {
  auto f = ObjectFactory::create<Frustum>();
  f->setBaseRadius(-1);
  // The sum is 0.30000000000000004 in binary doubles. It is written as 0.3, so the object read
  // back holds exactly 0.3 and not the sum.
  f->setTopRadius(0.1 + 0.2);
  f->setHeight(std::numeric_limits<double>::quiet_NaN());
  f->setInnerBaseRadius(5);
  f->setInnerTopRadius(-INFINITY);
  xercesc::DOMElement *e;
  // e receives the element just written, which then serves as the input of the second object.
  std::string xml = glimra_test::writtenXML(*f, &e);
  EXPECT_THAT(xml, testing::HasSubstr("<topRadius>0.3</topRadius>\n  <height>nan</height>"));
  auto back = ObjectFactory::create<Frustum>();
  back->initializeUsingXML(e);
  EXPECT_EQ(back->getTopRadius(), 0.3);
  EXPECT_TRUE(std::isnan(back->getHeight()));
  EXPECT_EQ(back->getInnerTopRadius(), -INFINITY);
  // Texts are compared because a NaN height would never equal itself, and because the rounded
  // radius must give the same text again.
  EXPECT_EQ(glimra_test::writtenXML(*back), xml);
  // The copy is requested through the base class. The cast succeeds only if the factory kept the
  // dynamic type rather than making a bare rigid body.
  auto copy = std::dynamic_pointer_cast<Frustum>(ObjectFactory::create<RigidBody>(std::shared_ptr<RigidBody>(f)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getInnerBaseRadius(), 5);

  auto g = ObjectFactory::create<Grid>();
  g->setXNumber(0);
  // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value; a detour through a signed int would
  // show up as -1.
  g->setYNumber(4294967295u);
  std::string gxml = glimra_test::writtenXML(*g, &e);
  EXPECT_THAT(gxml, testing::HasSubstr("<nx>0</nx>\n  <ny>4294967295</ny>"));
  auto gback = ObjectFactory::create<Grid>();
  gback->initializeUsingXML(e);
  EXPECT_EQ(gback->getYNumber(), 4294967295u);
}

// The number texts of the parameters: one table over the readers.
TEST(StaticShapes, ParameterTexts) {
  // These children are valid throughout, so a failure in the frustum cases can only come from
  // baseRadius.
  const std::string frustumRest = elements({{"topRadius", "1"}, {"height", "1"}, {"innerBaseRadius", "0"}, {"innerTopRadius", "0"}});
  // The value counts only where ok is true; the refused texts carry a 0 that is not looked at.
  struct Case {
    std::string text;
    bool ok;
    double value;
  } cases[] = {{"INF", true, INFINITY},   {"-INFINITY", true, -INFINITY}, {"+infinity", true, INFINITY},
               {"nan(1)", true, NAN},     {"-nan", true, NAN},            {"2.", true, 2},
               {"+2", true, 2},           {"2E-3", true, 2e-3},           {"infin", false, 0},
               {"nan(", false, 0},        {"nanx", false, 0},             {" 2", false, 0},
               {"2 ", false, 0},          {"2e", false, 0},               {"2e+", false, 0},
               {"", false, 0},            {"2m", false, 0},               {"1 2", false, 0}};
  for (auto &c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // Both readers are lambdas so that the read happens inside expectThrowContaining, where the
    // exception can be caught.
    auto readCylinder = [&] { return readShape<Cylinder>("Cylinder", elements({{"radius", c.text}, {"height", "3"}})); };
    auto readFrustum = [&] { return readShape<Frustum>("Frustum", elements({{"baseRadius", c.text}}) + frustumRest); };
    if (c.ok) {
      double r = readCylinder()->getRadius(), b = readFrustum()->getBaseRadius();
      for (double v : {r, b}) {
        // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct result.
        if (std::isnan(c.value))
          EXPECT_TRUE(std::isnan(v));
        else
          EXPECT_EQ(v, c.value);
      }
    } else {
      // The brace closes the namespace in the qualified name. With it the match covers the full
      // local name, so an error at a child whose name merely ends in radius would not pass.
      expectThrowContaining<Plexary::DOMEvalException>(readCylinder, "}radius is not a double.");
      expectThrowContaining<Plexary::DOMEvalException>(readFrustum, "}baseRadius is not a double.");
    }
  }
  // The radius is read first: a bad height leaves the new radius.
  auto c = ObjectFactory::create<Cylinder>();
  // The height stands first in the document, yet the radius arrives: the reader fetches children
  // by name in its own order, not in document order.
  Snippet s("<Cylinder " + glimraNs() + " name='c'><height>x</height><radius>4</radius></Cylinder>");
  EXPECT_THROW(c->initializeUsingXML(s.root()), Plexary::DOMEvalException);
  EXPECT_EQ(c->getRadius(), 4);
  EXPECT_EQ(c->getHeight(), 1);

  // Grid counts: unsigned decimal only; a minus sign is refused (it would wrap).
  const std::string sizes = elements({{"xSize", "1"}, {"ySize", "1"}});
  // Only nx varies; the sizes and ny are valid, so each refusal below belongs to nx.
  auto grid = [&](const std::string &nx) {
    return readShape<Grid>("Grid", sizes + elements({{"nx", nx}, {"ny", "2"}}));
  };
  EXPECT_EQ(grid("+7")->getXNumber(), 7u);
  EXPECT_EQ(grid("4294967295")->getXNumber(), 4294967295u);
  // 4294967296 is one more than the largest accepted count, and even -0 is refused although its
  // value is 0.
  for (const char *bad : {"7.0", " 7", "7 ", "0x7", "4294967296", "-1", "-0", "", "[0.5+0.5]"}) {
    SCOPED_TRACE(bad);
    expectThrowContaining<Plexary::DOMEvalException>(
      [&] { grid(bad); }, "The text '" + std::string(bad) + "' of element nx is not a number of lines: a whole number "
                          "in decimal digits, as 10.");
  }
  expectThrowContaining<Plexary::DOMEvalException>(
      [&] { readShape<Grid>("Grid", elements({{"xSize", "1 m"}, {"ySize", "1"}, {"nx", "1"}, {"ny", "1"}})); },
      "}xSize is not a double.");
}

TEST(StaticShapes, MissingParameterIsLocatedAtTheObject) {
  // Each case leaves out exactly one required child, the one named in missing.
  struct Case {
    const char *element;
    std::string children, missing;
  } cases[] = {
      {"Sphere", "", "radius"},
      {"Frustum", elements({{"baseRadius", "1"}, {"topRadius", "1"}, {"innerBaseRadius", "0"}, {"innerTopRadius", "0"}}), "height"},
      {"Grid", elements({{"xSize", "1"}, {"ySize", "1"}, {"nx", "1"}}), "ny"},
      {"Cylinder", elements({{"radius", "1"}}), "height"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.element);
    Snippet s(std::string("<") + c.element + " " + glimraNs() + " name='s'>\n" + c.children + "</" + c.element + ">");
    // The element's tag decides which class is created here, which lets one loop serve four
    // shapes.
    auto o = ObjectFactory::create<Object>(s.root());
    try {
      o->initializeUsingXML(s.root());
      // Records the failure without leaving the loop, so the remaining shapes are still tried.
      ADD_FAILURE() << "no error";
    } catch (const Plexary::DOMEvalException &ex) {
      std::string what = ex.what();
      EXPECT_THAT(what, testing::HasSubstr("snippet.xml:1:"));
      EXPECT_THAT(what, testing::HasSubstr("Missing required child element {" + std::string(Plexary::glimraURI) + "}" + c.missing + "."));
    }
  }
  // Frame parameters are optional and stay 1.
  auto f = readShape<Frame>("Frame", "");
  EXPECT_EQ(f->getSize(), 1);
  EXPECT_EQ(f->getOffset(), 1);
}

}
