// Bodies: drawing settings, colour settings, the rigid body's placement, switches and data.

#include <cmath>
#include <limits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "visualisation/cube.h"
#include "visualisation/group.h"
#include "visualisation/invisible_body.h"
#include "visualisation/object_factory.h"
#include "timeseries/tests/message_capture.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using jorvak_test::TestDirectory;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using testing::HasSubstr;

namespace {

// Wraps the given attributes and children in a body element named "b" and reads it into a new
// object, so whatever the text leaves out shows the constructor's value. Exceptions from reading
// pass through, which the tests for bad input rely on.
std::shared_ptr<InvisibleBody> readBody(const std::string &attributes, const std::string &children = "") {
  Snippet s("<InvisibleBody " + glimraNs() + " name=\"b\" " + attributes + ">" + children + "</InvisibleBody>");
  auto b = ObjectFactory::create<InvisibleBody>();
  b->initializeUsingXML(s.root());
  return b;
}

// Switches and the draw method count only in their exact spelling: "FALSE", "yes" and "Lines" are
// passed over and the defaults true, false and filled remain. Numbers are read more loosely, in
// the manner of std::stod: a leading blank and trailing text are accepted, so "2.5px" gives 2.5,
// and hexadecimal "0x10" gives 16.
TEST(Body, DrawingSettingsAreReadByExactTexts) {
  struct Case {
    std::string attributes;
    bool outLine, shilouetteEdge;
    Body::DrawStyle drawMethod;
    double pointSize, lineWidth;
  } cases[] = {
      {"", true, false, Body::filled, 0, 0},
      {"outLine=\"0\" shilouetteEdge=\"1\" drawMethod=\"points\"", false, true, Body::points, 0, 0},
      {"outLine=\"false\" shilouetteEdge=\"true\" drawMethod=\"lines\"", false, true, Body::lines, 0, 0},
      {"outLine=\"FALSE\" shilouetteEdge=\"yes\" drawMethod=\"Lines\"", true, false, Body::filled, 0, 0},
      {"pointSize=\" 3\" lineWidth=\"2.5px\"", true, false, Body::filled, 3, 2.5},
      {"pointSize=\"0x10\" lineWidth=\"-inf\"", true, false, Body::filled, 16, -INFINITY},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.attributes);
    auto b = readBody(c.attributes);
    EXPECT_EQ(b->getOutLine(), c.outLine);
    EXPECT_EQ(b->getShilouetteEdge(), c.shilouetteEdge);
    EXPECT_EQ(b->getDrawMethod(), c.drawMethod);
    EXPECT_EQ(b->getPointSize(), c.pointSize);
    EXPECT_EQ(b->getLineWidth(), c.lineWidth);
  }
  // A number too large for a double and a text without any number are told apart by exception
  // type, the same two that std::stod throws.
  EXPECT_THROW(readBody("pointSize=\"3e400\""), std::out_of_range);
  EXPECT_THROW(readBody("lineWidth=\"\""), std::invalid_argument);
  EXPECT_THROW(readBody("pointSize=\"px\""), std::invalid_argument);
}

// Writes one body twice, first with its defaults and then with every drawing setting changed, so
// an attribute stuck at a fixed text would be noticed.
TEST(Body, WritesAllDrawingSettings) {
  auto b = ObjectFactory::create<InvisibleBody>();
  xercesc::DOMElement *e;
  glimra_test::writtenXML(*b, &e);
  auto w = Plexary::wrapElement(e);
  EXPECT_EQ(w->getAttribute("outLine"), "true");
  EXPECT_EQ(w->getAttribute("shilouetteEdge"), "false");
  EXPECT_EQ(w->getAttribute("drawMethod"), "filled");
  EXPECT_EQ(w->getAttribute("pointSize"), "0");
  EXPECT_EQ(w->getAttribute("lineWidth"), "0");
  b->setOutLine(false);
  b->setShilouetteEdge(true);
  b->setDrawMethod(Body::points);
  b->setPointSize(0.5);
  b->setLineWidth(1e20);
  glimra_test::writtenXML(*b, &e);
  // The wrapper from the first write still refers to the earlier element, so it is made anew.
  w = Plexary::wrapElement(e);
  EXPECT_EQ(w->getAttribute("outLine"), "false");
  EXPECT_EQ(w->getAttribute("shilouetteEdge"), "true");
  EXPECT_EQ(w->getAttribute("drawMethod"), "points");
  EXPECT_EQ(w->getAttribute("pointSize"), "0.5");
  // Compared as text, which also pins the number format: 1e20 appears in exponent form with a plus
  // sign.
  EXPECT_EQ(w->getAttribute("lineWidth"), "1e+20");
}

