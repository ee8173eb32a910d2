// The drags and the wheel of the 3D view: each gesture records the camera state at its
// start, applies the total displacement since then and restores the start on a reset.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <QEvent>
#include <QHoverEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <Inventor/SbLinear.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/window/mainwindow.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace GlimraGUI {

namespace {

using Move = MyTouchWidget::MoveAction;

MainWindow &mw() { return *MainWindow::getInstance(); }
SoCamera *camera() { return mw().viewer3D->getCamera(); }
// Compares exact types, so a camera of a derived class counts as neither kind and zoom leaves it
// alone.
bool isOrtho(SoCamera *c) { return c->getTypeId() == SoOrthographicCamera::getClassTypeId(); }
bool isPerspective(SoCamera *c) { return c->getTypeId() == SoPerspectiveCamera::getClassTypeId(); }

// The camera's back axis (row 2 of its rotation matrix).
SbVec3f backAxis(const SbRotation &R) {
  SbVec3f z;
  R.multVec(SbVec3f(0, 0, 1), z);
  return z;
}

void status(const QString &text) { mw().statusBar()->showMessage(text, 1000); }

bool byDistance() {
  // The environment is read on the first call and the result kept, so setting the variable later
  // in the run has no effect.
  static const bool set = std::getenv("GLIMRA_NEARPLANEBYDISTANCE") != nullptr;
  return set;
}

// A rotation by angle about axis; the identity for a zero axis (a drag back to its start).
SbRotation rot(const SbVec3f &axis, float angle) {
  return axis.length() > 0 ? SbRotation(axis, angle) : SbRotation::identity();
}

const char *dragError(int kind) {
  // Indexed by the int value of Drag: 1 is OneFinger, 2 is TwoFingers. A reordering of that enum
  // must be repeated here.
  static const char *const text[] = {"", "Invalid move action for touch move 1 finger event.",
                                     "Invalid move action for touch move 2 finger event."};
  return text[kind];
}

}

// A move of a button whose press was never reported (the platform lost it) has no start
// state to move from.
void MyTouchWidget::checkSaved(bool saved) {
  // The exception is meant for the catch in event(), which turns it into a status bar message.
  if (!saved)
    throw std::runtime_error("TouchWidget reset called without save before.");
}

bool MyTouchWidget::inStereo() const { return mw().dialogStereo != nullptr; }

bool MyTouchWidget::event(QEvent *event) {
  // The try block also spans the base class call below, so that errors thrown by the gesture
  // handlers it runs end in the catch. The cursor is moved first, before the base class handles
  // the event.
  try {
    switch (event->type()) {
      case QEvent::HoverEnter:
      case QEvent::HoverMove: updateCursorPos(static_cast<QHoverEvent *>(event)->posF().toPoint()); break;
      case QEvent::HoverLeave: mw().setCursorPos(nullptr); break;
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd: {
        // One finger places the cursor under itself, two place it midway between them; with three
        // or more it stays where it was.
        const auto &points = static_cast<QTouchEvent *>(event)->touchPoints();
        if (points.size() == 1)
          updateCursorPos(points[0].pos().toPoint());
        else if (points.size() == 2)
          updateCursorPos(((points[0].pos() + points[1].pos()) / 2).toPoint());
        break;
      }
      default: break;
    }
    return TouchWidget<QWidget>::event(event);
  } catch (const std::exception &ex) {
    // A rejected gesture: the program goes on, the user learns why nothing happened.
    mw().statusBar()->showMessage(QString::fromUtf8(ex.what()), 10000);
    // Accepting the event and returning true tells Qt it was handled, so it is not passed on to
    // the parent widget.
    event->accept();
    return true;
  }
}

// ---- Drags ---------------------------------------------------------------------------

void MyTouchWidget::checkDrag(int action, Drag kind) {
  // With two fingers, the pinch and the twist in touchMove2 cover zooming and turning in the
  // screen plane, so these are refused as drag actions.
  if (kind != Drag::Mouse && (action == int(Move::Zoom) || action == int(Move::RotateAboutSz)))
    throw std::runtime_error(dragError(int(kind)));
}

