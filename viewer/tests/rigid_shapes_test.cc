// The frustum, extrusion, body of revolution, point, line and face sets and NURBS shapes, from
// fixture files opened in a real main window: their nodes against the shapes' formulas, the
// bad inputs that draw nothing, and rebuilding after an edit.
#include <Inventor/SbBox3f.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <cmath>
#include <functional>
#include "viewer/objects/editors.h"
#include "viewer/objects/extrusion.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/tests/coin_helpers.h"
#include "viewer/tests/message_capture.h"
#include "viewer/tests/shape_fixture.h"
#include "visualisation/extrusion.h"
#include "visualisation/frustum.h"
#include "visualisation/gears.h"
#include "visualisation/invisible_body.h"
#include "visualisation/iv_body.h"
#include "visualisation/rotation.h"
#include "visualisation/polygon_point.h"

namespace {

using glimra_test::ShapeTest;

std::vector<int32_t> indices(const SoMFInt32 &f) { return std::vector<int32_t>(f.getValues(0), f.getValues(0) + f.getNum()); }
int count(const SoMFInt32 &f, int32_t v) { return static_cast<int>(std::count(f.getValues(0), f.getValues(0) + f.getNum(), v)); }

TEST_F(ShapeTest, FixturesValidate) {
  writeFixtures();
  for (const char *name : {"frustum", "extrusion", "windings", "rotation", "sets", "ivbody", "nurbs", "gears", "bad"}) {
    auto result = jorvak_test::run("xmllint", {"--noout", "--schema", GLIMRA_SCHEMA, fixture(name)});
    EXPECT_EQ(result.status, 0) << name << ": " << result.output;
  }
}

int counterClockwiseHints(GlimraGUI::RigidBody *b) {
  int n = 0;
  for (SoShapeHints *h : ShapeTest::nodes<SoShapeHints>(b))
    n += h->vertexOrdering.getValue() == SoShapeHints::COUNTERCLOCKWISE;
  return n;
}

TEST_F(ShapeTest, FrustumTubeAndFlatRing) {
  open("frustum");
  GlimraGUI::RigidBody *tube = body("tube");
  auto *coord = nodes<SoCoordinate3>(tube).at(0);
  auto *normal = nodes<SoNormal>(tube).at(0);
  EXPECT_EQ(coord->point.getNum(), 120);
  EXPECT_EQ(normal->vector.getNum(), 62);
  for (int j = 0; j < 30; ++j) {
    // rb = rt: the outer mantle is a cylinder, its normals horizontal.
    EXPECT_EQ(normal->vector[2 + j][2], 0) << j;
    const double theta = j * 2 * M_PI / 30;
    EXPECT_NEAR(coord->point[j][0], std::cos(theta), 1e-6);
    EXPECT_NEAR(coord->point[j][2], -1, 1e-6);
    EXPECT_NEAR(coord->point[90 + j][1], 0.5 * std::sin(theta), 1e-6);
  }
  // Base ring, top ring, two mantles; an outline of four closed rings of 31 vertices.
  EXPECT_EQ(nodes<SoIndexedTriangleStripSet>(tube).size(), 4u);
  auto *outline = nodes<SoIndexedLineSet>(tube).at(0);
  EXPECT_EQ(count(outline->coordIndex, -1), 4);
  EXPECT_EQ(outline->coordIndex.getNum(), 4 * 32);

  GlimraGUI::RigidBody *flat = body("flat");
  EXPECT_EQ(counterClockwiseHints(flat), 1);
  EXPECT_EQ(counterClockwiseHints(tube), 0);
  auto strips = nodes<SoIndexedTriangleStripSet>(flat);
  ASSERT_EQ(strips.size(), 1u); // the ring from rib to rb, no mantle
  EXPECT_EQ(strips[0]->coordIndex.getNum(), 62);
  EXPECT_EQ(nodes<SoIndexedFaceSet>(flat).size(), 0u);
  EXPECT_EQ(count(nodes<SoIndexedLineSet>(flat).at(0)->coordIndex, -1), 2);
  int zeroScales = 0;
  for (SoScale *s : nodes<SoScale>(flat, true))
    zeroScales += s->scaleFactor.getValue() == SbVec3f(0, 0, 0);
  EXPECT_EQ(zeroScales, 2); // both frame symbols
}

TEST_F(ShapeTest, ExtrusionOfASquareCreasedAndSmooth) {
  open("extrusion");
  GlimraGUI::RigidBody *creased = body("creased");
  auto *normal = nodes<SoNormal>(creased).at(0);
  auto *faces = nodes<SoIndexedFaceSet>(creased).at(0);
  auto lines = nodes<SoIndexedLineSet>(creased);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nodes<SoCoordinate3>(creased).at(0)->point.getNum(), 8);
  // Each face takes the outgoing normal of its first point.
  const SbVec3f expected[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (int f = 0; f < 4; ++f)
    for (int v = 0; v < 4; ++v)
      EXPECT_EQ(normal->vector[faces->normalIndex[5 * f + v]], expected[f]) << f << " " << v;
  EXPECT_EQ(indices(lines[0]->coordIndex), (std::vector<int32_t>{0, 2, 4, 6, 0, -1}));
  EXPECT_EQ(indices(lines[1]->coordIndex), (std::vector<int32_t>{1, 3, 5, 7, 1, -1}));
  EXPECT_EQ(indices(lines[2]->coordIndex), (std::vector<int32_t>{0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1}));

  GlimraGUI::RigidBody *smooth = body("smooth");
  auto *smoothNormal = nodes<SoNormal>(smooth).at(0);
  // Point 1 at (1, 0): the unnormalised sum of (0, -1) and (1, 0).
  EXPECT_EQ(smoothNormal->vector[2], SbVec3f(1, -1, 0));
  EXPECT_EQ(smoothNormal->vector[3], SbVec3f(1, -1, 0));
  EXPECT_EQ(nodes<SoIndexedLineSet>(smooth).at(2)->coordIndex.getNum(), 0);
}

// The bottom cap of the extrusion: the group after the normal binding, shape hints and normal.
double capArea(GlimraGUI::RigidBody *b) {
  SoSeparator *sep = b->getBodySeparator();
  for (int i = 0; i < sep->getNumChildren(); ++i)
    if (sep->getChild(i)->isOfType(SoNormalBinding::getClassTypeId()))
      return ShapeTest::triangleArea(sep->getChild(i + 3));
  return -1;
}

TEST_F(ShapeTest, ExtrusionCapAreaByWindingRule) {
  open("windings");
  const struct {
    const char *name;
    double same, opposite;
  } cases[] = {{"odd", 3, 3}, {"nonzero", 4, 3}, {"positive", 4, 3}, {"negative", 0, 0}, {"absGEqTwo", 1, 0}};
  for (const auto &c : cases) {
    EXPECT_NEAR(capArea(body(std::string(c.name) + "Same")), c.same, 1e-6) << c.name;
    EXPECT_NEAR(capArea(body(std::string(c.name) + "Opposite")), c.opposite, 1e-6) << c.name;
  }
  // A rule the model does not know tessellates as odd.
  auto e = add<Glimra::Extrusion>("rule7");
  e->setWindingRule(static_cast<Glimra::Extrusion::WindingRule>(7));
  e->addContour(std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>(
    std::vector<std::shared_ptr<Glimra::PolygonPoint>>{
      Glimra::PolygonPoint::create(-1, -1, 1), Glimra::PolygonPoint::create(1, -1, 1),
      Glimra::PolygonPoint::create(1, 1, 1), Glimra::PolygonPoint::create(-1, 1, 1)}));
  e->addContour(std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>(
    std::vector<std::shared_ptr<Glimra::PolygonPoint>>{
      Glimra::PolygonPoint::create(-0.5, -0.5, 1), Glimra::PolygonPoint::create(0.5, -0.5, 1),
      Glimra::PolygonPoint::create(0.5, 0.5, 1), Glimra::PolygonPoint::create(-0.5, 0.5, 1)}));
  EXPECT_NEAR(capArea(place(e)), 3, 1e-6);
}

TEST_F(ShapeTest, RevolutionSegmentsColumnsAndCaps) {
  open("rotation");
  const struct {
    const char *name;
    int N;
    bool closed;
  } cases[] = {{"full", 20, true}, {"half", 10, false}, {"quarter", 5, false}, {"tenth", 1, false},
               {"almostFull", 19, true}};
  for (const auto &c : cases) {
    GlimraGUI::RigidBody *b = body(c.name);
    const int m = c.closed ? c.N : c.N + 1;
    auto *faces = nodes<SoIndexedFaceSet>(b).at(0);
    EXPECT_EQ(count(faces->coordIndex, -1), 4 * c.N) << c.name;
    EXPECT_EQ(nodes<SoCoordinate3>(b).at(0)->point.getNum(), 4 * m) << c.name;
    // Every point is a crease: four meridians, closed rings when the turn is closed.
    auto lines = nodes<SoIndexedLineSet>(b);
    ASSERT_EQ(lines.size(), c.closed ? 1u : 3u) << c.name;
    EXPECT_EQ(lines[0]->coordIndex.getNum(), 4 * (m + (c.closed ? 2 : 1))) << c.name;
  }
  // Positive angles turn +x toward +z: (1, 0) at 90 degrees lies at (0, 0, 1).
  const SbVec3f p = nodes<SoCoordinate3>(body("quarter")).at(0)->point[5];
  EXPECT_NEAR(p[0], 0, 1e-6);
  EXPECT_NEAR(p[2], 1, 1e-6);
  // A half turn: both caps face -z.
  auto capNormals = nodes<SoNormal>(body("half"));
  ASSERT_EQ(capNormals.size(), 3u);
  for (int i : {1, 2}) {
    EXPECT_NEAR(capNormals[i]->vector[0][0], 0, 1e-6);
    EXPECT_NEAR(capNormals[i]->vector[0][2], -1, 1e-6);
  }
}

TEST_F(ShapeTest, PointLineAndFaceSets) {
  open("sets");
  auto *points = nodes<SoCoordinate3>(body("points")).at(0);
  ASSERT_EQ(points->point.getNum(), 4);
  EXPECT_EQ(points->point[1], SbVec3f(1, 0, 0)); // a fourth number is ignored
  EXPECT_EQ(nodes<SoPointSet>(body("points")).size(), 1u);
  const std::vector<int32_t> two{0, 1, 2, -1, 2, 3, 0, -1};
  EXPECT_EQ(indices(nodes<SoIndexedLineSet>(body("lines")).at(0)->coordIndex), two);
  EXPECT_EQ(indices(nodes<SoIndexedFaceSet>(body("faces")).at(0)->coordIndex), two);
  EXPECT_NEAR(triangleArea(body("faces")->getBodySeparator()), 1, 1e-6);
  for (const char *name : {"points", "lines", "faces"})
    EXPECT_EQ(findAll<SoShape>(body(name)->getOutLineSeparator()).size(), 0u) << name;
}

TEST_F(ShapeTest, NurbsControlPointKindFromTheFirstPoint) {
  open("nurbs");
  auto three = nodes<SoCoordinate3>(body("three"));
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0]->point[1], SbVec3f(1, 1, 0));
  auto four = nodes<SoCoordinate4>(body("four"));
  ASSERT_EQ(four.size(), 1u);
  EXPECT_EQ(four[0]->point[1], SbVec4f(1, 1, 0, 2));
}

