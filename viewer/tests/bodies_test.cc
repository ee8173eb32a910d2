// Bodies in a real main window: the frame range and time step they report, their colour, the
// rigid body's rows, path and info text, and the shapes' geometry.
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/elements/SoDrawStyleElement.h>
#include <Inventor/elements/SoLineWidthElement.h>
#include <Inventor/elements/SoPointSizeElement.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSwitch.h>
#include <cmath>
#include <iterator>
#include <map>
#include "viewer/scene/app_settings.h"
#include "viewer/objects/arrow.h"
#include "viewer/objects/compound_rigid_body.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/objects/rigid_body.h"
#include "viewer/objects/shapes.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/objects/trans_rot_editor.h"
#include "viewer/tests/message_capture.h"
#include "viewer/tests/object_fixture.h"
#include "visualisation/arrow.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/frame.h"
#include "visualisation/grid.h"
#include "visualisation/sphere.h"

namespace {

using glimra_test::ObjectTest;

// Puts cubes into one shared group of a real window, without a data file, so that a test can
// report row counts and time steps by hand.
class BodyTest : public ObjectTest {
  protected:
    // The group and its tree object are made by the first call and reused afterwards, so the cubes
    // of a test are siblings. The result is null if the object shown is not a Body.
    GlimraGUI::Body *cube(const std::string &name = "cube") {
      if (!top) {
        top = add<Glimra::Group>("top");
        topObject = show(top);
      }
      auto c = add<Glimra::Cube>(name, top);
      return dynamic_cast<GlimraGUI::Body *>(show(c, topObject));
    }
    // The number of the last frame, which is one less than the number of rows.
    int maxFrame() { return window->frameSlider->getTotalMaximum(); }
    std::shared_ptr<Glimra::Group> top;
    GlimraGUI::Object *topObject{nullptr};
};

TEST_F(BodyTest, FrameRangeIsSmallestRowCountAndLastStepWins) {
  glimra_test::MessageCapture warn(talvix::Atom::Warn); // taken by the body at construction
  // Three row counts in this order: 101 rows give the last frame 100, 51 rows lower it to 50, and
  // 201 rows leave it at 50, since a longer body cannot supply rows the shorter one lacks.
  GlimraGUI::Body *a = cube("a");
  a->resetAnimRange(101, 0.1);
  EXPECT_EQ(maxFrame(), 100);
  EXPECT_EQ(window->frameMaxSpinBox->maximum(), 100);
  EXPECT_DOUBLE_EQ(window->deltaTime, 0.1);
  EXPECT_EQ(status(), "");
  a->resetAnimRange(51, 0.1);
  EXPECT_EQ(maxFrame(), 50);
  // The box for the lower end is limited too, or a range could start behind the last frame.
  EXPECT_EQ(window->frameMinSpinBox->maximum(), 50);
  EXPECT_EQ(status(), "Resetting maximal frame number!");
  // Without this the message of the step before would still stand in the status line and the check
  // for an empty one below would fail.
  window->statusBar()->clearMessage();
  a->resetAnimRange(201, 0.1);
  EXPECT_EQ(maxFrame(), 50);
  EXPECT_EQ(status(), "");
  // One row (dt 0) leaves the step; another step replaces it with a warning.
  a->resetAnimRange(201, 0);
  EXPECT_DOUBLE_EQ(window->deltaTime, 0.1);
  a->resetAnimRange(201, 0.2);
  EXPECT_DOUBLE_EQ(window->deltaTime, 0.2);
  EXPECT_EQ(status(), "dt in HDF5 datas are not the same!");
  // The stream gets each message with a line end, the status line without one.
  EXPECT_NE(warn.text().find("Resetting maximal frame number!\n"), std::string::npos);
  EXPECT_NE(warn.text().find("dt in HDF5 datas are not the same!\n"), std::string::npos);
}

TEST_F(BodyTest, DeletingTheLastBodyResetsTheRange) {
  GlimraGUI::Body *a = cube("a"), *b = cube("b");
  // Only a reports rows, yet deleting it leaves the range at 10 because b still exists. The reset
  // to 0 comes with the last body, whichever one set the range.
  a->resetAnimRange(11, 0.1);
  delete a;
  EXPECT_EQ(maxFrame(), 10);
  delete b;
  EXPECT_EQ(maxFrame(), 0);
}

// The limits of the colour scale, a value, and the hue expected for it, with hues running from 0
// to 1: 2/3 is blue, 0 is red.
struct HueCase {
    double min, max, value, hue;
};

class Hue : public BodyTest, public testing::WithParamInterface<HueCase> {};

// The expected hues fit a clamped linear scale, 2/3 * (1 - (value - min) / (max - min)): in the
// range 0 to 1 the value 0.5 gives 1/3, -1 is held at the minimum and gives 2/3, 2 is held at the
// maximum and gives 0.
TEST_P(Hue, ValueMapsBlueToRed) {
  const HueCase &c = GetParam();
  top = add<Glimra::Group>("top");
  topObject = show(top);
  auto visual = add<Glimra::Cube>("c", top);
  // Limits and colour are set before show() makes the viewer's body, so it starts out with them.
  visual->setMinimalColorValue(c.min);
  visual->setMaximalColorValue(c.max);
  // The hue -1 is no colour: it says that the colour is to come from the data.
  visual->setDiffuseColor(-1, 1, 1);
  auto *body = dynamic_cast<GlimraGUI::DynamicColoredBody *>(show(visual, topObject));
  auto *material = find<SoMaterial>(body->getObjectSeparator());
  ASSERT_NE(material, nullptr);
  float h, s, v;
  // A negative hue starts at hue 0 until the first value arrives.
  material->diffuseColor[0].getHSVValue(h, s, v);
  EXPECT_FLOAT_EQ(h, 0);
  body->setColor(c.value);
  material->diffuseColor[0].getHSVValue(h, s, v);
  EXPECT_NEAR(h, c.hue, 1e-6);
}

// With equal limits a plain quotient would divide by zero, hence two cases for them: 5 above the
// limit and 1 exactly on it. The cases are named by index because a test name cannot hold signs or
// decimal points.
INSTANTIATE_TEST_SUITE_P(ObjectModel, Hue,
                         testing::Values(HueCase{0, 1, -1, 2.0 / 3}, HueCase{0, 1, 2, 0}, HueCase{0, 1, 0.5, 1.0 / 3},
                                         HueCase{-2, 2, 2, 0},
                                         // Equal limits: every value takes the minimal value's blue.
                                         HueCase{1, 1, 5, 2.0 / 3}, HueCase{1, 1, 1, 2.0 / 3}),
                         [](const testing::TestParamInfo<HueCase> &info) { return std::to_string(info.index); });

// A file with one cube of `rows` rows: x = frame number, alpha = pi/2 from frame 1 on.
class RigidBodyFile : public ObjectTest {
  protected:
    // Writes the file, reads it back and shows it, so the body gets its rows the way a user's file
    // delivers them. The function given to writePair builds the group and returns a second
    // function that appends the rows; that one holds the cube by shared pointer and can run after
    // the first has returned.
    GlimraGUI::RigidBody *open(int rows, bool path) {
      const std::string file = writePair("bodies", [rows, path, this](const std::shared_ptr<Glimra::Group> &g) {
        auto c = add<Glimra::Cube>("cube", g);
        c->setPath(path);
        // The columns are time, x, y, z, alpha, beta, gamma and colour value. Row 7, for instance,
        // has time 0.7, x = 7 and alpha = pi/2, so a test can tell from x which row is in use.
        return std::function<void()>([c, rows] {
          for (int i = 0; i < rows; ++i)
            c->append(std::vector<double>{0.1 * i, double(i), 0, 0, i ? M_PI / 2 : 0, 0, 0, 0});
        });
      });
      // Kept in a member so that the group read from the file outlives this call.
      top = readPair(file);
      GlimraGUI::Object *group = show(top);
      return dynamic_cast<GlimraGUI::RigidBody *>(group->child(0));
    }
    SoLineSet *pathLine(GlimraGUI::RigidBody *body) { return find<SoLineSet>(body->getObjectSeparator()); }
    // The coordinates beside the path's line set.
    SoCoordinate3 *pathPoints(GlimraGUI::RigidBody *body) {
      // Searches for the line set itself, also in children a switch leaves out, and then takes the
      // node above it, the path's tail being the line set. Looking for coordinates only below that
      // parent avoids those of other shapes. The line set has to exist, as there is no path to ask
      // otherwise.
      SoSearchAction sa;
      sa.setNode(pathLine(body));
      sa.setSearchingAll(true);
      sa.apply(body->getObjectSeparator());
      return find<SoCoordinate3>(sa.getPath()->getNodeFromTail(1));
    }
    std::shared_ptr<Glimra::Group> top;
};

TEST_F(RigidBodyFile, PathGrowsAndShrinksWithTheFrame) {
  GlimraGUI::RigidBody *body = open(10, true);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 9);
  EXPECT_NEAR(window->deltaTime, 0.1, 1e-12);
  // Frame n shows rows 0 to n, thus n + 1 vertices. The frames go forward, back and forward again
  // past the earlier highest one, so both cutting the path and extending it after a cut are
  // covered.
  const std::pair<unsigned, int> steps[] = {{0, 1}, {5, 6}, {3, 4}, {7, 8}};
  for (auto [frame, vertices] : steps) {
    setFrame(frame);
    // There must be one polyline, whose length is adjusted, and not one per step; the next line
    // reads its only entry.
    ASSERT_EQ(pathLine(body)->numVertices.getNum(), 1);
    EXPECT_EQ(pathLine(body)->numVertices[0], vertices) << "frame " << frame;
    auto *points = pathPoints(body);
    // x equals the row number, so the last vertex of frame 5 has to lie at x = 5. This catches a
    // path of the right length with stale points.
    EXPECT_FLOAT_EQ(points->point[vertices - 1][0], vertices - 1);
  }
  // The loop ended on frame 7, and the body itself must stand where its path ends.
  EXPECT_EQ(body->getBodyTranslation()->translation.getValue()[0], 7);
  EXPECT_EQ(timeText(), "Time: 0.70000");
}

