// Coil springs: the example's spring frame by frame, the helix of other coil counts and types,
// the scaled types' single scale per frame, a broken coil count and the rebuild after an edit.
#include <Inventor/VRMLnodes/SoVRMLExtrusion.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include "viewer/objects/coil_spring.h"
#include "viewer/tests/dynamic_body_fixture.h"
#include "viewer/tests/message_capture.h"
#include "visualisation/coil_spring.h"

namespace {

using glimra_test::DynamicBodyTest;
using glimra_test::findObject;
using glimra_test::relNear;
using glimra_test::topViewPixel;

// Takes the first diffuse value of a material found below the object's separator. The lookup
// result is dereferenced unchecked, so the object needs a material node there.
SbColor baseColor(GlimraGUI::Object *o) {
  return DynamicBodyTest::find<SoMaterial>(o->getObjectSeparator())->diffuseColor[0];
}

// The coordinates of a polyline spring's helix (the frame symbols' have six points).
SoCoordinate3 *helixCoordinates(GlimraGUI::Object *o) {
  // Picks the node with the most points. The comparison is strict, so the earlier node wins a tie,
  // and the result is null when there is no coordinate node at all.
  SoCoordinate3 *most = nullptr;
  for (SoCoordinate3 *c : DynamicBodyTest::findAll<SoCoordinate3>(o->getObjectSeparator()))
    if (!most || c->point.getNum() > most->point.getNum())
      most = c;
  return most;
}

// The reference vector needs at least three entries, as the loop indexes it without a check. The
// tolerance absorbs the difference between the colour's floats and the reference's doubles.
void expectRgb(const SbColor &c, const std::vector<double> &rgb) {
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(relNear(c[i], rgb[i])) << "component " << i;
}

TEST_F(DynamicBodyTest, ExampleSpringFollowsItsRows) {
  openWindow();
  auto ref = glimra_test::reference("spring");
  ASSERT_TRUE(window->openFile(circleFile()));
  auto *spring = findObject<GlimraGUI::CoilSpring>(window->objectTree->invisibleRootItem());
  ASSERT_NE(spring, nullptr);
  EXPECT_TRUE(relNear(spring->getCrossSectionRadius(), ref["r"][0]));
  EXPECT_TRUE(relNear(spring->getNominalLength(), ref["L0"][0]));
  setFrame(0);
  // The tube is looked up after setFrame, so the values below belong to row 0.
  auto *tube = find<SoVRMLExtrusion>(spring->getObjectSeparator());
  ASSERT_NE(tube, nullptr);
  ASSERT_EQ(tube->spine.getNum(), static_cast<int>(ref["points"][0]));
  // The helix is built along its local z axis, so the z of the last spine point tells how far it
  // reaches.
  EXPECT_TRUE(relNear(tube->spine[tube->spine.getNum() - 1][2], ref["lastZ"][0]));
  SbVec3f axis;
  float angle;
  // The rotation turns the local z axis into the direction of the row. About +y it carries z
  // towards x.
  find<SoRotation>(spring->getObjectSeparator())->rotation.getValue().getValue(axis, angle);
  EXPECT_TRUE(relNear(angle, ref["angle"][0]));
  EXPECT_TRUE(axis.equals(SbVec3f(0, 1, 0), 1e-6f)) << axis[0] << " " << axis[1] << " " << axis[2];
  expectRgb(baseColor(spring), ref["blue"]);
  EXPECT_TRUE(spring->getInfo().endsWith("<b>From point:</b> 0, 0, 0<br/><b>Length:</b> 2"))
    << spring->getInfo().toStdString();
  // The material is looked up again for the later frame, where the same spring has to show another
  // colour.
  setFrame(50);
  expectRgb(baseColor(spring), ref["green"]);
}

// One spring to build, with the keys under which the reference data holds its expected point count
// and its reach per unit of length.
struct HelixCase {
    double coils;
    Glimra::CoilSpring::Type type;
    const char *points, *reach; // names of the reference values
};

class Helix : public DynamicBodyTest, public testing::WithParamInterface<HelixCase> {};

// The helix is built once: a scaled spring changes one scale per frame and never its points.
TEST_P(Helix, PointsAndReachOfTheCoilCount) {
  const HelixCase &c = GetParam();
  openWindow();
  auto ref = glimra_test::reference("spring");
  // The outer lambda creates the spring and sets its properties; the function it returns appends
  // the rows. That function captures the shared pointer by value, so the spring lives on after the
  // outer lambda has returned.
  const std::string file = writePair("springs", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto s = add<Glimra::CoilSpring>("spring", g);
    s->setNumberOfCoils(c.coils);
    s->setSpringRadius(0.5);
    s->setType(c.type);
    return std::function<void()>([s] {
      // A row holds the time, the from point, the to point and a last value for the colour. The
      // spring runs from the origin to z = 3 here and to z = 1.5 in the next row, half as long.
      s->append({0, 0, 0, 0, 0, 0, 3, 0});
      s->append({0.1, 0, 0, 0, 0, 0, 1.5, 0});
    });
  });
  ASSERT_TRUE(window->openFile(file));
  auto *spring = findObject<GlimraGUI::CoilSpring>(window->objectTree->invisibleRootItem());
  ASSERT_NE(spring, nullptr);
  setFrame(0);
  // A polyline keeps its helix in a coordinate node, both tube types in the spine of an extrusion.
  SoMFVec3f *points = c.type == Glimra::CoilSpring::polyline
                        ? &helixCoordinates(spring)->point
                        : &find<SoVRMLExtrusion>(spring->getObjectSeparator())->spine;
  ASSERT_EQ(points->getNum(), static_cast<int>(ref[c.points][0]));
  const float lastZ = (*points)[points->getNum() - 1][2];
  auto *scale = find<SoScale>(spring->getObjectSeparator());
  // A tube's points already have the real length, while the scaled types need their z scale
  // applied. The scale is not dereferenced for a tube. Dividing by the length 3 of row 0 gives the
  // reach per unit, comparable across types.
  const double drawn = c.type == Glimra::CoilSpring::tube ? lastZ : lastZ * scale->scaleFactor.getValue()[2];
  EXPECT_TRUE(relNear(drawn / 3, ref[c.reach][0]));
  // The rest holds for the scaled types alone: a tube carries its length in the points themselves.
  if (c.type == Glimra::CoilSpring::tube)
    return;
  int spineChanges = 0;
  // The sensor takes a plain function pointer, so the lambda captures nothing and gets the counter
  // through its data pointer. It is attached after frame 0 is set, which keeps the first setup out
  // of the count.
  SoFieldSensor sensor([](void *n, SoSensor *) { ++*static_cast<int *>(n); }, &spineChanges);
  sensor.attach(points);
  const float before = scale->scaleFactor.getValue()[2];
  setFrame(1);
  EXPECT_EQ(spineChanges, 0);
  // The length falls from 3 to 1.5, so the scale has to halve. The last point is then compared
  // exactly, because it must be untouched and not just close.
  EXPECT_TRUE(relNear(scale->scaleFactor.getValue()[2], before / 2));
  EXPECT_EQ((*points)[points->getNum() - 1][2], lastZ);
}

