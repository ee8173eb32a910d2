// The plot and visualisation files of a running simulation are flushed at the solver's flush
// interval, without any reader asking: an h5py SWMR reader follows the run, and a run killed
// at any moment leaves its rows up to at most the interval before.

#include <chrono>
#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runner/tests/test_module_files.h"
#include "testsupport/chain_model.h"
#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"
#include "testsupport/temp_directory.h"
#include "testsupport/test_seed.h"

using namespace std;
using jorvak_test::ChildProcess;
using Clock = chrono::steady_clock;

namespace {

constexpr double plotStep = 0.01;

// The 10-link chain for a run much longer than the test, integrated by the test module's
// integrator, which writes "reached T" lines while it plots.
string longChain(const string &solverSettings = "") {
  jorvak_test::ChainModel chain;
  chain.endTime = 1e5;
  chain.plotStep = plotStep;
  chain.integrator = "ReportingIntegrator";
  chain.integratorNamespace = "urn:jorvak-runner-test-module";
  chain.solverSettings = solverSettings;
  return jorvak_test::chainModel(chain);
}

class Flush : public jorvak_test::RunDirectoryTest {
 protected:
  Flush() : RunDirectoryTest("jorvak-runner-flush-") {}

  void SetUp() override {
    RunDirectoryTest::SetUp();
    ASSERT_EQ(mkdir("mods", 0755), 0);
    jorvak_test::writeFile("mods/m.jorvakmodule.xml", runner_test::moduleFile(runner_test::cppLibrary("good")));
  }

  // The runner on `model` in the directory `runDir` (below the test's directory).
  unique_ptr<ChildProcess> startRun(const string &runDir, const string &model) const {
    const string cwd = dir.path();
    return make_unique<ChildProcess>(
        [=] {
          if (chdir(runDir.c_str()) != 0) return 126;
          const string modulePath = cwd + "/mods", modelPath = cwd + "/" + model;
          const char *argv[] = {RUNNER_PROGRAM, "--modulePath", modulePath.c_str(), modelPath.c_str(), nullptr};
          execv(RUNNER_PROGRAM, const_cast<char *const *>(argv));
          return 127;
        },
        ChildProcess::Errors::inherit);
  }

  // The simulated time of a "reached T" line, or a negative number for another line.
  static double reached(const string &line) {
    return line.rfind("reached ", 0) == 0 ? stod(line.substr(8)) : -1;
  }

