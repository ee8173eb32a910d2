// Flexible bodies: per-vertex positions and colours from each row, a fixed hue, equal colour
// limits, indices naming no vertex, rows of the wrong length, a file of one face set playing
// alone, the rebuild after an edit and the drawn faces.
#include <fstream>
#include <sstream>
#include <QTimer>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPointSet.h>
#include "viewer/objects/dynamic_indexed_face_set.h"
#include "viewer/objects/dynamic_indexed_line_set.h"
#include "viewer/objects/dynamic_point_set.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/dynamic_body_fixture.h"
#include "viewer/tests/message_capture.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_point_set.h"

namespace {

using glimra_test::DynamicBodyTest;
using glimra_test::relNear;
using glimra_test::topViewPixel;

// Vertex k at (k, k / 2, 0) plus the frame, with colour value values[k].
std::vector<double> flexibleRow(double t, double shift, const std::vector<double> &values) {
  std::vector<double> r{t};
  for (std::size_t k = 0; k < values.size(); ++k)
    r.insert(r.end(), {k + shift, k / 2.0, 0, values[k]});
  return r;
}

const std::vector<double> colourValues{-0.2, 0, 0.5, 1, 1.7};

class FlexibleTest : public DynamicBodyTest {
  protected:
    // One face set "faces" of the 5 vertices and the rows given, set up by setUp.
    std::string faceSetFile(const std::vector<int> &indices, int rows,
                            const std::function<void(Glimra::DynamicIndexedFaceSet &)> &setUp = {}) {
      return writePair("flexible", [&](const std::shared_ptr<Glimra::Group> &g) {
        auto f = add<Glimra::DynamicIndexedFaceSet>("faces", g);
        f->setNumberOfVertexPositions(5);
        f->setIndices(indices);
        f->setMinimalColorValue(0);
        f->setMaximalColorValue(1);
        f->setDiffuseColor(-1, 0.8, 0.9);
        if (setUp)
          setUp(*f);
        return std::function<void()>([f, rows] {
          for (int i = 0; i < rows; ++i)
            f->append(flexibleRow(0.05 * i, i, colourValues));
        });
      });
    }
    GlimraGUI::FlexibleBody *openFaces(const std::string &file) {
      if (!window)
        openWindow();
      EXPECT_TRUE(window->openFile(file));
      return glimra_test::findObject<GlimraGUI::FlexibleBody>(window->objectTree->invisibleRootItem());
    }
};

void expectRgb(const SbColor &c, const std::vector<double> &rgb, int k) {
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(relNear(c[i], rgb[i])) << "vertex " << k << " component " << i;
}

TEST_F(FlexibleTest, EachVertexTakesItsPositionAndColour) {
  auto ref = glimra_test::reference("flexible");
  GlimraGUI::FlexibleBody *body = openFaces(faceSetFile({0, 1, 2, -1, 2, 3, 4, -1}, 3));
  ASSERT_NE(body, nullptr);
  setFrame(2);
  SoCoordinate3 *vertex = body->getVertex();
  ASSERT_EQ(vertex->point.getNum(), 5);
  EXPECT_EQ(vertex->point[4], SbVec3f(6, 2, 0));
  auto *material = find<SoMaterial>(body->getObjectSeparator());
  ASSERT_EQ(material->diffuseColor.getNum(), 5);
  for (int k = 0; k < 5; ++k) {
    expectRgb(material->diffuseColor[k], ref["diffuse" + std::to_string(k)], k);
    expectRgb(material->specularColor[k], ref["specular" + std::to_string(k)], k);
  }
  auto *faces = find<SoIndexedFaceSet>(body->getObjectSeparator());
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(faces->coordIndex.getNum(), 8);
  for (int i = 0; i < faces->coordIndex.getNum(); ++i)
    EXPECT_EQ(faces->materialIndex[i], faces->coordIndex[i]);
  // The time of the row and the frame range of the file come from this body alone.
  EXPECT_EQ(timeText(), "Time: 0.10000");
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 2);
}

struct HueCase {
    const char *name;
    double hue, minimal, maximal;
    double expected; // every vertex
};

class FixedHue : public FlexibleTest, public testing::WithParamInterface<HueCase> {};

