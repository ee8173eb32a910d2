// Opening a project in the editor (parse, items of every element, the element tree's rows)
// beside the runner reading, preprocessing and initialising the same file without a time step
// (jorvakxml --donotintegrate, the whole process): projects of 10^3 and 10^4 free bodies with
// a spring each. Compare us_per_body across the sizes (growth) and between the two (cost).
#include "bench/editor/editor_bench.h"
#include "editor/mainwindow/mainwindow.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/program_benchmark.h"
#include "testsupport/temp_directory.h"
#include <memory>
#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include <QDir>

namespace editor_bench {

namespace {
std::unique_ptr<jorvak_test::WorkingDirectory> dir;
std::unique_ptr<JorvakGUI::MainWindow> mainWindow;
}

const std::string &scratch() {
  if (!dir) {
    dir = std::make_unique<jorvak_test::WorkingDirectory>("jorvakgui-bench-");
    setenv("HOME", dir->path().c_str(), 1);
  }
  return dir->path();
}

JorvakGUI::MainWindow &window() {
  if (!mainWindow)
    mainWindow = std::make_unique<JorvakGUI::MainWindow>(QStringList());
  return *mainWindow;
}

void destroyWindow() { mainWindow.reset(); }

bool openFreeBodies(const std::string &name) {
  const std::string file = scratch() + "/" + name;
  jorvak_test::FreeBodiesModel model;
  model.bodies = 5000;
  jorvak_test::writeFile(file, jorvak_test::freeBodiesModel(model));
  return window().loadProject(QString::fromStdString(file), false);
}

namespace {

std::string freeBodiesFile(int bodies) {
  const std::string file = scratch() + "/free_bodies_" + std::to_string(bodies) + ".jvkx";
  if (!boost::filesystem::exists(file)) {
    jorvak_test::FreeBodiesModel model;
    model.bodies = bodies;
    jorvak_test::writeFile(file, jorvak_test::freeBodiesModel(model));
  }
  return file;
}

void BM_OpenFreeBodies(benchmark::State &state) {
  const int bodies = static_cast<int>(state.range(0));
  const QString file = QString::fromStdString(freeBodiesFile(bodies));
  JorvakGUI::MainWindow &w = window();
  for (auto _ : state)
    if (!w.loadProject(file, false)) {
      state.SkipWithError("the project did not open");
      return;
    }
  state.counters["us_per_body"] =
    benchmark::Counter(bodies / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RunnerDoNotIntegrateFreeBodies(benchmark::State &state) {
  const int bodies = static_cast<int>(state.range(0));
  const std::string file = freeBodiesFile(bodies);
  jorvak_test::runProgramEachIteration(state, JORVAK_XML_PROGRAM, {"--donotintegrate", file}, bodies, "body");
}

}

BENCHMARK(BM_OpenFreeBodies)->Arg(1000)->Arg(10000)->ArgName("bodies")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunnerDoNotIntegrateFreeBodies)
  ->Arg(1000)
  ->Arg(10000)
  ->ArgName("bodies")
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

}
