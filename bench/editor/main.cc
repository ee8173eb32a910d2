// The editor's benchmarks, in a scratch directory that is also HOME. The main window embeds the
// 3D view, which needs an X display with GL: a virtual one with Mesa's software renderer serves,
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bin/bench_editor [--benchmark_filter=...]
// One QApplication and one main window serve every benchmark of the program.
#include "bench/editor/editor_bench.h"
#include <cstdlib>
#include <iostream>
#include <QApplication>
#include "bench/run_benchmarks.h"

int main(int argc, char **argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::cerr << "bench_editor: the editor's window needs an X display with GL; run it under "
                 "xvfb-run -a -s \"-screen 0 1280x1024x24\"" << std::endl;
    return 1;
  }
  editor_bench::scratch();
  unsetenv("XDG_CONFIG_HOME");
  QApplication app(argc, argv);
  const int status = jorvak_bench::runBenchmarks(argc, argv);
  editor_bench::destroyWindow();
  return status;
}
