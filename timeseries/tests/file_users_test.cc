// The series file's shared memory between users: a block is used only where it carries the
// suite's mark and belongs to the data file's user or to a user who may write the file, and a
// lock file in a shared folder keeps no user out. "Another user" is nobody, reached through
// setpriv from a test run as root (skipped otherwise); every party is a process of its own.
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include "timeseries/file.h"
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
  std::string nobodyHome = dir / "nobody";

  void SetUp() override {
    if (::geteuid() != 0 || ::access(setpriv, X_OK) != 0)
      GTEST_SKIP() << "needs root and setpriv to act as another user";
    // The test folder is passable for nobody; "shared" is a folder every user may write.
    ::chmod(dir.path().c_str(), 0755);
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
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
};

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

} // namespace
