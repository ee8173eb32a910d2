// A reader follows a writer process that appends body rows in single-writer/multiple-reader
// mode: flush requests, the refresh callback, and the close request of a second writer.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "visualisation/cube.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using namespace std::chrono_literals;

namespace {

// The writer process, driven through its standard input; its output is read line by line.
class Writer {
  public:
    explicit Writer(const std::string &file) {
      int in[2], out[2];
      if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
      pid = fork();
      if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execl(GLIMRA_TEST_PEER, GLIMRA_TEST_PEER, file.c_str(), static_cast<char *>(nullptr));
        _exit(127);
      }
      close(in[0]);
      close(out[1]);
      toChild = in[1];
      fromChild = out[0];
    }
    ~Writer() {
      if (toChild >= 0)
        close(toChild);
      int status;
      for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          pid = -1;
          break;
        }
        std::this_thread::sleep_for(20ms);
      }
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      close(fromChild);
    }
    void send(const std::string &line) {
      std::string l = line + "\n";
      ASSERT_EQ(write(toChild, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    //! The next line other than the library's messages, or "" after the timeout.
    std::string line(std::chrono::milliseconds timeout = 30s) {
      auto end = std::chrono::steady_clock::now() + timeout;
      while (true) {
        auto eol = buffer.find('\n');
        if (eol != std::string::npos) {
          std::string l = buffer.substr(0, eol);
          buffer.erase(0, eol + 1);
          if (l.rfind("Info: ", 0) == 0 || l.rfind("Warn: ", 0) == 0)
            continue;
          return l;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
          return "";
        pollfd p{fromChild, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
          continue;
        char b[256];
        ssize_t n = read(fromChild, b, sizeof(b));
        if (n <= 0)
          return "";
        buffer.append(b, n);
      }
    }

  private:
    pid_t pid{-1};
    int toChild{-1}, fromChild{-1};
    std::string buffer;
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
  glimra_test::TestDirectory dir;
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
