#ifndef GLIMRAGUI_MY_TOUCH_WIDGET_H
#define GLIMRAGUI_MY_TOUCH_WIDGET_H

// The widget of the 3D view: holds the render viewer and maps every mouse and touch gesture,
// per combination of Shift, Ctrl and Alt, to an action through twelve tables filled from the
// viewer settings (the settings dialog writes them at run time).

#include <array>
#include <climits>
#include <utility>
#include <vector>
#include <QWidget>
#include <Inventor/SbRotation.h>
#include <Inventor/SbVec3f.h>
#include "viewer/scene/export.h"
#include "viewer/widgets/touch_widget.h"

namespace GlimraGUI {

class Body;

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

    //! Bodies under a widget point, nearest first, each with its picked points (scene
    //! coordinates) in pick order. Every point is shown on the status bar and the Info stream.
    using HitList = std::vector<std::pair<Body *, std::vector<SbVec3f>>>;
    HitList getObjectsByRay(const QPoint &pos);
    //! A menu of the bodies' full names at the pointer; the chosen index or -1.
    int createObjectListMenu(const std::vector<Body *> &bodies);
    void selectObject(const QPoint &pos, bool toggle, bool showMenu);
    void selectObjectAndShowContextMenu(const QPoint &pos, bool showMenu);
    //! Moves the focal point (animated) to the mean of the picked points of body (null or not
    //! hit: the nearest body) and the cursor's screen-z to its depth.
    void setRotationPointAndCursorSz(const QPoint &pos, Body *body);
    //! The property dialog of the tree's current (else first selected) object, unless a host
    //! listens to objectDoubleClicked; the signal is emitted in both cases.
    void openPropertyDialog(const QPoint &pos);

    // Camera operations; rel is a displacement in pixels (x right, y down). In zoom,
    // zoomPerspectiveCameraDistance and cursorSz a pixel count of INT_MAX selects the wheel
    // form with the degrees given.
    static constexpr int wheelForm = INT_MAX;
    //! rel in camera coordinates at the cursor's depth.
    SbVec3f convertToRel3D(const QPoint &rel);
    void rotateInit();
    void rotateReset();
    void rotateAboutSySx(const QPoint &rel);
    void rotateAboutWSx(const QPoint &rel, int axis);
    void translateInit();
    void translateReset();
    void translate(const QPoint &rel);
    void zoomInit();
    void zoomReset();
    void zoom(int pixels, float wheelDegrees);
    void zoomPerspectiveCameraAngle(int pixels);
    void zoomPerspectiveCameraDistance(int pixels, float wheelDegrees);
    void cameraAndRotationPointSz(const QPoint &rel);
    void cameraNearPlane(const QPoint &rel);
    //! Sets the animation frame (relative: from the current one) within the frame range.
    void changeFrame(int frame, bool relative);
    void updateCursorPos(const QPoint &pos);
    void cursorSz(int pixels, float wheelDegrees, const QPoint &pos);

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
    //! Moves the 3D cursor with hover and touch events; a gesture that fails (an action not
    //! offered for it) is reported on the status bar and changes nothing.
    bool event(QEvent *event) override;

    void mouseLeftClick(Mods mods, const QPoint &pos) override;
    void mouseRightClick(Mods mods, const QPoint &pos) override;
    void mouseMidClick(Mods mods, const QPoint &pos) override;
    void mouseLeftDoubleClick(Mods mods, const QPoint &pos) override;
    void mouseLeftMoveSave(Mods mods, const QPoint &pos) override;
    void mouseRightMoveSave(Mods mods, const QPoint &pos) override;
    void mouseMidMoveSave(Mods mods, const QPoint &pos) override;
    void mouseLeftMoveReset(Mods mods) override;
    void mouseRightMoveReset(Mods mods) override;
    void mouseMidMoveReset(Mods mods) override;
    void mouseLeftMove(Mods mods, const QPoint &start, const QPoint &pos) override;
    void mouseRightMove(Mods mods, const QPoint &start, const QPoint &pos) override;
    void mouseMidMove(Mods mods, const QPoint &start, const QPoint &pos) override;
    void mouseWheel(Mods mods, double degrees, const QPoint &pos) override;
    void touchTap(Mods mods, const QPoint &pos) override;
    void touchDoubleTap(Mods mods, const QPoint &pos) override;
    void touchLongTap(Mods mods, const QPoint &pos) override;
    void touchMoveSave1(Mods mods, const QPoint &pos) override;
    void touchMoveSave2(Mods mods, const Pos2 &start) override;
    void touchMoveReset1(Mods mods) override;
    void touchMoveReset2(Mods mods) override;
    void touchMove1(Mods mods, const QPoint &start, const QPoint &pos) override;
    void touchMove2(Mods mods, const Pos2 &start, const Pos2 &pos) override;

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

  private:
    enum class Drag { Mouse, OneFinger, TwoFingers };
    // Throws the gesture's error for an action it does not offer.
    static void checkDrag(int action, Drag kind);
    static void checkSaved(bool saved);
    void dragSave(int action, Drag kind);
    void dragMove(int action, Drag kind, const QPoint &rel, const QPoint &pos);
    void dragReset(int action, Drag kind);
    void clickAction(int action, const QPoint &pos);
    bool inStereo() const;
};

}

#endif
