// The tyre contour: its settings from XML, the set-up of preInit (shape check, rim radius
// conversion, width default), its located errors and the drawn surface of revolution.

#include <cmath>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "kernel/contours/tests/shapes_test_util.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/tyre.h"
#include "kernel/core/dynamic_system_solver.h"
#include "visualisation/indexed_face_set.h"

using namespace Jorvak;
using namespace contours_test;

namespace {

// Each test names just the child elements of a tyre; readTyre wraps them in the Tyre element and
// reads it. From there preInit takes a lone tyre through its checks and conversions, while drawn
// puts it into a whole system, because the vertices are computed during the system's
// initialisation.
class TyreTest : public XmlShapesTest {
 protected:
  std::unique_ptr<Tyre> readTyre(const std::string &children) {
    return read<Tyre>("<j:Tyre name='T'>" + children + "</j:Tyre>");
  }
  // Runs the two stages in this order without a parent, a frame of reference or a system, so the
  // tests that call it see what the tyre settles by itself.
  static void preInit(Tyre &t) {
    t.init(Element::resolveStringRef, InitConfigSet());
    t.init(Element::preInit, InitConfigSet());
  }
  // The face set of a tyre drawn in a system.
  std::shared_ptr<Glimra::IndexedFaceSet> drawn(const std::string &children) {
    // The drawing is asked for by an element appended after the given children, so a caller passes
    // the shape's settings alone.
    auto t = readTyre(children + "<j:enableGlimra/>");
    // The pointer is taken before the tyre is released to the system. As shared ownership it keeps
    // the face set alive after sys is destroyed on return.
    auto faces = std::dynamic_pointer_cast<Glimra::IndexedFaceSet>(t->getGlimraRigidBody());
    EXPECT_TRUE(faces);
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    sys.addContour(t.release());
    sys.initialize();
    return faces;
  }
};

} // namespace

TEST_F(TyreTest, SettingsAfterPreInit) {
  struct Case {
    const char *xml;
    Tyre::ShapeOfCrossSectionContour shape;
    std::vector<double> parameters;
    double radius, width;
  };
  // Rows without a width show its default: 0 for a flat section, twice the first parameter
  // otherwise, as 2 · 0.25 = 0.5 and 2 · 0.1 = 0.2. A given width of 0.15 stays although the
  // parameter is 0.2. A rimRadius of 0 leaves the section flat, and radius wins over
  // unloadedRadius when both are there.
  const Case cases[] = {
      {"<j:radius>0.4</j:radius>", Tyre::flat, {}, 0.4, 0},
      {"<j:radius>0.5</j:radius><j:rimRadius>0.25</j:rimRadius>", Tyre::circular, {0.25}, 0.5, 0.5},
      {"<j:radius>0.3</j:radius><j:rimRadius>0</j:rimRadius>", Tyre::flat, {}, 0.3, 0},
      {"<j:unloadedRadius>0.3</j:unloadedRadius>", Tyre::flat, {}, 0.3, 0},
      {"<j:radius>0.3</j:radius><j:unloadedRadius>0.7</j:unloadedRadius>", Tyre::flat, {}, 0.3, 0},
      {"<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>\"elliptical\"</j:shapeOfCrossSectionContour>"
       "<j:contourParameters>[0.1;0.05]</j:contourParameters>",
       Tyre::elliptical, {0.1, 0.05}, 0.3, 0.2},
      {"<j:radius>0.3</j:radius><j:width>0.15</j:width><j:shapeOfCrossSectionContour>\"circular\""
       "</j:shapeOfCrossSectionContour><j:contourParameters>[0.2]</j:contourParameters>",
       Tyre::circular, {0.2}, 0.3, 0.15},
  };
  for (const Case &c : cases) {
    auto t = readTyre(c.xml);
    ASSERT_TRUE(t) << c.xml;
    preInit(*t);
    EXPECT_EQ(t->getShapeOfCrossSectionContour(), c.shape) << c.xml;
    // An assertion and not an expectation: the loop below indexes by the expected size and would
    // read past the end of a shorter vector.
    ASSERT_EQ(t->getContourParameters().size(), static_cast<int>(c.parameters.size())) << c.xml;
    for (size_t i = 0; i < c.parameters.size(); ++i)
      EXPECT_DOUBLE_EQ(t->getContourParameters()(static_cast<int>(i)), c.parameters[i]) << c.xml;
    EXPECT_DOUBLE_EQ(t->getRadius(), c.radius) << c.xml;
    EXPECT_DOUBLE_EQ(t->getWidth(), c.width) << c.xml;
  }
}

