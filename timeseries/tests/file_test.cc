// The series file within one process: roles, bad input, closing, the keep-alive and listener
// threads and what they do with failures.
#include "timeseries/file.h"
#include "filereplacement/replacement_temporary.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <sstream>
#include <memory>
#include <iterator>
#include <regex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/time.h>
#include <ctime>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/uuid/uuid_io.hpp>
#include "timeseries/tests/h5data_test_util.h"
#include "timeseries/vector_serie.h"
#include "testsupport/child_process.h"
#include "timeseries/tests/message_capture.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/settings_file.h"

namespace {

using chronak_test::MessageCapture;
using jorvak_test::TestDirectory;
using talvix::Atom;
namespace fs = boost::filesystem;

template <class F> std::string errorOf(F &&f) {
  try {
    f();
  } catch (const std::exception &ex) {
    return ex.what();
  }
  return "no error";
}

// Waits until the condition holds, for what the library's threads do on their own time (the
// keep-alive passes). Not bounded by time: a test that hangs is ended by the test driver.
void until(const std::function<bool()> &condition) {
  while (!condition())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Notices from the callbacks of the library's threads to the test, through a pipe: post()
// in the callback, wait() in the test blocks until the next one (not bounded by time either).
class Notices {
public:
  Notices() {
    if (pipe2(fds, O_CLOEXEC) != 0)
      throw std::system_error(errno, std::generic_category(), "pipe");
  }
  ~Notices() {
    close(fds[0]);
    close(fds[1]);
  }
  Notices(const Notices &) = delete;
  Notices &operator=(const Notices &) = delete;
  void post() {
    const char c = 1;
    const ssize_t written = write(fds[1], &c, 1);
    static_cast<void>(written);
  }
  void wait() {
    char c;
    while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
    }
  }

private:
  int fds[2];
};

class SeriesFile : public ::testing::Test {
protected:
  TestDirectory dir;
  std::string path = dir / "f.h5";
  void SetUp() override { chronak_test::writeSettings(dir.path(), "[keepAlive]\nfixAfter=500\npingFrequency=50\n"); }
};

TEST_F(SeriesFile, WriterWhereNothingCanBeWritten) {
  const std::string missing = dir / "no/such/dir/f.h5";
  EXPECT_EQ(errorOf([&] { H5::File f(missing, H5::File::write); }),
            "In element " + missing + ": The file " + missing + " is not writeable");
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(SeriesFile, ReaderOfAMissingDirectoryWorksWithoutBlock) {
  MessageCapture warn(Atom::Warn);
  const std::string missing = dir / "no/f.h5";
  H5::File reader(missing, H5::File::read);
  EXPECT_EQ(reader.getSharedMemory(), nullptr);
  EXPECT_NO_THROW(reader.requestFlush());
  EXPECT_THROW(reader.openChildObject<H5::Group>("g"), H5::Exception);
  EXPECT_NE(warn.get().find(missing), std::string::npos) << warn.get();
}

// A reader of a file that is no HDF5 file (yet) takes part in the protocol; opening anything
// in it names the file, says why, and passes HDF5's account on.
TEST_F(SeriesFile, ReaderOfBadFilesTakesPartAndFailsOnAccess) {
  { // a good file of which the truncated case keeps the first half
    H5::File writer(dir / "good.h5", H5::File::write);
    writer.createChildObject<H5::Group>("g")();
  }
  std::string good;
  {
    std::ifstream in(dir / "good.h5", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char *what;
    std::string content; // "" : the file does not exist
  } cases[] = {{"not HDF5", "this is no HDF5 file\n"}, {"missing", ""}, {"truncated", good.substr(0, good.size() / 2)}};
  for (const auto &c : cases) {
    MessageCapture warn(Atom::Warn);
    const std::string file = dir / (std::string(c.what) + ".h5");
    if (!c.content.empty())
      std::ofstream(file, std::ios::binary) << c.content;
    {
      H5::File reader(file, H5::File::read);
      ASSERT_NE(reader.getSharedMemory(), nullptr) << c.what;
      EXPECT_EQ(reader.getSharedMemory()->activeReaders, 1u) << c.what;
      EXPECT_EQ(reader.getID(), -1) << c.what;
      const std::string reason = "The file " + file +
                                 " cannot be opened as HDF5 file for reading (missing, unreadable, empty, truncated or "
                                 "not an HDF5 file).";
      h5test::expectH5Error([&] { reader.openChildObject<H5::Group>("g"); }, file + "/g", reason, "H5Fopen()");
      h5test::expectH5Error([&] { reader.openChildObject(std::string("g"), nullptr, nullptr); }, file + "/g", reason,
                            "H5Fopen()");
      h5test::expectH5Error([&] { reader.getChildObjectNames(); }, file, reason, "H5Fopen()");
    }
    EXPECT_TRUE(fs::exists(file)) << c.what;
    EXPECT_NE(warn.get().find("Chronak: " + file + ": The file cannot be opened as HDF5 file"), std::string::npos)
        << warn.get();
    EXPECT_EQ(warn.get().find("destructor"), std::string::npos) << warn.get();
  }
}

TEST_F(SeriesFile, KeepAliveRenewsTheTimeStampAndWritesMissingSettings) {
  fs::remove(dir / ".config/jorvak-suite/chronak.ini");
  H5::File writer(path, H5::File::write);
  auto *entry = &writer.getSharedMemory()->processes[0];
  ASSERT_EQ(entry->UUID, writer.getProcessUUID());
  EXPECT_EQ(entry->pid, getpid());
  const auto first = entry->lastAliveTime;
  const fs::path settings = dir / ".config/jorvak-suite/chronak.ini";
  until([&] { return fs::exists(settings); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream in(settings.string());
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "[keepAlive]\nfixAfter=3000\npingFrequency=1000\n");
  // With the period now in the file (1 s), the next pass renews the stamp.
  until([&] {
    H5::Internal::ScopedLock lock(writer.getSharedMemory()->mutex, &writer, "test");
    return entry->lastAliveTime > first;
  });
}

TEST_F(SeriesFile, RoleErrors) {
  H5::File writer(path, H5::File::write);
  writer.enableSWMR();
  H5::File reader(path, H5::File::read);
  struct Case {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[&] { writer.refresh(); }, "refresh() can only be called for reading files"},
      {[&] { reader.flushIfRequested(); }, "flushIfRequested() can only be called for writing files"},
      {[&] { reader.enableSWMR(); }, "enableSWMR() can only be called for writing files"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(errorOf(c.call), "In element " + path + ": " + c.message);
}

TEST_F(SeriesFile, TwoFilesOfOneProcessAndTheFlushHandshake) {
  auto writer = std::make_unique<H5::File>(path, H5::File::write);
  writer->createChildObject<H5::Group>("g")();
  writer->enableSWMR();
  std::atomic<int> refreshes{0}, closeRequests{0};
  Notices refreshed;
  H5::File reader(
      path, H5::File::read, [&] { ++closeRequests; },
      [&] {
        ++refreshes;
        refreshed.post();
      });
  auto *block = reader.getSharedMemory();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->shmUseCount, 2u);
  ASSERT_EQ(block->processesSize, 2u);
  EXPECT_EQ(block->processes[0].type, H5::File::write);
  EXPECT_EQ(block->processes[1].type, H5::File::read);
  EXPECT_EQ(block->processes[0].UUID, writer->getProcessUUID());
  EXPECT_EQ(block->processes[1].UUID, reader.getProcessUUID());
  EXPECT_NE(writer->getProcessUUID(), reader.getProcessUUID());
  EXPECT_NE(reader.openChildObject<H5::Group>("g"), nullptr);

  writer->flushIfRequested();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(refreshes, 0) << "no request, no callback";
  reader.requestFlush();
  EXPECT_TRUE(block->flushRequest);
  writer->flushIfRequested();
  EXPECT_FALSE(block->flushRequest);
  refreshed.wait();
  EXPECT_EQ(refreshes, 1);
  reader.refresh();

  // A request that must not wait asks nothing while another holds the block's mutex (a writer
  // stopped inside it holds it for as long as it is stopped), and asks once it is free.
  {
    std::promise<void> held, letGo;
    std::thread holder([&] {
      block->mutex.lock();
      held.set_value();
      letGo.get_future().wait();
      block->mutex.unlock();
    });
    held.get_future().wait();
    EXPECT_FALSE(reader.requestFlush(H5::File::NoWait{}));
    EXPECT_FALSE(block->flushRequest);
    letGo.set_value();
    holder.join();
  }
  EXPECT_TRUE(reader.requestFlush(H5::File::NoWait{}));
  EXPECT_TRUE(block->flushRequest);
  writer->flushIfRequested();
  refreshed.wait();
  EXPECT_EQ(refreshes, 2);

  writer.reset(); // the writer's end is told too
  refreshed.wait();
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(block->writerState, H5::File::none);
  EXPECT_EQ(closeRequests, 0);
}

// A reader that closes a tree of many data sets a node a step (a window between its events):
// each step leaves fewer objects open, all are closed at the end, and the file's close after
// them finds nothing left open.
TEST_F(SeriesFile, ReaderClosesItsTreeInSteps) {
  {
    H5::File writer(path, H5::File::write);
    for (int i = 0; i < 3; ++i)
      writer.createChildObject<H5::Group>("g" + std::to_string(i))()->createChildObject<H5::VectorSerie<double>>(
        "data")(2);
  }
  H5::File reader(path, H5::File::read);
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(reader.openChildObject<H5::Group>("g" + std::to_string(i))->openChildObject<H5::VectorSerie<double>>("data"),
              nullptr);
  const auto open = [&] { return H5Fget_obj_count(reader.getID(), H5F_OBJ_DATASET | H5F_OBJ_GROUP); };
  ASSERT_EQ(open(), 6);
  const std::vector<std::function<void()>> steps = reader.closeSteps();
  ASSERT_EQ(steps.size(), 6u) << "one step a node";
  ssize_t before = open();
  for (const auto &step : steps) {
    step();
    EXPECT_LT(open(), before);
    before = open();
  }
  EXPECT_EQ(open(), 0);
  EXPECT_NO_THROW(reader.close());
}

// A dataset that HDF5 refuses to flush (it holds a dataspace id) until it is closed. It
// flushes itself as it hands over its rows, so that the file's flush meets the refusal.
class UnflushableDataset : public H5::Dataset {
public:
  UnflushableDataset(H5::GroupBase *parent_, const std::string &name_) : H5::Dataset(parent_, name_) {
    id.reset(H5Screate(H5S_SCALAR), &H5Sclose);
  }
  void writeCached() override { flush(); }
  void close() override {
    H5::Dataset::close();
    id.reset();
  }
};

// A flush that fails is the writer's error, and the request stays standing: no reader is
// told that rows are visible which are not. The next flush serves it.
TEST_F(SeriesFile, FailedFlushLeavesTheRequestStanding) {
  H5::File writer(path, H5::File::write);
  auto *d = writer.createChildObject<UnflushableDataset>("d")();
  writer.requestFlush();
  h5test::expectH5Error([&] { writer.flushIfRequested(); }, d->getPath(), "Flushing the dataset failed.");
  EXPECT_TRUE(writer.getSharedMemory()->flushRequest);
  d->close();
  writer.flushIfRequested();
  EXPECT_FALSE(writer.getSharedMemory()->flushRequest);
}

TEST_F(SeriesFile, CloseRefusesWhileObjectsAreOpenOutsideTheTree) {
  H5::File writer(path, H5::File::write);
  writer.createChildObject<H5::Group>("g")();
  hid_t outside = H5Gopen2(writer.getID(), "g", H5P_DEFAULT);
  EXPECT_EQ(errorOf([&] { writer.close(); }), "In element " + path +
                                                   ": Internal error: Can not close file since 1 elements are still "
                                                   "open:\ntype=2 name=/g\n");
  EXPECT_NE(writer.getID(), -1) << "the file stays open";
  H5Gclose(outside);
  writer.close();
  EXPECT_EQ(writer.getID(), -1);
  writer.close();
}

TEST_F(SeriesFile, EnableSWMRRefusedWhileAnAttributeIsOpen) {
  H5::File writer(path, H5::File::write);
  {
    H5::ScopedHID space(H5Screate(H5S_SCALAR), &H5Sclose);
    H5::ScopedHID attr(H5Acreate2(writer.getID(), "a", H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT), &H5Aclose);
    EXPECT_EQ(errorOf([&] { writer.enableSWMR(); })
                  .rfind("In element " + path + ": Switching the file " + path +
                             " to SWMR writing failed (an attribute still open, or the file cannot be written).",
                         0),
              0u);
    EXPECT_EQ(writer.getSharedMemory()->writerState, H5::File::active);
  }
  writer.enableSWMR();
  EXPECT_EQ(writer.getSharedMemory()->writerState, H5::File::swmr);
}

TEST_F(SeriesFile, LastFileRemovesTheBlockAndTheLockFileStays) {
  {
    H5::File writer(path, H5::File::write);
    EXPECT_TRUE(fs::exists("/dev/shm/" + H5::File::blockNameOf(path)));
    writer.enableSWMR();
    H5::File reader(path, H5::File::read);
  }
  EXPECT_FALSE(fs::exists("/dev/shm/" + H5::File::createShmName(path)));
  EXPECT_TRUE(fs::exists(dir / ".f.h5.lock"));
  EXPECT_EQ(fs::file_size(dir / ".f.h5.lock"), 0u);
  H5::File again(path, H5::File::write);
  EXPECT_EQ(again.getSharedMemory()->shmUseCount, 1u);
}

// A folder whose encoded path is longer than a name may be: the block takes a name that fits,
// which the dump and the removal find as well.
TEST_F(SeriesFile, FolderTooLongForABlockNameStillMeetsItsReaders) {
  const fs::path deep = fs::path(dir.path()) / std::string(60, '-') / std::string(60, '+');
  fs::create_directories(deep);
  const std::string file = (deep / "f.h5").string();
  {
    H5::File writer(file, H5::File::write);
    writer.enableSWMR();
    H5::File reader(file, H5::File::read);
    const std::string name = H5::File::blockNameOf(file);
    EXPECT_LE(name.size(), 255u) << name;
    std::stringstream dump;
    H5::File::dumpSharedMemory(file, dump);
    EXPECT_NE(dump.str().find("shared memory name: " + name + "\nshmUseCount: 2\n"), std::string::npos) << dump.str();
    std::stringstream removal;
    H5::File::removeSharedMemory(file, removal);
    EXPECT_FALSE(fs::exists("/dev/shm/" + name));
  }
}

// A lock file that is no regular file is refused for what it is, with the remedy, by writers
// and readers alike.
TEST_F(SeriesFile, LockFileThatIsNoRegularFileIsRefused) {
  const std::string lockFile = dir / ".f.h5.lock";
  struct Case {
    const char *kind, *remedy;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a folder", "rm -r ", [&] { fs::create_directory(lockFile); }},
      {"a symbolic link", "rm ", [&] { fs::create_symlink(dir / "elsewhere", lockFile); }},
      {"a named pipe", "rm ", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove_all(lockFile);
    c.make();
    for (auto access : {H5::File::write, H5::File::read}) {
      const std::string error = errorOf([&] { H5::File f(path, access); });
      EXPECT_EQ(error.rfind("In element " + path + ": The lock file " + lockFile + " of " + path + " is " + c.kind +
                                " (of the user ",
                            0),
                0u)
          << error;
      EXPECT_NE(error.find("), not a regular file: the file's writers and readers cannot lock it. Remove it (" +
                           std::string(c.remedy) + lockFile + "), or write the file in another folder."),
                std::string::npos)
          << error;
    }
    EXPECT_FALSE(fs::exists(dir / "elsewhere")) << "nothing made where a link points";
  }
}

TEST_F(SeriesFile, ClosingRemovesExactlyTheOwnEntry) {
  auto writer = std::make_unique<H5::File>(path, H5::File::write);
  writer->enableSWMR();
  auto r1 = std::make_unique<H5::File>(path, H5::File::read);
  auto r2 = std::make_unique<H5::File>(path, H5::File::read);
  auto *block = writer->getSharedMemory();
  auto uuidW = writer->getProcessUUID(), uuid2 = r2->getProcessUUID();
  r1.reset();
  ASSERT_EQ(block->processesSize, 2u);
  EXPECT_EQ(block->processes[0].UUID, uuidW);
  EXPECT_EQ(block->processes[1].UUID, uuid2);
  EXPECT_EQ(block->activeReaders, 1u);
  EXPECT_EQ(block->shmUseCount, 2u);
}

// A registry full of live Files refuses one more, and so does one whose count is more than
// it has room for (no File wrote that: its bytes were written over), each naming what is
// wrong; the refused File gives everything back.
TEST_F(SeriesFile, FullOrDamagedRegistryFailsTheConstructionAndGivesEverythingBack) {
  H5::File writer(path, H5::File::write);
  writer.enableSWMR();
  auto *block = writer.getSharedMemory();
  const auto realCount = block->processesSize;
  const std::string blockName = "/dev/shm/" + H5::File::blockNameOf(path);
  struct Case {
    std::uint64_t count;
    std::string refusal;
  };
  for (const Case &c :
       {Case{H5::Internal::maxProcesses, "Too many processes are accessing the file " + path +
                                             ": its shared-memory block lists 101 attached Files, all it has room "
                                             "for. Close one of its readers or writers, then open it again."},
        Case{0x5a5a5a5a5a5a5a5aull, "The shared-memory block " + blockName + " of " + path +
                                        " is damaged: its registry counts 6510615555426900570 attached Files, where "
                                        "it has room for 101. Remove the block once the runs and readers of the file "
                                        "have ended (chronak-shm remove " + path + "), then run again."}}) {
    SCOPED_TRACE(c.count);
    {
      H5::Internal::ScopedLock lock(block->mutex, &writer, "test");
      for (auto i = realCount; i < H5::Internal::maxProcesses; ++i) {
        block->processes[i] = block->processes[0];
        // Another UUID with the writer's first eight bytes: its liveness byte is the writer's,
        // held, so the writer's keep-alive pass between here and the reader finds it alive.
        block->processes[i].UUID.data[15] ^= static_cast<unsigned char>(i + 1);
        block->processes[i].pid = static_cast<std::int32_t>(getpid());
      }
      block->processesSize = c.count;
    }
    EXPECT_EQ(errorOf([&] { H5::File reader(path, H5::File::read); }), "In element " + path + ": " + c.refusal);
    EXPECT_EQ(block->processesSize, c.count);
    EXPECT_EQ(block->shmUseCount, 1u);
    EXPECT_EQ(block->activeReaders, 0u);
    EXPECT_EQ(block->writerState, H5::File::swmr);
    H5::Internal::ScopedLock lock(block->mutex, &writer, "test");
    block->processesSize = realCount;
  }
}

// The new file is made beside the old one and takes its name when its structure is written:
// an old file that this process still holds open (which HDF5 could not truncate) keeps its
// content for that holder, and the name shows the new file from then on.
TEST_F(SeriesFile, NewFileReplacesTheOldOneWhenItsStructureIsWritten) {
  {
    H5::File first(path, H5::File::write);
    first.createChildObject<H5::VectorSerie<double>>("old")(1);
  }
  hid_t held = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  ASSERT_GE(held, 0);
  auto linkExists = [](hid_t f, const char *name) { return H5Lexists(f, name, H5P_DEFAULT) > 0; };
  {
    H5::File writer(path, H5::File::write);
    EXPECT_EQ(writer.getSharedMemory()->writerState, H5::File::active);
    EXPECT_EQ(writer.getSharedMemory()->shmUseCount, 1u);
    writer.createChildObject<H5::VectorSerie<double>>("new")(1);
    // Not yet published: the name is the old file's; the new one is a hidden file beside it.
    hid_t old = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(old, 0);
    EXPECT_TRUE(linkExists(old, "old"));
    H5Fclose(old);
    std::size_t hidden = 0;
    for (const auto &e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".f.h5.part", 0) == 0)
        ++hidden;
    EXPECT_EQ(hidden, 1u);
    writer.enableSWMR();
    for (const auto &e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().rfind(".f.h5.part", 0), std::string::npos) << e.path();
  }
  EXPECT_TRUE(linkExists(held, "old"));
  H5Fclose(held);
  hid_t now = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  ASSERT_GE(now, 0);
  EXPECT_TRUE(linkExists(now, "new"));
  EXPECT_FALSE(linkExists(now, "old"));
  H5Fclose(now);
}

// A writer that waits before its first row keeps its new file young: a sweep that cannot see
// its lock (another view of the folder) leaves it.
TEST_F(SeriesFile, WriterBeforeItsFirstRowKeepsItsNewFileYoung) {
  H5::File writer(path, H5::File::write);
  std::string temporary;
  for (const auto &e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(".f.h5.part", 0) == 0)
      temporary = e.path().string();
  ASSERT_NE(temporary, "");
  const time_t then = ::time(nullptr) - 3600;
  const struct timeval times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimes(temporary.c_str(), times), 0);
  bool young = false;
  for (int i = 0; i < 200 && !young; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    young = fs::last_write_time(temporary) > ::time(nullptr) - JorvakFileReplacement::liveWriterRefreshSeconds;
  }
  EXPECT_TRUE(young) << "the keep-alive did not refresh " << temporary;
}

// A writer killed while it makes its new file (its series created, not yet switched to SWMR
// writing): the old file is still there, byte for byte, and opens; the next writer leaves
// nothing of the killed one beside it.
TEST_F(SeriesFile, WriterKilledWhileItMakesTheFileLeavesTheOldOne) {
  {
    H5::File first(path, H5::File::write);
    auto *s = first.createChildObject<H5::VectorSerie<double>>("old")(2);
    first.enableSWMR();
    for (int r = 0; r < 5; ++r)
      s->append({1.0 * r, 2.0 * r});
  }
  auto bytes = [this] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string before = bytes();
  jorvak_test::ChildProcess child([this] {
    H5::File writer(path, H5::File::write);
    for (int k = 0; k < 20; ++k)
      writer.createChildObject<H5::VectorSerie<double>>("s" + std::to_string(k))(3)->setColumnLabel({"a", "b", "c"});
    writer.flush();
    std::cout << "made" << std::endl;
    pause();
    return 0;
  });
  ASSERT_EQ(child.waitFor("made", 30000), "made");
  child.signal(SIGKILL);
  child.finish();
  // The killed writer could not give back the file's shared-memory block.
  std::ostringstream report;
  H5::File::removeSharedMemory(path, report);
  EXPECT_TRUE(bytes() == before);
  hid_t old = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  ASSERT_GE(old, 0);
  EXPECT_GT(H5Lexists(old, "old", H5P_DEFAULT), 0);
  EXPECT_EQ(H5Lexists(old, "s0", H5P_DEFAULT), 0);
  H5Fclose(old);

  // The next writer of the file removes the temporary the killed one left beside it.
  {
    H5::File next(path, H5::File::write);
    next.createChildObject<H5::VectorSerie<double>>("next")(1)->append({1.0});
    next.enableSWMR();
  }
  std::vector<std::string> beside;
  for (const auto &e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().find("f.h5") != std::string::npos)
      beside.push_back(e.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{".f.h5.lock", "f.h5"}));
}

// The working folder of the process for a scope (a host that runs each instance in its own
// folder changes it between the creation of a file and its publication).
class InFolder {
public:
  explicit InFolder(const std::string &folder) : old(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(old); }
  InFolder(const InFolder &) = delete;
  InFolder &operator=(const InFolder &) = delete;

private:
  fs::path old;
};

// A file created under a relative name is published in the folder it was created in, whether
// it is published by the switch to SWMR writing or by the close, and its lock file is found
// again there when it is let go.
TEST_F(SeriesFile, FileCreatedUnderARelativeNameIsPublishedWhereItWasCreated) {
  for (const bool swmr : {true, false}) {
    SCOPED_TRACE(swmr ? "published by enableSWMR" : "published by close");
    const std::string created = dir / (swmr ? "created-swmr" : "created-close");
    const std::string elsewhere = dir / (swmr ? "elsewhere-swmr" : "elsewhere-close");
    fs::create_directory(created);
    fs::create_directory(elsewhere);
    MessageCapture warn(Atom::Warn);
    {
      std::unique_ptr<H5::File> writer;
      {
        InFolder in(created);
        writer = std::make_unique<H5::File>("r.h5", H5::File::write);
        writer->createChildObject<H5::VectorSerie<double>>("s")(1)->append({1.0});
      }
      InFolder in(elsewhere);
      if (swmr)
        writer->enableSWMR();
      writer.reset();
      EXPECT_FALSE(fs::exists("r.h5"));
    }
    EXPECT_EQ(warn.get(), "");
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(created))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".r.h5.lock", "r.h5"}));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    hid_t published = H5Fopen((created + "/r.h5").c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(published, 0);
    EXPECT_GT(H5Lexists(published, "s", H5P_DEFAULT), 0);
    H5Fclose(published);
  }
}

