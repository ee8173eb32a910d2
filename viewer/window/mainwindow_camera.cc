// The camera of the 3D view: view all, camera type, following a body, the short camera
// animation, the 3D cursor, the near plane, the world frame and the mono view.
#include "viewer/window/mainwindow.h"
#include <algorithm>
#include <cstdlib>
#include <QAction>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/engines/SoTransformVec3f.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include "viewer/scene/app_settings.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/dialog_stereo.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace GlimraGUI {

void MainWindow::viewAllSlot() { viewer3D->viewAll(); }

double MainWindow::drawnExtent() const {
  if (!sceneRoot)
    return 0;
  SoGetBoundingBoxAction measure(viewportRegion());
  measure.apply(sceneRoot);
  const SbBox3f box = measure.getBoundingBox();
  if (box.isEmpty())
    return 0;
  float x = 0, y = 0, z = 0;
  box.getSize(x, y, z);
  return std::max({x, y, z});
}

void MainWindow::setCameraType(SoType type) {
  SoCamera *camera = viewer3D->getCamera();
  if (!camera || camera->getTypeId() != type) {
    // A running short animation holds the old camera node: stop it before the node goes.
    shortAniTimer->stop();
    shortAniFunc = nullptr;
    viewer3D->setCameraType(type);
  }
  bool ortho = type == SoOrthographicCamera::getClassTypeId();
  appSettings->set(AppSettings::cameraType, ortho ? 0 : 1);
  camera = viewer3D->getCamera();
  // The cursor symbol keeps mouseCursorSize percent of the visible height at its depth.
  mouseCursorSizeCalc->b.connectFrom(mouseCursorSizeField);
  if (auto *o = dynamic_cast<SoOrthographicCamera *>(camera); o && ortho) {
    mouseCursorSizeCalc->a.connectFrom(&o->height);
    mouseCursorSizeCalc->c.disconnect();
    mouseCursorSizeCalc->d.disconnect();
    mouseCursorSizeCalc->e.disconnect();
    mouseCursorSizeCalc->expression.setValue("oA=vec3f(1, 1, 1)*a*b/100");
  } else if (auto *p = dynamic_cast<SoPerspectiveCamera *>(camera)) {
    mouseCursorSizeCalc->a.connectFrom(&p->heightAngle);
    mouseCursorSizeCalc->c.connectFrom(&p->nearDistance);
    mouseCursorSizeCalc->d.connectFrom(&p->farDistance);
    mouseCursorSizeCalc->e.connectFrom(relCursorZ);
    mouseCursorSizeCalc->expression.setValue("oA=vec3f(1, 1, 1) * tan(a/2)*(c*(1-e)+d*e)*2 * b/100               ");
  }
}

void MainWindow::moveCameraWith(SoSFVec3f *pos, SoSFRotation *rot) {
  releaseCameraFromBodySlot();
  SoCamera *camera = viewer3D->getCamera();
  SbRotation rInv = rot->getValue().inverse();
  camera->orientation.setValue(camera->orientation.getValue() * rInv);
  SbVec3f p;
  rInv.multVec(camera->position.getValue() - pos->getValue(), p);
  camera->position.setValue(p);
  cameraPosition->vector.connectFrom(pos);
  cameraOrientation->inRotation.connectFrom(rot);
  frameField->touch();
}

void MainWindow::releaseCameraFromBodySlot() {
  SoCamera *camera = viewer3D->getCamera();
  SbRotation r = cameraOrientation->inRotation.getValue();
  camera->orientation.setValue(camera->orientation.getValue() * r);
  SbVec3f p;
  r.multVec(camera->position.getValue(), p);
  SbVec3f t = cameraPosition->vector.getNum() > 0 ? cameraPosition->vector[0] : SbVec3f(0, 0, 0);
  camera->position.setValue(p + t);
  cameraPosition->vector.disconnect();
  cameraOrientation->inRotation.disconnect();
  cameraPosition->vector.setValue(0, 0, 0);
  cameraOrientation->inRotation.setValue(0, 0, 0, 1);
  frameField->touch();
}

