// Many short runs (a parameter sweep) wait for the disk when their files are published: the
// wall time of one whole run of a small model with plotting (in a run directory that holds the
// last run's files) and the fsync calls of one run, counted
// by strace once outside the timed loop (counters fsyncs_per_run and fsync_ms_per_run).
// JORVAK_BENCH_RUNNER names another runner program (a build of an earlier commit) to compare.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

using namespace std;

namespace {

string runnerProgram() {
  const char *other = getenv("JORVAK_BENCH_RUNNER");
  return other && *other ? other : RUNNER_PROGRAM;
}

// The fsync and fdatasync calls of one run and the seconds they took, as strace reports them.
struct Syncs {
  int calls{0};
  double seconds{0};
};

Syncs countSyncs(const string &model, const string &folder) {
  const string trace = folder + "/syncs.trace";
  jorvak_test::RunResult r = jorvak_test::run(
    "/bin/sh", {"-c", "cd '" + folder + "' && exec strace -f -T -e trace=fsync,fdatasync,syncfs -o '" + trace +
                        "' '" + runnerProgram() + "' '" + model + "'"});
  Syncs syncs;
  if (r.status != 0) return syncs;
  ifstream in(trace);
  string line;
  while (getline(in, line)) {
    if (line.find("sync(") == string::npos || line.find("resumed") != string::npos) continue;
    ++syncs.calls;
    const size_t open = line.rfind('<'), close = line.rfind('>');
    if (open != string::npos && close > open) syncs.seconds += atof(line.substr(open + 1, close - open - 1).c_str());
  }
  return syncs;
}

void BM_ShortRunWithPlotFiles(benchmark::State &state, const char *name) {
  const string model = string(RUNNER_MODEL_DIR) + "/" + name + ".jorvak.xml";
  // The temporary folder must be on a disk, not in a memory file system: the syncs are what
  // is measured.
  jorvak_test::TestDirectory dir("jorvak-publication-");
  const Syncs syncs = countSyncs(model, dir.path());
  for (auto _ : state) {
    jorvak_test::RunResult r = jorvak_test::run("/bin/sh", {"-c", "cd '" + dir.path() + "' && exec '" +
                                                                    runnerProgram() + "' '" + model + "'"});
    if (r.status != 0) {
      state.SkipWithError(("the run failed: " + r.output.substr(0, 2000)).c_str());
      return;
    }
  }
  state.counters["fsyncs_per_run"] = syncs.calls;
  state.counters["fsync_ms_per_run"] = syncs.seconds * 1e3;
}

BENCHMARK_CAPTURE(BM_ShortRunWithPlotFiles, hydraulic_rigid_junction, "hydraulic_rigid_junction")
  ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShortRunWithPlotFiles, falling_body, "falling_body")->Unit(benchmark::kMillisecond);

} // namespace
