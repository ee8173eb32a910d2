// The time of a frame drawn by Mesa's software renderer (llvmpipe): the next frame's update and
// one render of the 3D view, finished with glFinish. Cases (bodies, rows): 100 and 1000 moving
// cubes, and a file of 10^4 bodies. The reference draws the same bodies as a plain Coin scene in a
// render area of the same size, through a copy of the viewer's camera and a head light.

#include <memory>
#include <GL/gl.h>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <Inventor/Qt/SoQtRenderArea.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoSeparator.h>
#include "bench/viewer/viewer_bench.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace {

// Frame after frame through `draw(frame)`, the frames cycling through the rows.
template<class Draw> void frames(benchmark::State &state, int rows, Draw &&draw) {
  int frame = 0;
  auto next = [&] {
    frame = (frame + 1) % rows;
    draw(frame);
    glFinish();
  };
  for (int i = 0; i < 10; ++i)
    next();
  for (auto _ : state)
    next();
  state.counters["bodies"] = double(state.range(0));
}

void BM_ViewerFrameTime(benchmark::State &state) {
  const int bodies = int(state.range(0)), rows = int(state.range(1));
  glimra_bench::showOnly(glimra_bench::cubesFile(bodies, rows));
  GlimraGUI::MainWindow &w = glimra_bench::window();
  w.viewer3D->viewAll();
  w.viewer3D->setAutoRedraw(false);
  frames(state, rows, [&](int frame) { glimra_bench::renderWindowFrame(w, frame); });
  w.viewer3D->setAutoRedraw(true);
  glimra_bench::unloadAll();
}

void BM_PlainFrameTime(benchmark::State &state) {
  const int bodies = int(state.range(0)), rows = int(state.range(1));
  const std::string file = glimra_bench::cubesFile(bodies, rows);
  // The viewer's camera after viewAll on the same file and its view's size.
  glimra_bench::showOnly(file);
  GlimraGUI::MainWindow &w = glimra_bench::window();
  w.viewer3D->viewAll();
  auto *camera = static_cast<SoCamera *>(w.viewer3D->getCamera()->copy());
  const QSize size = w.viewer3D->getGLWidget()->size();
  glimra_bench::unloadAll();

  glimra_bench::PlainScene scene(file, bodies);
  auto *root = new SoSeparator;
  root->ref();
  auto *headLight = new SoDirectionalLight;
  SbVec3f direction;
  camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), direction);
  headLight->direction = direction;
  root->addChild(camera);
  root->addChild(headLight);
  root->addChild(scene.root());
  {
    auto host = std::make_unique<QWidget>();
    host->resize(size);
    SoQtRenderArea area(host.get());
    area.setSceneGraph(root);
    area.setAutoRedraw(false);
    area.setSize(SbVec2s(short(size.width()), short(size.height())));
    host->show();
    glimra_bench::processEventsFor(300);
    frames(state, rows, [&](int frame) {
      scene.showFrame(frame);
      area.render();
    });
    area.setSceneGraph(nullptr);
  }
  root->unref();
}

// (bodies, rows)
void cases(benchmark::internal::Benchmark *b) {
  b->Args({100, 10000})->Args({1000, 10000})->Args({10000, 100})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ViewerFrameTime)->Apply(cases);
BENCHMARK(BM_PlainFrameTime)->Apply(cases);

}
