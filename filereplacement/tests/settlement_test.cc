// The settlement of a save killed part way across two folders: completed or undone only while
// every file is as the save left it. The user's edit afterwards (by rename, in place, by
// removal, a file made where the save was to make one) in either folder, a folder read-only or
// unmounted at the settlement, a journal of more than a megabyte, a save made between the
// settlement's look and its change, and a reader that starts in the second folder.
#include "filereplacement/joint_publication.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <sched.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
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
using JorvakFileReplacement::Settlements;

std::string contentOf(const std::string &file) { return fs::exists(file) ? jorvak_test::readFile(file) : "-"; }

// Every name in `folder`, sorted.
std::vector<std::string> namesIn(const std::string &folder) {
  std::vector<std::string> all;
  for (const auto &e : fs::directory_iterator(folder))
    all.push_back(e.path().filename().string());
  std::sort(all.begin(), all.end());
  return all;
}

// A save across the folders A and B, in this order: A/a.xml and B/b.xml replaced, A/n.xml
// and B/m.xml made (they had no last version).
struct TwoFolders {
  std::string a, b, files[4];
  explicit TwoFolders(const jorvak_test::TestDirectory &dir)
      : a(dir / "A"), b(dir / "B"), files{a + "/a.xml", b + "/b.xml", a + "/n.xml", b + "/m.xml"} {
    fs::create_directories(a);
    fs::create_directories(b);
    jorvak_test::writeFile(files[0], "<last a/>");
    jorvak_test::writeFile(files[1], "<last b/>");
  }
  std::string contents() const {
    std::string all;
    for (const std::string &f : files)
      all += contentOf(f) + "|";
    return all;
  }
  std::string everything() const {
    std::string all;
    for (const std::string &folder : {a, b})
      for (const std::string &n : namesIn(folder))
        all += n + "=" + contentOf(folder + "/" + n) + " ";
    return all;
  }
};

// A save of `files` (each new text "<new <stem>/>") killed after `renamed` of its renames.
void killedSave(const std::vector<std::string> &files, std::size_t renamed) {
  std::vector<std::string> texts;
  for (const std::string &f : files)
    texts.push_back("<new " + fs::path(f).stem().string() + "/>");
  jorvak_test::ChildProcess saver([&] { return jorvak_test::publishTogether(files, texts, {renamed}); });
  ASSERT_EQ(saver.finish().signal, SIGKILL);
}

// What a settlement that leaves a save as it finds it must have done: said it once, naming
// the file, with every file and every version as they were, twice over.
void expectLeftAsItIs(const TwoFolders &set, const std::string &before, const std::string &differs,
                      const Settlements &settled) {
  EXPECT_EQ(set.everything(), before);
  EXPECT_EQ(settled.done, std::vector<std::string>{});
  ASSERT_EQ(settled.warnings.size(), 1u);
  EXPECT_NE(settled.warnings[0].find("is neither completed nor undone"), std::string::npos) << settled.warnings[0];
  EXPECT_NE(settled.warnings[0].find(differs), std::string::npos) << settled.warnings[0];
  EXPECT_NE(std::find(settled.halfDone.begin(), settled.halfDone.end(), std::make_pair(set.files[0], settled.warnings[0])),
            settled.halfDone.end());
  const Settlements again = JorvakFileReplacement::settlePublications(set.files[1]);
  EXPECT_EQ(again.warnings, settled.warnings);
  EXPECT_EQ(set.everything(), before);
  // The next writer of a file of it (the user's next save) sweeps none of its new files.
  for (const std::string &file : set.files)
    JorvakFileReplacement::removeAbandonedTemporaries(file);
  EXPECT_EQ(set.everything(), before);
}

