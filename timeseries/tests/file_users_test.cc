// The series file's shared memory between users: a block is used only where it carries its
// mark and belongs to the data file's user or to a user who may write the file (in a folder
// that others may write: this user, the file's owner or root), a block whose mutex cannot be
// locked is refused, and a lock file in a shared folder keeps no user out. "Another user" is nobody, reached through
// setpriv from a test run as root (skipped otherwise); every party is a process of its own.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sstream>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include "timeseries/file.h"
#include "xmlhelper/xml_file_lock.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/settings_file.h"

namespace {

using Peer = jorvak_test::ChildProcess;
namespace fs = boost::filesystem;

constexpr uid_t nobody = 65534;
constexpr const char *setpriv = "/usr/bin/setpriv";

class SeriesFileUsers : public ::testing::Test {
protected:
  jorvak_test::TestDirectory dir{"series-users-"};
  std::string shared = dir / "shared";
  std::string sticky = dir / "sticky";
  std::string nobodyHome = dir / "nobody";

  void SetUp() override {
    if (::geteuid() != 0 || ::access(setpriv, X_OK) != 0)
      GTEST_SKIP() << "needs root and setpriv to act as another user";
    // The test folder is passable for nobody; "shared" is a folder every user may write.
    ::chmod(dir.path().c_str(), 0755);
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    fs::create_directory(sticky);
    ::chmod(sticky.c_str(), 01777);
    fs::create_directory(nobodyHome);
    ASSERT_EQ(::chown(nobodyHome.c_str(), nobody, nobody), 0);
    for (const std::string &home : {dir.path(), nobodyHome})
      chronak_test::writeSettings(home, "[keepAlive]\npingFrequency=100\n");
    ASSERT_EQ(::chown((nobodyHome + "/.config/jorvak-suite").c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown((nobodyHome + "/.config/jorvak-suite/chronak.ini").c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown((nobodyHome + "/.config").c_str(), nobody, nobody), 0);
  }

  void TearDown() override {
    for (const std::string &file : files)
      boost::interprocess::shared_memory_object::remove(H5::File::blockNameOf(file).c_str());
  }

  // The data files a test uses (their blocks go at its end).
  std::vector<std::string> files;
  std::string dataFile(const std::string &folder, const std::string &name) {
    files.push_back(folder + "/" + name);
    return files.back();
  }

  std::unique_ptr<Peer> asRoot() {
    return std::make_unique<Peer>(CHRONAK_TEST_PEER, std::vector<std::string>{},
                                  jorvak_test::Environment{{"HOME", dir.path()}});
  }
  std::unique_ptr<Peer> asNobody() {
    return std::make_unique<Peer>(
        setpriv, std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups", CHRONAK_TEST_PEER},
        jorvak_test::Environment{{"HOME", nobodyHome}});
  }

  // A block of zeros made by `user` under the block name of `file` (a planted one).
  void plantBlock(const std::string &file, uid_t user) {
    const std::string path = "/dev/shm/" + H5::File::blockNameOf(file);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, sizeof(H5::File::SharedMemObject)), 0);
    ASSERT_EQ(::fchown(fd, user, user), 0);
    ::close(fd);
  }

