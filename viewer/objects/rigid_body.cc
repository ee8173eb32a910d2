#include "viewer/objects/rigid_body.h"

#include <QAction>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include <algorithm>
#include <cmath>
#include "viewer/objects/compound_rigid_body.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/objects/trans_rot_editor.h"
#include "viewer/scene/utils.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"
#include "visualisation/rigid_body.h"

namespace GlimraGUI {

namespace {

// The series "data" of the body's data group when it is the one the body reads: opened (or
// found open) in the group that owns it, with the body's column count; else null.
H5::VectorSerie<double> *poseSerieOf(Glimra::RigidBody &body) {
  try {
    if (H5::GroupBase *group = body.getHDF5Group()) {
      auto *serie = group->openChildObject<H5::VectorSerie<double>>("data");
      if (serie->getColumns() == Glimra::RigidBody::columns)
        return serie;
    }
  } catch (...) {
    // The body reads through its own link then.
  }
  return nullptr;
}

// A frame symbol of size 1 (neither picked nor in bounding boxes) when shown, else null (showing
// it rebuilds the body); its scale node is referenced for the shape, which sizes it either way.
SoNode *frameSymbol(bool shown, SoScale *&scale) {
  SoNode *symbol = nullptr;
  if (shown)
    symbol = Utils::soFrame(1, 1, false, scale);
  else
    scale = new SoScale;
  scale->ref();
  return symbol;
}

}

RigidBody::RigidBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                     int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, false),
      visualRigidBody(std::static_pointer_cast<Glimra::RigidBody>(obj)) {
  const int rows = visualRigidBody->getRows();
  double dt = 0;
  if (rows >= 2)
    dt = visualRigidBody->getRow(1)[0] - visualRigidBody->getRow(0)[0];
  resetAnimRange(rows, dt);

  // Parts that are off are left out, nodes fewer per body and frame: turning one on rebuilds
  // the body.
  if (visualRigidBody->getPath())
    objectSeparator->addChild(makePath(true, pathPoints, pathLineSet));

  bodyTranslation = new SoTranslation;
  objectSeparator->addChild(bodyTranslation);
  // The three Cardan angles as one rotation: one node to traverse per frame, not three.
  bodyRotation = new SoRotation;
  objectSeparator->addChild(bodyRotation);

  cameraRotation = new SoRotation;
  cameraRotation->ref();

  bodySeparator = new SoSeparator;
  // A colour from the data rows changes every frame, above this separator: a render cache of
  // the shape would be found stale and rebuilt every frame.
  if (diffuseColor[0] < 0)
    bodySeparator->renderCaching = SoSeparator::OFF;
  objectSeparator->addChild(bodySeparator);
  referenceFrameSymbol = frameSymbol(visualRigidBody->getReferenceFrame(), referenceFrameSymbolScale);
  if (referenceFrameSymbol)
    bodySeparator->addChild(referenceFrameSymbol);

  // Identity transformations are left out, nodes fewer to traverse per body and frame: the
  // initial one comes with its editor (which moves the body without a rebuild), a change of
  // the scale factor rebuilds the body.
  const std::vector<double> t = visualRigidBody->getInitialTranslation(), r = visualRigidBody->getInitialRotation();
  if (std::any_of(t.begin(), t.end(), [](double x) { return x != 0; }) ||
      std::any_of(r.begin(), r.end(), [](double x) { return x != 0; }))
    initialTransform();

  if (SoNode *localFrameSymbol = frameSymbol(visualRigidBody->getLocalFrame(), localFrameSymbolScale))
    bodySeparator->addChild(localFrameSymbol);

  if (const float s = static_cast<float>(visualRigidBody->getScaleFactor()); s != 1) {
    auto *scale = new SoScale;
    scale->scaleFactor.setValue(s, s, s);
    bodySeparator->addChild(scale);
  }

  // A body inside a compound moves in the compound's coordinates, not the scene's: its moves
  // measure the scene again.
  if (!dynamic_cast<CompoundRigidBody *>(parentItem))
    SceneContext::current()->sceneRoot->addMover(bodyTranslation, bodySeparator);

  if (auto *predecessor = dynamic_cast<RigidBody *>(clone); predecessor && predecessor->properties) {
    initialTransformEditor = predecessor->initialTransformEditor;
    // The taken-over editor moves this body from now on: give it this body's group (its nodes
    // still carry the current initial translation and rotation).
    if (initialTransformEditor)
      initialTransformEditor->setGroupMembers(initialTransform());
  }
}