  // A killed writer leaves the shared-memory blocks of its files behind.
  static void removeBlocks(const string &runDir) {
    for (const char *file : {"/Chain.jvkh5", "/Chain.glmrh5"})
      jorvak_test::run(CHRONAK_SHM_TOOL, {"--remove", runDir + file});
  }
};

// An h5py reader in SWMR mode follows a run: with a flush interval of 0.2 s it sees the row
// count of a body's series grow, without asking the writer for anything.
TEST_F(Flush, H5pySwmrReaderFollowsARun) {
  jorvak_test::writeFile("chain.xml", longChain("<flushInterval>0.2</flushInterval>"));
  ASSERT_EQ(mkdir("run", 0755), 0);
  auto run = startRun("run", "chain.xml");
  ASSERT_NE(run->waitFor("reached ", 60000, true), "");  // the file is in SWMR mode now
  jorvak_test::writeFile("follow.py", R"py(
import h5py, time
f = h5py.File("run/Chain.jvkh5", "r", swmr=True, locking=False)
d = f["/objects/L9/data"]
last = -1
while True:
    d.refresh()
    if d.shape[0] != last:
        last = d.shape[0]
        print("rows", last, flush=True)
    time.sleep(0.05)
)py");
  ChildProcess follower("/usr/bin/python3", {"follow.py"});
  vector<long> counts;
  while (counts.size() < 4) {  // no deadline: a follower that sees nothing is ended by ctest
    const string line = follower.waitFor("rows ", 60000, true);
    ASSERT_NE(line, "") << follower.pending();
    counts.push_back(stol(line.substr(5)));
  }
  for (size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
  EXPECT_GT(counts.back(), 0);
  follower.killAndReap();
  run->signal(SIGTERM);
  run->finish();
}

// Ten runs of the chain with the default flush interval (1 s), five at a time, each killed by
// SIGKILL at a random moment 3 to 4.5 s into its integration: h5py (swmr=True) reads every
// series of the plot and visualisation files, finite, in time order, and up to at least the
// rows the run had made one interval before the kill.
TEST_F(Flush, RunKilledAtAnyMomentKeepsItsRowsUpToOneIntervalBefore) {
  constexpr double interval = 1.0;
  constexpr double slack = 0.05;  // the flush itself, the writer's coarse clock
  jorvak_test::writeFile("chain.xml", longChain());
  jorvak_test::writeFile("check.py", R"py(
import glob, h5py, numpy as np, sys
run, made, step = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
checked = 0
for name in sorted(glob.glob(run + "/Chain.*h5")):
    f = h5py.File(name, "r", swmr=True, locking=False)
    series = []
    f.visititems(lambda path, o: series.append((path, o[()])) if isinstance(o, h5py.Dataset) and o.ndim == 2 else None)
    for path, d in series:
        assert d.shape[0] > 0, (name, path)
        assert np.all(np.isfinite(d)), (name, path)
        assert np.all(np.diff(d[:, 0]) > 0), (name, path)
        assert d[-1, 0] >= made - 1.5 * step, (name, path, d[-1, 0], made)
        checked += 1
assert checked >= 10, checked  # the bodies L0 ... L9
print("ok", checked)
)py");
  auto &random = jorvak_test::randomEngine();
  uniform_real_distribution<double> killAfter(3.0, 4.5);
  struct Run {
    string dir;
    unique_ptr<ChildProcess> child;
    double killAfter{0};
    bool started{false}, killed{false};
    Clock::time_point start, killedAt;
    vector<pair<Clock::time_point, double>> reports;  // when a line was read, its time
  };
  for (int batch = 0; batch < 2; ++batch) {
    vector<Run> runs(5);
    for (size_t i = 0; i < runs.size(); ++i) {
      Run &r = runs[i];
      r.dir = "run" + to_string(batch) + to_string(i);
      ASSERT_EQ(mkdir(r.dir.c_str(), 0755), 0);
      r.child = startRun(r.dir, "chain.xml");
      r.killAfter = killAfter(random);
    }
    for (size_t alive = runs.size(); alive > 0;) {
      for (Run &r : runs) {
        if (r.killed) continue;
        const string line = r.child->nextLine(2);
        const auto now = Clock::now();
        if (reached(line) >= 0) {
          if (!r.started) r.start = now;
          r.started = true;
          r.reports.emplace_back(now, reached(line));
        }
        if (r.started && now - r.start >= chrono::duration<double>(r.killAfter)) {
          r.killedAt = Clock::now();  // before the signal: the kill comes later, not earlier
          r.child->signal(SIGKILL);
          r.child->killAndReap();
          r.killed = true;
          --alive;
        }
      }
    }
    for (Run &r : runs) {
      SCOPED_TRACE(r.dir + " killed " + to_string(r.killAfter) + " s into its run");
      // The latest row the run had surely made one interval before the kill (a line is read
      // after it was written, so its stamp is late, never early), less the time a flush takes.
      double made = 0;
      for (const auto &[when, t] : r.reports)
        if (when <= r.killedAt - chrono::duration<double>(interval + slack)) made = t;
      EXPECT_GT(made, 0) << "no report a second before the kill";
      const auto check = jorvak_test::run("/usr/bin/python3", {"check.py", r.dir, to_string(made), to_string(plotStep)});
      EXPECT_EQ(check.status, 0) << check.output;
      removeBlocks(r.dir);
    }
  }
}

}  // namespace
