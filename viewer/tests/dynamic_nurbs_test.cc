// Dynamic NURBS curves and surfaces: control points and per-point colours from each row, a
// fixed hue, knots and rows that do not suit the counts, the drawn curve.
#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/dynamic_nurbs_curve.h"
#include "viewer/objects/dynamic_nurbs_surface.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/dynamic_body_fixture.h"
#include "viewer/tests/message_capture.h"
#include "visualisation/dynamic_nurbs.h"

namespace {

using glimra_test::DynamicBodyTest;
using glimra_test::relNear;
using glimra_test::topViewPixel;

// Control point k of row i: (k + i, k / 2, 0.1 k, weight 1 + k / 10, colour value values[k]).
std::vector<double> nurbsRow(int i, int n) {
  // -0.2 and 1.7 lie outside the colour range 0 to 1 that openNurbs sets, so a body of three or
  // more points meets values beyond both ends.
  static const double values[] = {-0.2, 0.5, 1.7, 0.25, 1, 0};
  std::vector<double> r{0.1 * i};
  for (int k = 0; k < n; ++k)
    r.insert(r.end(), {double(k + i), k / 2.0, 0.1 * k, 1 + k / 10.0, values[k % 6]});
  // The row holds 1 + 5 n values, the time 0.1 i first: 11 for 2 points, 31 for 6.
  return r;
}

class NurbsTest : public DynamicBodyTest {
  protected:
    // Writes a file with one body of the kind matching T, opens it and returns the viewer object,
    // or null if the tree holds none. Here n is the number of points in each row; the count the
    // body declares comes from setUp, and the two have to agree for it to be drawn.
    template<class T>
    T *openNurbs(const std::function<void(Glimra::DynamicNurbs &)> &setUp, int n, int rows = 2) {
      if (!window)
        openWindow();
      const std::string file = writePair("nurbs", [&](const std::shared_ptr<Glimra::Group> &g) {
        std::shared_ptr<Glimra::DynamicNurbs> b;
        if (std::is_same<T, GlimraGUI::DynamicNurbsCurve>::value)
          b = add<Glimra::DynamicNurbsCurve>("nurbs", g);
        else
          b = add<Glimra::DynamicNurbsSurface>("nurbs", g);
        b->setMinimalColorValue(0);
        b->setMaximalColorValue(1);
        b->setDiffuseColor(-1, 0.8, 0.9);
        // Runs after the defaults above, so a test can replace them, as the fixed hue test does
        // with the diffuse colour.
        setUp(*b);
        // The rows are appended by the returned function. It captures by value because it outlives
        // this call, and its copy of b keeps the body alive.
        return std::function<void()>([b, n, rows] {
          for (int i = 0; i < rows; ++i)
            b->append(nurbsRow(i, n));
        });
      });
      EXPECT_TRUE(window->openFile(file));
      return glimra_test::findObject<T>(window->objectTree->invisibleRootItem());
    }
};

void curveOf2(Glimra::DynamicNurbs &b) {
  // The cast is unchecked, so this set-up may only be given a curve; surface2x3 likewise needs a
  // surface.
  auto &c = static_cast<Glimra::DynamicNurbsCurve &>(b);
  c.setNumberOfControlPoints(2);
  // A knot vector has as many values as control points plus the order: 4 = 2 + 2, so the curve is
  // a straight line.
  c.setKnotVector({0, 0, 1, 1});
}

void surface2x3(Glimra::DynamicNurbs &b) {
  auto &s = static_cast<Glimra::DynamicNurbsSurface &>(b);
  s.setNumberOfUControlPoints(2);
  s.setNumberOfVControlPoints(3);
  s.setUKnotVector({0, 0, 1, 1});
  // Three points in v need one knot more than the two in u: 5 = 3 + 2.
  s.setVKnotVector({0, 0, 0.5, 1, 1});
}

// Compares the nodes of body with row frame of nurbsRow and with the NumPy colours. The caller
// must have set that frame already. A failed ASSERT leaves only this helper, not the calling test.
template<class T>
void expectControlPoints(T *body, int n, int frame) {
  auto ref = glimra_test::reference("nurbs");
  const std::vector<double> row = nurbsRow(frame, n);
  SoCoordinate4 *coord = body->getControlPointCoord();
  ASSERT_EQ(coord->point.getNum(), n);
  auto *material = DynamicBodyTest::find<SoMaterial>(body->getObjectSeparator());
  for (int k = 0; k < n; ++k) {
    // Four of the five values of a point are coordinates, the weight last and not multiplied into
    // x, y and z. For k = 2 and i = 3 the index is 1 + 10 + 3 = 14, the weight 1.2.
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(relNear(coord->point[k][i], row[1 + 5 * k + i])) << "point " << k << " component " << i;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(relNear(material->diffuseColor[k][i], ref["diffuse" + std::to_string(k)][i])) << k;
      EXPECT_TRUE(relNear(material->specularColor[k][i], ref["specular" + std::to_string(k)][i])) << k;
    }
  }
  EXPECT_EQ(body->getNurbsSwitch()->whichChild.getValue(), SO_SWITCH_ALL);
}

