#ifndef GLIMRAGUI_SCENE_CONTEXT_H
#define GLIMRAGUI_SCENE_CONTEXT_H

// What the object model needs of the window that shows it, and no more: the scene nodes its
// objects hang under and the shared style nodes they draw with, the current frame, the
// object list, status text and errors, and the camera requests. The main window provides it
// (it derives from this class and registers itself when it is built), so the object model
// and the shapes never include the window. GUI thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include "viewer/scene/export.h"

class QStatusBar;
class QString;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class SbViewportRegion;
class SoAnnotation;
class SoAsciiText;
class SoBaseColor;
class SoCamera;
class SoDrawStyle;
class SoGroup;
class SoScale;
class SoSFRotation;
class SoSFUInt32;
class SoSFVec3f;

namespace Glimra {
class Body;
}

namespace GlimraGUI {

class Body;
class Group;
class SoBaseColorHeavyOverride;
class SoSepNoPick;
class SoSceneRoot;
class SoTransposeEngine;

class GLIMRAGUI_EXPORT SceneContext {
  public:
    //! The context of the window that shows the objects (null while there is none).
    static SceneContext *current() { return currentContext; }

    //! Shows a message in the status line for timeout milliseconds (0: until replaced).
    void showStatusMessage(const QString &text, int timeout = 0);
    //! The status line; for the signals of workers in other threads (queued connections).
    virtual QStatusBar *statusLine() const = 0;
    virtual void reportError(const QString &message) = 0;

    //! The object list the objects are items of.
    virtual QTreeWidget *objectList() const = 0;
    //! Applies the object list's filter again (after a name or state changed).
    virtual void applyObjectFilter() = 0;
    //! Opens a file into the list and the scene (see MainWindow::openFile).
    virtual bool openFile(const std::string &fileName, QTreeWidgetItem *parentItem = nullptr,
                          SoGroup *soParent = nullptr, int ind = -1) = 0;
    //! Opens a file as openFile does, as the top-level group at index ind, in slices on the
    //! event loop, the window answering between them: the description is parsed on a thread of
    //! its own, the objects are read, their data opened and their drawings made a slice at a
    //! time. A data file that its writer has not made readable is left unopened. `done` gets
    //! the group, or null: the file did not open (reported as openFile reports it) or, with
    //! `superseded`, its writer wants it (again): nothing of it is left then.
    virtual void openFileInSlices(const std::string &fileName, int ind,
                                  const std::function<void(Group *group, bool superseded)> &done) = 0;
    //! Tells the window's listeners that a file was reloaded as the group item (may be null).
    virtual void notifyFileReloaded(QTreeWidgetItem *item) = 0;
    //! The parent widget of the objects' dialogs.
    virtual QWidget *dialogParent() = 0;

    //! The last frame of the frame controls; setLastFrame sets it, with the limits of the
    //! first and last frame boxes when withLimits.
    virtual int lastFrame() const = 0;
    virtual void setLastFrame(int frame, bool withLimits) = 0;
    //! The frame controls and the current object's information follow the frame the bodies
    //! were shown at one by one (Body::showFrame), as they follow a change of frameField.
    virtual void showFrameControls() = 0;
    //! While held (by as many holds as were taken), the 3D views do not draw at each change of
    //! the scene: a change made in slices is drawn once, when the last hold goes.
    virtual void holdRedraws(bool hold) = 0;

    virtual void updateBackgroundNeeded() = 0;
    //! The camera follows the position and rotation (nulls: it is released).
    virtual void moveCameraWith(SoSFVec3f *pos, SoSFRotation *rot) = 0;
    virtual SoCamera *camera() const = 0;
    virtual const SbViewportRegion &viewportRegion() const = 0;

    // Scene nodes, built and owned by the window.
    SoSceneRoot *sceneRoot{nullptr};
    SoSFUInt32 *frameField{nullptr};
    SoTransposeEngine *cameraOrientation{nullptr};
    SoSepNoPick *boundingBoxRoot{nullptr};
    SoAnnotation *screenAnnotationList{nullptr};
    SoScale *screenAnnotationScale2D{nullptr};
    SoAsciiText *timeText{nullptr};

    // Shared style nodes (bounding box and highlight swap while an object is highlighted).
    SoDrawStyle *outlineEdgeDrawStyle{nullptr};
    SoBaseColorHeavyOverride *outlineEdgeColor{nullptr};
    SoDrawStyle *bboxDrawStyle{nullptr};
    SoBaseColor *bboxColor{nullptr};
    SoDrawStyle *highlightDrawStyle{nullptr};
    SoBaseColor *highlightColor{nullptr};

    //! Time step of the data rows (0 while unknown).
    double deltaTime{0};
    std::shared_ptr<Glimra::Body> timeReferenceBody;
    //! Bodies whose edges are being calculated in the background.
    std::set<Body *> pendingEdgeCalculations;
    //! Reports of data that could not be shown (a row that does not read, values an object
    //! cannot draw) and every other warning about the files (Utils::statusBarAndWarn): under
    //! --autoExit they, too, give the exit status 1.
    int dataErrors{0};

  protected:
    SceneContext() = default;
    virtual ~SceneContext() = default;
    SceneContext(const SceneContext &) = delete;
    SceneContext &operator=(const SceneContext &) = delete;
    //! The window registers itself once it is built far enough.
    static void setCurrent(SceneContext *context) { currentContext = context; }

  private:
    static SceneContext *currentContext;
};

}

#endif
