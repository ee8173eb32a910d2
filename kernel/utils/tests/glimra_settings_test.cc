// Visualisation settings objects: a fixture with every settings type, validated by the
// kernel's schema and read back; the objects made from the settings; and bad input.

#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include "kernel/utils/glimra_settings.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/extrusion.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/object_factory.h"
#include "testsupport/captured_messages.h"
#include "xmlhelper/dom.h"

using namespace Jorvak;
using xercesc::DOMElement;

namespace {

// The settings elements of the fixture by their local name, in document order.
std::vector<DOMElement *> elementsNamed(DOMElement *root, const std::string &name) {
  // Looks at the direct children of root and does not descend, so an element nested deeper is not
  // found. No match gives an empty vector.
  std::vector<DOMElement *> found;
  for (DOMElement *e = root->getFirstElementChild(); e; e = e->getNextElementSibling())
    if (Plexary::X() % e->getLocalName() == name)
      found.push_back(e);
  return found;
}

// Holds the settings document that the TEST_F cases below share. It is parsed once for the suite
// rather than per test, before the first of them runs.
class Fixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
      doc = Plexary::DOMParser::create(boost::filesystem::path(SETTINGS_FIXTURE_DIR "/catalog.xml"))
                ->parse(SETTINGS_FIXTURE_DIR "/settings.xml", nullptr, false);
    }
    // Drops the suite's reference after the last test instead of leaving the document to static
    // destruction at exit. Element pointers from first() belong to the document and must not be
    // used after it is gone.
    static void TearDownTestSuite() { doc.reset(); }
    // The index counts from 0 among children of the same name, so first("coloredBody", 1) is the
    // second one. With too few of them at() throws std::out_of_range, which fails the test instead
    // of handing on a bad pointer.
    static DOMElement *first(const std::string &name, int index = 0) {
      return elementsNamed(doc->getDocumentElement(), name).at(index);
    }
    static std::shared_ptr<xercesc::DOMDocument> doc;
};
// Definition the static member needs outside the class; the pointer is empty until
// SetUpTestSuite() fills it.
std::shared_ptr<xercesc::DOMDocument> Fixture::doc;

// Follows one element through both stages: initializeUsingXML() reads it into the settings object,
// then createGlimra() hands the values to a new arrow. EXPECT_EQ compares doubles exactly, so the
// 0.1 in the colour must arrive as the very double the literal gives.
TEST_F(Fixture, ArrowToDoubleHeadOfSizeTwo) {
  GlimraArrow settings;
  settings.initializeUsingXML(first("arrow"));
  EXPECT_EQ(settings.getColorRepresentation(), 1u); // 'absoluteValue'
  auto arrow = settings.createGlimra();
  EXPECT_EQ(arrow->getDiameter(), 0.5);
  EXPECT_EQ(arrow->getHeadDiameter(), 1);
  EXPECT_EQ(arrow->getHeadLength(), 1.5);
  EXPECT_EQ(arrow->getType(), 5);
  EXPECT_EQ(arrow->getReferencePoint(), Glimra::Arrow::midPoint);
  EXPECT_EQ(arrow->getScaleLength(), 3);
  EXPECT_EQ(arrow->getDiffuseColor(), (std::vector<double>{0.1, 1, 1}));
}

// Here the friction arrow's target comes from the object factory rather than createGlimra(), so
// initializeObject() is checked on an object the settings did not make themselves.
TEST_F(Fixture, InteractionAndFrictionArrows) {
  GlimraInteractionArrow interaction;
  interaction.initializeUsingXML(first("interactionArrow"));
  EXPECT_EQ(interaction.getSideOfInteraction(), 1u);
  GlimraFrictionArrow friction;
  friction.initializeUsingXML(first("frictionArrow"));
  EXPECT_EQ(friction.getSideOfInteraction(), 2u);
  EXPECT_EQ(friction.getColorRepresentation(), 2u); // 'stickslip'
  auto arrow = Glimra::ObjectFactory::create<Glimra::Arrow>();
  friction.initializeObject(arrow);
  EXPECT_EQ(arrow->getType(), Glimra::Arrow::toHead);
}

