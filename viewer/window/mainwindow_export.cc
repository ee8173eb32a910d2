// Exports of the 3D view: the current frame or the frame range as PNG images (rendered off
// screen), the range as a video, the scene as an Inventor file and the view as PostScript.
#include "viewer/window/mainwindow.h"
#include <cmath>
#include <optional>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QProgressDialog>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QOpenGLFunctions>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/annex/HardCopy/SoVectorizePSAction.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoDepthBuffer.h>
#include <Inventor/nodes/SoFontStyle.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/export_dialog.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/window/video_command.h"

namespace GlimraGUI {

namespace {

// Coin's own off-screen path (GLX pixmaps and pbuffers) renders nothing, or fails, on some
// X servers: the scene is rendered into a framebuffer object of a Qt context on an
// off-screen surface instead.
class OffscreenTarget {
  public:
    // The context that is current on entry is noted first, because makeCurrent below replaces it
    // and the destructor has to give it back. On success the new context and framebuffer stay
    // current for the object's life, which is how exportAsPNG gets its GL functions; on a failure
    // fbo stays null and valid() is false.
    OffscreenTarget(int width, int height) {
      previous = QOpenGLContext::currentContext();
      previousSurface = previous ? previous->surface() : nullptr;
      if (!context.create())
        return;
      surface.setFormat(context.format());
      surface.create();
      if (!context.makeCurrent(&surface))
        return;
      fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
      if (!fbo->isValid() || !fbo->bind())
        fbo.reset();
    }
    ~OffscreenTarget() {
      // GL objects have to be deleted while their context is current, so the framebuffer goes
      // here, before doneCurrent; left to the member destructor it would be released after the
      // context had been given up.
      if (context.isValid() && context.makeCurrent(&surface))
        fbo.reset();
      context.doneCurrent();
      if (previous)
        previous->makeCurrent(previousSurface);
    }
    bool valid() const { return fbo != nullptr; }
    QImage image() const { return fbo->toImage(); }

