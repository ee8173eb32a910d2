// NURBS disks: the counts of points, faces and the surface's index list, the circles in the
// local frame, the camera following the disk, broken counts and knots, and the drawn disk.
#include <QAction>
#include <QSpinBox>
#include <Inventor/engines/SoTransformVec3f.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedNurbsSurface.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include <climits>
#include "viewer/objects/nurbs_disk.h"
#include "viewer/tests/dynamic_body_fixture.h"
#include "viewer/tests/message_capture.h"
#include "visualisation/nurbs_disk.h"

namespace {

using glimra_test::DynamicBodyTest;
using glimra_test::relNear;
using glimra_test::topViewPixel;

// Na 4, Nr 2, pa 3, pr 3, drawDegree 5: 21 control points, 20 points per edge.
void setUpDisk(Glimra::NurbsDisk &d) {
  d.setElementNumberAzimuthal(4);
  d.setElementNumberRadial(2);
  d.setInterpolationDegreeAzimuthal(3);
  d.setInterpolationDegreeRadial(3);
  d.setDrawDegree(5);
  d.setRadii(0.5, 1.5);
  d.setKnotVecAzimuthal({-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7});
  d.setKnotVecRadial({0, 0, 0, 0, 1, 1, 1});
  d.setLocalFrame(true);
}

// Row i of a flat disk at pos turned by (0.3, -0.2, 0.7): control points and edge points on
// the circles of the radii (the viewer computes its own circles from the local frame).
std::vector<double> diskRow(int i, int columns) {
  std::vector<double> r{0.1 * i, 0.5 + i, -0.25, 0.1, 0.3, -0.2, 0.7};
  r.resize(columns, 0.0);
  for (int k = 0; 7 + 3 * k + 2 < columns; ++k)
    r[7 + 3 * k] = 0.5 + i + 0.01 * k;
  return r;
}

class DiskTest : public DynamicBodyTest {
  protected:
    GlimraGUI::NurbsDisk *openDisk(const std::function<void(Glimra::NurbsDisk &)> &setUp = setUpDisk, int rows = 2) {
      if (!window)
        openWindow();
      const std::string file = writePair("disks", [&](const std::shared_ptr<Glimra::Group> &g) {
        auto d = add<Glimra::NurbsDisk>("disk", g);
        setUp(*d);
        const int columns = d->getColumns();
        return std::function<void()>([d, rows, columns] {
          for (int i = 0; i < rows; ++i)
            d->append(diskRow(i, columns));
        });
      });
      EXPECT_TRUE(window->openFile(file));
      return glimra_test::findObject<GlimraGUI::NurbsDisk>(window->objectTree->invisibleRootItem());
    }
};

TEST_F(DiskTest, PointsFacesAndTheReversedRings) {
  auto ref = glimra_test::reference("disk");
  GlimraGUI::NurbsDisk *disk = openDisk();
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(std::static_pointer_cast<Glimra::NurbsDisk>(disk->getVisualObject())->getColumns(), ref["columns"][0]);
  setFrame(0);
  EXPECT_EQ(disk->getDiskCoord()->point.getNum(), ref["points"][0]);
  EXPECT_EQ(disk->getDiskFaceSet()->coordIndex.getNum(), ref["indices"][0]);
  SoIndexedNurbsSurface *surface = disk->getDiskSurface();
  ASSERT_NE(surface, nullptr);
  for (int j = 0; j < 7; ++j)
    EXPECT_EQ(surface->coordIndex[j], 6 - j);
  EXPECT_EQ(surface->coordIndex[7], 13);
  // The last quadrilateral of the annulus joins back to m = 0: n + 3g + 19, n + g + 19, n + g, n + 3g.
  const int n = 21, g = 20;
  const int last = 5 * (g - 1);
  const int expected[] = {n + 3 * g + 19, n + g + 19, n + g, n + 3 * g, -1};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(disk->getDiskFaceSet()->coordIndex[last + i], expected[i]);
  // The circles lie in the local frame's x-y plane at the row's position.
  for (auto [name, first] : {std::pair{"inner", n + g}, {"outer", n + 3 * g}})
    for (int m : {0, 3})
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(relNear(disk->getDiskCoord()->point[first + m][i],
                            ref[std::string(name) + std::to_string(m)][i]))
          << name << " " << m << " " << i;
}

TEST_F(DiskTest, CameraFollowsTheDiskOnceAsked) {
  GlimraGUI::NurbsDisk *disk = openDisk();
  ASSERT_NE(disk, nullptr);
  setFrame(0);
  GlimraGUI::PropertyDialog *dialog = disk->getProperties();
  QAction *follow = nullptr;
  for (QAction *a : dialog->findChildren<QAction *>())
    if (a->text() == "Move camera with this body")
      follow = a;
  ASSERT_NE(follow, nullptr);
  follow->trigger();
  setFrame(1);
  EXPECT_EQ(window->cameraPosition->vector[0], SbVec3f(1.5, -0.25, 0.1));
}

// A count edited to the largest int in the dialog: the rebuilt disk says which and draws
// nothing, nothing of the count's size is made, and the dialog stays usable.
TEST_F(DiskTest, HugeCountEditedDrawsNothing) {
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  GlimraGUI::NurbsDisk *disk = openDisk();
  ASSERT_NE(disk, nullptr);
  window->objectTree->expandAll();
  GlimraGUI::Object *rebuilt = glimra_test::editAndExpectRebuild(*window, disk, [](GlimraGUI::PropertyDialog *d) {
    // Draw discretisation, then the number of azimuthal elements.
    auto *count = glimra_test::nthEditor<GlimraGUI::IntEditor>(d, 1);
    ASSERT_NE(count, nullptr);
    count->getSpinBox()->setValue(INT_MAX);
  });
  auto *huge = dynamic_cast<GlimraGUI::NurbsDisk *>(rebuilt);
  ASSERT_NE(huge, nullptr);
  setFrame(1);
  EXPECT_EQ(huge->getDiskSurface(), nullptr);
  EXPECT_EQ(huge->getDiskCoord()->point.getNum(), 0);
  EXPECT_NE(warn.text().find("/disk: its element counts"), std::string::npos) << warn.text();
}

struct BadDiskCase {
    const char *name;
    std::function<void(Glimra::NurbsDisk &)> edit; // after writing: the rows keep their layout
    const char *message;
};

class BadDisk : public DiskTest, public testing::WithParamInterface<BadDiskCase> {};

TEST_P(BadDisk, DrawsNothingAndSaysWhich) {
  const BadDiskCase &c = GetParam();
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  make(screenshotArgs({}));
  showWindow();
  GlimraGUI::NurbsDisk *disk = openDisk();
  ASSERT_NE(disk, nullptr);
  auto visual = std::static_pointer_cast<Glimra::NurbsDisk>(disk->getVisualObject());
  c.edit(*visual);
  QTreeWidgetItem *diskItem = disk;
  auto *group = dynamic_cast<GlimraGUI::Object *>(diskItem->parent());
  auto *bad = new GlimraGUI::NurbsDisk(visual, group, group->getObjectSeparator(), -1);
  for (unsigned frame : {0u, 1u}) {
    setFrame(frame);
    grabView();
    EXPECT_EQ(bad->getDiskCoord()->point.getNum(), 0);
  }
  EXPECT_NE(warn.text().find("/disk: " + std::string(c.message)), std::string::npos) << warn.text();
  EXPECT_EQ(disk->getTranslation()->translation.getValue()[0], 1.5f); // the good one moves on
}

INSTANTIATE_TEST_SUITE_P(
  NurbsDisk, BadDisk,
  testing::Values(BadDiskCase{"shortAzimuthalKnots",
                              [](Glimra::NurbsDisk &d) { d.setKnotVecAzimuthal({0, 1, 2}); },
                              "the knot vectors hold 3 azimuthal and 7 radial values, fewer than the 11 and 7"},
                  BadDiskCase{"rowsShorterThanTheCounts",
                              [](Glimra::NurbsDisk &d) {
                                d.setElementNumberRadial(3);
                                d.setKnotVecRadial({0, 0, 0, 0, 1, 1, 1, 1});
                              },
                              "a row holds 190 values, not the 211"},
                  BadDiskCase{"negativeCount", [](Glimra::NurbsDisk &d) { d.setDrawDegree(-1); },
                              "its element counts, degrees and draw degree must not be negative"}),
  [](const testing::TestParamInfo<BadDiskCase> &info) { return info.param.name; });

TEST_F(DiskTest, EditedRadiusRebuildsInPlace) {
  GlimraGUI::NurbsDisk *disk = openDisk();
  ASSERT_NE(disk, nullptr);
  window->objectTree->expandAll();
  auto visual = std::static_pointer_cast<Glimra::NurbsDisk>(disk->getVisualObject());
  GlimraGUI::Object *rebuilt = glimra_test::editAndExpectRebuild(*window, disk, [](GlimraGUI::PropertyDialog *d) {
    // Point size, line width, colour limits, transparency, scale factor, then the inner radius.
    auto *radius = glimra_test::nthEditor<GlimraGUI::FloatEditor>(d, 6);
    ASSERT_NE(radius, nullptr);
    radius->getSpinBox()->setValue(0.25);
  });
  EXPECT_DOUBLE_EQ(visual->getRi(), 0.25);
  ASSERT_NE(rebuilt, nullptr);
}

TEST_F(DiskTest, ScreenshotShowsTheAnnulusAtItsFrame) {
  // A flat disk in the x-y plane at (0.5, 0), turned over (alpha pi) so that its closing faces
  // face the top view: its annulus between radius 0.5 and 1.5.
  const std::string file = writePair("disks", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto d = add<Glimra::NurbsDisk>("disk", g);
    setUpDisk(*d);
    d->setLocalFrame(false);
    d->setDiffuseColor(0, 1, 1);
    const int columns = d->getColumns();
    return std::function<void()>([d, columns] {
      // Edge points on the circles (20 per edge), the control points on the outer one.
      std::vector<double> r(columns, 0.0);
      r[1] = 0.5;
      r[4] = M_PI;
      const int n = 21, g = 20;
      auto put = [&](int point, double radius, double phi) {
        r[7 + 3 * point] = 0.5 + radius * std::cos(phi);
        r[8 + 3 * point] = -radius * std::sin(phi);
      };
      for (int k = 0; k < n; ++k)
        put(k, 1.5, 0);
      for (int m = 0; m < g; ++m) {
        put(n + m, 0.5, 2 * M_PI * m / g);
        put(n + g + m, 1.5, 2 * M_PI * m / g);
      }
      d->append(r);
    });
  });
  QImage image = screenshot(file, 0);
  auto red = [&](double x, double y) {
    const QPoint p = topViewPixel(x, y);
    glimra_test::Rgb c = at(image, p.x(), p.y());
    return c.r > c.g + 60 && c.r > c.b + 60;
  };
  EXPECT_TRUE(red(1.5, 0));
  EXPECT_TRUE(red(0.5, 1));
  EXPECT_FALSE(red(0.5, 0)); // the hole
  EXPECT_FALSE(red(2.5, 0));
}

}
