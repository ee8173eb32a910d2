// The main window following a data file that another process still writes: the writer
// glimra_test_peer appends rows of a cube (row k at time k) on request.
#include <algorithm>
#include <QApplication>
#include <QElapsedTimer>
#include <cstddef>
#include <QSignalSpy>
#include <QSpinBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include "testsupport/block_mutex_word.h"
#include "timeseries/file.h"
#include "viewer/objects/group.h"
#include "visualisation/body.h"
#include "visualisation/group.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::MainWindow;
using glimra_test::WindowTest;

class Writer {
  public:
    explicit Writer(const std::string &file, const std::vector<std::string> &more = {})
      : child(GLIMRA_TEST_PEER, arguments(file, more), {}, jorvak_test::ChildProcess::Errors::inherit) {}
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
    //! Waits for the line `expected`, the window answering meanwhile.
    bool awaitLine(const std::string &expected) {
      return glimra_test::waitUntil([&] { return child.nextLine(10) == expected; });
    }

  private:
    static std::vector<std::string> arguments(const std::string &file, std::vector<std::string> more) {
      more.insert(more.begin(), file);
      return more;
    }
    jorvak_test::ChildProcess child;
};

class LiveTest : public WindowTest {
  protected:
    unsigned frame() { return window->frameField->getValue(); }
    std::string file() { return dir / "swmr.glmrx"; }
    //! The window showing the file of a writer that wrote three rows and quit: the file's next
    //! writer has the window reload it (counted by `reloaded`).
    MainWindow &showTheFileOfAWriterThatQuit() {
      qRegisterMetaType<GlimraGUI::Group *>();
      Writer writer(file());
      EXPECT_EQ(writer.line(), "ready");
      MainWindow &w = make({file()});
      showWindow();
      writer.append(3, 3);
      reloaded = std::make_unique<QSignalSpy>(&w, &MainWindow::fileReloaded);
      writer.send("quit");
      return w;
    }
    std::unique_ptr<QSignalSpy> reloaded;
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
  MainWindow &w = showTheFileOfAWriterThatQuit();
  Writer second(file());
  ASSERT_TRUE(glimra_test::waitUntil([&] { return reloaded->size() == 1; })) << reloaded->size();
  EXPECT_EQ(second.line(), "ready");
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 1);
  auto *group = (*reloaded)[0][0].value<GlimraGUI::Group *>();
  EXPECT_EQ(group, w.objectTree->topLevelItem(0));
  EXPECT_EQ(w.objectTree->currentItem(), group);
  EXPECT_EQ(group->text(0).toStdString(), file());
  second.send("quit");
}

// While a new writer has the file and has written no row, the window looks again and again
// whether it may open it. The look reads the file's block as it is: another process that
// holds the block's lock file meanwhile (a writer or reader attaching) does not hold the
// window up, and once published the file opens in its place.
TEST_F(LiveTest, TheLookForTheNewWritersFirstRowNeverWaitsForTheBlocksLocks) {
  MainWindow &w = showTheFileOfAWriterThatQuit();
  Writer second(file(), {"0", "wait"});
  // It has the file once every reader let go: the window is looking since.
  ASSERT_TRUE(second.awaitLine("written"));
  const std::string lockFile = dir / ".swmr.glmrh5.lock";
  constexpr int heldMs = 3000;
  jorvak_test::ChildProcess holder([&lockFile] {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLKW, &whole) != 0)
      return 1;
    const char held[] = "held\n";
    if (::write(1, held, sizeof held - 1) < 0)
      return 1;
    ::usleep(heldMs * 1000);
    return 0;
  });
  ASSERT_EQ(holder.nextLine(10000), "held");
  QElapsedTimer sinceHeld;
  sinceHeld.start();
  // A look that waited for the lock would stop the loop from its first look (within the
  // poll interval) to the end of the hold: no tick in between.
  int ticksWhileHeld = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 at = sinceHeld.elapsed();
    if (at > 5 * GlimraGUI::Group::readablePoll && at < heldMs - 500)
      ++ticksWhileHeld;
  });
  ticker.start(10);
  glimra_test::processEventsFor(heldMs + 200);
  ticker.stop();
  EXPECT_GT(ticksWhileHeld, 0) << "the window waited for the lock file's holder";
  EXPECT_EQ(reloaded->size(), 0);
  second.send("publish");
  ASSERT_TRUE(second.awaitLine("ready"));
  ASSERT_TRUE(glimra_test::waitUntil([&] { return reloaded->size() == 1; })) << reloaded->size();
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 1);
  second.send("quit");
}

