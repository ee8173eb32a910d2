// The writer/reader protocol of the series file across processes: every party runs in its
// own process (the peer program), with a HOME of its own and short keep-alive times.
#include <algorithm>
#include <fstream>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "timeseries/file.h"
#include "testsupport/block_mutex_word.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/settings_file.h"

namespace {

using Peer = jorvak_test::ChildProcess;
using jorvak_test::TestDirectory;

constexpr int fixAfterMs = 500;

class SeriesFileProcesses : public ::testing::Test {
protected:
  TestDirectory dir;
  std::string file = dir / "run.h5";
  std::map<std::string, std::string> env{{"HOME", dir.path()},
                                         {"CHRONAK_FIXAFTER", std::to_string(fixAfterMs)}};

  void SetUp() override { chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100\n"); }
  // Peers that a test leaves blocked are killed at its end and leave their block behind.
  void TearDown() override {
    // Also where no writer published the file (a writer makes none before).
    boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
  }

  std::unique_ptr<Peer> peer() { return std::make_unique<Peer>(CHRONAK_TEST_PEER, std::vector<std::string>{}, env); }
  // A peer in a pid namespace of its own (numbered 1 there), its /proc the one of this
  // namespace: the child of unshare, which ends it when it is killed.
  std::unique_ptr<Peer> peerInPidNamespace() {
    return std::make_unique<Peer>("/usr/bin/unshare", std::vector<std::string>{"-p", "--kill-child", CHRONAK_TEST_PEER},
                                  env);
  }
  static pid_t peerPidOf(const Peer &unshare) {
    std::ifstream children("/proc/" + std::to_string(unshare.pid()) + "/task/" + std::to_string(unshare.pid()) +
                           "/children");
    pid_t child = 0;
    children >> child;
    return child;
  }
  static bool mayMakePidNamespaces() { return jorvak_test::run("/usr/bin/unshare", {"-p", "--fork", "true"}).status == 0; }

  std::string shmPath() { return "/dev/shm/" + H5::File::blockNameOf(file); }

  jorvak_test::RunResult h5py(const std::string &mode = "") {
    std::vector<std::string> args{CHRONAK_TEST_SOURCE_DIR "/h5py_listing.py", file};
    if (!mode.empty())
      args.push_back(mode);
    return jorvak_test::run(CHRONAK_PYTHON, args, {{"HDF5_USE_FILE_LOCKING", "FALSE"}});
  }

  jorvak_test::RunResult shmTool(const std::vector<std::string> &args) {
    return jorvak_test::run(CHRONAK_SHM_TOOL, args, env);
  }
};

// Writer and readers meet through the library's own protocol alone: no process that opened
// the file has HDF5_USE_FILE_LOCKING in its environment.
TEST_F(SeriesFileProcesses, OneWriterTwoReadersFollowFlushRequests) {
  unsetenv("HDF5_USE_FILE_LOCKING"); // the peers inherit this environment
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "") << writer->pending();
  ASSERT_NE(writer->call("series s 2"), "") << writer->pending();
  for (const char *g : {"group z", "group a", "group z/m", "group z/b"})
    ASSERT_NE(writer->call(g), "") << writer->pending();
  ASSERT_NE(writer->call("append s 1 2"), "");
  ASSERT_NE(writer->call("swmr"), "") << writer->pending();

  auto reader1 = peer(), reader2 = peer();
  for (auto *r : {reader1.get(), reader2.get()}) {
    ASSERT_NE(r->call("reader " + file, "opened"), "") << r->pending();
    EXPECT_EQ(r->call("rows s", "rows"), "rows 0") << "the row is still in the writer's cache";
  }
  for (auto *p : {writer.get(), reader1.get(), reader2.get()})
    EXPECT_EQ(p->call("env HDF5_USE_FILE_LOCKING", "env"), "env HDF5_USE_FILE_LOCKING unset");

  // h5py in SWMR mode sees the file while it is written.
  auto listing = h5py("swmr");
  EXPECT_EQ(listing.status, 0) << listing.output;
  EXPECT_NE(listing.output.find("dataset /s shape=(0, 2) maxshape=(None, 2) dtype=float64"), std::string::npos)
      << listing.output;

