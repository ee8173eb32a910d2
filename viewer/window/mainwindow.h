#ifndef GLIMRAGUI_MAINWINDOW_H
#define GLIMRAGUI_MAINWINDOW_H

// The viewer's one top-level window and the hub of the viewer: it owns the settings table,
// the scene graph with its shared style nodes, the 3D view, the
// object tree and info docks, the menus, toolbars and frame controls, the timers and
// sensors. The window's own parts reach it through getInstance(); the object model only
// through the SceneContext it provides (scene_context.h). GUI thread only, except the
// file notification forwarders (see openFile).
//
// Two hosts construct it: the program glimra with its command line, and the model editor
// with skipWindowState true and its own argument list (it connects objectSelected and
// objectDoubleClicked, which switches the window to hosted behaviour).
//
// One window at a time: Coin and SoQt start with the first window of the process and stay to
// its end, so a window may be built again once the previous one is destroyed.

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include "matrix/atom.h"
#include "viewer/scene/export.h"
#include "viewer/scene/scene_context.h"

class QAction;
class QColor;
class QUrl;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QToolBar;
class QTreeWidgetItem;
class QShortcut;
class QwtWheel;
class SoAnnotation;
class SoAsciiText;
class SoBaseColor;
class SoCalculator;
class SoComplexity;
class SoDrawStyle;
class SoFieldSensor;
class SoGroup;
class SoMFColor;
class SoOffscreenRenderer;
class SoScale;
class SoSensor;
class SoSFFloat;
class SoSFRotation;
class SoSFUInt32;
class SoSFVec3f;
class SoSwitch;
class SoTransformVec3f;
class SoTranslation;
class SoType;
class SbRotation;
class SbVec3f;

namespace Glimra {
class Body;
class Group;
}

namespace GlimraGUI {

class AbstractViewFilter;
class Body;
class DialogStereo;
struct FileNotifications;
class Group;
class MyTouchWidget;
class Object;
class QTripleSlider;
class SoBaseColorHeavyOverride;
class SoQtMyViewer;
class SoSepNoPick;
class SoSepNoPickNoBBox;
class SoTransposeEngine;
class TouchTreeWidget;

class GLIMRAGUI_EXPORT MainWindow : public QMainWindow, public SceneContext, virtual public talvix::Atom {
    Q_OBJECT

  public:
    enum ViewSide {
      Top, Bottom, Front, Back, Right, Left, Isometric, Dimetric,
      RotateXpWorld, RotateXmWorld, RotateYpWorld, RotateYmWorld, RotateZpWorld, RotateZmWorld,
      RotateXpScreen, RotateXmScreen, RotateYpScreen, RotateYmScreen, RotateZpScreen, RotateZmScreen
    };
    // X11 defines None as a macro: the no-stereo enumerator is NoStereo (value 0).
    enum StereoType { NoStereo = 0, LeftRight = 1 };

    //! Builds the window, then interprets `arg` (options and files; what it consumes is
    //! removed) and applies the stored settings. Throws std::runtime_error "The class
    //! MainWindow is a singleton class!" while another window of this process exists.
    MainWindow(std::list<std::string> &arg, bool skipWindowState = false);
    ~MainWindow() override;

    //! The window; null while there is none.
    static MainWindow *getInstance() { return instance; }

    // ---- Files and live reload ---------------------------------------------------------
    //! Opens a visualisation file pair as a new group below parentItem (null: the tree's
    //! root) and soParent (null: sceneRoot) at index ind (-1: append). A file that cannot be
    //! read is reported on the status bar and the Error stream and gives false; nothing of
    //! it is left in the tree or the scene.
    bool openFile(const std::string &fileName, QTreeWidgetItem *parentItem = nullptr, SoGroup *soParent = nullptr,
                  int ind = -1) override;
    //! See SceneContext::openFileInSlices (sliced_opening.h).
    void openFileInSlices(const std::string &fileName, int ind,
                          const std::function<void(Group *group, bool superseded)> &done) override;
    void openFileDialog();
    void newFileDialog();
    // Writes an empty group file of that name (its stem, escaped, names the group) and opens it.
    void newFile(const std::string &fileName);
    void requestHDF5Flush();
    void hdf5RefreshSlot();
    void updateBackgroundNeeded() override;
    void showFrameControls() override;
    void holdRedraws(bool hold) override;

