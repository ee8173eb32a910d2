// The frame update of many rigid bodies: what a frame allocates does not grow with the bodies,
// every body shows its own row, a shown bounding box follows its moving body (its sensor
// is attached only while the box is shown), a file opened in slices or refreshed shows its
// bodies' rows and the boxes of many bodies change while the window answers.
#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoMatrixTransform.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <array>
#include <set>
#include <cmath>
#include "testsupport/allocation_counter.h"
#include "viewer/objects/group.h"
#include "viewer/objects/rigid_body.h"
#include "viewer/tests/object_fixture.h"
#include "visualisation/cube.h"

namespace {

using glimra_test::ObjectTest;

constexpr int rows = 40;

class FrameUpdateTest : public ObjectTest {
  protected:
    // Cube i is at (i, k, 0) in row k (time k / 10), turned by (0.1 k, 0.2 k, 0.3 k).
    std::string cubes(int count) {
      return writePair("cubes" + std::to_string(count), [count](const std::shared_ptr<Glimra::Group> &top) {
        std::vector<std::shared_ptr<Glimra::Cube>> all;
        for (int i = 0; i < count; ++i) {
          auto c = Glimra::ObjectFactory::create<Glimra::Cube>();
          c->setName("cube" + std::to_string(i));
          c->setID("cubes"); // the instances of one element
          top->addObject(c);
          all.push_back(c);
        }
        return [all]() {
          for (int k = 0; k < rows; ++k)
            for (std::size_t i = 0; i < all.size(); ++i)
              all[i]->append(std::array<double, 8>{0.1 * k, double(i), double(k), 0, 0.1 * k, 0.2 * k, 0.3 * k, double(k) / rows});
        };
      });
    }
    // Whether cube i of a group of cubes() shows frame k.
    static bool showsFrame(QTreeWidgetItem *group, int i, unsigned k) {
      auto *body = dynamic_cast<GlimraGUI::RigidBody *>(group->child(i));
      const SbVec3f &t = body->getBodyTranslation()->translation.getValue();
      return t[0] == float(i) && t[1] == float(k);
    }
    static int showingFrame(QTreeWidgetItem *group, unsigned k) {
      int shown = 0;
      for (int i = 0; i < group->childCount(); ++i)
        shown += showsFrame(group, i, k);
      return shown;
    }
    GlimraGUI::Group *open(const std::string &file) {
      EXPECT_TRUE(window->openFile(file));
      return dynamic_cast<GlimraGUI::Group *>(window->objectTree->topLevelItem(window->objectTree->topLevelItemCount() - 1));
    }
    // Allocations of this thread while the frame moves through every row once more (after a
    // first pass that fills the caches), the delayed sensors included.
    long allocationsOfFrames() {
      auto pass = [this] {
        for (unsigned k = 0; k < rows; ++k) {
          window->frameField->setValue(k);
          SoDB::getSensorManager()->processDelayQueue(false);
        }
      };
      pass();
      return jorvak_test::allocationsOf(pass);
    }
};

TEST_F(FrameUpdateTest, AllocationsPerFrameDoNotGrowWithTheBodies) {
  if (!jorvak_test::allocationsCounted())
    GTEST_SKIP() << "this build does not count allocations";
  GlimraGUI::Group *few = open(cubes(10));
  const long withFew = allocationsOfFrames();
  few->unloadFileSlot();
  open(cubes(50));
  const long withMany = allocationsOfFrames();
  // 40 more bodies over 40 frames: an allocation per body and frame would add 1600.
  EXPECT_LT(withMany - withFew, rows) << withFew << " allocations with 10 bodies, " << withMany << " with 50";
}

TEST_F(FrameUpdateTest, EveryBodyShowsItsRow) {
  GlimraGUI::Group *group = open(cubes(5));
  ASSERT_EQ(group->childCount(), 5);
  for (unsigned k : {0u, 7u, 3u, rows - 1u}) {
    window->frameField->setValue(k);
    for (int i = 0; i < group->childCount(); ++i) {
      auto *body = dynamic_cast<GlimraGUI::RigidBody *>(group->child(i));
      ASSERT_NE(body, nullptr);
      const SbVec3f &t = body->getBodyTranslation()->translation.getValue();
      EXPECT_FLOAT_EQ(t[0], float(i)) << "frame " << k << ", cube " << i;
      EXPECT_FLOAT_EQ(t[1], float(k)) << "frame " << k << ", cube " << i;
      SbVec3f axis;
      float angle;
      body->getCameraRotation()->rotation.getValue().getValue(axis, angle);
      EXPECT_EQ(angle == 0, k == 0) << "frame " << k << ", cube " << i;
    }
    if (k != 0) {
      EXPECT_EQ(timeText(), k == 7 ? "Time: 0.70000" : k == 3 ? "Time: 0.30000" : "Time: 3.90000");
    }
  }
}

TEST_F(FrameUpdateTest, ShownBoundingBoxFollowsItsBody) {
  GlimraGUI::Group *group = open(cubes(1));
  auto *body = dynamic_cast<GlimraGUI::Object *>(group->child(0));
  ASSERT_NE(body, nullptr);
  auto boxY = [this] {
    SoDB::getSensorManager()->processDelayQueue(false);
    SoMatrixTransform *box = nullptr;
    for (SoMatrixTransform *m : findAll<SoMatrixTransform>(window->boundingBoxRoot))
      box = m; // the last object's box: the cube's
    return box ? box->matrix.getValue()[3][1] : -1.0f;
  };
  // Frame k puts the cube's centre at y = k: the box's centre moves with it.
  struct Step {
    bool shown;
    unsigned frame;
  };
  const Step steps[] = {{true, 5}, {true, 12}, {false, 20}, {true, 20}, {true, 30}};
  for (const Step &s : steps) {
    body->setBoundingBox(s.shown);
    window->frameField->setValue(s.frame);
    if (s.shown) {
      EXPECT_NEAR(boxY(), float(s.frame), 1e-4) << "frame " << s.frame;
    }
  }
}

// A file of many bodies opened in slices (as a file written anew is opened again): each body
// shows the current frame as it is made. Shown all at the end, the bodies would go from none
// to all showing it within one turn of the event loop: no click answered in between.
TEST_F(FrameUpdateTest, BodiesOpenedInSlicesShowTheFrameAsTheyCome) {
  constexpr int count = 4000;
  const std::string file = cubes(count);
  constexpr unsigned frame = 7;
  window->frameField->setValue(frame);
  bool done = false;
  GlimraGUI::Group *opened = nullptr;
  window->openFileInSlices(file, -1, [&](GlimraGUI::Group *group, bool) {
    opened = group;
    done = true;
  });
  int turnsMidway = 0;
  QElapsedTimer waited;
  waited.start();
  while (!done && waited.elapsed() < 120000) {
    if (QTreeWidgetItem *shown = window->objectTree->topLevelItem(0)) {
      const int showing = showingFrame(shown, frame);
      if (showing > 0 && showing < count)
        ++turnsMidway;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_TRUE(opened) << "not opened after " << waited.elapsed() << " ms";
  ASSERT_EQ(opened->childCount(), count);
  EXPECT_EQ(showingFrame(opened, frame), count);
  EXPECT_EQ(timeText(), "Time: 0.70000");
  EXPECT_GE(turnsMidway, 2) << "the bodies showed the frame all at once";
}

// A refresh of the data file at the first frame shows every body of the file at that frame
// again (a body that had no row shows the first that came), one slice after another, and the
// 3D view draws them once all are shown.
TEST_F(FrameUpdateTest, ARefreshShowsTheBodiesAtTheFirstFrameInSlices) {
  constexpr int count = 4000;
  GlimraGUI::Group *group = open(cubes(count));
  ASSERT_EQ(group->childCount(), count);
  window->frameField->setValue(0);
  ASSERT_EQ(showingFrame(group, 0), count);
  for (int i = 0; i < count; ++i)
    dynamic_cast<GlimraGUI::RigidBody *>(group->child(i))->getBodyTranslation()->translation.setValue(-1, -1, -1);
  group->refreshFileSlot();
  int turnsMidway = 0, showing = 0;
  bool drawnMidway = false;
  QElapsedTimer waited;
  waited.start();
  while ((showing = showingFrame(group, 0)) < count && waited.elapsed() < 120000) {
    if (showing > 0) {
      ++turnsMidway;
      drawnMidway = drawnMidway || window->viewer3D->isAutoRedraw();
    }
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(showing, count) << "after " << waited.elapsed() << " ms";
  EXPECT_GE(turnsMidway, 2) << "the bodies showed the frame all at once";
  // Drawn once all are shown: a frame of many bodies takes longer than a slice.
  EXPECT_FALSE(drawnMidway) << "the 3D view drew the bodies half shown";
  ASSERT_TRUE(glimra_test::waitUntil([&] { return window->viewer3D->isAutoRedraw(); })) << "the 3D view draws no more";

  // A group unloaded while its bodies are shown lets the 3D view draw again.
  group->refreshFileSlot();
  ASSERT_TRUE(glimra_test::waitUntil([&] { return !window->viewer3D->isAutoRedraw(); }));
  group->unloadFileSlot();
  EXPECT_TRUE(window->viewer3D->isAutoRedraw());
}

// An element's thousands of instances highlighted (as the editor asks, by the element's ID):
// the boxes change in slices, the window answering between them, each placed round its body,
// and the 3D view draws them once all are in; a highlight asked for meanwhile takes the place
// of the rest.
TEST_F(FrameUpdateTest, ManyHighlightsChangeInSlices) {
  constexpr int count = 8000;
  GlimraGUI::Group *group = open(cubes(count));
  constexpr unsigned frame = 7;
  window->frameField->setValue(frame);
  const auto highlighted = [group] {
    int n = 0;
    for (int i = 0; i < group->childCount(); ++i)
      n += dynamic_cast<GlimraGUI::Object *>(group->child(i))->getHighlight();
    return n;
  };
  // The turns of the event loop while some are highlighted and others not, until `wanted` are;
  // the 3D view draws none of them (a frame of many bodies takes longer than a slice).
  bool drawnMidway = false;
  const auto turnsMidway = [&](int wanted) {
    int turns = 0, now = 0;
    QElapsedTimer waited;
    waited.start();
    while ((now = highlighted()) != wanted && waited.elapsed() < 120000) {
      if (now > 0 && now < count) {
        ++turns;
        drawnMidway = drawnMidway || window->viewer3D->isAutoRedraw();
      }
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(now, wanted) << "after " << waited.elapsed() << " ms";
    return turns;
  };
  window->highlightObject(std::string("cubes"));
  EXPECT_GE(turnsMidway(count), 1) << "every box changed at once";
  EXPECT_FALSE(drawnMidway) << "the 3D view drew the highlight half made";
  EXPECT_TRUE(window->viewer3D->isAutoRedraw()) << "the 3D view draws no more";
  // Cube i stands at (i, 7, 0) at frame 7: so do the centres of the boxes.
  std::set<int> centred;
  for (SoMatrixTransform *m : findAll<SoMatrixTransform>(window->boundingBoxRoot)) {
    const SbMatrix &box = m->matrix.getValue();
    if (box[3][1] == float(frame) && box[3][0] == std::round(box[3][0]))
      centred.insert(int(box[3][0]));
  }
  EXPECT_EQ(centred.size(), std::size_t(count));
  EXPECT_EQ(*centred.begin(), 0);
  EXPECT_EQ(*centred.rbegin(), count - 1);

  // Taken off, asked for again and taken off before all are on: none stays highlighted.
  window->highlightObject(std::string());
  ASSERT_TRUE(glimra_test::waitUntil([&] { return highlighted() == 0; }));
  window->highlightObject(std::string("cubes"));
  ASSERT_GT(highlighted(), 0);
  ASSERT_LT(highlighted(), count) << "every box changed at once";
  window->highlightObject(std::string());
  turnsMidway(0);
  glimra_test::processEventsFor(300);
  EXPECT_EQ(highlighted(), 0);
  EXPECT_TRUE(window->viewer3D->isAutoRedraw());
}

}
