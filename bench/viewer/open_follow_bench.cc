// Opening and following files.
// - BM_OpenBody/<rows>: opening one body's file pair until its first frame is drawn.
// - BM_RunAlone/<rows> and BM_RunFollowedInLastFrame/<rows>: the double pendulum of the example
//   models run by jorvakxml with a row every millisecond, alone and while the window follows
//   the file in Last frame mode (a new run on a file the window shows, which reloads it).
//   Counters of the followed run: the window's memory (RSS) growth from before the run to its
//   end ("rss_growth_MB") and to its peak ("rss_peak_MB"), and the frame shown at the end
//   ("last_frame", the rows - 1 of the file).

#include <algorithm>
#include <cstdio>
#include <string>
#include <GL/gl.h>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>
#include <Inventor/fields/SoSFUInt32.h>
#include "bench/viewer/viewer_bench.h"
#include "testsupport/temp_directory.h"
#include "viewer/window/mainwindow.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace {

void BM_OpenBody(benchmark::State &state) {
  const std::string file = glimra_bench::cubesFile(1, int(state.range(0)));
  GlimraGUI::MainWindow &w = glimra_bench::window();
  glimra_bench::unloadAll();
  for (auto _ : state) {
    if (!w.openFile(file)) {
      state.SkipWithError("the file did not open");
      break;
    }
    w.viewer3D->render();
    glFinish();
    state.PauseTiming();
    glimra_bench::unloadAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenBody)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

constexpr double plotStep = 1e-3;
const std::string pendulumFile = "DoublePendulum.glmrx";

// The pendulum model of `rows` plot steps (written into the working directory, the scratch
// directory, where the runner also writes its file pair).
std::string pendulumModel(int rows) {
  return jorvak_test::writeVariant(
    JORVAK_EXAMPLE_MODELS "/double_pendulum.jorvak.xml",
    {{"<endTime>2</endTime>", "<endTime>" + std::to_string(rows * plotStep) + "</endTime>"},
     {"<plotStepSize>0.01</plotStepSize>", "<plotStepSize>1e-3</plotStepSize>"},
     {"<absoluteToleranceScalar>1e-12", "<absoluteToleranceScalar>1e-8"},
     {"<relativeToleranceScalar>1e-12", "<relativeToleranceScalar>1e-8"}});
}

// Starts the runner on `model`; `whileRunning` is called until it ends. Seconds of the run,
// or a negative value when it failed.
template<class WhileRunning> double timedRun(const std::string &model, WhileRunning &&whileRunning) {
  QProcess runner;
  runner.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer t;
  t.start();
  runner.start(JORVAK_XML_PROGRAM, {QString::fromStdString(model)});
  if (!runner.waitForStarted())
    return -1;
  while (runner.state() != QProcess::NotRunning) {
    whileRunning();
    runner.waitForFinished(0);
  }
  const double seconds = double(t.nsecsElapsed()) * 1e-9;
  if (runner.exitStatus() != QProcess::NormalExit || runner.exitCode() != 0) {
    std::fprintf(stderr, "%s", runner.readAll().constData());
    return -1;
  }
  return seconds;
}

void BM_RunAlone(benchmark::State &state) {
  const std::string model = pendulumModel(int(state.range(0)));
  for (auto _ : state) {
    const double seconds = timedRun(model, [] { QThread::msleep(10); });
    if (seconds < 0) {
      state.SkipWithError("the run failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_RunFollowedInLastFrame(benchmark::State &state) {
  const std::string model = pendulumModel(int(state.range(0)));
  // The window shows the file pair of an earlier run; the runs below write it anew.
  if (timedRun(pendulumModel(10), [] { QThread::msleep(10); }) < 0) {
    state.SkipWithError("the first run failed");
    return;
  }
  glimra_bench::showOnly(glimra_bench::scratch() + "/" + pendulumFile);
  GlimraGUI::MainWindow &w = glimra_bench::window();
  w.lastFrameAct->setChecked(true);
  w.lastFrameSCSlot();
  glimra_bench::processEventsFor(500);
  double growth = 0, peak = 0;
  for (auto _ : state) {
    const double before = glimra_bench::residentBytes();
    double highest = before;
    const double seconds = timedRun(model, [&] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      highest = std::max(highest, glimra_bench::residentBytes());
    });
    if (seconds < 0) {
      state.SkipWithError("the run failed");
      break;
    }
    state.SetIterationTime(seconds);
    // The last rows reach the window after the run's end.
    glimra_bench::processEventsFor(1000);
    growth = std::max(growth, glimra_bench::residentBytes() - before);
    peak = std::max(peak, highest - before);
  }
  state.counters["rss_growth_MB"] = growth / 1e6;
  state.counters["rss_peak_MB"] = peak / 1e6;
  state.counters["last_frame"] = double(w.frameField->getValue());
  w.stopSCSlot();
  glimra_bench::unloadAll();
}

void runs(benchmark::internal::Benchmark *b) {
  b->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}
BENCHMARK(BM_RunAlone)->Apply(runs);
BENCHMARK(BM_RunFollowedInLastFrame)->Apply(runs);

}