    // ---- Animation ----------------------------------------------------------------------
    void stopSCSlot();
    void lastFrameSCSlot();
    void playSCSlot();
    void restartPlay();
    void heavyWorkSlot();
    void speedUpSlot();
    void speedDownSlot();
    void updateFrame(int frame);
    void frameSBSetRange(int min, int max);
    void frameMinMaxSetValue(int min, int max);
    static void frameSensorCB(void *data, SoSensor *sensor);
    //! Called by the 3D view after every redraw: the frame-rate display.
    void fpsCB();

    // ---- Camera and view ----------------------------------------------------------------
    void viewAllSlot();
    //! The largest edge of the box around what the scene draws (0 when it draws nothing).
    double drawnExtent() const;
    //! A fixed view (orbit to it, animated) or a key rotation by anglePerKeyPress degrees
    //! (at once); values above RotateZmScreen do nothing.
    void viewChange(ViewSide side);
    void viewTopSlot() { viewChange(Top); }
    void viewBottomSlot() { viewChange(Bottom); }
    void viewFrontSlot() { viewChange(Front); }
    void viewBackSlot() { viewChange(Back); }
    void viewRightSlot() { viewChange(Right); }
    void viewLeftSlot() { viewChange(Left); }
    void viewIsometricSlot() { viewChange(Isometric); }
    void viewDimetricSlot() { viewChange(Dimetric); }
    void viewRotateXpWorld() { viewChange(RotateXpWorld); }
    void viewRotateXmWorld() { viewChange(RotateXmWorld); }
    void viewRotateYpWorld() { viewChange(RotateYpWorld); }
    void viewRotateYmWorld() { viewChange(RotateYmWorld); }
    void viewRotateZpWorld() { viewChange(RotateZpWorld); }
    void viewRotateZmWorld() { viewChange(RotateZmWorld); }
    void viewRotateXpScreen() { viewChange(RotateXpScreen); }
    void viewRotateXmScreen() { viewChange(RotateXmScreen); }
    void viewRotateYpScreen() { viewChange(RotateYpScreen); }
    void viewRotateYmScreen() { viewChange(RotateYmScreen); }
    void viewRotateZpScreen() { viewChange(RotateZpScreen); }
    void viewRotateZmScreen() { viewChange(RotateZmScreen); }
    //! The camera orientation of a fixed view with that world axis (0 x, 1 y, 2 z) kept
    //! vertical where it is not the viewing axis; the identity for the key rotations.
    static SbRotation fixedViewOrientation(ViewSide side, int verticalAxis);
    //! Outlines and silhouettes of every body on, white background, black overlay; off
    //! restores the colours and leaves every outline on and every silhouette off.
    void toggleEngDrawingViewSlot();
    void setCameraType(SoType type);
    //! The scene is shown in the coordinates of the body whose translation and rotation
    //! fields are given, so the camera moves rigidly with it; the picture does not jump.
    void moveCameraWith(SoSFVec3f *pos, SoSFRotation *rot) override;
    void releaseCameraFromBodySlot();
    //! Runs func as a short animation with a progress 0 ... 1 (at once with 1.0 when atOnce
    //! or when "mainwindow/manipulate3d/shortAniTime" is 0). func must not be empty.
    void startShortAni(const std::function<void(double)> &func, bool atOnce = false);
    void shortAni();
    void setCursorPos(const SbVec3f *pos = nullptr);
    void setNearPlaneValue(float value);
    void showWorldFrameSlot();
    //! Stores the type and switches between the 3D view in this window (NoStereo) and the
    //! stereo window (LeftRight, replacing one that exists); other types change nothing.
    void reinit3DView(StereoType type);
    void setStereoOffset(double offset);
    //! The top (or bottom) half of the background gradient and the overlay colour that
    //! contrasts with it (white below HSV value 128, else black); no redraw.
    void setBackgroundColor(bool top, const QColor &color);
    //! Entry 0 of the node's colour from the 8-bit channels.
    static void setLineColor(SoBaseColor *node, const QColor &color);
    //! 0 object space, 1 screen space, any other value bounding box.
    void setComplexityType(int type);
    //! A new settings dialog on every call (several may be open; each deletes itself on close).
    void showSettingsDialog();
    //! The help page of the viewer in a window of its own (one window, the file read once).
    void guiHelp();
    //! Hands the XML documentation's local-file URL to the desktop (xmlHelpUrl).
    void xmlHelp();
    static QUrl xmlHelpUrl();
    void aboutGlimra();
    //! The touch widgets of the live 3D views: the main one and the stereo window's.
    std::vector<MyTouchWidget *> touchWidgets() const;

