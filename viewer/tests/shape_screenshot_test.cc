// One screenshot per rigid shape in the top view: the shape alone draws filled pixels, and
// switching its outline on draws lines over them.
#include <QImage>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <algorithm>
#include "viewer/tests/coin_helpers.h"
#include <Inventor/nodes/SoSwitch.h>
#include "testsupport/child_process.h"
#include "viewer/objects/rigid_body.h"
#include "viewer/tests/shape_fixture.h"
#include "viewer/tests/window_fixture.h"

namespace {

struct ShotCase {
    const char *fixture, *body;
    bool outline; // whether the shape has outline geometry
};

class ShapeShot : public glimra_test::WindowTest, public testing::WithParamInterface<ShotCase> {
  protected:
    // Pixels that differ from the same view without the shape.
    static int drawn(const QImage &image, const QImage &background) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          n += image.pixel(x, y) != background.pixel(x, y);
      return n;
    }
};

TEST_P(ShapeShot, FilledAndOutlined) {
  const ShotCase &c = GetParam();
  auto result = jorvak_test::run(GLIMRA_FIXTURE_WRITER, {dir.path()});
  ASSERT_EQ(result.status, 0) << result.output;
  make(screenshotArgs({dir / (std::string(c.fixture) + ".glmrx")}));
  showWindow();
  GlimraGUI::RigidBody *shape = nullptr;
  GlimraGUI::Utils::visitTreeWidgetItems<GlimraGUI::Object *>(
    window->objectTree->invisibleRootItem(), [&](GlimraGUI::Object *o) {
      if (auto *b = dynamic_cast<GlimraGUI::RigidBody *>(o)) {
        b->getObjectSwitch()->whichChild = -1;
        if (o->getVisualObject()->getName() == c.body)
          shape = b;
      }
    });
  ASSERT_NE(shape, nullptr);
  // The top camera fitted to the shape (gears are small or large against the default view).
  {
    const SbBox3f box = glimra_test::boundingBox(shape->getBodySeparator());
    ASSERT_FALSE(box.isEmpty());
    float dx, dy, dz;
    box.getSize(dx, dy, dz);
    auto *camera = static_cast<SoOrthographicCamera *>(window->viewer3D->getCamera());
    ASSERT_TRUE(camera->isOfType(SoOrthographicCamera::getClassTypeId()));
    const SbVec3f centre = box.getCenter();
    camera->position.setValue(centre[0], centre[1], box.getMax()[2] + 10);
    camera->height = 1.2f * std::max(dx, dy);
  }
  const QImage background = grabView();
  shape->getObjectSwitch()->whichChild = -3;
  const QImage filled = grabView();
  EXPECT_GT(drawn(filled, background), 20) << c.body;
  // The outline alone: the shape's faces made invisible (the outline keeps its own style). A
  // body in the default style has no style node of its own: one goes in front.
  shape->getOutLineSwitch()->whichChild = -3;
  shape->getObjectSeparator()->insertChild(new SoDrawStyle, 0);
  for (SoDrawStyle *style : glimra_test::ObjectTest::findAll<SoDrawStyle>(shape->getObjectSeparator()))
    if (style != window->outlineEdgeDrawStyle)
      style->style = SoDrawStyle::INVISIBLE;
  const QImage lines = grabView();
  if (c.outline)
    EXPECT_GT(drawn(lines, background), 20) << c.body;
  else
    EXPECT_EQ(drawn(lines, background), 0) << c.body;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeShot,
                         testing::Values(ShotCase{"frustum", "tube", true}, ShotCase{"extrusion", "creased", true},
                                         ShotCase{"rotation", "half", true}, ShotCase{"sets", "faces", false},
                                         ShotCase{"ivbody", "cube", true}, ShotCase{"nurbs", "three", false},
                                         ShotCase{"gears", "external", true}, ShotCase{"gears", "planar", true},
                                         ShotCase{"gears", "rack", true}, ShotCase{"gears", "bevel", true}),
                         [](const testing::TestParamInfo<ShotCase> &i) {
                           return std::string(i.param.fixture) + "_" + i.param.body;
                         });

}
