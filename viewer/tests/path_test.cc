// Paths: rows read once going forward and not at all going back, the info text's position,
// the rebuild after a colour edit and the drawn line.
#include <QColorDialog>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoLineSet.h>
#include "viewer/objects/path.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/dynamic_body_fixture.h"
#include "visualisation/path.h"

namespace {

using glimra_test::DynamicBodyTest;
using glimra_test::topViewPixel;

// A path that counts the rows read from its source's series.
class CountingPath : public Glimra::Path {
  public:
    explicit CountingPath(const Glimra::Path &source) : Glimra::Path(source) {}
    std::vector<double> getRow(int i) override {
      ++reads;
      return Glimra::Path::getRow(i);
    }
    int reads{0};
};

// Row i: time 0.1 i at (i / 100, 2.5 - i / 50, 0).
std::string pathFile(DynamicBodyTest &test, int rows) {
  return test.writePair("paths", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto p = test.add<Glimra::Path>("path", g);
    p->setColor(0, 1, 1);
    return std::function<void()>([p, rows] {
      for (int i = 0; i < rows; ++i)
        p->append(std::vector<double>{0.1 * i, i / 100.0, 2.5 - i / 50.0, 0});
    });
  });
}

TEST_F(DynamicBodyTest, PathReadsEachNewRowOnceAndNoneGoingBack) {
  openWindow();
  auto top = readPair(pathFile(*this, 101));
  auto counting = std::make_shared<CountingPath>(*std::static_pointer_cast<Glimra::Path>(top->getObjects()[0]));
  auto *path = new GlimraGUI::Path(counting, window->objectTree->invisibleRootItem(), window->sceneRoot, -1);
  setFrame(0);
  EXPECT_EQ(path->getPathLine()->numVertices[0], 1);
  // The current row for its time, then the rows not yet read.
  const struct {
      unsigned frame;
      int reads, vertices;
  } steps[] = {{100, 101, 101}, {10, 1, 11}, {50, 41, 51}};
  for (const auto &s : steps) {
    counting->reads = 0;
    setFrame(s.frame);
    EXPECT_EQ(counting->reads, s.reads) << "frame " << s.frame;
    ASSERT_EQ(path->getPathLine()->numVertices.getNum(), 1);
    EXPECT_EQ(path->getPathLine()->numVertices[0], s.vertices) << "frame " << s.frame;
    EXPECT_FLOAT_EQ(path->getPathCoord()->point[s.frame][0], s.frame / 100.0f);
  }
  EXPECT_EQ(timeText(), "Time: 5.00000");
  delete path;
}

TEST_F(DynamicBodyTest, PathInfoShowsTheCurrentPointOnceKnown) {
  openWindow();
  auto top = readPair(pathFile(*this, 101));
  auto *path = dynamic_cast<GlimraGUI::Path *>(show(top)->child(0));
  ASSERT_NE(path, nullptr);
  // No update has run for frame 0 yet: no point, no position line.
  EXPECT_FALSE(path->getInfo().contains("Position")) << path->getInfo().toStdString();
  setFrame(100);
  EXPECT_TRUE(path->getInfo().endsWith("<b>Position:</b> 1, 0.5, 0")) << path->getInfo().toStdString();
  // Row 0 lies at (0, 2.5, 0); the next multiple: frame 0 after going back.
  setFrame(0);
  EXPECT_TRUE(path->getInfo().endsWith("<b>Position:</b> 0, 2.5, 0")) << path->getInfo().toStdString();
}

// A colour edit rebuilds the path; a path of one row sets the frame range to that row.
TEST_F(DynamicBodyTest, ColourEditRebuildsThePathInPlace) {
  openWindow();
  ASSERT_TRUE(window->openFile(pathFile(*this, 1)));
  auto *path = glimra_test::findObject<GlimraGUI::Path>(window->objectTree->invisibleRootItem());
  ASSERT_NE(path, nullptr);
  window->objectTree->expandAll();
  GlimraGUI::Object *rebuilt = glimra_test::editAndExpectRebuild(*window, path, [](GlimraGUI::PropertyDialog *d) {
    auto *color = glimra_test::nthEditor<GlimraGUI::ColorEditor>(d);
    ASSERT_NE(color, nullptr);
    color->getColorDialog()->setCurrentColor(QColor::fromHsvF(0.5, 1, 1));
  });
  ASSERT_NE(rebuilt, nullptr);
  // The colour node lies just before the path's points.
  SoSeparator *sep = rebuilt->getObjectSeparator();
  auto *color = dynamic_cast<SoBaseColor *>(
    sep->getChild(sep->findChild(static_cast<GlimraGUI::Path *>(rebuilt)->getPathCoord()) - 1));
  ASSERT_NE(color, nullptr);
  float h, s, v;
  color->rgb[0].getHSVValue(h, s, v);
  EXPECT_NEAR(h, 0.5, 1e-3);
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 0);
}

TEST_F(DynamicBodyTest, PathScreenshotFollowsItsRows) {
  QImage image = screenshot(pathFile(*this, 101), 100);
  auto red = [&](double x, double y) {
    const QPoint p = topViewPixel(x, y);
    glimra_test::Rgb c = at(image, p.x(), p.y());
    return c.r > 150 && c.g < 80 && c.b < 80;
  };
  // The line from (0, 2.5) to (1, 0.5): its start, middle and end are drawn, off it nothing.
  EXPECT_TRUE(red(0, 2.5) || red(0.02, 2.46));
  EXPECT_TRUE(red(0.5, 1.5));
  EXPECT_TRUE(red(0.98, 0.54));
  EXPECT_FALSE(red(1.5, 1.5));
}

}
