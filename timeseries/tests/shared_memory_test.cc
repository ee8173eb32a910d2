/*
 * Exercises the shared-memory block that goes with an H5::File: how its name is derived from the
 * file's location, how a dead process is recognised, and how the block's mutex and condition
 * variable behave under contention. The naming tests need only files on disk, while the locking
 * tests open a file and reach the block through getSharedMemory(). Waiters and holders are threads
 * of this process, and a separate child process serves for the process states. Several checks
 * depend on timing, so the order of locking, notifying and joining matters.
 */
#include "timeseries/shared_memory.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sys/wait.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "timeseries/file.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/message_capture.h"
#include "timeseries/tests/settings_file.h"

namespace {

using jorvak_test::TestDirectory;
namespace fs = boost::filesystem;

TEST(ShmName, NamesTheFileByItsFoldersDeviceAndInode) {
  TestDirectory scratch("cx");
  const fs::path dir(scratch.path());
  struct stat folder {};
  ASSERT_EQ(::stat(dir.c_str(), &folder), 0);
  // 64 bytes suffice: 11 characters of text, two numbers of at most 16 hex digits and two
  // underscores make 45, plus the terminator.
  char expectedPrefix[64];
  std::snprintf(expectedPrefix, sizeof expectedPrefix, "chronakShm_%llx_%llx_",
                static_cast<unsigned long long>(folder.st_dev), static_cast<unsigned long long>(folder.st_ino));
  const std::string prefix = expectedPrefix;
  EXPECT_EQ(H5::File::blockNamePrefixOf(dir), prefix);
  // Letters and digits stay, and any other byte here becomes its decimal code between underscores:
  // the space in "run 1.h5" gives _32_ and the dot _46_. The underscore is itself encoded, as
  // _95_, so a literal one cannot pass for an escape. Encoding goes by byte, not by character,
  // hence two codes for the two UTF-8 bytes of the third name.
  struct Case {
    const char *file;
    std::string expected;
  } cases[] = {
      {"run 1.h5", "run_32_1_46_h5"},
      {"a_b-c.h5", "a_95_b_45_c_46_h5"},
      {"\xc3\xa9.h5", "_195__169__46_h5"},
  };
  for (const auto &c : cases) {
    std::ofstream((dir / c.file).string()).put('x');
    EXPECT_EQ(H5::File::createShmName(dir / c.file), prefix + c.expected) << c.file;
  }
  // A relative name, a link to the file and a link to its folder meet in the same block.
  fs::create_symlink(dir / "run 1.h5", dir / "link.h5");
  EXPECT_EQ(H5::File::createShmName(dir / "link.h5"), prefix + "run_32_1_46_h5");
  fs::create_directory(dir / "other");
  fs::create_directory_symlink(dir, dir / "other" / "back");
  EXPECT_EQ(H5::File::createShmName(dir / "other" / "back" / "run 1.h5"), prefix + "run_32_1_46_h5");
  // Here only the folder can be resolved through the link, since the file itself does not exist;
  // the name must still equal the one the file would get later.
  EXPECT_EQ(H5::File::blockNameOf(dir / "other" / "back" / "new.h5"), prefix + "new_46_h5") << "a file not made yet";
  const fs::path cwd = fs::current_path();
  // The working directory belongs to the whole process, so it is restored below before the folder
  // is deleted; later tests would otherwise run in a removed directory.
  fs::current_path(dir);
  EXPECT_EQ(H5::File::createShmName("run 1.h5"), prefix + "run_32_1_46_h5");
  // Shortening the path as mere text would drop "sub/.." and find the existing file. The exception
  // shows that the path is resolved on disk.
  EXPECT_THROW(H5::File::createShmName("./sub/../run 1.h5"), fs::filesystem_error) << "sub does not exist";
  fs::current_path(cwd);
  fs::remove_all(dir);
  EXPECT_THROW(H5::File::createShmName(dir / "run 1.h5"), fs::filesystem_error);
  EXPECT_THROW(H5::File::blockNamePrefixOf(dir), fs::filesystem_error);
}

// A name is a file name of at most 255 bytes: a longer encoding gives way to a fixed-length
// digest of it, the same for the same file, another for another.
TEST(ShmName, PathTooLongForANameTakesAFixedLengthDigest) {
  TestDirectory scratch("cx");
  const fs::path dir(fs::canonical(scratch.path()));
  const std::string prefix = H5::File::blockNamePrefixOf(dir);
  // Keeps the unsigned subtraction below from wrapping round and leaves at least 6 characters for
  // the file name.
  ASSERT_LT(prefix.size(), 250u);
  // Fills the block name to exactly 255 bytes: a prefix of 45 leaves 210 letters, which encode as
  // themselves. One more letter makes 256 and forces the digest, while the file's own name stays
  // short enough to create.
  const std::string longest(255 - prefix.size(), 'a');
  for (const std::string &name : {longest, longest + "b", longest + "c"})
    std::ofstream((dir / name).string()).put('x');
  EXPECT_EQ(H5::File::createShmName(dir / longest), prefix + longest) << "255 bytes are kept as they are";
  const std::string first = H5::File::createShmName(dir / (longest + "b"));
  // The whole name has to match, so this also fixes its length at 48 characters and shows that the
  // folder's prefix is not put in front of the digest.
  EXPECT_TRUE(std::regex_match(first, std::regex("chronakShm_sha1_[0-9a-f]{32}"))) << first;
  EXPECT_EQ(H5::File::blockNameOf(dir / (longest + "b")), first);
  EXPECT_NE(H5::File::createShmName(dir / (longest + "c")), first);
}

TEST(ProcessGone, AliveStoppedZombieAndGone) {
  EXPECT_FALSE(H5::Internal::processGone(getpid()));
  EXPECT_FALSE(H5::Internal::processGone(0)) << "an unknown process is never taken as gone";
  jorvak_test::ChildProcess child([] {
    pause();
    return 0;
  });
  // No wait is needed after this signal: whether the child is still running or already stopped,
  // the answer must be false.
  child.signal(SIGSTOP);
  EXPECT_FALSE(H5::Internal::processGone(child.pid())) << "stopped";
  child.signal(SIGKILL);
  // Not reaped, it becomes a zombie (state Z) once the kernel has delivered the signal.
  const auto state = [&] {
    std::ifstream stat("/proc/" + std::to_string(child.pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field of the stat line is the command name in parentheses, which may itself hold
    // spaces or a closing parenthesis. Searching from the end finds its true close; the state
    // letter follows after one space, as in "12 (a) b) Z 1".
    const auto paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
  };
  while (state() != 'Z')
    usleep(1000);
  EXPECT_TRUE(H5::Internal::processGone(child.pid())) << "zombie";
  child.killAndReap();
  EXPECT_TRUE(H5::Internal::processGone(child.pid())) << "reaped";
}

// Opens a file, and with it the block, in a fresh directory. The settings are written before the
// file is constructed, and `file` is declared after `dir` so that it is destroyed while its
// directory still exists.
class Condition : public ::testing::Test {
protected:
  TestDirectory dir;
  std::unique_ptr<H5::File> file;
  void SetUp() override {
    chronak_test::writeSettings(dir.path(), "[keepAlive]\nfixAfter=3000\npingFrequency=1000\n");
    file = std::make_unique<H5::File>(dir / "f.h5", H5::File::write);
  }
  H5::File::SharedMemObject &block() { return *file->getSharedMemory(); }
};

TEST_F(Condition, PredicateHoldingOnEntryReturnsAtOnce) {
  H5::Internal::ScopedLock lock(block().mutex, file.get(), "test");
  block().cond.wait(lock.getLock(), [] { return true; });
  // wait() hands the lock back still held, and a predicate that is true at the start leaves no
  // entry in the waiter table.
  EXPECT_TRUE(lock.getLock().owns());
  EXPECT_EQ(block().cond.getWaiterCount(), 0u);
}

TEST_F(Condition, NotifyReleasesWaitersAndTheTableHasRoomFor110) {
  std::atomic<bool> go{false};
  std::atomic<int> done{0};
  std::vector<std::thread> waiters;
  for (std::size_t i = 0; i < H5::Internal::maxWaiters; ++i)
    waiters.emplace_back([&] {
      H5::Internal::ScopedLock lock(block().mutex, file.get(), "waiter");
      // All the waiters can get here although they share one mutex, because wait() gives it up
      // while waiting.
      block().cond.wait(lock.getLock(), [&] { return go.load(); });
      ++done;
    });
  // The deadline turns a waiter that never registers into a failed assertion instead of an endless
  // loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (block().cond.getWaiterCount() < H5::Internal::maxWaiters && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(block().cond.getWaiterCount(), H5::Internal::maxWaiters);

  {
    H5::Internal::ScopedLock lock(block().mutex, file.get(), "one too many");
    try {
      // The table is full, so this wait must throw rather than block; its predicate could never
      // end it. The lock has to survive the exception, as the notification below is sent under it.
      block().cond.wait(lock.getLock(), [] { return false; });
      FAIL();
    } catch (const std::runtime_error &ex) {
      EXPECT_STREQ(ex.what(), "Too many threads are waiting in ConditionVariable.");
    }
    EXPECT_TRUE(lock.getLock().owns());
    // A notification without a change: every waiter re-checks and waits again.
    block().cond.notifyAll();
  }
  // Gives woken waiters time to run their predicate; `go` is still false, so none may get past the
  // wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(done, 0);

  auto start = std::chrono::steady_clock::now();
  {
    H5::Internal::ScopedLock lock(block().mutex, file.get(), "change");
    // Changed under the mutex, so that no waiter can test the old value and then fall asleep after
    // the notification has gone by.
    go = true;
    block().cond.notifyAll();
  }
  for (auto &t : waiters)
    t.join();
  EXPECT_EQ(done, int(H5::Internal::maxWaiters));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// A holder of the block's mutex that lets go within a moment is waited for without a word; one
// that holds it past a second is named, with what to do, and the wait goes on until it lets
// go or an interrupt ends it. The holder here is another thread of this process.
TEST(BlockMutexWait, ALongHoldIsToldAndAnInterruptEndsIt) {
  enum class End { letGoAtOnce, letGoOnceTold, interruptOnceTold };
  struct Case {
    const char *what;
    End end;
  };
  TestDirectory dir;
  chronak_test::writeSettings(dir.path(), "[keepAlive]\npingFrequency=100000\n");
  for (const Case &c : {Case{"let go at once", End::letGoAtOnce}, Case{"let go once told", End::letGoOnceTold},
                        Case{"interrupted once told", End::interruptOnceTold}}) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so that a warning from an earlier one is not found again.
    chronak_test::MessageCapture warnings(talvix::Atom::Warn);
    H5::File file(dir / "f.h5", H5::File::write);
    H5::File::SharedMemObject &block = *file.getSharedMemory();
    std::atomic<bool> held{false};
    std::atomic<pid_t> holderThread{0};
    std::thread holder([&] {
      H5::Internal::ScopedLock lock(block.mutex, &file, "holder");
      // Stored before `held` is set, so the main thread, which waits for `held`, reads a valid
      // thread id afterwards.
      holderThread = static_cast<pid_t>(::gettid());
      held = true;
      if (c.end == End::letGoAtOnce) {
        // 200 ms is well below the second after which a wait is reported.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return;
      }
      // Until the wait is told (or long past when it should have been).
      for (int k = 0; k < 1000 && warnings.get().find("Waiting for") == std::string::npos; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (c.end == End::interruptOnceTold) {
        H5::File::interruptWaits();
        // Holding on for longer means that the waiter can end only through the interrupt, not by
        // getting the mutex.
        std::this_thread::sleep_for(std::chrono::seconds(2)); // held beyond the wait's end
      }
    });
    // Makes sure the holder has the mutex first; otherwise the main thread could lock it without
    // any wait.
    while (!held)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string error;
    try {
      // If the lock is obtained, it is released at once at the end of the try block; if the wait
      // is interrupted, the constructor throws and `error` keeps the text.
      H5::Internal::ScopedLock lock(block.mutex, &file, "waiter");
    } catch (const H5::Exception &ex) {
      error = ex.what();
    }
    holder.join();
    // Comes after the join, since the holder is the one that calls interruptWaits(); resuming
    // earlier could be undone by it, and the interruption would reach the waits of later cases.
    H5::File::resumeWaits();
    // Stops at the opening parenthesis, so the details that follow in the message are left
    // unchecked.
    const std::string holderInWords =
        "the thread " + std::to_string(holderThread) + " of the process " + std::to_string(::getpid()) + " (";
    const std::string told = warnings.get();
    if (c.end == End::letGoAtOnce) {
      EXPECT_EQ(told.find("Waiting for"), std::string::npos) << told;
    } else {
      EXPECT_NE(told.find(": Waiting for a mutex of its shared-memory block, which " + holderInWords), std::string::npos)
          << told;
      EXPECT_NE(told.find("chronak-shm remove " + file.getFilename()), std::string::npos) << told;
    }
    if (c.end == End::interruptOnceTold)
      EXPECT_NE(error.find("Waiting for the file " + file.getFilename() + " was interrupted by the user's request (a "
                           "mutex of its shared-memory block is held by " + holderInWords),
                std::string::npos)
          << error;
    else
      EXPECT_EQ(error, "") << "the lock is taken once the holder lets go";
  }
}

} // namespace
