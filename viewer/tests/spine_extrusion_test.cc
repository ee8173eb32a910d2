// Spine extrusions: the twist a straight initial spine adds, the orientation of a row's twist,
// the closed section, the state offset added to every row, the bad data that draws nothing
// (each with its Warn line, the rest of the file animating), and the drawn sweep.
#include <Inventor/VRMLnodes/SoVRMLExtrusion.h>
#include <cmath>
#include "viewer/objects/spine_extrusion.h"
#include "viewer/tests/dynamic_body_fixture.h"
#include "viewer/tests/message_capture.h"
#include "visualisation/polygon_point.h"
#include "visualisation/spine_extrusion.h"

namespace {

using glimra_test::DynamicBodyTest;
using glimra_test::relNear;
using glimra_test::topViewPixel;

// Clockwise in the section plane, as VRML extrusions take a section seen from outside.
Glimra::Contour square(double h) {
  auto c = std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>();
  for (auto [x, y] : {std::pair{-h, -h}, {-h, h}, {h, h}, {h, -h}})
    c->push_back(Glimra::PolygonPoint::create(x, y, 1));
  return c;
}

// A row of time t for the spine points (x, y, z, twist each).
std::vector<double> row(double t, const std::vector<std::array<double, 4>> &points) {
  std::vector<double> r{t};
  for (const auto &p : points)
    r.insert(r.end(), p.begin(), p.end());
  return r;
}

const std::vector<std::array<double, 4>> straight{{{-1, 0, 0, 0}, {0.5, 0, 0, 0.1}, {2, 0, 0, 0}}};
const std::vector<std::array<double, 4>> bent{{{-1, 0, 0, 0}, {0.5, 0, 0, 0.1}, {0.5, 1, 0, 0}}};

class SpineTest : public DynamicBodyTest {
  protected:
    // One spine extrusion "spine" of the rows given, set up by setUp, in a file of its own.
    GlimraGUI::SpineExtrusion *open(const std::vector<std::vector<std::array<double, 4>>> &rows,
                                    const std::function<void(Glimra::SpineExtrusion &)> &setUp = {}) {
      if (!window)
        openWindow();
      const std::string file = lastFile = writePair("spines", [&](const std::shared_ptr<Glimra::Group> &g) {
        auto s = add<Glimra::SpineExtrusion>("spine", g);
        s->setNumberOfSpinePoints(static_cast<int>(rows[0].size()));
        s->setContour(square(0.1));
        s->setInitialRotation(0, 0, 0);
        if (setUp)
          setUp(*s);
        return std::function<void()>([s, rows] {
          for (std::size_t i = 0; i < rows.size(); ++i)
            s->append(row(0.1 * i, rows[i]));
        });
      });
      EXPECT_TRUE(window->openFile(file));
      return glimra_test::findObject<GlimraGUI::SpineExtrusion>(window->objectTree->invisibleRootItem());
    }
    std::string lastFile;
};

struct TwistCase {
    const char *name;
    std::vector<std::array<double, 4>> spine;
    double alpha, beta;
    const char *twist; // the reference value's name, or null for 0
};

class AdditionalTwist : public SpineTest, public testing::WithParamInterface<TwistCase> {};

TEST_P(AdditionalTwist, OfTheInitialSpine) {
  const TwistCase &c = GetParam();
  auto ref = glimra_test::reference("spine");
  GlimraGUI::SpineExtrusion *spine =
    open({c.spine}, [&](Glimra::SpineExtrusion &s) { s.setInitialRotation(c.alpha, c.beta, 0); });
  ASSERT_NE(spine, nullptr);
  const double expected = c.twist ? ref[c.twist][0] : 0.0;
  EXPECT_TRUE(relNear(spine->getAdditionalTwist(), expected));
  EXPECT_EQ(spine->isCollinear(), c.twist != nullptr);
  // Row twist 0.1 at the middle point turns it by 0.1 plus the additional twist about y.
  setFrame(0);
  SbVec3f axis;
  float angle;
  spine->getExtrusion()->orientation[1].getValue(axis, angle);
  EXPECT_TRUE(relNear(angle, 0.1 + expected));
  EXPECT_TRUE(axis.equals(SbVec3f(0, 1, 0), 1e-6f));
  EXPECT_EQ(spine->getExtrusion()->crossSection.getNum(), 5);
  EXPECT_EQ(spine->getExtrusion()->crossSection[4], spine->getExtrusion()->crossSection[0]);
}

INSTANTIATE_TEST_SUITE_P(SpineExtrusion, AdditionalTwist,
                         testing::Values(TwistCase{"straightAlpha", straight, 0.5, 0, "twistA"},
                                         TwistCase{"straightAlphaNegative", straight, -0.5, 0, "twistA"},
                                         TwistCase{"straightAlphaBeta", straight, 0.5, 0.5, "twistAB"},
                                         TwistCase{"bent", bent, 0.5, 0.5, nullptr}),
                         [](const testing::TestParamInfo<TwistCase> &info) { return info.param.name; });

TEST_F(SpineTest, StateOffsetShiftsEveryRowValue) {
  const std::vector<double> offset{1, 2, 3, 0.25, 1, 2, 3, 0.25, 1, 2, 3, 0.25};
  GlimraGUI::SpineExtrusion *spine =
    open({straight, bent}, [&](Glimra::SpineExtrusion &s) { s.setStateOffSet(offset); });
  ASSERT_NE(spine, nullptr);
  SoVRMLExtrusion *e = spine->getExtrusion();
  // Built without a frame change: the offsets alone.
  auto *built = dynamic_cast<GlimraGUI::SpineExtrusion *>(show(readPair(lastFile))->child(0));
  ASSERT_NE(built, nullptr);
  ASSERT_EQ(built->getExtrusion()->spine.getNum(), 3);
  EXPECT_EQ(built->getExtrusion()->spine[2], SbVec3f(1, 2, 3));
  for (unsigned frame : {0u, 1u}) {
    setFrame(frame);
    const auto &points = frame == 0 ? straight : bent;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(e->spine[k], SbVec3f(points[k][0] + 1, points[k][1] + 2, points[k][2] + 3)) << frame << " " << k;
      SbVec3f axis;
      float angle;
      e->orientation[k].getValue(axis, angle);
      EXPECT_TRUE(relNear(angle, points[k][3] + 0.25 + spine->getAdditionalTwist()));
    }
  }
}