// The user's edit after a kill, in each folder and each way editors write; killed after the
// first rename (a new, b old: completing it would keep a new beside the user's edit of the old
// b) or after all four (a completed save: undoing it would take back what the user kept).
// Nothing is changed, every version is kept and the file is named; the same save without an
// edit is settled.
TEST(Settlement, UsersEditAfterAKillLeavesEveryVersion) {
  enum class Edit { none, byRename, inPlace, removal, newFile };
  struct Case {
    std::size_t renamed;
    Edit edit;
    int file; // of TwoFolders::files
    std::string differs;
  };
  const std::vector<Case> cases = {
      {1, Edit::none, 0, ""},
      {4, Edit::none, 0, ""},
      {1, Edit::byRename, 0, "a.xml holds another file than either of its versions"},
      {1, Edit::byRename, 1, "b.xml holds another file than either of its versions"},
      {1, Edit::inPlace, 0, "a.xml holds another file than either of its versions"},
      {1, Edit::inPlace, 1, "b.xml holds another file than either of its versions"},
      {1, Edit::removal, 0, "a.xml was removed since"},
      {1, Edit::removal, 1, "b.xml was removed since"},
      {1, Edit::newFile, 2, "n.xml holds another file than either of its versions"},
      {1, Edit::newFile, 3, "m.xml holds another file than either of its versions"},
      {4, Edit::byRename, 0, "a.xml holds another file than either of its versions"},
      {4, Edit::byRename, 1, "b.xml holds another file than either of its versions"},
      {4, Edit::inPlace, 0, "a.xml holds another file than either of its versions"},
      {4, Edit::inPlace, 1, "b.xml holds another file than either of its versions"},
      {4, Edit::removal, 0, "a.xml was removed since"},
      {4, Edit::removal, 1, "b.xml was removed since"},
      {4, Edit::removal, 2, "n.xml, which it made, was removed since"},
      {4, Edit::removal, 3, "m.xml, which it made, was removed since"},
  };
  for (const Case &c : cases) {
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    const std::string &file = set.files[c.file];
    SCOPED_TRACE(std::to_string(c.renamed) + " renamed, edit " + std::to_string(static_cast<int>(c.edit)) + " of " +
                 file);
    killedSave({set.files, set.files + 4}, c.renamed);
    const std::string edited = "<the user's edit, longer than any version/>";
    switch (c.edit) {
    case Edit::none:
      break;
    case Edit::byRename:
      jorvak_test::writeFile(file + "~", edited);
      ASSERT_EQ(::rename((file + "~").c_str(), file.c_str()), 0);
      break;
    case Edit::inPlace:
    case Edit::newFile:
      jorvak_test::writeFile(file, edited);
      break;
    case Edit::removal:
      ASSERT_EQ(::unlink(file.c_str()), 0);
      break;
    }
    const std::string before = set.everything();

    // A reader of the second folder finds the journal of the first through its mark.
    const Settlements settled = JorvakFileReplacement::settlePublications(set.files[1]);

    if (c.edit != Edit::none) {
      expectLeftAsItIs(set, before, c.differs, settled);
      continue;
    }
    EXPECT_EQ(settled.warnings, std::vector<std::string>{});
    EXPECT_EQ(set.contents(), c.renamed == 4 ? "<new a/>|<new b/>|<new n/>|<new m/>|" : "<last a/>|<last b/>|-|-|");
    EXPECT_EQ(namesIn(set.a), (c.renamed == 4 ? std::vector<std::string>{".a.xml.settled", "a.xml", "n.xml"}
                                              : std::vector<std::string>{".a.xml.settled", "a.xml"}));
    EXPECT_EQ(namesIn(set.b), (c.renamed == 4 ? std::vector<std::string>{"b.xml", "m.xml"}
                                              : std::vector<std::string>{"b.xml"}));
  }
}

// A journal of more than a megabyte (900 files of long names), its save killed half way, is
// read whole and undone.
TEST(Settlement, JournalOfAnySizeIsSettled) {
  jorvak_test::TestDirectory dir("settlement-");
  std::string folder = dir.path();
  while (folder.size() < 600) {
    folder += "/" + std::string(120, 'd');
    fs::create_directory(folder);
  }
  std::vector<std::string> files;
  for (int i = 0; i < 900; ++i) {
    files.push_back(folder + "/" + std::string(150, 'f') + std::to_string(i) + ".xml");
    jorvak_test::writeFile(files.back(), "<last/>");
  }
  killedSave(files, files.size() / 2);
  std::uintmax_t journalSize = 0;
  for (const std::string &n : namesIn(folder))
    if (n.find(".publication") != std::string::npos)
      journalSize = fs::file_size(folder + "/" + n);
  ASSERT_GT(journalSize, 1u << 20);

  const Settlements settled = JorvakFileReplacement::settlePublications(files[0]);

  EXPECT_EQ(settled.warnings, std::vector<std::string>{});
  ASSERT_EQ(settled.done.size(), 1u);
  for (const std::string &f : files)
    ASSERT_EQ(contentOf(f), "<last/>") << f;
  EXPECT_EQ(namesIn(folder).size(), files.size() + 1) << "the files and the note of the settlement";
}

