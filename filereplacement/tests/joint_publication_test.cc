// Files published together, all or none: a publisher killed after each of its renames (its pid
// then gone or taken again), a refused rename, a destination that cannot be replaced, a living
// publisher whose journal a settlement must leave alone, and journals a run cannot trust.
#include "filereplacement/joint_publication.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = boost::filesystem;
using JorvakFileReplacement::JointPublication;

const std::vector<std::string> names = {"r.jvkh5", "r.glmrh5", "r.glmrx"};

// A file's content, "-" for a missing one.
std::string contentOf(const std::string &file) { return fs::exists(file) ? jorvak_test::readFile(file) : "-"; }

struct Set {
  std::string folder;
  std::vector<std::string> paths() const {
    std::vector<std::string> all;
    for (const std::string &n : names)
      all.push_back(folder + "/" + n);
    return all;
  }
  // The three files' contents ("-" for a missing one), joined.
  std::string contents() const {
    std::string all;
    for (const std::string &p : paths())
      all += contentOf(p) + "|";
    return all;
  }
  void write(const std::string &run, bool withLast = true) const {
    for (const std::string &n : names)
      if (withLast)
        jorvak_test::writeFile(folder + "/" + n, run + " " + n);
  }
  // The new run's files under temporary names; renames the first `count` over their files.
  void renameNew(std::size_t count) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      jorvak_test::writeFile(folder + "/.new." + names[i], "new " + names[i]);
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_EQ(::rename((folder + "/.new." + names[i]).c_str(), (folder + "/" + names[i]).c_str()), 0);
  }
  // What is in the folder besides the three files and the new ones not renamed.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(folder)) {
      const std::string n = e.path().filename().string();
      if (n.rfind(".new.", 0) != 0 && std::find(names.begin(), names.end(), n) == names.end())
        left.push_back(n);
    }
    std::sort(left.begin(), left.end());
    return left;
  }
};

// A publisher killed after 0 to 3 of its renames, with and without the last run's files: the
// next writer's settlement makes them all the last run's again, or (all renamed) keeps the
// new ones, and leaves neither journal nor kept files behind. Also when the publisher's pid is
// alive again, taken by another program (here the publisher's own process, which ran another
// program and so dropped the journal with its lock).
TEST(JointPublication, KilledPublisherIsSettledToOneRun) {
  for (const bool pidTaken : {false, true})
    for (const bool withLast : {true, false})
      for (std::size_t renamed = 0; renamed <= names.size(); ++renamed) {
        SCOPED_TRACE(std::to_string(renamed) + (withLast ? " renamed over the last run's" : " renamed, first run") +
                     (pidTaken ? ", its pid taken again" : ""));
        jorvak_test::TestDirectory dir("publication-");
        const Set set{dir.path()};
        set.write("last", withLast);
        const std::string last = set.contents();
        jorvak_test::ChildProcess publisher([&] {
          JointPublication publication;
          std::string refused;
          if (publication.begin(set.paths(), refused) != 0)
            return 1;
          set.renameNew(renamed);
          // The other program says when it runs: its exec has closed the journal.
          if (pidTaken)
            ::execl("/bin/sh", "sh", "-c", "echo running && exec sleep 60", static_cast<char *>(nullptr));
          ::raise(SIGKILL);
          return 2;
        });
        if (pidTaken)
          ASSERT_NE(publisher.waitFor("running", 10000), "");
        else
          EXPECT_EQ(publisher.finish().signal, SIGKILL);
        EXPECT_FALSE(set.leftOver().empty()) << "the journal stays until the next writer";
        EXPECT_EQ(JorvakFileReplacement::settleAbandonedPublications(dir / names[0]), std::vector<std::string>{});
        if (renamed == names.size())
          EXPECT_EQ(set.contents(), "new r.jvkh5|new r.glmrh5|new r.glmrx|");
        else
          EXPECT_EQ(set.contents(), last);
        EXPECT_EQ(set.leftOver(), std::vector<std::string>{});
        if (pidTaken)
          publisher.killAndReap();
      }
}

// An entry of a journal as a publisher records it: absolute names, the last version's device
// and inode (0 for none) and the name it is kept under.
struct Recorded {
  std::string destination, kept;
  unsigned long long device{0}, inode{0};
};

std::string field(const std::string &text) { return std::to_string(text.size()) + ":" + text; }