namespace {

// The start state a drag with that action records and a reset restores.
enum class StartState { None, Zoom, Rotation, Translation };
StartState startState(int action) {
  // The zoom group shares one record because zoomInit stores all that its actions change: height
  // or angle, position, near plane, cursor depth and focal distance. A new action must be listed
  // here, or its drag starts without a record and a reset restores nothing.
  switch (Move(action)) {
    case Move::Zoom:
    case Move::CameraAngle:
    case Move::CursorSz:
    case Move::CameraAndRotationPointSz:
    case Move::CameraNearPlane: return StartState::Zoom;
    case Move::RotateAboutSz:
    case Move::RotateAboutSySx:
    case Move::RotateAboutWxSx:
    case Move::RotateAboutWySx:
    case Move::RotateAboutWzSx: return StartState::Rotation;
    case Move::Translate: return StartState::Translation;
    default: return StartState::None;
  }
}

}

void MyTouchWidget::dragSave(int action, Drag kind) {
  // The check comes before any recording, so a refused gesture leaves the earlier start values
  // untouched.
  checkDrag(action, kind);
  switch (startState(action)) {
    case StartState::Zoom: zoomInit(); break;
    case StartState::Rotation: rotateInit(); break;
    case StartState::Translation: translateInit(); break;
    case StartState::None: break;
  }
  // Recorded for every accepted action, as ChangeFrame has no start state of its own and dragMove
  // counts from this frame.
  moveStartFrame = int(mw().frameField->getValue());
}

// rel is the whole displacement since the press, not the step since the last move. The operations
// therefore compute from the recorded start, and repeated calls do not add up.
void MyTouchWidget::dragMove(int action, Drag kind, const QPoint &rel, const QPoint &pos) {
  checkDrag(action, kind);
  switch (Move(action)) {
    // Dragging up advances: with 10 pixels per frame, a start at frame 50 and rel.y of -30, the
    // result is 50 + 3 = 53.
    case Move::ChangeFrame:
      // A pixelPerFrame of 0 changes no frame (the division would give no finite step).
      if (pixelPerFrame != 0)
        changeFrame(moveStartFrame - int(std::lround(float(rel.y()) / pixelPerFrame)), false);
      break;
    // Zoom negates rel.y while CameraAngle does not, because zoom multiplies by the power of the
    // factor and the angle is divided by it. Both thus scale the same way for the same drag.
    case Move::Zoom: zoom(-rel.y(), 0); break;
    case Move::CameraAngle: zoomPerspectiveCameraAngle(rel.y()); break;
    case Move::CursorSz: cursorSz(rel.y(), 0, pos); break;
    case Move::RotateAboutSz: rotateAboutSz(rel.y() * rotAnglePerPixel * M_PI / 180, true); break;
    case Move::Translate: translate(rel); break;
    case Move::RotateAboutSySx: rotateAboutSySx(rel); break;
    case Move::RotateAboutWxSx: rotateAboutWSx(rel, 0); break;
    case Move::RotateAboutWySx: rotateAboutWSx(rel, 1); break;
    case Move::RotateAboutWzSx: rotateAboutWSx(rel, 2); break;
    case Move::CameraAndRotationPointSz: cameraAndRotationPointSz(rel); break;
    case Move::CameraNearPlane: cameraNearPlane(rel); break;
    default: break;
  }
}

void MyTouchWidget::dragReset(int action, Drag kind) {
  checkDrag(action, kind);
  switch (startState(action)) {
    case StartState::Zoom: zoomReset(); break;
    case StartState::Rotation: rotateReset(); break;
    case StartState::Translation: translateReset(); break;
    case StartState::None: break; // a frame changed by the drag stays changed
  }
}