    // ---- Object tree and selection ------------------------------------------------------
    void selectionChanged();
    void objectListClicked();
    void editFinishedSlot();
    void expandItem(QTreeWidgetItem *item);
    void collapseItem(QTreeWidgetItem *item);
    void setObjectInfo(QTreeWidgetItem *current);
    void highlightObject(Object *current);
    void highlightObject(const std::string &curID);
    //! Shows the current object's context menu with the extra actions (handed over: they are
    //! deleted before the call returns) and repeats the chosen entry on every other selected
    //! object.
    void execPropertyMenu(const std::vector<QAction *> &additionalActions = {});
    //! Triggers every other action of the object's property dialog with the action's object name.
    static void toggleAction(Object *current, QAction *currentAct);
    void setOutLineAndShilouetteEdgeRecursive(QTreeWidgetItem *parentItem, bool enableOutLine, bool enableShilouetteEdge);
    void expandToDepth(QTreeWidgetItem *item, int depth);

    // ---- Window state and camera files --------------------------------------------------
    void saveWindowState();
    void loadWindowState() { loadWindowState(std::string()); }
    //! An empty name asks for a file. A file that cannot be read or is shorter than the three
    //! flag bytes is reported and changes nothing.
    void loadWindowState(std::string filename);
    void saveCamera();
    void loadCamera() { loadCamera(std::string()); }
    void loadCamera(std::string filename);

    // ---- Export ----------------------------------------------------------------------------
    //! The image size of an export at that resolution factor; false (reported) when it is
    //! not within 1 x 1 and the off-screen renderer's maximum.
    bool exportImageSize(double factor, short &width, short &height);
    //! Renders the scene off screen at that size and writes a PNG file; false (a warning box)
    //! when rendering fails.
    bool exportAsPNG(short width, short height, const std::string &fileName, bool transparent);
    void exportCurrentAsPNG();
    void exportCurrentAsPNG(double factor, bool transparent, const QString &fileName);
    void exportSequenceAsPNG(bool video);
    //! The frame range as PNG images (fileName ends with ".png", any case) or, with a bit rate
    //! of 0 or more, as a video made by the command template from images in a temporary
    //! directory. A frame rate, speed or data time step that is not above 0 is refused.
    void exportSequence(double factor, bool transparent, const QString &fileName, double fps, int bitRate,
                        const QString &videoCmd);
    void exportCurrentAsIV();
    //! The scene root as Inventor text (".iv" appended unless present).
    void exportCurrentAsIV(const QString &fileName);
    void exportCurrentAsPS();
    //! The view as a PostScript page of one millimetre per pixel (".ps" appended unless present).
    void exportCurrentAsPS(const QString &fileName);
    //! Status bar (no time-out) and the Info stream.
    void reportProgress(const QString &message);

    // ---- GUI view toggles ----------------------------------------------------------------
    void toggleMenuBarSlot();
    void toggleStatusBarSlot();
    void toggleFrameSliderSlot();
    void toggleFullScreenSlot();
    void toggleDecorationSlot();

    //! Reports a failure of a file operation: status bar (10 s) and the Error stream.
    void reportError(const QString &message) override;
    //! Reports a result: status bar (10 s) and the Info stream.
    void reportInfo(const QString &message);