  private:
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    QOpenGLContext *previous{nullptr};
    QSurface *previousSurface{nullptr};
};

// The largest side the off-screen target takes (queried once).
int maximumSide() {
  // Runs at the first call and keeps its answer for the rest of the program, 0 included: with no
  // usable context exportImageSize refuses every size.
  static const int side = []() {
    QOffscreenSurface surface;
    QOpenGLContext context;
    if (!context.create())
      return 0;
    surface.setFormat(context.format());
    surface.create();
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    GLint viewport[2] = {0, 0}, renderbuffer = 0;
    if (context.makeCurrent(&surface)) {
      context.functions()->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
      context.functions()->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
      context.doneCurrent();
    }
    if (previous)
      previous->makeCurrent(previousSurface);
    // The image has to fit the viewport in both directions and the renderbuffer, and its sides
    // travel as short, whose largest value is 32767. Limits of 16384 give 16384, limits of 65536
    // give 32767.
    return std::min({int(viewport[0]), int(viewport[1]), int(renderbuffer), 32767});
  }();
  return side;
}

}

bool MainWindow::exportImageSize(double factor, short &width, short &height) {
  SbVec2s view = viewer3D->getViewportRegion().getViewportSizePixels();
  // In 64 bits: a factor of 100 on a large view overflows the 16-bit sides and the buffer.
  long long w = static_cast<long long>(view[0] * factor), h = static_cast<long long>(view[1] * factor);
  const int max = maximumSide();
  if (w < 1 || h < 1 || w > max || h > max) {
    reportError(QString("The export image of %1 x %2 pixels is not within 1 x 1 and the renderer's maximum of "
                        "%3 x %4 pixels: choose a smaller resolution factor.")
                  .arg(w)
                  .arg(h)
                  .arg(max)
                  .arg(max));
    return false;
  }
  width = short(w);
  height = short(h);
  return true;
}

// Renders the live scene once more, under a temporary root that takes the viewer's own scene and
// foreground nodes as children. They are shared, not copied, and the unref on both exits releases
// the root together with its hold on them.
bool MainWindow::exportAsPNG(short width, short height, const std::string &fileName, bool transparent) {
  auto *root = new SoSeparator;
  root->ref();
  SbColor top = (*fgColorTop)[0], bottom = (*fgColorBottom)[0];
  if (transparent) {
    fgColorTop->set1Value(0, 0, 0, 0);
    fgColorBottom->set1Value(0, 0, 0, 0);
  } else if (backgroundNeeded) {
    // The background is drawn without writing depth, so the scene covers it whatever its distance;
    // the fresh SoDepthBuffer after it returns to the default test and write.
    auto *off = new SoDepthBuffer;
    off->write.setValue(false);
    root->addChild(off);
    root->addChild(viewer3D->getBackgroundRoot());
    root->addChild(new SoDepthBuffer);
  }
  root->addChild(viewer3D->getSceneManager()->getSceneGraph());
  // With ALWAYS the foreground passes the depth test everywhere and lands on top of the scene, so
  // it has to come last.
  auto *always = new SoDepthBuffer;
  always->function.setValue(SoDepthBuffer::ALWAYS);
  root->addChild(always);
  root->addChild(viewer3D->getForegroundRoot());
  viewer3D->render();
  QImage image;
  {
    // The inner block ends the target's life right after the pixels are read, so the previous GL
    // context is back before anything else, such as the message box, runs.
    OffscreenTarget target(width, height);
    if (target.valid()) {
      QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
      gl->glViewport(0, 0, width, height);
      gl->glClearColor(0, 0, 0, 0);
      gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      SoGLRenderAction render(SbViewportRegion(width, height));
      // Coin keeps display lists and textures per cache context. A new number stops it from
      // reusing those made in the viewer's GL context, which this one does not share.
      render.setCacheContext(SoGLCacheContextElement::getUniqueCacheContext());
      render.setTransparencyType(viewer3D->getGLRenderAction()->getTransparencyType());
      render.apply(root);
      gl->glFinish();
      image = target.image();
    }
  }
  // Comes before the check for a null image, so a failed render also gives the window its colours
  // back.
  if (transparent) {
    fgColorTop->set1Value(0, top);
    fgColorBottom->set1Value(0, bottom);
  }
  if (image.isNull()) {
    QMessageBox::warning(this, "PNG export warning", "Unable to render offscreen image. See OpenGL/Coin messages in console!");
    root->unref();
    return false;
  }
  // The detour through RGB32 discards alpha, and going back to ARGB32 sets it to 255: a pixel left
  // at alpha 0 becomes opaque.
  image = transparent ? image.convertToFormat(QImage::Format_ARGB32)
                      : image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
  image.save(QString::fromStdString(fileName), "PNG");
  root->unref();
  return true;
}

void MainWindow::exportCurrentAsPNG() {
  ExportDialog dialog(this, false, false);
  if (dialog.exec() != QDialog::Accepted)
    return;
  exportCurrentAsPNG(dialog.getResolutionFactor(), dialog.getTransparent(), dialog.getFileName());
}

namespace {

// The overlay text scaled with the image while it lives, so that it keeps its size relative
// to the image; the on-screen size comes back however the export ends.
class ScaledOverlay {
  public:
    // The size is read in the initialiser list, before the body overwrites it: 12 with factor 2
    // shows as 24 until the destructor writes 12 again.
    ScaledOverlay(SoFontStyle *font_, double factor) : font(font_), size(font_->size.getValue()) {
      font->size.setValue(float(size * factor));
    }
    ~ScaledOverlay() { font->size.setValue(size); }
    ScaledOverlay(const ScaledOverlay &) = delete;
    ScaledOverlay &operator=(const ScaledOverlay &) = delete;