  // The block: named after the canonical path, 5120 bytes, 0644, three users.
  struct stat st {};
  ASSERT_EQ(stat(shmPath().c_str(), &st), 0) << shmPath();
  EXPECT_EQ(st.st_size, 5120);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  auto dump = shmTool({"--dump", file});
  EXPECT_NE(dump.output.find("shmUseCount: 3\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("writerState: swmr\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("activeReaders: 2\n"), std::string::npos) << dump.output;
  auto firstProcess = dump.output.find("processes: UUID=");
  ASSERT_NE(firstProcess, std::string::npos) << dump.output;
  EXPECT_EQ(dump.output.find("type=write\n"), dump.output.find('\n', firstProcess) - 10) << dump.output;
  EXPECT_EQ(std::count(dump.output.begin(), dump.output.end(), '\n'), 11) << dump.output;

  // Both readers ask, one flush serves both.
  for (auto *r : {reader1.get(), reader2.get()})
    ASSERT_NE(r->call("request"), "");
  ASSERT_NE(writer->call("append s 3 4"), "");
  ASSERT_NE(writer->call("flush"), "");
  for (auto *r : {reader1.get(), reader2.get()}) {
    EXPECT_NE(r->waitFor("event refresh"), "") << r->pending();
    ASSERT_NE(r->call("refresh"), "");
    EXPECT_EQ(r->call("rows s", "rows"), "rows 2");
  }
  // A second h5py reader sees the flushed rows too.
  listing = h5py("swmr");
  EXPECT_NE(listing.output.find("dataset /s shape=(2, 2)"), std::string::npos) << listing.output;
  // Without a request, no flush and no callback.
  ASSERT_NE(writer->call("append s 5 6"), "");
  ASSERT_NE(writer->call("flush"), "");
  EXPECT_EQ(reader1->waitFor("event refresh", 300), "");

  // The end of the writer is told to every reader.
  ASSERT_NE(writer->call("close", "closed"), "");
  for (auto *r : {reader1.get(), reader2.get()}) {
    EXPECT_NE(r->waitFor("event refresh"), "") << r->pending();
    ASSERT_NE(r->call("refresh"), "");
    EXPECT_EQ(r->call("rows s", "rows"), "rows 3");
  }
  ASSERT_NE(reader1->call("close", "closed"), "");
  EXPECT_EQ(stat(shmPath().c_str(), &st), 0) << "one user is left";
  ASSERT_NE(reader2->call("close", "closed"), "");
  EXPECT_NE(stat(shmPath().c_str(), &st), 0) << "the last user removes the block";
  ASSERT_EQ(stat((dir / ".run.h5.lock").c_str(), &st), 0) << "the lock file stays";
  EXPECT_EQ(st.st_size, 0);

  listing = h5py();
  EXPECT_NE(listing.output.find("dataset /s shape=(3, 2) maxshape=(None, 2) dtype=float64"), std::string::npos)
      << listing.output;
  // Links are tracked and indexed in creation order in the file and in every group.
  EXPECT_NE(listing.output.find("root link_creation_order=3\n"), std::string::npos) << listing.output;
  EXPECT_NE(listing.output.find("group /z link_creation_order=3 children=m,b\n"), std::string::npos)
      << listing.output;
  EXPECT_NE(listing.output.find("group /a link_creation_order=3 children=\n"), std::string::npos) << listing.output;
  auto h5dump = jorvak_test::run("/usr/bin/h5dump", {"-H", "-B", file});
  EXPECT_EQ(h5dump.status, 0) << h5dump.output;
  EXPECT_NE(h5dump.output.find("SUPERBLOCK_VERSION 3"), std::string::npos) << h5dump.output;
  EXPECT_NE(h5dump.output.find("DATASET \"s\""), std::string::npos) << h5dump.output;
}

// The writer's flush is one flush of the whole file after every series has handed over its
// rows: a reader sees every row of every series, whatever the layout, in the root and in
// groups, with rows still in the row cache and chunks written only in part before.
TEST_F(SeriesFileProcesses, OneFileFlushShowsEveryRowOfEverySeries) {
  struct Series {
    const char *name;
    const char *layout; // compression, chunk rows, cache rows
  };
  const Series series[] = {
      {"deflated", "1 4 8"},      // direct chunk writes, deflated
      {"g/plain", "0 4 8"},       // direct chunk writes, no filter
      {"g/h/odd", "1 5 3"},       // a cache of no whole number of chunks: through HDF5
      {"uncached", "1 4 1"},      // every row written at once
  };
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "") << writer->pending();
  for (const char *g : {"group g", "group g/h"})
    ASSERT_NE(writer->call(g), "") << writer->pending();
  for (const Series &s : series)
    ASSERT_NE(writer->call(std::string("series ") + s.name + " 2 " + s.layout), "") << writer->pending();
  int appended = 0;
  auto append = [&](int rows) {
    for (int end = appended + rows; appended < end; ++appended)
      for (const Series &s : series)
        ASSERT_EQ(writer->call("append " + std::string(s.name) + " " + std::to_string(appended) + " " +
                               std::to_string(-appended)),
                  "ok");
  };
  append(3);
  ASSERT_NE(writer->call("swmr"), "") << writer->pending();
  auto reader = peer();
  ASSERT_NE(reader->call("reader " + file, "opened"), "") << reader->pending();

  for (int rows : {6, 1, 13}) {
    SCOPED_TRACE(appended + rows);
    ASSERT_NE(reader->call("request"), "");
    append(rows);
    ASSERT_NE(writer->call("flush"), "");
    ASSERT_NE(reader->waitFor("event refresh"), "") << reader->pending();
    ASSERT_NE(reader->call("refresh"), "");
    const std::string last = std::to_string(appended - 1);
    for (const Series &s : series) {
      EXPECT_EQ(reader->call(std::string("rows ") + s.name, "rows"), "rows " + std::to_string(appended)) << s.name;
      EXPECT_EQ(reader->call(std::string("row ") + s.name + " " + last, "row"), "row " + last + " -" + last)
          << s.name;
      EXPECT_EQ(reader->call(std::string("row ") + s.name + " 0", "row"), "row 0 0") << s.name;
    }
  }
  ASSERT_NE(writer->call("close", "closed"), "");
  ASSERT_NE(reader->call("close", "closed"), "");
}

TEST_F(SeriesFileProcesses, SecondWriterWaitsAndReadersAreAskedToClose) {
  auto writer1 = peer();
  ASSERT_NE(writer1->call("writer " + file, "opened"), "");
  ASSERT_NE(writer1->call("series s 1"), "");
  ASSERT_NE(writer1->call("append s 7"), "");
  ASSERT_NE(writer1->call("swmr"), "");
  auto reader = peer();
  ASSERT_NE(reader->call("reader " + file, "opened"), "");

  auto writer2 = peer();
  writer2->send("writer " + file);
  EXPECT_NE(writer2->waitFor("Chronak: " + file + ": Blocking until other writer has finished."), "")
      << writer2->pending();
  EXPECT_EQ(writer2->waitFor("opened", 500), "");

  ASSERT_NE(writer1->call("close", "closed"), "");
  // (Whether the reader hears of the first writer's end before the second one asks for the
  // file depends on which of the two wakes first.)
  EXPECT_NE(reader->waitFor("event close-request"), "") << reader->pending();
  EXPECT_NE(writer2->waitFor("Blocking until all readers have closed."), "") << writer2->pending();
  EXPECT_EQ(writer2->waitFor("opened", 300), "") << "the reader still has the file";

  // A reader that comes now waits for the new writer's SWMR mode.
  auto lateReader = peer();
  lateReader->send("reader " + file);
  EXPECT_NE(lateReader->waitFor("Blocking until no writer exists or the writer is in SWMR state."), "")
      << lateReader->pending();

  ASSERT_NE(reader->call("close", "closed"), "");
  EXPECT_NE(writer2->waitFor("opened"), "") << writer2->pending();
  EXPECT_EQ(lateReader->waitFor("opened", 300), "");
  ASSERT_NE(writer2->call("series s 1"), "");
  ASSERT_NE(writer2->call("append s 8"), "");
  ASSERT_NE(writer2->call("swmr"), "");
  EXPECT_NE(lateReader->waitFor("opened"), "") << lateReader->pending();
  EXPECT_EQ(lateReader->call("rows s", "rows"), "rows 0") << "the second writer truncated the file";
}

// One file reached by other paths (a link to its folder; a bind mount of the folder, in a mount
// namespace of its own) has one block: a second writer through either waits for the first, and
// a reader through either is served by the first writer's flush.
TEST_F(SeriesFileProcesses, OneFileReachedByAnotherPathHasOneWriter) {
  const std::string mountPoint = dir / "view";
  boost::filesystem::create_directory(mountPoint);
  boost::filesystem::create_directory_symlink(dir.path(), dir / "link");
  const bool mayMount = jorvak_test::run("/usr/bin/unshare", {"-m", "true"}).status == 0;
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "");
  ASSERT_NE(writer->call("series s 1"), "");
  ASSERT_NE(writer->call("append s 7"), "");
  ASSERT_NE(writer->call("swmr"), "");
  struct Way {
    const char *name;
    std::vector<std::string> command;
    std::string path;
  } ways[] = {
      {"a link to the folder", {CHRONAK_TEST_PEER}, dir / "link/run.h5"},
      {"a bind mount of the folder",
       {"/usr/bin/unshare", "-m", "--kill-child", "/bin/sh", "-c",
        "mount --bind '" + dir.path() + "' '" + mountPoint + "' && exec '" CHRONAK_TEST_PEER "'"},
       mountPoint + "/run.h5"},
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(way.name);
    if (way.command.size() > 1 && !mayMount) {
      std::printf("Not tried through %s: this process may not make mount namespaces (unshare -m refused).\n", way.name);
      continue;
    }
    const std::vector<std::string> args(way.command.begin() + 1, way.command.end());
    auto second = std::make_unique<Peer>(way.command.front(), args, env);
    second->send("writer " + way.path);
    EXPECT_NE(second->waitFor("Blocking until other writer has finished.", 10000), "") << second->pending();
    EXPECT_EQ(second->waitFor("opened", 500), "") << "two writers of one file";
    // A reader's request reaches the writer, whose flush it sees.
    auto reader = std::make_unique<Peer>(way.command.front(), args, env);
    ASSERT_NE(reader->call("reader " + way.path, "opened", 10000), "") << reader->pending();
    ASSERT_NE(reader->call("request"), "");
    ASSERT_NE(writer->call("flush"), "");
    EXPECT_NE(reader->waitFor("event refresh"), "") << reader->pending();
    ASSERT_NE(reader->call("refresh"), "");
    EXPECT_EQ(reader->call("rows s", "rows"), "rows 1");
    ASSERT_NE(reader->call("close", "closed"), "");
    second.reset();
  }
  ASSERT_NE(writer->call("close", "closed"), "");
}