TEST_F(RigidBodyFile, InfoTextShowsRadiansAndDegrees) {
  // Three rows make the frames 0, 1 and 2; alpha is 0 in the first and pi/2 in the others.
  GlimraGUI::RigidBody *body = open(3, false);
  setFrame(0);
  // Only the end of the text is compared, which leaves what comes before the position open.
  EXPECT_TRUE(body->getInfo().endsWith(
    "<b>Position:</b> 0, 0, 0<br/><b>Rotation:</b> 0, 0, 0<br/><b>Rotation:</b> 0&deg;, 0&deg;, 0&deg;"))
    << body->getInfo().toStdString();
  setFrame(2);
  EXPECT_TRUE(body->getInfo().contains("<b>Rotation:</b> 1.5708, 0, 0<br/><b>Rotation:</b> 90&deg;, 0&deg;, 0&deg;"))
    << body->getInfo().toStdString();
  // Beyond the rows: zeros and the time 0.
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  // At frame 2 the body stood at x = 2, so the 0 shows that the last pose is not kept when no row
  // is there to read.
  setFrame(5);
  EXPECT_EQ(body->getBodyTranslation()->translation.getValue()[0], 0);
}

// The Cardan angles turn the shape about x, then the turned y, then the twice-turned z (the
// order of rotation nodes about x, y and z, one after the other).
TEST_F(ObjectTest, CardanAnglesTurnTheShapeAboutXThenYThenZ) {
  // Three different angles, none of them zero: with equal or missing ones a wrong order or a
  // swapped column could give the same result.
  const float alpha = 0.3f, beta = 0.5f, gamma = 0.7f;
  const std::string file = writePair("turned", [this, alpha, beta, gamma](const std::shared_ptr<Glimra::Group> &g) {
    auto c = add<Glimra::Cube>("cube", g);
    return std::function<void()>([c, alpha, beta, gamma] {
      // A single row; the position 1, 2, 3 is added to each turned point below.
      c->append(std::vector<double>{0, 1, 2, 3, alpha, beta, gamma, 0});
    });
  });
  std::shared_ptr<Glimra::Group> top = readPair(file);
  auto *body = dynamic_cast<GlimraGUI::RigidBody *>(show(top)->child(0));
  ASSERT_NE(body, nullptr);
  setFrame(0);
  // The path to the body's separator is needed because a matrix depends on the way through the
  // scene; the action then gathers the transformations met before that separator.
  SoSearchAction sa;
  sa.setNode(body->getBodySeparator());
  sa.apply(body->getObjectSeparator());
  ASSERT_NE(sa.getPath(), nullptr);
  SoGetMatrixAction matrix{SbViewportRegion()};
  matrix.apply(sa.getPath());
  // A product of SbRotation applies its left factor first: the point turns by gamma about z, then
  // by beta about y, then by alpha about x, all fixed axes. That equals turning about x, then the
  // turned y, then the twice-turned z. Reversing the factors would test the opposite order.
  const SbRotation expected = SbRotation(SbVec3f(0, 0, 1), gamma) * SbRotation(SbVec3f(0, 1, 0), beta) *
                              SbRotation(SbVec3f(1, 0, 0), alpha);
  // The three unit vectors fix the whole rotation; a single one would not notice a turn about
  // itself.
  for (const SbVec3f &p : {SbVec3f(1, 0, 0), SbVec3f(0, 1, 0), SbVec3f(0, 0, 1)}) {
    SbVec3f turned, moved;
    expected.multVec(p, turned);
    matrix.getMatrix().multVecMatrix(p, moved);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(moved[i], turned[i] + float(i + 1), 1e-5) << i;
  }
}