// The colour representation is the position of the word among the allowed ones, counted from 0: in
// 'none', 'deflection', 'tensileForce' the third word gives 2.
TEST_F(Fixture, CoilSpring) {
  GlimraCoilSpring settings;
  settings.initializeUsingXML(first("coilSpring"));
  EXPECT_EQ(settings.getColorRepresentation(), 2u); // 'tensileForce'
  auto spring = settings.createGlimra();
  EXPECT_EQ(spring->getNumberOfCoils(), 5);
  EXPECT_EQ(spring->getSpringRadius(), 0.1);
  EXPECT_EQ(spring->getCrossSectionRadius(), 0.01);
  EXPECT_EQ(spring->getScaleFactor(), 2);
  EXPECT_EQ(spring->getNominalLength(), 0.5);
  EXPECT_EQ(spring->getType(), Glimra::CoilSpring::polyline);
}

// One cube passes through several settings objects in turn, so the later calls to
// initializeObject() meet what the earlier ones left. The checks thereby show that old values are
// overwritten, not just that a fresh object is filled.
TEST_F(Fixture, ColouredBodiesAndTheIdentifier) {
  GlimraBody body;
  body.initializeUsingXML(first("body"));
  auto cube = Glimra::ObjectFactory::create<Glimra::Cube>();
  body.initializeObject(cube);
  EXPECT_EQ(cube->getID(), "model/body");

  GlimraColoredBody defaults, colored;
  defaults.initializeUsingXML(first("coloredBody", 0));
  colored.initializeUsingXML(first("coloredBody", 1));
  EXPECT_EQ(defaults.getID(), "");
  // A negative hue is a legal value that colours by value, which is why the range test further
  // down expects no warning for it.
  EXPECT_EQ(defaults.getDiffuseColor()(0), -1);
  defaults.initializeObject(cube);
  EXPECT_EQ(cube->getID(), ""); // the identifier goes along, also when empty
  colored.initializeObject(cube);
  EXPECT_EQ(cube->getDiffuseColor(), (std::vector<double>{0.5, 1, 1}));
  EXPECT_EQ(cube->getTransparency(), 0.25);
  EXPECT_EQ(cube->getPointSize(), 2);
  EXPECT_EQ(cube->getLineWidth(), 3);

  GlimraDynamicColoredBody dynamic;
  dynamic.initializeUsingXML(first("dynamicColoredBody"));
  dynamic.initializeObject(cube);
  EXPECT_EQ(cube->getMinimalColorValue(), -1);
  EXPECT_EQ(cube->getMaximalColorValue(), 2);
}

