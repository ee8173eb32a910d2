// A series writer's file and its metadata helper belong to the process that opened them: a child
// made by fork leaves them to it, and a helper that does not answer (stopped) is waited for in
// bounds, said after a second and ended by the program's interrupt.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/untorn_metadata_driver.h"
#include "timeseries/vector_serie.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/settings_file.h"
#include "timeseries/tests/child_named.h"
#include "timeseries/tests/numbered_rows.h"

namespace {

using chronak_test::childNamed;
using jorvak_test::ChildProcess;
using jorvak_test::TestDirectory;

using chronak_test::appendRows;
using chronak_test::columns;
using chronak_test::valueAt;

// Whether the process `pid` has ended within `boundMs` (reaped then); killed and reaped otherwise.
bool endsWithin(pid_t pid, int boundMs, int &status) {
  for (int waited = 0; waited < boundMs; waited += 10) {
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return true;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

// How a child forked from a writer ends: the File's copy destroyed, closed or discarded (then
// destroyed), or left to the exit (HDF5's own close of the file at the exit).
enum class ChildEnd { destroys, closes, discards, exits };

// A writer forks a child before its first row is published and another after: each child ends as
// the table says, by exit(). The parent waits for it (in bounds), writes on and closes: all its
// rows read back, and no block or temporary of the file is left.
#if defined(__SANITIZE_ADDRESS__)
// A forked child leaves its parent's File and the parent's threads' buffers to the exit on
// purpose (it owns none of them): the child's own end-of-process leak check is off, the
// parent's stays on.
bool inForkedChild = false;
extern "C" int __lsan_is_turned_off() { return inForkedChild; }
#endif

TEST(ForkedWriter, AChildClosesNothingOfItsParentsFile) {
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n");
  const std::string file = dir / "run.h5";
  const struct {
    const char *name;
    ChildEnd end;
  } ends[] = {{"destroys the File", ChildEnd::destroys},
              {"closes the File", ChildEnd::closes},
              {"discards the File", ChildEnd::discards},
              {"exits", ChildEnd::exits}};
  for (const auto &end : ends)
    for (bool published : {false, true}) {
      SCOPED_TRACE(std::string(end.name) + (published ? ", forked once published" : ", forked before the first row"));
      boost::filesystem::remove(file);
      ChildProcess writer(
          [&] {
            setenv("HOME", dir.path().c_str(), 1);
            auto f = std::make_unique<H5::File>(file, H5::File::write);
            auto *series = f->createChildObject<H5::VectorSerie<double>>("s")(columns);
            auto forkChild = [&] {
              std::fflush(stdout);
              const pid_t child = ::fork();
              if (child == 0) {
#if defined(__SANITIZE_ADDRESS__)
                inForkedChild = true;
#endif
                ::alarm(20); // a hang fails the test, not the run
                try {
                  if (end.end == ChildEnd::closes)
                    f->close();
                  else if (end.end == ChildEnd::discards)
                    f->discard();
                  if (end.end != ChildEnd::exits)
                    f.reset();

                } catch (const std::exception &ex) {
                  std::printf("child: %s\n", ex.what());
                }
                std::fflush(stdout);
                std::exit(0);
              }
              int status = 0;
              if (!endsWithin(child, 20000, status))
                std::printf("the child hangs\n");
              else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::printf("the child ended with status %d\n", status);
            };
            if (!published)
              forkChild();
            appendRows(*series, 0, 150);
            f->enableSWMR();
            f->flushIfRequested();
            if (published)
              forkChild();
            appendRows(*series, 150, 300);
            f->close();
            f.reset();
            std::printf("written\n");
            return 0;
          },
          ChildProcess::Errors::merge);
      const std::string said = writer.waitFor("written", 60000);
      EXPECT_NE(said, "") << writer.pending();
      const std::string rest = writer.pending();
      EXPECT_EQ(rest.find("hangs"), std::string::npos) << rest;
      EXPECT_EQ(rest.find("status"), std::string::npos) << rest;
      writer.finish();
      H5::File f(file, H5::File::read);
      auto *series = f.openChildObject<H5::VectorSerie<double>>("s");
      ASSERT_EQ(series->getRows(), 300u);
      const std::vector<double> last = series->getRow(299);
      EXPECT_EQ(last.at(9), valueAt(299, 9));
      EXPECT_EQ(series->getColumn(0).at(150), valueAt(150, 0));
      for (const auto &entry : boost::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find(".run.h5.") == std::string::npos || name == ".run.h5.lock")
            << "a temporary is left: " << entry.path();
      }
    }
  boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
}

// A child forked from the writer may not write its parent's file: it is told so.
TEST(ForkedWriter, AChildsFlushIsRefused) {
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n");
  const std::string file = dir / "run.h5";
  ChildProcess writer(
      [&] {
        setenv("HOME", dir.path().c_str(), 1);
        H5::File f(file, H5::File::write);
        auto *series = f.createChildObject<H5::VectorSerie<double>>("s")(columns);
        appendRows(*series, 0, 10);
        f.enableSWMR();
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
          try {
            f.flushIfRequested();
            std::printf("child flushed\n");
          } catch (const std::exception &ex) {
            std::printf("child refused: %s\n", ex.what());
          }
          std::fflush(stdout);
          std::_Exit(0);
        }
        int status = 0;
        endsWithin(child, 20000, status);
        return 0;
      },
      ChildProcess::Errors::merge);
  const std::string refused = writer.waitFor("child refused: ", 30000);
  EXPECT_NE(refused.find("writes nothing of it"), std::string::npos) << refused << writer.pending();
  EXPECT_NE(refused.find(file), std::string::npos) << refused;
  writer.finish();
  boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
}

extern "C" void interruptTheWaits(int) { H5::File::interruptWaits(); }

// A writer whose helper is stopped says after a second that it waits, naming the file and the
// helper's pid; SIGINT and SIGTERM, which its program hands to interruptWaits, end the wait with
// a failure of the flush, and the writer's close and end are not held up by the helper.
TEST(StoppedHelper, TheWaitIsSaidAndEndedByAnInterrupt) {
  if (!H5::Internal::helperAvailable())
    GTEST_SKIP() << "this build writes without a metadata helper";
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n");
  const std::string file = dir / "run.h5";
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    ChildProcess writer(
        [&] {
          setenv("HOME", dir.path().c_str(), 1);
          std::signal(SIGINT, interruptTheWaits);
          std::signal(SIGTERM, interruptTheWaits);
          H5::File f(file, H5::File::write);
          f.setFlushInterval(0);
          auto *series = f.createChildObject<H5::VectorSerie<double>>("s")(columns);
          appendRows(*series, 0, 10);
          f.enableSWMR();
          f.flushIfRequested();
          std::printf("ready\n");
          std::fflush(stdout);
          char line[16];
          if (::read(0, line, sizeof line) <= 0)
            return 2;
          try {
            for (std::size_t k = 10; k < 100000; ++k) {
              appendRows(*series, k, k + 1);
              f.flushIfRequested();
            }
            std::printf("never stopped\n");
          } catch (const std::exception &ex) {
            std::printf("ended: %s\n", ex.what());
          }
          std::fflush(stdout);
          try {
            f.close();
          } catch (const std::exception &) {
          }
          std::printf("closed\n");
          std::fflush(stdout);
          return 0;
        },
        ChildProcess::Errors::merge);
    ASSERT_NE(writer.waitFor("ready", 20000), "") << writer.pending();
    pid_t helper = 0; // named by itself once it runs
    for (int i = 0; i < 500 && helper == 0; ++i, ::usleep(10000))
      helper = childNamed(writer.pid(), "chronak-meta");
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    writer.send("go");
    const std::string said = writer.waitFor("Waiting for the process " + std::to_string(helper), 5000);
    EXPECT_NE(said.find(file), std::string::npos) << said << writer.pending();
    writer.signal(signal);
    const std::string ended = writer.waitFor("ended: ", 5000);
    EXPECT_NE(ended, "") << writer.pending();
    EXPECT_NE(writer.waitFor("closed", 5000), "") << writer.pending();
    const auto result = writer.finish();
    EXPECT_TRUE(result.exited()) << result.output;
    ::kill(helper, SIGKILL); // it was the writer's: adopted once the writer ended
  }
  boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
}

} // namespace