// A repeated first row gives the body no time step: Play keeps the frame until the refresh
// tick has taken the step from the first two distinct times.
TEST_F(ObjectTest, TimeStepComesFromTheFirstTwoDistinctTimes) {
  // The first two rows share the time 0 and the others follow 0.25 apart, so the difference of the
  // first two rows is 0 and useless as a step.
  const std::string file = writePair("repeated", [this](const std::shared_ptr<Glimra::Group> &g) {
    auto c = add<Glimra::Cube>("cube", g);
    return std::function<void()>([c] {
      for (double t : {0.0, 0.0, 0.25, 0.5, 0.75, 1.0})
        c->append(std::vector<double>{t, t, 0, 0, 0, 0, 0, 0});
    });
  });
  ASSERT_TRUE(window->openFile(file));
  // Six rows give the last frame 5: the repeated row counts as a frame although it adds no time.
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 5);
  EXPECT_EQ(window->deltaTime, 0);
  window->playAct->trigger();
  window->hdf5RefreshTimer->stop(); // the tick runs by hand below
  glimra_test::processEventsFor(300);
  // Called by hand so that the frame is worked out now, after 300 ms of play. Without a step no
  // frame follows from the elapsed time.
  window->heavyWorkSlot();
  EXPECT_EQ(window->frameField->getValue(), 0u);

  window->hdf5RefreshSlot();
  // The step is 0.25 - 0, from the second and the third row.
  EXPECT_DOUBLE_EQ(window->deltaTime, 0.25);
  // Starts the play clock anew, so that the time spent without a step does not count. After 0.3 s
  // at a step of 0.25 s at least one step has passed (0.3 / 0.25 = 1.2); a slow machine may be
  // further on, so only the bounds are checked.
  window->restartPlay();
  ASSERT_TRUE(glimra_test::waitUntil([&] { return window->animElapsed->elapsed() >= 300; }));
  window->heavyWorkSlot();
  EXPECT_GT(window->frameField->getValue(), 0u);
  EXPECT_LE(window->frameField->getValue(), 5u);
}