TEST_F(SeriesFileProcesses, KilledWriterLeavesANewWriterInAtOnce) {
  auto writer1 = peer();
  ASSERT_NE(writer1->call("writer " + file, "opened"), "");
  ASSERT_NE(writer1->call("series s 1"), "");
  ASSERT_NE(writer1->call("swmr"), "");
  writer1->killAndReap();

  // Nobody has run a keep-alive pass since: the dump still shows the dead writer.
  auto dump = shmTool({file});
  EXPECT_NE(dump.output.find("shmUseCount: 1\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("writerState: swmr\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("type=write\n"), std::string::npos) << dump.output;

  // It goes on at once, without a word of waiting for the dead one, in a block made anew (the
  // dead writer's was used by no live File).
  auto writer2 = peer();
  writer2->send("writer " + file);
  EXPECT_NE(writer2->waitFor("opened", 5000), "") << writer2->pending();
  EXPECT_EQ(writer2->pending().find("Blocking until"), std::string::npos) << writer2->pending();
  dump = shmTool({file});
  EXPECT_NE(dump.output.find("shmUseCount: 1\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("writerState: active\n"), std::string::npos) << dump.output;
  ASSERT_NE(writer2->call("close", "closed"), "");
  struct stat st {};
  EXPECT_NE(stat(shmPath().c_str(), &st), 0) << "the block of the dead writer is gone with the last user";
}

// A window's look whether its reader may come in, taken from the block as it is: not while a
// writer has the file before its first row, from its SWMR mode on, and at once when the writer
// was killed before (its role's lock went with it; the open then takes it out).
TEST_F(SeriesFileProcesses, WhetherAReaderMayComeInIsSeenFromTheBlockAsItIs) {
  EXPECT_TRUE(H5::File::mayBeReadableNow(file)) << "no block";
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "");
  ASSERT_NE(writer->call("series s 1"), "");
  EXPECT_FALSE(H5::File::mayBeReadableNow(file)) << "a writer before its first row";
  ASSERT_NE(writer->call("swmr"), "");
  EXPECT_TRUE(H5::File::mayBeReadableNow(file)) << "a writer in SWMR mode";
  // Not while a live holder holds a mutex of the block (a writer stopped inside one of its
  // moments under it): the open would wait for it. A dead holder's lock the open takes.
  {
    using Block = H5::File::SharedMemObject;
    struct Case {
        const char *what;
        std::size_t offset;
        pid_t holder;
        bool readable;
    };
    const std::size_t waiters = offsetof(Block, cond) + sizeof(Block::cond) - sizeof(H5::Internal::RobustMutex);
    const Case cases[] = {
      {"the block's mutex held", offsetof(Block, mutex), ::getpid(), false},
      {"the waiters' mutex held", waiters, ::getpid(), false},
      {"the block's mutex named by a dead holder", offsetof(Block, mutex), jorvak_test::deadProcessId(), true},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      jorvak_test::BlockMutexWord word(shmPath(), c.offset, sizeof(Block));
      ASSERT_TRUE(word.set(0, static_cast<unsigned>(c.holder)));
      EXPECT_EQ(H5::File::mayBeReadableNow(file), c.readable);
      ASSERT_TRUE(word.set(static_cast<unsigned>(c.holder), 0));
    }
  }
  ASSERT_NE(writer->call("close", "closed"), "");
  EXPECT_TRUE(H5::File::mayBeReadableNow(file)) << "a closed writer";

  auto killed = peer();
  ASSERT_NE(killed->call("writer " + file, "opened"), "");
  EXPECT_FALSE(H5::File::mayBeReadableNow(file));
  killed->killAndReap();
  EXPECT_TRUE(H5::File::mayBeReadableNow(file)) << "a writer killed before its first row";
  H5::File reader(file, H5::File::NoWait{});
}

TEST_F(SeriesFileProcesses, KilledReaderIsTakenOutAndTheWaitingWriterGoesOn) {
  auto reader = peer();
  ASSERT_NE(reader->call("reader " + file, "opened"), "") << reader->pending();
  auto other = peer();
  ASSERT_NE(other->call("reader " + file, "opened"), "") << other->pending();
  reader->killAndReap();
  ASSERT_NE(other->waitFor("Found process with too old keep alive timestamp", 5000), "") << other->pending();
  auto dump = shmTool({file});
  EXPECT_NE(dump.output.find("shmUseCount: 1\nmutex: unlocked\nwriterState: none\nactiveReaders: 1\n"),
            std::string::npos)
      << dump.output;

  auto writer = peer();
  writer->send("writer " + file);
  EXPECT_NE(writer->waitFor("Blocking until all readers have closed."), "") << writer->pending();
  EXPECT_NE(other->waitFor("event close-request"), "") << other->pending();
  other->killAndReap(); // the remaining reader crashes instead of closing
  EXPECT_NE(writer->waitFor("Found process with too old keep alive timestamp", 5000), "") << writer->pending();
  EXPECT_NE(writer->waitFor("opened", 5000), "") << writer->pending();
}

TEST_F(SeriesFileProcesses, CrashedWaitingWriterLeavesTheActiveWriterAlone) {
  auto writer1 = peer();
  ASSERT_NE(writer1->call("writer " + file, "opened"), "");
  ASSERT_NE(writer1->call("series s 1"), "");
  ASSERT_NE(writer1->call("swmr"), "");
  auto waiting = peer();
  waiting->send("writer " + file);
  ASSERT_NE(waiting->waitFor("Blocking until other writer has finished."), "") << waiting->pending();
  waiting->killAndReap();
  ASSERT_NE(writer1->waitFor("Found process with too old keep alive timestamp", 5000), "") << writer1->pending();

  auto dump = shmTool({file});
  EXPECT_NE(dump.output.find("writerState: swmr\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("shmUseCount: 1\n"), std::string::npos) << dump.output;
  // A third writer still waits: it must not truncate the file under the first one.
  auto writer3 = peer();
  writer3->send("writer " + file);
  EXPECT_NE(writer3->waitFor("Blocking until other writer has finished."), "") << writer3->pending();
  EXPECT_EQ(writer3->waitFor("opened", 3 * fixAfterMs), "");
  auto reader = peer();
  EXPECT_NE(reader->call("reader " + file, "opened"), "") << reader->pending();
}

TEST_F(SeriesFileProcesses, PausedWriterIsNotTakenForCrashed) {
  auto writer1 = peer();
  ASSERT_NE(writer1->call("writer " + file, "opened"), "");
  ASSERT_NE(writer1->call("series s 1"), "");
  ASSERT_NE(writer1->call("append s 1"), "");
  ASSERT_NE(writer1->call("swmr"), "");
  ASSERT_NE(writer1->call("request"), "");
  ASSERT_NE(writer1->call("flush"), "");
  const auto sizeBefore = boost::filesystem::file_size(file);

  writer1->signal(SIGSTOP);
  auto writer2 = peer();
  writer2->send("writer " + file);
  // Well beyond fixAfter: the stopped writer's time stamp is old, but its process lives.
  EXPECT_EQ(writer2->waitFor("opened", 4 * fixAfterMs), "");
  EXPECT_EQ(writer2->waitFor("Found process with too old keep alive timestamp", 10), "") << writer2->pending();
  EXPECT_EQ(boost::filesystem::file_size(file), sizeBefore) << "the paused writer's file is not truncated";

  writer1->signal(SIGCONT);
  ASSERT_NE(writer1->call("close", "closed"), "");
  EXPECT_NE(writer2->waitFor("opened"), "") << writer2->pending();
}

// Where the first writer runs and what its pid tells the others: its pid names a live process
// that is no writer (pid 1), or a process that is gone; or it runs in a pid namespace of its
// own (its pid there is 1, which outside names init). Only its liveness lock tells the truth.
struct DeceivingWriter {
  const char *name;
  bool ownPidNamespace;
  enum class Pid { own, init, gone } pretended;
};

void PrintTo(const DeceivingWriter &writer, std::ostream *out) { *out << writer.name; }

class DeceivingWriterPid : public SeriesFileProcesses, public ::testing::WithParamInterface<DeceivingWriter> {
protected:
  std::unique_ptr<Peer> firstWriter() {
    std::unique_ptr<Peer> writer;
    if (GetParam().ownPidNamespace)
      writer = std::make_unique<Peer>("unshare", std::vector<std::string>{"--pid", "--fork", "--kill-child",
                                                                          CHRONAK_TEST_PEER},
                                      env);
    else
      writer = peer();
    EXPECT_NE(writer->call("writer " + file, "opened"), "") << writer->pending();
    EXPECT_NE(writer->call("series s 1"), "");
    EXPECT_NE(writer->call("append s 1"), "");
    EXPECT_NE(writer->call("swmr"), "");
    if (GetParam().pretended == DeceivingWriter::Pid::init) {
      EXPECT_NE(writer->call("pretend-pid 1"), "");
    } else if (GetParam().pretended == DeceivingWriter::Pid::gone) {
      EXPECT_NE(writer->call("pretend-pid " + std::to_string(jorvak_test::deadProcessId())), "");
    }
    return writer;
  }

  // The process that runs the peer program itself (the child of unshare in a namespace).
  static pid_t peerProcess(const Peer &writer, bool ownPidNamespace) {
    if (!ownPidNamespace)
      return writer.pid();
    const std::string pid = std::to_string(writer.pid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    pid_t child = -1;
    children >> child;
    return child;
  }
};

TEST_P(DeceivingWriterPid, KilledWriterFreesTheRoleAtOnce) {
  auto writer1 = firstWriter();
  writer1->killAndReap();
  // A pid test would wait for good (init lives) or until fixAfter has passed: here that is
  // far beyond the bound of the wait, so only the liveness lock can let it in.
  auto env2 = env;
  env2["CHRONAK_FIXAFTER"] = "3600000";
  Peer writer2(CHRONAK_TEST_PEER, {}, env2);
  writer2.send("writer " + file);
  EXPECT_NE(writer2.waitFor("opened", 60000), "") << writer2.pending();
  EXPECT_EQ(writer2.pending().find("Blocking until"), std::string::npos) << writer2.pending();
  EXPECT_NE(writer2.call("series s 1"), "") << writer2.pending();
  ASSERT_NE(writer2.call("close", "closed"), "");
}

// A live writer is named as this pid namespace numbers it, whatever pid its entry says.
TEST_P(DeceivingWriterPid, WaitingWriterNamesTheLiveHolder) {
  auto writer1 = firstWriter();
  const pid_t holder = peerProcess(*writer1, GetParam().ownPidNamespace);
  auto writer2 = peer();
  writer2->send("writer " + file);
  EXPECT_NE(writer2->waitFor("Chronak: " + file + ": Blocking until other writer has finished. The process " +
                             std::to_string(holder) + " writes this file; waiting until it has closed it."),
            "")
      << writer2->pending();
  ASSERT_NE(writer1->call("close", "closed"), "");
  EXPECT_NE(writer2->waitFor("opened"), "") << writer2->pending();
}

TEST_P(DeceivingWriterPid, StoppedWriterKeepsTheRole) {
  auto writer1 = firstWriter();
  ASSERT_NE(writer1->call("request"), "");
  ASSERT_NE(writer1->call("flush"), "");
  const auto sizeBefore = boost::filesystem::file_size(file);
  const pid_t stopped = peerProcess(*writer1, GetParam().ownPidNamespace);
  ASSERT_GT(stopped, 0);

  ::kill(stopped, SIGSTOP);
  auto writer2 = peer();
  writer2->send("writer " + file);
  EXPECT_EQ(writer2->waitFor("opened", 6 * fixAfterMs), "");
  EXPECT_EQ(writer2->waitFor("Found process with too old keep alive timestamp", 10), "") << writer2->pending();
  EXPECT_EQ(boost::filesystem::file_size(file), sizeBefore) << "the stopped writer's file is not truncated";

  ::kill(stopped, SIGCONT);
  ASSERT_NE(writer1->call("append s 2"), "") << writer1->pending();
  ASSERT_NE(writer1->call("close", "closed"), "") << writer1->pending();
  EXPECT_NE(writer2->waitFor("opened"), "") << writer2->pending();
}

INSTANTIATE_TEST_SUITE_P(
    SeriesFileProcesses, DeceivingWriterPid,
    ::testing::Values(DeceivingWriter{"PidOfInit", false, DeceivingWriter::Pid::init},
                      DeceivingWriter{"PidOfAGoneProcess", false, DeceivingWriter::Pid::gone},
                      DeceivingWriter{"OwnPidNamespace", true, DeceivingWriter::Pid::own}),
    [](const ::testing::TestParamInfo<DeceivingWriter> &info) { return std::string(info.param.name); });

// A writer killed after its child inherited its descriptors: the child holds the role, and
// is the one named and waited for.
TEST_F(SeriesFileProcesses, WriterWhoseChildHoldsTheRoleNamesTheChild) {
  auto writer1 = peer();
  ASSERT_NE(writer1->call("writer " + file, "opened"), "");
  ASSERT_NE(writer1->call("series s 1"), "");
  ASSERT_NE(writer1->call("swmr"), "");
  const std::string childLine = writer1->call("fork-holder", "child ");
  ASSERT_NE(childLine, "");
  const pid_t child = std::stoi(childLine.substr(6));
  writer1->killAndReap();

  auto writer2 = peer();
  writer2->send("writer " + file);
  EXPECT_NE(writer2->waitFor("Blocking until other writer has finished. The process " + std::to_string(child) +
                             " writes this file;"),
            "")
      << writer2->pending();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_NE(writer2->waitFor("opened"), "") << writer2->pending();
  ASSERT_NE(writer2->call("close", "closed"), "");
}

// Runs killed at any moment, also between giving back their entry and their count: the next
// whole run leaves no block of the file behind.
TEST_F(SeriesFileProcesses, WholeRunLeavesNoBlockWhateverRunsWereKilledBefore) {
  struct stat st {};
  auto deregistered = peer();
  ASSERT_NE(deregistered->call("writer " + file, "opened"), "");
  ASSERT_NE(deregistered->call("die-deregistered", "dying"), "");
  deregistered->killAndReap();
  auto reader = peer();
  ASSERT_NE(reader->call("reader " + file, "opened"), "");
  ASSERT_NE(reader->call("die-deregistered", "dying"), "");
  reader->killAndReap();
  ASSERT_EQ(::stat(shmPath().c_str(), &st), 0) << "the killed runs left their counts";

  std::mt19937 random(126);
  for (int i = 0; i < 12; ++i) {
    auto killed = peer();
    for (const char *command : {"writer ", "series s 1", "append s 1", "swmr", "append s 2", "close"})
      killed->send(std::string(command) + (std::string(command) == "writer " ? file : ""));
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    killed->killAndReap();
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto whole = peer();
    ASSERT_NE(whole->call("writer " + file, "opened", 10000), "") << whole->pending();
    ASSERT_NE(whole->call("series s 1"), "");
    ASSERT_NE(whole->call("append s 1"), "");
    ASSERT_NE(whole->call("swmr"), "");
    ASSERT_NE(whole->call("close", "closed"), "");
    EXPECT_NE(::stat(shmPath().c_str(), &st), 0) << "a block is left after a whole run";
  }
}

// A program that ends without closing its Files (out of memory, where no call into HDF5 is
// safe) gives back what they hold of their blocks: the block goes with its last live user, as
// at a close, and stays with its counts right for another process's File still attached.
TEST_F(SeriesFileProcesses, FilesLeftAtAProgramsEndGiveBackTheirPartOfTheBlockOnly) {
  struct Case {
    const char *name;
    const char *leaving;  // the File of the program that ends: "writer" or "reader"
    const char *stayer;   // another process's File on the same file, or none
    const char *dumpLeft; // what the block shows after the leave
  };
  const Case cases[] = {
      {"a writer alone", "writer", nullptr, nullptr},
      {"a writer with a reader attached", "writer", "reader", "shmUseCount: 1\nmutex: unlocked\nwriterState: none\nactiveReaders: 1\n"},
      {"a reader of a writer that stays", "reader", "writer", "shmUseCount: 1\nmutex: unlocked\nwriterState: swmr\nactiveReaders: 0\n"},
  };
  struct stat st {};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Peer> writer = peer(), reader;
    ASSERT_NE(writer->call("writer " + file, "opened"), "");
    ASSERT_NE(writer->call("series s 1"), "");
    ASSERT_NE(writer->call("append s 1"), "");
    ASSERT_NE(writer->call("swmr"), "");
    if (c.stayer || std::string(c.leaving) == "reader") {
      reader = peer();
      ASSERT_NE(reader->call("reader " + file, "opened"), "");
    }
    Peer &leaving = std::string(c.leaving) == "writer" ? *writer : *reader;
    ASSERT_NE(leaving.call("leave-and-exit", "left"), "") << leaving.pending();
    EXPECT_EQ(leaving.finish().status, 0);
    if (!c.stayer) {
      EXPECT_NE(::stat(shmPath().c_str(), &st), 0) << "the block of a File no other process uses is left";
      continue;
    }
    ASSERT_EQ(::stat(shmPath().c_str(), &st), 0) << "the block of a File still attached was removed";
    const std::string dump = shmTool({file}).output;
    EXPECT_NE(dump.find(c.dumpLeft), std::string::npos) << dump;
    const std::string stayersEntry = std::string(" type=") + (std::string(c.stayer) == "writer" ? "write" : "read") + "\n";
    EXPECT_EQ(dump.find("processes: "), dump.rfind("processes: ")) << "the leaving File's entry stays: " << dump;
    EXPECT_NE(dump.find(stayersEntry), std::string::npos) << dump;
    Peer &stayer = std::string(c.stayer) == "writer" ? *writer : *reader;
    ASSERT_NE(stayer.call("close", "closed"), "") << stayer.pending();
    EXPECT_NE(::stat(shmPath().c_str(), &st), 0) << "the block outlives its last user";
  }
}

// A writer that waits for another one ends its wait on an interrupt, with a message, and
// leaves the other one's role alone.
TEST_F(SeriesFileProcesses, InterruptEndsTheWaitForAnotherWriter) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    auto writer1 = peer();
    ASSERT_NE(writer1->call("writer " + file, "opened"), "");
    ASSERT_NE(writer1->call("series s 1"), "");
    ASSERT_NE(writer1->call("swmr"), "");
    auto waiting = peer();
    ASSERT_NE(waiting->call("interruptible"), "");
    waiting->send("writer " + file);
    ASSERT_NE(waiting->waitFor("Blocking until other writer has finished."), "") << waiting->pending();
    waiting->signal(sig);
    EXPECT_NE(waiting->waitFor(": Waiting for the file " + file + " was interrupted by the user's request.", 2000),
              "")
        << waiting->pending();
    auto dump = shmTool({file});
    EXPECT_NE(dump.output.find("writerState: swmr\n"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("shmUseCount: 1\n"), std::string::npos) << dump.output;
    ASSERT_NE(writer1->call("close", "closed"), "");
  }
}

// Any program of the user may open a block and set the lock word of its mutex to itself, never
// letting go. A run's writer or a reader that comes then waits, says for whom and what to do,
// and ends on an interrupt (the handlers of a run); a word that names a living process that does
// not have the block open, and one whose holder has ended without letting go, name no holder:
// the lock can never be had and the wait ends saying so; once the word is free again, the File
// that waited meanwhile goes on.
TEST_F(SeriesFileProcesses, MutexHeldByAnotherProcessIsWaitedForSaidAndInterruptible) {
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "");
  ASSERT_NE(writer->call("series s 1"), "");
  ASSERT_NE(writer->call("swmr"), "");
  const std::string block = shmPath();
  jorvak_test::ChildProcess holder(jorvak_test::keepsBlockOpen(block));
  jorvak_test::ChildProcess stranger([] {
    for (;;)
      pause();
    return 0;
  });
  const auto holderPid = static_cast<unsigned>(holder.pid());
  jorvak_test::BlockMutexWord word(shmPath(), offsetof(H5::File::SharedMemObject, mutex), sizeof(H5::File::SharedMemObject));
  ASSERT_TRUE(word.set(0, holderPid));
  const std::string named = "the process " + std::to_string(holderPid) + " (";

  for (const char *role : {"reader", "writer"})
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(role) + " ended by signal " + std::to_string(sig));
      auto waiting = peer();
      ASSERT_NE(waiting->call("interruptible"), "");
      waiting->send(std::string(role) + " " + file);
      const std::string told = waiting->waitFor("Waiting for a mutex of its shared-memory block", 10000);
      EXPECT_NE(told.find(named), std::string::npos) << told << waiting->pending();
      EXPECT_NE(told.find("(chronak-shm remove " + file + ")"), std::string::npos) << told;
      waiting->signal(sig);
      const std::string ended = waiting->waitFor("error ", 10000, true);
      EXPECT_NE(ended.find(": Waiting for the file " + file + " was interrupted by the user's request (a mutex of its "
                           "shared-memory block is held by " + named),
                std::string::npos)
          << ended << waiting->pending();
    }

  // A living process that does not use the block holds none of its mutexes.
  const auto strangerPid = static_cast<unsigned>(stranger.pid());
  const std::string noHolder = " as its holder, which no process that has the block open runs";
  ASSERT_TRUE(word.set(holderPid, strangerPid));
  {
    auto refused = peer();
    const std::string ended = refused->call("reader " + file, "error ", 10000);
    EXPECT_NE(ended.find("names the thread " + std::to_string(strangerPid) + noHolder), std::string::npos)
        << ended << refused->pending();
    EXPECT_EQ(ended.find("the process " + std::to_string(strangerPid)), std::string::npos) << ended;
  }
  ASSERT_TRUE(word.set(strangerPid, holderPid));

  // The holder ends without letting go (the kernel frees only what a process locked itself).
  auto waiting = peer();
  waiting->send("reader " + file);
  ASSERT_NE(waiting->waitFor("Waiting for a mutex of its shared-memory block", 10000), "") << waiting->pending();
  holder.killAndReap();
  const std::string ended = waiting->waitFor("error ", 10000, true);
  EXPECT_NE(ended.find("The file " + file + " cannot be used: a mutex of its shared-memory block cannot be locked: it "
                       "names the thread " + std::to_string(holderPid) + noHolder),
            std::string::npos)
      << ended << waiting->pending();
  EXPECT_NE(ended.find("chronak-shm remove " + file), std::string::npos) << ended;

  // Free again: the writer, whose keep-alive waited all the while, closes whole.
  ASSERT_TRUE(word.set(holderPid, 0));
  EXPECT_NE(writer->call("close", "closed", 10000), "") << writer->pending();
}

