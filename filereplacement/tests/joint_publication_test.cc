// Files published together, all or none: a publisher killed after each of its renames (its pid
// then gone or taken again) or before any call that changes a folder (in one folder or two,
// the user's edit made before the settlement), a refused rename, a destination that cannot be
// replaced, a living publisher whose journal a settlement must leave alone (also at the moment
// its journal is named), journals a run cannot trust, and journals held by other processes.
#include "filereplacement/joint_publication.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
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
#include "filereplacement/replacement_temporary.h"
#include "filereplacement/tests/publish_together.h"
#include "testsupport/child_process.h"
#include "testsupport/system_call_seam.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = boost::filesystem;
using JorvakFileReplacement::JointPublication;
using JorvakFileReplacement::Replacement;
using JorvakFileReplacement::ReplacementTemporary;
using jorvak_test::publishTogether;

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
  // The new run's files under temporary names.
  void writeNew() const {
    for (const std::string &n : names)
      jorvak_test::writeFile(folder + "/.new." + n, "new " + n);
  }
  std::vector<Replacement> replacements() const {
    std::vector<Replacement> all;
    for (const std::string &n : names)
      all.push_back({folder + "/" + n, folder + "/.new." + n});
    return all;
  }
  // Renames the first `count` new files over their files.
  void renameNew(std::size_t count) const {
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

// In a publisher's process: begins the publication of the set, renames the first `renamed` of
// its new files and ends there, killed or (`runAnother`) running another program, which says
// when it runs (its exec has closed the journal).
int publishPartWay(const Set &set, std::size_t renamed, bool runAnother = false) {
  JointPublication publication;
  std::string refused;
  if (publication.begin(set.replacements(), refused) != 0)
    return 1;
  set.renameNew(renamed);
  if (runAnother)
    ::execl("/bin/sh", "sh", "-c", "echo running && exec sleep 60", static_cast<char *>(nullptr));
  ::raise(SIGKILL);
  return 2;
}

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
        set.writeNew();
        jorvak_test::ChildProcess publisher([&] { return publishPartWay(set, renamed, pidTaken); });
        if (pidTaken)
          ASSERT_NE(publisher.waitFor("running", 10000), "");
        else
          EXPECT_EQ(publisher.finish().signal, SIGKILL);
        EXPECT_FALSE(set.leftOver().empty()) << "the journal stays until the next writer";
        const JorvakFileReplacement::Settlements settled = JorvakFileReplacement::settlePublications(dir / names[0]);
        EXPECT_EQ(settled.warnings, std::vector<std::string>{});
        EXPECT_TRUE(settled.halfDone.empty());
        if (renamed == names.size())
          EXPECT_EQ(set.contents(), "new r.jvkh5|new r.glmrh5|new r.glmrx|");
        else
          EXPECT_EQ(set.contents(), last);
        // Said, and recorded for the next opening.
        ASSERT_EQ(settled.done.size(), 1u);
        EXPECT_NE(settled.done[0].find(renamed == names.size() ? ": it was completed by process " + std::to_string(::getpid())
                                                               : ": it was undone by process " + std::to_string(::getpid())),
                  std::string::npos)
            << settled.done[0];
        EXPECT_EQ(JorvakFileReplacement::takeSettlementNotes(dir / names[0]), settled.done);
        EXPECT_EQ(set.leftOver(), std::vector<std::string>{});
        if (pidTaken)
          publisher.killAndReap();
      }
}

// A file as a publisher's journal names it: where it lies, its length and the FNV-1a digest of
// its bytes.
struct Identity {
  unsigned long long device{0}, inode{0}, size{0}, digest{0};
};

Identity identityOf(const std::string &file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    throw std::runtime_error("no file " + file);
  const std::string bytes = jorvak_test::readFile(file);
  unsigned long long digest = 14695981039346656037ULL;
  for (const char c : bytes)
    digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return {st.st_dev, st.st_ino, bytes.size(), digest};
}