TEST_P(FixedHue, ColoursEveryVertexAlike) {
  const HueCase &c = GetParam();
  GlimraGUI::FlexibleBody *body = openFaces(faceSetFile({0, 1, 2, -1}, 1, [&](Glimra::DynamicIndexedFaceSet &f) {
    f.setDiffuseColor(c.hue, 0.8, 0.9);
    f.setMinimalColorValue(c.minimal);
    f.setMaximalColorValue(c.maximal);
  }));
  ASSERT_NE(body, nullptr);
  setFrame(0);
  auto *material = find<SoMaterial>(body->getObjectSeparator());
  for (int k = 0; k < 5; ++k) {
    float h, s, v;
    material->diffuseColor[k].getHSVValue(h, s, v);
    EXPECT_TRUE(relNear(h, c.expected)) << "vertex " << k;
    EXPECT_TRUE(std::isfinite(h));
  }
}

INSTANTIATE_TEST_SUITE_P(FlexibleBody, FixedHue,
                         testing::Values(HueCase{"fixedHue", 0.5, 0, 1, 0.5},
                                         // Equal limits: every value counts as the minimal one.
                                         HueCase{"equalLimits", -1, 0.5, 0.5, 2.0 / 3}),
                         [](const testing::TestParamInfo<HueCase> &info) { return info.param.name; });

// Runs that name a vertex outside [0, 5) or an index below -1 are dropped, with a Warn line;
// the valid runs, of line and face sets alike, stay.
TEST_F(FlexibleTest, IndicesNamingNoVertexDropTheirRun) {
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  openWindow();
  auto top = add<Glimra::Group>("top");
  auto faces = add<Glimra::DynamicIndexedFaceSet>("faces", top);
  auto lines = add<Glimra::DynamicIndexedLineSet>("lines", top);
  for (auto set : {std::static_pointer_cast<Glimra::FlexibleBody>(faces), std::static_pointer_cast<Glimra::FlexibleBody>(lines)})
    set->setNumberOfVertexPositions(5);
  const std::vector<int> indices{0, 1, 2, -1, 2, 5, 4, -1, 3, -2, 1, -1, 2, 3, 4};
  faces->setIndices(indices);
  lines->setIndices(indices);
  GlimraGUI::Object *group = show(top);
  // The indices go in with the first row (here zeros: no data set).
  for (int i : {0, 1})
    EXPECT_EQ(dynamic_cast<GlimraGUI::FlexibleBody *>(group->child(i))->getIndexedShape()->coordIndex.getNum(), 0);
  setFrame(0);
  const std::vector<int> kept{0, 1, 2, -1, 2, 3, 4};
  for (int i : {0, 1}) {
    auto *body = dynamic_cast<GlimraGUI::FlexibleBody *>(group->child(i));
    ASSERT_NE(body, nullptr);
    SoIndexedShape *shape = body->getIndexedShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->isOfType(i == 0 ? SoIndexedFaceSet::getClassTypeId() : SoIndexedLineSet::getClassTypeId()));
    std::vector<int> drawn(shape->coordIndex.getValues(0), shape->coordIndex.getValues(0) + shape->coordIndex.getNum());
    EXPECT_EQ(drawn, kept);
  }
  EXPECT_NE(warn.text().find("top/faces: indices outside 0 to 4"), std::string::npos) << warn.text();
  EXPECT_NE(warn.text().find("top/lines: indices outside 0 to 4"), std::string::npos) << warn.text();
}

// A face set whose rows are shorter than its vertices need (a reader of another layout): an
// empty shape that renders, one Warn line, and the point set beside it still moves.
class ShortRowFaceSet : public Glimra::DynamicIndexedFaceSet {
  public:
    ShortRowFaceSet() {
      setName("faces");
      setNumberOfVertexPositions(5);
      setIndices({0, 1, 2, -1});
    }
    int getRows() override { return 2; }
    std::vector<double> getRow(int i) override { return flexibleRow(0.1 * i, i, {0, 0, 0, 0}); }
};