// Save, move and reset each look the action up from mods, so the three calls of a drag must get
// the same mods to work on the same start state.
void MyTouchWidget::mouseLeftMoveSave(Mods mods, const QPoint &) { dragSave(mouseLeftMoveAction[modifierIndex(mods)], Drag::Mouse); }
void MyTouchWidget::mouseRightMoveSave(Mods mods, const QPoint &) { dragSave(mouseRightMoveAction[modifierIndex(mods)], Drag::Mouse); }
void MyTouchWidget::mouseMidMoveSave(Mods mods, const QPoint &) { dragSave(mouseMidMoveAction[modifierIndex(mods)], Drag::Mouse); }
void MyTouchWidget::mouseLeftMoveReset(Mods mods) { dragReset(mouseLeftMoveAction[modifierIndex(mods)], Drag::Mouse); }
void MyTouchWidget::mouseRightMoveReset(Mods mods) { dragReset(mouseRightMoveAction[modifierIndex(mods)], Drag::Mouse); }
void MyTouchWidget::mouseMidMoveReset(Mods mods) { dragReset(mouseMidMoveAction[modifierIndex(mods)], Drag::Mouse); }
void MyTouchWidget::mouseLeftMove(Mods mods, const QPoint &start, const QPoint &pos) {
  checkSaved(mouseMoveSaved[Left]);
  dragMove(mouseLeftMoveAction[modifierIndex(mods)], Drag::Mouse, pos - start, pos);
}
void MyTouchWidget::mouseRightMove(Mods mods, const QPoint &start, const QPoint &pos) {
  checkSaved(mouseMoveSaved[Right]);
  dragMove(mouseRightMoveAction[modifierIndex(mods)], Drag::Mouse, pos - start, pos);
}
void MyTouchWidget::mouseMidMove(Mods mods, const QPoint &start, const QPoint &pos) {
  checkSaved(mouseMoveSaved[Mid]);
  dragMove(mouseMidMoveAction[modifierIndex(mods)], Drag::Mouse, pos - start, pos);
}

void MyTouchWidget::touchMoveSave1(Mods mods, const QPoint &) { dragSave(touchMove1Action[modifierIndex(mods)], Drag::OneFinger); }
void MyTouchWidget::touchMoveReset1(Mods mods) { dragReset(touchMove1Action[modifierIndex(mods)], Drag::OneFinger); }
void MyTouchWidget::touchMove1(Mods mods, const QPoint &start, const QPoint &pos) {
  dragMove(touchMove1Action[modifierIndex(mods)], Drag::OneFinger, pos - start, pos);
}

namespace {

// The pinch offers no action, zoom and camera angle only.
void checkPinch(int action) {
  // 12 is CameraNearPlane, the last action. Larger numbers pass this check and then fall to the
  // default of the pinch switch, where they do nothing.
  if (action != int(Move::NoAction) && action != int(Move::Zoom) && action != int(Move::CameraAngle) && action <= 12)
    throw std::runtime_error(dragError(2));
}

}

void MyTouchWidget::touchMoveSave2(Mods mods, const Pos2 &) {
  int m = modifierIndex(mods);
  checkPinch(touchMove2ZoomAction[m]);
  dragSave(touchMove2Action[m], Drag::TwoFingers);
  // A twist may turn the gesture into a rotation from the start orientation.
  rotateInit();
  // Needed whatever the drag action is, since the pinch scales from these values and
  // touchMoveReset2 restores them.
  zoomInit();
  // Zero means that no twist has been recognised yet; touchMove2 tests for it.
  inScreenRotateStartAngle = 0;
}

void MyTouchWidget::touchMoveReset2(Mods mods) {
  int m = modifierIndex(mods);
  checkPinch(touchMove2ZoomAction[m]);
  dragReset(touchMove2Action[m], Drag::TwoFingers);
  // Undoes the pinch as well. Its start position was recorded together with that of the drag, so
  // writing the position twice gives the same place.
  zoomReset();
}