// An entry of a journal as a publisher records it: absolute names, the last version's device
// and inode (0 for none), the name it is kept under and the new file put over it.
struct Recorded {
  std::string destination, kept;
  unsigned long long device{0}, inode{0}, lastSize{0}, lastModified{0};
  Identity put;
};

// The last version of `file` as a journal records it: its device, inode, length and the time
// of its last change in nanoseconds.
Recorded lastVersion(const std::string &file, const std::string &kept, const Identity &put) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    throw std::runtime_error("no file " + file);
  return {file,
          kept,
          st.st_dev,
          st.st_ino,
          static_cast<unsigned long long>(st.st_size),
          static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ULL +
              static_cast<unsigned long long>(st.st_mtim.tv_nsec),
          put};
}

std::string field(const std::string &text) { return std::to_string(text.size()) + ":" + text; }

// A journal's text, in the form a publisher writes it, for the journal at `device` and `inode`.
std::string journalText(unsigned long long device, unsigned long long inode, const std::vector<Recorded> &entries) {
  std::string text = "jorvak joint publication 3\n" + std::to_string(device) + " " + std::to_string(inode) + "\n" +
                     std::to_string(entries.size()) + "\n";
  for (const Recorded &e : entries)
    text += std::to_string(e.device) + " " + std::to_string(e.inode) + " " + std::to_string(e.lastSize) + " " +
            std::to_string(e.lastModified) + " " + std::to_string(e.put.device) + " " +
            std::to_string(e.put.inode) + " " + std::to_string(e.put.size) + " " + std::to_string(e.put.digest) + " " +
            field(e.destination) + field(e.kept) + "\n";
  return text;
}

