// The fixed views and key rotations of the camera (animated orbits about the focal point)
// and the engineering drawing look.
#include "viewer/window/mainwindow.h"
#include <cmath>
#include <memory>
#include <QAction>
#include <QTreeWidget>
#include <Inventor/SbMatrix.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/scene/app_settings.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/widgets/touch_tree_widget.h"

namespace GlimraGUI {

namespace {

// The rotation that takes the camera's local x, y and z axes to right, up and toward the
// viewer (Coin applies matrices to row vectors: the rows are the images of the axes).
SbRotation viewRotation(const SbVec3f &right, const SbVec3f &up, const SbVec3f &toward) {
  SbMatrix M = SbMatrix::identity();
  for (int c = 0; c < 3; ++c) {
    M[0][c] = right[c];
    M[1][c] = up[c];
    M[2][c] = toward[c];
  }
  return SbRotation(M);
}

SbVec3f backAxis(const SbRotation &q) {
  SbVec3f z;
  q.multVec(SbVec3f(0, 0, 1), z);
  return z;
}

}

SbRotation MainWindow::fixedViewOrientation(ViewSide side, int verticalAxis) {
  using V = SbVec3f;
  bool x = verticalAxis == 0, y = verticalAxis == 1;
  switch (side) {
    case Top: return x ? viewRotation(V(0, -1, 0), V(1, 0, 0), V(0, 0, 1)) : viewRotation(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1));
    case Bottom:
      return x ? viewRotation(V(0, 1, 0), V(1, 0, 0), V(0, 0, -1)) : viewRotation(V(-1, 0, 0), V(0, 1, 0), V(0, 0, -1));
    case Front:
      return x ? viewRotation(V(0, 0, -1), V(1, 0, 0), V(0, -1, 0)) : viewRotation(V(1, 0, 0), V(0, 0, 1), V(0, -1, 0));
    case Back: return x ? viewRotation(V(0, 0, 1), V(1, 0, 0), V(0, 1, 0)) : viewRotation(V(-1, 0, 0), V(0, 0, 1), V(0, 1, 0));
    case Right: return y ? viewRotation(V(0, 0, -1), V(0, 1, 0), V(1, 0, 0)) : viewRotation(V(0, 1, 0), V(0, 0, 1), V(1, 0, 0));
    case Left:
      return y ? viewRotation(V(0, 0, 1), V(0, 1, 0), V(-1, 0, 0)) : viewRotation(V(0, -1, 0), V(0, 0, 1), V(-1, 0, 0));
    case Isometric:
      return viewRotation(V(-0.707107f, 0.707107f, 0), V(-0.408248f, -0.408248f, 0.816497f),
                          V(0.57735f, 0.57735f, 0.57735f));
    case Dimetric:
      return viewRotation(V(0.336693f, -0.941614f, 0), V(0.316702f, 0.113243f, 0.941741f),
                          V(-0.886757f, -0.317078f, 0.336339f));
    default: return SbRotation::identity();
  }
}

void MainWindow::viewChange(ViewSide side) {
  SoCamera *camera = viewer3D->getCamera();
  if (!camera || side > RotateZmScreen)
    return;
  if (side <= Dimetric) {
    orbitCameraTo(fixedViewOrientation(side, touchWidget->verticalAxis), false);
    return;
  }
  // Read at every use: the settings dialog may have changed it.
  double theta = appSettings->get<double>(AppSettings::anglePerKeyPress) * M_PI / 180;
  int k = side - RotateXpWorld;
  float angle = float(k % 2 == 0 ? theta : -theta);
  SbVec3f axis(0, 0, 0);
  axis[(k / 2) % 3] = -1;
  SbRotation q0 = camera->orientation.getValue();
  if (side >= RotateXpScreen) {
    // The camera-local axis as the screen shows it: turned by the camera, then by the
    // inverse of the followed body's rotation (the output of cameraOrientation).
    SbVec3f a;
    q0.multVec(axis, a);
    cameraOrientation->inRotation.getValue().inverse().multVec(a, axis);
  }
  orbitCameraTo(q0 * SbRotation(axis, angle), true);
}

void MainWindow::orbitCameraTo(const SbRotation &target, bool atOnce) {
  SoCamera *camera = viewer3D->getCamera();
  SbVec3f p0 = camera->position.getValue();
  SbRotation q0 = camera->orientation.getValue();
  float f = camera->focalDistance.getValue();
  SbVec3f c = p0 - f * backAxis(q0);
  SbVec3f p1 = c + f * backAxis(target);
  SbVec3f axis;
  float phi;
  (q0.inverse() * target).getValue(axis, phi);
  // The step function holds a reference, so that it never writes a deleted node; a camera
  // replacement stops the animation (setCameraType).
  camera->ref();
  std::shared_ptr<SoCamera> cam(camera, [](SoCamera *c) { c->unref(); });
  startShortAni(
    [cam, p0, q0, p1, target, axis, phi](double t) {
      if (t >= 1) {
        cam->position.setValue(p1);
        cam->orientation.setValue(target);
        return;
      }
      float s = float(0.5 - 0.5 * std::cos(M_PI * t));
      cam->position.setValue(p0 + s * (p1 - p0));
      cam->orientation.setValue(q0 * SbRotation(axis, s * phi));
    },
    atOnce);
}

void MainWindow::toggleEngDrawingViewSlot() {
  if (engDrawingAct->isChecked()) {
    savedBgColor->copyFrom(*bgColor);
    savedFgColorBottom->copyFrom(*fgColorBottom);
    savedFgColorTop->copyFrom(*fgColorTop);
    for (int i = 0; i < 4; ++i)
      bgColor->set1Value(i, 1, 1, 1);
    fgColorBottom->set1Value(0, 0, 0, 0);
    fgColorTop->set1Value(0, 0, 0, 0);
    engDrawingSwitch->whichChild.setValue(SO_SWITCH_ALL);
    setOutLineAndShilouetteEdgeRecursive(objectTree->invisibleRootItem(), true, true);
    viewer3D->getCamera()->orientation.touch();
  } else {
    bgColor->copyFrom(*savedBgColor);
    fgColorBottom->copyFrom(*savedFgColorBottom);
    fgColorTop->copyFrom(*savedFgColorTop);
    engDrawingSwitch->whichChild.setValue(SO_SWITCH_NONE);
    setOutLineAndShilouetteEdgeRecursive(objectTree->invisibleRootItem(), true, false);
  }
}

}