// Data the extrusion cannot be built from: a Warn line naming it, an empty shape that renders,
// and the good spine of the same file still animates.
struct BadSpineCase {
    const char *name;
    std::vector<std::array<double, 4>> spine;
    std::function<void(Glimra::SpineExtrusion &)> setUp;
    const char *message;
    int sectionEntries;
};

class BadSpine : public SpineTest, public testing::WithParamInterface<BadSpineCase> {};

TEST_P(BadSpine, DrawsNothingAndSaysWhich) {
  const BadSpineCase &c = GetParam();
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  make(screenshotArgs({}));
  showWindow();
  const std::string file = writePair("spines", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto bad = add<Glimra::SpineExtrusion>("bad", g);
    bad->setNumberOfSpinePoints(static_cast<int>(c.spine.size()));
    bad->setContour(square(0.1));
    bad->setInitialRotation(0, 0, 0);
    c.setUp(*bad);
    auto good = add<Glimra::SpineExtrusion>("good", g);
    good->setNumberOfSpinePoints(3);
    good->setContour(square(0.1));
    good->setInitialRotation(0, 0, 0);
    const std::vector<std::array<double, 4>> spine = c.spine;
    return std::function<void()>([bad, good, spine] {
      for (int i = 0; i < 2; ++i) {
        bad->append(row(0.1 * i, spine));
        good->append(row(0.1 * i, {{{-1, 0, 0, 0}, {0.5, double(i), 0, 0}, {2, 0, 0, 0}}}));
      }
    });
  });
  ASSERT_TRUE(window->openFile(file));
  QTreeWidgetItem *group = window->objectTree->topLevelItem(0);
  auto *bad = dynamic_cast<GlimraGUI::SpineExtrusion *>(group->child(0));
  auto *good = dynamic_cast<GlimraGUI::SpineExtrusion *>(group->child(1));
  ASSERT_TRUE(bad && good);
  for (unsigned frame : {0u, 1u}) {
    setFrame(frame);
    grabView(); // the empty node renders
    EXPECT_EQ(bad->getExtrusion()->spine.getNum(), c.message ? 0 : 3) << frame;
  }
  EXPECT_EQ(bad->getExtrusion()->crossSection.getNum(), c.sectionEntries);
  EXPECT_EQ(good->getExtrusion()->spine[1], SbVec3f(0.5, 1, 0));
  if (c.message) {
    EXPECT_NE(warn.text().find("/bad: " + std::string(c.message)), std::string::npos) << warn.text();
  }
}