void MyTouchWidget::touchMove2(Mods mods, const Pos2 &a, const Pos2 &b) {
  int m = modifierIndex(mods);
  checkPinch(touchMove2ZoomAction[m]);
  checkDrag(touchMove2Action[m], Drag::TwoFingers);
  // The change in direction of the line between the fingers. Widget y runs down, so a clockwise
  // twist is positive; it turns the camera counterclockwise and the picture follows the fingers.
  double twist = std::atan2(b[1].y() - b[0].y(), b[1].x() - b[0].x()) - std::atan2(a[1].y() - a[0].y(), a[1].x() - a[0].x());
  // Once a twist has been recognised, the gesture stays a rotation until the next save: panning
  // and pinching are skipped.
  if (inScreenRotateStartAngle != 0) {
    rotateAboutSz(twist - inScreenRotateStartAngle, true);
    return;
  }
  // The drag action follows the midpoint of the two fingers, so it is independent of how far they
  // spread.
  QPoint c0(qRound((a[0].x() + a[1].x()) / 2.0), qRound((a[0].y() + a[1].y()) / 2.0));
  QPoint c1(qRound((b[0].x() + b[1].x()) / 2.0), qRound((b[0].y() + b[1].y()) / 2.0));
  dragMove(touchMove2Action[m], Drag::TwoFingers, c1 - c0, c1);
  auto dist = [](const QPoint &p, const QPoint &q) { return std::hypot(double(q.x() - p.x()), double(q.y() - p.y())); };
  // Positive when the fingers move apart. From 100 to 150 pixels n is 50, and with a factor of
  // 1.01 per pixel the zoom scales by 1.01^-50, about 0.61.
  int n = int(dist(b[0], b[1]) - dist(a[0], a[1]));
  switch (Move(touchMove2ZoomAction[m])) {
    case Move::Zoom: zoom(-n, 0); break;
    case Move::CameraAngle: zoomPerspectiveCameraAngle(n); break;
    default: break;
  }
  // Past the threshold the drag and pinch so far are undone, and the twist reached becomes the new
  // zero, so the picture does not jump. With a threshold of 10 degrees and a switch at 12, a later
  // twist of 15 turns the camera by 3.
  if (std::abs(twist) > inScreenRotateSwitch * M_PI / 180) {
    touchMoveReset2(mods);
    inScreenRotateStartAngle = twist;
  }
}

void MyTouchWidget::mouseWheel(Mods mods, double degrees, const QPoint &pos) {
  int action = mouseWheelAction[modifierIndex(mods)];
  float w = float(degrees);
  switch (Move(action)) {
    case Move::NoAction: break;
    // 15 degrees make one frame; turns below 7.5 degrees round to none.
    case Move::ChangeFrame: changeFrame(int(std::lround(w / 15)), true); break;
    case Move::Zoom:
      // Each wheel event is a gesture of its own. Without a fresh record the zoom would scale from
      // the start of some earlier gesture, and successive wheel steps would not accumulate.
      zoomInit();
      zoom(wheelForm, w);
      break;
    case Move::CursorSz:
      zoomInit();
      cursorSz(wheelForm, w, pos);
      break;
    // Works from the current orientation, so no rotateInit is needed before it.
    case Move::RotateAboutSz: rotateAboutSz(-w * M_PI / 180, false); break;
    default:
      if (action <= 12)
        throw std::runtime_error("Invalid move action for mouse wheel event.");
  }
}

// ---- Camera operations ------------------------------------------------------------------

SbVec3f MyTouchWidget::convertToRel3D(const QPoint &rel) {
  SoCamera *c = camera();
  SbViewVolume vv = c->getViewVolume(0);
  float s = mw().relCursorZ->getValue();
  // The cursor depth blends the clipping distances: 0 is the near plane, 1 the far plane.
  float d = (1 - s) * c->nearDistance.getValue() + s * c->farDistance.getValue();
  SbVec3f v;
  // The diagonal of the view at that depth, turned back into camera coordinates so that its x and
  // y are the width and height seen.
  c->orientation.getValue().inverse().multVec(vv.getPlanePoint(d, SbVec2f(1, 1)) - vv.getPlanePoint(d, SbVec2f(0, 0)), v);
  SbVec2s size = mw().viewer3D->getViewportRegion().getViewportSizePixels();
  // Scene units per pixel, taken from the tighter side. A diagonal of (10, 10) in a viewport of
  // 800 x 400 gives max(10/400, 10/800) = 0.025.
  float k = std::max(v[1] / size[1], v[0] / size[0]);
  if (inStereo())
    k /= 2;
  return SbVec3f(rel.x() * k, -rel.y() * k, 0);
}

