// The editor's benchmarks on Qt's offscreen platform, in a scratch directory that is also HOME:
//   build/bench/bin/bench_editor [--benchmark_filter=...]
// One QApplication and one main window serve every benchmark of the program.
#include "bench/editor/editor_bench.h"
#include <cstdlib>
#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
  editor_bench::scratch();
  unsetenv("XDG_CONFIG_HOME");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  editor_bench::destroyWindow();
  return 0;
}