TEST(DynamicColoredBody, ColourChildren) {
  auto b = readBody("");
  EXPECT_EQ(b->getMinimalColorValue(), 0);
  EXPECT_EQ(b->getMaximalColorValue(), 1);
  // NaN stands for no dynamic colour; it needs isnan because NaN never compares equal, not even to
  // itself.
  EXPECT_TRUE(std::isnan(b->getDynamicColor()));
  EXPECT_EQ(b->getDiffuseColor(), (std::vector<double>{-1, 1, 1}));
  EXPECT_EQ(b->getTransparency(), 0);
  std::string xml = glimra_test::writtenXML(*b);
  EXPECT_THAT(xml, HasSubstr("<minimalColorValue>0</minimalColorValue>"));
  EXPECT_THAT(xml, HasSubstr("<maximalColorValue>1</maximalColorValue>"));
  EXPECT_THAT(xml, HasSubstr("<transparency>0</transparency>"));
  // The default colour {-1, 1, 1} is left out of the XML, while the other three children are
  // written even at their defaults.
  EXPECT_THAT(xml, testing::Not(HasSubstr("diffuseColor")));

  // Covers the spellings -INF and NaN and uneven blanks inside the vector.
  auto c = readBody("", "<transparency>0.25</transparency><minimalColorValue>-INF</minimalColorValue>"
                        "<maximalColorValue>NaN</maximalColorValue><diffuseColor>[ 0.5 ; 1;1 ]</diffuseColor>");
  EXPECT_EQ(c->getMinimalColorValue(), -INFINITY);
  EXPECT_TRUE(std::isnan(c->getMaximalColorValue()));
  EXPECT_EQ(c->getDiffuseColor(), (std::vector<double>{0.5, 1, 1}));
  EXPECT_EQ(c->getTransparency(), 0.25);

  // An empty text means that no diffuseColor child is expected. A negative or NaN hue is left out
  // while saturation and value are both 1; {-1, 0.5, 1} is written although its hue is negative,
  // and hue 0 is an ordinary colour that must be written.
  const std::pair<std::vector<double>, std::string> colours[] = {
      {{-0.5, 1, 1}, ""}, {{-1, 0.5, 1}, "[-1; 0.5; 1]"}, {{0, 1, 1}, "[0; 1; 1]"},
      {{std::numeric_limits<double>::quiet_NaN(), 1, 1}, ""}};
  for (auto &[hsv, text] : colours) {
    b->setDiffuseColor(hsv);
    std::string written = glimra_test::writtenXML(*b);
    if (text.empty())
      EXPECT_THAT(written, testing::Not(HasSubstr("diffuseColor")));
    else
      EXPECT_THAT(written, HasSubstr("<diffuseColor>" + text + "</diffuseColor>"));
  }
  // Known values are set first, so the last check can tell that the rejected four-value vector
  // changed nothing.
  b->setDiffuseColor(0.1, 0.2, 0.3);
  expectThrowContaining<std::runtime_error>([&] { b->setDiffuseColor({1, 2, 3, 4}); }, "the dimension does not match");
  EXPECT_EQ(b->getDiffuseColor(), (std::vector<double>{0.1, 0.2, 0.3}));
}

TEST(DynamicColoredBody, BadColourChildren) {
  // `message` is a part of the expected error text and `at` the element that the error's location
  // must name. Unlike the pointSize attribute, a child's number may not start with a blank, so "
  // 1" fails. In the vector with two extreme exponents the message names only the huge number; the
  // tiny one, which comes first, is not the one reported.
  struct Case {
    std::string children, message, at;
  } cases[] = {
      {"<minimalColorValue> 1</minimalColorValue>",
       "The text ' 1' of element {" + std::string(Plexary::glimraURI) + "}minimalColorValue is not a double.", "minimalColorValue"},
      {"<transparency>x</transparency>", "}transparency is not a double.", "transparency"},
      {"<transparency>-1e400</transparency>", "}transparency is out of range of a double.", "transparency"},
      {"<diffuseColor>[1;\xc3\xa9]</diffuseColor>", "'[1;\xc3\xa9]' does not contain a double vector.", "diffuseColor"},
      {"<diffuseColor>[4.9e-2147483648;1;4.9e2147483648]</diffuseColor>",
       "the number 4.9e2147483648 is out of range of a double.", "diffuseColor"},
      {"<diffuseColor>[1; 2]</diffuseColor>", "Expected vector of size 3 but got vector of size 2.", "diffuseColor"},
      {"<diffuseColor>1 2 3</diffuseColor>", "'1 2 3' does not contain a double vector.", "diffuseColor"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.children);
    // Caught by hand instead of with expectThrowContaining, because the location is checked as
    // well as the message.
    try {
      readBody("", c.children);
      ADD_FAILURE() << "no error";
    } catch (const Plexary::DOMEvalException &ex) {
      EXPECT_THAT(ex.getMessage(), HasSubstr(c.message));
      // ASSERT ends the test here if the stack is empty, since the next line reads its first
      // entry.
      ASSERT_FALSE(ex.getLocationStack().empty());
      EXPECT_THAT(ex.getLocationStack()[0].getRootXPathExpression(), HasSubstr(c.at));
    }
  }
}

