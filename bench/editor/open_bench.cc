// Opening a project in the editor (parse, items of every element, the element tree's rows)
// beside the runner reading, preprocessing and initialising the same file without a time step
// (jorvakxml --donotintegrate, the whole process): projects of 10^3 and 10^4 free bodies with
// a spring each. Compare us_per_body across the sizes (growth) and between the two (cost).
// The shipped pendulum chain with n rods: the editor's open (parse, items, rows and the preview's
// in-process preprocessing up to the start of the runner) beside plexarypp on the same project
// (the whole process). Compare us_per_rod across n (marginal cost) and between the two. And the
// editor as a user starts it on the chain (jorvakgui --autoExit: start, open, the preview's run to
// its first step and the 3D view's load of it, exit), the figure a user waits for.
#include "bench/editor/editor_bench.h"
#include "editor/mainwindow/mainwindow.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/program_benchmark.h"
#include "testsupport/temp_directory.h"
#include <memory>
#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <fstream>
#include <iterator>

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

std::string pendulumChainFile(int rods) {
  namespace bfs = boost::filesystem;
  const bfs::path dir = bfs::path(scratch()) / ("pendulum_chain_" + std::to_string(rods));
  const bfs::path file = dir / "pendulum_chain.jvkx";
  if (bfs::exists(file))
    return file.string();
  bfs::create_directories(dir);
  const bfs::path from = JORVAK_PENDULUM_CHAIN;
  bfs::copy_file(from.parent_path() / "link.jvkmx", dir / "link.jvkmx", bfs::copy_option::overwrite_if_exists);
  std::ifstream in(from.string());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string n = "<pv:scalarParameter name=\"n\">";
  const std::size_t at = text.find(n);
  if (at == std::string::npos)
    return std::string();
  text.replace(at + n.size(), text.find('<', at + n.size()) - at - n.size(), std::to_string(rods));
  jorvak_test::writeFile(file.string(), text);
  return file.string();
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

void BM_OpenPendulumChain(benchmark::State &state) {
  const int rods = static_cast<int>(state.range(0));
  const std::string file = pendulumChainFile(rods);
  JorvakGUI::MainWindow &w = window();
  QElapsedTimer clock;
  for (auto _ : state) {
    clock.start();
    const bool opened = !file.empty() && w.loadProject(QString::fromStdString(file), false);
    state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
    if (!opened || !w.isRunning()) {
      state.SkipWithError("the project did not open or its preview did not start");
      return;
    }
    // The preview's runner is no part of the open; the next open needs it ended.
    w.kill();
    while (w.isRunning())
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  state.counters["us_per_rod"] =
    benchmark::Counter(rods / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string installedProgram(const char *name) {
  return (JorvakGUI::MainWindowInterface::getInstallPath() / "bin" / name).string();
}

void BM_PlexaryppPendulumChain(benchmark::State &state) {
  const int rods = static_cast<int>(state.range(0));
  jorvak_test::runProgramEachIteration(state, installedProgram("plexarypp"),
                                       {pendulumChainFile(rods), scratch() + "/pendulum_chain.flat.jvkx"}, rods, "rod");
}

void BM_EditorProcessPendulumChain(benchmark::State &state) {
  const int rods = static_cast<int>(state.range(0));
  jorvak_test::runProgramEachIteration(state, installedProgram("jorvakgui"), {"--autoExit", pendulumChainFile(rods)},
                                       rods, "rod");
}

}

BENCHMARK(BM_OpenPendulumChain)->Arg(1000)->Arg(2000)->ArgName("rods")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlexaryppPendulumChain)->Arg(1000)->Arg(2000)->ArgName("rods")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorProcessPendulumChain)->Arg(1000)->Arg(2000)->ArgName("rods")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_OpenFreeBodies)->Arg(1000)->Arg(10000)->ArgName("bodies")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunnerDoNotIntegrateFreeBodies)
  ->Arg(1000)
  ->Arg(10000)
  ->ArgName("bodies")
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();

}