  private:
    SoFontStyle *font;
    float size;
};

}

void MainWindow::exportCurrentAsPNG(double factor, bool transparent, const QString &fileName) {
  reportProgress(QString("Exporting current frame to %1, please wait!").arg(QFileInfo(fileName).absoluteFilePath()));
  short w, h;
  if (!exportImageSize(factor, w, h))
    return;
  ScaledOverlay overlay(viewer3D->getForegroundFontStyle(), factor);
  exportAsPNG(w, h, fileName.toStdString(), transparent);
}

void MainWindow::exportSequenceAsPNG(bool video) {
  ExportDialog dialog(this, true, video);
  if (dialog.exec() != QDialog::Accepted)
    return;
  exportSequence(dialog.getResolutionFactor(), dialog.getTransparent(), dialog.getFileName(), dialog.getFPS(),
                 video ? dialog.getBitRate() : -1, dialog.getVideoCmd());
}

// Steps the frame field through the slider's current range and has exportAsPNG write one numbered
// image per step. For a video the images go to a temporary directory, deleted when the function
// returns, and are encoded from there.
void MainWindow::exportSequence(double factor, bool transparent, const QString &fileName, double fps, int bitRate,
                                const QString &videoCmd) {
  bool video = bitRate >= 0;
  std::unique_ptr<QTemporaryDir> tempDir;
  QString base;
  if (video) {
    tempDir = std::make_unique<QTemporaryDir>();
    base = tempDir->filePath("glimra");
  } else {
    if (!fileName.toUpper().endsWith(".PNG"))
      return;
    base = fileName.left(fileName.size() - 4);
  }
  double speed = speedSpinBox->value();
  int start = frameSlider->getCurrentMinimum(), end = frameSlider->getCurrentMaximum();
  // Each of them 0 gives no finite frame step: the image loop would never end.
  if (!(fps > 0) || !(speed > 0) || !(deltaTime > 0)) {
    reportError(QString("Cannot export a frame sequence at %1 frames per second, speed %2 and a data time step of "
                        "%3: each must be greater than 0.")
                  .arg(fps)
                  .arg(speed)
                  .arg(deltaTime));
    return;
  }
  // Data rows advanced per image: speed 1, a time step of 0.01 and 25 images per second give 1 /
  // 0.01 / 25 = 4.
  double frameStep = speed / deltaTime / fps;
  // Below 1 rows repeat: a step of 0.4 visits rows 0, 0, 0, 1, 1, 2. Any answer but Yes ends the
  // export.
  if (frameStep < 1 &&
      QMessageBox::warning(this, "Export PNG sequence",
                           "Some video-frames would contain the same data,\nbecause the animation speed is to slow,\n"
                           "and/or the framerate is to high\nand/or the time-intervall of the data files is to "
                           "large.\n\nContinue anyway?",
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  // With a step of 4, rows 0 to 100 give 0.25 * 100 = 25: the number of the last image, not how
  // many there are, since the loop starts at 0 and writes 26.
  int count = int(deltaTime * fps / speed * (end - start));
  short w, h;
  if (!exportImageSize(factor, w, h))
    return;
  std::optional<ScaledOverlay> overlay(std::in_place, viewer3D->getForegroundFontStyle(), factor);
  QProgressDialog progress("Create sequence of PNGs...", "Cancel", 0, count, this);
  // For a modal dialog setValue processes pending events, which lets a click on Cancel be noticed
  // inside the loop.
  progress.setWindowModality(Qt::WindowModal);
  progress.setWindowTitle(video ? "Export Video" : "Export PNGs");
  const QString absBase = QFileInfo(base).absoluteFilePath();
  bool cancelled = false;
  int m = 0;
  // The row is computed from m each time rather than summed up, so truncation does not accumulate:
  // a step of 1.5 gives rows 0, 1, 3, 4, 6.
  for (int f = start; f <= end; ++m, f = int(frameStep * m + start)) {
    progress.setValue(m);
    if (progress.wasCanceled()) {
      cancelled = true;
      break;
    }
    reportProgress(QString("Exporting frame sequence to %1_<nr>.png, please wait! (%2%)")
                     .arg(absBase)
                     .arg(count > 0 ? 100.0 * m / count : 100.0, 0, 'f', 1));
    // The field drives the scene, so it is set before the render; after the export it stays on the
    // last row set.
    frameField->setValue(unsigned(f));
    exportAsPNG(w, h, QString("%1_%2.png").arg(base).arg(m, 6, 10, QChar('0')).toStdString(), transparent);
  }
  overlay.reset();
  if (cancelled)
    return;
  progress.setValue(count);
  if (!video)
    return;
  const QString output = QFileInfo(fileName).absoluteFilePath();
  reportProgress(QString("Encoding video file to %1, please wait!").arg(output));
  // An existing file is removed only here, once the images are made, so a cancelled export leaves
  // it alone.
  QFile::remove(output);
  auto commands = videoCommands(videoCmd, output, 1024LL * bitRate, fps);
  msg(Info) << "Running command:" << std::endl;
  for (const QStringList &c : commands)
    msg(Info) << c.join(' ').toStdString() << std::endl;
  msg(Info) << "in directory " << tempDir->path().toStdString() << std::endl;
  if (!runVideoCommands(commands, tempDir->path())) {
    statusBar()->showMessage("FAILED. See console output!", 10000);
    msg(Info) << "FAILED. See console output!" << std::endl;
  }
}

namespace {

QString withSuffix(QString name, const QString &suffix) {
  if (!name.endsWith(suffix, Qt::CaseInsensitive))
    name += suffix;
  return name;
}

}

void MainWindow::exportCurrentAsIV() {
  QString name = QFileDialog::getSaveFileName(nullptr, "Save current frame as iv", "glimra.iv", "*.iv");
  if (!name.isEmpty())
    exportCurrentAsIV(name);
}

void MainWindow::exportCurrentAsIV(const QString &fileName) {
  SoOutput output;
  // Checked before the engine is disconnected, so a file that cannot be opened leaves the cursor
  // as it was.
  if (!output.openFile(withSuffix(fileName, ".iv").toLocal8Bit().constData()))
    return;
  // The cursor's size engine reads fields that belong to no node, which Inventor cannot
  // write: they are disconnected while the scene is written and connected again after.
  mouseCursorSizeCalc->b.disconnect();
  mouseCursorSizeCalc->e.disconnect();
  SoWriteAction write(&output);
  write.apply(sceneRoot);
  output.closeFile();
  setCameraType(viewer3D->getCamera()->getTypeId());
}

void MainWindow::exportCurrentAsPS() {
  QString name = QFileDialog::getSaveFileName(nullptr, "Save current frame as PS", "glimra.ps", "*.ps");
  if (!name.isEmpty())
    exportCurrentAsPS(name);
}

// As in a transparent PNG, the background is left out and the foreground colours turn black. They
// are restored outside the if, so also when the file does not open.
void MainWindow::exportCurrentAsPS(const QString &fileName) {
  SbColor top = (*fgColorTop)[0], bottom = (*fgColorBottom)[0];
  fgColorTop->set1Value(0, 0, 0, 0);
  fgColorBottom->set1Value(0, 0, 0, 0);
  SoVectorizePSAction ps;
  if (ps.getOutput()->openFile(withSuffix(fileName, ".ps").toLocal8Bit().constData())) {
    const SbViewportRegion &region = viewer3D->getViewportRegion();
    SbVec2s size = region.getViewportSizePixels();
    // One millimetre per pixel.
    ps.beginPage(SbVec2f(0, 0), SbVec2f(size[0], size[1]));
    ps.calibrate(region);
    auto *root = new SoSeparator;
    root->ref();
    root->addChild(viewer3D->getSceneManager()->getSceneGraph());
    root->addChild(viewer3D->getForegroundRoot());
    ps.apply(root);
    ps.endPage();
    ps.getOutput()->closeFile();
    root->unref();
  }
  fgColorTop->set1Value(0, top);
  fgColorBottom->set1Value(0, bottom);
}

// Without a timeout the message stays until another replaces it, and std::endl flushes the stream,
// so the text is out before a long export goes on.
void MainWindow::reportProgress(const QString &message) {
  statusBar()->showMessage(message);
  msg(Info) << message.toStdString() << std::endl;
}

}
