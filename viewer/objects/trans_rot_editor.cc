/*
 * Edits a translation and a rotation through spin boxes or a centerball dragger and keeps both in
 * step with the bound object. showValues carries values from the getters to nodes and boxes,
 * valueChangedSlot from the boxes to nodes, setters and dragger, and draggerMoveCB from the
 * dragger to nodes, boxes and setters. The boxes show degrees while getters and setters use
 * radians. The Cardan angles describe the inverse of the node's rotation, so every conversion
 * between them inverts.
 */
#include "viewer/objects/trans_rot_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QStatusBar>
#include <Inventor/SbMatrix.h>
#include <Inventor/draggers/SoCenterballDragger.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSurroundScale.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include <cmath>
#include "viewer/scene/scene_context.h"
#include "viewer/objects/object.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/object.h"

namespace GlimraGUI {

TransRotEditor::TransRotEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name)
    : Editor(parent_, icon, name) {
  auto *trans = new QHBoxLayout;
  auto *rot = new QHBoxLayout;
  draggerCheckBox = new QCheckBox;
  dialog->addSmallRow(Utils::QIconCached("centerballdragger.svg"), name + " dragger", draggerCheckBox);
  connect(draggerCheckBox, &QCheckBox::stateChanged, this, &TransRotEditor::draggerSlot);
  for (int i = 0; i < 3; ++i) {
    spinBoxTrans[i] = new QDoubleSpinBox;
    spinBoxRot[i] = new QDoubleSpinBox;
    initDoubleSpinBox(spinBoxTrans[i]);
    initDoubleSpinBox(spinBoxRot[i]);
    spinBoxRot[i]->setSingleStep(10);
    spinBoxRot[i]->setSuffix("°");
    connect(spinBoxTrans[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TransRotEditor::valueChangedSlot);
    connect(spinBoxRot[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TransRotEditor::valueChangedSlot);
    trans->addWidget(spinBoxTrans[i]);
    rot->addWidget(spinBoxRot[i]);
  }
  dialog->addSmallRow(icon, name + " translation", trans);
  dialog->addSmallRow(icon, name + " rotation", rot);

  soDraggerSwitch = new SoSwitch;
  // The editor's own references keep the three nodes alive while no group holds them, for instance
  // after removeAllChildren in setGroupMembers.
  soDraggerSwitch->ref();
  soDraggerSwitch->whichChild = SO_SWITCH_NONE;
  soTranslation = new SoTranslation;
  soTranslation->ref();
  soRotation = new SoRotation;
  soRotation->ref();
}

TransRotEditor::~TransRotEditor() {
  soDraggerSwitch->unref();
  soTranslation->unref();
  soRotation->unref();
}

void TransRotEditor::setGroupMembers(SoGroup *g) {
  g->removeAllChildren();
  // The dragger goes before the two transforms because its motion matrix already contains them;
  // placed after them, it would be moved twice.
  g->addChild(soDraggerSwitch);
  g->addChild(soTranslation);
  g->addChild(soRotation);
}

void TransRotEditor::showValues() {
  // Copies are needed: setting a box below runs valueChangedSlot, which writes a mix of new and
  // old box values into the object. Calling the getters again inside the loop would read that mix
  // back.
  const std::vector<double> t = translationGetter(), r = rotationGetter();
  soTranslation->translation.setValue(t[0], t[1], t[2]);
  soRotation->rotation = Utils::cardan2Rotation(SbVec3f(r[0], r[1], r[2])).inverse();
  soDraggerSwitch->whichChild = draggerGetter() ? SO_SWITCH_ALL : SO_SWITCH_NONE;
  // With the signals live: each change writes the boxes as they stand into the object.
  for (int i = 0; i < 3; ++i) {
    spinBoxTrans[i]->setValue(t[i]);
    spinBoxRot[i]->setValue(180 * r[i] / M_PI);
  }
  // A change of state runs draggerSlot, which creates the dragger the first time.
  draggerCheckBox->setChecked(draggerGetter());
}

// Takes the pose from the nodes, so these have to be up to date before the call. Does nothing
// until a dragger exists.
void TransRotEditor::setDraggerMotionMatrix() {
  if (!dragger)
    return;
  SbMatrix m;
  m.setTransform(soTranslation->translation.getValue(), soRotation->rotation.getValue(), SbVec3f(1, 1, 1));
  dragger->setMotionMatrix(m);
}

void TransRotEditor::valueChangedSlot() {
  const float t[3] = {float(spinBoxTrans[0]->value()), float(spinBoxTrans[1]->value()),
                      float(spinBoxTrans[2]->value())};
  const float r[3] = {float(spinBoxRot[0]->value() * M_PI / 180), float(spinBoxRot[1]->value() * M_PI / 180),
                      float(spinBoxRot[2]->value() * M_PI / 180)};
  soTranslation->translation.setValue(t);
  soRotation->rotation = Utils::cardan2Rotation(SbVec3f(r)).inverse();
  if (translationSetter && rotationSetter) {
    translationSetter(t[0], t[1], t[2]);
    rotationSetter(r[0], r[1], r[2]);
  }
  setDraggerMotionMatrix();
}

void TransRotEditor::draggerSlot(int state) {
  if (!dragger) {
    dragger = new SoCenterballDragger;
    soDraggerSwitch->addChild(dragger);
    dragger->addMotionCallback(&TransRotEditor::draggerMoveCB, this);
    dragger->addFinishCallback(&TransRotEditor::draggerFinishedCB, this);
    auto *scale = new SoSurroundScale;
    // Both numbers count nodes upwards along the path from this scale node, so they depend on how
    // deep the dragger sits in the scene graph.
    scale->numNodesUpToContainer = 5;
    scale->numNodesUpToReset = 4;
    scale->setDoingTranslations(false);
    dragger->setPart("surroundScale", scale);
    // A new dragger starts at the identity and has to be moved to the pose the nodes already have.
    setDraggerMotionMatrix();
  }
  soDraggerSwitch->whichChild = state == Qt::Checked ? SO_SWITCH_ALL : SO_SWITCH_NONE;
  if (draggerSetter)
    draggerSetter(state == Qt::Checked);
}

void TransRotEditor::draggerMoveCB(void *data, SoDragger *dragger_) {
  auto *me = static_cast<TransRotEditor *>(data);
  SbVec3f t, s;
  SbRotation q, so;
  dragger_->getMotionMatrix().getTransform(t, q, s, so);
  me->soTranslation->translation = t;
  me->soRotation->rotation = q;
  SbVec3f c = Utils::rotation2Cardan(q.inverse());
  for (int i = 0; i < 3; ++i) {
    {
      // With signals live, valueChangedSlot would run after the first box, combine it with the old
      // values of the others and reset the dragger in the middle of a drag.
      QSignalBlocker block(me->spinBoxTrans[i]);
      me->spinBoxTrans[i]->setValue(t[i]);
    }
    // Shifts negative angles up by a full turn, for the setter as well as for the box: -π / 2
    // becomes 3π / 2, shown as 270.
    if (c[i] < 0)
      c[i] += 2 * M_PI;
    QSignalBlocker block(me->spinBoxRot[i]);
    me->spinBoxRot[i]->setValue(c[i] * 180 / M_PI);
  }
  if (me->translationSetter && me->rotationSetter) {
    me->translationSetter(t[0], t[1], t[2]);
    me->rotationSetter(c[0], c[1], c[2]);
  }
  SceneContext::current()->showStatusMessage(QString("Trans: [%1, %2, %3]; Rot: [%4, %5, %6]")
                                                        .arg(t[0], 0, 'f', 6)
                                                        .arg(t[1], 0, 'f', 6)
                                                        .arg(t[2], 0, 'f', 6)
                                                        .arg(c[0], 0, 'f', 6)
                                                        .arg(c[1], 0, 'f', 6)
                                                        .arg(c[2], 0, 'f', 6));
}

// Only reports, since the moves have already written the pose into the object. The numbers come
// from the boxes, with the angles turned back into radians.
void TransRotEditor::draggerFinishedCB(void *data, SoDragger *) {
  auto *me = static_cast<TransRotEditor *>(data);
  auto *obj = dynamic_cast<Object *>(me->dialog->getParentObject());
  if (!obj)
    return;
  const QString text = QString("New translation [%1, %2, %3], rotation[%4, %5, %6] on %7")
                         .arg(me->spinBoxTrans[0]->value())
                         .arg(me->spinBoxTrans[1]->value())
                         .arg(me->spinBoxTrans[2]->value())
                         .arg(me->spinBoxRot[0]->value() * M_PI / 180)
                         .arg(me->spinBoxRot[1]->value() * M_PI / 180)
                         .arg(me->spinBoxRot[2]->value() * M_PI / 180)
                         .arg(QString::fromStdString(obj->getVisualObject()->getFullName()));
  SceneContext::current()->showStatusMessage(text, 10000);
  me->msg(Info) << text.toUtf8().toStdString() << std::endl;
}

}