// Writes the journal `file` as its publisher writes it: naming itself.
void writeJournal(const std::string &file, const std::vector<Recorded> &entries) {
  jorvak_test::writeFile(file, "");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  jorvak_test::writeFile(file, journalText(st.st_dev, st.st_ino, entries));
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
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

// What a publisher of pid `pid` killed after its first rename leaves of the three files in
// `folder` (the last run's, and its new ones under temporary names), its journal not yet
// written: the entries it records, its last versions kept.
struct Plant {
  pid_t pid;
  std::string folder;            // the folder whose files it records
  std::vector<Recorded> entries; // what it records
  std::string journal;           // its path
};

Plant plantHalfway(pid_t pid, const std::string &folder, const std::string &journalFolder) {
  const Set set{folder};
  set.write("last");
  set.writeNew();
  Plant p{pid, folder, {}, journalFolder + "/.r.jvkh5.publication" + std::to_string(pid) + "-0"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string file = folder + "/" + names[i];
    const std::string kept = folder + "/." + names[i] + ".kept" + std::to_string(pid) + "-" + std::to_string(i + 1);
    if (::link(file.c_str(), kept.c_str()) != 0)
      throw std::runtime_error("cannot keep " + file);
    p.entries.push_back(lastVersion(file, kept, identityOf(folder + "/.new." + names[i])));
  }
  set.renameNew(1);
  return p;
}

// The warning of a journal left alone.
std::string leftAlone(const std::string &journal, const std::string &owner, const std::string &reason) {
  return "The journal " + journal + " of an unfinished publication, owned by " + owner + ", is left alone: " + reason +
         ".";
}

// The head of what a settlement says of a publication whose files are not as it left them.
std::string neitherCompletedNorUndone(const std::string &journal) {
  return "A publication that ended part way (its journal " + journal + ") is neither completed nor undone";
}

// Journals beside a run's files, each of the form a publisher writes but for one thing, in a
// folder beside which lie files of another folder ("elsewhere": secret.txt and config.txt)
// and the files of another run's folder ("other"); the user's notes.txt lies beside the run's
// files. The journal records what a publisher killed after its first rename leaves (settled,
// the three files are the last run's again), changed in one way. One that this run cannot
// trust is left alone with a warning that names it and its owner, the run's files as they
// were; one it can trust is settled, however its pid lives now (an empty one, which names
// nothing, goes), unless a file it names is not as its publisher left it: then nothing is
// changed, every version stays and the file is named. No other file is touched either way.
TEST(JointPublication, OnlyATrustedJournalIsSettled) {
  jorvak_test::TestDirectory dir("publication-");
  const std::string run = dir / "run", elsewhere = dir / "elsewhere", other = dir / "other";
  const bool root = ::geteuid() == 0;
  const std::string self = ownerName(::geteuid());
  // The settled state and the state a publisher killed after its first rename leaves.
  const std::string last = "last r.jvkh5|last r.glmrh5|last r.glmrx|";
  const std::string halfway = "new r.jvkh5|last r.glmrh5|last r.glmrx|";
  const std::string secret = elsewhere + "/secret.txt", config = elsewhere + "/config.txt", notes = run + "/notes.txt";
  struct Case {
    const char *what;
    bool ownPid, otherFolder;
    std::function<void(Plant &)> change; // on the entries, before the journal is written
    std::function<void(Plant &)> after;  // on the written journal
    std::string reason;                  // "" for a journal that is settled; <pid> its pid
    std::string owner;
    std::string settledTo;
    std::string differs; // what a journal that is trusted but not settled names as changed
    bool needsRoot;
  };
  const std::string silent;
  const std::vector<Case> cases = {
      {"its pid this process's own", true, false, nullptr, nullptr, "", "", last, silent, false},
      {"of another user", false, false, nullptr,
       [](Plant &p) { ASSERT_EQ(::chown(p.journal.c_str(), nobody, nobody), 0); }, "it belongs to another user",
       ownerName(nobody), "", "", true},
      {"writable by others", false, false, nullptr, [](Plant &p) { ASSERT_EQ(::chmod(p.journal.c_str(), 0666), 0); },
       "others may write it (mode 0666)", self, "", "", false},
      // What the user's own journal may name: a file it put there, in any folder.
      {"naming a file of another folder that it did not put there", false, false,
       [&](Plant &p) { p.entries.insert(p.entries.begin() + 1, {secret, "", 0, 0, 0, 0, identityOf(config)}); }, nullptr, "",
       "", halfway, secret + " holds another file than either of its versions (written since)", false},
      {"naming a file through ..", false, false,
       [&](Plant &p) { p.entries.insert(p.entries.begin() + 1, {run + "/../elsewhere/secret.txt", "", 0, 0, 0, 0, {}}); }, nullptr,
       "it names " + run + "/../elsewhere/secret.txt, not a file of an absolute folder without \".\" or \"..\" steps",
       self, "", "", false},
      // The user's file, written in place since the journal recorded it: same inode and length.
      {"naming the user's file as one it put there, written since", false, false,
       [&](Plant &p) {
         p.entries.push_back({notes, "", 0, 0, 0, 0, identityOf(notes)});
         jorvak_test::writeFile(notes, "NOTES");
       },
       nullptr, "", "", halfway, notes + " holds another file than either of its versions (written since)", false},
      // As one unpacked from an archive or made by hand: the user's file as one it made.
      {"of an earlier version, naming the user's file as one it put there", false, false, nullptr,
       [&](Plant &p) {
         ASSERT_EQ(::unlink(p.journal.c_str()), 0);
         p.journal = run + "/.notes.txt.publication" + std::to_string(p.pid) + "-0";
         // With a file not replaced yet, so that it is undone.
         const Recorded &notReplaced = p.entries[1];
         jorvak_test::writeFile(p.journal, "jorvak joint publication 1\n2\n0 0 " + field(notes) + field("") + "\n" +
                                               std::to_string(notReplaced.device) + " " +
                                               std::to_string(notReplaced.inode) + " " +
                                               field(notReplaced.destination) + field(notReplaced.kept) + "\n");
         ASSERT_EQ(::chmod(p.journal.c_str(), 0644), 0);
       },
       "it was written by an earlier version of the suite, which did not record the files its publisher put in, so "
       "nothing is changed: the files are as it left them, their last versions kept beside them as "
       ".<name>.kept<pid>-<n>; remove it once the files are as they should be",
       self, "", "", false},
      // A copy, as an archive unpacks it: the inode it names is not its own.
      {"a copy of a publisher's journal", false, false, nullptr,
       [&](Plant &p) {
         jorvak_test::writeFile(p.journal + ".copy", jorvak_test::readFile(p.journal));
         ASSERT_EQ(::chmod((p.journal + ".copy").c_str(), 0644), 0);
         ASSERT_EQ(::rename((p.journal + ".copy").c_str(), p.journal.c_str()), 0);
       },
       "it is not the file its publisher wrote here (a copy, or one unpacked or moved from elsewhere)", self, "",
       "", false},
      {"keeping a file under a name of another form", false, false,
       [&](Plant &p) {
         jorvak_test::writeFile(run + "/planted", "planted");
         p.entries[0].kept = run + "/planted";
       },
       nullptr, "it keeps " + run + "/r.jvkh5 as " + run + "/planted, not as .r.jvkh5.kept<pid>-<n> beside it", self,
       "", "", false},
      {"keeping a file of another folder", false, false, [&](Plant &p) { p.entries[0].kept = config; }, nullptr,
       "it keeps " + run + "/r.jvkh5 as " + config + ", not as .r.jvkh5.kept<pid>-<n> beside it", self, "", "",
       false},
      {"copied from another folder", false, true, nullptr, nullptr,
       "it does not lie beside its first file " + other + "/r.jvkh5", self, "", "", false},
      // No last version, and a later run of another user published the file since.
      {"recording no last version of a file made there since", false, false,
       [&](Plant &p) {
         ASSERT_EQ(::unlink(p.entries[0].kept.c_str()), 0);
         p.entries[0] = {run + "/r.jvkh5", "", 0, 0, 0, 0, p.entries[0].put};
         jorvak_test::writeFile(run + "/.later", "new r.jvkh5");
         ASSERT_EQ(::rename((run + "/.later").c_str(), (run + "/r.jvkh5").c_str()), 0);
       },
       nullptr, "", "", halfway, run + "/r.jvkh5 holds another file than either of its versions (written since)",
       false},
      {"empty, its publisher killed before it wrote it", false, false,
       [&](Plant &p) {
         // Nothing kept, nothing renamed yet.
         ASSERT_EQ(::rename(p.entries[0].kept.c_str(), p.entries[0].destination.c_str()), 0);
         for (std::size_t i = 1; i < p.entries.size(); ++i)
           ASSERT_EQ(::unlink(p.entries[i].kept.c_str()), 0);
       },
       [](Plant &p) { jorvak_test::writeFile(p.journal, ""); }, "", "", last, silent, false},
      // Killed before it kept its third file, which was removed since; another user made a file
      // at the kept name it had not taken yet.
      {"its kept name taken by another user's file", false, false,
       [&](Plant &p) {
         ASSERT_EQ(::unlink(p.entries[2].kept.c_str()), 0);
         ASSERT_EQ(::unlink(p.entries[2].destination.c_str()), 0);
         jorvak_test::writeFile(p.entries[2].kept, "planted");
         ASSERT_EQ(::chown(p.entries[2].kept.c_str(), nobody, nobody), 0);
       },
       nullptr, "", "", "new r.jvkh5|last r.glmrh5|-|", run + "/r.glmrx was removed since", true},
      {"a symbolic link to a journal", false, false, nullptr,
       [&](Plant &p) {
         ASSERT_EQ(::rename(p.journal.c_str(), (elsewhere + "/journal").c_str()), 0);
         ASSERT_EQ(::symlink((elsewhere + "/journal").c_str(), p.journal.c_str()), 0);
       },
       "it is a symbolic link", self, "", "", false},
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
    jorvak_test::writeFile(notes, "notes");
    // What a publisher records and keeps before its first rename, and its first rename.
    const pid_t pid = c.ownPid ? ::getpid() : deadPid();
    Plant p = plantHalfway(pid, c.otherFolder ? other : run, run);
    if (!c.otherFolder)
      Set{other}.write("last");
    else
      Set{run}.write("last");
    if (c.change)
      c.change(p);
    writeJournal(p.journal, p.entries);
    if (c.after)
      c.after(p);
    const std::string runBefore = Set{run}.contents(), otherBefore = Set{other}.contents();
    const std::string notesBefore = contentOf(notes);

    const std::vector<std::string> warnings = JorvakFileReplacement::settleAbandonedPublications(run + "/r.jvkh5");

    EXPECT_EQ(contentOf(secret), "secret");
    EXPECT_EQ(contentOf(config), "config");
    EXPECT_EQ(contentOf(notes), notesBefore);
    EXPECT_EQ(Set{other}.contents(), otherBefore);
    if (c.reason.empty()) {
      EXPECT_EQ(Set{run}.contents(), c.settledTo);
      if (c.differs.empty()) {
        EXPECT_EQ(warnings, std::vector<std::string>{});
        JorvakFileReplacement::takeSettlementNotes(run + "/r.jvkh5");
        EXPECT_EQ(Set{run}.leftOver(), std::vector<std::string>{"notes.txt"});
      } else {
        // Trusted, but its files are not as it left them: nothing changes, every version stays.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind(neitherCompletedNorUndone(p.journal), 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.differs), std::string::npos) << warnings[0];
        EXPECT_TRUE(fs::exists(p.journal));
        for (const Recorded &e : p.entries)
          EXPECT_TRUE(e.kept.empty() || fs::exists(e.kept)) << e.kept;
      }
    } else {
      std::string reason = c.reason;
      if (const std::size_t at = reason.find("<pid>"); at != std::string::npos)
        reason.replace(at, 5, std::to_string(p.pid));
      EXPECT_EQ(warnings, std::vector<std::string>{leftAlone(p.journal, c.owner, reason)});
      EXPECT_TRUE(fs::exists(fs::symlink_status(p.journal)));
      EXPECT_EQ(Set{run}.contents(), runBefore);
    }
  }
}

bool changesAFolder(const testsupport::SystemCall &call) {
  return !call.returned && call.kind != testsupport::SystemCall::Kind::create;
}

// The names in `folder` but `keep`, sorted.
std::vector<std::string> namesIn(const std::string &folder, const std::vector<std::string> &keep) {
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (std::find(keep.begin(), keep.end(), n) == keep.end())
      left.push_back(n);
  }
  std::sort(left.begin(), left.end());
  return left;
}