// Each bad body: one Warn line naming it, nothing drawn for it; the rest of the file is shown.
TEST_F(ShapeTest, BadInputDrawsNothingAndSaysWhere) {
  open("bad");
  const std::string text = warn->text();
  for (const char *name : {"spanNegative", "spanNaN", "cylindrical0", "planar0", "rack0", "bevel0",
                           "cylindricalMinus3", "planarMinus3", "rackMinus3", "bevelMinus3", "bevelFlat", "index99",
                           "indexMinus5", "nurbsCount"}) {
    EXPECT_NE(text.find("bad.glmrx/" + std::string(name) + ":"), std::string::npos) << name << "\n" << text;
    GlimraGUI::RigidBody *b = body(name);
    // The line sets keep their good polyline only; the others draw nothing.
    if (std::string(name).rfind("index", 0) == 0)
      EXPECT_EQ(indices(nodes<SoIndexedLineSet>(b).at(0)->coordIndex), (std::vector<int32_t>{2, 3, -1}));
    else
      EXPECT_EQ(nodes<SoShape>(b).size(), 0u) << name;
  }
  // Empty contours are skipped: no shape, no caps and no cap outline naming missing vertices.
  for (const char *name : {"emptyContour", "emptyRevolution"}) {
    for (SoIndexedShape *s : nodes<SoIndexedShape>(body(name)))
      EXPECT_EQ(s->coordIndex.getNum(), 0) << name;
    for (SoIndexedLineSet *l : nodes<SoIndexedLineSet>(body(name)))
      EXPECT_EQ(l->coordIndex.getNum(), 0) << name;
  }
  EXPECT_FALSE(nodes<SoShape>(body("good")).empty());
  EXPECT_FALSE(glimra_test::boundingBox(body("good")->getBodySeparator()).isEmpty());
  // No body's box holds a NaN.
  GlimraGUI::Utils::visitTreeWidgetItems<GlimraGUI::Object *>(
    window->objectTree->invisibleRootItem(), [](GlimraGUI::Object *o) {
      const SbBox3f box = glimra_test::boundingBox(o->getObjectSeparator());
      for (int i = 0; !box.isEmpty() && i < 3; ++i)
        EXPECT_TRUE(std::isfinite(box.getMin()[i]) && std::isfinite(box.getMax()[i])) << o->text(0).toStdString();
    });
}

