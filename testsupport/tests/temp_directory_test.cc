/*
 * Checks that a TestDirectory makes its folder, takes over HOME while it lives, and on leaving
 * scope removes the tree and puts HOME back.
 */
#include "testsupport/temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using jorvak_test::TestDirectory;

TEST(TestDirectory, IsHomeWhileItLivesAndIsRemovedWithItsContent) {
  // Copied into a string, because the pointer from getenv may go stale once HOME is changed.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string path;
  {
    TestDirectory dir("support-");
    path = dir.path();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(fs::path(path).filename().string().rfind("support-", 0), 0u);
    EXPECT_EQ(std::getenv("HOME"), path);
    fs::create_directories(dir / "a/b");
    jorvak_test::writeFile(dir / "a/b/c.txt", "text");
    EXPECT_EQ(jorvak_test::readFile(dir / "a/b/c.txt"), "text");
    {
      // With Home::keep, HOME stays with the outer directory.
      TestDirectory keep("other-", TestDirectory::Home::keep);
      EXPECT_EQ(std::getenv("HOME"), path);
    }
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", home);
  EXPECT_THROW(jorvak_test::readFile(path + "/gone"), std::runtime_error);
}

} // namespace