// No file stands behind this cube, so there are no rows to take a pose from.
TEST_F(ObjectTest, BodyWithoutDataStaysAtItsInitialPose) {
  auto top = add<Glimra::Group>("top");
  auto c = add<Glimra::Cube>("c", top);
  c->setInitialTranslation(1, 2, 3);
  GlimraGUI::Object *group = show(top);
  auto *body = dynamic_cast<GlimraGUI::RigidBody *>(group->child(0));
  // The initial translation does not appear in the body's own translation node: that one holds the
  // pose from the data and stays zero, while the 1, 2, 3 belong to the shape within the body.
  EXPECT_EQ(body->update(), 0);
  EXPECT_EQ(body->getBodyTranslation()->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 0);
}

// A compound moves by its own rows and hands its colour value to the parts that take their
// colour from the data; a part with a colour of its own keeps it. A new part without a name
// is refused and leaves the compound as it was.
TEST_F(ObjectTest, CompoundColoursItsPartsAndRefusesANamelessPart) {
  const std::string file = writePair("compound", [this](const std::shared_ptr<Glimra::Group> &g) {
    auto compound = add<Glimra::CompoundRigidBody>("compound", g);
    // The parts are made without a group because the compound takes them; the hue -1 asks for the
    // data's colour, the 0.3 is a colour of its own.
    auto fromData = add<Glimra::Cube>("fromData");
    fromData->setDiffuseColor(-1, 1, 1);
    auto own = add<Glimra::Sphere>("own");
    own->setDiffuseColor(0.3, 1, 1);
    compound->addRigidBody(fromData);
    compound->addRigidBody(own);
    return std::function<void()>([compound] {
      for (int i = 0; i < 3; ++i)
        compound->append(std::vector<double>{0.1 * i, double(i), 0, 0, 0, 0, 0, 0.5 * i});
    });
  });
  auto top = readPair(file);
  auto *compound = dynamic_cast<GlimraGUI::CompoundRigidBody *>(show(top)->child(0));
  ASSERT_NE(compound, nullptr);
  ASSERT_EQ(compound->childCount(), 2);
  EXPECT_TRUE(compound->getInfo().endsWith("<b>Number of children:</b> 2")) << compound->getInfo().toStdString();
  // Reads the hue that is really drawn, from the first material below the part, and not the
  // setting of the visual object.
  auto hue = [](QTreeWidgetItem *item) {
    float h, s, v;
    find<SoMaterial>(dynamic_cast<GlimraGUI::Object *>(item)->getObjectSeparator())->diffuseColor[0].getHSVValue(h, s, v);
    return h;
  };
  setFrame(1); // colour value 0.5: half way from blue to red
  EXPECT_NEAR(hue(compound->child(0)), 1.0 / 3, 1e-6);
  EXPECT_NEAR(hue(compound->child(1)), 0.3, 1e-6);
  // The row's position goes to the compound's own translation: x = 1 in frame 1.
  EXPECT_EQ(compound->getBodyTranslation()->translation.getValue()[0], 1);

  // Has to be registered before the slot is called: the dialog opens inside the slot, and this
  // function is what empties the name and closes it.
  glimra_test::whenShown<QDialog>([](QDialog *d) {
    d->findChild<QLineEdit *>()->setText("");
    d->accept();
  });
  compound->newRigidBodySlot();
  // Checked on both sides, as the tree item and the list of the visual object could otherwise get
  // out of step: a part refused in one must not remain in the other.
  EXPECT_EQ(compound->childCount(), 2);
  EXPECT_EQ(std::static_pointer_cast<Glimra::CompoundRigidBody>(compound->getVisualObject())->getRigidBodies().size(), 2u);
  EXPECT_EQ(status(), "the object to be added must have a name");
}

