// A run whose files may not grow (a full disk, here a file-size limit with SIGXFSZ ignored)
// as the files are made, in the middle of the run and as they close: the runner ends with
// status 1 and one message that names the file and the cause, never with a signal; no
// series of the plot file holds rows that were not written.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"
#include "testsupport/temp_directory.h"

using namespace std;
using jorvak_test::RunResult;

namespace {

string model(const string &name) { return string(RUNNER_MODEL_DIR) + "/" + name + ".jorvak.xml"; }

// The larger of the run's two data files.
long long largestDataFile() { return max(jorvak_test::fileSize("FallingBody.jvkh5"), jorvak_test::fileSize("FallingBody.glmrh5")); }

RunResult runLimited(const string &project, long long bytes) {
  return jorvak_test::runWithFileSizeLimit(bytes, RUNNER_PROGRAM, {project});
}

class FullDisk : public jorvak_test::RunDirectoryTest {
 protected:
  FullDisk() : RunDirectoryTest("jorvak-full-disk-") {}
};

TEST_F(FullDisk, ARunEndsWithStatusOneAndOneMessageNamingTheFile) {
  const string shortRun = model("falling_body");
  const string longRun = jorvak_test::writeVariant(model("falling_body"), {{"<endTime>1</endTime>", "<endTime>100</endTime>"}});
  // The size of a complete short run fixes the moments: at the creation room for the
  // shared-memory blocks and the visualisation file only, mid-run four short runs' data in a
  // long run (a hundred times as many rows), at the close all but the last byte of a short
  // run's. A long run's own size would not do: its compression workers fall behind on a loaded
  // machine, and the chunks then stored as they are make the file some times larger.
  ASSERT_EQ(jorvak_test::run(RUNNER_PROGRAM, {shortRun}).status, 0);
  const long long shortSize = largestDataFile();
  struct Moment {
    const char *name;
    string project;
    long long limit;
  };
  for (const Moment &m : {Moment{"creation", shortRun, 6000}, Moment{"mid-run", longRun, 4 * shortSize},
                          Moment{"close", shortRun, shortSize - 1}}) {
    SCOPED_TRACE(m.name);
    for (const char *file : {"FallingBody.jvkh5", "FallingBody.glmrh5", "FallingBody.glmrx"})
      remove(file);
    const RunResult r = runLimited(m.project, m.limit);
    ASSERT_TRUE(r.exited()) << "signal " << r.signal << ": " << r.output;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(jorvak_test::occurrences(r.output, "In element FallingBody."), 1u) << r.output;
    EXPECT_NE(r.output.find("'File too large'"), string::npos) << r.output;
    EXPECT_EQ(r.output.find("Warn:"), string::npos) << r.output;
    python(R"py(
import glob, h5py, numpy as np
assert not glob.glob(".*.part*") and not glob.glob(".*.new"), glob.glob(".*.part*") + glob.glob(".*.new")
try:
    f = h5py.File("FallingBody.jvkh5", "r", swmr=True)
except OSError:
    f = None  # not written far enough to be read
def check(name, node):
    if isinstance(node, h5py.Dataset) and name.endswith("/data") and node.shape[0] > 1:
        t = node[:, 0]
        assert np.all(np.diff(t) > 0), (name, node.shape, t)
if f is not None:
    f.visititems(check)
)py");
  }
}

} // namespace