// The lock word of a mutex holds its holder's number in the holder's own pid namespace. A holder
// in a namespace of its own (numbered 1 there, which is another process here) is named by this
// namespace's number, as the process that has the block open; it is waited for, never taken for
// gone, and the wait ends on an interrupt. A waiter in a namespace of its own, which sees nobody
// outside, names nobody and asks nobody to remove the block the holder uses.
TEST_F(SeriesFileProcesses, MutexHolderOfAnotherPidNamespaceIsNeverNamedByAnotherNumber) {
  if (!mayMakePidNamespaces())
    GTEST_SKIP() << "this process may not make pid namespaces (unshare -p refused)";
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "");
  ASSERT_NE(writer->call("series s 1"), "");
  ASSERT_NE(writer->call("swmr"), "");
  for (bool holderInNamespace : {true, false}) {
    SCOPED_TRACE(holderInNamespace ? "holder in a pid namespace of its own" : "waiter in a pid namespace of its own");
    auto holder = holderInNamespace ? peerInPidNamespace() : peer();
    ASSERT_NE(holder->call("reader " + file, "opened", 10000), "") << holder->pending();
    ASSERT_NE(holder->call("hold-mutex", "holding"), "") << holder->pending();
    auto waiting = holderInNamespace ? peer() : peerInPidNamespace();
    ASSERT_NE(waiting->call("interruptible"), "");
    waiting->send("reader " + file);
    const std::string told = waiting->waitFor("Waiting for a mutex of its shared-memory block", 10000);
    ASSERT_NE(told, "") << waiting->pending();
    EXPECT_EQ(told.find("cannot be used"), std::string::npos) << told;
    if (holderInNamespace) {
      const pid_t peerPid = peerPidOf(*holder);
      ASSERT_GT(peerPid, 0);
      EXPECT_NE(told.find("which the process " + std::to_string(peerPid) + " (chronak_test_pe), which runs in another "
                          "pid namespace (where it is numbered 1) has held"),
                std::string::npos)
          << told;
      EXPECT_NE(told.find("If that process hangs, end it"), std::string::npos) << told;
    } else {
      EXPECT_NE(told.find("a process that is not to be seen from here"), std::string::npos) << told;
      EXPECT_EQ(told.find("the process " + std::to_string(holder->pid())), std::string::npos) << told;
      EXPECT_EQ(told.find("remove the block"), std::string::npos) << told;
    }
    // Still waiting, not refused, a while after a holder could be taken for gone.
    EXPECT_EQ(waiting->waitFor("error ", 1000), "") << waiting->pending();
    if (holderInNamespace)
      waiting->signal(SIGINT);
    else
      ASSERT_EQ(::kill(peerPidOf(*waiting), SIGINT), 0);
    const std::string ended = waiting->waitFor("error ", 10000, true);
    EXPECT_NE(ended.find("was interrupted by the user's request"), std::string::npos) << ended << waiting->pending();
    EXPECT_EQ(ended.find("the process 1 "), std::string::npos) << ended;
    holder->killAndReap();
  }
}