// Grid lines: start and end points of each line set.
std::vector<std::pair<SbVec3f, SbVec3f>> gridLines(SoNode *body) {
  std::vector<std::pair<SbVec3f, SbVec3f>> lines;
  // Points are taken in pairs, a line's start and end, and a leftover odd point is dropped. A
  // frame symbol is recognised only by its six points, so a grid tested here must not keep exactly
  // six points in one coordinate node.
  for (SoCoordinate3 *c : ObjectTest::findAll<SoCoordinate3>(body))
    if (c->point.getNum() != 6) // not a frame symbol
      for (int i = 0; i + 1 < c->point.getNum(); i += 2)
        lines.emplace_back(c->point[i], c->point[i + 1]);
  return lines;
}

TEST_F(ObjectTest, GridLinesAndTheSingleLineCase) {
  auto top = add<Glimra::Group>("top");
  auto g = add<Glimra::Grid>("grid", top);
  g->setXSize(4);
  g->setYSize(2);
  g->setXNumber(5);
  g->setYNumber(3);
  // With a count of 1 a spacing of size / (count - 1) would divide by zero; this grid covers that
  // case, and the check for finite numbers below belongs to it.
  auto single = add<Glimra::Grid>("single", top);
  single->setXSize(4);
  single->setYSize(2);
  single->setXNumber(1);
  single->setYNumber(1);
  GlimraGUI::Object *group = show(top);
  SoSeparator *grid = dynamic_cast<GlimraGUI::RigidBody *>(group->child(0))->getBodySeparator();
  auto lines = gridLines(grid);
  // The three lines along x come first, at y = 1, 0 and -1 (spacing 2 / (3 - 1)), then the five
  // along y, at x = -2 to 2 (spacing 4 / (5 - 1)). Entries 0 to 2 and 3 to 7 are therefore the two
  // directions, and each check takes the first or last corner of one.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].first, SbVec3f(-2, 1, 0));
  EXPECT_EQ(lines[2].second, SbVec3f(2, -1, 0));
  EXPECT_EQ(lines[3].first, SbVec3f(-2, 1, 0));
  EXPECT_EQ(lines[7].second, SbVec3f(2, -1, 0));
  // One line set per grid line, in the grid's own separator (the last child).
  EXPECT_EQ(findAll<SoLineSet>(grid->getChild(grid->getNumChildren() - 1)).size(), 8u);
  // A count of 1: one line through the middle in each direction.
  auto one = gridLines(dynamic_cast<GlimraGUI::RigidBody *>(group->child(1))->getBodySeparator());
  ASSERT_EQ(one.size(), 2u);
  // The line along x runs at y = 0 and starts at half the width, x = -2; the one along y runs at x
  // = 0 and starts at half the height, y = 1.
  EXPECT_EQ(one[0].first, SbVec3f(-2, 0, 0));
  EXPECT_EQ(one[1].first, SbVec3f(0, 1, 0));
  for (auto &[a, b] : one)
    EXPECT_TRUE(std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(b[0]) && std::isfinite(b[1]));
}