SoGroup *RigidBody::initialTransform() {
  if (initialTransformGroup)
    return initialTransformGroup;
  initialTransformGroup = new SoGroup;
  // After the reference frame symbol, before the local one.
  bodySeparator->insertChild(initialTransformGroup, bodySeparator->findChild(referenceFrameSymbol) + 1);
  auto *translation = new SoTranslation;
  const std::vector<double> t = visualRigidBody->getInitialTranslation();
  translation->translation.setValue(t[0], t[1], t[2]);
  initialTransformGroup->addChild(translation);
  auto *rotation = new SoRotation;
  const std::vector<double> r = visualRigidBody->getInitialRotation();
  rotation->rotation = Utils::cardan2Rotation(SbVec3f(r[0], r[1], r[2])).inverse();
  initialTransformGroup->addChild(rotation);
  return initialTransformGroup;
}

RigidBody::~RigidBody() {
  if (SoSceneRoot *root = SceneContext::current()->sceneRoot)
    root->removeMover(bodyTranslation);
  cameraRotation->unref();
  referenceFrameSymbolScale->unref();
  localFrameSymbolScale->unref();
  visualRigidBody.reset();
}

const double *RigidBody::readRow(int i) {
  if (!poseSerieResolved) {
    poseSerieResolved = true;
    poseSerie = poseSerieOf(*visualRigidBody);
  }
  // The series lives as long as the data file (a closed file leaves the body without rows).
  if (poseSerie && !visualRigidBody->getDataFile().expired())
    poseSerie->getRow(i, Glimra::RigidBody::columns, row);
  else {
    const std::vector<double> r = visualRigidBody->getRow(i);
    std::copy_n(r.begin(), std::min(r.size(), Glimra::RigidBody::columns), row);
  }
  return row;
}

void RigidBody::applyRow(const double *values) {
  // Each write notifies up to the scene root; with many bodies these walks cost more than
  // the rows' reads. The rotation (a sibling of the translation, connected to nothing) is
  // written silently: the translation, written last, notifies for both.
  const SbRotation rotation = Utils::cardan2Rotation(SbVec3f(values[4], values[5], values[6])).inverse();
  const SbBool notify = bodyRotation->enableNotify(false);
  bodyRotation->rotation = rotation;
  bodyRotation->enableNotify(notify);
  bodyTranslation->translation.setValue(values[1], values[2], values[3]);
  cameraRotation->rotation = rotation;
  if (diffuseColor[0] < 0)
    setColor(values[7]);
}

double RigidBody::update() {
  const int rows = visualRigidBody->getRows();
  if (rows == 0)
    return 0;
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  if (pathPoints) {
    for (int i = pathLastFrame + 1; i < frame; ++i) {
      const double *pathRow = readRow(i);
      pathPoints->point.set1Value(i, pathRow[1], pathRow[2], pathRow[3]);
    }
  }
  applyRow(readRow(frame));
  if (pathPoints) {
    if (frame > pathLastFrame)
      pathPoints->point.set1Value(frame, row[1], row[2], row[3]);
    pathLastFrame = frame;
    pathLineSet->numVertices.setValue(frame + 1);
  }
  return row[0];
}