// Values from 2 to 4 map linearly onto hues from 2/3 (blue) down to 0 (red). The middle value 3
// gives (1 - 0.5) * 2/3 = 1/3. Values outside the range take the hue of the nearer end: 1 behaves
// like 2, and 5 like 4.
TEST(DynamicColoredBody, HueOfColourValues) {
  auto b = ObjectFactory::create<InvisibleBody>();
  b->setMinimalColorValue(2);
  b->setMaximalColorValue(4);
  const std::pair<double, double> cases[] = {{1, 2. / 3}, {2, 2. / 3}, {3, 1. / 3}, {4, 0}, {5, 0}};
  // Compared with a tolerance of a few units in the last place, as the hue is a rounded result.
  for (auto &[value, hue] : cases)
    EXPECT_DOUBLE_EQ(b->hueOfColorValue(value), hue) << value;
}

TEST(RigidBody, PlacementAndSwitches) {
  auto b = ObjectFactory::create<InvisibleBody>();
  std::string xml = glimra_test::writtenXML(*b);
  for (const char *s : {"localFrame=\"false\"", "referenceFrame=\"false\"", "path=\"false\"", "dragger=\"false\""})
    EXPECT_THAT(xml, HasSubstr(s));
  // One long text, so that the order, the indentation and the position after the colour children
  // are checked together with the values.
  EXPECT_THAT(xml, HasSubstr("<transparency>0</transparency>\n  <initialTranslation>[0; 0; 0]</initialTranslation>\n"
                             "  <initialRotation>[0; 0; 0]</initialRotation>\n  <scaleFactor>1</scaleFactor>\n"
                             "</InvisibleBody>"));

  // "0" and "TRUE" both leave their switch off, the latter because only exact spellings count. The
  // scale factor stands before the rotation here, the reverse of the written order, and the
  // translation is missing, so it must stay at zeros.
  auto r = readBody("localFrame=\"1\" referenceFrame=\"true\" path=\"0\" dragger=\"TRUE\"",
                    "<scaleFactor>0.1</scaleFactor><initialRotation>[0.1;0.2;0.3]</initialRotation>");
  EXPECT_TRUE(r->getLocalFrame());
  EXPECT_TRUE(r->getReferenceFrame());
  EXPECT_FALSE(r->getPath());
  EXPECT_FALSE(r->getDragger());
  EXPECT_EQ(r->getInitialTranslation(), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(r->getInitialRotation(), (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(r->getScaleFactor(), 0.1);
  xml = glimra_test::writtenXML(*r);
  EXPECT_THAT(xml, HasSubstr("localFrame=\"true\""));
  EXPECT_THAT(xml, HasSubstr("<scaleFactor>0.1</scaleFactor>"));
  // Reading the written text into a new body and writing that again must give identical text. As
  // the switches, rotation and scale factor differ from their defaults, a value that is written
  // but not read back would show up.
  auto back = ObjectFactory::create<InvisibleBody>();
  back->initializeUsingXML(Snippet(xml).root());
  EXPECT_EQ(glimra_test::writtenXML(*back), xml);

  // One value too few and one too many, since the length must be exactly 3.
  for (auto bad : {std::vector<double>{1, 2}, std::vector<double>{1, 2, 3, 4}}) {
    expectThrowContaining<std::runtime_error>([&] { r->setInitialRotation(bad); }, "the dimension does not match");
    expectThrowContaining<std::runtime_error>([&] { r->setInitialTranslation(bad); }, "the dimension does not match");
  }
  // The rejected vectors must not have touched the earlier rotation.
  EXPECT_EQ(r->getInitialRotation(), (std::vector<double>{0.1, 0.2, 0.3}));
  // The same mistake in XML is reported as a DOMEvalException instead of the setter's plain
  // runtime_error.
  expectThrowContaining<Plexary::DOMEvalException>(
      [&] { readBody("", "<initialTranslation>[1;2]</initialTranslation>"); }, "Expected vector of size 3");
}

// A top-level group with one body, written into a scratch directory.
template<class T> struct Written {
  // Declared first and therefore destroyed last, after the group and the body whose files lie in
  // this directory.
  TestDirectory dir;
  std::shared_ptr<Group> top = ObjectFactory::create<Group>();
  std::shared_ptr<T> body = ObjectFactory::create<T>();
  Written() {
    top->setName("w");
    top->setFileName(dir / "w.glmrx");
    body->setName("b");
    top->addObject(body);
    // Comes last because it creates the files and series for what has been named and added so far;
    // afterwards the body accepts rows.
    top->write();
  }
};

TEST(RigidBody, DataRows) {
  // A body that was never written has no series: reading quietly gives no rows, or eight zeros for
  // whatever index, while appending throws.
  auto lone = ObjectFactory::create<InvisibleBody>();
  EXPECT_EQ(lone->getRows(), 0);
  EXPECT_EQ(lone->getRow(7), std::vector<double>(8, 0.0));
  expectThrowContaining<std::runtime_error>([&] { lone->append(std::vector<double>(8, 0.0)); },
                                            "can not append data to an environment object");

  Written<InvisibleBody> w;
  auto &b = *w.body;
  // The path follows the names: the group "b" of the body, then its series "data".
  auto *serie = w.top->getHDF5File()->openChildObject<H5::VectorSerie<double>>("b/data");
  EXPECT_EQ(serie->getColumnLabel(), (std::vector<std::string>{"Time", "x", "y", "z", "alpha", "beta", "gamma", "color"}));
  // No dynamic colour is set yet, so this row keeps its own colour value 0.2.
  b.append(std::vector<double>{0, 1, 2, 3, 4, 5, 6, 0.2});
  // The rejected row must leave nothing behind, which the count of 3 below confirms.
  expectThrowContaining<std::runtime_error>([&] { b.append(std::vector<double>(7, 0.0)); },
                                            "the dimension does not match");
  // From here on 0.7 takes the place of the last column, so both the 0.2 and the 0.9 of the next
  // two rows are stored as 0.7.
  b.setDynamicColor(0.7);
  std::vector<double> row{1, 1, 2, 3, 4, 5, 6, 0.2};
  b.append(row);
  // The replacement must happen in a copy; the caller's row stays unchanged.
  EXPECT_EQ(row[7], 0.2);
  std::array<double, 8> fixed{2, 0, 0, 0, 0, 0, 0, 0.9};
  b.append(fixed);
  // Appended rows can still be in the series' row cache, so they are flushed before being read
  // back.
  w.top->getHDF5File()->flush();
  ASSERT_EQ(b.getRows(), 3);
  EXPECT_EQ(b.getRow(0)[7], 0.2);
  EXPECT_EQ(b.getRow(1)[7], 0.7);
  EXPECT_EQ(b.getRow(2)[7], 0.7);
  // Indexes just before the first and just after the last row give zeros instead of an error.
  EXPECT_EQ(b.getRow(-1), std::vector<double>(8, 0.0));
  EXPECT_EQ(b.getRow(3), std::vector<double>(8, 0.0));

  // The group of the body exists already.
  expectThrowContaining<H5::Exception>([&] { b.createHDF5File(); }, "A element of name b already exists.");
}

TEST(RigidBody, MissingDataIsNoError) {
  TestDirectory dir;
  {
    // The inner block destroys the writing group and the data file object before the same files
    // are opened for reading.
    auto top = ObjectFactory::create<Group>();
    top->setName("t");
    top->setFileName(dir / "t.glmrx");
    auto b = ObjectFactory::create<Cube>();
    b->setName("c");
    top->addObject(b);
    top->write(true, false);
    // A data file whose group "c" has no "data".
    H5::File f(dir / "t.glmrh5", H5::File::write);
    // The group carries the cube's name, so opening the group succeeds and only the step to its
    // series fails.
    f.createChildObject<H5::Group>("c")();
  }
  // Set up before read(), because the warning is issued while the files are opened.
  chronak_test::MessageCapture warn(talvix::Atom::Warn);
  auto top = ObjectFactory::create<Group>();
  top->setFileName(dir / "t.glmrx");
  top->read();
  // The cast is unchecked and relies on the cube being the only object that was written.
  auto c = std::static_pointer_cast<Cube>(top->getObjects()[0]);
  // The group is there even though its series is not, which separates this case from a missing
  // group; the last check makes sure that no group warning appears either.
  EXPECT_NE(c->getHDF5Group(), nullptr);
  EXPECT_EQ(c->getRows(), 0);
  // Missing data is no error, but the user is told, with the reason.
  EXPECT_THAT(warn.get(), HasSubstr("Unable to open the HDF5 Dataset 'data'. Using 0 for all data. Reason: In element " +
                                    (dir / "t.glmrh5") + "/c/data: Calling the HDF5 function failed"));
  EXPECT_THAT(warn.get(), testing::Not(HasSubstr("Unable to open the HDF5 Group")));
}

}
