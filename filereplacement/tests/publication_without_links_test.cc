// Files published together where the file system has neither hard links nor renames that
// refuse to replace (FUSE exFAT on a USB stick, any file system of libfuse 2): the publication
// still succeeds, never leaves a name without a whole file, is settled whole after a kill at
// any of its calls, and says once that it keeps copies. On a FUSE pass-through that refuses
// link(2), and without FUSE where the system-call seam refuses those calls.
#include "filereplacement/joint_publication.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "filereplacement/replacement_temporary.h"
#include "filereplacement/tests/publish_together.h"
#include "testsupport/child_process.h"
#include "testsupport/mount_without_links.h"
#include "testsupport/system_call_seam.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = boost::filesystem;

// A project and a file it references in a subfolder, with their last and new texts.
struct Save {
  std::string folder;
  std::vector<std::string> files() const { return {folder + "/project.xml", folder + "/sub/part.jvkmx"}; }
  const std::vector<std::string> lastTexts{"<last project/>", "<last part/>"}, newTexts{"<new project/>",
                                                                                       "<new part/>"};

  void reset() const {
    for (const auto &e : fs::directory_iterator(folder))
      fs::remove_all(e.path());
    fs::create_directory(folder + "/sub");
    for (std::size_t i = 0; i < files().size(); ++i)
      jorvak_test::writeFile(files()[i], lastTexts[i]);
  }
  // The texts of the files, "-" for a missing one.
  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const std::string &file : files())
      all.push_back(fs::exists(file) ? jorvak_test::readFile(file) : "-");
    return all;
  }
  // Every other name in the folder and its subfolder.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> left;
    for (const std::string &in : {folder, folder + "/sub"})
      for (const auto &e : fs::directory_iterator(in)) {
        const std::string n = e.path().string();
        // A settlement's note of what it did is kept for the next opening to say.
        const bool note = n.size() > 8 && n.compare(n.size() - 8, 8, ".settled") == 0;
        if (n != folder + "/sub" && n != files()[0] && n != files()[1] && !note)
          left.push_back(n);
      }
    std::sort(left.begin(), left.end());
    return left;
  }
};

// Writes the new texts and publishes them: 0 when all are published, with the publication's
// notice in `notice`.
int publishSave(const Save &save, std::string &notice) {
  jorvak_test::PublishingAs as;
  as.notice = &notice;
  return jorvak_test::publishTogether(save.files(), save.newTexts, as);
}

// The save published in this process twice: it succeeds, and only the first one says that its
// folders keep copies; then killed before each call the seam sees (its renames, links, unlinks,
// syncs and creations) in a child: every file holds its last or its new text at the kill, and
// the next settlement makes both the last or both the new ones, leaves nothing behind and says
// nothing. `withoutLinks`: the seam refuses links in the child (a folder with hard links).
void publishesAndSettlesEachKill(const Save &save, bool withoutLinks) {
  save.reset();
  {
    std::unique_ptr<testsupport::WithoutHardLinks> refusal;
    if (withoutLinks)
      refusal = std::make_unique<testsupport::WithoutHardLinks>(save.folder);
    std::string first, second;
    ASSERT_EQ(publishSave(save, first), 0) << first;
    EXPECT_EQ(save.texts(), save.newTexts);
    EXPECT_EQ(save.leftOver(), std::vector<std::string>{});
    EXPECT_EQ(first.rfind("No hard links can be made in " + save.folder + ", " + save.folder + "/sub (its file", 0),
              0u)
        << first;
    save.reset();
    ASSERT_EQ(publishSave(save, second), 0) << second;
    EXPECT_EQ(second, "") << "said once in a process";
  }
  save.reset();
  std::size_t calls = 0;
  {
    std::unique_ptr<testsupport::WithoutHardLinks> refusal;
    if (withoutLinks)
      refusal = std::make_unique<testsupport::WithoutHardLinks>(save.folder);
    const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) { calls += !call.returned; });
    std::string notice;
    ASSERT_EQ(publishSave(save, notice), 0) << notice;
  }
  ASSERT_GT(calls, 10u);
  for (std::size_t killedAt = 1; killedAt <= calls; ++killedAt) {
    SCOPED_TRACE("killed before call " + std::to_string(killedAt) + " of " + std::to_string(calls));
    save.reset();
    jorvak_test::ChildProcess publisher([&] {
      std::unique_ptr<testsupport::WithoutHardLinks> refusal;
      if (withoutLinks)
        refusal = std::make_unique<testsupport::WithoutHardLinks>(save.folder);
      std::size_t seen = 0;
      const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) {
        if (!call.returned && ++seen == killedAt)
          ::raise(SIGKILL);
      });
      std::string notice;
      return publishSave(save, notice);
    });
    ASSERT_EQ(publisher.finish().signal, SIGKILL);
    const std::vector<std::string> atKill = save.texts();
    for (std::size_t i = 0; i < atKill.size(); ++i)
      EXPECT_TRUE(atKill[i] == save.lastTexts[i] || atKill[i] == save.newTexts[i]) << atKill[i];

    EXPECT_EQ(JorvakFileReplacement::settleAbandonedPublications(save.files()[0]), std::vector<std::string>{});
    // What a publisher killed before it named its journal left is swept by the next writer.
    for (const std::string &file : save.files())
      JorvakFileReplacement::removeAbandonedTemporaries(file);
    const std::vector<std::string> settled = save.texts();
    EXPECT_TRUE(settled == save.lastTexts || settled == save.newTexts) << settled[0] << " " << settled[1];
    EXPECT_EQ(save.leftOver(), std::vector<std::string>{});
  }
}

TEST(PublicationWithoutHardLinks, OnAFuseFileSystemThatRefusesLinksIsWholeAtEveryKill) {
  jorvak_test::TestDirectory dir("without-links-");
  const jorvak_test::MountWithoutLinks mount(dir.path());
  if (!mount.mounted())
    GTEST_SKIP() << "no FUSE mount here: " << mount.why();
  const std::string file = mount.path() + "/file";
  jorvak_test::writeFile(file, "");
  ASSERT_NE(::link(file.c_str(), (mount.path() + "/linked").c_str()), 0);
  EXPECT_EQ(errno, EPERM);
  fs::remove(file);
  publishesAndSettlesEachKill(Save{mount.path()}, false);
}

TEST(PublicationWithoutHardLinks, WhereTheSeamRefusesLinksIsWholeAtEveryKill) {
  jorvak_test::TestDirectory dir("without-links-");
  publishesAndSettlesEachKill(Save{dir.path()}, true);
}

} // namespace
