#ifndef JORVAK_TESTSUPPORT_PROGRAM_BENCHMARK_H
#define JORVAK_TESTSUPPORT_PROGRAM_BENCHMARK_H

// Benchmarks of whole programs: one run of the program per iteration, a failed run ends the
// benchmark with the program's output, and the counter us_per_<unit> gives the wall time per
// unit of the input (bodies of a model, ...) so that runs of other sizes compare directly, and
// kB_per_<unit> the program's peak resident set per unit (of the last run), and cpu_s the
// program's processor time (user and system) per run.
// Header-only, for benchmark programs (it needs Google Benchmark).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "testsupport/child_process.h"

namespace jorvak_test {

inline void runProgramEachIteration(benchmark::State &state, const std::string &program,
                                    const std::vector<std::string> &args, double units, const std::string &unit) {
  long peakRssKb = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    RunResult r = run(program, args);
    if (r.status != 0) {
      state.SkipWithError((program + " failed: " + r.output.substr(0, 2000)).c_str());
      return;
    }
    peakRssKb = r.peakRssKb;
    cpuSeconds += r.cpuSeconds;
  }
  state.counters["kB_per_" + unit] = benchmark::Counter(peakRssKb / units);
  state.counters["cpu_s"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
  state.counters["us_per_" + unit] =
    benchmark::Counter(units / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace jorvak_test

#endif
