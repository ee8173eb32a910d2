// Screen annotations: column nodes driving the scene, path origins traced frame by frame
// (going back shortens, the first missing number ends the list), the missing path separator,
// short rows and 1:1 points, the rebuild in the layer and the drawn overlay.
#include <Inventor/nodes/SoAlphaTest.h>
#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoTranslation.h>
#include "viewer/objects/iv_screen_annotation.h"
#include "viewer/tests/dynamic_body_fixture.h"
#include "viewer/tests/message_capture.h"
#include "visualisation/iv_screen_annotation.h"

namespace {

using glimra_test::DynamicBodyTest;

// Origins 1, 2 and 4 below a translation driven by the columns x and y; origin 2 lies 0.1
// further in x. Separators for every origin number.
const char *const tracedScene = R"(#Inventor V2.1 ascii
Separator {
  DEF GlimraIvScreenAnnotationPathSep1 Separator { }
  DEF GlimraIvScreenAnnotationPathSep2 Separator { }
  DEF GlimraIvScreenAnnotationPathSep4 Separator { }
  Translation { translation 0 0 0 = ComposeVec3f { x 0 = USE x.value y 0 = USE y.value } . vector }
  DEF GlimraIvScreenAnnotationPathOrigin1 Group { }
  Translation { translation 0.1 0 0 }
  DEF GlimraIvScreenAnnotationPathOrigin2 Group { }
  DEF GlimraIvScreenAnnotationPathOrigin4 Group { }
  BaseColor { rgb 1 0 0 }
  Cube { width 0.2 height 0.2 depth 0.2 }
}
)";

// Row i: x = i / 20, y = -i / 40.
double xOf(int i) { return i / 20.0; }
double yOf(int i) { return -i / 40.0; }

class AnnotationTest : public DynamicBodyTest {
  protected:
    std::string annotationFile(const std::string &scene, int rows,
                               const std::function<void(Glimra::IvScreenAnnotation &)> &setUp = {}) {
      return writePair("annotations", [&](const std::shared_ptr<Glimra::Group> &g) {
        auto a = add<Glimra::IvScreenAnnotation>("overlay", g);
        a->setColumnLabels({"x", "y"});
        a->setIvContent(scene);
        if (setUp)
          setUp(*a);
        return std::function<void()>([a, rows] {
          for (int i = 0; i < rows; ++i)
            a->append(std::vector<double>{xOf(i), yOf(i)});
        });
      });
    }
    GlimraGUI::IvScreenAnnotation *open(const std::string &file) {
      if (!window)
        openWindow();
      EXPECT_TRUE(window->openFile(file));
      return glimra_test::findObject<GlimraGUI::IvScreenAnnotation>(window->objectTree->invisibleRootItem());
    }
};

TEST_F(AnnotationTest, ColumnsDriveTheSceneAndOriginsLeavePaths) {
  GlimraGUI::IvScreenAnnotation *a = open(annotationFile(tracedScene, 20));
  ASSERT_NE(a, nullptr);
  const std::string time = timeText();
  // Origins 1 and 2: origin 4 follows a missing 3.
  ASSERT_EQ(a->getPathCoords().size(), 2u);
  setFrame(0);
  setFrame(10);
  EXPECT_FLOAT_EQ(a->getColumnNodes()[0]->value.getValue(), xOf(10));
  EXPECT_FLOAT_EQ(a->getColumnNodes()[1]->value.getValue(), yOf(10));
  for (int path : {0, 1}) {
    EXPECT_EQ(a->getPathLines()[path]->numVertices[0], 11);
    ASSERT_EQ(a->getPathCoords()[path]->point.getNum(), 11);
    // Each point with the column values of its own frame.
    for (int k = 0; k <= 10; ++k) {
      const SbVec3f &p = a->getPathCoords()[path]->point[k];
      EXPECT_NEAR(p[0], xOf(k) + 0.1 * path, 1e-6) << path << " " << k;
      EXPECT_NEAR(p[1], yOf(k), 1e-6) << path << " " << k;
    }
  }
  setFrame(5);
  EXPECT_EQ(a->getPathLines()[0]->numVertices[0], 6);
  EXPECT_FLOAT_EQ(a->getColumnNodes()[0]->value.getValue(), xOf(5));
  // The time text is left alone: the rows hold no time.
  EXPECT_EQ(timeText(), time);
}

TEST_F(AnnotationTest, MissingNumberedSeparatorEndsTheTracing) {
  std::string scene = tracedScene;
  scene.replace(scene.find("DEF GlimraIvScreenAnnotationPathSep2"), 36, "DEF SomethingElse");
  testing::internal::CaptureStderr();
  GlimraGUI::IvScreenAnnotation *a = open(annotationFile(scene, 3));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(err.find("A node named GlimraIvScreenAnnotationPathSep[<nr>] must exist and be of type Separator!\n"),
            std::string::npos)
    << err;
  ASSERT_EQ(a->getPathCoords().size(), 1u);
  setFrame(2);
  EXPECT_EQ(a->getPathLines()[0]->numVertices[0], 3);
}

// Rows shorter than the labels (a reader of another layout): the columns present are set.
class ShortRowAnnotation : public Glimra::IvScreenAnnotation {
  public:
    ShortRowAnnotation() {
      setName("overlay");
      setColumnLabels({"a", "b", "c"});
      setIvContent("#Inventor V2.1 ascii\nSeparator { }\n");
    }
    int getRows() override { return 2; }
    std::vector<double> getRow(int i) override { return {i + 0.5}; }
};