TEST_F(NurbsTest, CurveTakesItsRowGroups) {
  auto *curve = openNurbs<GlimraGUI::DynamicNurbsCurve>(curveOf2, 2);
  ASSERT_NE(curve, nullptr);
  setFrame(1);
  expectControlPoints(curve, 2, 1);
  EXPECT_EQ(find<SoNurbsCurve>(curve->getObjectSeparator())->numControlPoints.getValue(), 2);
  // The file of one dynamic body plays over its own rows.
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 1);
  // The time is the first value of row 1, 0.1 * 1.
  EXPECT_EQ(timeText(), "Time: 0.10000");
}

TEST_F(NurbsTest, SurfaceTakesItsRowGroupsInStoredOrder) {
  auto *surface = openNurbs<GlimraGUI::DynamicNurbsSurface>(surface2x3, 6);
  ASSERT_NE(surface, nullptr);
  setFrame(1);
  // Point k of the node must be point k of the row, so a swap of the u and v order would fail
  // here.
  expectControlPoints(surface, 6, 1);
  auto *node = find<SoNurbsSurface>(surface->getObjectSeparator());
  EXPECT_EQ(node->numUControlPoints.getValue(), 2);
  EXPECT_EQ(node->numVControlPoints.getValue(), 3);
}

TEST_F(NurbsTest, FixedHueColoursEveryPointAlike) {
  auto *curve = openNurbs<GlimraGUI::DynamicNurbsCurve>(
    [](Glimra::DynamicNurbs &b) {
      curveOf2(b);
      b.setDiffuseColor(0.5, 0.8, 0.9);
    },
    2);
  ASSERT_NE(curve, nullptr);
  setFrame(0);
  auto *material = find<SoMaterial>(curve->getObjectSeparator());
  // The two points have different colour values, -0.2 and 0.5, so an equal hue shows that these do
  // not choose it.
  for (int k = 0; k < 2; ++k) {
    float h, s, v;
    material->diffuseColor[k].getHSVValue(h, s, v);
    EXPECT_TRUE(relNear(h, 0.5));
    EXPECT_TRUE(relNear(s, 0.8));
  }
}

// Knots or rows that do not suit the counts: a Warn line naming the body, nothing drawn (the
// view renders), and the curve beside it still follows its rows.
struct BadNurbsCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::function<void(Glimra::DynamicNurbs &)> setUp;
    int rowPoints; // control points of the rows written
    // The text expected right after the body's name; the beginning of the message is enough.
    const char *message;
};

class BadNurbs : public NurbsTest, public testing::WithParamInterface<BadNurbsCase> {};

TEST_P(BadNurbs, DrawsNothingAndSaysWhich) {
  const BadNurbsCase &c = GetParam();
  // Made before the file is opened, so that warnings from loading and from the frame changes are
  // both caught.
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  make(screenshotArgs({}));
  showWindow();
  const std::string file = writePair("nurbs", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto bad = add<Glimra::DynamicNurbsSurface>("bad", g);
    c.setUp(*bad);
    auto good = add<Glimra::DynamicNurbsCurve>("good", g);
    curveOf2(*good);
    const int points = c.rowPoints;
    return std::function<void()>([bad, good, points] {
      for (int i = 0; i < 2; ++i) {
        bad->append(nurbsRow(i, points));
        good->append(nurbsRow(i, 2));
      }
    });
  });
  // The count is edited after writing, as an edit in the dialog would (the rows keep theirs).
  ASSERT_TRUE(window->openFile(file));
  // The children stand in the order they were added above: bad first, then good.
  QTreeWidgetItem *group = window->objectTree->topLevelItem(0);
  auto *bad = dynamic_cast<GlimraGUI::DynamicNurbsSurface *>(group->child(0));
  auto *good = dynamic_cast<GlimraGUI::DynamicNurbsCurve *>(group->child(1));
  ASSERT_TRUE(bad && good);
  for (unsigned frame : {0u, 1u}) {
    setFrame(frame);
    grabView();
    EXPECT_EQ(bad->getNurbsSwitch()->whichChild.getValue(), SO_SWITCH_NONE);
  }
  // The x of point 0 is k + i = 0 + 1 in row 1 and 0 in row 0, so 1 proves that the curve moved
  // on.
  EXPECT_EQ(good->getControlPointCoord()->point[0][0], 1);
  EXPECT_NE(warn.text().find("/bad: " + std::string(c.message)), std::string::npos) << warn.text();
}

