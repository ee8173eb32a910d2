// A run in a folder whose file system has no hard links and no renames that refuse to replace
// (FUSE exFAT on a USB stick; here a FUSE pass-through that refuses them): it publishes its
// files all the same, says once that it keeps copies, and the next run there replaces them.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <boost/filesystem/operations.hpp>

#include "testsupport/child_process.h"
#include "testsupport/mount_without_links.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = boost::filesystem;

TEST(RunWithoutHardLinks, PublishesItsFilesAndSaysSoOnceARun) {
  jorvak_test::TestDirectory dir("run-without-links-");
  const jorvak_test::MountWithoutLinks mount(dir.path());
  if (!mount.mounted())
    GTEST_SKIP() << "no FUSE mount here: " << mount.why();
  const std::string model = std::string(RUNNER_MODEL_DIR) + "/falling_body.jorvak.xml";
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(mount.path().c_str()), 0);
  for (const char *run : {"first run", "second run, over the first one's files"}) {
    SCOPED_TRACE(run);
    const jorvak_test::RunResult r = jorvak_test::run(RUNNER_PROGRAM, {model});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(jorvak_test::occurrences(r.output, "No hard links can be made in " + mount.path() + " (its file"), 1u)
        << r.output;
    // The series files' lock files stay, as everywhere; nothing of the publication does.
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(mount.path()))
      if (e.path().extension() != ".lock")
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FallingBody.glmrh5", "FallingBody.glmrx", "FallingBody.jvkh5"}));
  }
  EXPECT_EQ(::chdir(before), 0);
}

} // namespace