// The hidden lock file beside the data file, locked by another program that never lets go: a
// File that comes waits for it as for the block's mutex, names the holder (where it can be seen
// by this namespace's numbers) and ends on an interrupt.
TEST_F(SeriesFileProcesses, LockFileHeldByAnotherProcessIsWaitedForSaidAndInterruptible) {
  const std::string lockFile = dir / ".run.h5.lock";
  jorvak_test::ChildProcess holder(
      [&] {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0)
          return 1;
        std::printf("locked\n");
        std::fflush(stdout);
        for (;;)
          pause();
        return 0;
      },
      jorvak_test::ChildProcess::Errors::merge);
  ASSERT_EQ(holder.waitFor("locked", 10000), "locked");
  // A waiter in a pid namespace of its own, whose /proc is this one's, names nobody by a number
  // that is not of its namespace.
  if (mayMakePidNamespaces()) {
    auto waiting = peerInPidNamespace();
    ASSERT_NE(waiting->call("interruptible"), "");
    waiting->send("reader " + file);
    const std::string told = waiting->waitFor("Waiting for its lock file " + lockFile, 10000);
    EXPECT_NE(told.find("a process that is not to be seen from here"), std::string::npos) << told << waiting->pending();
    EXPECT_EQ(told.find("the process " + std::to_string(holder.pid())), std::string::npos) << told;
    ASSERT_EQ(::kill(peerPidOf(*waiting), SIGINT), 0);
    EXPECT_NE(waiting->waitFor("error ", 10000, true), "") << waiting->pending();
  }
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    auto waiting = peer();
    ASSERT_NE(waiting->call("interruptible"), "");
    waiting->send("reader " + file);
    const std::string told = waiting->waitFor("Waiting for its lock file " + lockFile, 10000);
    EXPECT_NE(told.find("which the process " + std::to_string(holder.pid()) + " ("), std::string::npos)
        << told << waiting->pending();
    waiting->signal(sig);
    const std::string ended = waiting->waitFor("error ", 10000, true);
    EXPECT_NE(ended.find("was interrupted by the user's request (its lock file " + lockFile + " is held by the process " +
                         std::to_string(holder.pid())),
              std::string::npos)
        << ended << waiting->pending();
  }
}

