// The main window's scene graph, its shared styles and the stored scene settings.
#include "viewer/window/mainwindow.h"
#include <cmath>
#include <QColor>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/engines/SoTransformVec3f.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoPolygonOffset.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include "viewer/scene/app_settings.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/scene/utils.h"

namespace GlimraGUI {

namespace {

// Builds the scene graph that the 3D view draws, creates the line styles and colours shared by the
// objects, and applies the stored settings to both. The order of calls matters: buildSceneGraph
// creates the complexity node that buildSharedStyles writes to, and applySceneSettings writes to
// nodes from both and to the viewer, so it comes last. Within the graph, child order is meaning: a
// node changes the state for the siblings after it, unless a separator encloses it. The setters
// change existing nodes and fields in place, so whatever refers to them picks up the new values.
SoDrawStyle *lineStyle(float width) {
  auto *s = new SoDrawStyle;
  s->style.setValue(SoDrawStyle::LINES);
  s->lineWidth.setValue(width);
  return s;
}

SbColor rgb(const QColor &c) { return SbColor(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f); }

// Black or white, whichever contrasts with the colour: white below HSV value 128.
SbColor contrast(const QColor &c) {
  // The floor is 0 up to value 127 (254 / 255) and 1 from 128 on (255 / 255), so v is exactly 1 or
  // 0 and never a grey.
  float v = 1 - std::floor((c.value() + 127) / 255.0f);
  return SbColor(v, v, v);
}

}

// Builds the graph from front matter to content: cursor, drawing state, bounding boxes, camera
// transform and world frame. Anything added to the root afterwards inherits the state and the
// transform set up here.
void MainWindow::buildSceneGraph() {
  // Counted in bounding boxes (the cursor and frame symbols below it are not): the view fits
  // view-all and its automatic clipping planes to the root's box. Left out of boxes, the view
  // saw an empty scene: the camera stayed where it started, its near plane cutting through
  // flat bodies. The root keeps its box while bodies move inside it: the clipping planes need
  // it every frame.
  sceneRoot = new SoSceneRoot;
  // Inventor objects start with a reference count of zero and are deleted when a count falls back
  // to zero. The explicit reference keeps the object alive for as long as the member points to it.
  sceneRoot->ref();
  cameraOrientation = new SoTransposeEngine;
  cameraOrientation->ref();
  cameraPosition = new SoTransformVec3f;
  cameraPosition->ref();
  // The matrix is the negative identity, so the engine outputs the negated camera position: a
  // vector of (1, 2, 3) gives (-1, -2, -3). The scene translation below is fed from this output
  // and moves the world opposite to the camera.
  cameraPosition->matrix.setValue(SbMatrix(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1));
  cameraPosition->vector.setValue(0, 0, 0);

  // 3D mouse cursor, drawn on top of the scene.
  auto *cursorAnnotation = new SoAnnotation;
  sceneRoot->addChild(cursorAnnotation);
  // SoSwitch does not restore the state after its children. This separator keeps the cursor's
  // translation, rotation and line styles from leaking into the rest of the scene.
  auto *cursorSep = new SoSepNoPickNoBBox;
  cursorAnnotation->addChild(cursorSep);
  mouseCursorSwitch = new SoSwitch;
  mouseCursorSwitch->whichChild.setValue(SO_SWITCH_NONE);
  cursorSep->addChild(mouseCursorSwitch);
  mouseCursorPos = new SoTranslation;
  mouseCursorSwitch->addChild(mouseCursorPos);
  auto *cursorRotation = new SoRotation;
  cursorRotation->rotation.connectFrom(&cameraOrientation->outRotation);
  mouseCursorSwitch->addChild(cursorRotation);
  // The frame is drawn twice: first white with 3 pixel lines, then again with 1 pixel lines on
  // top. The white rim left around the thin lines keeps the cursor visible on dark and coloured
  // bodies.
  auto *wide = new SoDrawStyle;
  wide->lineWidth.setValue(3);
  mouseCursorSwitch->addChild(wide);
  mouseCursorSizeCalc = new SoCalculator;
  mouseCursorSizeField = new SoSFFloat;
  mouseCursorSizeField->setValue(float(appSettings->get<double>(AppSettings::mouseCursorSize)));
  relCursorZ = new SoSFFloat;
  relCursorZ->setValue(0.01f);
  SoScale *scale;
  mouseCursorSwitch->addChild(Utils::soFrame(0.5, 0.5, false, scale, SbColor(1, 1, 1), SbColor(1, 1, 1), SbColor(1, 1, 1)));
  // soFrame hands back the scale node through the reference parameter, and the next call
  // overwrites it. Each frame must therefore be connected to the size calculator before the
  // following one is made.
  scale->scaleFactor.connectFrom(&mouseCursorSizeCalc->oA);
  auto *thin = new SoDrawStyle;
  thin->lineWidth.setValue(1);
  thin->pointSize.setValue(4);
  mouseCursorSwitch->addChild(thin);
  mouseCursorSwitch->addChild(Utils::soFrame(0.5, 0.5, false, scale));
  scale->scaleFactor.connectFrom(&mouseCursorSizeCalc->oA);
  auto *point = new SoCoordinate3;
  point->point.setValue(0, 0, 0);
  mouseCursorSwitch->addChild(point);
  auto *black = new SoBaseColor;
  black->rgb.setValue(0, 0, 0);
  mouseCursorSwitch->addChild(black);
  mouseCursorSwitch->addChild(new SoPointSet);

  auto *offset = new SoPolygonOffset;
  offset->styles.setValue(SoPolygonOffset::LINES | SoPolygonOffset::POINTS);
  // Negative values shift depth towards the viewer, so the affected lines and points win the depth
  // test against faces in the same plane instead of flickering with them.
  offset->factor.setValue(-1.5f);
  offset->units.setValue(-1.5f);
  sceneRoot->addChild(offset);

  complexity = new SoComplexity;
  complexity->type.setValue(SoComplexity::SCREEN_SPACE);
  complexity->value.setValue(0.2f);
  sceneRoot->addChild(complexity);

  // A known vertex order together with a solid shape type lets Inventor cull back faces. Shapes
  // below that are open or ordered clockwise need their own hints, or faces of them disappear.
  auto *hints = new SoShapeHints;
  hints->vertexOrdering.setValue(SoShapeHints::COUNTERCLOCKWISE);
  hints->shapeType.setValue(SoShapeHints::SOLID);
  sceneRoot->addChild(hints);

  // Because a switch leaks state, turning it on affects all that follows it in the root. The
  // override flags make later light model and base colour nodes without effect, giving unlit white
  // faces.
  engDrawingSwitch = new SoSwitch;
  engDrawingSwitch->whichChild.setValue(SO_SWITCH_NONE);
  sceneRoot->addChild(engDrawingSwitch);
  auto *engLight = new SoLightModel;
  engLight->model.setValue(SoLightModel::BASE_COLOR);
  engLight->setOverride(true);
  engDrawingSwitch->addChild(engLight);
  auto *engWhite = new SoBaseColor;
  engWhite->rgb.setValue(1, 1, 1);
  engWhite->setOverride(true);
  engDrawingSwitch->addChild(engWhite);

  // This comes before the camera rotation and translation, so what is put below it is not moved by
  // them and must already be given in the root's coordinates.
  boundingBoxRoot = new SoSepNoPick;
  sceneRoot->addChild(boundingBoxRoot);
  auto *bboxLight = new SoLightModel;
  bboxLight->model.setValue(SoLightModel::BASE_COLOR);
  boundingBoxRoot->addChild(bboxLight);
  auto *green = new SoBaseColor;
  green->rgb.setValue(0, 1, 0);
  boundingBoxRoot->addChild(green);
  boundingBoxRoot->addChild(lineStyle(2));

  // The transform nearest to the geometry acts first: points are shifted by the negated camera
  // position and then rotated. Swapping the two nodes would rotate about the wrong point.
  auto *sceneRotation = new SoRotation;
  sceneRotation->rotation.connectFrom(&cameraOrientation->outRotation);
  sceneRoot->addChild(sceneRotation);
  auto *sceneTranslation = new SoTranslation;
  sceneTranslation->translation.connectFrom(&cameraPosition->point);
  sceneRoot->addChild(sceneTranslation);
  sceneRoot->setSceneTransform(sceneRotation, sceneTranslation);

  worldFrameSwitch = new SoSwitch;
  worldFrameSwitch->whichChild.setValue(SO_SWITCH_NONE);
  sceneRoot->addChild(worldFrameSwitch);
  auto *worldFrameSep = new SoSepNoPickNoBBox;
  worldFrameSwitch->addChild(worldFrameSep);
  auto *dashed = new SoDrawStyle;
  dashed->lineWidth.setValue(2);
  dashed->linePattern.setValue(0xffe0);
  worldFrameSep->addChild(dashed);
  worldFrameSep->addChild(Utils::soFrame(1, 1, false, scale));
}

// These nodes are not placed in the graph here, so the references taken are what keeps them alive.
// buildSceneGraph must have run, since the complexity node is used below.
void MainWindow::buildSharedStyles() {
  outlineEdgeDrawStyle = lineStyle(1);
  outlineEdgeDrawStyle->ref();
  bboxColor = new SoBaseColor;
  bboxColor->ref();
  bboxColor->rgb.setValue(rgb(appSettings->get<QColor>(AppSettings::boundingBoxLineColor)));
  bboxDrawStyle = lineStyle(float(appSettings->get<double>(AppSettings::boundingBoxLineWidth)));
  bboxDrawStyle->ref();
  highlightColor = new SoBaseColor;
  highlightColor->ref();
  highlightColor->rgb.setValue(rgb(appSettings->get<QColor>(AppSettings::highlightLineColor)));
  highlightDrawStyle = lineStyle(float(appSettings->get<double>(AppSettings::highlightLineWidth)));
  highlightDrawStyle->ref();
  complexity->type.setValue(SoComplexity::SCREEN_SPACE);
  complexity->value.setValue(0.2f);
  outlineEdgeColor = new SoBaseColorHeavyOverride;
  outlineEdgeColor->ref();
  outlineEdgeColor->rgb.setValue(0, 0, 0);
}

// Pushes stored settings into the existing nodes and the viewer. The bounding box and highlight
// styles are not among them; they take their settings when they are created.
void MainWindow::applySceneSettings() {
  AppSettings &s = *appSettings;
  outlineEdgeDrawStyle->lineWidth.setValue(float(s.get<double>(AppSettings::outlineShilouetteEdgeLineWidth)));
  setLineColor(outlineEdgeColor, s.get<QColor>(AppSettings::outlineShilouetteEdgeLineColor));
  setComplexityType(s.get<int>(AppSettings::complexityType));
  complexity->value.setValue(float(s.get<double>(AppSettings::complexityValue)));
  setBackgroundColor(true, s.get<QColor>(AppSettings::topBackgroudColor));
  setBackgroundColor(false, s.get<QColor>(AppSettings::bottomBackgroundColor));
  setStereoOffset(s.get<double>(AppSettings::stereoOffset));
  reinit3DView(StereoType(s.get<int>(AppSettings::stereoType)));
}

void MainWindow::setBackgroundColor(bool top, const QColor &color) {
  // The background has four colour entries: 0 and 1 are the bottom, 2 and 3 the top. Both entries
  // of a pair get the same colour, so the gradient runs vertically. The matching foreground colour
  // is updated along with it to stay readable.
  int first = top ? 2 : 0;
  bgColor->set1Value(first, rgb(color));
  bgColor->set1Value(first + 1, rgb(color));
  (top ? fgColorTop : fgColorBottom)->set1Value(0, contrast(color));
}

void MainWindow::setLineColor(SoBaseColor *node, const QColor &color) { node->rgb.set1Value(0, rgb(color)); }

void MainWindow::setComplexityType(int type) {
  switch (type) {
    case 0: complexity->type.setValue(SoComplexity::OBJECT_SPACE); break;
    case 1: complexity->type.setValue(SoComplexity::SCREEN_SPACE); break;
    // Any stored number other than 0 or 1 ends up here, so an unexpected setting still selects a
    // valid type.
    default: complexity->type.setValue(SoComplexity::BOUNDING_BOX); break;
  }
}

void MainWindow::setStereoOffset(double offset) {
  viewer3D->setStereoOffset(float(offset));
  // The second viewer is optional; when it exists, it gets the same offset as the first.
  if (secondViewer3D)
    secondViewer3D->setStereoOffset(float(offset));
}

}