void MyTouchWidget::rotateInit() {
  SoCamera *c = camera();
  rotateStartOrientation = c->orientation.getValue();
  rotateStartPosition = c->position.getValue();
  // The focal point, which lies one focal distance in front of the camera. It is stored so that
  // every move of the drag orbits the same point.
  rotateCenter = rotateStartPosition - c->focalDistance.getValue() * backAxis(rotateStartOrientation);
}

void MyTouchWidget::rotateReset() {
  // The focal distance is not restored, as the rotations only read it.
  camera()->orientation.setValue(rotateStartOrientation);
  camera()->position.setValue(rotateStartPosition);
}

namespace {

// The camera turned to R about the rotation centre, at its current focal distance.
void orbitTo(const SbRotation &R, const SbVec3f &center) {
  SoCamera *c = camera();
  c->orientation.setValue(R);
  c->position.setValue(center + c->focalDistance.getValue() * backAxis(R));
}

}

void MyTouchWidget::rotateAboutSySx(const QPoint &rel) {
  double kappa = rotAnglePerPixel * M_PI / 180;
  SbVec3f a;
  // The axis (rel.y, rel.x) is perpendicular to the drag on the screen. The negative angle below
  // makes the scene follow the pointer: a drag of (30, 40) is 50 pixels long and at 0.5 degrees
  // per pixel turns by 25 degrees.
  rotateStartOrientation.multVec(SbVec3f(rel.y(), rel.x(), 0), a);
  float angle = float(-std::hypot(double(rel.x()), double(rel.y())) * kappa);
  orbitTo(rotateStartOrientation * rot(a, angle), rotateCenter);
}

void MyTouchWidget::rotateAboutWSx(const QPoint &rel, int axis) {
  double kappa = rotAnglePerPixel * M_PI / 180;
  SbVec3f a1, a2(0, 0, 0);
  rotateStartOrientation.multVec(SbVec3f(1, 0, 0), a1);
  a2[axis] = 1;
  // The order matters: a1 is the camera's right axis only at the start orientation, so that turn
  // goes first and the world axis second. A world axis that is upright on the screen at the start
  // stays upright, since both turns keep the right axis perpendicular to it.
  SbRotation R = rotateStartOrientation * rot(a1, float(-rel.y() * kappa)) * rot(a2, float(-rel.x() * kappa));
  orbitTo(R, rotateCenter);
}

void MyTouchWidget::translateInit() { translateStartPosition = camera()->position.getValue(); }
void MyTouchWidget::translateReset() { camera()->position.setValue(translateStartPosition); }

void MyTouchWidget::translate(const QPoint &rel) {
  SbVec3f d;
  camera()->orientation.getValue().multVec(convertToRel3D(rel), d);
  // Subtracted because the camera moves against the drag, which makes the scene go with the
  // pointer.
  camera()->position.setValue(translateStartPosition - d);
}

void MyTouchWidget::zoomInit() {
  SoCamera *c = camera();
  // Only the field that belongs to the camera's type is recorded, so zoomReset must meet a camera
  // of the same type.
  if (isOrtho(c))
    zoomStartHeight = static_cast<SoOrthographicCamera *>(c)->height.getValue();
  else if (isPerspective(c))
    zoomStartHeightAngle = static_cast<SoPerspectiveCamera *>(c)->heightAngle.getValue();
  zoomStartPosition = c->position.getValue();
  zoomStartNearPlaneValue = mw().nearPlaneValue;
  zoomStartCursorSz = mw().relCursorZ->getValue();
  zoomStartFocalDistance = c->focalDistance.getValue();
}