INSTANTIATE_TEST_SUITE_P(
  SpineExtrusion, BadSpine,
  testing::Values(
    BadSpineCase{"offsetTooShort", straight, [](Glimra::SpineExtrusion &s) { s.setStateOffSet({1, 2, 3, 4}); },
                 "stateOffSet holds 4 values, not the 12", 5},
    BadSpineCase{"offsetTooLong", straight,
                 [](Glimra::SpineExtrusion &s) { s.setStateOffSet(std::vector<double>(16, 1.0)); },
                 "stateOffSet holds 16 values, not the 12", 5},
    BadSpineCase{"onePoint", {{{1, 0, 0, 0}}}, [](Glimra::SpineExtrusion &) {}, "a spine needs two points", 5},
    // An empty contour: an empty section, the spine itself drawn as usual.
    BadSpineCase{"emptyContour", straight,
                 [](Glimra::SpineExtrusion &s) {
                   s.setContour(std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>());
                 },
                 nullptr, 0}),
  [](const testing::TestParamInfo<BadSpineCase> &info) { return info.param.name; });

TEST_F(SpineTest, EditedScaleRebuildsInPlace) {
  GlimraGUI::SpineExtrusion *spine = open({straight});
  ASSERT_NE(spine, nullptr);
  window->objectTree->expandAll();
  GlimraGUI::Object *rebuilt = glimra_test::editAndExpectRebuild(*window, spine, [](GlimraGUI::PropertyDialog *d) {
    // Colour limits, transparency, then the extrusion's scale factor.
    auto *scale = glimra_test::nthEditor<GlimraGUI::FloatEditor>(d, 5);
    ASSERT_NE(scale, nullptr);
    scale->getSpinBox()->setValue(2);
  });
  auto *e = dynamic_cast<GlimraGUI::SpineExtrusion *>(rebuilt);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->getExtrusion()->scale.getNum(), 3);
  EXPECT_EQ(e->getExtrusion()->scale[2], SbVec2f(2, 2));
}

TEST_F(SpineTest, ScreenshotSweepsAlongTheRow) {
  const std::string file = writePair("spines", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto s = add<Glimra::SpineExtrusion>("spine", g);
    s->setNumberOfSpinePoints(3);
    s->setContour(square(0.2));
    s->setInitialRotation(0, 0, 0);
    s->setDiffuseColor(0, 1, 1);
    return std::function<void()>([s] { s->append(row(0, bent)); });
  });
  QImage image = screenshot(file, 0);
  auto red = [&](double x, double y) {
    const QPoint p = topViewPixel(x, y);
    glimra_test::Rgb c = at(image, p.x(), p.y());
    return c.r > c.g + 60 && c.r > c.b + 60;
  };
  // Along the bent spine (-1, 0) -> (0.5, 0) -> (0.5, 1), not beside it.
  EXPECT_TRUE(red(-0.5, 0));
  EXPECT_TRUE(red(0.5, 0.5));
  EXPECT_FALSE(red(1.5, 0));
  EXPECT_FALSE(red(-0.5, 1));
}

}