// A journal's text, in the form a publisher writes it.
std::string journalText(const std::vector<Recorded> &entries) {
  std::string text = "jorvak joint publication 1\n" + std::to_string(entries.size()) + "\n";
  for (const Recorded &e : entries)
    text +=
        std::to_string(e.device) + " " + std::to_string(e.inode) + " " + field(e.destination) + field(e.kept) + "\n";
  return text;
}

std::string ownerName(uid_t uid) {
  const passwd *entry = ::getpwuid(uid);
  return entry ? std::string(entry->pw_name) + " (uid " + std::to_string(uid) + ")" : "uid " + std::to_string(uid);
}

pid_t deadPid() {
  jorvak_test::ChildProcess ended([] { return 0; });
  ended.finish();
  return ended.pid();
}

constexpr uid_t nobody = 65534;

// Journals beside a run's files, each of the form a publisher writes but for one thing, in a
// folder beside which lie files of another folder ("elsewhere": secret.txt and config.txt)
// and the files of another run's folder ("other"). The journal records what a publisher
// killed after its first rename leaves (settled, the three files are the last run's again),
// changed in one way. One that this run cannot trust is left alone with a warning that names
// it and its owner, the run's files as they were; one it can trust is settled, however
// its pid lives now (an empty one, which names nothing, goes). Nothing outside the run's
// folder is touched either way.
TEST(JointPublication, OnlyATrustedJournalIsSettled) {
  jorvak_test::TestDirectory dir("publication-");
  const std::string run = dir / "run", elsewhere = dir / "elsewhere", other = dir / "other";
  const bool root = ::geteuid() == 0;
  const std::string self = ownerName(::geteuid());
  // The settled state and the state a publisher killed after its first rename leaves.
  const std::string last = "last r.jvkh5|last r.glmrh5|last r.glmrx|";
  const std::string halfway = "new r.jvkh5|last r.glmrh5|last r.glmrx|";
  struct Plant {
    pid_t pid;
    std::string folder;            // the folder whose files it records
    std::vector<Recorded> entries; // what it records
    std::string journal;           // its path in the run's folder
  };
  struct Case {
    const char *what;
    bool ownPid, otherFolder;
    std::function<void(Plant &)> change; // on the entries, before the journal is written
    std::function<void(Plant &)> after;  // on the written journal
    std::string reason;                  // "" for a journal that is settled; <pid> its pid
    std::string owner;
    std::string settledTo;
    bool needsRoot;
  };
  const std::string secret = elsewhere + "/secret.txt", config = elsewhere + "/config.txt";
  const std::vector<Case> cases = {
      {"its pid this process's own", true, false, nullptr, nullptr, "", "", last, false},
      {"of another user", false, false, nullptr,
       [](Plant &p) { ASSERT_EQ(::chown(p.journal.c_str(), nobody, nobody), 0); }, "it belongs to another user",
       ownerName(nobody), "", true},
      {"writable by others", false, false, nullptr, [](Plant &p) { ASSERT_EQ(::chmod(p.journal.c_str(), 0666), 0); },
       "others may write it (mode 0666)", self, "", false},
      {"naming a file of another folder", false, false,
       [&](Plant &p) { p.entries.insert(p.entries.begin() + 1, {secret, ""}); }, nullptr,
       "it names " + secret + ", not a file in its own folder", self, "", false},
      {"naming a file through ..", false, false,
       [&](Plant &p) { p.entries.insert(p.entries.begin() + 1, {run + "/../elsewhere/secret.txt", ""}); }, nullptr,
       "it names " + run + "/../elsewhere/secret.txt, not a file in its own folder", self, "", false},
      {"keeping a file under a name of another form", false, false,
       [&](Plant &p) {
         jorvak_test::writeFile(run + "/planted", "planted");
         p.entries[0].kept = run + "/planted";
       },
       nullptr, "it keeps " + run + "/r.jvkh5 as " + run + "/planted, not as .r.jvkh5.kept<pid>-<n> beside it", self,
       "", false},
      {"keeping a file of another folder", false, false, [&](Plant &p) { p.entries[0].kept = config; }, nullptr,
       "it keeps " + run + "/r.jvkh5 as " + config + ", not as .r.jvkh5.kept<pid>-<n> beside it", self, "", false},
      {"copied from another folder", false, true, nullptr, nullptr,
       "it names " + other + "/r.jvkh5, not a file in its own folder", self, "", false},
      // No last version, and a later run of another user published the file since.
      {"recording no last version of a file now another user's", false, false,
       [&](Plant &p) {
         ASSERT_EQ(::chown((run + "/r.jvkh5").c_str(), nobody, nobody), 0);
         ASSERT_EQ(::unlink(p.entries[0].kept.c_str()), 0);
         p.entries[0] = {run + "/r.jvkh5", ""};
       },
       nullptr, "", "", halfway, true},
      {"empty, its publisher killed before it wrote it", false, false,
       [&](Plant &p) {
         // Nothing kept, nothing renamed yet.
         ASSERT_EQ(::rename(p.entries[0].kept.c_str(), p.entries[0].destination.c_str()), 0);
         for (std::size_t i = 1; i < p.entries.size(); ++i)
           ASSERT_EQ(::unlink(p.entries[i].kept.c_str()), 0);
       },
       [](Plant &p) { jorvak_test::writeFile(p.journal, ""); }, "", "", last, false},
      // Killed before it kept its third file, which was removed since; another user made a file
      // at the kept name it had not taken yet.
      {"its kept name taken by another user's file", false, false,
       [&](Plant &p) {
         ASSERT_EQ(::unlink(p.entries[2].kept.c_str()), 0);
         ASSERT_EQ(::unlink(p.entries[2].destination.c_str()), 0);
         jorvak_test::writeFile(p.entries[2].kept, "planted");
         ASSERT_EQ(::chown(p.entries[2].kept.c_str(), nobody, nobody), 0);
       },
       nullptr, "", "", "last r.jvkh5|last r.glmrh5|-|", true},
      {"a symbolic link to a journal", false, false, nullptr,
       [&](Plant &p) {
         ASSERT_EQ(::rename(p.journal.c_str(), (elsewhere + "/journal").c_str()), 0);
         ASSERT_EQ(::symlink((elsewhere + "/journal").c_str(), p.journal.c_str()), 0);
       },
       "it is a symbolic link", self, "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root) {
      std::cout << "[ SKIPPED CASE ] " << c.what << ": needs root to give a file to another user\n";
      continue;
    }
    for (const std::string &folder : {run, elsewhere, other}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    jorvak_test::writeFile(secret, "secret");
    jorvak_test::writeFile(config, "config");
    for (const std::string &folder : {run, other})
      Set{folder}.write("last");
    // What a publisher records and keeps before its first rename.
    Plant p{c.ownPid ? ::getpid() : deadPid(), c.otherFolder ? other : run, {}, ""};
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string file = p.folder + "/" + names[i];
      const std::string kept =
          p.folder + "/." + names[i] + ".kept" + std::to_string(p.pid) + "-" + std::to_string(i + 1);
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      ASSERT_EQ(::link(file.c_str(), kept.c_str()), 0);
      p.entries.push_back({file, kept, st.st_dev, st.st_ino});
    }
    for (const std::string &folder : {run, other})
      Set{folder}.renameNew(folder == p.folder ? 1 : 0);
    if (c.change)
      c.change(p);
    p.journal = run + "/.r.jvkh5.publication" + std::to_string(p.pid) + "-0";
    jorvak_test::writeFile(p.journal, journalText(p.entries));
    ASSERT_EQ(::chmod(p.journal.c_str(), 0644), 0);
    if (c.after)
      c.after(p);
    const std::string runBefore = Set{run}.contents(), otherBefore = Set{other}.contents();

    const std::vector<std::string> warnings = JorvakFileReplacement::settleAbandonedPublications(run + "/r.jvkh5");

    EXPECT_EQ(contentOf(secret), "secret");
    EXPECT_EQ(contentOf(config), "config");
    EXPECT_EQ(Set{other}.contents(), otherBefore);
    if (c.reason.empty()) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
      EXPECT_EQ(Set{run}.contents(), c.settledTo);
      std::vector<std::string> left;
      if (fs::exists(p.entries[2].kept) && contentOf(p.entries[2].kept) == "planted")
        left.push_back(fs::path(p.entries[2].kept).filename().string());
      EXPECT_EQ(Set{run}.leftOver(), left);
    } else {
      std::string reason = c.reason;
      if (const std::size_t at = reason.find("<pid>"); at != std::string::npos)
        reason.replace(at, 5, std::to_string(p.pid));
      EXPECT_EQ(warnings, std::vector<std::string>{"The journal " + p.journal +
                                                   " of an unfinished publication, owned by " + c.owner +
                                                   ", is left alone: " + reason + "."});
      EXPECT_TRUE(fs::exists(fs::symlink_status(p.journal)));
      EXPECT_EQ(Set{run}.contents(), runBefore);
    }
  }
}

