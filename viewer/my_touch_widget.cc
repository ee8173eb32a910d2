/*
 * Fills the gesture tables and factors of the 3D view's widget from the viewer settings and turns
 * a set of modifier keys into the column used in those tables.
 */
#include "viewer/my_touch_widget.h"
#include "viewer/app_settings.h"

namespace GlimraGUI {

MyTouchWidget::MyTouchWidget(QWidget *parent) : TouchWidget<QWidget>(parent, true, true) {
  setAttribute(Qt::WA_Hover); // hover events move the 3D cursor
  setCursor(Qt::BlankCursor); // the 3D cursor stands for the pointer
  // The settings object must exist before the first widget is built, as it is dereferenced here.
  AppSettings &s = *appSettings;
  touchLongTapTimer->setInterval(s.get<int>(AppSettings::tapAndHoldTimeout));
  // The binding settings come in blocks of eight (one per modifier index) in this order.
  Table *tables[] = {&mouseLeftMoveAction,  &mouseRightMoveAction, &mouseMidMoveAction, &mouseWheelAction,
                     &mouseLeftClickAction, &mouseRightClickAction, &mouseMidClickAction, &touchTapAction,
                     &touchLongTapAction,   &touchMove1Action,      &touchMove2Action,   &touchMove2ZoomAction};
  // The counter runs on across tables, so the settings enum must keep the same order without gaps.
  // Offset 10, for example, is table 1, column 2: the right button drag with Ctrl.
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
  // The fraction is cut off: 2.7 becomes 2, and 0.5 becomes 0, which changes no frame.
  pixelPerFrame = int(s.get<double>(AppSettings::pixelPerFrame));
}

MyTouchWidget::~MyTouchWidget() = default;

int MyTouchWidget::modifierIndex(Qt::KeyboardModifiers mods) {
  bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
  // Larger combinations are tested first, since Shift+Ctrl+Alt would also satisfy each test below.
  // Other modifiers, such as the keypad's, are ignored.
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