TEST_F(AnnotationTest, ShortRowsSetTheColumnsPresent) {
  openWindow();
  auto top = add<Glimra::Group>("top");
  auto shortRows = std::make_shared<ShortRowAnnotation>();
  top->addObject(shortRows);
  GlimraGUI::Object *group = show(add<Glimra::Group>("other"));
  auto *a = new GlimraGUI::IvScreenAnnotation(shortRows, group, group->getObjectSeparator(), -1);
  setFrame(1);
  EXPECT_FLOAT_EQ(a->getColumnNodes()[0]->value.getValue(), 1.5f);
  auto *fresh = new SoAlphaTest;
  fresh->ref();
  EXPECT_EQ(a->getColumnNodes()[1]->value.getValue(), fresh->value.getValue()); // Coin's default
  fresh->unref();
  SoSeparator *overlay = a->getAnnotationSeparator();
  EXPECT_GE(window->screenAnnotationList->findChild(overlay), 0);
  delete a;
  EXPECT_EQ(window->screenAnnotationList->findChild(overlay), -1);
}

// The file format refuses such a point; an object built in memory can hold one.
TEST_F(AnnotationTest, OneToOnePointNeedsTwoValues) {
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  openWindow();
  auto top = add<Glimra::Group>("top");
  auto overlay = add<Glimra::IvScreenAnnotation>("overlay", top);
  overlay->setColumnLabels({"x", "y"});
  overlay->setIvContent(tracedScene);
  overlay->setScale1To1At({0.5});
  auto *a = dynamic_cast<GlimraGUI::IvScreenAnnotation *>(show(top)->child(0));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(warn.text().find("overlay: the 1:1 scale needs a point of two values"), std::string::npos) << warn.text();
  EXPECT_EQ(a->getAnnotationSeparator()->findChild(window->screenAnnotationScale2D), -1);
  // With two values the shared scale sits between the two translations.
  ASSERT_TRUE(window->openFile(
    annotationFile(tracedScene, 1, [](Glimra::IvScreenAnnotation &o) { o.setScale1To1At({0.5, -0.5}); })));
  auto *b = glimra_test::findObject<GlimraGUI::IvScreenAnnotation>(
    window->objectTree->topLevelItem(window->objectTree->topLevelItemCount() - 1));
  ASSERT_NE(b, nullptr);
  SoSeparator *sep = b->getAnnotationSeparator();
  ASSERT_EQ(sep->findChild(window->screenAnnotationScale2D), 1);
  EXPECT_EQ(static_cast<SoTranslation *>(sep->getChild(0))->translation.getValue(), SbVec3f(0.5, -0.5, 0));
  EXPECT_EQ(static_cast<SoTranslation *>(sep->getChild(2))->translation.getValue(), SbVec3f(-0.5, 0.5, 0));
}

// A rebuild takes the old overlay's place in the layer, reads its scene anew and connects it
// to its own column nodes; the old polylines go with the old object.
TEST_F(AnnotationTest, EditRebuildsInTheLayerWithLiveColumns) {
  GlimraGUI::IvScreenAnnotation *a = open(annotationFile(tracedScene, 20));
  ASSERT_NE(a, nullptr);
  setFrame(3);
  window->objectTree->expandAll();
  SoAnnotation *layer = window->screenAnnotationList;
  const int at = layer->findChild(a->getAnnotationSeparator());
  ASSERT_GE(at, 0);
  const int children = layer->getNumChildren();
  GlimraGUI::Object *rebuilt = glimra_test::editAndExpectRebuild(*window, a, [](GlimraGUI::PropertyDialog *d) {
    auto *lineWidth = glimra_test::nthEditor<GlimraGUI::FloatEditor>(d, 1);
    ASSERT_NE(lineWidth, nullptr);
    lineWidth->getSpinBox()->setValue(3);
  });
  auto *b = dynamic_cast<GlimraGUI::IvScreenAnnotation *>(rebuilt);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(layer->getNumChildren(), children);
  EXPECT_EQ(layer->findChild(b->getAnnotationSeparator()), at);
  setFrame(7);
  ASSERT_EQ(b->getPathCoords().size(), 2u);
  EXPECT_NEAR(b->getPathCoords()[0]->point[7][0], xOf(7), 1e-6);
  EXPECT_EQ(glimra_test::DynamicBodyTest::findAll<SoLineSet>(b->getAnnotationSeparator()).size(), 2u);
}

TEST_F(AnnotationTest, ScreenshotShowsTheOverlayWhereItsColumnsPutIt) {
  const std::string file = annotationFile(tracedScene, 20);
  QImage image = screenshot(file, 10);
  // Frame 10: the cube (unlit, so dark in the layer) at (0.5 + 0.1, -0.25) of the screen's -1
  // to 1 range.
  auto dark = [&](double sx, double sy) {
    const int px = static_cast<int>((sx + 1) / 2 * image.width()), py = static_cast<int>((1 - sy) / 2 * image.height());
    glimra_test::Rgb c = at(image, px, py);
    return c.r < 60 && c.g < 60 && c.b < 60;
  };
  EXPECT_TRUE(dark(0.6, -0.25));
  EXPECT_FALSE(dark(0.35, -0.25));
  EXPECT_FALSE(dark(0, 0));
}

}