// A publication of a project and a file it references (in its subfolder, or beside it),
// killed before each of its renames, links, unlinks and syncs (and once not killed), then
// settled as the next opening of the project settles it: the two files are both the last ones
// or both the new ones, nothing of the publication is left in either folder, and nothing is
// said. When the user then writes
// the project anew before that opening (in place, as a script's redirection writes it, or by
// a new file renamed there, as an editor saves), the settlement leaves the user's project as
// it is; when part of the save was in place it changes nothing else either, keeps every
// version and says so.
void settlesEachKill(const std::string &partName);

TEST(JointPublication, KilledAtEachCallAcrossFoldersIsSettledWholeAndKeepsTheUsersEdit) {
  for (const char *partName : {"sub/c.jvkmx", "c.jvkmx"})
    settlesEachKill(partName);
}

void settlesEachKill(const std::string &partName) {
  SCOPED_TRACE(partName);
  jorvak_test::TestDirectory dir("publication-");
  const std::string project = dir / "project.xml", sub = dir / "sub", part = dir / partName;
  fs::create_directory(sub);
  const std::vector<std::string> files{project, part};
  const std::string partBase = fs::path(part).filename().string();
  const std::vector<std::string> lastTexts{"<last project/>", "<last part/>"}, newTexts{"<new project/>",
                                                                                       "<new part/>"};
  const auto reset = [&] {
    for (const std::string &name : namesIn(dir.path(), {}))
      fs::remove_all(dir / name);
    fs::create_directory(sub);
    for (std::size_t i = 0; i < files.size(); ++i)
      jorvak_test::writeFile(files[i], lastTexts[i]);
  };
  // The calls of one whole publication.
  reset();
  std::size_t calls = 0;
  {
    const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) { calls += changesAFolder(call); });
    ASSERT_EQ(jorvak_test::publishTogether(files, newTexts), 0);
  }
  ASSERT_GT(calls, 8u);
  enum class Edit { none, inPlace, replaced };
  const std::string edited = "<the user's project/>";
  for (const Edit edit : {Edit::none, Edit::inPlace, Edit::replaced})
    for (std::size_t killedAt = 1; killedAt <= calls + 1; ++killedAt) {
      SCOPED_TRACE("killed before call " + std::to_string(killedAt) + " of " + std::to_string(calls) +
                   (edit == Edit::none ? "" : edit == Edit::inPlace ? ", the project written in place since"
                                                                    : ", the project replaced since"));
      reset();
      jorvak_test::ChildProcess publisher([&] {
        std::size_t seen = 0;
        const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) {
          if (changesAFolder(call) && ++seen == killedAt)
            ::raise(SIGKILL);
        });
        return jorvak_test::publishTogether(files, newTexts);
      });
      const jorvak_test::RunResult ended = publisher.finish();
      ASSERT_EQ(ended.signal, killedAt <= calls ? SIGKILL : 0);
      if (edit == Edit::inPlace)
        jorvak_test::writeFile(project, edited);
      else if (edit == Edit::replaced) {
        jorvak_test::writeFile(dir / "project.xml~", edited);
        ASSERT_EQ(::rename((dir / "project.xml~").c_str(), project.c_str()), 0);
      }

      bool journalNamed = false;
      for (const std::string &name : namesIn(dir.path(), {}))
        journalNamed =
            journalNamed || (name.find(".publication") != std::string::npos && name.find(".part") == std::string::npos);

      const std::string partBefore = contentOf(part);
      const std::vector<std::string> warnings = JorvakFileReplacement::settleAbandonedPublications(project);
      // What the settlement recorded for the next opening.
      JorvakFileReplacement::takeSettlementNotes(project);
      JorvakFileReplacement::takeSettlementNotes(part);

      const std::string partNow = contentOf(part);
      EXPECT_TRUE(partNow == lastTexts[1] || partNow == newTexts[1]) << partNow;
      // The temporaries of a publisher killed before it named its journal are the next
      // writer's to sweep; those of a journal settled go with it.
      if (!journalNamed)
        for (const std::string &file : files)
          JorvakFileReplacement::removeAbandonedTemporaries(file);
      if (edit == Edit::none) {
        EXPECT_EQ(namesIn(sub, {partBase}), std::vector<std::string>{});
        EXPECT_EQ(contentOf(project), partNow == newTexts[1] ? newTexts[0] : lastTexts[0]);
        EXPECT_EQ(warnings, std::vector<std::string>{});
        EXPECT_EQ(namesIn(dir.path(), {"project.xml", "sub", partBase}), std::vector<std::string>{});
        continue;
      }
      EXPECT_EQ(contentOf(project), edited);
      ASSERT_LE(warnings.size(), 1u) << warnings.front();
      if (warnings.empty()) {
        // Nothing of the save was in place (or all of it, its journal gone): nothing is left
        // but, where the user replaced the project, its version from before, kept.
        EXPECT_EQ(namesIn(sub, {partBase}), std::vector<std::string>{});
        const std::vector<std::string> left = namesIn(dir.path(), {"project.xml", "sub", partBase});
        ASSERT_LE(left.size(), 1u) << left.front();
        if (!left.empty()) {
          EXPECT_EQ(edit, Edit::replaced);
          EXPECT_EQ(left.front().rfind(".project.xml.kept", 0), 0u) << left.front();
          EXPECT_EQ(contentOf(dir / left.front()), lastTexts[0]);
        }
        continue;
      }
      // Part of the save was in place: the user's edit, the part and every version stay, said.
      EXPECT_NE(warnings.front().find("is neither completed nor undone"), std::string::npos) << warnings.front();
      EXPECT_NE(warnings.front().find(project + " holds another file than either of its versions"), std::string::npos)
          << warnings.front();
      EXPECT_EQ(partNow, partBefore);
      bool journalKept = false;
      for (const std::string &name : namesIn(dir.path(), {}))
        journalKept = journalKept || name.rfind(".project.xml.publication", 0) == 0;
      EXPECT_TRUE(journalKept);
    }
}