    // The scene context of the object model.
    QStatusBar *statusLine() const override { return statusBar(); }
    QTreeWidget *objectList() const override;
    void applyObjectFilter() override;
    void notifyFileReloaded(QTreeWidgetItem *item) override;
    QWidget *dialogParent() override { return this; }
    int lastFrame() const override;
    void setLastFrame(int frame, bool withLimits) override;
    SoCamera *camera() const override;
    const SbViewportRegion &viewportRegion() const override;

  Q_SIGNALS:
    void objectSelected(std::string curID, GlimraGUI::Object *curPtr);
    void objectDoubleClicked(std::string curID, GlimraGUI::Object *curPtr);
    void fileReloaded(GlimraGUI::Group *grp);

  public Q_SLOTS:
    void speedWheelChangedD(double value);
    void speedWheelChanged(int value);
    void speedWheelPressed();
    void speedWheelReleased();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

  public:
    // ---- Construction parameters and flags ----------------------------------------------
    bool skipWindowState;
    bool startFullScreen{false};
    float nearPlaneValue;
    bool backgroundNeeded{true};

    // ---- Scene graph ---------------------------------------------------------------------
    //! Not picked as a whole (it also holds the cursor and frame symbols), but measured: its
    //! bounding box is what the view fits with view-all and fits its clipping planes to.
    SoFieldSensor *frameSensor{nullptr};
    SoTransformVec3f *cameraPosition{nullptr};
    SoSwitch *mouseCursorSwitch{nullptr};
    SoTranslation *mouseCursorPos{nullptr};
    SoCalculator *mouseCursorSizeCalc{nullptr};
    SoSFFloat *mouseCursorSizeField{nullptr};
    SoSFFloat *relCursorZ{nullptr};
    SoSwitch *worldFrameSwitch{nullptr};
    SoSwitch *engDrawingSwitch{nullptr};
    SoComplexity *complexity{nullptr};
    SoOffscreenRenderer *offScreenRenderer{nullptr};

    // ---- Shared styles and colours --------------------------------------------------------
    SoMFColor *bgColor{nullptr};
    SoMFColor *fgColorTop{nullptr};
    SoMFColor *fgColorBottom{nullptr};
    SoMFColor *savedBgColor{nullptr};
    SoMFColor *savedFgColorBottom{nullptr};
    SoMFColor *savedFgColorTop{nullptr};

    // ---- Widgets -------------------------------------------------------------------------
    QGridLayout *viewLayout{nullptr};
    MyTouchWidget *touchWidget{nullptr};
    SoQtMyViewer *viewer3D{nullptr};
    SoQtMyViewer *secondViewer3D{nullptr};
    DialogStereo *dialogStereo{nullptr};
    QPushButton *disableStereoButton{nullptr};
    QTripleSlider *frameSlider{nullptr};
    TouchTreeWidget *objectTree{nullptr};
    AbstractViewFilter *objectTreeFilter{nullptr};
    QTextEdit *objectInfo{nullptr};
    QDoubleSpinBox *speedSpinBox{nullptr};
    QwtWheel *speedWheel{nullptr};
    QSpinBox *frameSpinBox{nullptr};
    QSpinBox *frameMinSpinBox{nullptr};
    QSpinBox *frameMaxSpinBox{nullptr};
    QLabel *fpsLabel{nullptr};
    QMenu *sceneViewMenu{nullptr};
    QToolBar *sceneViewToolBar{nullptr};

    QAction *stopAct{nullptr};
    QAction *lastFrameAct{nullptr};
    QAction *playAct{nullptr};
    QAction *toggleCameraTypeAct{nullptr};
    QAction *engDrawingAct{nullptr};
    QAction *stereoViewAct{nullptr};
    QAction *toggleMenuBarAct{nullptr};
    QAction *toggleStatusBarAct{nullptr};
    QAction *toggleFrameSliderAct{nullptr};
    QAction *toggleDecorationAct{nullptr};
    QAction *toggleFullScreenAct{nullptr};