void MainWindow::startShortAni(const std::function<void(double)> &func, bool atOnce) {
  int T = appSettings->get<int>(AppSettings::shortAniTime);
  if (T != 0 && !atOnce) {
    shortAniFunc = func;
    shortAniElapsed.restart();
    shortAniLastElapsed = 0;
    shortAniTimer->start();
    return;
  }
  func(1.0);
}

void MainWindow::shortAni() {
  int e = int(shortAniElapsed.elapsed());
  if (e == shortAniLastElapsed)
    return;
  shortAniLastElapsed = e;
  int T = appSettings->get<int>(AppSettings::shortAniTime);
  double t = T > 0 ? double(e) / T : 1;
  if (t >= 1) {
    shortAniTimer->stop();
    t = 1;
  }
  if (shortAniFunc)
    shortAniFunc(t);
}

void MainWindow::setCursorPos(const SbVec3f *pos) {
  if (!pos) {
    mouseCursorSwitch->whichChild.setValue(SO_SWITCH_NONE);
    return;
  }
  mouseCursorSwitch->whichChild.setValue(SO_SWITCH_ALL);
  mouseCursorPos->translation.setValue(*pos);
}

void MainWindow::setNearPlaneValue(float value) {
  nearPlaneValue = value;
  static const bool byDistance = std::getenv("GLIMRA_NEARPLANEBYDISTANCE") != nullptr;
  viewer3D->setAutoClippingStrategy(byDistance ? SoQtViewer::CONSTANT_NEAR_PLANE : SoQtViewer::VARIABLE_NEAR_PLANE,
                                    value);
  frameField->touch();
}

void MainWindow::showWorldFrameSlot() {
  worldFrameSwitch->whichChild.setValue(worldFrameSwitch->whichChild.getValue() == SO_SWITCH_NONE ? SO_SWITCH_ALL
                                                                                                     : SO_SWITCH_NONE);
}

void MainWindow::reinit3DView(StereoType type) {
  appSettings->set(AppSettings::stereoType, int(type));
  stereoViewAct->setChecked(type != NoStereo);
  if (type == NoStereo) {
    // The 3D view comes back into this window before the stereo window goes.
    disableStereoButton->hide();
    viewLayout->removeWidget(disableStereoButton);
    viewLayout->addWidget(touchWidget, 0, 0);
    touchWidget->show();
    deleteStereoWindow();
    bool ok = false;
    int cameraType = appSettings->get<QVariant>(AppSettings::cameraType).toInt(&ok);
    toggleCameraTypeAct->setEnabled(true);
    toggleCameraTypeAct->setChecked(!ok || cameraType == 0);
    setCameraType(ok && cameraType == 1 ? SoPerspectiveCamera::getClassTypeId()
                                        : SoOrthographicCamera::getClassTypeId());
    if (SoCamera *camera = viewer3D->getCamera()) {
      camera->setStereoMode(SoCamera::MONOSCOPIC);
      camera->viewportMapping.setValue(SoCamera::ADJUST_CAMERA);
    }
    viewer3D->setAspectRatio(1.0);
  } else if (type == LeftRight) {
    viewLayout->removeWidget(touchWidget);
    viewLayout->addWidget(disableStereoButton, 0, 0);
    disableStereoButton->show();
    // A stereo window asked for again (a stale choice of the settings dialog) is replaced;
    // the 3D view is its child and must not go with it.
    if (dialogStereo)
      touchWidget->setParent(centralWidget());
    deleteStereoWindow();
    dialogStereo = new DialogStereo;
    dialogStereo->show();
  }
}

void MainWindow::deleteStereoWindow() {
  if (!dialogStereo)
    return;
  dialogStereo->close();
  delete dialogStereo;
  dialogStereo = nullptr;
}

}