// A publication's journal has its name only once it is locked: a settlement that comes at the
// moment it gets its name finds its lock taken (here one takes the lock as a settlement would,
// and a settlement runs in another process), and the publication goes on whole.
TEST(JointPublication, JournalIsLockedBeforeItHasItsName) {
  jorvak_test::TestDirectory dir("publication-");
  const Set set{dir.path()};
  set.write("last");
  set.writeNew();
  int lockTaken = -1, settlementChanged = -1;
  std::string settlementSaid = "-";
  {
    const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) {
      const std::string name = fs::path(call.path).filename().string();
      if (!call.made || lockTaken != -1 || name.find(".publication") == std::string::npos ||
          name.find(".part") != std::string::npos)
        return;
      const int fd = ::open(call.path.c_str(), O_RDWR | O_CLOEXEC);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lockTaken = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
      if (lockTaken)
        return; // the publisher's lock is refused now
      const std::string before = set.contents();
      const jorvak_test::RunResult settled = jorvak_test::runInChild([&] {
        for (const std::string &warning : JorvakFileReplacement::settleAbandonedPublications(dir / names[0]))
          std::printf("%s\n", warning.c_str());
      });
      settlementSaid = settled.output;
      settlementChanged = set.contents() != before || !fs::exists(call.path);
      if (fd >= 0)
        ::close(fd);
    });
    JointPublication publication;
    std::string refused;
    EXPECT_EQ(publication.begin(set.replacements(), refused), 0) << refused;
    set.renameNew(names.size());
    publication.finish();
  }
  EXPECT_EQ(lockTaken, 0);
  EXPECT_EQ(settlementChanged, 0);
  EXPECT_EQ(settlementSaid, "");
  EXPECT_EQ(set.contents(), "new r.jvkh5|new r.glmrh5|new r.glmrx|");
  EXPECT_EQ(set.leftOver(), std::vector<std::string>{});
}