// The second folder of a save killed after its first rename moved away before the settlement:
// it is not taken for a folder whose files were all replaced; nothing changes, the journal
// stays and the folder is named. Once it is back, the save is undone.
TEST(Settlement, SecondFolderMovedAwayKeepsEveryVersion) {
  jorvak_test::TestDirectory dir("settlement-");
  const TwoFolders set(dir);
  killedSave({set.files[0], set.files[1], set.files[2], set.files[3]}, 1);
  fs::rename(set.b, dir / "B.moved");
  const std::vector<std::string> before = namesIn(set.a);

  const Settlements settled = JorvakFileReplacement::settlePublications(set.files[0]);

  ASSERT_EQ(settled.warnings.size(), 1u);
  EXPECT_NE(settled.warnings[0].find("the folder of " + set.files[1] + " cannot be reached (No such file or directory)"),
            std::string::npos)
      << settled.warnings[0];
  EXPECT_EQ(namesIn(set.a), before);
  EXPECT_EQ(contentOf(set.files[0]), "<new a/>");
  fs::rename(dir / "B.moved", set.b);
  EXPECT_EQ(JorvakFileReplacement::settlePublications(set.files[1]).done.size(), 1u);
  EXPECT_EQ(set.contents(), "<last a/>|<last b/>|-|-|");
}

// Runs `body` in a child with a mount namespace of its own (mounts private), so that a test may
// bind, remount and unmount folders: "skip: <why>" when the kernel refuses one.
jorvak_test::RunResult inMountNamespace(const std::function<void()> &body) {
  return jorvak_test::runInChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      std::printf("skip: no mount namespace of its own (%s)\n", std::strerror(errno));
      return;
    }
    body();
  });
}

