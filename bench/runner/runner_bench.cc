// The runner program, start to end, on a chain of N rods (mass 1, length 1, each turning
// about the z axis at the tip of the one before, the first about the origin), released
// horizontally, 10 s, DOPRI5. Counters: the tip's position error at the end against a run at
// tolerance 1e-12, and the plot rows' share of the run time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>


#include "testsupport/chain_model.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

using namespace std;

namespace {

// plotStep 0: no plot features, no visualisation, one row at the end. compression: the
// deflate level of the plot files (-1: the default).
string chain(int n, double tol, double plotStep, int compression = -1) {
  jorvak_test::ChainModel c;
  c.links = n;
  c.tolerance = tol;
  c.plotStep = plotStep;
  c.compression = compression;
  return jorvak_test::chainModel(c);
}

// Runs the program in the current directory; the final state (angles first).
vector<double> runChain(const string &file, const vector<string> &extra = {}) {
  vector<string> args(extra);
  args.push_back("--savefinalstatevector");
  args.push_back(file);
  jorvak_test::RunResult r = jorvak_test::run(RUNNER_PROGRAM, args);
  if (r.status != 0)
    throw runtime_error("runner failed: " + r.output);
  vector<double> z;
  ifstream in("statevector.asc");
  for (double v; in >> v;)
    z.push_back(v);
  return z;
}

double tipError(const vector<double> &a, const vector<double> &b, int n) {
  double xa = 0, ya = 0, xb = 0, yb = 0, pa = 0, pb = 0;
  for (int i = 0; i < n; ++i) {
    pa += a[i];
    pb += b[i];
    xa += cos(pa), ya += sin(pa), xb += cos(pb), yb += sin(pb);
  }
  return hypot(xa - xb, ya - yb);
}

// The whole program at tolerance 1e-6, plot step 10 ms.
void BM_Chain(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  jorvak_test::WorkingDirectory d("jorvak-bench-runner-");
  ofstream("tight.xml") << chain(n, 1e-12, 0.01);
  ofstream("run.xml") << chain(n, 1e-6, 0.01);
  vector<double> ref = runChain("tight.xml"), z;
  for (auto _ : state)
    z = runChain("run.xml");
  state.counters["tipError"] = tipError(z, ref, n);
}
BENCHMARK(BM_Chain)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Plot step 1 ms against plotting off, 10 links (2: plot step 1 ms, files without deflate).
void BM_ChainPlotting(benchmark::State &state) {
  jorvak_test::WorkingDirectory d("jorvak-bench-runner-");
  ofstream("run.xml") << chain(10, 1e-6, state.range(0) ? 0.001 : 0, state.range(0) == 2 ? 0 : -1);
  for (auto _ : state)
    runChain("run.xml");
}
BENCHMARK(BM_ChainPlotting)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Start-up: the pendulum with --donotintegrate (modules, reading, initialisation, files).
void BM_StartUp(benchmark::State &state) {
  jorvak_test::WorkingDirectory d("jorvak-bench-runner-");
  for (auto _ : state) {
    jorvak_test::RunResult r = jorvak_test::run(RUNNER_PROGRAM, {"--donotintegrate", RUNNER_MODEL_DIR "/pendulum.jorvak.xml"});
    if (r.status != 0)
      state.SkipWithError("runner failed");
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}