// Covers types whose drawn object is derived from the settings rather than copied one to one: the
// line becomes two vertices, the plane three lengths, and the contours an object without geometry.
TEST_F(Fixture, FrameLinePlaneAndContours) {
  GlimraFrame frame;
  frame.initializeUsingXML(first("frame"));
  EXPECT_EQ(frame.getSize(), 2);
  EXPECT_EQ(frame.getOffset(), 0.5);
  GlimraLine line;
  line.initializeUsingXML(first("line"));
  // The line is centred on the origin along the second axis; from -1 to 1 it has a length of 2.
  EXPECT_EQ(line.getVertexPositions(), (std::vector<std::vector<double>>{{0, -1, 0}, {0, 1, 0}}));
  auto lineSet = line.createGlimra();
  EXPECT_EQ(lineSet->getVertexPositions(), line.getVertexPositions());
  EXPECT_EQ(lineSet->getIndices(), (std::vector<int>{0, 1}));
  GlimraPlane plane;
  plane.initializeUsingXML(first("plane"));
  // The settings take two lengths (compare [1;-3] in the range test below), while the drawn object
  // has three. The leading 0 leaves it without extent along the first axis.
  EXPECT_EQ(plane.createGlimra()->getLength(), (std::vector<double>{0, 2, 3}));
  GlimraPlanarContour planar;
  planar.initializeUsingXML(first("planarContour"));
  EXPECT_EQ(planar.getNodes(), (std::vector<double>{0, 0.5, 1}));
  EXPECT_TRUE(planar.getFilled());
  // Filled: an extrusion; otherwise a line set; either has the colour settings and no
  // geometry yet (the contour samples its curve into it).
  auto extrusion = std::dynamic_pointer_cast<Glimra::Extrusion>(planar.createGlimra());
  // ASSERT rather than EXPECT, because the pointer is dereferenced next and dynamic_pointer_cast
  // gives null when createGlimra() returned another type.
  ASSERT_TRUE(extrusion);
  EXPECT_TRUE(extrusion->getContours().empty());
  EXPECT_EQ(extrusion->getDiffuseColor(), (std::vector<double>{planar.getDiffuseColor()(0), planar.getDiffuseColor()(1),
                                                               planar.getDiffuseColor()(2)}));
  // Not initialised from XML, so this uses the default of the filled setting, which must be false
  // for a line set to come out.
  GlimraPlanarContour outline;
  auto outlineSet = std::dynamic_pointer_cast<Glimra::IndexedLineSet>(outline.createGlimra());
  ASSERT_TRUE(outlineSet);
  EXPECT_TRUE(outlineSet->getVertexPositions().empty());
  GlimraSpatialContour spatial;
  spatial.initializeUsingXML(first("spatialContour"));
  EXPECT_EQ(spatial.getEtaNodes(), (std::vector<double>{0, 1}));
  EXPECT_EQ(spatial.getXiNodes(), (std::vector<double>{0, 1, 2}));
  auto faces = spatial.createGlimra();
  EXPECT_TRUE(faces->getIndices().empty());
  EXPECT_EQ(faces->getTransparency(), spatial.getTransparency());
}

// Settings read from a snippet of children in the kernel's namespace.
template<class Settings> Settings readSnippet(const std::string &children) {
  // A writable array, not a pointer to a literal, because mkstemp() replaces the six X in place.
  // It also creates the file, so test processes running at the same time get different names.
  char name[] = "/tmp/glimra-settings-XXXXXX";
  int fd = mkstemp(name);
  close(fd);
  // The stream is a temporary destroyed at the semicolon, which flushes and closes the file before
  // the parser reads it.
  std::ofstream(name) << "<s xmlns='" << Plexary::jorvakURI << "'>" << children << "</s>";
  // Removes the file when the function is left, also by an exception, which is how the tests of
  // refused input leave it.
  struct Remove {
    const char *file;
    ~Remove() { std::remove(file); }
  } remove{name};
  // The document is held in a variable so that its root element stays valid while the settings are
  // read. It is released on return, and the settings alone are handed back.
  auto doc = Plexary::DOMParser::create()->parse(name, nullptr, false);
  Settings s;
  s.initializeUsingXML(doc->getDocumentElement());
  return s;
}

// The root element of a snippet written to a temporary file glimra-settings-*, which lives as
// long as the returned document (the elements keep their file and line).
std::shared_ptr<xercesc::DOMDocument> parseSnippet(const std::string &text) {
  char name[] = "/tmp/glimra-settings-XXXXXX";
  int fd = mkstemp(name);
  close(fd);
  std::ofstream(name) << text;
  struct Remove {
    const char *file;
    ~Remove() { std::remove(file); }
  } remove{name};
  // The return value is made before the locals are destroyed, so parsing is finished when the
  // guard deletes the file.
  return Plexary::DOMParser::create()->parse(name, nullptr, false);
}

