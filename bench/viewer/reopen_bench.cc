// The window's answer while a file of n cubes is written anew (BM_ReopenSilence/<cubes>): the
// window shows the file of a writer (glimra_test_peer, ten rows); that writer ends and a new
// one writes the file anew, which the window lets go of, waits for and opens again
// (fileReloaded), then draws. A 5 ms timer ticks on the window's thread from the new writer's
// start to 500 ms after the reload: the longest gap between two ticks ("gap_ms") is the
// longest a click would have waited; "reload_ms" is the time to the reload (the writer's time
// to write the file is part of it). GLIMRA_BENCH_GAPS set logs each gap over 200 ms.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <benchmark/benchmark.h>
#include "bench/viewer/viewer_bench.h"
#include "testsupport/child_process.h"
#include "viewer/objects/group.h"
#include "viewer/window/mainwindow.h"

namespace {

#ifdef GLIMRA_TEST_PEER
// The ticks of a 5 ms timer: the longest gap between two.
class Silence {
  public:
    Silence() {
      since.start();
      clock.start();
      timer.setInterval(5);
      QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
      timer.start();
    }
    qint64 longestMs() {
      tick();
      return longest;
    }

  private:
    void tick() {
      const qint64 gap = since.restart();
      if (std::getenv("GLIMRA_BENCH_GAPS") && gap > 200)
        std::cerr << "gap " << gap << " ms ending at " << clock.elapsed() << " ms\n";
      longest = std::max(longest, gap);
    }
    QTimer timer;
    QElapsedTimer since, clock;
    qint64 longest = 0;
};

std::unique_ptr<jorvak_test::ChildProcess> writer(const std::string &file, int cubes) {
  return std::make_unique<jorvak_test::ChildProcess>(GLIMRA_TEST_PEER,
                                                     std::vector<std::string>{file, std::to_string(cubes)});
}
#endif

void BM_ReopenSilence(benchmark::State &state) {
#ifndef GLIMRA_TEST_PEER
  state.SkipWithError("no writer program in this tree (it is built with the tests)");
#else
  const int cubes = static_cast<int>(state.range(0));
  const std::string file = glimra_bench::scratch() + "/reopen" + std::to_string(cubes) + ".glmrx";
  auto first = writer(file, cubes);
  const bool written = !first->waitFor("ready", 900000).empty();
  if (written)
    first->send("append 10");
  if (!written || first->waitFor("appended", 60000).empty()) {
    state.SkipWithError("the writer did not write the file");
    return;
  }
  glimra_bench::showOnly(file);
  GlimraGUI::MainWindow &w = glimra_bench::window();
  int reloads = 0;
  const QMetaObject::Connection counted = QObject::connect(&w, &GlimraGUI::MainWindow::fileReloaded, [&reloads] { ++reloads; });
  for (auto _ : state) {
    first->send("quit");
    first.reset();
    Silence silence;
    QElapsedTimer clock;
    clock.start();
    first = writer(file, cubes);
    while (reloads == 0 && clock.elapsed() < 900000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double reloadMs = clock.elapsed();
    glimra_bench::processEventsFor(500);
    state.SetIterationTime(reloadMs * 1e-3);
    state.counters["reload_ms"] = reloadMs;
    state.counters["gap_ms"] = silence.longestMs();
    if (reloads == 0)
      state.SkipWithError("no reload");
  }
  QObject::disconnect(counted);
  first->send("quit");
  first.reset();
  glimra_bench::unloadAll();
#endif
}
BENCHMARK(BM_ReopenSilence)
  ->Arg(3334)
  ->Arg(10000)
  ->Arg(33334)
  ->ArgName("cubes")
  ->Unit(benchmark::kMillisecond)
  ->UseManualTime()
  ->Iterations(1);

}