INSTANTIATE_TEST_SUITE_P(
  DynamicNurbs, BadNurbs,
  testing::Values(BadNurbsCase{"vKnotsTooShort",
                               [](Glimra::DynamicNurbs &b) {
                                 surface2x3(b);
                                 // Must follow surface2x3, which sets the five fitting values. The
                                 // rows of 6 points suit the 2 x 3 counts, so the knots alone are
                                 // wrong.
                                 static_cast<Glimra::DynamicNurbsSurface &>(b).setVKnotVector({0, 0, 1, 1});
                               },
                               6, "the v knot vector of 4 values does not suit 3 control points"},
                  BadNurbsCase{"noKnots",
                               [](Glimra::DynamicNurbs &b) {
                                 surface2x3(b);
                                 static_cast<Glimra::DynamicNurbsSurface &>(b).setUKnotVector({});
                               },
                               6, "the u knot vector of 0 values"}),
  [](const testing::TestParamInfo<BadNurbsCase> &info) { return info.param.name; });

// A surface whose rows are shorter than its control points need (the count edited while the
// data set keeps its layout).
class ShortRowSurface : public Glimra::DynamicNurbsSurface {
  public:
    ShortRowSurface() {
      setName("surface");
      surface2x3(*this);
    }
    int getRows() override { return 2; }
    // Four points make 1 + 5 * 4 = 21 values, while the 2 x 3 points declared need 31.
    std::vector<double> getRow(int i) override { return nurbsRow(i, 4); }
};

TEST_F(NurbsTest, ShortRowsDrawNothing) {
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  openWindow();
  auto top = add<Glimra::Group>("top");
  auto shortRows = std::make_shared<ShortRowSurface>();
  top->addObject(shortRows);
  GlimraGUI::Object *group = show(add<Glimra::Group>("other"));
  auto *surface = new GlimraGUI::DynamicNurbsSurface(shortRows, group, group->getObjectSeparator(), -1);
  // Checked before any setFrame, so constructing the object must already report the row.
  EXPECT_NE(warn.text().find("top/surface: a row holds 21 values, not the 31 of 6 control points"), std::string::npos)
    << warn.text();
  setFrame(1);
  EXPECT_EQ(surface->getNurbsSwitch()->whichChild.getValue(), SO_SWITCH_NONE);
  // A short row is not taken in part: no point of it reaches the node.
  EXPECT_EQ(surface->getControlPointCoord()->point.getNum(), 0);
}

TEST_F(NurbsTest, ScreenshotShowsTheCurveAtItsControlPoints) {
  const std::string file = writePair("nurbs", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto c = add<Glimra::DynamicNurbsCurve>("curve", g);
    curveOf2(*c);
    // Hue 0 at full saturation and value is pure red, which the pixel test below looks for.
    c->setDiffuseColor(0, 1, 1);
    return std::function<void()>([c] { c->append(std::vector<double>{0, -2, -1, 0, 1, 0, 1, 1, 0, 1, 0}); });
  });
  QImage image = screenshot(file, 0);
  auto red = [&](double x, double y) {
    // Looks at 3 x 3 pixels, since the line is thin and rounding can put it one pixel aside.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const QPoint p = topViewPixel(x, y) + QPoint(dx, dy);
        glimra_test::Rgb c = at(image, p.x(), p.y());
        if (c.r > c.g + 60 && c.r > c.b + 60)
          return true;
      }
    return false;
  };
  // The straight line from (-2, -1) to (1, 1).
  EXPECT_TRUE(red(-0.5, 0));
  // The slope is 2/3, so y = -1 + 2.4 * 2/3 = 0.6 at x = 0.4, which is pixel (170, 120).
  EXPECT_TRUE(red(0.4, 0.6));
  // At x = 0.5 the line is at y = 0.67, over 80 pixels above this point, so red here would mean
  // more than the line was coloured.
  EXPECT_FALSE(red(0.5, -1));
}

}
