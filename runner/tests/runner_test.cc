// The runner program as a child process, run in a fresh directory of its own.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

using namespace std;
using jorvak_test::ChildProcess;
using jorvak_test::RunResult;

namespace {

string model(const string &name) { return string(RUNNER_MODEL_DIR) + "/" + name + ".jorvak.xml"; }

class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
    oldDir = buf;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override { EXPECT_EQ(chdir(oldDir.c_str()), 0); }

  static RunResult runner(const vector<string> &args, const jorvak_test::Environment &env = {},
                          ChildProcess::Errors errors = ChildProcess::Errors::merge) {
    return jorvak_test::run(RUNNER_PROGRAM, args, env, errors);
  }
  // Runs a Python script (h5py, numpy, scipy) in the run directory; its output on failure.
  static void python(const string &script) {
    jorvak_test::writeFile("check.py", script);
    RunResult r = jorvak_test::run(JORVAK_PYTHON, {"check.py"});
    EXPECT_EQ(r.status, 0) << r.output;
  }

  jorvak_test::TestDirectory dir{"jorvak-runner-"};
  string oldDir;
};

TEST_F(Runner, FallingBody) {
  RunResult r = runner({model("falling_body")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Info: Integration CPU times: "), string::npos) << r.output;
  python(R"py(
import h5py, numpy as np
f = h5py.File("FallingBody.jvkh5", "r")
d = f["/objects/Body0/data"]
labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
t = d[:, labels.index("time")]
y = d[:, labels.index("generalized position (0)")]
assert d.shape[0] == 101, d.shape
assert np.max(np.abs(t - np.linspace(0, 1, 101))) < 1e-12, t
err = np.max(np.abs(y - (t - 4.905 * t**2)))
assert err < 1e-9, err
)py");
}

TEST_F(Runner, UsageTextWithoutArguments) {
  RunResult r = runner({}, {}, ChildProcess::Errors::inherit);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, jorvak_test::readFile(RUNNER_TEST_DIR "/fixtures/usage.txt"));
  // Options only, no project file: the usage text after the module search.
  r = runner({"--donotintegrate", ""}, {}, ChildProcess::Errors::inherit);
  EXPECT_EQ(r.status, 1);
  string usage = jorvak_test::readFile(RUNNER_TEST_DIR "/fixtures/usage.txt");
  ASSERT_GE(r.output.size(), usage.size());
  EXPECT_EQ(r.output.substr(r.output.size() - usage.size()), usage);
}

}
