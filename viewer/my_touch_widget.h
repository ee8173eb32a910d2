#ifndef GLIMRAGUI_MY_TOUCH_WIDGET_H
#define GLIMRAGUI_MY_TOUCH_WIDGET_H

// The widget of the 3D view: holds the render viewer and maps every mouse and touch gesture,
// per combination of Shift, Ctrl and Alt, to an action through twelve tables filled from the
// viewer settings (the settings dialog writes them at run time).

#include <array>
#include <QWidget>
#include <Inventor/SbRotation.h>
#include <Inventor/SbVec3f.h>
#include "viewer/export.h"
#include "viewer/touch_widget.h"

namespace GlimraGUI {

class GLIMRAGUI_EXPORT MyTouchWidget : public TouchWidget<QWidget> {
  public:
    //! Actions of clicks, taps and long taps (stored as int in the settings and tables).
    enum class ClickTapAction {
      NoAction,
      SelectObject,
      ToggleObject,
      SelectAnyObject,
      ToggleAnyObject,
      ShowContextMenu,
      SelectObjectAndShowContextMenu,
      SelectAnyObjectAndShowContextMenu,
      SetRotationPointAndCursorSz
    };
    //! Actions of drags, the wheel, pans and the pinch.
    enum class MoveAction {
      NoAction,
      ChangeFrame,
      Zoom,
      CameraAngle,
      CursorSz,
      RotateAboutSz,
      Translate,
      RotateAboutSySx,
      RotateAboutWxSx,
      RotateAboutWySx,
      RotateAboutWzSx,
      CameraAndRotationPointSz,
      CameraNearPlane
    };

    //! Reads the long-tap interval, the twelve tables and the factors from the settings.
    explicit MyTouchWidget(QWidget *parent);
    ~MyTouchWidget() override;

    //! The rotations about a world axis (and RotateAboutSySx, for z) choose the world axis
    //! kept vertical; for the world-axis ones the main view's camera then turns about the
    //! screen z axis until that axis points up the screen. Other actions change nothing.
    void setVerticalAxis(MoveAction action);
    //! Turns the camera about its back axis by angle (radians), from the orientation at the
    //! rotation start or from the current one; the position stays.
    void rotateAboutSz(double angle, bool relToStart);

    //! 0 none, 1 Shift, 2 Ctrl, 3 Alt, 4 Shift+Ctrl, 5 Shift+Alt, 6 Ctrl+Alt, 7 all three.
    static int modifierIndex(Qt::KeyboardModifiers mods);

    using Table = std::array<int, 8>;
    Table mouseLeftClickAction{}, mouseRightClickAction{}, mouseMidClickAction{};
    Table mouseLeftMoveAction{}, mouseRightMoveAction{}, mouseMidMoveAction{};
    Table mouseWheelAction{};
    Table touchTapAction{}, touchLongTapAction{};
    Table touchMove1Action{}, touchMove2Action{}, touchMove2ZoomAction{};
    float zoomFacPerPixel{0};
    float zoomFacPerAngle{0};
    float rotAnglePerPixel{0};
    float pickObjectRadius{0};
    float inScreenRotateSwitch{0};
    float relCursorZPerWheel{0};
    float relCursorZPerPixel{0};
    //! Pixels of drag per animation frame; 0 changes no frame.
    float pixelPerFrame{0};
    //! World axis (0 x, 1 y, 2 z) the rotate actions keep vertical on screen.
    int verticalAxis{2};

  protected:
    double inScreenRotateStartAngle{0};
    SbVec3f translateStartPosition;
    float zoomStartHeight{0};
    float zoomStartHeightAngle{0};
    SbVec3f zoomStartPosition;
    float zoomStartNearPlaneValue{0};
    float zoomStartCursorSz{0};
    float zoomStartFocalDistance{0};
    SbRotation rotateStartOrientation{SbRotation::identity()};
    SbVec3f rotateStartPosition;
    SbVec3f rotateCenter;
    int moveStartFrame{0};
};

}

#endif