// Drawing values out of their range, in the kernel's settings and in the visualisation objects
// the model names: each is warned of at its element's line with its value, and drawn as given.
// Every snippet puts its first child on line 2.
TEST(GlimraSettings, DrawingValuesOutOfRangeAreWarnedOfAtTheirLine) {
  using Read = std::function<void(DOMElement *)>;
  // Readers for the table below. They work on throwaway objects: the values read are dropped, and
  // the messages issued on the way are what the test compares.
  const Read colored = [](DOMElement *e) { GlimraColoredBody().initializeUsingXML(e); };
  const Read dynamic = [](DOMElement *e) { GlimraDynamicColoredBody().initializeUsingXML(e); };
  const Read arrow = [](DOMElement *e) { GlimraArrow().initializeUsingXML(e); };
  const Read spring = [](DOMElement *e) { GlimraCoilSpring().initializeUsingXML(e); };
  const Read frame = [](DOMElement *e) { GlimraFrame().initializeUsingXML(e); };
  const Read plane = [](DOMElement *e) { GlimraPlane().initializeUsingXML(e); };
  const Read shape = [](DOMElement *e) { Glimra::ObjectFactory::create<Glimra::Object>(e)->initializeUsingXML(e); };
  const std::string gl = "gl:";
  // One row per input. A bound that the snippet does not set is the default: a minimum of 5 alone
  // is held against the maximum 1. The segment count is derived: 1e8 rad divided by pi/10 is
  // 318309886.18, reported as 318309886.
  struct Case {
    const char *what;
    Read read;
    std::string element; // the root's tag ("" for the kernel's settings element)
    std::string children;
    // Entries begin at the colon after the file name, since that name is random, and may stop
    // before the message ends.
    std::vector<std::string> warnings; // each located "file:line: element value ..."; none when empty
    // Inserted as it stands into the opening tag, so a value has to begin with a space, as in "
    // lineWidth='-6'".
    std::string attributes = "";       // of the root element of a shape
  } cases[] = {
      {"colour out of [0, 1]", colored, "", "<diffuseColor>[2;5;-1]</diffuseColor>",
       {":2: diffuseColor entry 1 (hue) 2 lies above 1", ":2: diffuseColor entry 2 (saturation) 5 lies outside [0, 1]",
        ":2: diffuseColor entry 3 (value) -1 lies outside [0, 1]"}},
      {"negative hue colours by value", colored, "", "<diffuseColor>[-1;1;1]</diffuseColor>", {}},
      {"transparency above 1", colored, "", "<transparency>2</transparency>",
       {":2: transparency 2 lies outside [0, 1]"}},
      {"negative line width", colored, "", "<lineWidth>-2</lineWidth>", {":2: lineWidth -2 is negative"}},
      // A NaN is named as what it is, not as a negative value or one above a bound.
      {"colour not a number", colored, "", "<diffuseColor>[nan;1;nan]</diffuseColor>",
       {":2: diffuseColor entry 1 (hue) nan is not a number", ":2: diffuseColor entry 3 (value) nan is not a number"}},
      {"transparency not a number", colored, "", "<transparency>nan</transparency>",
       {":2: transparency nan is not a number"}},
      {"sphere radius not a number", shape, "Sphere", "<gl:radius>nan</gl:radius>", {":2: radius nan is not a number"}},
      {"cuboid length not a number", shape, "Cuboid", "<gl:length>[1;nan;1]</gl:length>",
       {":2: length entry 2 nan is not a number"}},
      {"minimal colour value above the maximal", dynamic, "",
       "<minimalColorValue>5</minimalColorValue>\n<maximalColorValue>1</maximalColorValue>",
       {":3: maximalColorValue 1 lies below the minimum 5"}},
      {"minimal colour value above the default maximal", dynamic, "", "<minimalColorValue>5</minimalColorValue>",
       {":2: minimalColorValue 5 lies above the maximum 1"}},
      {"unknown arrow type", arrow, "", "<type>'banana'</type>", {":2: type 'banana' is none of 'line', 'fromHead'"}},
      {"negative arrow size", arrow, "", "<scaleSize>-2</scaleSize>", {":2: scaleSize -2 is negative"}},
      {"negative scale length draws the arrow reversed", arrow, "", "<scaleLength>-1</scaleLength>", {}},
      {"arrow scale length not a number", arrow, "", "<scaleLength>nan</scaleLength>",
       {":2: scaleLength nan is not a finite number"}},
      {"coil spring of negative coils", spring, "", "<numberOfCoils>-10</numberOfCoils>",
       {":2: numberOfCoils -10 is negative"}},
      {"coil spring of more coils than are drawn", spring, "", "<numberOfCoils>2000000</numberOfCoils>",
       {":2: numberOfCoils 2000000 lies above 1000000, the most coils of a spring the viewer draws"}},
      {"derived cross-section and nominal length", spring, "",
       "<crossSectionRadius>-1</crossSectionRadius>\n<nominalLength>-1</nominalLength>", {}},
      {"cross-section and nominal length not numbers", spring, "",
       "<crossSectionRadius>nan</crossSectionRadius>\n<nominalLength>inf</nominalLength>",
       {":2: crossSectionRadius nan is not a finite number", ":3: nominalLength inf is not a finite number"}},
      {"unknown spring type", spring, "", "<type>'coiled'</type>", {":2: type 'coiled' is none of 'tube'"}},
      {"negative frame size", frame, "", "<size>-1</size>", {":2: size -1 is negative"}},
      {"negative plane length", plane, "", "<length>[1;-3]</length>", {":2: length entry 2 -3 is negative"}},
      {"sphere of negative radius", shape, "Sphere", "<gl:radius>-3</gl:radius>", {":2: radius -3 is negative"}},
      {"cuboid of a negative length", shape, "Cuboid", "<gl:length>[1;-1;1]</gl:length>",
       {":2: length entry 2 -1 is negative"}},
      {"shape colour, transparency and colour range", shape, "Sphere",
       "<gl:minimalColorValue>2</gl:minimalColorValue>\n<gl:maximalColorValue>1</gl:maximalColorValue>\n"
       "<gl:diffuseColor>[0;1;2]</gl:diffuseColor>\n<gl:transparency>-0.5</gl:transparency>\n<gl:radius>1</gl:radius>",
       {":3: maximalColorValue 1 lies below the minimum 2", ":4: diffuseColor entry 3 (value) 2 lies outside [0, 1]",
        ":5: transparency -0.5 lies outside [0, 1]"}},
      {"coil spring shape of negative coils", shape, "CoilSpring",
       "<gl:type>'tube'</gl:type>\n<gl:numberOfCoils>-10</gl:numberOfCoils>\n<gl:springRadius>1</gl:springRadius>",
       {":3: numberOfCoils -10 is negative"}},
      {"arrow shape of an unknown type", shape, "Arrow",
       "<gl:diameter>1</gl:diameter>\n<gl:headDiameter>1</gl:headDiameter>\n<gl:headLength>-1</gl:headLength>\n"
       "<gl:type>'banana'</gl:type>\n<gl:scaleLength>-1</gl:scaleLength>",
       {":4: headLength -1 is negative", ":5: type 'banana' is none of 'line'"}},
      {"arrow shape of a scale length not a number", shape, "Arrow",
       "<gl:diameter>1</gl:diameter>\n<gl:headDiameter>1</gl:headDiameter>\n<gl:headLength>1</gl:headLength>\n"
       "<gl:type>'line'</gl:type>\n<gl:scaleLength>nan</gl:scaleLength>",
       {":6: scaleLength nan is not a finite number"}},
      {"arrow shape reversed by its scale length", shape, "Arrow",
       "<gl:diameter>1</gl:diameter>\n<gl:headDiameter>1</gl:headDiameter>\n<gl:headLength>1</gl:headLength>\n"
       "<gl:type>'line'</gl:type>\n<gl:scaleLength>-2</gl:scaleLength>",
       {}},
      {"grid of a negative size and no lines", shape, "Grid",
       "<gl:xSize>-2.2</gl:xSize>\n<gl:ySize>2.2</gl:ySize>\n<gl:nx>0</gl:nx>\n<gl:ny>12</gl:ny>",
       {":2: xSize -2.2 is negative", ":4: nx 0 is below 2"}},
      {"grid of a billion lines", shape, "Grid",
       "<gl:xSize>1</gl:xSize>\n<gl:ySize>1</gl:ySize>\n<gl:nx>1000000000</gl:nx>\n<gl:ny>100000</gl:ny>",
       {":4: nx 1000000000 lies above 100000, the most lines of a grid the viewer draws (it is not drawn)"}},
      {"coil spring shape of more coils than are drawn", shape, "CoilSpring",
       "<gl:type>'tube'</gl:type>\n<gl:numberOfCoils>1e7</gl:numberOfCoils>\n<gl:springRadius>1</gl:springRadius>",
       {":3: numberOfCoils 10000000 lies above 1000000, the most coils of a spring"}},
      {"solid of revolution of more segments than are drawn", shape, "Rotation",
       "<gl:startAngle>0</gl:startAngle>\n<gl:endAngle>1e8</gl:endAngle>",
       {":3: endAngle 100000000 gives an angle span of 100000000 rad, 318309886 segments (one for each pi/10), above "
        "100000, the most segments of a solid of revolution the viewer draws"}},
      {"gear of more teeth than are drawn", shape, "CylindricalGear",
       "<gl:numberOfTeeth>100001</gl:numberOfTeeth>\n<gl:width>0.05</gl:width>",
       {":2: numberOfTeeth 100001 lies above 100000, the most teeth of a gear"}},
      {"frustum whose inner radius lies beyond its outer one", shape, "Frustum",
       "<gl:baseRadius>0.025</gl:baseRadius>\n<gl:topRadius>0.025</gl:topRadius>\n<gl:height>0.1</gl:height>\n"
       "<gl:innerBaseRadius>0.03</gl:innerBaseRadius>\n<gl:innerTopRadius>0.02</gl:innerTopRadius>",
       {":5: innerBaseRadius 0.03 lies above the baseRadius 0.025"}},
      {"negative line width of a shape", shape, "Sphere", "<gl:radius>1</gl:radius>",
       {":1: Sphere attribute lineWidth -6 is negative"}, " lineWidth='-6'"},
      {"spine extrusion of a negative scale", shape, "SpineExtrusion",
       "<gl:contour>[0,0,1;1,0,1;1,1,1]</gl:contour>\n<gl:scaleFactor>-1</gl:scaleFactor>\n"
       "<gl:initialRotation>[0;0;0]</gl:initialRotation>",
       {":3: scaleFactor -1 is negative"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        c.element.empty()
            ? "<s xmlns='" + std::string(Plexary::jorvakURI) + "'>\n" + c.children + "</s>"
            : "<" + gl + c.element + " xmlns:gl='" + std::string(Plexary::glimraURI) + "' name='d'" + c.attributes +
                  ">\n" + c.children +
                  "</" + gl + c.element + ">";
    // Parsed before the capture object is made, so the captured text is meant to hold what
    // c.read() reports. The document has to stay alive during that call, which works on its
    // elements.
    auto doc = parseSnippet(text);
    plexary_test::CapturedMessages messages;
    c.read(doc->getDocumentElement());
    const std::string out = messages.str();
    // An empty list asks for silence: the complete output has to be empty, not merely free of the
    // known warnings.
    if (c.warnings.empty()) {
      EXPECT_EQ(out, "");
    }
    for (const auto &w : c.warnings)
      EXPECT_NE(out.find(w), std::string::npos) << w << " in " << out;
    // Both sides are booleans that have to agree: the file name shows up exactly when warnings are
    // expected. Without warnings find() gives npos and both sides are true; with a warning both
    // are false.
    EXPECT_EQ(out.find("glimra-settings-") == std::string::npos, c.warnings.empty()) << out; // the file
  }
}

// Words fall into two groups: an unknown colour representation or side is refused with an
// exception, while an unknown type or reference point keeps the setting as it was. A side can also
// be out of range without any word, through the constructor, and is then caught at a later stage.
TEST(GlimraSettings, WordsThatNameNothing) {
  // An unknown colour representation or side of interaction selects nothing to draw: refused
  // at its line with the words it may be.
  const struct {
    // The read is wrapped in a function so that its exception arises inside the try block of the
    // loop, not while the table is built.
    std::function<void()> read;
    const char *message;
  } refused[] = {
      {[] { readSnippet<GlimraCoilSpring>("<colorRepresentation>'force'</colorRepresentation>"); },
       "colorRepresentation 'force' is none of 'none', 'deflection', 'tensileForce', 'compressiveForce', "
       "'absoluteForce'"},
      {[] { readSnippet<GlimraInteractionArrow>("<sideOfInteraction>'banana'</sideOfInteraction>"); },
       "sideOfInteraction 'banana' is none of 'action', 'reaction', 'both'"},
  };
  for (const auto &c : refused) {
    try {
      c.read();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Plexary::DOMEvalException &ex) {
      // The bare message is compared whole, whereas what() also carries the location and is
      // therefore searched for the file name.
      EXPECT_EQ(ex.getMessage(), c.message);
      EXPECT_NE(std::string(ex.what()).find("glimra-settings-"), std::string::npos) << ex.what(); // the file
    }
  }
  // A side set in code out of range is refused where the arrow is made.
  GlimraInteractionArrow interaction(3);
  // Made outside the try block: creating the arrow is expected to pass with side 3, and the error
  // to come from initializeObject().
  auto arrow = interaction.createGlimra();
  try {
    interaction.initializeObject(arrow);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "(GlimraInteractionArrow::init): side of interaction unknown");
  }
  // Unknown arrow type, reference point and spring type words leave the settings.
  auto other = readSnippet<GlimraArrow>("<type>'sideways'</type><referencePoint>''</referencePoint>");
  // readSnippet() starts from a default-constructed object, so toHead and toPoint are the defaults
  // here. The empty word '' counts as unknown too.
  EXPECT_EQ(other.getType(), GlimraArrow::toHead);
  EXPECT_EQ(other.getReferencePoint(), GlimraArrow::toPoint);
  EXPECT_EQ(readSnippet<GlimraCoilSpring>("<type>'coiled'</type>").getType(), GlimraCoilSpring::tube);
}

// Content that does not parse as the type the setting needs ends in an exception, unlike the
// out-of-range numbers above, which are warned of and kept. The rows cover a word, a number, a
// vector's length, a boolean and a whole number.
TEST(GlimraSettings, MalformedChildrenAreRefusedAtTheElement) {
  struct {
    std::function<void()> read;
    // A fragment of the error text, looked up in what(), which holds the location as well.
    const char *message;
  } cases[] = {
      {[] { readSnippet<GlimraArrow>("<type></type>"); }, "Expected a quoted word"},
      {[] { readSnippet<GlimraFrame>("<size>big</size>"); }, "is not a double"},
      {[] { readSnippet<GlimraColoredBody>("<diffuseColor>[1;2]</diffuseColor>"); }, "Expected vector of size 3"},
      {[] { readSnippet<GlimraPlanarContour>("<filled>yes</filled>"); }, "Input is not bool:"},
      {[] { readSnippet<GlimraCoilSpring>("<numberOfCoils>2.5</numberOfCoils>"); }, "is not a whole number (as 3)"},
  };
  for (auto &c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Plexary::DOMEvalException &ex) {
      EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
      EXPECT_NE(std::string(ex.what()).find("glimra-settings-"), std::string::npos) << ex.what(); // the file
    }
  }
}

}
