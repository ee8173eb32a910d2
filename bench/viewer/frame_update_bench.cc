// The frame update without rendering: 1000 cubes of 10^4 rows each, moved frame by frame as
// Play moves them. The viewer (every body's frame callback, the window's frame display) against
// the plain reference: one H5Dread of one row per data set and the writes of the nodes.
// Counter "allocs/frame": allocations of the calling thread per frame after a warm-up;
// "body_allocs/frame" those of the bodies' updates.

#include <benchmark/benchmark.h>
#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/sensors/SoSensorManager.h>
#include "bench/viewer/viewer_bench.h"
#include "testsupport/allocation_counter.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace {

constexpr int bodies = 1000;
constexpr int rows = 10000;
constexpr int warmUpFrames = 200;

// Runs `showFrame(frame)` for frame after frame; counts the allocations of the timed frames.
// `timed()` is called when the timed frames begin.
template<class ShowFrame, class Timed> void frames(benchmark::State &state, ShowFrame &&showFrame, Timed &&timed) {
  int frame = 0;
  auto next = [&] {
    frame = (frame + 1) % rows;
    showFrame(frame);
  };
  for (int i = 0; i < warmUpFrames; ++i)
    next();
  timed();
  long allocations = 0;
  for (auto _ : state)
    allocations += jorvak_test::allocationsOf(next);
  state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * bodies);
}

void BM_ViewerFrameUpdate(benchmark::State &state) {
  glimra_bench::showOnly(glimra_bench::cubesFile(bodies, rows));
  GlimraGUI::MainWindow &w = glimra_bench::window();
  // The delayed sensors run (the window's frame display), the redraw does not.
  w.viewer3D->setAutoRedraw(false);
  SoSensorManager *sensors = SoDB::getSensorManager();
  long bodyAllocations = 0;
  frames(state, [&](int frame) {
    bodyAllocations += jorvak_test::allocationsOf([&] { w.frameField->setValue(unsigned(frame)); });
    sensors->processDelayQueue(false);
  }, [&] { bodyAllocations = 0; });
  // Those of the bodies' updates alone (the rest: the window's frame display).
  state.counters["body_allocs/frame"] = double(bodyAllocations) / double(state.iterations());
  w.viewer3D->setAutoRedraw(true);
  glimra_bench::unloadAll();
}
BENCHMARK(BM_ViewerFrameUpdate)->Unit(benchmark::kMillisecond);

void BM_PlainFrameUpdate(benchmark::State &state) {
  glimra_bench::PlainScene scene(glimra_bench::cubesFile(bodies, rows), bodies);
  frames(state, [&](int frame) { scene.showFrame(frame); }, [] {});
}
BENCHMARK(BM_PlainFrameUpdate)->Unit(benchmark::kMillisecond);

}