QString RigidBody::getInfo() {
  const SbVec3f &t = bodyTranslation->translation.getValue();
  const float a[3] = {static_cast<float>(row[4]), static_cast<float>(row[5]), static_cast<float>(row[6])};
  auto degrees = [](float angle) { return static_cast<double>(180 * angle) / M_PI; };
  return DynamicColoredBody::getInfo() + "<hr width=\"10000\"/>" +
         QString("<b>Position:</b> %1, %2, %3<br/>").arg(t[0]).arg(t[1]).arg(t[2]) +
         QString("<b>Rotation:</b> %1, %2, %3<br/>").arg(a[0]).arg(a[1]).arg(a[2]) +
         QString("<b>Rotation:</b> %1&deg;, %2&deg;, %3&deg;").arg(degrees(a[0])).arg(degrees(a[1])).arg(degrees(a[2]));
}

void RigidBody::moveCameraWithSlot() {
  SceneContext::current()->moveCameraWith(&bodyTranslation->translation, &cameraRotation->rotation);
}

void RigidBody::createProperties() {
  DynamicColoredBody::createProperties();
  PropertyDialog *dialog = properties;

  auto *moveCamera = new QAction(Utils::QIconCached("camerabody.svg"), "Move camera with this body", dialog);
  // The dialog outlives rebuilds (the body does not): the action reaches the body that owns
  // the dialog when it is triggered.
  connect(moveCamera, &QAction::triggered, dialog, [dialog]() {
    QTreeWidgetItem *item = dynamic_cast<QTreeWidgetItem *>(dialog->getParentObject());
    // The camera follows the outermost compound, whose transformation is the one that moves.
    while (item && dynamic_cast<CompoundRigidBody *>(item->parent()))
      item = item->parent();
    if (auto *body = dynamic_cast<RigidBody *>(item))
      body->moveCameraWithSlot();
  });
  properties->addContextAction(moveCamera);

  if (!clone) {
    auto *localFrame = new BoolEditor(properties, Utils::QIconCached("localframe.svg"), "Draw local frame",
                                      "RigidBody::localFrame");
    localFrame->setGlimraParameter(visualRigidBody, &Glimra::RigidBody::getLocalFrame,
                                   &Glimra::RigidBody::setLocalFrame);
    properties->addPropertyAction(localFrame->getAction());

    auto *referenceFrame = new BoolEditor(properties, Utils::QIconCached("referenceframe.svg"),
                                          "Draw reference frame", "RigidBody::referenceFrame");
    referenceFrame->setGlimraParameter(visualRigidBody, &Glimra::RigidBody::getReferenceFrame,
                                       &Glimra::RigidBody::setReferenceFrame);
    properties->addPropertyAction(referenceFrame->getAction());

    auto *path = new BoolEditor(properties, Utils::QIconCached("path.svg"), "Draw path of reference frame",
                                "RigidBody::paht");
    path->setGlimraParameter(visualRigidBody, &Glimra::RigidBody::getPath, &Glimra::RigidBody::setPath);
    properties->addPropertyAction(path->getAction());

    auto *scale = new FloatEditor(properties, QIcon(), "Scaling");
    scale->setGlimraParameter(visualRigidBody, &Glimra::RigidBody::getScaleFactor,
                              &Glimra::RigidBody::setScaleFactor);

    initialTransformEditor = new TransRotEditor(properties, QIcon(), "Intial");
    void (Glimra::RigidBody::*setTrans)(double, double, double) = &Glimra::RigidBody::setInitialTranslation;
    void (Glimra::RigidBody::*setRot)(double, double, double) = &Glimra::RigidBody::setInitialRotation;
    initialTransformEditor->setGlimraParameter(visualRigidBody, &Glimra::RigidBody::getInitialTranslation, setTrans,
                                               &Glimra::RigidBody::getInitialRotation, setRot,
                                               &Glimra::RigidBody::getDragger, &Glimra::RigidBody::setDragger);
  }
  if (initialTransformEditor)
    initialTransformEditor->setGroupMembers(initialTransform());
}

}