TEST_F(ObjectTest, FrameSymbolSizesFollowSizeAndScale) {
  auto top = add<Glimra::Group>("top");
  auto f = add<Glimra::Frame>("frame", top);
  f->setSize(2);
  f->setOffset(1);
  f->setScaleFactor(3);
  f->setReferenceFrame(true);
  f->setLocalFrame(true);
  GlimraGUI::Object *group = show(top);
  auto *body = dynamic_cast<GlimraGUI::RigidBody *>(group->child(0));
  // The checks go by position, so they depend on the order in which the search meets the nodes;
  // another scale node in a body shifts the indices.
  std::vector<SoScale *> scales = findAll<SoScale>(body->getBodySeparator());
  // reference frame, local frame, the body's scale, the shape's frame.
  ASSERT_EQ(scales.size(), 4u);
  // The reference and the local frame carry the product, size 2 times scale factor 3. The body's
  // scale holds the 3 alone and the shape's frame the 2 alone.
  EXPECT_EQ(scales[0]->scaleFactor.getValue(), SbVec3f(6, 6, 6));
  EXPECT_EQ(scales[1]->scaleFactor.getValue(), SbVec3f(6, 6, 6));
  EXPECT_EQ(scales[2]->scaleFactor.getValue(), SbVec3f(3, 3, 3));
  EXPECT_EQ(scales[3]->scaleFactor.getValue(), SbVec3f(2, 2, 2));
}

