#ifndef JORVAK_BENCH_RUN_BENCHMARKS_H
#define JORVAK_BENCH_RUN_BENCHMARKS_H

// What Google Benchmark's own main does, for the benchmark programs whose main first sets up
// Qt (and its scratch HOME) and tears down after the runs.
#include <benchmark/benchmark.h>

namespace jorvak_bench {

//! Runs the benchmarks the command line names; 1 for arguments it does not know.
inline int runBenchmarks(int &argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}

#endif
