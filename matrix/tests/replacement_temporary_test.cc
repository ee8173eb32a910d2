// The temporaries of the writers that replace files whole: which ones a sweep takes for
// abandoned (the pid gone and no lock held) and which it leaves, and the lock a new one holds.
#include "matrix/replacement_temporary.h"

#include <fstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = boost::filesystem;

struct SweepCase {
  const char *what;
  std::string entry;        // beside "f.h5"; {dead} and {live} stand for process ids
  bool lockedByLiveProcess; // a living writer holds its lock (its pid may deceive)
  bool seriesWriterRole;
  bool removed;
};

std::string withPids(std::string text, pid_t dead) {
  for (const auto &[key, pid] : {std::pair<std::string, pid_t>{"{dead}", dead}, {"{live}", ::getppid()}})
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
      text.replace(at, key.size(), std::to_string(pid));
  return text;
}

const std::string oldUuid = "0123abcd-4567-89ef-0123-456789abcdef";

const std::vector<SweepCase> sweepCases = {
    {"a dead writer's temporary", ".f.h5.part{dead}-0", false, false, true},
    {"a dead pid that a living writer still locks (another pid namespace)", ".f.h5.part{dead}-1", true, false, false},
    {"a living writer that has not taken its lock yet", ".f.h5.part{live}-0", false, false, false},
    {"the flexible body tool's earlier name, writer dead", ".f.h5.writing-{dead}", false, false, true},
    {"the flexible body tool's earlier name, locked", ".f.h5.writing-{dead}", true, false, false},
    {"the series files' earlier name, with the writer role", ".f.h5." + oldUuid + ".new", false, true, true},
    {"the series files' earlier name, without the writer role", ".f.h5." + oldUuid + ".new", false, false, false},
    {"the series file's lock file", ".f.h5.lock", false, true, false},
    {"the file itself", "f.h5", false, true, false},
    {"another file's temporary", ".g.h5.part{dead}-0", false, true, false},
    {"a name that only looks like a temporary", ".f.h5.part{dead}-x", false, true, false},
    {"a pid too long for a process", ".f.h5.part12345678901-0", false, true, false},
};

TEST(ReplacementTemporary, SweepRemovesOnlyWhatNoWriterHolds) {
  const pid_t dead = jorvak_test::deadProcessId();
  for (const SweepCase &c : sweepCases) {
    SCOPED_TRACE(c.what);
    jorvak_test::TestDirectory dir("temporaries-");
    const std::string destination = dir / "f.h5";
    const std::string entry = dir / withPids(c.entry, dead);
    jorvak_test::writeFile(entry, "half");
    std::unique_ptr<jorvak_test::ChildProcess> holder;
    if (c.lockedByLiveProcess)
      holder = jorvak_test::holdWriterLock(entry);
    talvix::removeAbandonedTemporaries(destination, c.seriesWriterRole);
    EXPECT_EQ(!fs::exists(entry), c.removed);
  }
}

// A series file written under a temporary's name (the flexible body tool's) leaves its lock
// file and its own temporary named after it: they go with it, and nothing else does.
TEST(ReplacementTemporary, SweepTakesTheFilesNamedAfterAnAbandonedTemporary) {
  const pid_t dead = jorvak_test::deadProcessId();
  jorvak_test::TestDirectory dir("temporaries-");
  const std::string temporary = ".f.h5.part" + std::to_string(dead) + "-0";
  for (const std::string &name : {temporary, "." + temporary + ".lock", "." + temporary + ".part" + std::to_string(dead) + "-1"})
    jorvak_test::writeFile(dir / name, "x");
  jorvak_test::writeFile(dir / ".f.h5.lock", "");
  talvix::removeAbandonedTemporaries(dir / "f.h5");
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(dir.path()))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{".f.h5.lock"});
}

// Whether another open file of `path` can take a read lock on it (as a sweeper does).
bool lockable(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  const bool got = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
  if (fd >= 0)
    ::close(fd);
  return got;
}

// A new temporary is hidden beside its file, named by this process, and locked while it is
// held, also once it has been renamed (the name forgotten); closed, it is lockable again.
TEST(ReplacementTemporary, NewTemporaryIsLockedWhileHeld) {
  jorvak_test::TestDirectory dir("temporaries-");
  talvix::ReplacementTemporary temporary;
  ASSERT_EQ(temporary.create(dir / "f.h5", 0600), 0);
  const std::string name = temporary.path();
  EXPECT_EQ(name.rfind(dir / ".f.h5.part" + std::to_string(::getpid()) + "-", 0), 0u) << name;
  EXPECT_FALSE(lockable(name));
  ASSERT_EQ(::rename(name.c_str(), (dir / "f.h5").c_str()), 0);
  temporary.renamed();
  EXPECT_FALSE(lockable(dir / "f.h5"));
  ASSERT_EQ(temporary.close(), 0);
  EXPECT_TRUE(lockable(dir / "f.h5"));
}

} // namespace
