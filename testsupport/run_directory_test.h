#ifndef JORVAK_TESTSUPPORT_RUN_DIRECTORY_TEST_H
#define JORVAK_TESTSUPPORT_RUN_DIRECTORY_TEST_H

// Header only: the fixture of tests that run programs on model files. Each test works in a
// fresh directory (the working directory while it runs) and checks the files written there
// with Python scripts (Debian's /usr/bin/python3 with h5py, NumPy and SciPy).

#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

namespace jorvak_test {

class RunDirectoryTest : public ::testing::Test {
 protected:
  explicit RunDirectoryTest(const std::string &prefix = "jorvak-run-") : dir(prefix) {}

  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
    oldDir = buf;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(oldDir.c_str()), 0); }

  // Runs a Python script in the run directory; its output on failure.
  static void python(const std::string &script) {
    writeFile("check.py", script);
    const RunResult r = run("/usr/bin/python3", {"check.py"});
    EXPECT_EQ(r.status, 0) << r.output;
  }

  TestDirectory dir;
  std::string oldDir;
};

} // namespace jorvak_test

#endif