// The count 2.004 covers a helix that does not end on a whole coil; tube and scaled tube share its
// reference values. The cases are named by index, since test names may not contain the dot of such
// a key.
INSTANTIATE_TEST_SUITE_P(CoilSpring, Helix,
                         testing::Values(HelixCase{3, Glimra::CoilSpring::tube, "points3", "reach3"},
                                         HelixCase{2.004, Glimra::CoilSpring::tube, "points2.004", "reach2.004"},
                                         HelixCase{2.004, Glimra::CoilSpring::scaledTube, "points2.004", "reach2.004"},
                                         HelixCase{3, Glimra::CoilSpring::polyline, "points3", "reach3"}),
                         [](const testing::TestParamInfo<HelixCase> &info) { return std::to_string(info.index); });

// A negative coil count draws nothing and says which spring; the spring beside it animates.
TEST_F(DynamicBodyTest, NegativeCoilCountDrawsNothing) {
  glimra_test::MessageCapture warn(talvix::Atom::Warn); // the window's streams, current while it reads
  openWindow();
  const std::string file = writePair("springs", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto bad = add<Glimra::CoilSpring>("bad", g);
    bad->setNumberOfCoils(-2);
    auto good = add<Glimra::CoilSpring>("good", g);
    return std::function<void()>([bad, good] {
      for (double t : {0.0, 0.1}) {
        // Both springs get valid rows of non-zero length, so the coil count alone sets them apart.
        // The good one's from point moves with the time, from x = 0 to x = 0.1.
        bad->append({t, 0, 0, 0, 1, 0, 0, 0});
        good->append({t, t, 0, 0, 1, 0, 0, 0});
      }
    });
  });
  ASSERT_TRUE(window->openFile(file));
  QTreeWidgetItem *group = window->objectTree->topLevelItem(0);
  auto *bad = dynamic_cast<GlimraGUI::CoilSpring *>(group->child(0));
  auto *good = dynamic_cast<GlimraGUI::CoilSpring *>(group->child(1));
  // The children come in the order they were added to the group; a failed cast would leave a null
  // pointer here.
  ASSERT_TRUE(bad && good);
  EXPECT_NE(warn.text().find("/bad: the number of coils"), std::string::npos) << warn.text();
  EXPECT_EQ(find<SoVRMLExtrusion>(bad->getObjectSeparator()), nullptr);
  setFrame(1);
  // The length stays 0 although the row spans from x = 0 to x = 1: the rows of a spring that is
  // not drawn have no effect on it.
  EXPECT_TRUE(bad->getInfo().endsWith("<b>Length:</b> 0")) << bad->getInfo().toStdString();
  EXPECT_FLOAT_EQ(find<SoTranslation>(good->getObjectSeparator())->translation.getValue()[0], 0.1f);
}

