// The temporaries of the writers that replace files whole: which ones a sweep takes for
// abandoned (no lock held, no writer of this pid namespace at work on it) and which it
// leaves, and the lock a new one holds.
#include "filereplacement/replacement_temporary.h"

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

// What a living process does with the temporary: nothing, hold its lock (its pid may
// deceive), or hold it open without a lock that this process sees (a writer before its lock,
// or one whose lock a FUSE view hides).
enum class Holder { none, lock, openOnly };

struct SweepCase {
  const char *what;
  std::string entry; // beside "f.h5"; {dead}, {live} (a process that is no writer of it) and
                     // {holder} stand for process ids
  Holder holder;
  bool seriesWriterRole;
  bool removed;
};

std::string withPids(std::string text, pid_t dead, pid_t holder) {
  for (const auto &[key, pid] :
       {std::pair<std::string, pid_t>{"{dead}", dead}, {"{live}", ::getppid()}, {"{holder}", holder}})
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
      text.replace(at, key.size(), std::to_string(pid));
  return text;
}

const std::string oldUuid = "0123abcd-4567-89ef-0123-456789abcdef";

const std::vector<SweepCase> sweepCases = {
    {"a dead writer's temporary", ".f.h5.part{dead}-0", Holder::none, false, true},
    {"a dead pid that a living writer still locks (another pid namespace)", ".f.h5.part{dead}-1", Holder::lock, false,
     false},
    {"a living writer that has not taken its lock yet, or whose lock is hidden", ".f.h5.part{holder}-0",
     Holder::openOnly, false, false},
    {"a live pid that is no writer of it (a writer killed in another pid namespace)", ".f.h5.part{live}-0",
     Holder::none, false, true},
    {"the pid of init, no lock (a container's first process, killed)", ".f.h5.part1-0", Holder::none, false, true},
    {"the flexible body tool's earlier name, writer dead", ".f.h5.writing-{dead}", Holder::none, false, true},
    {"the flexible body tool's earlier name, locked", ".f.h5.writing-{dead}", Holder::lock, false, false},
    {"the series files' earlier name, with the writer role", ".f.h5." + oldUuid + ".new", Holder::none, true, true},
    {"the series files' earlier name, without the writer role", ".f.h5." + oldUuid + ".new", Holder::none, false,
     false},
    {"the series file's lock file", ".f.h5.lock", Holder::none, true, false},
    {"the file itself", "f.h5", Holder::none, true, false},
    {"another file's temporary", ".g.h5.part{dead}-0", Holder::none, true, false},
    {"a name that only looks like a temporary", ".f.h5.part{dead}-x", Holder::none, true, false},
    {"a pid too long for a process", ".f.h5.part12345678901-0", Holder::none, true, false},
};

TEST(ReplacementTemporary, SweepRemovesOnlyWhatNoWriterHolds) {
  const pid_t dead = jorvak_test::deadProcessId();
  for (const SweepCase &c : sweepCases) {
    SCOPED_TRACE(c.what);
    jorvak_test::TestDirectory dir("temporaries-");
    const std::string destination = dir / "f.h5";
    // Made under another name: the holder's pid is known once it holds the file.
    const std::string made = dir / "made";
    jorvak_test::writeFile(made, "half");
    std::unique_ptr<jorvak_test::ChildProcess> holder;
    if (c.holder != Holder::none)
      holder = jorvak_test::holdWriterLock(made, c.holder == Holder::lock);
    const std::string entry = dir / withPids(c.entry, dead, holder ? holder->pid() : 0);
    ASSERT_EQ(::rename(made.c_str(), entry.c_str()), 0);
    JorvakFileReplacement::removeAbandonedTemporaries(destination, c.seriesWriterRole);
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
  JorvakFileReplacement::removeAbandonedTemporaries(dir / "f.h5");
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
  JorvakFileReplacement::ReplacementTemporary temporary;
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
