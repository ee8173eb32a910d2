/*
 * Checks filesUnder on two temporary trees: a fixed one with links in it, and one in which a
 * second thread keeps making and removing folders during the listing.
 */
#include "testsupport/files_under.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using jorvak_test::filesUnder;
using jorvak_test::TestDirectory;

TEST(FilesUnder, ListsFilesAtAnyDepthSortedEnteringNoLinkedFolder) {
  TestDirectory dir("files-under-", TestDirectory::Home::keep);
  fs::create_directories(dir / "b/c");
  fs::create_directories(dir / "a");
  jorvak_test::writeFile(dir / "b/c/deep.txt", "");
  jorvak_test::writeFile(dir / "a/top.txt", "");
  fs::create_symlink(dir / "b", dir / "linked-folder");
  fs::create_symlink(dir / "a/top.txt", dir / "linked-file");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  // Entering linked-folder would list deep.txt a second time. The link to a file is listed under
  // its own name, and the dangling one is left out.
  EXPECT_EQ(filesUnder(dir.path()),
            (std::vector<std::string>{dir / "a/top.txt", dir / "b/c/deep.txt", dir / "linked-file"}));
  EXPECT_TRUE(filesUnder(dir / "missing").empty());
}

// Other tests make and remove files in the trees the test programs list when they start.
TEST(FilesUnder, AFolderRemovedWhileItIsListedIsLeftOut) {
  TestDirectory dir("files-under-", TestDirectory::Home::keep);
  fs::create_directories(dir / "a-stable");
  jorvak_test::writeFile(dir / "a-stable/kept.txt", "");
  std::atomic<bool> done{false};
  std::thread churn([&] {
    while (!done) {
      std::error_code ec;
      for (int i = 0; i < 20; ++i) {
        fs::create_directories(dir / ("churn/" + std::to_string(i) + "/inner"), ec);
        jorvak_test::writeFile(dir / ("churn/" + std::to_string(i) + "/inner/f"), "");
      }
      fs::remove_all(dir / "churn", ec);
    }
  });
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> files;
    ASSERT_NO_THROW(files = filesUnder(dir.path()));
    ASSERT_FALSE(files.empty());
    // a-stable sorts before churn, so the kept file comes first however much of churn the listing
    // caught.
    EXPECT_EQ(files.front(), dir / "a-stable/kept.txt") << round;
  }
  // Set before the join, which would otherwise wait forever on the loop.
  done = true;
  churn.join();
}

} // namespace
