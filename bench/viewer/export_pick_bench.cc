// The export of a 1920 x 1080 PNG against a bare render and QImage save of the same scene,
// and a pick over 1000 bodies against a bare SoRayPickAction.
#include <QImage>
#include <benchmark/benchmark.h>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include "bench/viewer/viewer_bench.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace {

// Times the window's PNG export and ray pick, each beside a baseline that does similar work with
// plain Qt and Coin calls. The four functions share one window: each shows only the file of 1000
// cubes and calls viewAll before its loop, so an operation and its baseline start from the same
// scene. Only the state loop is timed; loading, contexts and nodes are set up ahead of it.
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

// The baseline through the same path as the export (Coin's GLX off-screen renderer gives no
// context under Xvfb): a framebuffer object of a Qt context on an off-screen surface, made
// once, a bare SoGLRenderAction of the scene, glReadPixels into a QImage and its save.
void BM_BareFboPng(benchmark::State &state) {
  GlimraGUI::MainWindow &w = glimra_bench::window();
  glimra_bench::showOnly(glimra_bench::cubesFile(1000, 2));
  w.viewer3D->viewAll();
  const QString file = QString::fromStdString(glimra_bench::scratch() + "/bare.png");
  // makeCurrent below displaces the context current here and doneCurrent leaves none, so both
  // context and surface are kept for restoring after the block.
  QOpenGLContext *previous = QOpenGLContext::currentContext();
  QSurface *previousSurface = previous ? previous->surface() : nullptr;
  {
    QOpenGLContext context;
    QOffscreenSurface surface;
    if (!context.create()) {
      state.SkipWithError("no OpenGL context");
      return;
    }
    surface.setFormat(context.format());
    surface.create();
    context.makeCurrent(&surface);
    QOpenGLFramebufferObject fbo(1920, 1080, QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo.bind();
    QOpenGLFunctions *gl = context.functions();
    // The format matches GL_RGBA with GL_UNSIGNED_BYTE, so glReadPixels writes straight into the
    // image: a row is 1920 * 4 = 7680 bytes, without padding.
    QImage image(1920, 1080, QImage::Format_RGBA8888);
    SoGLRenderAction render(SbViewportRegion(1920, 1080));
    // Coin keeps its GL caches by context id; a separate id keeps this action from using display
    // lists or textures made for the window's context.
    render.setCacheContext(SoGLCacheContextElement::getUniqueCacheContext());
    for (auto _ : state) {
      gl->glViewport(0, 0, 1920, 1080);
      gl->glClearColor(0, 0, 0, 0);
      gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      render.apply(w.viewer3D->getSceneManager()->getSceneGraph());
      gl->glReadPixels(0, 0, 1920, 1080, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
      // glReadPixels delivers the bottom row first while QImage starts at the top, hence the flip.
      image.mirrored().save(file, "PNG");
    }
    fbo.release();
    context.doneCurrent();
  }
  if (previous)
    previous->makeCurrent(previousSurface);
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
  // The camera precedes the bodies because the pick action needs its view volume to turn the pixel
  // into a ray. The children stay shared with the window's scene; unref of root drops only the
  // extra references.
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
BENCHMARK(BM_BareFboPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickOver1000Bodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePickOver1000Bodies)->Unit(benchmark::kMillisecond);