void MyTouchWidget::zoomReset() {
  SoCamera *c = camera();
  if (isOrtho(c))
    static_cast<SoOrthographicCamera *>(c)->height.setValue(zoomStartHeight);
  else if (isPerspective(c))
    static_cast<SoPerspectiveCamera *>(c)->heightAngle.setValue(zoomStartHeightAngle);
  c->position.setValue(zoomStartPosition);
  mw().setNearPlaneValue(zoomStartNearPlaneValue);
  mw().relCursorZ->setValue(zoomStartCursorSz);
  c->focalDistance.setValue(zoomStartFocalDistance);
}

namespace {

double zoomFactor(int pixels, float wheelDegrees, float perPixel, float perAngle) {
  // The marker must be tested first, as INT_MAX would otherwise be used as an exponent. Powers
  // make equal steps scale equally: a factor of 1.02 per degree gives about 1.35 for 15 degrees.
  if (pixels == MyTouchWidget::wheelForm)
    return std::pow(perAngle, wheelDegrees);
  return std::pow(double(perPixel), pixels);
}

}

void MyTouchWidget::zoom(int pixels, float wheelDegrees) {
  SoCamera *c = camera();
  // In a parallel projection the distance does not change the size of things, so the view height
  // is scaled; a perspective camera is moved instead.
  if (isOrtho(c)) {
    float h = float(zoomFactor(pixels, wheelDegrees, zoomFacPerPixel, zoomFacPerAngle) * zoomStartHeight);
    static_cast<SoOrthographicCamera *>(c)->height.setValue(h);
    status(QString("Camera height: %1").arg(h, 0, 'f', 6));
  } else if (isPerspective(c))
    zoomPerspectiveCameraDistance(pixels, wheelDegrees);
}

void MyTouchWidget::zoomPerspectiveCameraDistance(int pixels, float wheelDegrees) {
  SoCamera *c = camera();
  float f = float(zoomFactor(pixels, wheelDegrees, zoomFacPerPixel, zoomFacPerAngle) * zoomStartFocalDistance);
  c->focalDistance.setValue(f);
  status(QString("Camera distance from focal-point: %1").arg(f, 0, 'f', 6));
  SbVec3f z = backAxis(c->orientation.getValue());
  // Start position minus start distance along z is the focal point, and the camera is put f behind
  // it. With a start distance of 10 and a factor of 0.5 it moves 5 units closer while the focal
  // point stays.
  c->position.setValue(zoomStartPosition - zoomStartFocalDistance * z + f * z);
}

void MyTouchWidget::zoomPerspectiveCameraAngle(int pixels) {
  SoCamera *c = camera();
  if (!isPerspective(c))
    return;
  // Starting at 45 degrees with a factor of 1.01, 70 pixels divide by about 2.01 and give 22.4
  // degrees. The result is capped at 180 degrees, in the field and in the message alike.
  double a = zoomStartHeightAngle / std::pow(double(zoomFacPerPixel), pixels);
  double shown = a > M_PI ? 180 : a * 180 / M_PI;
  static_cast<SoPerspectiveCamera *>(c)->heightAngle.setValue(a > M_PI ? float(M_PI) : float(a));
  status(QString("Camera angle: %1°").arg(shown, 0, 'f', 2));
}

void MyTouchWidget::cameraAndRotationPointSz(const QPoint &rel) {
  float b = convertToRel3D(rel)[1];
  SoCamera *c = camera();
  // The focal distance is left alone, so the rotation point travels with the camera. Dragging up
  // makes b positive and moves both backward.
  c->position.setValue(zoomStartPosition + b * backAxis(c->orientation.getValue()));
  // The sign is shown reversed, because screen-z counts away from the viewer: a move back by 2
  // reads -2.000000.
  status(QString("Camera and rotation point relative screen-z move: %1%2")
           .arg(b <= 0 ? '+' : '-')
           .arg(std::abs(b), 0, 'f', 6));
}