TEST_F(SeriesFileProcesses, ProcessDyingWithTheMutexHeldFreezesNobody) {
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "");
  ASSERT_NE(writer->call("series s 1"), "");
  ASSERT_NE(writer->call("swmr"), "");
  auto reader = peer();
  ASSERT_NE(reader->call("reader " + file, "opened"), "");
  // The reader dies holding the mutex, in the middle of a change of the counts.
  ASSERT_NE(reader->call("die-holding-mutex 7", "dying"), "");
  reader->killAndReap();

  ASSERT_NE(writer->call("flush", "ok", 3000), "") << writer->pending();
  EXPECT_NE(writer->waitFor("A process died while it held the shared-memory mutex", 3000), "") << writer->pending();
  EXPECT_NE(writer->waitFor("Found process with too old keep alive timestamp", 5000), "") << writer->pending();
  auto dump = shmTool({file});
  EXPECT_NE(dump.output.find("mutex: unlocked\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("activeReaders: 0\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("shmUseCount: 1\n"), std::string::npos) << dump.output;

  // The file is usable: a new reader gets in and reads.
  auto reader2 = peer();
  EXPECT_NE(reader2->call("reader " + file, "opened"), "") << reader2->pending();
  EXPECT_EQ(reader2->call("rows s", "rows"), "rows 0");
}

