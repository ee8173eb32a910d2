// The export of a 1920 x 1080 PNG against a bare SoOffscreenRenderer render and QImage save
// of the same scene, and a pick over 1000 bodies against a bare SoRayPickAction.
#include <QImage>
#include <benchmark/benchmark.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include "bench/viewer/viewer_bench.h"
#include "viewer/custom_nodes.h"
#include "viewer/mainwindow.h"
#include "viewer/my_touch_widget.h"
#include "viewer/so_qt_my_viewer.h"

namespace {

void BM_ExportPng(benchmark::State &state) {
  GlimraGUI::MainWindow &w = glimra_bench::window();
  glimra_bench::showOnly(glimra_bench::cubesFile(1000, 2));
  w.viewer3D->viewAll();
  const std::string file = glimra_bench::scratch() + "/export.png";
  for (auto _ : state)
    if (!w.exportAsPNG(1920, 1080, file, false))
      state.SkipWithError("export failed");
  glimra_bench::unloadAll();
}

void BM_BareOffscreenPng(benchmark::State &state) {
  GlimraGUI::MainWindow &w = glimra_bench::window();
  glimra_bench::showOnly(glimra_bench::cubesFile(1000, 2));
  w.viewer3D->viewAll();
  const QString file = QString::fromStdString(glimra_bench::scratch() + "/bare.png");
  SoOffscreenRenderer renderer(SbViewportRegion(1920, 1080));
  for (auto _ : state) {
    if (!renderer.render(w.viewer3D->getSceneManager()->getSceneGraph())) {
      state.SkipWithError("render failed");
      break;
    }
    QImage(renderer.getBuffer(), 1920, 1080, 1920 * 3, QImage::Format_RGB888).save(file, "PNG");
  }
  glimra_bench::unloadAll();
}

void BM_PickOver1000Bodies(benchmark::State &state) {
  GlimraGUI::MainWindow &w = glimra_bench::window();
  glimra_bench::showOnly(glimra_bench::cubesFile(1000, 2));
  w.viewer3D->viewAll();
  QPoint centre(w.touchWidget->width() / 2, w.touchWidget->height() / 2);
  for (auto _ : state)
    benchmark::DoNotOptimize(w.touchWidget->getObjectsByRay(centre).size());
  glimra_bench::unloadAll();
}

void BM_BarePickOver1000Bodies(benchmark::State &state) {
  GlimraGUI::MainWindow &w = glimra_bench::window();
  glimra_bench::showOnly(glimra_bench::cubesFile(1000, 2));
  w.viewer3D->viewAll();
  SbViewportRegion region = w.viewer3D->getViewportRegion();
  SbVec2s size = region.getViewportSizePixels();
  auto *root = new SoSeparator;
  root->ref();
  root->addChild(w.viewer3D->getCamera());
  for (int i = 0; i < w.sceneRoot->getNumChildren(); ++i)
    root->addChild(w.sceneRoot->getChild(i));
  for (auto _ : state) {
    SoRayPickAction pick(region);
    pick.setPoint(SbVec2s(size[0] / 2, size[1] / 2));
    pick.setRadius(3);
    pick.setPickAll(true);
    pick.apply(root);
    benchmark::DoNotOptimize(pick.getPickedPointList().getLength());
  }
  root->unref();
  glimra_bench::unloadAll();
}

}

BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOffscreenPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickOver1000Bodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePickOver1000Bodies)->Unit(benchmark::kMillisecond);
