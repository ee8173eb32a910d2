// The gear shapes: parameters, their texts and which are required.

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "visualisation/gears.h"
#include "visualisation/object_factory.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using testing::HasSubstr;

namespace {

// Checks the gear classes in both directions between object and XML. readGear wraps child elements
// into a namespaced element and initialises a new gear from it, while ownChildren writes a gear
// and keeps just the part after the scale factor. Defaults compares that part for untouched gears,
// which fixes element names, order and number format. Texts feeds readGear with accepted and
// refused texts and ends with a copy made through the base class.
template<class T> std::shared_ptr<T> readGear(const std::string &element, const std::string &children) {
  Snippet s("<" + element + " " + glimraNs() + " name=\"g\">" + children + "</" + element + ">");
  auto o = ObjectFactory::create<T>();
  o->initializeUsingXML(s.root());
  return o;
}

// The elements up to </scaleFactor> are cut off, so the expected strings need not repeat them.
// What remains starts with a line break and still includes the closing tag of the gear.
template<class T> std::string ownChildren(T &object) {
  std::string xml = glimra_test::writtenXML(object);
  return xml.substr(xml.find("</scaleFactor>") + std::string("</scaleFactor>").size());
}

TEST(Gears, Defaults) {
  // These three elements follow the class's own angles in the four gears; CylindricalGear alone
  // writes two more behind them.
  const std::string common = "  <module>0.016</module>\n  <pressureAngle>0.349065850398866</pressureAngle>\n  <backlash>0</backlash>\n";
  EXPECT_EQ(ownChildren(*ObjectFactory::create<CylindricalGear>()),
            "\n  <numberOfTeeth>15</numberOfTeeth>\n  <width>0.05</width>\n  <helixAngle>0</helixAngle>\n" + common +
                "  <externalToothed>1</externalToothed>\n  <outsideRadius>0</outsideRadius>\n</CylindricalGear>");
  // Rack and PlanarGear differ just in their closing tag, so one expected text serves both.
  for (auto &[xml, name] : std::vector<std::pair<std::string, std::string>>{
           {ownChildren(*ObjectFactory::create<Rack>()), "Rack"}, {ownChildren(*ObjectFactory::create<PlanarGear>()), "PlanarGear"}})
    EXPECT_EQ(xml, "\n  <numberOfTeeth>15</numberOfTeeth>\n  <height>0.05</height>\n  <width>0.05</width>\n  <helixAngle>0</helixAngle>\n" +
                       common + "</" + name + ">");
  EXPECT_EQ(ownChildren(*ObjectFactory::create<BevelGear>()),
            "\n  <numberOfTeeth>15</numberOfTeeth>\n  <width>0.05</width>\n  <helixAngle>0</helixAngle>\n  <pitchAngle>0</pitchAngle>\n" +
                common + "</BevelGear>");
  // The getter returns the very double that the written text denotes, so the default survives a
  // write and a read unchanged.
  EXPECT_EQ(ObjectFactory::create<CylindricalGear>()->getPressureAngle(), 0.349065850398866);
}

TEST(Gears, Texts) {
  // Width stands before numberOfTeeth, the reverse of the written order, and the count has a plus
  // sign; both are accepted.
  const std::string required = "<width>2</width><numberOfTeeth>+15</numberOfTeeth>";
  // Of two width elements the first counts: the result is 2, not 3. Module and externalToothed are
  // absent and keep their defaults.
  auto g = readGear<CylindricalGear>("CylindricalGear", required + "<width>3</width>");
  EXPECT_EQ(g->getNumberOfTeeth(), 15);
  EXPECT_EQ(g->getWidth(), 2);
  EXPECT_EQ(g->getModule(), 0.016);
  EXPECT_TRUE(g->getExternalToothed());
  struct Bool {
    std::string text;
    bool value;
  } flags[] = {{"false", false}, {"0", false}, {" true ", true}, {"1", true}};
  // Both words and digits are accepted, and blanks around the word are ignored.
  for (auto &f : flags) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(readGear<CylindricalGear>("CylindricalGear", required + "<externalToothed>" + f.text + "</externalToothed>")
                  ->getExternalToothed(),
              f.value);
  }
  expectThrowContaining<Plexary::DOMEvalException>(
      [&] { readGear<CylindricalGear>("CylindricalGear", required + "<externalToothed>yes</externalToothed>"); },
      "Input is not bool:\nyes");
  // A bevel gear does not read externalToothed, so its bad text goes unnoticed; the rack below
  // ignores pitchAngle in the same way.
  auto b = readGear<BevelGear>("BevelGear", required + "<pitchAngle>-INFINITY</pitchAngle><externalToothed>x</externalToothed>");
  EXPECT_EQ(b->getPitchAngle(), -INFINITY);
  EXPECT_THAT(glimra_test::writtenXML(*b), HasSubstr("<pitchAngle>-inf</pitchAngle>"));
  auto r = readGear<Rack>("Rack", required + "<height>0.5</height><pitchAngle>x</pitchAngle>");
  EXPECT_EQ(r->getHeight(), 0.5);
  // A whole number needs integer syntax, so 15.0 is refused, and 2147483648 is one more than a
  // 32-bit int holds. "1e" lacks its exponent digits. The messages begin with "}" because the
  // element name follows its namespace in braces.
  for (auto &[children, message] : std::vector<std::pair<std::string, std::string>>{
           {"<numberOfTeeth>15.0</numberOfTeeth><width>1</width>", "}numberOfTeeth is not a whole number (as 3)."},
           {"<numberOfTeeth>2147483648</numberOfTeeth><width>1</width>", "}numberOfTeeth is not a whole number (as 3)."},
           {"<numberOfTeeth>1</numberOfTeeth><width>1e</width>", "}width is not a double."},
           {"<numberOfTeeth>1</numberOfTeeth>", "}width."}}) {
    SCOPED_TRACE(children);
    expectThrowContaining<Plexary::DOMEvalException>([&] { readGear<CylindricalGear>("CylindricalGear", children); }, message);
  }
  // Width and tooth count are enough for a cylindrical gear, but a planar gear also needs its
  // height.
  expectThrowContaining<Plexary::DOMEvalException>([&] { readGear<PlanarGear>("PlanarGear", required); }, "}height.");
  // A copy keeps the class and the parameters.
  g->setOutsideRadius(-2);
  // The factory sees just a RigidBody pointer, so the class must come from the object itself;
  // otherwise this cast gives null. The radius -2 differs from the default 0, which shows that the
  // value was copied.
  auto copy = std::dynamic_pointer_cast<CylindricalGear>(ObjectFactory::create<RigidBody>(std::shared_ptr<RigidBody>(g)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getOutsideRadius(), -2);
}

}