// A rename that fails names the temporary and the data file, and leaves no temporary.
TEST_F(SeriesFile, FailedPublicationNamesBothFiles) {
  H5::File writer(path, H5::File::write);
  writer.createChildObject<H5::VectorSerie<double>>("s")(1);
  // A folder with content in the data file's place: no file can be renamed onto it.
  fs::remove(path);
  fs::create_directory(path);
  jorvak_test::writeFile(dir / "f.h5/keep", "x");
  const std::string error = errorOf([&] { writer.enableSWMR(); });
  EXPECT_TRUE(std::regex_match(error, std::regex("In element " + path + ": Renaming the new file " + dir.path() +
                                                 "/\\.f\\.h5\\.[^ ]+ to " + path + " failed: .+\\.")))
      << error;
  for (const auto &e : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(e.path().filename().string().find(".f.h5.") == std::string::npos ||
                e.path().filename() == ".f.h5.lock")
        << e.path();
}

TEST_F(SeriesFile, FileWhoseEntryWasTakenOutDoesNotUndoItsCountsTwice) {
  H5::File writer(path, H5::File::write);
  writer.enableSWMR();
  auto *block = writer.getSharedMemory();
  {
    H5::File reader(path, H5::File::read);
    // Another File's keep-alive took the reader for crashed: entry removed, counts undone.
    H5::Internal::ScopedLock lock(block->mutex, &writer, "test");
    ASSERT_EQ(block->processes[1].UUID, reader.getProcessUUID());
    block->removeProcess(1);
    --block->activeReaders;
    --block->shmUseCount;
  }
  EXPECT_EQ(block->activeReaders, 0u);
  EXPECT_EQ(block->shmUseCount, 1u);
  EXPECT_EQ(block->processesSize, 1u);
}

TEST_F(SeriesFile, CallbackThatThrowsDoesNotEndTheListener) {
  MessageCapture warn(Atom::Warn);
  H5::File writer(path, H5::File::write);
  writer.enableSWMR();
  std::atomic<int> calls{0};
  Notices called;
  {
    H5::File reader(path, H5::File::read, {}, [&] {
      ++calls;
      called.post();
      throw std::runtime_error("callback failed");
    });
    for (int round = 1; round <= 2; ++round) {
      reader.requestFlush();
      writer.flushIfRequested();
      called.wait();
      EXPECT_EQ(calls, round);
    }
  }
  EXPECT_NE(warn.get().find("Chronak: " + path + ": Exception in a callback of the reader: callback failed"),
            std::string::npos)
      << warn.get();
}

// A damaged settings file, a missing HOME: the keep-alive thread falls back to the
// defaults, says so once, and the File works.
TEST_F(SeriesFile, KeepAliveSurvivesBadSettings) {
  struct Case {
    const char *what;
    std::function<void()> prepare;
    std::string warning;
  } cases[] = {
      {"torn settings file", [&] { chronak_test::writeSettings(dir.path(), "[keepAlive\nfixAfter"); },
       "Cannot read keepAlive/fixAfter ("},
      {"no HOME", [&] { unsetenv("HOME"); }, "Cannot read keepAlive/fixAfter (The environment variable HOME is not set"},
  };
  for (const auto &c : cases) {
    MessageCapture warn(Atom::Warn);
    c.prepare();
    {
      H5::File writer(path, H5::File::write);
      until([&] { return warn.get().find(c.warning) != std::string::npos; });
      writer.enableSWMR();
      H5::File reader(path, H5::File::read);
      EXPECT_EQ(reader.getSharedMemory()->activeReaders, 1u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300)); // several passes
    }
    setenv("HOME", dir.path().c_str(), 1);
    // Once per keep-alive thread (two Files), not at every pass.
    const std::string text = warn.get();
    int count = 0;
    for (auto pos = text.find(c.warning); pos != std::string::npos; pos = text.find(c.warning, pos + 1))
      ++count;
    EXPECT_LE(count, 2) << c.what << "\n" << text;
  }
  std::ifstream settings(dir / ".config/jorvak-suite/chronak.ini");
  std::string content((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "[keepAlive\nfixAfter") << "a damaged file is left as it is";
}

TEST_F(SeriesFile, DumpReportsAHeldMutexWithoutWaitingForIt) {
  H5::File writer(path, H5::File::write);
  std::stringstream out;
  {
    H5::Internal::ScopedLock lock(writer.getSharedMemory()->mutex, &writer, "held");
    H5::File::dumpSharedMemory(path, out);
  }
  const std::string held = out.str();
  EXPECT_NE(held.find("mutex: locked\n"), std::string::npos) << held;
  // The writer's keep-alive thread takes the mutex now and then for a moment: a dump may
  // catch it there, so look again until one sees it free.
  std::string text;
  do {
    std::stringstream again;
    H5::File::dumpSharedMemory(path, again);
    text = again.str();
  } while (text.find("mutex: locked\n") != std::string::npos);
  EXPECT_NE(text.find("mutex: unlocked\n"), std::string::npos) << text;
}

// The threads of the library leave the signals that programs handle to the program's own
// threads.
TEST_F(SeriesFile, BackgroundThreadsBlockTheProgramsSignals) {
  auto blockedInt = [](const fs::path &status) {
    std::ifstream in(status.string());
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("SigBlk:", 0) == 0) {
        unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGINT - 1) & 1) && (mask >> (SIGTERM - 1) & 1) && (mask >> (SIGCHLD - 1) & 1);
      }
    return false;
  };
  auto countBlocking = [&] {
    int n = 0;
    for (const auto &task : fs::directory_iterator("/proc/self/task"))
      n += blockedInt(task.path() / "status");
    return n;
  };
  const int before = countBlocking();
  H5::File writer(path, H5::File::write);
  writer.enableSWMR();
  H5::File reader(path, H5::File::read);
  EXPECT_EQ(countBlocking() - before, 3) << "two keep-alive threads and one listener";
  EXPECT_FALSE(blockedInt("/proc/thread-self/status")) << "the caller's mask is restored";
}

TEST_F(SeriesFile, DebugTraceWhenChronakDebugIsSet) {
  MessageCapture debug(Atom::Debug, false);
  {
    H5::File quiet(path, H5::File::write);
  }
  EXPECT_EQ(debug.get(), "");
  setenv("CHRONAK_DEBUG", "", 1);
  {
    H5::File traced(path, H5::File::write);
    traced.enableSWMR();
    H5::File reader(path, H5::File::read);
  }
  unsetenv("CHRONAK_DEBUG");
  const std::string text = debug.get();
  std::regex first("^Chronak: " + path + ": Process UUID = [0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\n");
  EXPECT_TRUE(std::regex_search(text, first)) << text.substr(0, 200);
  // Lines of several threads never mix: each one is whole.
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.rfind("Chronak: ", 0), 0u) << line;
  }
  EXPECT_GT(count, 20);
  for (const char *expected :
       {": Mutex locked: openWriter", ": Set writerState=active and notify", ": Create HDF5 file",
        ": Set writerState=swmr and notify", ": Increment activeReaders and notify", ": Thread started",
        ": Decrement activeReaders, set thread exit flag and notify", ": Shared memory is no longer used, remove it",
        ": Unlock mutex: stillAlivePing"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

} // namespace
