// A reader follows a writer process that appends body rows in single-writer/multiple-reader
// mode: flush requests, the refresh callback, and the close request of a second writer.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "visualisation/cube.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using namespace std::chrono_literals;

namespace {

// The writer process, driven through its standard input; its output is read line by line
// (its errors stay on the test's standard error).
class Writer {
  public:
    explicit Writer(const std::string &file)
        : child(GLIMRA_TEST_PEER, {file}, {}, jorvak_test::ChildProcess::Errors::inherit) {}
    void send(const std::string &line) { child.send(line); }
    //! The next line other than the library's messages, or "" after the timeout.
    std::string line(int timeoutMs = 30000) {
      while (true) {
        const std::string l = child.nextLine(timeoutMs);
        if (l.rfind("Info: ", 0) != 0 && l.rfind("Warn: ", 0) != 0)
          return l;
      }
    }

  private:
    jorvak_test::ChildProcess child;
};

// Counts the calls of a callback that runs on the data file's listener thread.
class Signal {
  public:
    std::function<void()> callback() {
      return [this] {
        std::lock_guard<std::mutex> l(mutex);
        ++count;
        cond.notify_all();
      };
    }
    //! Waits until the count passes `seen`; false after the timeout.
    bool waitBeyond(int seen, std::chrono::milliseconds timeout = 20s) {
      std::unique_lock<std::mutex> l(mutex);
      return cond.wait_for(l, timeout, [&] { return count > seen; });
    }
    int get() {
      std::lock_guard<std::mutex> l(mutex);
      return count;
    }

  private:
    std::mutex mutex;
    std::condition_variable cond;
    int count{0};
};

TEST(SWMR, AReaderFollowsAWriterProcess) {
  jorvak_test::TestDirectory dir;
  std::string file = dir / "swmr.glmrx";
  Writer writer(file);
  ASSERT_EQ(writer.line(), "ready");

  Signal refreshed, closeRequested;
  auto top = ObjectFactory::create<Group>();
  top->setFileName(file);
  top->setRefreshCallback(refreshed.callback());
  top->setCloseRequestCallback(closeRequested.callback());
  top->read();
  ASSERT_EQ(top->getObjects().size(), 2u);
  auto cube = std::dynamic_pointer_cast<Cube>(top->getObjects()[0]);
  auto points = std::dynamic_pointer_cast<DynamicPointSet>(top->getObjects()[1]);
  ASSERT_TRUE(cube && points);
  EXPECT_EQ(cube->getRows(), 0);

  // Callbacks set after read do not reach the open data file.
  Signal late;
  top->setRefreshCallback(late.callback());
  top->setCloseRequestCallback(late.callback());

  // 5 rows stay in the writer's row cache until a reader asks for a flush; 150 more fill it.
  for (auto [append, total] : {std::pair<int, int>{5, 5}, {150, 155}}) {
    SCOPED_TRACE(total);
    writer.send("append " + std::to_string(append));
    ASSERT_EQ(writer.line(), "appended " + std::to_string(total));
    int seen = refreshed.get();
    top->requestFlush();
    ASSERT_TRUE(refreshed.waitBeyond(seen)) << "no refresh callback within the time limit";
    top->refresh();
    ASSERT_EQ(cube->getRows(), total);
    ASSERT_EQ(points->getRows(), total);
    double k = total - 1;
    EXPECT_EQ(cube->getRow(total - 1), (std::vector<double>{k, k, 2 * k, 3 * k, 0, 0, 0, 0}));
    EXPECT_EQ(points->getRow(total - 1), std::vector<double>(13, k));
  }
  EXPECT_EQ(closeRequested.get(), 0);

  // A second writer of the same pair asks the reader to close; it starts once the reader
  // has released its group (and with it the data file).
  writer.send("quit");
  Writer second(file);
  ASSERT_TRUE(closeRequested.waitBeyond(0)) << "no close request within the time limit";
  cube.reset();
  points.reset();
  top.reset();
  EXPECT_EQ(second.line(), "ready");
  second.send("quit");
  EXPECT_EQ(late.get(), 0);
}

}
