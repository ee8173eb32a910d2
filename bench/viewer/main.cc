// The viewer's benchmarks need an X server with an OpenGL visual; the figures are those of
// Mesa's software renderer, as the GUI tests draw. Run them as the tests run (one line):
//   xvfb-run -a -s "-screen 0 1280x1024x24" env LP_NUM_THREADS=2 GLIMRA_NO_MULTISAMPLING=1
//     LIBGL_ALWAYS_SOFTWARE=1 build/bench/bin/bench_viewer [--benchmark_filter=...]
// One QApplication and one main window serve every benchmark of the program.
#include <cstdlib>
#include <QApplication>
#include "bench/run_benchmarks.h"
#include "bench/viewer/viewer_bench.h"

int main(int argc, char **argv) {
  glimra_bench::scratch(); // HOME and working directory before Qt reads them
  unsetenv("XDG_CONFIG_HOME");
  setenv("GLIMRA_NO_MULTISAMPLING", "1", 0);
  QApplication app(argc, argv);
  const int status = jorvak_bench::runBenchmarks(argc, argv);
  glimra_bench::destroyWindow();
  return status;
}