// The second folder of a save killed after its first rename is bound from elsewhere; before
// the settlement it is remounted read-only, or unmounted (the empty folder below shows). The
// journal, the kept and the new files stay, nothing changes, the files are named; once the
// folder is back as it was, the next settlement undoes the save.
TEST(Settlement, SecondFolderReadOnlyOrUnmountedKeepsEveryVersion) {
  for (const bool unmount : {false, true}) {
    SCOPED_TRACE(unmount ? "unmounted" : "read-only");
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    const std::string elsewhere = dir / "elsewhere";
    fs::rename(set.b, elsewhere);
    fs::create_directory(set.b);
    const jorvak_test::RunResult ran = inMountNamespace([&] {
      if (::mount(elsewhere.c_str(), set.b.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        std::printf("skip: cannot bind a folder (%s)\n", std::strerror(errno));
        return;
      }
      const std::vector<std::string> files{set.files[0], set.files[1], set.files[2], set.files[3]};
      killedSave(files, 1);
      const std::string before = set.everything();
      if (unmount ? ::umount2(set.b.c_str(), 0) != 0
                  : ::mount(nullptr, set.b.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        std::printf("skip: cannot change the mount (%s)\n", std::strerror(errno));
        return;
      }
      const std::string changed = set.everything();
      const Settlements settled = JorvakFileReplacement::settlePublications(set.files[0]);
      std::printf("unchanged %d\n", set.everything() == changed);
      std::printf("warnings %zu: %s\n", settled.warnings.size(),
                  settled.warnings.empty() ? "" : settled.warnings[0].c_str());
      std::printf("half done %zu\n", settled.halfDone.size());
      if (unmount && ::mount(elsewhere.c_str(), set.b.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return;
      if (!unmount && ::mount(nullptr, set.b.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) != 0)
        return;
      std::printf("back %d\n", set.everything() == before);
      const Settlements again = JorvakFileReplacement::settlePublications(set.files[0]);
      std::printf("settled %zu %zu %s\n", again.done.size(), again.warnings.size(), set.contents().c_str());
    });
    if (ran.output.rfind("skip: ", 0) == 0)
      GTEST_SKIP() << ran.output;
    const std::string why = unmount ? "b.xml was removed since" : "cannot be changed (Read-only file system)";
    EXPECT_NE(ran.output.find("unchanged 1\n"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("warnings 1: A publication that ended part way"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find(why), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("half done 4\n"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("back 1\n"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("settled 1 0 <last a/>|<last b/>|-|-|\n"), std::string::npos) << ran.output;
  }
}

// A save by rename of a file (or of the second file) at the moment the settlement puts its
// last version back, after it looked at every file: the user's file is never replaced, and
// the settlement stops there, says so and keeps its journal.
TEST(Settlement, SaveBetweenTheLookAndTheChangeIsKept) {
  for (const int saved : {0, 1}) {
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    const std::string &file = set.files[saved];
    SCOPED_TRACE(file);
    killedSave({set.files[0], set.files[1], set.files[2], set.files[3]}, 3);
    bool forced = false;
    Settlements settled;
    {
      const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) {
        if (forced || call.returned || call.kind != testsupport::SystemCall::Kind::rename || call.path != file)
          return;
        forced = true;
        jorvak_test::writeFile(file + "~", "<the user's save/>");
        ::rename((file + "~").c_str(), file.c_str());
      });
      settled = JorvakFileReplacement::settlePublications(set.files[0]);
    }
    ASSERT_TRUE(forced);
    EXPECT_EQ(contentOf(file), "<the user's save/>");
    ASSERT_EQ(settled.warnings.size(), 1u);
    EXPECT_NE(settled.warnings[0].find(file + " was written while it was settled"), std::string::npos)
        << settled.warnings[0];
    EXPECT_EQ(settled.done, std::vector<std::string>{});
    bool journalKept = false;
    for (const std::string &n : namesIn(set.a))
      journalKept = journalKept || n.find(".publication") != std::string::npos;
    EXPECT_TRUE(journalKept);
    // The version from before is kept; a file already put back keeps the save's new one.
    const std::string all = set.everything();
    EXPECT_NE(all.find(saved == 0 ? "<last a/>" : "<last b/>"), std::string::npos) << all;
    if (saved == 1) {
      EXPECT_NE(all.find("<new a/>"), std::string::npos) << all;
    }
  }
}

// What its user chose for a save left as it was found, after a kill after the first rename (a
// new, the rest not yet) and the user's edit: every file gets that save's version, or its
// version from before, where each one's lies somewhere; a file written since is kept beside
// itself, never removed; where a chosen version lies nowhere nothing is changed. A save made
// at the moment of a change is kept.
TEST(Settlement, AUsersChoiceGivesEveryFileItsVersionAndKeepsWhatWasWrittenSince) {
  using JorvakFileReplacement::Chosen;
  enum class Edit { byRename, newFile, removal, byRenameAtTheChange };
  struct Case {
    Edit edit;
    int file; // of TwoFolders::files
    Chosen chosen;
    bool mayComplete, mayUndo;
    std::string contents; // after the choice ("" : as before it)
  };
  const std::string ofThatSave = "<new a/>|<new b/>|<new n/>|<new m/>|", fromBefore = "<last a/>|<last b/>|-|-|";
  const std::vector<Case> cases = {
      {Edit::byRename, 1, Chosen::versionsOfThatSave, true, true, ofThatSave},
      {Edit::byRename, 1, Chosen::versionsFromBefore, true, true, fromBefore},
      {Edit::byRename, 0, Chosen::versionsFromBefore, false, true, fromBefore},
      {Edit::byRename, 0, Chosen::versionsOfThatSave, false, true, ""},
      {Edit::newFile, 3, Chosen::versionsFromBefore, true, true, fromBefore},
      {Edit::removal, 0, Chosen::versionsOfThatSave, false, true, ""},
      {Edit::removal, 0, Chosen::versionsFromBefore, false, true, fromBefore},
      {Edit::byRenameAtTheChange, 1, Chosen::versionsOfThatSave, true, true, ""},
  };
  const std::string edited = "<the user's edit, longer than any version/>";
  for (const Case &c : cases) {
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    const std::string &file = set.files[c.file];
    SCOPED_TRACE(std::to_string(static_cast<int>(c.edit)) + " of " + file + ", chosen " +
                 std::to_string(static_cast<int>(c.chosen)));
    killedSave({set.files, set.files + 4}, 1);
    if (c.edit == Edit::removal)
      ASSERT_EQ(::unlink(file.c_str()), 0);
    else {
      jorvak_test::writeFile(file + "~", edited);
      ASSERT_EQ(::rename((file + "~").c_str(), file.c_str()), 0);
    }
    const Settlements found = JorvakFileReplacement::settlePublications(set.files[1]);
    ASSERT_EQ(found.unsettled.size(), 1u);
    const JorvakFileReplacement::Unsettled &u = found.unsettled[0];
    EXPECT_EQ(u.mayComplete, c.mayComplete);
    EXPECT_EQ(u.mayUndo, c.mayUndo);
    ASSERT_EQ(u.files.size(), 4u);
    EXPECT_EQ(u.files[0].versionBefore.find(set.a + "/.a.xml.kept"), 0u) << u.files[0].versionBefore;
    const std::string before = set.everything();
    bool forced = false;
    Settlements chosen;
    {
      const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) {
        if (c.edit != Edit::byRenameAtTheChange || forced || call.returned ||
            call.kind != testsupport::SystemCall::Kind::rename || call.path != file)
          return;
        forced = true;
        jorvak_test::writeFile(file + "~", "<the user's save/>");
        ::rename((file + "~").c_str(), file.c_str());
      });
      chosen = JorvakFileReplacement::settleAsChosen(u.journal, c.chosen);
    }
    const std::string all = set.everything();
    if (c.contents.empty()) {
      ASSERT_EQ(chosen.warnings.size(), 1u);
      EXPECT_EQ(chosen.done, std::vector<std::string>{});
      if (c.edit == Edit::byRenameAtTheChange) {
        EXPECT_TRUE(forced);
        EXPECT_EQ(contentOf(file), "<the user's save/>");
        EXPECT_NE(all.find("<new b/>"), std::string::npos) << all;
        EXPECT_NE(chosen.warnings[0].find(file + " was written while it was settled"), std::string::npos)
            << chosen.warnings[0];
      } else
        EXPECT_EQ(all, before);
      continue;
    }
    EXPECT_EQ(chosen.warnings, std::vector<std::string>{});
    EXPECT_EQ(set.contents(), c.contents);
    ASSERT_EQ(chosen.done.size(), 1u);
    EXPECT_NE(chosen.done[0].find(c.chosen == Chosen::versionsOfThatSave ? "completed as its user chose"
                                                                          : "undone as its user chose"),
              std::string::npos)
        << chosen.done[0];
    // Neither journal nor mark; the file written since lies beside its file, said.
    EXPECT_EQ(all.find(".publication"), std::string::npos) << all;
    EXPECT_EQ(all.find(".publishing"), std::string::npos) << all;
    if (c.edit != Edit::removal) {
      // Under the visible name the look named beforehand.
      const std::string keptAs = file + ".written-since-1";
      EXPECT_EQ(u.files[static_cast<std::size_t>(c.file)].movedTo, keptAs);
      EXPECT_NE(chosen.done[0].find(file + ", written since the save, is kept as " + keptAs + ";"), std::string::npos)
          << chosen.done[0];
      EXPECT_EQ(contentOf(keptAs), edited);
    }
  }
}

// A save killed after its first rename, b.xml then written by another program (the files are
// of two saves), then the user's own save of the files (as the editor writes a project opened
// as it was left): once that save has written every file the journal
// names, in both folders, the journal and its marks go and each version it left (a's last
// version, the new files never put in place) lies beside its file under a visible name, never
// over one there; the next settlement finds nothing. A file left out of the user's save (or
// not among those it names), or a journal it cannot trust, keeps the question open: nothing
// changes. Where every file was written since all the same (m.xml by another program), the
// next settlement finds them of one version and sets the save aside itself.
TEST(Settlement, ASaveOfEveryFileSetsAsideTheVersionsOfTheSaveItReplaces) {
  struct Case {
    const char *what;
    std::vector<int> written, named; // of TwoFolders::files: by the user's save, and said to be
    bool setAside, othersMayWriteTheJournal = false, nextSetsAside = false;
  };
  const std::vector<Case> cases = {
      {"every file", {0, 1, 2, 3}, {0, 1, 2, 3}, true},
      {"m.xml left out", {0, 1, 2}, {0, 1, 2}, false},
      {"m.xml written by another, not named", {0, 1, 2, 3}, {0, 1, 2}, false, false, true},
      {"a journal that others may write", {0, 1, 2, 3}, {0, 1, 2, 3}, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    killedSave({set.files, set.files + 4}, 1);
    jorvak_test::writeFile(set.files[1] + "~", "<the user's edit/>");
    ASSERT_EQ(::rename((set.files[1] + "~").c_str(), set.files[1].c_str()), 0);
    // A name of the visible form that the user holds already stays theirs.
    jorvak_test::writeFile(set.files[0] + ".before-save-1", "<the user's own/>");
    const Settlements found = JorvakFileReplacement::settlePublications(set.files[0]);
    ASSERT_EQ(found.unsettled.size(), 1u);
    std::vector<std::string> written, named, texts;
    for (int i : c.written) {
      written.push_back(set.files[i]);
      texts.push_back("<saved " + std::to_string(i) + "/>");
    }
    for (int i : c.named)
      named.push_back(set.files[i]);
    ASSERT_EQ(jorvak_test::publishTogether(written, texts), 0);
    if (c.othersMayWriteTheJournal) {
      ASSERT_EQ(::chmod(found.unsettled[0].journal.c_str(), 0666), 0);
    }
    const std::string before = set.everything();
    const Settlements superseded = JorvakFileReplacement::setAsideSupersededPublication(found.unsettled[0].journal, named);
    EXPECT_EQ(superseded.warnings.size(), c.othersMayWriteTheJournal ? 1u : 0u);
    const std::string all = set.everything();
    if (!c.setAside) {
      EXPECT_EQ(superseded.done, std::vector<std::string>{});
      EXPECT_EQ(all, before);
      EXPECT_EQ(JorvakFileReplacement::settlePublications(set.files[0]).unsettled.size(), c.nextSetsAside ? 0u : 1u);
      continue;
    }
    EXPECT_EQ(set.contents(), "<saved 0/>|<saved 1/>|<saved 2/>|<saved 3/>|");
    EXPECT_EQ(all.find(".publication"), std::string::npos) << all;
    EXPECT_EQ(all.find(".publishing"), std::string::npos) << all;
    EXPECT_EQ(contentOf(set.files[0] + ".before-save-1"), "<the user's own/>");
    const std::pair<std::string, std::string> versions[] = {{set.files[0] + ".before-save-2", "<last a/>"},
                                                            {set.files[1] + ".before-save-1", "<last b/>"},
                                                            {set.files[1] + ".before-save-2", "<new b/>"},
                                                            {set.files[2] + ".before-save-1", "<new n/>"},
                                                            {set.files[3] + ".before-save-1", "<new m/>"}};
    ASSERT_EQ(superseded.done.size(), 1u);
    for (const auto &[name, text] : versions) {
      EXPECT_EQ(contentOf(name), text);
      EXPECT_NE(superseded.done[0].find(" is kept as " + name), std::string::npos) << superseded.done[0];
    }
    EXPECT_NE(superseded.done[0].find("this save has written every one of its files since"), std::string::npos)
        << superseded.done[0];
    const Settlements next = JorvakFileReplacement::settlePublications(set.files[1]);
    EXPECT_TRUE(next.unsettled.empty());
    EXPECT_EQ(next.warnings, std::vector<std::string>{});
    EXPECT_EQ(JorvakFileReplacement::takeSettlementNotes(set.files[0]), std::vector<std::string>{})
        << "said by the save, once";
  }
}


// A save of the four files killed before the first call the seam sees that `killHere` picks.
void killedSaveAt(const std::vector<std::string> &files, const std::function<bool(const testsupport::SystemCall &)> &killHere) {
  std::vector<std::string> texts;
  for (const std::string &f : files)
    texts.push_back("<new " + fs::path(f).stem().string() + "/>");
  jorvak_test::ChildProcess saver([&] {
    const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) {
      if (!call.returned && killHere(call))
        ::raise(SIGKILL);
    });
    return jorvak_test::publishTogether(files, texts);
  });
  ASSERT_EQ(saver.finish().signal, SIGKILL);
}

bool removes(const testsupport::SystemCall &call, const char *infix) {
  return call.kind == testsupport::SystemCall::Kind::unlink && call.path.find(infix) != std::string::npos;
}

// The journal of the save (there is one, in A).
std::string journalIn(const TwoFolders &set) {
  for (const std::string &n : namesIn(set.a))
    if (n.find(".publication") != std::string::npos)
      return set.a + "/" + n;
  return "";
}

// Another program's save of `file` whole: by rename (most editors) or in place.
void writtenByAnother(const std::string &file, const std::string &text, bool byRename) {
  if (!byRename)
    return jorvak_test::writeFile(file, text);
  jorvak_test::writeFile(file + "~", text);
  ASSERT_EQ(::rename((file + "~").c_str(), file.c_str()), 0);
}

// Names of the settlement's own (journals, marks, kept versions, files taken away), which no
// settlement leaves once it acted.
std::string ownNames(const TwoFolders &set) {
  std::string own;
  for (const std::string &folder : {set.a, set.b})
    for (const std::string &n : namesIn(folder))
      for (const char *infix : {".publication", ".publishing", ".kept", ".undone"})
        if (n.find(infix) != std::string::npos)
          own += n + " ";
  return own;
}

// A save killed part way whose every file was then written whole by other programs (by rename
// and in place): the files are of one version, none of the save's, so the settlement sets the
// save aside at once. The journal and its marks go, each version it left lies beside its file
// under a visible name, the user's files stay, and what was done is said and noted for the
// next opening; the next settlement finds nothing.
TEST(Settlement, ASaveWhoseEveryFileWasWrittenSinceIsSetAside) {
  struct Case {
    std::size_t renamed;
    // What lies beside a.xml, b.xml, n.xml and m.xml as "<name>.before-save-1" ("-": nothing):
    // a kept last version, a new file never put in place; b.xml and m.xml are written in place,
    // a.xml and n.xml by rename.
    std::string beside;
  };
  const std::vector<Case> cases = {
      {1, "<last a/>|<new b/>|<new n/>|<new m/>|"}, // b's last version is the file edited in place
      {2, "<last a/>|<last b/>|<new n/>|<new m/>|"},
      {4, "<last a/>|<last b/>|-|-|"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.renamed) + " renamed");
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    killedSave({set.files, set.files + 4}, c.renamed);
    for (int i = 0; i < 4; ++i)
      writtenByAnother(set.files[i], "<written since " + std::to_string(i) + "/>", i % 2 == 0);

    const Settlements settled = JorvakFileReplacement::settlePublications(set.files[1]);

    EXPECT_EQ(settled.warnings, std::vector<std::string>{});
    EXPECT_TRUE(settled.unsettled.empty());
    EXPECT_TRUE(settled.halfDone.empty());
    EXPECT_EQ(set.contents(), "<written since 0/>|<written since 1/>|<written since 2/>|<written since 3/>|");
    EXPECT_EQ(ownNames(set), "");
    std::string beside;
    for (const std::string &file : set.files)
      beside += contentOf(file + ".before-save-1") + "|";
    EXPECT_EQ(beside, c.beside);
    ASSERT_EQ(settled.done.size(), 1u);
    EXPECT_NE(settled.done[0].find("every one of its files was written since (by another save or program)"),
              std::string::npos)
        << settled.done[0];
    EXPECT_NE(settled.done[0].find(" is kept as " + set.files[0] + ".before-save-1"), std::string::npos)
        << settled.done[0];
    EXPECT_EQ(JorvakFileReplacement::takeSettlementNotes(set.files[0]), settled.done);
    const Settlements next = JorvakFileReplacement::settlePublications(set.files[0]);
    EXPECT_EQ(next.done, std::vector<std::string>{});
    EXPECT_EQ(next.warnings, std::vector<std::string>{});
  }
}

// What the look offers is what the settle then does, whatever a settlement recorded: a save
// killed part way (the decision that a settlement began, "completed" or "undone", written in
// its journal as one ended on its way records it), then one file written by another program.
// Each choice is made on a fresh copy of that state: one offered is settled and leaves nothing
// of the settlement's own beside the files; one not offered is refused, nothing changed.
TEST(Settlement, TheChoicesOfferedAreExactlyThoseItsSettleMakes) {
  using JorvakFileReplacement::Chosen;
  enum class Edit { byRename, inPlace, removal };
  struct Case {
    std::size_t renamed;
    const char *recorded; // the decision line in the journal, "" for none
    int file;             // of TwoFolders::files, written since
    Edit edit;
    bool mayComplete, mayUndo;
  };
  const std::vector<Case> cases = {
      {4, "settling completed\n", 1, Edit::byRename, false, false},
      {4, "settling completed\n", 1, Edit::inPlace, false, false},
      {4, "settling completed\n", 0, Edit::removal, false, false},
      {1, "settling undone\n", 3, Edit::byRename, false, true},
      {1, "settling completed\n", 3, Edit::byRename, true, false},
      {1, "", 1, Edit::byRename, true, true},
      {1, "", 0, Edit::removal, false, true},
  };
  for (const Case &c : cases)
    for (const Chosen chosen : {Chosen::versionsOfThatSave, Chosen::versionsFromBefore}) {
      const bool offered = chosen == Chosen::versionsOfThatSave ? c.mayComplete : c.mayUndo;
      SCOPED_TRACE(std::to_string(c.renamed) + " renamed, recorded \"" + c.recorded + "\", file " +
                   std::to_string(c.file) + ", edit " + std::to_string(static_cast<int>(c.edit)) +
                   (chosen == Chosen::versionsOfThatSave ? ", of that save" : ", from before"));
      jorvak_test::TestDirectory dir("settlement-");
      const TwoFolders set(dir);
      killedSave({set.files, set.files + 4}, c.renamed);
      if (*c.recorded) {
        const int fd = ::open(journalIn(set).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, c.recorded, std::strlen(c.recorded)), static_cast<ssize_t>(std::strlen(c.recorded)));
        ::close(fd);
      }
      const std::string &file = set.files[c.file];
      if (c.edit == Edit::removal)
        ASSERT_EQ(::unlink(file.c_str()), 0);
      else
        writtenByAnother(file, "<the user's edit, longer than any version/>", c.edit == Edit::byRename);

      const Settlements found = JorvakFileReplacement::settlePublications(set.files[0]);
      ASSERT_EQ(found.unsettled.size(), 1u);
      EXPECT_EQ(found.unsettled[0].mayComplete, c.mayComplete);
      EXPECT_EQ(found.unsettled[0].mayUndo, c.mayUndo);
      const std::string before = set.everything();
      const Settlements settled = JorvakFileReplacement::settleAsChosen(found.unsettled[0].journal, chosen);
      EXPECT_EQ(settled.done.size(), offered ? 1u : 0u) << (settled.warnings.empty() ? "" : settled.warnings[0]);
      if (offered) {
        EXPECT_EQ(ownNames(set), "");
        EXPECT_EQ(set.contents(), chosen == Chosen::versionsOfThatSave
                                      ? "<new a/>|<new b/>|<new n/>|<new m/>|"
                                      : "<last a/>|<last b/>|-|-|");
      } else
        EXPECT_EQ(set.everything(), before);
    }
}

// A save killed as it removed its own journal (every file renamed, every kept version gone,
// its decision recorded) had ended: with or without a file written since, the next
// settlement drops the journal and its marks, changes no file and asks nothing.
TEST(Settlement, ASaveKilledAtItsJournalsRemovalIsFinished) {
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "b.xml written since" : "no edit");
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    killedSaveAt({set.files, set.files + 4}, [](const testsupport::SystemCall &call) { return removes(call, ".publication"); });
    ASSERT_NE(journalIn(set), "");
    if (edited)
      writtenByAnother(set.files[1], "<the user's edit/>", true);
    const std::string contents = set.contents();

    // Its marks went first: a reader of the folder of its journal finds it.
    const Settlements settled = JorvakFileReplacement::settlePublications(set.files[0]);

    EXPECT_EQ(settled.warnings, std::vector<std::string>{});
    EXPECT_TRUE(settled.unsettled.empty());
    EXPECT_TRUE(settled.halfDone.empty());
    EXPECT_EQ(set.contents(), contents);
    EXPECT_EQ(ownNames(set), "");
  }
}