TEST_F(FlexibleTest, RowsOfTheWrongLengthDrawNothing) {
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  make(screenshotArgs({}));
  showWindow();
  auto top = add<Glimra::Group>("top");
  auto points = add<Glimra::DynamicPointSet>("points", top);
  points->setNumberOfVertexPositions(5);
  auto shortRows = std::make_shared<ShortRowFaceSet>();
  top->addObject(shortRows);
  GlimraGUI::Object *group = show(top);
  auto *faces = new GlimraGUI::DynamicIndexedFaceSet(shortRows, group,
                                                     group->getObjectSeparator(), -1);
  for (unsigned frame : {1u, 0u}) {
    setFrame(frame);
    grabView();
    EXPECT_EQ(faces->getVertex()->point.getNum(), 0);
    EXPECT_EQ(faces->getIndexedShape()->coordIndex.getNum(), 0);
  }
  EXPECT_EQ(dynamic_cast<GlimraGUI::FlexibleBody *>(group->child(0))->getVertex()->point.getNum(), 5);
  const std::string text = warn.text();
  const std::string line = "top/faces: row 1 holds 17 values, not 21";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(": row "), text.rfind(": row ")) << "reported once";
}

// Play runs through every row of a file that holds one flexible body only.
TEST_F(FlexibleTest, AFileOfOneFaceSetPlaysThroughItsRows) {
  GlimraGUI::FlexibleBody *body = openFaces(faceSetFile({0, 1, 2, -1}, 5));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 4);
  EXPECT_DOUBLE_EQ(window->deltaTime, 0.05);
  window->hdf5RefreshTimer->stop();
  window->playAct->trigger();
  EXPECT_TRUE(glimra_test::waitUntil([&] {
    window->heavyWorkSlot();
    return window->frameField->getValue() == 4u;
  }));
  EXPECT_EQ(body->getVertex()->point[0], SbVec3f(4, 0, 0));
}

TEST_F(FlexibleTest, EditedColourLimitRebuildsInPlace) {
  GlimraGUI::FlexibleBody *body = openFaces(faceSetFile({0, 1, 2, -1}, 1));
  ASSERT_NE(body, nullptr);
  window->objectTree->expandAll();
  auto visual = std::static_pointer_cast<Glimra::DynamicColoredBody>(body->getVisualObject());
  GlimraGUI::Object *rebuilt = glimra_test::editAndExpectRebuild(*window, body, [](GlimraGUI::PropertyDialog *d) {
    // Point size, line width, then the minimal colour value.
    auto *minimal = glimra_test::nthEditor<GlimraGUI::FloatEditor>(d, 2);
    ASSERT_NE(minimal, nullptr);
    minimal->getSpinBox()->setValue(-1);
  });
  EXPECT_DOUBLE_EQ(visual->getMinimalColorValue(), -1);
  ASSERT_NE(dynamic_cast<GlimraGUI::DynamicIndexedFaceSet *>(rebuilt), nullptr);
  // The rebuilt body shows the current frame at once (colour value -0.2 is now above blue).
  float h, s, v;
  find<SoMaterial>(rebuilt->getObjectSeparator())->diffuseColor[0].getHSVValue(h, s, v);
  EXPECT_TRUE(relNear(h, (1 - 0.8 / 2) * 2 / 3));
}

TEST_F(FlexibleTest, ScreenshotShowsTheFacesWhereTheRowPutsThem) {
  // One triangle (0, 0), (1, 0.5), (2, 1) is degenerate: take vertices 0, 2 and 4 shifted.
  const std::string file = writePair("flexible", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto f = add<Glimra::DynamicIndexedFaceSet>("faces", g);
    f->setNumberOfVertexPositions(3);
    f->setIndices({0, 1, 2, -1});
    f->setDiffuseColor(0, 1, 1);
    return std::function<void()>(
      [f] { f->append(std::vector<double>{0, -2, -1, 0, 0, 1, -1, 0, 0, -2, 1, 0, 0}); });
  });
  QImage image = screenshot(file, 0);
  auto red = [&](double x, double y) {
    const QPoint p = topViewPixel(x, y);
    glimra_test::Rgb c = at(image, p.x(), p.y());
    return c.r > c.g + 60 && c.r > c.b + 60;
  };
  EXPECT_TRUE(red(-1.5, -0.5));
  EXPECT_FALSE(red(0.5, 0.5));
  EXPECT_FALSE(red(-1.5, 1.5));
}

}