// A child that holds `file` open (and, with `readLock`, a read lock on it) until it ends.
std::unique_ptr<jorvak_test::ChildProcess> holdOpen(const std::string &file, bool readLock) {
  auto holder = std::make_unique<jorvak_test::ChildProcess>([file, readLock] {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || (readLock && ::fcntl(fd, F_OFD_SETLK, &lock) != 0))
      return 1;
    std::printf("holding\n");
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
  });
  if (holder->waitFor("holding", 10000) != "holding")
    throw std::runtime_error("cannot hold " + file);
  return holder;
}

// The journal of a killed publisher held by a process that is not its publisher: a read or a
// write lock of another process, or a process that has its publisher's pid now and holds the
// journal open, keeps the journal and the files as they are and is said, naming the process;
// a process of that pid that holds another file of the journal's name (in another folder)
// keeps nothing. Once the holder is gone, the next settlement settles it.
TEST(JointPublication, JournalHeldByAnotherProcessIsSaidWithItsHolder) {
  jorvak_test::TestDirectory dir("publication-");
  const std::string run = dir / "run", elsewhere = dir / "elsewhere";
  enum class Holds { readLock, writeLock, journalOpen, sameNameElsewhere };
  for (const Holds holds : {Holds::readLock, Holds::writeLock, Holds::journalOpen, Holds::sameNameElsewhere}) {
    SCOPED_TRACE(static_cast<int>(holds));
    for (const std::string &folder : {run, elsewhere}) {
      fs::remove_all(folder);
      fs::create_directory(folder);
    }
    // A file the holder opens before the journal has its name (which carries the holder's pid).
    const std::string held = (holds == Holds::sameNameElsewhere ? elsewhere : run) + "/held";
    jorvak_test::writeFile(held, "");
    const bool locks = holds == Holds::readLock || holds == Holds::writeLock;
    std::unique_ptr<jorvak_test::ChildProcess> holder;
    if (!locks)
      holder = holdOpen(held, false);
    Plant p = plantHalfway(holder ? holder->pid() : deadPid(), run, run);
    if (holds == Holds::sameNameElsewhere)
      ASSERT_EQ(::rename(held.c_str(), (elsewhere + "/" + fs::path(p.journal).filename().string()).c_str()), 0);
    else
      ASSERT_EQ(::rename(held.c_str(), p.journal.c_str()), 0);
    writeJournal(p.journal, p.entries);
    if (holds == Holds::readLock)
      holder = holdOpen(p.journal, true);
    else if (holds == Holds::writeLock)
      holder = jorvak_test::holdWriterLock(p.journal);
    const std::string before = Set{run}.contents();

    const std::vector<std::string> warnings = JorvakFileReplacement::settleAbandonedPublications(run + "/r.jvkh5");

    const std::string process = "process " + std::to_string(holder->pid()) + " (" + ownerName(::geteuid()) + ")";
    const std::string self = ownerName(::geteuid());
    if (holds == Holds::sameNameElsewhere) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
      EXPECT_EQ(Set{run}.contents(), "last r.jvkh5|last r.glmrh5|last r.glmrx|");
      EXPECT_FALSE(fs::exists(p.journal));
    } else {
      const std::string reason =
          locks ? process + " holds a " + (holds == Holds::readLock ? "read" : "write") +
                      " lock on it, not its publisher (pid " + std::to_string(p.pid) +
                      "); it is settled once that lock is gone"
                : process + ", of its publisher's pid, holds it open without its lock; it is settled once that "
                            "process ends or lets go of it";
      EXPECT_EQ(warnings, std::vector<std::string>{leftAlone(p.journal, self, reason)});
      EXPECT_EQ(Set{run}.contents(), before);
      EXPECT_TRUE(fs::exists(p.journal));
    }
    holder->closeInput();
    holder->finish();
    if (holds != Holds::sameNameElsewhere) {
      EXPECT_EQ(JorvakFileReplacement::settleAbandonedPublications(run + "/r.jvkh5"), std::vector<std::string>{});
      EXPECT_EQ(Set{run}.contents(), "last r.jvkh5|last r.glmrh5|last r.glmrx|");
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
    set.writeNew();
    {
      JointPublication publication;
      std::string refused;
      ASSERT_EQ(publication.begin(set.replacements(), refused), 0) << refused;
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
  set.writeNew();
  jorvak_test::ChildProcess publisher(
      [&] {
        JointPublication publication;
        std::string refused;
        if (publication.begin(set.replacements(), refused) != 0)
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
  set.writeNew();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.destination);
    std::vector<Replacement> files = set.replacements();
    files.back().destination = c.destination;
    JointPublication publication;
    std::string refused;
    EXPECT_EQ(publication.begin(files, refused), c.error);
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