// The refresh after a flush of a file of thousands of data sets: the window answers while it
// runs, and at its end every body shows the rows the writer flushed.
TEST_F(LiveTest, TheWindowAnswersWhileAFileOfManyDataSetsIsRefreshed) {
  Writer writer(file(), {"3000"});
  ASSERT_EQ(writer.line(60000), "ready");
  MainWindow &w = make({file()});
  showWindow();
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 1);
  auto *group = dynamic_cast<GlimraGUI::Group *>(w.objectTree->topLevelItem(0));
  ASSERT_NE(group, nullptr);
  std::vector<std::shared_ptr<Glimra::Body>> bodies;
  for (const auto &o : group->getVisualGroup()->getObjects())
    if (auto body = std::dynamic_pointer_cast<Glimra::Body>(o))
      bodies.push_back(body);
  ASSERT_GT(bodies.size(), 3000u);
  writer.append(2, 2);
  const auto shown = [&] {
    return std::count_if(bodies.begin(), bodies.end(), [](const auto &b) { return b->getRows() == 2; });
  };
  ASSERT_EQ(shown(), 0);
  w.requestHDF5Flush();
  // Refreshed in one call, the bodies go from none to all within one turn of the event loop:
  // no click is answered in between. In slices the loop turns while some show the rows.
  int turnsMidway = 0;
  const auto all = static_cast<std::ptrdiff_t>(bodies.size());
  QElapsedTimer waited;
  waited.start();
  std::ptrdiff_t now = 0;
  while ((now = shown()) < all && waited.elapsed() < 120000) {
    if (now > 0)
      ++turnsMidway;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_EQ(now, all) << "not every body shows the flushed rows after " << waited.elapsed() << " ms";
  EXPECT_GE(turnsMidway, 2) << "the window did not answer while the file was refreshed";
  writer.send("quit");
}

// A new writer of a file of thousands of data sets: the group leaves the tree at once and is
// deleted in slices, and the file is opened again in slices. Done in one call each, the old
// objects would go all within one turn of the event loop and the new group come whole: no click
// would be answered in between. In slices the loop turns while some old objects are gone and
// others left, and while the new group has some of its objects.
TEST_F(LiveTest, TheWindowAnswersWhileAFileOfManyDataSetsIsReopened) {
  qRegisterMetaType<GlimraGUI::Group *>();
  constexpr int cubes = 6000, objects = cubes + 2;
  const std::vector<std::string> many{std::to_string(cubes)};
  MainWindow *w = nullptr;
  QPointer<GlimraGUI::Object> firstOld, lastOld;
  {
    Writer writer(file(), many);
    ASSERT_EQ(writer.line(60000), "ready");
    w = &make({file()});
    showWindow();
    writer.append(2, 2);
    QTreeWidgetItem *group = w->objectTree->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), objects);
    firstOld = dynamic_cast<GlimraGUI::Object *>(group->child(0));
    lastOld = dynamic_cast<GlimraGUI::Object *>(group->child(objects - 1));
    ASSERT_TRUE(firstOld && lastOld);
    writer.send("quit");
  }
  QSignalSpy reloaded(w, &MainWindow::fileReloaded);
  Writer second(file(), many);
  int turnsDeleting = 0, turnsBuilding = 0;
  // An object selected while its file is built outside the scene is highlighted once the file
  // is in: before, its box would search the whole scene at every change below it.
  QPointer<GlimraGUI::Object> selectedEarly;
  bool highlightedOutsideTheScene = false;
  QElapsedTimer waited;
  waited.start();
  while (reloaded.isEmpty() && waited.elapsed() < 120000) {
    if (!firstOld && lastOld)
      ++turnsDeleting;
    QTreeWidgetItem *shown = w->objectTree->topLevelItem(0);
    if (shown && shown->childCount() < objects) {
      ++turnsBuilding;
      if (!selectedEarly && shown->childCount() > 0) {
        selectedEarly = dynamic_cast<GlimraGUI::Object *>(shown->child(0));
        if (selectedEarly)
          selectedEarly->setSelected(true);
      }
      highlightedOutsideTheScene = highlightedOutsideTheScene || (selectedEarly && selectedEarly->getHighlight());
    }
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ASSERT_EQ(reloaded.size(), 1) << "no reload after " << waited.elapsed() << " ms";
  EXPECT_FALSE(firstOld || lastOld) << "objects of the old group are left";
  ASSERT_EQ(w->objectTree->topLevelItemCount(), 1);
  auto *group = reloaded[0][0].value<GlimraGUI::Group *>();
  ASSERT_EQ(group, w->objectTree->topLevelItem(0));
  EXPECT_EQ(group->childCount(), objects);
  EXPECT_EQ(group->getVisualGroup()->getObjects().size(), std::size_t(objects));
  EXPECT_GE(turnsDeleting, 1) << "the window did not answer while the old group was deleted";
  EXPECT_GE(turnsBuilding, 1) << "the window did not answer while the file was opened again";
  ASSERT_TRUE(selectedEarly) << "no object was selected while the file was opened again";
  EXPECT_FALSE(highlightedOutsideTheScene);
  EXPECT_TRUE(selectedEarly->getHighlight()) << "the object selected early is not highlighted in the scene";
  second.send("quit");
}

}