// Where the file system has no hard links, the last versions are kept as copies: a copy changed
// in place since, at its length, is not taken for the version from before (the undo that would
// put it back is refused, naming it); an unchanged one is put back.
TEST(Settlement, AKeptCopyIsKnownByItsBytes) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "the copy changed" : "the copy as kept");
    jorvak_test::TestDirectory dir("settlement-");
    const TwoFolders set(dir);
    const std::vector<std::string> files{set.files, set.files + 4};
    jorvak_test::ChildProcess saver([&] {
      const testsupport::WithoutHardLinks refusal(dir.path());
      return jorvak_test::publishTogether(files, {"<new a/>", "<new b/>", "<new n/>", "<new m/>"}, {1});
    });
    ASSERT_EQ(saver.finish().signal, SIGKILL);
    std::string copy;
    for (const std::string &n : namesIn(set.a))
      if (n.rfind(".a.xml.kept", 0) == 0)
        copy = set.a + "/" + n;
    ASSERT_NE(copy, "");
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    ASSERT_EQ(st.st_nlink, 1u) << "a copy, not a link";
    if (changed)
      jorvak_test::writeFile(copy, "<LAST a/>");

    const Settlements settled = JorvakFileReplacement::settlePublications(set.files[0]);

    if (!changed) {
      EXPECT_EQ(settled.warnings, std::vector<std::string>{});
      EXPECT_EQ(set.contents(), "<last a/>|<last b/>|-|-|");
      continue;
    }
    EXPECT_EQ(contentOf(set.files[0]), "<new a/>");
    ASSERT_EQ(settled.warnings.size(), 1u);
    EXPECT_NE(settled.warnings[0].find("the version from before of " + set.files[0] + ", kept as " + copy +
                                       ", was changed since"),
              std::string::npos)
        << settled.warnings[0];
  }
}