// The style each shape is drawn in, as the scene's traversal reaches it: a body in the default
// style takes the scene's, a part of a compound that draws lines keeps a style of its own.
TEST_F(ObjectTest, EachBodyDrawsInItsOwnStyle) {
  // A size or width of 0 means that the body sets none, and the scene's default is expected
  // instead.
  struct Style {
    Glimra::Body::DrawStyle method;
    double pointSize, lineWidth;
  };
  // What a body is given, whether it is a part of the compound, and the style in force when its
  // cube is reached.
  struct Case {
    const char *name;
    Style body;
    bool inCompound;
    SoDrawStyleElement::Style drawn;
  };
  const Style plain{Glimra::Body::filled, 0, 0};
  const Case cases[] = {
    {"default", plain, false, SoDrawStyleElement::FILLED},
    {"lines", {Glimra::Body::lines, 0, 2}, false, SoDrawStyleElement::LINES},
    {"points", {Glimra::Body::points, 4, 0}, false, SoDrawStyleElement::POINTS},
    {"defaultPart", plain, true, SoDrawStyleElement::FILLED},
    {"pointsPart", {Glimra::Body::points, 5, 0}, true, SoDrawStyleElement::POINTS},
  };
  auto top = add<Glimra::Group>("top");
  auto compound = add<Glimra::CompoundRigidBody>("compound", top);
  // The compound draws lines of width 3 so that a part taking over its style would be noticed:
  // "defaultPart" must still come out filled and with the default width.
  compound->setDrawMethod(Glimra::Body::lines);
  compound->setLineWidth(3);
  for (const Case &c : cases) {
    // A part gets no group of its own; it enters the scene through the compound alone.
    auto cube = add<Glimra::Cube>(c.name, c.inCompound ? nullptr : top);
    cube->setOutLine(false); // only the shape itself is traversed
    cube->setDrawMethod(c.body.method);
    cube->setPointSize(c.body.pointSize);
    cube->setLineWidth(c.body.lineWidth);
    if (c.inCompound)
      compound->addRigidBody(cube);
  }
  compound->setOutLine(false);
  GlimraGUI::Object *group = show(top);
  // Searches the tree at each call and does not keep a pointer to a body's nodes, which a rebuild
  // may replace. The result is null when no object has the name.
  auto bodyNamed = [group](const std::string &name) {
    GlimraGUI::RigidBody *found = nullptr;
    GlimraGUI::Utils::visitTreeWidgetItems<GlimraGUI::Object *>(group, [&](GlimraGUI::Object *o) {
      if (o->getVisualObject()->getName() == name)
        found = dynamic_cast<GlimraGUI::RigidBody *>(o);
    });
    return found;
  };

  // The -1 values cannot occur in a traversal, so an entry that was never filled in is not
  // mistaken for a style.
  struct Drawn {
    int style{-1};
    float pointSize{-1}, lineWidth{-1};
  };
  // Keyed by the cube's node, so that each result can be traced back to its body afterwards.
  std::map<const SoNode *, Drawn> drawn;
  SoCallbackAction action;
  // The callback runs just before a cube is handled, when the traversal state holds the styles
  // that apply to it. It is a plain function pointer and cannot capture, so the map is handed over
  // as user data and cast back.
  action.addPreCallback(
    SoCube::getClassTypeId(),
    [](void *data, SoCallbackAction *a, const SoNode *node) {
      SoState *state = a->getState();
      (*static_cast<std::map<const SoNode *, Drawn> *>(data))[node] =
        Drawn{int(SoDrawStyleElement::get(state)), SoPointSizeElement::get(state), SoLineWidthElement::get(state)};
      // Goes on with the traversal, so that the cubes after this one are reached as well.
      return SoCallbackAction::CONTINUE;
    },
    &drawn);
  // Starts at the scene's root, because the style of a body that sets nothing comes from nodes
  // above it.
  action.apply(window->sceneRoot);

  // What the scene gives a shape that sets nothing.
  const float defaultPointSize = SoPointSizeElement::getDefault(), defaultLineWidth = SoLineWidthElement::getDefault();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    GlimraGUI::RigidBody *body = bodyNamed(c.name);
    ASSERT_NE(body, nullptr) << c.name;
    const auto it = drawn.find(find<SoCube>(body->getBodySeparator()));
    ASSERT_NE(it, drawn.end()) << c.name;
    EXPECT_EQ(it->second.style, int(c.drawn)) << c.name;
    EXPECT_EQ(it->second.pointSize, c.body.pointSize == 0 ? defaultPointSize : float(c.body.pointSize)) << c.name;
    EXPECT_EQ(it->second.lineWidth, c.body.lineWidth == 0 ? defaultLineWidth : float(c.body.lineWidth)) << c.name;
  }

  // The default body drawn with lines from its dialog (a rebuild): its new node takes effect.
  QAction *lines = nullptr;
  // The entry is found by its object name, which does not depend on the text shown in the menu.
  for (QAction *a : bodyNamed("default")->getProperties()->getActions())
    if (a->objectName() == "Body::drawStyle::lines")
      lines = a;
  ASSERT_NE(lines, nullptr);
  lines->trigger();
  // Cleared so that the check below rests on the second traversal alone and cannot find an entry
  // of the first.
  drawn.clear();
  action.apply(window->sceneRoot);
  // The body's cube is looked up anew, since the rebuild may have put another node in its place.
  const auto it = drawn.find(find<SoCube>(bodyNamed("default")->getBodySeparator()));
  ASSERT_NE(it, drawn.end());
  EXPECT_EQ(it->second.style, int(SoDrawStyleElement::LINES));
}

