// The main window following a data file that another process still writes: the writer
// glimra_test_peer appends rows of a cube (row k at time k) on request.
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include "viewer/objects/group.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::MainWindow;
using glimra_test::WindowTest;

class Writer {
  public:
    explicit Writer(const std::string &file) : child(GLIMRA_TEST_PEER, {file}, {}, jorvak_test::ChildProcess::Errors::inherit) {}
    //! The next line other than the library's messages; "" after the time-out.
    std::string line(int timeoutMs = 30000) {
      glimra_test::processEventsFor(0);
      while (true) {
        std::string l = child.nextLine(timeoutMs);
        if (l.rfind("Info: ", 0) != 0 && l.rfind("Warn: ", 0) != 0)
          return l;
      }
    }
    //! Appends rows; the writer answers once it holds them (it flushes on the next request).
    void append(int rows, int total) {
      child.send("append " + std::to_string(rows));
      // The writer serves flush requests only between commands, so keep the GUI running.
      std::string answer;
      ASSERT_TRUE(glimra_test::waitUntil([&] {
        answer = child.nextLine(10);
        return answer.rfind("appended", 0) == 0;
      }));
      ASSERT_EQ(answer, "appended " + std::to_string(total));
    }
    void send(const std::string &l) { child.send(l); }

  private:
    jorvak_test::ChildProcess child;
};

class LiveTest : public WindowTest {
  protected:
    unsigned frame() { return window->frameField->getValue(); }
    std::string file() { return dir / "swmr.glmrx"; }
};

TEST_F(LiveTest, LastFrameFollowsAndARefreshTickExtendsTheRange) {
  Writer writer(file());
  ASSERT_EQ(writer.line(), "ready");
  MainWindow &w = make({"--lastframe", file()});
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 1);
  showWindow();

  writer.append(10, 10);
  ASSERT_TRUE(glimra_test::waitUntil([&] { return frame() == 9; })) << frame();
  EXPECT_EQ(w.frameMaxSpinBox->value(), 9);
  EXPECT_EQ(timeText(), "Time: 9.00000");

  // Stopped at frame 4, the refresh tick widens the range to the new rows and keeps the frame.
  w.stopAct->trigger();
  setFrame(4);
  writer.append(5, 15);
  ASSERT_TRUE(glimra_test::waitUntil([&] { return w.frameSlider->getTotalMaximum() == 14; }))
    << w.frameSlider->getTotalMaximum();
  EXPECT_EQ(w.frameSlider->getCurrentMinimum(), 0);
  EXPECT_EQ(w.frameSlider->getCurrentMaximum(), 14);
  EXPECT_EQ(frame(), 4u);
  writer.send("quit");
}

// A second reader of the same file opens while the first one's listener serves flushes
// (the listener must not wait for the opening thread, nor the other way round).
TEST_F(LiveTest, SameFileOpenedTwiceWhileTheWriterFlushes) {
  Writer writer(file());
  ASSERT_EQ(writer.line(), "ready");
  MainWindow &w = make({"--lastframe", file()});
  showWindow();
  writer.append(3, 3);
  for (int i = 0; i < 5; ++i) {
    w.requestHDF5Flush();
    glimra_test::processEventsFor(20);
  }
  ASSERT_TRUE(w.openFile(file()));
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 2);
  writer.append(2, 5);
  ASSERT_TRUE(glimra_test::waitUntil([&] { return frame() == 4; })) << frame();
  writer.send("quit");
}

// A new writer of the file asks the reader to let go; the group reopens it in its place.
TEST_F(LiveTest, NewWriterReloadsTheGroupInPlace) {
  qRegisterMetaType<GlimraGUI::Group *>();
  Writer writer(file());
  ASSERT_EQ(writer.line(), "ready");
  MainWindow &w = make({file()});
  showWindow();
  writer.append(3, 3);
  QSignalSpy reloaded(&w, &MainWindow::fileReloaded);
  writer.send("quit");
  Writer second(file());
  ASSERT_TRUE(glimra_test::waitUntil([&] { return reloaded.size() == 1; })) << reloaded.size();
  EXPECT_EQ(second.line(), "ready");
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 1);
  auto *group = reloaded[0][0].value<GlimraGUI::Group *>();
  EXPECT_EQ(group, w.objectTree->topLevelItem(0));
  EXPECT_EQ(w.objectTree->currentItem(), group);
  EXPECT_EQ(group->text(0).toStdString(), file());
  second.send("quit");
}

}
