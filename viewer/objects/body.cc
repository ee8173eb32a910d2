/*
 * Keeps a body's drawing in step with the frame field and the camera. A change of frame runs
 * frameSensorCB(), which calls the concrete body's update() and writes the returned time to the
 * time text; a second, delayed sensor then recalculates the silhouette edges, as does a turn of
 * the camera. The constructor builds the outline, silhouette and draw style nodes and registers
 * the body, and the destructor undoes this. Frame range, time step, last shown time and body map
 * are shared, so one body's row count can change the playback of the others.
 */
#include "viewer/objects/body.h"

#include <QStatusBar>
#include <Inventor/Qt/viewers/SoQtViewer.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include <cfloat>
#include <charconv>
#include <cmath>
#include "viewer/scene/custom_nodes.h"
#include "viewer/scene/edge_calculation.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/body.h"
#include "visualisation/group.h"

namespace GlimraGUI {

std::map<SoNode *, Body *> &Body::bodyMap() {
  static std::map<SoNode *, Body *> map;
  return map;
}

namespace {

// The time last written to the time text, one value for all bodies.
double &lastShownTime() {
  static double t = 0;
  return t;
}

// The colour and style nodes belong to the scene context and are shared, so changing one of them
// changes the edges of all bodies at once. BASE_COLOR draws the lines unlit.
SoSeparator *edgeSeparator(SceneContext *mw) {
  auto *sep = new SoSeparator;
  auto *lm = new SoLightModel;
  lm->model = SoLightModel::BASE_COLOR;
  sep->addChild(lm);
  sep->addChild(mw->outlineEdgeColor);
  sep->addChild(mw->outlineEdgeDrawStyle);
  return sep;
}

}

Body::Body(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : Object(obj, parentItem, soParent, ind), visualBody(std::static_pointer_cast<Glimra::Body>(obj)) {
  SceneContext *mw = SceneContext::current();
  if (visualBody->getParent().lock()) {
    frameSensor = new SoFieldSensor(&Body::frameSensorCB, this);
    frameSensor->attach(mw->frameField);
    // Priority 0 makes the sensor fire at once, inside the change of the frame field, instead of
    // waiting in the delay queue.
    frameSensor->setPriority(0);
  }

  outLineSwitch = new SoSwitch;
  // The switch is not put into the scene here, so this reference keeps it alive until the concrete
  // shape inserts it and while it is moved; the destructor gives it back.
  outLineSwitch->ref();
  outLineSwitch->whichChild = visualBody->getOutLine() ? SO_SWITCH_ALL : SO_SWITCH_NONE;
  outLineSeparator = edgeSeparator(mw);
  auto *hints = new SoShapeHints;
  hints->shapeType = SoShapeHints::UNKNOWN_SHAPE_TYPE;
  outLineSeparator->addChild(hints);
  outLineSwitch->addChild(outLineSeparator);

  // Only a drawn silhouette is in the scene (turning it on rebuilds the body).
  if (visualBody->getShilouetteEdge()) {
    shilouetteEdgeSeparator = edgeSeparator(mw);
    objectSeparator->addChild(shilouetteEdgeSeparator);
    // Placeholders: the silhouette callback swaps them for calculated nodes with replaceChild(),
    // which needs an old child to replace.
    shilouetteEdgeCoordinates = new SoCoordinate3;
    shilouetteEdgeSeparator->addChild(shilouetteEdgeCoordinates);
    shilouetteEdgeLineSet = new SoIndexedLineSet;
    shilouetteEdgeSeparator->addChild(shilouetteEdgeLineSet);
  }

  bodyMap().emplace(objectSeparator, this);

  // The default style is the scene's own unless a body above (a compound) sets one: the node
  // is left out then, which saves a state change per body and frame (a change of the style
  // rebuilds the body).
  const bool defaultStyle = visualBody->getDrawMethod() == Glimra::Body::filled && visualBody->getPointSize() == 0 &&
                            visualBody->getLineWidth() == 0;
  bool belowBody = false;
  // Walks up the tree to the root or the first body. A style set by a body above would be
  // inherited, so a body below another one gets its own node even for default values.
  for (QTreeWidgetItem *item = parentItem; item && !belowBody; item = item->parent())
    belowBody = dynamic_cast<Body *>(item) != nullptr;
  if (!defaultStyle || belowBody) {
    drawStyleNode = new SoDrawStyle;
    objectSeparator->addChild(drawStyleNode);
    switch (visualBody->getDrawMethod()) {
      case Glimra::Body::filled: drawStyleNode->style = SoDrawStyle::FILLED; break;
      case Glimra::Body::lines: drawStyleNode->style = SoDrawStyle::LINES; break;
      case Glimra::Body::points: drawStyleNode->style = SoDrawStyle::POINTS; break;
    }
    drawStyleNode->pointSize = static_cast<float>(visualBody->getPointSize());
    drawStyleNode->lineWidth = static_cast<float>(visualBody->getLineWidth());
  }

  // Both sensors always exist but are attached only for a drawn silhouette. They keep the default
  // priority and so run from the delay queue, after the frame sensor has moved the body. The
  // callback tells them apart by their addresses.
  shilouetteEdgeFrameSensor = new SoFieldSensor(&Body::shilouetteEdgeFrameOrCameraSensorCB, this);
  shilouetteEdgeOrientationSensor = new SoFieldSensor(&Body::shilouetteEdgeFrameOrCameraSensorCB, this);
  if (visualBody->getShilouetteEdge()) {
    shilouetteEdgeFrameSensor->attach(mw->frameField);
    SoCamera *camera = mw->camera();
    shilouetteEdgeOrientationSensor->attach(&camera->orientation);
    // Queues the first calculation through the orientation sensor. It runs later, when the shape
    // of the derived class can be in place, and edgeDataStale is still true then, so it does a
    // full rebuild.
    camera->orientation.touch();
  }
}

Body::~Body() {
  SceneContext *mw = SceneContext::current();
  // The outline is in the body's own part of the scene: searched there, not in the whole
  // scene (n bodies closing made n searches of everything).
  SoSearchAction sa;
  sa.setNode(outLineSwitch);
  sa.apply(getObjectSwitch());
  // A path of length 1 would be the switch alone, without a parent to remove it from. The node
  // before the tail is that parent.
  if (SoPath *path = sa.getPath())
    if (path->getLength() >= 2)
      static_cast<SoGroup *>(path->getNodeFromTail(1))->removeChild(outLineSwitch);
  delete edgeCalculation;
  // Deleting a sensor detaches it, so no later change of frame or camera can call back with a
  // pointer to this body.
  delete frameSensor;
  delete shilouetteEdgeFrameSensor;
  delete shilouetteEdgeOrientationSensor;
  // Comes after the search, which still needs the node.
  outLineSwitch->unref();

  // Registered under its separator, which lives as long as the body.
  if (auto it = bodyMap().find(objectSeparator); it != bodyMap().end() && it->second == this)
    bodyMap().erase(it);
  // With no body left the last frame returns to 0, the state in which resetAnimRange() takes the
  // next body's row count without a warning.
  if (bodyMap().empty())
    mw->setLastFrame(0, false);
}

// The switch is returned without a reference, so the caller has to add it to the scene or
// reference it. points and line are set to nodes inside it and live as long as it does.
SoSwitch *Body::makePath(bool shown, SoCoordinate3 *&points, SoLineSet *&line) {
  auto *sw = new SoSwitch;
  sw->whichChild = shown ? SO_SWITCH_ALL : SO_SWITCH_NONE;
  auto *sep = new SoSeparator;
  sw->addChild(sep);
  auto *green = new SoBaseColor;
  green->rgb.setValue(0, 1, 0);
  sep->addChild(green);
  points = new SoCoordinate3;
  // A new SoCoordinate3 already holds one point and a new SoLineSet draws all remaining vertices,
  // so both are emptied explicitly.
  points->point.setNum(0);
  sep->addChild(points);
  line = new SoLineSet;
  line->numVertices.setNum(0);
  sep->addChild(line);
  return sw;
}

void Body::showFrame() {
  if (frameSensor)
    frameSensorCB(this, frameSensor);
}

void Body::frameSensorCB(void *data, SoSensor *) {
  auto *body = static_cast<Body *>(data);
  double &last = lastShownTime();
  // Starting from the last time means that a disabled body leaves the time text as it is.
  double t = last;
  // Runs inside Coin's sensor processing: nothing may escape to the event loop.
  try {
    if (body->effectiveEnable)
      t = body->update();
  } catch (const std::exception &ex) {
    // Later failures return silently, since the flag stays set for this body. The return below
    // also leaves the time text alone.
    if (!body->readErrorReported) {
      body->readErrorReported = true;
      ++SceneContext::current()->dataErrors;
      auto top = body->visualObject->getTopLevelGroup();
      SceneContext::current()->reportError(
        QString("Cannot read the data of %1 in %2: %3")
          .arg(QString::fromStdString(body->visualObject->getFullName()),
               QString::fromStdString(top ? top->getFileName() : std::string("an unnamed file")),
               QString::fromUtf8(ex.what())));
    }
    return;
  }
  // NaN is unequal to everything: without this test it would be stored as the last time and
  // printed.
  if (std::isnan(t))
    return;
  // Bodies showing the same time write the text once: if the first sets 0.5, the others find t
  // equal to last and skip it. Bodies of an environment do not touch it.
  if (t != last && !body->visualObject->getEnvironment()) {
    last = t;
    // Formatted in place (no allocation per frame) and independent of the locale.
    char text[400] = "Time: "; // room for any double in fixed notation
    // Writing starts after the six characters of the prefix and stops one short of the end, which
    // leaves room for the terminator. The longest double takes 316 characters here: sign, 309
    // digits, point and five decimals.
    const std::to_chars_result end = std::to_chars(text + 6, text + sizeof(text) - 1, t, std::chars_format::fixed, 5);
    *end.ptr = '\0';
    SceneContext::current()->timeText->string.setValue(text);
  }
}

// Fits the shared range to a body's rows. After a body with 101 rows has set the last frame to
// 100, another with 101 or 201 rows changes nothing, while one with 51 rows lowers it to 50 and
// warns. A last frame of 0 counts as no range yet.
void Body::resetAnimRange(int numOfRows, double dt) {
  if (numOfRows <= 0)
    return;
  SceneContext *mw = SceneContext::current();
  const int maximum = mw->lastFrame();
  auto setRange = [mw, numOfRows]() { mw->setLastFrame(numOfRows - 1, true); };
  if (numOfRows > maximum) {
    if (maximum <= 0)
      setRange();
  } else {
    setRange();
    Utils::statusBarAndWarn("Resetting maximal frame number!", 10000);
  }
  // 0 stands for an unknown step, as from a body with fewer than two rows, and must not replace a
  // known one.
  if (dt == 0)
    return;
  if (dt == mw->deltaTime)
    return;
  mw->deltaTime = dt;
  // maximum was read before this call changed the range, so the first body sets its step without a
  // warning. Of differing steps the latest stays.
  if (maximum > 0) {
    Utils::statusBarAndWarn("dt in HDF5 datas are not the same!", 10000);
  }
}

// Needs the silhouette nodes, which the constructor makes only for a drawn silhouette. A new frame
// always rebuilds the edge data; a camera turn reuses it unless it is stale; a call with any other
// sensor does something only for stale data.
void Body::shilouetteEdgeFrameOrCameraSensorCB(void *data, SoSensor *sensor) {
  auto *body = static_cast<Body *>(data);
  bool rebuild;
  if (sensor == body->shilouetteEdgeFrameSensor)
    rebuild = true;
  else if (sensor == body->shilouetteEdgeOrientationSensor)
    rebuild = body->edgeDataStale;
  else {
    if (!body->edgeDataStale)
      return;
    rebuild = true;
  }
  body->edgeDataStale = false;

  SceneContext *mw = SceneContext::current();
  if (rebuild) {
    // The outline is off while the edge data is set up from the body's separator, which keeps its
    // lines out of the traversal, and then returns to its former setting.
    const int which = body->outLineSwitch->whichChild.getValue();
    body->outLineSwitch->whichChild = SO_SWITCH_NONE;
    delete body->edgeCalculation;
    body->edgeCalculation = new EdgeCalculation(body->objectSeparator, false);
    body->outLineSwitch->whichChild = which;
  }

  // The rotation the scene gets while the camera follows a body (identity otherwise).
  const SbRotation followed = mw->cameraOrientation->inRotation.getValue().inverse();
  // The camera looks along its own -z. The product applies the camera's orientation first and then
  // followed, so n is the view direction in the scene's unturned frame; with both identity it is
  // (0, 0, -1).
  SbVec3f n;
  (mw->camera()->orientation.getValue() * followed).multVec(SbVec3f(0, 0, -1), n);

  if (rebuild) {
    // Preprocessing comes before the edge selection and is needed once per rebuild; a mere camera
    // turn only repeats the selection for the new direction.
    body->edgeCalculation->preproces(body->visualObject->getFullName(), false);
    body->edgeCalculation->calcShilouetteEdges(n);
    SoCoordinate3 *coord = body->edgeCalculation->getCoordinates();
    body->shilouetteEdgeSeparator->replaceChild(body->shilouetteEdgeCoordinates, coord);
    // The member must follow the swap, because the next replaceChild() looks for the child by this
    // pointer.
    body->shilouetteEdgeCoordinates = coord;
  } else
    body->edgeCalculation->calcShilouetteEdges(n);
  // Without a new line set the previous one stays in the scene.
  if (SoIndexedLineSet *ls = body->edgeCalculation->getSoShilouetteEdge()) {
    body->shilouetteEdgeSeparator->replaceChild(body->shilouetteEdgeLineSet, ls);
    body->shilouetteEdgeLineSet = ls;
  }
}

void Body::createProperties() {
  Object::createProperties();
  if (clone)
    return;
  auto *outLine = new BoolEditor(properties, Utils::QIconCached("outline.svg"), "Draw out-line", "Body::outLine");
  outLine->setGlimraParameter(visualBody, &Glimra::Body::getOutLine, &Glimra::Body::setOutLine);
  properties->addPropertyAction(outLine->getAction());

  auto *edge = new BoolEditor(properties, Utils::QIconCached("shilouetteedge.svg"), "Draw shilouette edge",
                              "Body::shilouetteEdge");
  edge->setGlimraParameter(visualBody, &Glimra::Body::getShilouetteEdge, &Glimra::Body::setShilouetteEdge);
  properties->addPropertyAction(edge->getAction());

  auto *drawMethod = new ComboBoxEditor(
    properties, Utils::QIconCached("lines.svg"), "Draw style",
    {ComboBoxEditor::Entry{0, "Filled", Utils::QIconCached("filled.svg"), "Body::drawStyle::filled"},
     ComboBoxEditor::Entry{1, "Lines", Utils::QIconCached("lines.svg"), "Body::drawStyle::lines"},
     ComboBoxEditor::Entry{2, "Points", Utils::QIconCached("points.svg"), "Body::drawStyle::points"}});
  drawMethod->setGlimraParameter(visualBody, &Glimra::Body::getDrawMethod, &Glimra::Body::setDrawMethod);
  properties->addPropertyActionGroup(drawMethod->getActionGroup());

  // A point size and line width of 0 together with the filled style are what the constructor takes
  // as the default style.
  auto *pointSize = new FloatEditor(properties, Utils::QIconCached("pointsize.svg"), "Define point size");
  pointSize->setRange(0, DBL_MAX);
  pointSize->setGlimraParameter(visualBody, &Glimra::Body::getPointSize, &Glimra::Body::setPointSize);

  auto *lineWidth = new FloatEditor(properties, Utils::QIconCached("linewidth.svg"), "Define line width");
  lineWidth->setRange(0, DBL_MAX);
  lineWidth->setGlimraParameter(visualBody, &Glimra::Body::getLineWidth, &Glimra::Body::setLineWidth);
}

}