// Every shape with editors of its own: one edit rebuilds it in place with the same dialog, the
// selection kept and the new value in its nodes (here: a different point list).
struct RebuildCase {
    const char *name;
    std::function<std::shared_ptr<Glimra::Object>()> create;
};

class Rebuild : public ShapeTest, public testing::WithParamInterface<RebuildCase> {};

TEST_P(Rebuild, OneEditRebuildsInPlace) {
  auto visual = GetParam().create();
  visual->setName("shape");
  GlimraGUI::RigidBody *old = place(visual);
  ASSERT_NE(old, nullptr);
  window->objectTree->setCurrentItem(old);
  old->setSelected(true);
  // What the nodes show: the first point list and the outline's node count (an Inventor
  // body's edges arrive there once its worker is done).
  auto points = [this](GlimraGUI::RigidBody *b) {
    EXPECT_TRUE(glimra_test::waitUntil([this] { return window->pendingEdgeCalculations.empty(); }));
    glimra_test::processEventsFor(50);
    auto coords = nodes<SoCoordinate3>(b);
    std::vector<SbVec3f> p;
    if (!coords.empty())
      p.assign(coords[0]->point.getValues(0), coords[0]->point.getValues(0) + coords[0]->point.getNum());
    p.emplace_back(static_cast<float>(b->getOutLineSeparator()->getNumChildren()), 0.0f, 0.0f);
    return p;
  };
  const std::vector<SbVec3f> before = points(old);
  GlimraGUI::PropertyDialog *dialog = old->getProperties();
  dialog->openDialogSlot();
  // The class's own editors follow the rigid body's, as many as an invisible body has.
  auto plain = add<Glimra::InvisibleBody>("plain");
  const std::size_t own = place(plain)->getProperties()->getEditors().size();
  GlimraGUI::Editor *first = nullptr;
  for (std::size_t k = own; !first && k < dialog->getEditors().size(); ++k)
    if (dynamic_cast<GlimraGUI::FloatEditor *>(dialog->getEditors()[k]) ||
        dynamic_cast<GlimraGUI::IntEditor *>(dialog->getEditors()[k]))
      first = dialog->getEditors()[k];
  ASSERT_NE(first, nullptr);
  if (auto *f = dynamic_cast<GlimraGUI::FloatEditor *>(first))
    f->getSpinBox()->setValue(f->getSpinBox()->value() + 0.25);
  else
    static_cast<GlimraGUI::IntEditor *>(first)->getSpinBox()->stepUp();
  auto *rebuilt = dynamic_cast<GlimraGUI::RigidBody *>(objectNamed(*window, "shape"));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, old);
  EXPECT_EQ(rebuilt->getProperties(), dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(rebuilt->isSelected());
  EXPECT_NE(points(rebuilt), before);
}