    // ---- Animation, refresh and short animation ----------------------------------------
    double fpsMax{25};
    double oldSpeed{1};
    int animStartFrame{0};
    QTimer *animTimer{nullptr};
    QElapsedTimer *animElapsed{nullptr};
    QElapsedTimer *fpsElapsed{nullptr};
    int hdf5RefreshDelta{0};
    QTimer *hdf5RefreshTimer{nullptr};
    std::mutex fileNotifyMutex;
    QTimer *shortAniTimer{nullptr};
    QElapsedTimer shortAniElapsed;
    int shortAniLastElapsed{0};
    std::function<void(double)> shortAniFunc;
    //! The number of files and data files that did not open (the program's exit status).
    int openErrors{0};

  private:
    // The parts of openFile, shared with the sliced opening.
    //! Highlights the objects `wanted` takes (and no other): the boxes change in slices of
    //! about highlightSliceMs on the event loop, the window answering between them; a highlight
    //! asked for meanwhile takes the place of the rest. The 3D views draw it once it is whole.
    void highlightWhere(const std::function<bool(Object *)> &wanted);
    void highlightSlice();
    static constexpr int highlightSliceMs = 30;
    // The changes of the highlight under way, those before highlightDone made.
    std::vector<std::pair<QPointer<Object>, bool>> highlightPending;
    std::size_t highlightDone = 0;
    bool highlightSliceQueued = false;
    // Whether the highlight under way holds the 3D views' redraws, and how many holds there are.
    bool highlightHoldsRedraws = false;
    int redrawHolds = 0;

    friend class SlicedOpening;
    //! A new top-level visualisation group of the file, its data file's notifications going to `cell`.
    std::shared_ptr<Glimra::Group> newVisualGroup(const std::string &fileName,
                                                  const std::shared_ptr<FileNotifications> &cell);
    //! Reports what of a read file is shown without data.
    void reportReadProblems(Glimra::Group &visualGroup, const std::string &fileName);
    //! Names the file's group after the file and delivers its notifications from now on.
    void nameAndConnect(Group *group, const std::string &fileName, const std::shared_ptr<FileNotifications> &cell);
    //! Draws the frame, filters the tree and checks the background after a file was added.
    //! When the file's bodies show the frame already, only the window's frame controls follow
    //! (a change of the frame would have every body of the scene read its row again).
    enum class FrameOfBodies { toShow, shown };
    void showFileAdded(FrameOfBodies bodies = FrameOfBodies::toShow);

    //! Closes and deletes the stereo window (and the right-eye view with it), if any.
    void deleteStereoWindow();
    friend class MyTouchWidget; // opens no property dialog while a host listens (hosted)
    static MainWindow *instance;

    //! Orbits the camera about its focal point to the orientation (keeping the focal
    //! distance); the position moves along the chord.
    void orbitCameraTo(const SbRotation &target, bool atOnce);

    void buildSceneGraph();
    void buildSharedStyles();
    void buildDocks();
    void buildMenus();
    void buildAnimationToolBar(QToolBar *toolBar);
    void processArguments(std::list<std::string> &arg);
    void applySceneSettings();
    //! The reference body: the first living body with rows (null when none).
    std::shared_ptr<Glimra::Body> findReferenceBody();
    //! Time step from the reference body's rows: the first two rows with distinct finite
    //! times; 0 while there are none.
    void updateDeltaTime(int rows);
    bool hosted(const char *signal);
    //! Asks the writers to flush, finds the reference body when there is none and takes the
    //! time step from it; its row count, -1 without a reference body.
    int flushAndCountRows();

    QDialog *guiHelpDialog{nullptr};
    QDialog *aboutDialog{nullptr};
    int fpsRedrawCount{1};
    float fpsSmoothed{0};
    QTimer *autoExitTimer{nullptr};
};

//! The object of a tree item's model index (the tree filter's view of an item).
GLIMRAGUI_EXPORT QObject *qTreeWidgetItemToQObject(const QModelIndex &index);

}

#endif