namespace {

// A file whose File cannot end (a holder of its block's mutex that never goes on: a writer
// stopped inside it) holds up neither the window nor another file: that file's next writer
// gets it, and the window shows it again.
TEST_F(LiveTest, AFileThatCannotBeLetGoOfHoldsUpNoOtherFile) {
  qRegisterMetaType<GlimraGUI::Group *>();
  const std::string other = dir / "other.glmrx";
  for (const std::string &name : {file(), other}) {
    Writer writer(name);
    ASSERT_EQ(writer.line(), "ready");
    writer.append(2, 2);
    writer.send("quit");
  }
  MainWindow &w = make({file(), other});
  showWindow();
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 2);
  const std::string block = "/dev/shm/" + H5::File::createShmName(Glimra::Group::dataFileName(file()));
  jorvak_test::ChildProcess holder(jorvak_test::keepsBlockOpen(block));
  const auto holderPid = static_cast<unsigned>(holder.pid());
  using Block = H5::File::SharedMemObject;
  jorvak_test::BlockMutexWord word(block, offsetof(Block, mutex), sizeof(Block));
  ASSERT_TRUE(word.set(0, holderPid));
  // A window that waits for the holder would never get here: it is let go after 10 s.
  std::atomic<bool> freed{false};
  auto letGo = [&word, &freed, holderPid] {
    if (!freed.exchange(true))
      word.set(holderPid, 0);
  };
  std::atomic<bool> done{false};
  std::thread release([&done, &letGo] {
    for (int i = 0; i < 100 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    letGo();
  });
  QElapsedTimer waited;
  waited.start();
  static_cast<GlimraGUI::Group *>(w.objectTree->topLevelItem(0))->unloadFileSlot();
  EXPECT_LT(waited.elapsed(), 5000) << "the window waited for the holder";
  QSignalSpy reloaded(&w, &MainWindow::fileReloaded);
  Writer second(other);
  const bool shown = glimra_test::waitUntil([&] { return reloaded.size() == 1; }, 8000);
  const qint64 after = waited.elapsed();
  letGo();
  done = true;
  release.join();
  EXPECT_TRUE(shown) << "the other file waited for the first one's holder";
  EXPECT_LT(after, 9000);
  EXPECT_EQ(second.line(), "ready");
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 1);
  EXPECT_EQ(w.objectTree->topLevelItem(0)->text(0).toStdString(), other);
  second.send("quit");
}

}