// A writer before its first row has its block and no data file yet: the tool finds the block
// all the same.
TEST_F(SeriesFileProcesses, ShmToolDumpsAndRemovesLiveAndStaleBlocks) {
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "");
  ASSERT_FALSE(boost::filesystem::exists(file)) << "a writer makes no empty data file";
  auto dump = shmTool({"--dump", file});
  EXPECT_EQ(dump.status, 0);
  const std::string head = "Dump of the shared memory associated with a Chronak HDF5 file.\n"
                           "This dump prints the shared memory WITHOUT locking the memory.\n"
                           "filename: " + file + "\nshared memory name: " + H5::File::blockNameOf(file) +
                           "\nshmUseCount: 1\nmutex: unlocked\nwriterState: active\nactiveReaders: 0\n"
                           "processes: UUID=";
  EXPECT_EQ(dump.output.substr(0, head.size()), head) << dump.output;

  // Removal of a live block: the name goes, the running writer goes on, a new File starts a
  // fresh block.
  const std::string other = dir / "other.h5";
  jorvak_test::writeFile(other, "");
  auto removal = shmTool({"--remove", file, dir / "missing.h5", other});
  EXPECT_EQ(removal.status, 1) << "one file could not be handled";
  auto removedLines = [](const std::string &name) {
    return "Remove shared memory for Chronak HDF5 file.\nfilename: " + name +
           "\nshared memory name: " + H5::File::createShmName(name) + "\n";
  };
  const std::string removed = "Remove shared memory for Chronak HDF5 file.\nfilename: " + file +
                              "\nshared memory name: " + H5::File::blockNameOf(file) + "\n";
  EXPECT_EQ(removal.output.substr(0, removed.size()), removed) << removal.output;
  EXPECT_NE(removal.output.find("chronak-shm: " + dir / "missing.h5" + ": "), std::string::npos) << removal.output;
  EXPECT_EQ(removal.output.substr(removal.output.size() - removedLines(other).size()), removedLines(other))
      << "the third file is processed";
  struct stat st {};
  EXPECT_NE(stat(shmPath().c_str(), &st), 0);
  // Neither data file nor block: as for any missing file.
  dump = shmTool({file});
  EXPECT_EQ(dump.status, 1) << dump.output;
  EXPECT_EQ(dump.output.rfind("chronak-shm: " + file + ": ", 0), 0u) << dump.output;

  ASSERT_NE(writer->call("series s 1"), "");
  ASSERT_NE(writer->call("swmr"), "");
  dump = shmTool({file});
  EXPECT_EQ(dump.output, "The Chronak HDF5 file of the following name does not have an associated shared memory.\n"
                         "filename: " + file + "\n");
  auto reader = peer();
  ASSERT_NE(reader->call("reader " + file, "opened"), "") << "a fresh block without writer";
  dump = shmTool({file});
  EXPECT_NE(dump.output.find("shmUseCount: 1\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("writerState: none\n"), std::string::npos) << dump.output;

  // A stale block: its last user was killed; dump shows it, removal takes it away.
  reader->killAndReap();
  dump = shmTool({file});
  EXPECT_NE(dump.output.find("activeReaders: 1\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("type=read\n"), std::string::npos) << dump.output;
  removal = shmTool({"--remove", file});
  EXPECT_EQ(removal.output, removedLines(file));
  EXPECT_NE(stat(shmPath().c_str(), &st), 0);
}

} // namespace

namespace {

TEST_F(SeriesFileProcesses, BadFixAfterVariableIsReportedAndIgnored) {
  env["CHRONAK_FIXAFTER"] = "3s";
  auto writer = peer();
  ASSERT_NE(writer->call("writer " + file, "opened"), "") << writer->pending();
  EXPECT_NE(writer->waitFor("The environment variable CHRONAK_FIXAFTER='3s' is no integer (milliseconds); it is "
                            "ignored.",
                            3000),
            "")
      << writer->pending();
  ASSERT_NE(writer->call("series s 1"), "") << writer->pending();
  ASSERT_NE(writer->call("close", "closed"), "");
}

// Reports go to standard output; usage errors and files that cannot be handled go to
// standard error and make the exit status 1, after the other files were handled.
TEST_F(SeriesFileProcesses, ShmToolCommandLine) {
  std::ofstream(file).put('x');
  const std::string missing = dir / "missing.h5";
  const std::string missingName = "At least one positional option filename is required, see -h.\n";
  const std::string exclusive = "The options --dump and --remove are mutally exclusive, see -h.\n";
  const std::string noShm = "The Chronak HDF5 file of the following name does not have an associated shared "
                            "memory.\nfilename: " + file + "\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out; // "help": the help text
    std::string err; // the beginning of standard error
  } cases[] = {
      {{}, 1, "", missingName},
      {{"--dump"}, 1, "", missingName},
      {{"-h", "--dump", "--remove", file}, 0, "help", ""},
      {{"--dump", "--remove", file}, 1, "", exclusive},
      {{file, file}, 0, noShm + noShm, ""},
      {{"--filename", file}, 0, noShm, ""},
      {{"--bogus", file}, 1, "", "unrecognised option '--bogus'\n"},
      {{missing, file}, 1, noShm, "chronak-shm: " + missing + ": "},
      {{"--remove", missing}, 1, "", "chronak-shm: " + missing + ": "},
  };
  for (const auto &c : cases) {
    std::vector<std::string> toOut{"-c", "\"$0\" \"$@\" 2>/dev/null", CHRONAK_SHM_TOOL},
        toErr{"-c", "\"$0\" \"$@\" 2>&1 >/dev/null", CHRONAK_SHM_TOOL};
    toOut.insert(toOut.end(), c.args.begin(), c.args.end());
    toErr.insert(toErr.end(), c.args.begin(), c.args.end());
    auto out = jorvak_test::run("/bin/sh", toOut, env), err = jorvak_test::run("/bin/sh", toErr, env);
    SCOPED_TRACE(out.output + err.output);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(err.output.substr(0, c.err.size()), c.err);
    EXPECT_EQ(err.output.empty(), c.err.empty());
    if (c.out == "help") {
      EXPECT_EQ(out.output.rfind("Apply action to the shared memory associated with a Chronak HDF5 file.\n"
                                 "Required positional option:\n"
                                 "  filename              The filename of the HDF5 file (can be given more than "
                                 "ones)\nOptions:\n  -h [ --help ]         Produce this help message\n",
                                 0),
                0u);
      EXPECT_NE(out.output.find("!!!The shared memory is \n                        removed EVEN if"), std::string::npos);
    } else
      EXPECT_EQ(out.output, c.out);
  }
}

} // namespace