void MyTouchWidget::cameraNearPlane(const QPoint &rel) {
  SoCamera *c = camera();
  if (!isPerspective(c))
    return;
  float v;
  QString text;
  if (byDistance()) {
    // A distance in scene units: dragging up pushes the plane away. The bounds keep it above zero
    // and just short of the far plane.
    v = std::min(std::max(zoomStartNearPlaneValue + convertToRel3D(rel)[1], 1e-6f), 0.999f * c->farDistance.getValue());
    text = QString("Camera near clipping plane at screen-z: %2").arg(v, 0, 'f', 6);
  } else {
    // A fraction of the widget's height: at 500 pixels, dragging up by 100 raises 0.5 to 0.7.
    v = std::min(std::max(zoomStartNearPlaneValue - float(rel.y()) / height(), 0.1f), 0.9f);
    text = QString("Camera near clipping plane normalized factor: %1").arg(v, 0, 'f', 6);
  }
  mw().setNearPlaneValue(v);
  // Notifies whatever is connected to the frame field, although the frame itself does not change.
  mw().frameField->touch();
  status(text);
}

void MyTouchWidget::changeFrame(int frame, bool relative) {
  if (relative)
    frame += int(mw().frameField->getValue());
  frame = std::max(frame, mw().frameMinSpinBox->value());
  // The maximum is applied last, so it wins if the two spin boxes cross. With a range of 0 to 100,
  // five frames on from 98 gives 100.
  frame = std::min(frame, mw().frameMaxSpinBox->value());
  // The field is unsigned, and a negative frame would wrap to a huge number.
  mw().frameField->setValue(unsigned(std::max(frame, 0)));
}

void MyTouchWidget::updateCursorPos(const QPoint &pos) {
  SoCamera *c = camera();
  if (!c)
    return;
  SbVec2s size = mw().viewer3D->getViewportRegion().getViewportSizePixels();
  int W = size[0], H = size[1];
  // Avoids the divisions by the viewport size below when it has no area.
  if (W <= 0 || H <= 0)
    return;
  int x = pos.x(), y = pos.y();
  // In stereo the two widgets map to the halves of the viewport's width. With W = 1000, x = 400
  // becomes 200 in the main window's own widget and 700 in the other.
  if (inStereo())
    x = this == mw().touchWidget ? x / 2 : (x + W) / 2;
  float u = float(x) / W, v = 1 - float(y) / H;
  // For 800 x 400, u becomes 2u - 0.5: the centre stays at 0.5 and the edges go to -0.5 and 1.5.
  if (!inStereo()) {
    // The longer side is stretched about the centre, as the camera's viewport mapping does.
    if (W < H)
      v = v * (float(H) / W) - (float(H) / W - 1) / 2;
    else
      u = u * (float(W) / H) - (float(W) / H - 1) / 2;
  }
  SbViewVolume vv = c->getViewVolume(0);
  SbVec3f pn, pf;
  vv.projectPointToLine(SbVec2f(u, v), pn, pf);
  float s = mw().relCursorZ->getValue();
  // An orthographic camera takes the middle between the clipping planes and ignores the cursor
  // depth, which counts for the others only.
  SbVec3f p = isOrtho(c) ? (pn + pf) / 2 : (1 - s) * pn + s * pf;
  mw().setCursorPos(&p);
}

void MyTouchWidget::cursorSz(int pixels, float wheelDegrees, const QPoint &pos) {
  // Dragging down or a positive wheel form change brings the cursor nearer: 100 pixels at a height
  // of 500 take 0.5 to 0.3. The limits below keep it strictly between the clipping planes.
  float change = pixels == wheelForm ? relCursorZPerWheel * (wheelDegrees / 15) : float(pixels) / height();
  float s = std::min(std::max(zoomStartCursorSz - change, 0.001f), 0.999f);
  mw().relCursorZ->setValue(s);
  status(QString("Cursor screen-z: %1 (0.0/1.0=near/far clipping plane)").arg(s, 0, 'f', 3));
  // Must follow the new depth, since it reads relCursorZ to place the cursor again under the same
  // pixel.
  updateCursorPos(pos);
}

}
