// Visualisation settings objects: a fixture with every settings type, validated by the
// kernel's schema and read back; the objects made from the settings; and bad input.

#include <cstdio>
#include <fstream>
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
#include "xmlhelper/dom.h"

using namespace Jorvak;
using xercesc::DOMElement;

namespace {

// The settings elements of the fixture by their local name, in document order.
std::vector<DOMElement *> elementsNamed(DOMElement *root, const std::string &name) {
  std::vector<DOMElement *> found;
  for (DOMElement *e = root->getFirstElementChild(); e; e = e->getNextElementSibling())
    if (Plexary::X() % e->getLocalName() == name)
      found.push_back(e);
  return found;
}

class Fixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
      doc = Plexary::DOMParser::create(boost::filesystem::path(SETTINGS_FIXTURE_DIR "/catalog.xml"))
                ->parse(SETTINGS_FIXTURE_DIR "/settings.xml", nullptr, false);
    }
    static void TearDownTestSuite() { doc.reset(); }
    static DOMElement *first(const std::string &name, int index = 0) {
      return elementsNamed(doc->getDocumentElement(), name).at(index);
    }
    static std::shared_ptr<xercesc::DOMDocument> doc;
};
std::shared_ptr<xercesc::DOMDocument> Fixture::doc;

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

TEST_F(Fixture, FrameLinePlaneAndContours) {
  GlimraFrame frame;
  frame.initializeUsingXML(first("frame"));
  EXPECT_EQ(frame.getSize(), 2);
  EXPECT_EQ(frame.getOffset(), 0.5);
  GlimraLine line;
  line.initializeUsingXML(first("line"));
  EXPECT_EQ(line.getVertexPositions(), (std::vector<std::vector<double>>{{0, -1, 0}, {0, 1, 0}}));
  auto lineSet = line.createGlimra();
  EXPECT_EQ(lineSet->getVertexPositions(), line.getVertexPositions());
  EXPECT_EQ(lineSet->getIndices(), (std::vector<int>{0, 1}));
  GlimraPlane plane;
  plane.initializeUsingXML(first("plane"));
  EXPECT_EQ(plane.createGlimra()->getLength(), (std::vector<double>{0, 2, 3}));
  GlimraPlanarContour planar;
  planar.initializeUsingXML(first("planarContour"));
  EXPECT_EQ(planar.getNodes(), (std::vector<double>{0, 0.5, 1}));
  EXPECT_TRUE(planar.getFilled());
  // Filled: an extrusion; otherwise a line set; either has the colour settings and no
  // geometry yet (the contour samples its curve into it).
  auto extrusion = std::dynamic_pointer_cast<Glimra::Extrusion>(planar.createGlimra());
  ASSERT_TRUE(extrusion);
  EXPECT_TRUE(extrusion->getContours().empty());
  EXPECT_EQ(extrusion->getDiffuseColor(), (std::vector<double>{planar.getDiffuseColor()(0), planar.getDiffuseColor()(1),
                                                               planar.getDiffuseColor()(2)}));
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
  char name[] = "/tmp/glimra-settings-XXXXXX";
  int fd = mkstemp(name);
  close(fd);
  std::ofstream(name) << "<s xmlns='" << Plexary::jorvakURI << "'>" << children << "</s>";
  struct Remove {
    const char *file;
    ~Remove() { std::remove(file); }
  } remove{name};
  auto doc = Plexary::DOMParser::create()->parse(name, nullptr, false);
  Settings s;
  s.initializeUsingXML(doc->getDocumentElement());
  return s;
}

TEST(GlimraSettings, WordsThatNameNothing) {
  // An unknown colour representation is stored as the number of names and refused when
  // an object is made.
  auto spring = readSnippet<GlimraCoilSpring>("<colorRepresentation>'force'</colorRepresentation>");
  EXPECT_EQ(spring.getColorRepresentation(), 5u);
  try {
    spring.createGlimra();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "(GlimraDynamicColoredBody::init): color representation unknown");
  }
  // An unknown side of interaction: the arrow is made, the interaction arrow's own
  // initialisation refuses it.
  auto interaction = readSnippet<GlimraInteractionArrow>("<sideOfInteraction>'left'</sideOfInteraction>");
  EXPECT_EQ(interaction.getSideOfInteraction(), 3u);
  auto arrow = interaction.createGlimra();
  try {
    interaction.initializeObject(arrow);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "(GlimraInteractionArrow::init): side of interaction unknown");
  }
  // Unknown arrow type, reference point and spring type words leave the settings.
  auto other = readSnippet<GlimraArrow>("<type>'sideways'</type><referencePoint>''</referencePoint>");
  EXPECT_EQ(other.getType(), GlimraArrow::toHead);
  EXPECT_EQ(other.getReferencePoint(), GlimraArrow::toPoint);
  EXPECT_EQ(readSnippet<GlimraCoilSpring>("<type>'coiled'</type>").getType(), GlimraCoilSpring::tube);
}

TEST(GlimraSettings, MalformedChildrenAreRefusedAtTheElement) {
  struct {
    std::function<void()> read;
    const char *message;
  } cases[] = {
      {[] { readSnippet<GlimraArrow>("<type></type>"); }, "Expected a quoted word"},
      {[] { readSnippet<GlimraFrame>("<size>big</size>"); }, "is not a double"},
      {[] { readSnippet<GlimraColoredBody>("<diffuseColor>[1;2]</diffuseColor>"); }, "Expected vector of size 3"},
      {[] { readSnippet<GlimraPlanarContour>("<filled>yes</filled>"); }, "Input is not bool:"},
      {[] { readSnippet<GlimraCoilSpring>("<numberOfCoils>2.5</numberOfCoils>"); }, "is not a int"},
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
