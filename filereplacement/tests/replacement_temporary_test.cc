// The temporaries of the writers that replace files whole: which ones a sweep takes for
// abandoned (no lock held, no writer of this pid namespace at work on it, and where the
// writer cannot be judged, not changed for long) and which it leaves, and the lock a new one
// holds.
#include "filereplacement/replacement_temporary.h"

#include <fstream>
#include <string>
#include <vector>
#include <ctime>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = boost::filesystem;

// What a living process does with the temporary: nothing, hold its lock (its pid may
// deceive), hold it open without a lock that this process sees (a writer before its lock),
// or hold a file of the same name in another folder without a lock (a writer that reaches the
// folder through a FUSE view, which shows it another device and inode and hides its lock).
enum class Holder { none, lock, openOnly, sameNameElsewhere };

struct SweepCase {
  const char *what;
  std::string entry; // beside "f.h5"; {dead}, {live} (a process that is no writer of it) and
                     // {holder} stand for process ids
  Holder holder;
  bool seriesWriterRole;
  bool removed;
  bool old = false; // unchanged for longer than a live writer ever leaves it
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
    {"a living writer seen through another view of the folder", ".f.h5.part{holder}-2", Holder::sameNameElsewhere,
     false, false},
    {"a live pid that is no writer of it, young (a writer of another pid namespace, or a hidden one)",
     ".f.h5.part{live}-0", Holder::none, false, false},
    {"a live pid that is no writer of it, old (a writer killed in another pid namespace)", ".f.h5.part{live}-0",
     Holder::none, false, true, true},
    {"the pid of init, no lock, young", ".f.h5.part1-0", Holder::none, false, false},
    {"the pid of init, no lock, old (a container's first process, killed)", ".f.h5.part1-0", Holder::none, false,
     true, true},
    {"a dead writer's old temporary", ".f.h5.part{dead}-0", Holder::none, false, true, true},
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
    const std::string name = withPids(c.entry, dead, holder ? holder->pid() : 0);
    const std::string entry = dir / name;
    if (c.holder == Holder::sameNameElsewhere) {
      const std::string view = dir / "view";
      fs::create_directory(view);
      ASSERT_EQ(::rename(made.c_str(), (view + "/" + name).c_str()), 0);
      jorvak_test::writeFile(entry, "half");
    } else
      ASSERT_EQ(::rename(made.c_str(), entry.c_str()), 0);
    if (c.old) {
      const time_t then = ::time(nullptr) - JorvakFileReplacement::unjudgedWriterKeptSeconds - 60;
      const struct timeval times[2] = {{then, 0}, {then, 0}};
      ASSERT_EQ(::utimes(entry.c_str(), times), 0);
    }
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

// The editor's recovery lock files go by the same rule: a window noted in a lock file whose
// lock is not seen lives while it is seen holding the file (also under the same name through
// another view), and, where it cannot be judged, while the file is young.
TEST(ReplacementTemporary, OtherWriterMayLiveByTheSweepRule) {
  const pid_t dead = jorvak_test::deadProcessId();
  jorvak_test::TestDirectory dir("temporaries-");
  const std::string lockFile = dir / "r.lock";
  jorvak_test::writeFile(lockFile, "pid 1\n");
  const std::string view = dir / "view";
  fs::create_directory(view);
  jorvak_test::writeFile(view + "/r.lock", "");
  auto holder = jorvak_test::holdWriterLock(view + "/r.lock", false);
  struct Case {
    const char *what;
    pid_t pid;
    bool old;
    bool mayLive;
  };
  for (const Case &c : {Case{"no pid noted", 0, false, false}, Case{"this process", ::getpid(), false, false},
                        Case{"a writer that has ended", dead, false, false},
                        Case{"a live process not seen holding it, young", ::getppid(), false, true},
                        Case{"a live process not seen holding it, old", ::getppid(), true, false},
                        Case{"a writer holding it through another view, old", holder->pid(), true, true}}) {
    SCOPED_TRACE(c.what);
    const time_t then = c.old ? ::time(nullptr) - JorvakFileReplacement::unjudgedWriterKeptSeconds - 60 : ::time(nullptr);
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimes(lockFile.c_str(), times), 0);
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(JorvakFileReplacement::otherWriterMayLive(c.pid, fd, lockFile), c.mayLive);
    ::close(fd);
  }
}

// A live writer keeps what it holds young: refresh sets the change time to now.
TEST(ReplacementTemporary, RefreshKeepsTheTemporaryYoung) {
  jorvak_test::TestDirectory dir("temporaries-");
  JorvakFileReplacement::ReplacementTemporary temporary;
  ASSERT_EQ(temporary.create(dir / "f.h5", 0600), 0);
  const time_t then = ::time(nullptr) - 3600;
  const struct timeval times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimes(temporary.path().c_str(), times), 0);
  ASSERT_EQ(temporary.refresh(), 0);
  EXPECT_GE(fs::last_write_time(temporary.path()), ::time(nullptr) - 5);
  temporary.removeName();
}

} // namespace