// Where the shape's local x = (1, 0, 0) lands in the body's frame (the body's own rows leave
// it at the origin), through the initial translation, rotation and the scale factor; an
// identity initial transformation moves the shape once its editor changes it.
TEST_F(ObjectTest, InitialTransformationAndScaleMoveTheShape) {
  // The settings of one cube and the point x where its local (1, 0, 0) is expected.
  struct Case {
    const char *name;
    SbVec3f translation, rotation;
    double scale;
    SbVec3f x;
  };
  const float quarter = float(M_PI / 2);
  // The last case shows the order, scale first, then rotation, then translation: (1, 0, 0) becomes
  // (2, 0, 0), a quarter turn about z makes it (0, 2, 0), and adding (1, 2, 3) gives (1, 4, 3).
  // Translating before turning would end elsewhere.
  const Case cases[] = {
    {"identity", {0, 0, 0}, {0, 0, 0}, 1, {1, 0, 0}},
    {"translated", {1, 2, 3}, {0, 0, 0}, 1, {2, 2, 3}},
    {"turned", {0, 0, 0}, {0, 0, quarter}, 1, {0, 1, 0}},
    {"scaled", {0, 0, 0}, {0, 0, 0}, 2, {2, 0, 0}},
    {"all", {1, 2, 3}, {0, 0, quarter}, 2, {1, 4, 3}},
  };
  auto top = add<Glimra::Group>("top");
  for (const Case &c : cases) {
    auto cube = add<Glimra::Cube>(c.name, top);
    cube->setInitialTranslation(c.translation[0], c.translation[1], c.translation[2]);
    cube->setInitialRotation(c.rotation[0], c.rotation[1], c.rotation[2]);
    cube->setScaleFactor(c.scale);
  }
  GlimraGUI::Object *group = show(top);
  // The search starts at the body's separator, so only transformations inside the body count.
  // Without a cube the point stays NaN, which fails every comparison, and the test reports an
  // error instead of following a null path.
  auto xOf = [](GlimraGUI::RigidBody *body) {
    SoSearchAction sa;
    sa.setType(SoCube::getClassTypeId());
    sa.apply(body->getBodySeparator());
    SbVec3f x(NAN, NAN, NAN);
    if (!sa.getPath())
      return x;
    SoGetMatrixAction matrix{SbViewportRegion()};
    matrix.apply(sa.getPath());
    matrix.getMatrix().multVecMatrix(SbVec3f(1, 0, 0), x);
    return x;
  };
  auto expectNear = [](const SbVec3f &a, const SbVec3f &b, const char *name) {
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(a[i], b[i], 1e-5) << name << " " << i;
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    expectNear(xOf(dynamic_cast<GlimraGUI::RigidBody *>(group->child(int(i)))), cases[i].x, cases[i].name);

  // The children stand in the order of the cases, so the first is the cube without any initial
  // transformation. It gets its own check because nothing distinguishes its transformation from a
  // missing one until an edit.
  auto *identity = dynamic_cast<GlimraGUI::RigidBody *>(group->child(0));
  GlimraGUI::TransRotEditor *editor = nullptr;
  for (GlimraGUI::Editor *e : identity->getProperties()->getEditors())
    if (auto *t = dynamic_cast<GlimraGUI::TransRotEditor *>(e))
      editor = t;
  ASSERT_NE(editor, nullptr);
  // Box 1 is the y translation: the point (1, 0, 0) has to move to (1, 5, 0) right away, in the
  // nodes already shown.
  editor->getTranslationBox(1)->setValue(5);
  expectNear(xOf(identity), SbVec3f(1, 5, 0), "edited");
}

TEST_F(ObjectTest, ArrowRimsFollowTheClampedComplexity) {
  // The counts follow 500 * complexity + 1: 0.2 gives 101, and 3.0 is held at 1 and gives 501. A
  // negative complexity leaves the rim without points.
  const std::pair<double, int> cases[] = {{0.2, 101}, {3.0, 501}, {-1.0, 0}};
  auto top = add<Glimra::Group>("top");
  GlimraGUI::Object *group = show(top);
  int i = 0;
  for (auto [complexity, points] : cases) {
    // Set before the arrow is made, as the point count comes from the setting at that time; each
    // value therefore needs a new arrow, under a name of its own.
    GlimraGUI::appSettings->set(GlimraGUI::AppSettings::complexityValue, complexity);
    auto a = add<Glimra::Arrow>("arrow" + std::to_string(i++), top);
    a->setType(Glimra::Arrow::toHead);
    auto *arrow = dynamic_cast<GlimraGUI::Arrow *>(show(a, group));
    auto *rim = find<SoCoordinate3>(arrow->getOutLineSeparator());
    // The coordinate node must be there even for the case with no points.
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->point.getNum(), points) << complexity;
  }
}

}