// In the publisher itself: a refused rename puts the last run's files back, a finished
// publication drops what it kept.
TEST(JointPublication, UndoPutsBackAndFinishKeepsTheNewFiles) {
  for (const bool finish : {false, true}) {
    jorvak_test::TestDirectory dir("publication-");
    const Set set{dir.path()};
    set.write("last");
    const std::string last = set.contents();
    {
      JointPublication publication;
      std::string refused;
      ASSERT_EQ(publication.begin(set.paths(), refused), 0) << refused;
      set.renameNew(finish ? 3 : 2);
      if (finish)
        publication.finish();
      else
        publication.undo();
    }
    EXPECT_EQ(set.contents(), finish ? "new r.jvkh5|new r.glmrh5|new r.glmrx|" : last);
    EXPECT_EQ(set.leftOver(), std::vector<std::string>{});
  }
}

// A living publisher's journal is left alone, though its lock is all that tells it lives.
TEST(JointPublication, LivingPublisherIsNotSettled) {
  jorvak_test::TestDirectory dir("publication-");
  const Set set{dir.path()};
  set.write("last");
  jorvak_test::ChildProcess publisher(
      [&] {
        JointPublication publication;
        std::string refused;
        if (publication.begin(set.paths(), refused) != 0)
          return 1;
        set.renameNew(1);
        std::printf("renamed\n");
        std::fflush(stdout);
        char c;
        return ::read(0, &c, 1) >= 0 ? 0 : 3;
      },
      jorvak_test::ChildProcess::Errors::merge);
  ASSERT_NE(publisher.waitFor("renamed", 10000), "");
  JorvakFileReplacement::settleAbandonedPublications(dir / names[0]);
  EXPECT_EQ(set.contents(), "new r.jvkh5|last r.glmrh5|last r.glmrx|");
  publisher.closeInput();
  EXPECT_EQ(publisher.finish().status, 0);
  // Its destructor undid the unfinished publication.
  EXPECT_EQ(set.contents(), "last r.jvkh5|last r.glmrh5|last r.glmrx|");
}

