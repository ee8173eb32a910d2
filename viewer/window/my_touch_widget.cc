/*
 * Fills the gesture tables and factors from the application settings and turns the camera about
 * its viewing axis. The lookup half is modifierIndex, which yields the table slot for the held
 * keys; the constructor writes the slots in that same numbering. The camera half is
 * setVerticalAxis, which measures how a world axis lies on the screen and calls rotateAboutSz to
 * straighten it. rotateAboutSz can also start from rotateStartOrientation, so that form needs a
 * recorded rotation start.
 */
#include "viewer/window/my_touch_widget.h"
#include <cmath>
#include <Inventor/SbMatrix.h>
#include <Inventor/nodes/SoCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace GlimraGUI {

MyTouchWidget::MyTouchWidget(QWidget *parent) : TouchWidget<QWidget>(parent, true, true) {
  setAttribute(Qt::WA_Hover); // hover events move the 3D cursor
  setCursor(Qt::BlankCursor); // the 3D cursor stands for the pointer
  AppSettings &s = *appSettings;
  touchLongTapTimer->setInterval(s.get<int>(AppSettings::tapAndHoldTimeout));
  // The binding settings come in blocks of eight (one per modifier index) in this order.
  Table *tables[] = {&mouseLeftMoveAction,  &mouseRightMoveAction, &mouseMidMoveAction, &mouseWheelAction,
                     &mouseLeftClickAction, &mouseRightClickAction, &mouseMidClickAction, &touchTapAction,
                     &touchLongTapAction,   &touchMove1Action,      &touchMove2Action,   &touchMove2ZoomAction};
  // The counter runs on across the tables and is not reset, so table t, slot m reads setting 8 * t
  // + m after the first: slot 2 of the third table reads offset 18. The order of the pointers must
  // match the settings enum.
  int as = AppSettings::mouseNoneLeftMoveAction;
  for (Table *t : tables)
    for (int m = 0; m < 8; ++m, ++as)
      (*t)[m] = s.get<int>(AppSettings::AS(as));
  zoomFacPerPixel = float(s.get<double>(AppSettings::zoomFacPerPixel));
  zoomFacPerAngle = float(s.get<double>(AppSettings::zoomFacPerAngle));
  rotAnglePerPixel = float(s.get<double>(AppSettings::rotAnglePerPixel));
  pickObjectRadius = float(s.get<double>(AppSettings::pickObjectRadius));
  inScreenRotateSwitch = float(s.get<double>(AppSettings::inScreenRotateSwitch));
  relCursorZPerWheel = float(s.get<double>(AppSettings::relCursorZPerWheel));
  relCursorZPerPixel = float(s.get<double>(AppSettings::relCursorZPerPixel));
  pixelPerFrame = float(s.get<double>(AppSettings::pixelPerFrame));
}

MyTouchWidget::~MyTouchWidget() = default;

void MyTouchWidget::setVerticalAxis(MoveAction action) {
  switch (action) {
    // Leaves at once: the axis is stored but the camera is not turned.
    case MoveAction::RotateAboutSySx: verticalAxis = 2; return;
    case MoveAction::RotateAboutWxSx: verticalAxis = 0; break;
    case MoveAction::RotateAboutWySx: verticalAxis = 1; break;
    case MoveAction::RotateAboutWzSx: verticalAxis = 2; break;
    default: return;
  }
  SoCamera *camera = MainWindow::getInstance()->viewer3D->getCamera();
  if (!camera)
    return;
  SbMatrix M;
  camera->orientation.getValue().getValue(M);
  // Components of the world axis along the screen's up and right axes.
  double up = M[1][verticalAxis], right = M[0][verticalAxis];
  // With up and right both 0.5 the turn is -45 degrees. If both are near zero the axis runs along
  // the line of sight and has no direction on the screen, so nothing turns.
  if (std::abs(up) > 1e-7)
    rotateAboutSz(-std::atan(right / up), false);
  else if (std::abs(right) > 1e-7)
    rotateAboutSz(-M_PI / 2, false);
}

void MyTouchWidget::rotateAboutSz(double angle, bool relToStart) {
  SoCamera *camera = MainWindow::getInstance()->viewer3D->getCamera();
  SbRotation R = camera->orientation.getValue();
  SbMatrix M;
  R.getValue(M);
  SbVec3f z(M[2][0], M[2][1], M[2][2]);
  // In Coin the left factor of a product acts first, so the turn about the world-space axis z
  // follows the orientation.
  camera->orientation.setValue((relToStart ? rotateStartOrientation : R) * SbRotation(z, float(angle)));
}

int MyTouchWidget::modifierIndex(Qt::KeyboardModifiers mods) {
  bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
  // Larger combinations are tested first, since a test for Alt alone would also accept Ctrl+Alt.
  if (shift && ctrl && alt)
    return 7;
  if (ctrl && alt)
    return 6;
  if (shift && alt)
    return 5;
  if (shift && ctrl)
    return 4;
  if (alt)
    return 3;
  if (ctrl)
    return 2;
  if (shift)
    return 1;
  return 0;
}

}