// Single and double quotes both count, the case of the letters matters, and a text too short to
// hold a pair of quotes gives unknown instead of failing.
TEST_F(TyreTest, ShapeNamesNeedTheirQuotes) {
  EXPECT_EQ(Tyre::shapeFromQuotedName("\"flat\""), Tyre::flat);
  EXPECT_EQ(Tyre::shapeFromQuotedName("'circular'"), Tyre::circular);
  EXPECT_EQ(Tyre::shapeFromQuotedName("\"elliptical\""), Tyre::elliptical);
  EXPECT_EQ(Tyre::shapeFromQuotedName("circular"), Tyre::unknown);
  EXPECT_EQ(Tyre::shapeFromQuotedName("\"Circular\""), Tyre::unknown);
  EXPECT_EQ(Tyre::shapeFromQuotedName("x"), Tyre::unknown);
}

// These texts read without an error; the refusal comes at preInit, where shape and parameters are
// checked against each other.
TEST_F(TyreTest, SetUpErrorsAreLocated) {
  struct Case {
    const char *xml, *message;
  };
  const Case cases[] = {
      {"<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>\"circular\"</j:shapeOfCrossSectionContour>"
       "<j:contourParameters>[0.1;0.2]</j:contourParameters>",
       "(Tyre::init): 1 contour parameter is needed for circular shape of cross section."},
      {"<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>\"elliptical\"</j:shapeOfCrossSectionContour>"
       "<j:contourParameters>[0.1]</j:contourParameters>",
       "(Tyre::init): 2 contour parameters are needed for elliptical shape of cross section."},
      {"<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>circular</j:shapeOfCrossSectionContour>"
       "<j:contourParameters>[0.1]</j:contourParameters>",
       "(Tyre::init): shape of cross section contour unknown."},
      // The check runs on the values before the rim radius turns the section circular.
      {"<j:radius>0.3</j:radius><j:rimRadius>0.25</j:rimRadius>"
       "<j:shapeOfCrossSectionContour>\"circular\"</j:shapeOfCrossSectionContour>",
       "(Tyre::init): 1 contour parameter is needed for circular shape of cross section."},
  };
  for (const Case &c : cases) {
    auto t = readTyre(c.xml);
    ASSERT_TRUE(t);
    // Reading stays outside the lambda, so an error raised there cannot pass for one of preInit.
    const std::string e = errorOf([&] { preInit(*t); });
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
}

TEST_F(TyreTest, ReadingErrorsAreLocated) {
  struct Case {
    const char *xml, *message;
  };
  // The first row has neither radius nor unloadedRadius. In the second the shape holds a single
  // blank, which counts as empty.
  const Case cases[] = {
      {"<j:width>0.2</j:width>", "A tyre needs its free radius"},
      {"<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour> </j:shapeOfCrossSectionContour>",
       "The shape of the cross-section contour is empty"},
      {"<j:radius>abc</j:radius>", "abc"},
  };
  for (const Case &c : cases) {
    const std::string e = readError(std::string("<j:Tyre name='T'>") + c.xml + "</j:Tyre>");
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
    EXPECT_NE(e.find("model.xml:1"), std::string::npos) << e;
  }
}

TEST_F(TyreTest, DrawnSurfaceOfRevolution) {
  struct Case {
    const char *xml;
    size_t vertices, faces;
    std::vector<int> firstFace;
  };
  // The surface has 51 rings. A curved section has 51 points, giving 51 · 51 = 2601 vertices and
  // 50 · 50 = 2500 faces; the flat one has 48, giving 51 · 48 = 2448 and 50 · 47 = 2350. With n
  // points per ring the first face is n + 1, 1, 0, n, closed by -1.
  const Case cases[] = {
      {"<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>\"circular\"</j:shapeOfCrossSectionContour>"
       "<j:contourParameters>[0.05]</j:contourParameters><j:width>0.2</j:width>",
       2601, 2500, {52, 1, 0, 51, -1}},
      {"<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>\"elliptical\"</j:shapeOfCrossSectionContour>"
       "<j:contourParameters>[0.1;0.05]</j:contourParameters>",
       2601, 2500, {52, 1, 0, 51, -1}},
      {"<j:radius>0.3</j:radius><j:width>0.2</j:width>", 2448, 2350, {49, 1, 0, 48, -1}},
  };
  for (const Case &c : cases) {
    auto faces = drawn(c.xml);
    ASSERT_TRUE(faces);
    const auto &v = faces->getVertexPositions();
    const auto &i = faces->getIndices();
    EXPECT_EQ(v.size(), c.vertices) << c.xml;
    // Four corners and the closing -1 make five indices per face.
    EXPECT_EQ(i.size(), 5 * c.faces) << c.xml;
    EXPECT_EQ(std::vector<int>(i.begin(), i.begin() + 5), c.firstFace) << c.xml;
    // Ring 50 closes the surface on ring 0.
    const size_t n = c.vertices / 51;
    // The last ring is computed a full turn after the first, so its coordinates agree up to
    // rounding and are compared with a tolerance.
    for (size_t k = 0; k < n; ++k)
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(v[50 * n + k][d], v[k][d], 1e-12);
  }
  // A half circle for r = 0.05 below half the width 0.2: the profile ends on the axis level.
  auto faces = drawn("<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>\"circular\"</j:shapeOfCrossSectionContour>"
                     "<j:contourParameters>[0.05]</j:contourParameters><j:width>0.2</j:width>");
  // Half the width, 0.1, exceeds r = 0.05, so the profile angle is pi/2: x = 0.3 - 0.05 · (1 -
  // cos(pi/2)) = 0.25 and y = 0.05.
  EXPECT_NEAR(faces->getVertexPositions()[0][0], 0.25, 1e-12);
  EXPECT_NEAR(faces->getVertexPositions()[0][1], 0.05, 1e-12);
  // r = 0.2, width 0.2: t0 = pi/6, the edge at y = -r sin(-t0) = 0.1.
  faces = drawn("<j:radius>0.3</j:radius><j:shapeOfCrossSectionContour>\"circular\"</j:shapeOfCrossSectionContour>"
                "<j:contourParameters>[0.2]</j:contourParameters><j:width>0.2</j:width>");
  // The angle comes from half the width over the radius, 0.1 / 0.2 = sin(pi/6). The same angle
  // gives x = 0.3 - 0.2 · (1 - 0.866), about 0.273, below.
  EXPECT_NEAR(faces->getVertexPositions()[0][1], 0.1, 1e-12);
  EXPECT_NEAR(faces->getVertexPositions()[0][0], 0.3 - 0.2 * (1 - std::cos(M_PI / 6)), 1e-12);
}

// Two different cases: without enableGlimra there is no drawing object at all; with the element
// but the switch off the object exists from reading on and its vertices are never filled.
TEST_F(TyreTest, NoSurfaceWithoutTheDrawing) {
  auto t = readTyre("<j:radius>0.3</j:radius>");
  EXPECT_FALSE(t->getGlimraRigidBody());
  auto off = readTyre("<j:radius>0.3</j:radius><j:enableGlimra/>");
  // The switch has to be off before the system is initialised, since that is when the vertices
  // would be computed.
  off->setPlotFeature(glimra, false);
  auto faces = std::dynamic_pointer_cast<Glimra::IndexedFaceSet>(off->getGlimraRigidBody());
  DynamicSystemSolver sys("TS");
  sys.setMessageStreamActive(talvix::Atom::Info, false);
  sys.addContour(off.release());
  sys.initialize();
  EXPECT_TRUE(faces->getVertexPositions().empty());
}

// The pairing is looked up by the two types, so both orders are asked. Neither finds kinematics,
// and the tyre needs no initialisation for the question.
TEST_F(TyreTest, NoRigidPairKinematics) {
  Tyre t("T");
  EXPECT_EQ(t.findContactPairingWith(typeid(Tyre), typeid(Plane)), nullptr);
  EXPECT_EQ(t.findContactPairingWith(typeid(Plane), typeid(Tyre)), nullptr);
}