// A destination that cannot be replaced is named before anything changes: one in a folder that
// does not exist, a folder, one whose kept name would not fit in a path, and (where this
// process may set it) an immutable file.
TEST(JointPublication, UnreplaceableDestinationIsRefusedBeforeAnyChange) {
  jorvak_test::TestDirectory dir("publication-");
  const Set set{dir.path()};
  set.write("last");
  fs::create_directory(dir / "folder");
  struct Case {
    std::string destination;
    int error;
  };
  std::vector<Case> cases = {{dir / "missing/r.glmrx", ENOENT}, {dir / "folder", EISDIR}};
  // The file fits in a path, the name of its kept version does not.
  jorvak_test::TestDirectory deep("publication-", jorvak_test::TestDirectory::Home::keep);
  const std::size_t deepLength = PATH_MAX - 6;
  std::string deepFolder = deep.path();
  while (deepLength - deepFolder.size() - 1 > 150) {
    deepFolder += "/" + std::string(100, 'd');
    fs::create_directory(deepFolder);
  }
  const std::string tooDeep = deepFolder + "/" + std::string(deepLength - deepFolder.size() - 1, 'f');
  jorvak_test::writeFile(tooDeep, "x");
  cases.push_back({tooDeep, ENAMETOOLONG});
  const std::string immutable = dir / "immutable.glmrx";
  jorvak_test::writeFile(immutable, "x");
  const int fd = ::open(immutable.c_str(), O_RDONLY);
  int flags = 0;
  const bool madeImmutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                             (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (madeImmutable)
    cases.push_back({immutable, EPERM});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.destination);
    std::vector<std::string> paths = set.paths();
    paths.back() = c.destination;
    JointPublication publication;
    std::string refused;
    EXPECT_EQ(publication.begin(paths, refused), c.error);
    EXPECT_EQ(refused, c.destination);
    EXPECT_FALSE(publication.isOpen());
    EXPECT_EQ(set.leftOver(), (std::vector<std::string>{"folder", "immutable.glmrx"}));
  }
  if (madeImmutable) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0)
    ::close(fd);
}

} // namespace
