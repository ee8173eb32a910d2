/*
 * Draws the 3D view in three layers: a gradient background, the scene by way of the base viewer,
 * and screen annotations on top. The constructor builds the background and foreground graphs once
 * and connects their colours to fields of the main window, so they follow changes without further
 * calls. actualRedraw() then applies the layers in order and adapts camera aspect and annotation
 * scale to the viewport. Nodes such as the time text and the annotation scale belong to the main
 * window and are shared by the viewers that add them.
 */
#include "viewer/window/so_qt_my_viewer.h"
#include <cstdlib>
#include <iostream>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoFontStyle.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/nodes/SoTranslation.h>
#include <GL/gl.h>
#include "viewer/scene/app_settings.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/mainwindow.h"
#include "viewer/scene/utils.h"
#include "xmlhelper/out_of_memory.h"

namespace GlimraGUI {

namespace {

bool multisamplingOff() {
  // Looked up once per process. Only the variable's presence counts, so setting it to 0 turns
  // multisampling off as well.
  static const bool off = std::getenv("GLIMRA_NO_MULTISAMPLING") != nullptr;
  return off;
}

SoFontStyle *sansFont(float size = 0) {
  auto *f = new SoFontStyle;
  f->family.setValue(SoFontStyle::SANS);
  if (size > 0)
    f->size.setValue(size);
  return f;
}

// Children shared by both corner groups: scale about the corner (tx, ty) of the viewport.
void addCornerScale(SoSeparator *sep, float tx, float ty, SoScale *scale) {
  // Inventor applies the transform added last first: the corner moves to the origin, the scale
  // acts, and the corner moves back. With corner (-1, 1) and scale 0.5, the point (-0.99, 0.97)
  // becomes (0.01, -0.03), then (0.005, -0.015), then (-0.995, 0.985), so the margins shrink along
  // with the text.
  auto *to = new SoTranslation;
  to->translation.setValue(tx, ty, 0);
  sep->addChild(to);
  sep->addChild(scale);
  auto *back = new SoTranslation;
  back->translation.setValue(-tx, -ty, 0);
  sep->addChild(back);
}

SoTranslation *translation(float x, float y) {
  auto *t = new SoTranslation;
  t->translation.setValue(x, y, 0);
  return t;
}

}

SoQtMyViewer::SoQtMyViewer(QWidget *parent) : SoQtViewer(parent, nullptr, true, SoQtViewer::BROWSER, true) {
  MainWindow *mw = MainWindow::getInstance();
  if (!multisamplingOff())
    setSampleBuffers(4);
  updateTransperencySetting();
  setSeekTime(1.0);
  // The colour buffer is not cleared by the base viewer, because the background is painted before
  // it draws and would be wiped. The depth buffer still is, so the background never hides the
  // scene.
  setClearBeforeRender(false, true);

  backgroundRoot = new SoSeparator;
  // Neither root has a parent node, so each is referenced here and released in the destructor.
  backgroundRoot->ref();
  auto *lm = new SoLightModel;
  lm->model.setValue(SoLightModel::BASE_COLOR);
  backgroundRoot->addChild(lm);
  auto *mb = new SoMaterialBinding;
  mb->value.setValue(SoMaterialBinding::PER_VERTEX);
  backgroundRoot->addChild(mb);
  auto *bgMaterial = new SoMaterial;
  bgMaterial->diffuseColor.connectFrom(mw->bgColor);
  backgroundRoot->addChild(bgMaterial);
  auto *bgCoords = new SoCoordinate3;
  // The corners run counterclockwise from the bottom left. With one colour per vertex, values 0
  // and 1 of bgColor colour the bottom edge and 2 and 3 the top. There is no camera in this graph,
  // so -1 to 1 spans the whole viewport whatever the scene's view.
  bgCoords->point.set1Value(0, -1, -1, 0);
  bgCoords->point.set1Value(1, 1, -1, 0);
  bgCoords->point.set1Value(2, 1, 1, 0);
  bgCoords->point.set1Value(3, -1, 1, 0);
  backgroundRoot->addChild(bgCoords);
  auto *bgFace = new SoFaceSet;
  bgFace->numVertices.setValue(4);
  backgroundRoot->addChild(bgFace);

  foregroundRoot = new SoAnnotation;
  foregroundRoot->ref();
  foregroundFontStyle = sansFont();
  foregroundRoot->addChild(foregroundFontStyle);
  // Added above the corner groups and outside their scale: these annotations use the viewport's -1
  // to 1 range directly.
  foregroundRoot->addChild(mw->screenAnnotationList);

  auto *topLeft = new SoSeparator;
  foregroundRoot->addChild(topLeft);
  addCornerScale(topLeft, -1, 1, mw->screenAnnotationScale2D);
  auto *topColor = new SoBaseColor;
  topColor->rgb.connectFrom(mw->fgColorTop);
  topLeft->addChild(topColor);
  topLeft->addChild(translation(-0.99f, 0.97f));
  topLeft->addChild(sansFont(0.03f));
  topLeft->addChild(mw->timeText);

  auto *bottomRight = new SoSeparator;
  foregroundRoot->addChild(bottomRight);
  addCornerScale(bottomRight, 1, -1, mw->screenAnnotationScale2D);
  auto *bottomColor = new SoBaseColor;
  bottomColor->rgb.connectFrom(mw->fgColorBottom);
  bottomRight->addChild(bottomColor);
  auto *nameSep = new SoSeparator;
  bottomRight->addChild(nameSep);
  nameSep->addChild(translation(0.99f, -0.99f));
  nameSep->addChild(sansFont(0.03f));
  auto *name = new SoAsciiText;
  name->string.setValue("Glimra [www.jorvak.org]");
  name->justification.setValue(SoAsciiText::RIGHT);
  nameSep->addChild(name);

  auto *logoSep = new SoSeparator;
  bottomRight->addChild(logoSep);
  auto *logoMaterial = new SoMaterial;
  logoMaterial->emissiveColor.setValue(1, 1, 1);
  logoMaterial->transparency.setValue(0.6f);
  logoSep->addChild(logoMaterial);
  auto *logoTexture = new SoTexture2;
  logoTexture->wrapS.setValue(SoTexture2::CLAMP);
  logoTexture->wrapT.setValue(SoTexture2::CLAMP);
  logoSep->addChild(logoTexture);
  auto *logoCoords = new SoCoordinate3;
  const float corners[4][3] = {{0.875f, -0.842f, 0}, {1, -0.842f, 0}, {1, -0.967f, 0}, {0.875f, -0.967f, 0}};
  logoCoords->point.setValues(0, 4, corners);
  logoSep->addChild(logoCoords);
  auto *logoTexCoords = new SoTextureCoordinate2;
  // The texture's origin goes to the quad's upper left corner, because a QImage stores its top row
  // first. With the usual origin at the bottom left the logo would stand on its head.
  const float tc[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  logoTexCoords->point.setValues(0, 4, tc);
  logoSep->addChild(logoTexCoords);
  auto *logoFace = new SoFaceSet;
  logoFace->numVertices.setValue(4);
  logoSep->addChild(logoFace);

  // The logo is rasterised relative to the font, so it follows the display's text size: a 16 pixel
  // font gives a 128 x 128 image.
  int size = 8 * QFontInfo(parent ? parent->font() : QFont()).pixelSize();
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent); // a missing logo leaves a transparent square
  QSvgRenderer svg(QString::fromStdString((Utils::getIconPath() / "glimra.svg").string()));
  if (svg.isValid()) {
    // The painter lives in this inner block so that it has finished with the image before its bits
    // are read.
    QPainter painter(&image);
    svg.render(&painter);
  }
  // COPY makes the field keep its own pixels, since the image is gone when the constructor
  // returns.
  logoTexture->image.setValue(SbVec2s(short(image.width()), short(image.height())), 4, image.constBits(),
                              SoSFImage::COPY);
}

SoQtMyViewer::~SoQtMyViewer() {
  foregroundRoot->unref();
  backgroundRoot->unref();
}

void SoQtMyViewer::updateTransperencySetting() {
  bool ok = false;
  // A value that does not convert to a number counts as 0, plain blending. A number outside 0 to 4
  // leaves the current type alone.
  int t = appSettings->get<QVariant>(AppSettings::transparency).toInt(&ok);
  if (!ok)
    t = 0;
  switch (t) {
    case 0: setTransparencyType(SoGLRenderAction::BLEND); break;
    case 1: setTransparencyType(SoGLRenderAction::DELAYED_BLEND); break;
    case 2: setTransparencyType(SoGLRenderAction::SORTED_OBJECT_BLEND); break;
    case 3: setTransparencyType(SoGLRenderAction::SORTED_OBJECT_SORTED_TRIANGLE_BLEND); break;
    case 4:
      setAlphaChannel(true);
      setTransparencyType(SoGLRenderAction::SORTED_LAYERS_BLEND);
      break;
    default: break;
  }
}

void SoQtMyViewer::changeCameraValues(SoCamera *camera) { SoQtViewer::changeCameraValues(camera); }

void SoQtMyViewer::viewAll() {
  // The scene's remembered box is dropped first, as the base class fits the camera to the scene's
  // bounding box.
  MainWindow::getInstance()->sceneRoot->forgetBox();
  SoQtViewer::viewAll();
}

// Returning true reports the event as handled, so the base viewer's own mouse and key navigation
// never acts on it.
SbBool SoQtMyViewer::processSoEvent(const SoEvent *const) { return true; }

void SoQtMyViewer::actualRedraw() {
  // Mesa's software renderer ends the process where an allocation of its own fails: near the
  // address-space limit the view keeps its last picture until memory is freed.
  if (Plexary::addressSpaceLeft() < Plexary::addressSpaceReserve) {
    // Static, so the message appears once per process and not on each skipped redraw. The shift by
    // 20 turns bytes into megabytes.
    static bool said = false;
    if (!said)
      std::cerr << "The 3D view is not drawn: less than " << (Plexary::addressSpaceReserve >> 20)
                << " MB is left under the process's address-space limit (ulimit -v)." << std::endl;
    said = true;
    return;
  }
  MainWindow *mw = MainWindow::getInstance();
  SbVec2s size = getViewportRegion().getWindowSize();
  float w = size[0], h = size[1];
  // Fields are written only when they change: a write notifies, and a notification of the
  // scene during the redraw would schedule the next redraw at once.
  if (SoCamera *camera = getCamera()) {
    // In mono the field stays at 1. In stereo it is the window's ratio times the setting: 1600 x
    // 800 with 0.5 gives 1. A height of 0 counts as a square window, which avoids the division.
    float aspect = camera->getStereoMode() != SoCamera::MONOSCOPIC ? (h > 0 ? w / h : 1) * stereoAspectRatio : 1;
    if (camera->aspectRatio.getValue() != aspect)
      camera->aspectRatio.setValue(aspect);
  }
  if (mw->backgroundNeeded) {
    glClear(GL_DEPTH_BUFFER_BIT);
    getGLRenderAction()->apply(backgroundRoot);
  }
  SoQtViewer::actualRedraw();
  // Shrinks the longer side so that annotations keep their proportions: at 1600 x 800, sx is 0.5
  // and sy stays 1.
  float sx = 1, sy = 1;
  if (w > h)
    sx = h / w;
  else if (w < h)
    sy = w / h;
  // The stereo ratio is applied as a reduction on one axis: 2 halves x, 0.5 halves y. Neither
  // factor therefore exceeds 1, and the corner texts do not grow out of the viewport.
  SbVec3f scale = stereoAspectRatio > 1 ? SbVec3f(sx / stereoAspectRatio, sy, 1) : SbVec3f(sx, sy * stereoAspectRatio, 1);
  if (mw->screenAnnotationScale2D->scaleFactor.getValue() != scale)
    mw->screenAnnotationScale2D->scaleFactor.setValue(scale);
  getGLRenderAction()->apply(foregroundRoot);
  // A window's new size reaches Mesa's software renderer only with a buffer swap: the first
  // frame at a new size may still fill a buffer of the old one (in the window's first frame,
  // of the size the widget had before the layout ran, 100 x 30), and the screen would keep it
  // until the next change. The frame after the swap is drawn at the window's size.
  if (size != drawnSize) {
    // Recorded before the extra redraw is asked for, so that frame finds the size unchanged and
    // does not ask for another.
    drawnSize = size;
    // The zero timer runs after this redraw has returned to the event loop, and the GL widget as
    // context cancels it if the widget goes first.
    QTimer::singleShot(0, getGLWidget(), [this]() { scheduleRedraw(); });
  }
  mw->fpsCB();
}

}