// The nodes may outlive the spring (a reference held elsewhere): they must not keep pointing
// at the freed helix.
TEST_F(DynamicBodyTest, NodesOutlivingTheSpringHoldNoFreedPoints) {
  openWindow();
  for (auto type : {Glimra::CoilSpring::tube, Glimra::CoilSpring::polyline}) {
    auto s = add<Glimra::CoilSpring>("spring");
    s->setType(type);
    GlimraGUI::Object *spring = show(s);
    SoNode *points = type == Glimra::CoilSpring::tube
                       ? static_cast<SoNode *>(find<SoVRMLExtrusion>(spring->getObjectSeparator()))
                       : static_cast<SoNode *>(helixCoordinates(spring));
    // This reference keeps the node alive through the delete below. Without it the node could go
    // with the spring and the field would be read from freed memory.
    points->ref();
    delete spring;
    SoMFVec3f &field = type == Glimra::CoilSpring::tube ? static_cast<SoVRMLExtrusion *>(points)->spine
                                                        : static_cast<SoCoordinate3 *>(points)->point;
    // An empty field proves that the node was detached from the helix before its points were
    // freed.
    EXPECT_EQ(field.getNum(), 0);
    points->unref();
  }
}

TEST_F(DynamicBodyTest, EditedCoilCountRebuildsInPlace) {
  openWindow();
  auto top = add<Glimra::Group>("top");
  auto s = add<Glimra::CoilSpring>("spring", top);
  GlimraGUI::Object *group = show(top);
  window->objectTree->expandAll();
  GlimraGUI::Object *rebuilt = glimra_test::editAndExpectRebuild(*window, dynamic_cast<GlimraGUI::Object *>(group->child(0)),
                                                                 [](GlimraGUI::PropertyDialog *d) {
    // Colour limits, transparency, then the spring's: number of coils is the first of its own.
    auto *coils = glimra_test::nthEditor<GlimraGUI::FloatEditor>(d, 5);
    // A failed assertion leaves just this lambda, not the test; the unchanged coil count then
    // fails the check further down.
    ASSERT_NE(coils, nullptr);
    coils->getSpinBox()->setValue(5);
  });
  EXPECT_DOUBLE_EQ(s->getNumberOfCoils(), 5);
  ASSERT_NE(rebuilt, nullptr);
  // The spine has 120 steps per coil plus the end point: 5 * 120 + 1 = 601. It is read from the
  // returned object, as the rebuild may have replaced the earlier one.
  EXPECT_EQ(find<SoVRMLExtrusion>(rebuilt->getObjectSeparator())->spine.getNum(), 601);
}

TEST_F(DynamicBodyTest, SpringScreenshotLiesAlongItsRow) {
  const std::string file = writePair("springs", [&](const std::shared_ptr<Glimra::Group> &g) {
    auto s = add<Glimra::CoilSpring>("spring", g);
    s->setSpringRadius(0.3);
    // The colour is given as hue, saturation and value, so 0, 1, 1 is the pure red counted below.
    s->setDiffuseColor(0, 1, 1);
    return std::function<void()>([s] { s->append({0, -1, 1, 0, 2, 1, 0, 0}); });
  });
  QImage image = screenshot(file, 0);
  // Red pixels lie in the band of the helix (radius 0.3 about y = 1, x from -1 to 2) only.
  const QRect band(QPoint(topViewPixel(-1.1, 1.4)), QPoint(topViewPixel(2.1, 0.6)));
  int inside = 0, outside = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) {
      glimra_test::Rgb c = at(image, x, y);
      // Red has to lead both other channels by more than 60, which leaves out grey, white and
      // faintly tinted edge pixels.
      if (c.r > c.g + 60 && c.r > c.b + 60)
        ++(band.contains(x, y) ? inside : outside);
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

}