template<class T>
RebuildCase rebuildCase(const char *name, const std::function<void(T &)> &setup = {}) {
  return {name, [setup]() {
            auto obj = Glimra::ObjectFactory::create<T>();
            if (setup)
              setup(*obj);
            return std::shared_ptr<Glimra::Object>(obj);
          }};
}

Glimra::Contour unitSquare() {
  auto c = std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>();
  for (auto [x, y] : {std::pair{1.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {1.0, 1.0}})
    c->push_back(Glimra::PolygonPoint::create(x, y, 1));
  return c;
}

INSTANTIATE_TEST_SUITE_P(
  Shapes, Rebuild,
  testing::Values(rebuildCase<Glimra::Frustum>("Frustum"),
                  rebuildCase<Glimra::Extrusion>("Extrusion", [](Glimra::Extrusion &e) { e.addContour(unitSquare()); }),
                  rebuildCase<Glimra::Rotation>("Rotation", [](Glimra::Rotation &r) { r.setContour(unitSquare()); }),
                  rebuildCase<Glimra::IvBody>("IvBody",
                                              [](Glimra::IvBody &b) {
                                                b.setIvContent("#Inventor V2.1 ascii\nSeparator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }\n");
                                              }),
                  rebuildCase<Glimra::CylindricalGear>("CylindricalGear"),
                  rebuildCase<Glimra::PlanarGear>("PlanarGear"), rebuildCase<Glimra::Rack>("Rack"),
                  rebuildCase<Glimra::BevelGear>("BevelGear", [](Glimra::BevelGear &g) { g.setPitchAngle(0.5); })),
  [](const testing::TestParamInfo<RebuildCase> &i) { return std::string(i.param.name); });

}