// A last version changed no earlier than the save's new file (here stamped later, as a clock
// that ticks every 2 s stamps both alike), then written in place at its length and stamped
// with its very time again: it is not taken for the version from before. The user, asked (m.xml
// was written since too), chooses the save's versions: b.xml's edit is kept beside it, not
// removed as the version not chosen.
TEST(Settlement, ALastVersionWrittenWithinItsTimesTickIsKnownByItsBytes) {
  jorvak_test::TestDirectory dir("settlement-");
  const TwoFolders set(dir);
  const std::string &b = set.files[1];
  const struct timespec later[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) + 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), later, 0), 0);
  killedSave({set.files, set.files + 4}, 1);
  writtenByAnother(set.files[3], "<m written since/>", true);
  jorvak_test::writeFile(b, "<LAST b/>");
  ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), later, 0), 0);

  const Settlements found = JorvakFileReplacement::settlePublications(set.files[0]);
  ASSERT_EQ(found.unsettled.size(), 1u);
  EXPECT_EQ(found.unsettled[0].files[1].holds, "another file (written since the save)");
  const Settlements settled =
      JorvakFileReplacement::settleAsChosen(found.unsettled[0].journal, JorvakFileReplacement::Chosen::versionsOfThatSave);

  ASSERT_EQ(settled.done.size(), 1u) << (settled.warnings.empty() ? "" : settled.warnings[0]);
  EXPECT_EQ(set.contents(), "<new a/>|<new b/>|<new n/>|<new m/>|");
  EXPECT_EQ(contentOf(b + ".written-since-1"), "<LAST b/>");
}

} // namespace