  // Writes `bytes` at `offset` into the block of `file`.
  static void scribble(const std::string &file, off_t offset, const std::vector<unsigned char> &bytes) {
    const std::string path = "/dev/shm/" + H5::File::blockNameOf(file);
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  static std::vector<unsigned char> bytesOf(const std::string &file, off_t offset, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    const int fd = ::open(("/dev/shm/" + H5::File::blockNameOf(file)).c_str(), O_RDONLY);
    EXPECT_EQ(::pread(fd, bytes.data(), size, offset), static_cast<ssize_t>(size));
    ::close(fd);
    return bytes;
  }
};

// Bytes at which the C library's lock of a mutex, once it believes them, ends the process by
// an assertion: garbage, but for a kind word of a robust priority-inheriting mutex and a lock
// word that names a thread that does not exist.
std::vector<unsigned char> garbageMutex() {
  std::vector<unsigned char> bytes(40);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(0x5a ^ (i * 37));
  const int deadThread = jorvak_test::deadProcessId();
  const int robustInheritingShared = 16 | 32 | 128;
  std::memcpy(&bytes[0], &deadThread, sizeof deadThread);   // the lock word
  std::memcpy(&bytes[16], &robustInheritingShared, sizeof(int)); // the kind word
  return bytes;
}

// The answers of a run of one row, a line each (the run stops at the first error); the
// library's own lines between them are left out.
std::string runOf(Peer &peer, const std::string &file) {
  std::string said;
  for (const auto &[command, answer] : std::vector<std::pair<std::string, std::string>>{
           {"writer " + file, "opened"}, {"series s 1", "ok"}, {"append s 1", "ok"}, {"swmr", "ok"}, {"close", "closed"}}) {
    peer.send(command);
    std::string line;
    do
      line = peer.nextLine(10000);
    while (!line.empty() && line.rfind(answer, 0) != 0 && line.rfind("error", 0) != 0);
    said += (line.empty() ? command + ": no answer" : line) + "\n";
    if (line.rfind(answer, 0) != 0)
      break;
  }
  return said;
}

const std::string wholeRun = "opened\nok\nok\nok\nclosed\n";

TEST_F(SeriesFileUsers, BlockOfAnotherUserIsUsedOnlyWhereThatUserMayWriteTheFile) {
  struct Case {
    const char *what;
    mode_t fileMode;  // of the data file, owned by root
    bool refused;
  };
  for (const Case &c : {Case{"nobody may not write the file", 0644, true},
                        Case{"nobody may write the file (a block of a user of it)", 0666, false}}) {
    SCOPED_TRACE(c.what);
    const std::string file = dataFile(dir.path(), std::string("run") + (c.refused ? "1" : "2") + ".h5");
    auto first = asRoot();
    ASSERT_EQ(runOf(*first, file), wholeRun);
    ::chmod(file.c_str(), c.fileMode);
    const auto before = jorvak_test::readFile(file);
    plantBlock(file, nobody);

    auto run = asRoot();
    const std::string said = runOf(*run, file);
    const std::string block = "/dev/shm/" + H5::File::blockNameOf(file);
    if (c.refused) {
      EXPECT_NE(said.find("error"), std::string::npos) << said;
      EXPECT_NE(said.find("The shared-memory block " + block + " of " + file + " belongs to the user nobody (uid 65534)"),
                std::string::npos)
          << said;
      EXPECT_NE(said.find("chronak-shm remove " + file), std::string::npos) << said;
      EXPECT_EQ(jorvak_test::readFile(file), before) << "the refused run leaves the file";
      struct stat st {};
      ASSERT_EQ(::stat(block.c_str(), &st), 0) << "the planted block is left to its owner";
      EXPECT_EQ(st.st_uid, nobody);
    } else {
      EXPECT_EQ(said, wholeRun);
      EXPECT_FALSE(fs::exists(block)) << "the block, abandoned, was made anew and is gone after the run";
    }
  }
}

// A block of this user that lacks the suite's mark: made anew while nobody uses it, refused
// while something holds it.
TEST_F(SeriesFileUsers, UnmarkedBlockIsMadeAnewOrRefused) {
  const std::string file = dataFile(dir.path(), "run.h5");
  auto first = asRoot();
  ASSERT_EQ(runOf(*first, file), wholeRun);
  const std::string block = "/dev/shm/" + H5::File::blockNameOf(file);

  plantBlock(file, 0);
  {
    auto holder = jorvak_test::holdWriterLock(block);
    auto run = asRoot();
    const std::string said = runOf(*run, file);
    EXPECT_NE(said.find("error In element " + file + ": The shared-memory block " + block + " of " + file +
                        " (of the user root (uid 0)) carries no mark of this suite and is in use"),
              std::string::npos)
        << said;
  }
  auto run = asRoot();
  EXPECT_EQ(runOf(*run, file), wholeRun);
  EXPECT_FALSE(fs::exists(block));
}

// Blocks forged at the name of a run's block, each held open so that it shows in use: the
// run refuses each, naming the block and the remedy, and never ends by an abort.
TEST_F(SeriesFileUsers, ForgedBlockIsRefusedAndNeverAborts) {
  // A real block to copy the mark from, held by a writer while the forged ones are made.
  const std::string real = dataFile(dir.path(), "real.h5");
  auto holder = asRoot();
  holder->send("writer " + real);
  ASSERT_EQ(holder->waitFor("opened", 10000), "opened");
  const std::vector<unsigned char> mark = bytesOf(real, offsetof(H5::File::SharedMemObject, mark), 4);

  struct Case {
    const char *what;
    std::string folder;
    uid_t forger;
    const char *refusal;
  };
  for (const Case &c :
       {Case{"nobody's block in a sticky folder, the file not made yet", sticky, nobody,
             "belongs to the user nobody (uid 65534), and %F lies in a folder that others may write, where only a "
             "block of this user, of the file's owner or of root is used: it is not used."},
        Case{"root's block with the mark copied from another block", dir.path(), 0,
             "(of the user root (uid 0)) carries no mark of this suite and is in use"}}) {
    SCOPED_TRACE(c.what);
    const std::string file = dataFile(c.folder, std::string("forged") + std::to_string(c.forger) + ".h5");
    plantBlock(file, c.forger);
    scribble(file, offsetof(H5::File::SharedMemObject, mutex), garbageMutex());
    scribble(file, offsetof(H5::File::SharedMemObject, mark), mark);
    auto inUse = jorvak_test::holdWriterLock("/dev/shm/" + H5::File::blockNameOf(file));

    auto run = asRoot();
    const std::string said = runOf(*run, file);
    std::string refusal = c.refusal;
    if (const auto at = refusal.find("%F"); at != std::string::npos)
      refusal.replace(at, 2, file);
    EXPECT_NE(said.find("error In element " + file + ": The shared-memory block /dev/shm/" +
                        H5::File::blockNameOf(file) + " of " + file + " " + refusal),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("chronak-shm remove " + file), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(file)) << "the refused run made no file";
  }
}

// A block of the suite whose mutex was scribbled over after its writer was killed, held open
// by another program: the next run refuses it, naming the block and the remedy; the dump
// names the mutex unusable. Both live on.
TEST_F(SeriesFileUsers, BlockWithAMutexThatCannotBeLockedIsRefused) {
  const std::string file = dataFile(dir.path(), "run.h5");
  const std::string block = "/dev/shm/" + H5::File::blockNameOf(file);
  auto writer = asRoot();
  writer->send("writer " + file);
  ASSERT_EQ(writer->waitFor("opened", 10000), "opened");
  writer->signal(SIGKILL);
  writer->killAndReap();
  auto inUse = jorvak_test::holdWriterLock(block);
  scribble(file, offsetof(H5::File::SharedMemObject, mutex), garbageMutex());

  auto run = asRoot();
  const std::string said = runOf(*run, file);
  EXPECT_NE(said.find("The shared-memory block " + block + " of " + file +
                      " (of the user root (uid 0)) is in use, but its mutex cannot be locked: its kind word is 176"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("(chronak-shm remove " + file + ")"), std::string::npos) << said;

  std::stringstream dump;
  H5::File::dumpSharedMemory(file, dump);
  EXPECT_NE(dump.str().find("mutex: unusable (its kind word is 176"), std::string::npos) << dump.str();
  EXPECT_NE(dump.str().find("activeReaders: "), std::string::npos) << "the dump goes on: " << dump.str();
}

// User A runs in a shared folder, then user B: A's lock file lets B in. A lock file that an
// earlier version left readable only is refused with its name and owner.
TEST_F(SeriesFileUsers, LockFileInASharedFolderKeepsNoUserOut) {
  const std::string file = dataFile(shared, "run.h5");
  const std::string lockFile = shared + "/.run.h5.lock";
  auto a = asRoot();
  ASSERT_EQ(runOf(*a, file), wholeRun);
  struct stat st {};
  ASSERT_EQ(::stat(lockFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  // A's run made the file as A's umask lets it; A shares it.
  ::chmod(file.c_str(), 0666);

  auto b = asNobody();
  EXPECT_EQ(runOf(*b, file), wholeRun);

  ::chmod(lockFile.c_str(), 0644);
  auto refused = asNobody();
  const std::string said = runOf(*refused, file);
  EXPECT_NE(said.find("The lock file " + lockFile + " of " + file +
                      " belongs to the user root (uid 0) and this user may not write it (mode 0644)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("chmod a+w " + lockFile), std::string::npos) << said;
}

// The lock file of the visualisation pair (an XML file beside its series file): made by one
// user in a folder that others may write, it lets another user lock the file; in a folder
// that only its owner may write it stays as the file-mode mask makes it.
TEST_F(SeriesFileUsers, VisualisationLockFileInASharedFolderKeepsNoUserOut) {
  struct Case {
    std::string folder;
    mode_t lockFileMode;
    const char *nobodySays;
  };
  const mode_t mask = ::umask(022);
  for (const Case &c : {Case{shared, 0666, "locked"}, Case{sticky, 0666, "locked"},
                        Case{dir.path(), 0644, "Cannot open the lock file"}}) {
    SCOPED_TRACE(c.folder);
    const std::string file = c.folder + "/run.glmrx";
    { Plexary::XMLFileLock lock(file, true); }
    struct stat st {};
    ASSERT_EQ(::stat(Plexary::XMLFileLock::lockFileName(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.lockFileMode);

    const jorvak_test::RunResult asNobody = jorvak_test::runInChild([&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
        std::_Exit(3);
      try {
        Plexary::XMLFileLock lock(file, true);
        std::printf("locked\n");
      } catch (const std::exception &ex) {
        std::printf("%s\n", ex.what());
      }
      std::fflush(stdout);
    });
    EXPECT_EQ(asNobody.output.rfind(c.nobodySays, 0), 0u) << asNobody.output;
  }
  ::umask(mask);
}

} // namespace
