// The docks, menus, toolbars and shortcuts of the main window.
#include "viewer/window/mainwindow.h"
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <qwt_wheel.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/scene/app_settings.h"
#include "viewer/window/dialog_stereo.h"
#include "viewer/objects/object.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/window/settings_dialog.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/scene/utils.h"

namespace GlimraGUI {

namespace {

// Builds the window's docks, menus, toolbars and shortcuts and wires them to MainWindow's slots.
// The build methods depend on their order: buildDocks creates the tree and names the docks that
// buildMenus looks up, and buildMenus creates the play actions and then calls
// buildAnimationToolBar, which also needs frameSlider to exist. One QAction can serve a menu, the
// window and a toolbar alike, so its shortcut and check mark are shared. In the animation toolbar
// the spin boxes and frameSlider act on one another through their change signals.
QAction *makeAction(QObject *parent, const QString &text, const char *icon = nullptr, const QKeySequence &key = {}) {
  auto *a = icon ? new QAction(Utils::QIconCached(icon), text, parent) : new QAction(text, parent);
  if (!key.isEmpty())
    a->setShortcut(key);
  return a;
}

// A label above its spin box, the layout of every block of the animation toolbar.
QWidget *labelled(const QString &label, QWidget *box, QGridLayout *&layout) {
  // The label takes row 0 and the box row 1 of column 0; the grid is handed back through the
  // reference so that a caller can add more, as the speed block does with its wheel in column 1.
  auto *w = new QWidget;
  layout = new QGridLayout(w);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(label), 0, 0);
  layout->addWidget(box, 1, 0);
  return w;
}

}

void MainWindow::buildDocks() {
  auto *objectListDW = new QDockWidget(tr("Objects"), this);
  // This name is a key, not a label: saveState and restoreState match docks and toolbars by object
  // name, and buildMenus finds the dock by it. Changing it loses the saved position and makes that
  // lookup return null.
  objectListDW->setObjectName("MainWindow::objectListDW");
  addDockWidget(Qt::LeftDockWidgetArea, objectListDW);
  auto *objectListWG = new QWidget(this);
  auto *objectListLO = new QGridLayout(objectListWG);
  objectListDW->setWidget(objectListWG);
  objectTree = new TouchTreeWidget(objectListDW);
  objectTreeFilter = new AbstractViewFilter(objectTree, 0, -1, "GlimraGUI::", &qTreeWidgetItemToQObject, Qt::UserRole);
  objectListLO->addWidget(objectTreeFilter, 0, 0);
  objectListLO->addWidget(objectTree, 1, 0);
  objectTree->setHeaderHidden(true);
  objectTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  objectTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  Utils::enableTouch(objectTree);
  // With this policy the tree emits customContextMenuRequested; under the default one the
  // connection below would not fire.
  objectTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Editing an item starts by the edit key alone, which keeps the double click free for the
  // properties dialog.
  objectTree->setEditTriggers(QTreeWidget::EditKeyPressed);

  connect(objectTree, &QWidget::customContextMenuRequested, this, [this]() {
    execPropertyMenu();
    // Touching the field notifies its listeners without changing the frame, so what depends on it
    // is updated with the properties the menu may have changed.
    frameField->touch();
  });
  connect(objectTree, &QAbstractItemView::pressed, this, &MainWindow::objectListClicked);
  connect(objectTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
    // A true result ends the handling here and no dialog opens; below, an item that is no Object
    // is passed over by the cast.
    if (hosted("objectDoubleClicked"))
      return;
    if (auto *object = dynamic_cast<Object *>(item))
      object->getProperties()->openDialogSlot();
  });
  connect(objectTree, &QTreeWidget::itemCollapsed, this, &MainWindow::collapseItem);
  connect(objectTree, &QTreeWidget::itemExpanded, this, &MainWindow::expandItem);
  connect(objectTree, &QTreeWidget::itemSelectionChanged, this, &MainWindow::selectionChanged);
  // Connected to the delegate the tree has now: one set later would not report the end of an edit.
  connect(objectTree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, &MainWindow::editFinishedSlot);
  connect(objectTree, &QTreeWidget::currentItemChanged, this, &MainWindow::setObjectInfo);

  // Keys 1 to 9 map to depths 0 to 8: key 3 calls expandToDepth with 2, starting from the
  // invisible root.
  for (int depth = 1; depth <= 9; ++depth) {
    auto *sc = new QShortcut(QKeySequence(QString::number(depth)), this);
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    // Off until the dock reports that it is visible, and off again when it is hidden, since
    // visibilityChanged carries the state straight into setEnabled.
    sc->setEnabled(false);
    connect(sc, &QShortcut::activated, this,
            [this, depth]() { expandToDepth(objectTree->invisibleRootItem(), depth - 1); });
    // Per shortcut, so that the connection goes with it while the window is destroyed.
    connect(objectListDW, &QDockWidget::visibilityChanged, sc, &QShortcut::setEnabled);
  }

  auto *objectInfoDW = new QDockWidget(tr("Object Info"), this);
  objectInfoDW->setObjectName("MainWindow::objectInfoDW");
  addDockWidget(Qt::LeftDockWidgetArea, objectInfoDW);
  auto *objectInfoWG = new QWidget;
  auto *objectInfoLO = new QGridLayout(objectInfoWG);
  objectInfoDW->setWidget(objectInfoWG);
  objectInfo = new QTextEdit(objectInfoDW);
  objectInfo->setReadOnly(true);
  objectInfo->setLineWrapMode(QTextEdit::NoWrap);
  Utils::enableTouch(objectInfo);
  objectInfoLO->addWidget(objectInfo, 0, 0);
}

void MainWindow::buildMenus() {
  // Actions flagged "window" are also added to the window, so that their shortcuts work
  // while the menu bar is hidden.
  auto windowWide = [this](QAction *a) {
    addAction(a);
    return a;
  };

  QMenu *fileMenu = menuBar()->addMenu("File");
  QAction *addFileAct = fileMenu->addAction(Utils::QIconCached("addfile.svg"), "Add file...", this, &MainWindow::openFileDialog);
  fileMenu->addAction(Utils::QIconCached("newfile.svg"), "New file...", this, &MainWindow::newFileDialog);
  fileMenu->addSeparator();
  QAction *act = makeAction(this, "Export current frame as PNG...", "exportimg.svg");
  // The lambda picks the overload without arguments and drops the checked flag that triggered
  // carries.
  connect(act, &QAction::triggered, this, [this]() { exportCurrentAsPNG(); });
  fileMenu->addAction(windowWide(act));
  act = makeAction(this, "Export frame sequence as PNG-sequence...", "exportimgsequence.svg");
  connect(act, &QAction::triggered, this, [this]() { exportSequenceAsPNG(false); });
  fileMenu->addAction(windowWide(act));
  act = makeAction(this, "Export frame sequence as Video...", "exportimgsequence.svg");
  connect(act, &QAction::triggered, this, [this]() { exportSequenceAsPNG(true); });
  fileMenu->addAction(windowWide(act));
  fileMenu->addAction(Utils::QIconCached("exportiv.svg"), "Export current frame as IV...", this,
                      [this]() { exportCurrentAsIV(); });
  fileMenu->addAction(Utils::QIconCached("exportiv.svg"), "Export current frame as PS...", this,
                      [this]() { exportCurrentAsPS(); });
  fileMenu->addSeparator();
  // loadWindowState is overloaded, so the cast has to name the version without parameters.
  fileMenu->addAction(Utils::QIconCached("loadwst.svg"), "Load window state...", this,
                      static_cast<void (MainWindow::*)()>(&MainWindow::loadWindowState));
  act = makeAction(this, "Save window state...", "savewst.svg", QKeySequence("Ctrl+W"));
  connect(act, &QAction::triggered, this, &MainWindow::saveWindowState);
  fileMenu->addAction(windowWide(act));
  fileMenu->addAction(Utils::QIconCached("loadcamera.svg"), "Load camera...", this,
                      static_cast<void (MainWindow::*)()>(&MainWindow::loadCamera));
  act = makeAction(this, "Save camera...", "savecamera.svg");
  act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(act, &QAction::triggered, this, &MainWindow::saveCamera);
  fileMenu->addAction(windowWide(act));
  fileMenu->addSeparator();
  act = makeAction(this, "Settings...", "settings.svg");
  connect(act, &QAction::triggered, this, &MainWindow::showSettingsDialog);
  fileMenu->addAction(windowWide(act));
  fileMenu->addSeparator();
  act = makeAction(this, "Exit", "quit.svg");
  connect(act, &QAction::triggered, qApp, &QCoreApplication::quit);
  fileMenu->addAction(windowWide(act));

  QMenu *animationMenu = menuBar()->addMenu("Animation");
  stopAct = makeAction(this, "Stop", "stop.svg", QKeySequence("S"));
  lastFrameAct = makeAction(this, "Last frame", "lastframe.svg", QKeySequence("L"));
  playAct = makeAction(this, "Play", "play.svg", QKeySequence("P"));
  // No QActionGroup joins these three here, so Qt itself does not uncheck the others when one is
  // triggered.
  for (QAction *a : {stopAct, lastFrameAct, playAct}) {
    a->setCheckable(true);
    animationMenu->addAction(windowWide(a));
  }
  // setChecked does not emit triggered, so the starting state is set without running stopSCSlot;
  // the check marks set further down rely on the same rule.
  stopAct->setChecked(true);
  connect(stopAct, &QAction::triggered, this, &MainWindow::stopSCSlot);
  connect(lastFrameAct, &QAction::triggered, this, &MainWindow::lastFrameSCSlot);
  connect(playAct, &QAction::triggered, this, &MainWindow::playSCSlot);

  sceneViewMenu = menuBar()->addMenu("Scene View");
  act = makeAction(this, "View all", "viewall.svg", QKeySequence("A"));
  connect(act, &QAction::triggered, this, &MainWindow::viewAllSlot);
  QAction *viewAllAct = windowWide(act);
  sceneViewMenu->addAction(viewAllAct);
  // The view actions: text, icon, shortcut, slot, added to the window, widget context.
  struct View {
    // Icon and key may be null: the action then gets no icon, or an empty key sequence that
    // makeAction leaves unset.
    const char *text, *icon, *key;
    void (MainWindow::*slot)();
    bool window, widgetContext;
  };
  // Makes one action per table row and returns them in table order, which becomes the order of the
  // toolbar buttons for the axial and space views.
  auto addViews = [&](QMenu *menu, std::initializer_list<View> views) {
    std::vector<QAction *> made;
    for (const View &v : views) {
      QAction *a = makeAction(this, v.text, v.icon, v.key ? QKeySequence(v.key) : QKeySequence());
      // Limits the key to times when the focus is in a widget that carries the action or in one of
      // its children; the default context covers the whole window.
      if (v.widgetContext)
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      connect(a, &QAction::triggered, this, v.slot);
      menu->addAction(v.window ? windowWide(a) : a);
      made.push_back(a);
    }
    return made;
  };
  using M = MainWindow;
  QMenu *axial = sceneViewMenu->addMenu(Utils::QIconCached("axialview.svg"), "Axial view");
  std::vector<QAction *> axialActs =
    addViews(axial, {{"Top", "topview.svg", "T", &M::viewTopSlot, true, false},
                     {"Bottom", "bottomview.svg", "Shift+T", &M::viewBottomSlot, true, false},
                     {"Front", "frontview.svg", "F", &M::viewFrontSlot, true, false},
                     {"Back", "backview.svg", "Shift+F", &M::viewBackSlot, true, false},
                     {"Right", "rightview.svg", "R", &M::viewRightSlot, true, false},
                     {"Left", "leftview.svg", "Shift+R", &M::viewLeftSlot, true, false}});
  QMenu *space = sceneViewMenu->addMenu(Utils::QIconCached("spaceview.svg"), "Space view");
  std::vector<QAction *> spaceActs =
    addViews(space, {{"Isometric", "isometricview.svg", nullptr, &M::viewIsometricSlot, false, false},
                     {"Dimetric", "dimetricview.svg", nullptr, &M::viewDimetricSlot, false, false}});
  QMenu *rotate = sceneViewMenu->addMenu(Utils::QIconCached("rotateview.svg"), "Rotate view");
  // Both entries of an axis carry the same text; the plain key calls the Xp slot and Shift the Xm
  // slot, and likewise for Y and Z.
  addViews(rotate, {{"About World-X-Axis", nullptr, "X", &M::viewRotateXpWorld, true, false},
                    {"About World-X-Axis", nullptr, "Shift+X", &M::viewRotateXmWorld, true, false},
                    {"About World-Y-Axis", nullptr, "Y", &M::viewRotateYpWorld, true, false},
                    {"About World-Y-Axis", nullptr, "Shift+Y", &M::viewRotateYmWorld, true, false},
                    {"About World-Z-Axis", nullptr, "Z", &M::viewRotateZpWorld, true, false},
                    {"About World-Z-Axis", nullptr, "Shift+Z", &M::viewRotateZmWorld, true, false}});
  rotate->addSeparator();
  addViews(rotate, {{"About Screen-X-Axis", nullptr, "Ctrl+X", &M::viewRotateXpScreen, true, true},
                    {"About Screen-X-Axis", nullptr, "Ctrl+Shift+X", &M::viewRotateXmScreen, true, false},
                    {"About Screen-Y-Axis", nullptr, "Ctrl+Y", &M::viewRotateYpScreen, true, false},
                    {"About Screen-Y-Axis", nullptr, "Ctrl+Shift+Y", &M::viewRotateYmScreen, true, false},
                    {"About Screen-Z-Axis", nullptr, "Ctrl+Z", &M::viewRotateZpScreen, true, true},
                    {"About Screen-Z-Axis", nullptr, "Ctrl+Shift+Z", &M::viewRotateZmScreen, true, true}});
  sceneViewMenu->addSeparator();
  act = makeAction(this, "World frame", "frame.svg", QKeySequence("W"));
  act->setCheckable(true);
  connect(act, &QAction::triggered, this, &MainWindow::showWorldFrameSlot);
  sceneViewMenu->addAction(act);
  sceneViewMenu->addSeparator();
  toggleCameraTypeAct = makeAction(this, "Toggle camera type", "camera.svg", QKeySequence("C"));
  toggleCameraTypeAct->setCheckable(true);
  // A stored 0 stands for the orthographic camera, shown as checked, and the handler below also
  // takes checked as orthographic. The two have to agree, or the first click would request the
  // camera already in use.
  toggleCameraTypeAct->setChecked(appSettings->get<int>(AppSettings::cameraType) == 0);
  connect(toggleCameraTypeAct, &QAction::triggered, this, [this](bool ortho) {
    setCameraType(ortho ? SoOrthographicCamera::getClassTypeId() : SoPerspectiveCamera::getClassTypeId());
  });
  sceneViewMenu->addAction(windowWide(toggleCameraTypeAct));
  stereoViewAct = makeAction(this, "Stereo view", "camerastereo.svg", QKeySequence("V"));
  stereoViewAct->setCheckable(true);
  stereoViewAct->setChecked(appSettings->get<int>(AppSettings::stereoType) != 0);
  connect(stereoViewAct, &QAction::triggered, this,
          [this](bool on) { reinit3DView(on ? LeftRight : NoStereo); });
  sceneViewMenu->addAction(windowWide(stereoViewAct));
  act = makeAction(this, "Release camera from move with body", "camerabody.svg");
  act->setObjectName("MainWindow::sceneViewMenu::releaseCamera");
  connect(act, &QAction::triggered, this, &MainWindow::releaseCameraFromBodySlot);
  sceneViewMenu->addAction(act);
  sceneViewMenu->addSeparator();
  engDrawingAct = makeAction(this, "Engineering drawing", "engdrawing.svg");
  engDrawingAct->setCheckable(true);
  const char *engTip =
    "NOTE: If getting unchecked, the outlines of all bodies will be enabled and the shilouette edges are disabled!";
  // Menus do not show tool tips unless told to, so the text is also set as status tip, which
  // appears in the status bar.
  engDrawingAct->setToolTip(engTip);
  engDrawingAct->setStatusTip(engTip);
  connect(engDrawingAct, &QAction::triggered, this, &MainWindow::toggleEngDrawingViewSlot);
  sceneViewMenu->addAction(engDrawingAct);

  QMenu *guiViewMenu = menuBar()->addMenu("GUI View");
  toggleMenuBarAct = makeAction(this, "Menu bar", nullptr, QKeySequence(Qt::Key_F10));
  toggleMenuBarAct->setCheckable(true);
  toggleMenuBarAct->setChecked(true);
  connect(toggleMenuBarAct, &QAction::triggered, this, &MainWindow::toggleMenuBarSlot);
  // Has to be added to the window: F10 hides the menu bar, and an action found only there could
  // not be triggered by its key to bring the bar back.
  guiViewMenu->addAction(windowWide(toggleMenuBarAct));
  toggleStatusBarAct = makeAction(this, "Status bar");
  toggleStatusBarAct->setCheckable(true);
  toggleStatusBarAct->setChecked(true);
  connect(toggleStatusBarAct, &QAction::triggered, this, &MainWindow::toggleStatusBarSlot);
  guiViewMenu->addAction(toggleStatusBarAct);
  toggleFrameSliderAct = makeAction(this, "Frame/Time slider");
  toggleFrameSliderAct->setCheckable(true);
  toggleFrameSliderAct->setChecked(true);
  connect(toggleFrameSliderAct, &QAction::triggered, this, &MainWindow::toggleFrameSliderSlot);
  guiViewMenu->addAction(toggleFrameSliderAct);
  toggleFullScreenAct = makeAction(this, "Full screen", nullptr, QKeySequence(Qt::Key_F5));
  toggleFullScreenAct->setCheckable(true);
  connect(toggleFullScreenAct, &QAction::triggered, this, &MainWindow::toggleFullScreenSlot);
  guiViewMenu->addAction(windowWide(toggleFullScreenAct));
  toggleDecorationAct = makeAction(this, "Window decoration");
  toggleDecorationAct->setCheckable(true);
  toggleDecorationAct->setChecked(true);
  connect(toggleDecorationAct, &QAction::triggered, this, &MainWindow::toggleDecorationSlot);
  guiViewMenu->addAction(toggleDecorationAct);

  QMenu *docksMenu = menuBar()->addMenu("Docks");
  // Relies on the names given in buildDocks: if that has not run, findChild returns null and is
  // dereferenced here. toggleViewAction is Qt's own action, whose check mark also follows a dock
  // closed by its button.
  for (const char *name : {"MainWindow::objectListDW", "MainWindow::objectInfoDW"})
    docksMenu->addAction(findChild<QDockWidget *>(name)->toggleViewAction());

  auto *fileTB = addToolBar("File Toolbar");
  fileTB->setObjectName("MainWindow::fileTB");
  fileTB->addAction(addFileAct);
  sceneViewToolBar = addToolBar("Scene View Toolbar");
  sceneViewToolBar->setObjectName("MainWindow::viewTB");
  sceneViewToolBar->addAction(viewAllAct);
  sceneViewToolBar->addSeparator();
  for (QAction *a : axialActs)
    sceneViewToolBar->addAction(a);
  sceneViewToolBar->addSeparator();
  for (QAction *a : spaceActs)
    sceneViewToolBar->addAction(a);
  sceneViewToolBar->addSeparator();
  sceneViewToolBar->addAction(toggleCameraTypeAct);
  auto *animationTB = addToolBar("Animation Toolbar");
  animationTB->setObjectName("MainWindow::animationTB");
  buildAnimationToolBar(animationTB);

  QMenu *toolsMenu = menuBar()->addMenu("Tools");
  for (QToolBar *tb : {fileTB, sceneViewToolBar, animationTB})
    toolsMenu->addAction(tb->toggleViewAction());
  menuBar()->addSeparator();
  QMenu *helpMenu = menuBar()->addMenu("Help");
  helpMenu->addAction(Utils::QIconCached("help.svg"), "GUI help...", this, &MainWindow::guiHelp);
  helpMenu->addAction(Utils::QIconCached("help.svg"), "XML help...", this, &MainWindow::xmlHelp);
  helpMenu->addAction(Utils::QIconCached((Utils::getIconPath() / "glimra.svg").string()), "About Glimra...", this,
                      &MainWindow::aboutGlimra);
}

void MainWindow::showSettingsDialog() {
  // Each call makes a new dialog. show returns at once while the dialog lives on, and no pointer
  // is kept: the delete-on-close attribute frees it.
  auto *dialog = new SettingsDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

std::vector<MyTouchWidget *> MainWindow::touchWidgets() const {
  // The main view comes first; the second is added only while the stereo dialog exists, so the
  // list is built anew at each call and should not be kept. It does not own the widgets.
  std::vector<MyTouchWidget *> widgets{touchWidget};
  if (dialogStereo)
    widgets.push_back(dialogStereo->secondTouchWidget);
  return widgets;
}

void MainWindow::buildAnimationToolBar(QToolBar *tb) {
  tb->addAction(stopAct);
  tb->addAction(lastFrameAct);
  tb->addAction(playAct);
  tb->addSeparator();

  QGridLayout *layout;
  speedSpinBox = new QDoubleSpinBox;
  // The range includes 0, which exportSequence refuses; with six decimals the smallest speed above
  // it is 0.000001.
  speedSpinBox->setRange(0, 1000000);
  speedSpinBox->setSingleStep(0.1);
  speedSpinBox->setDecimals(6);
  speedSpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
  speedSpinBox->setMaximumSize(65, 1000);
  // Set before the connection below, so restartPlay does not run while the toolbar is still being
  // built.
  speedSpinBox->setValue(1);
  connect(speedSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &MainWindow::restartPlay);
  QWidget *speedBlock = labelled("Speed:", speedSpinBox, layout);
  speedWheel = new QwtWheel;
  speedWheel->setWheelWidth(15);
  speedWheel->setRange(-10000, 10000);
  speedWheel->setOrientation(Qt::Vertical);
  layout->addWidget(speedWheel, 0, 1, 2, 1);
  // String-based connections are checked when they run, not by the compiler: after renaming one of
  // these slots the code still builds, and the wheel's signal goes nowhere but for a warning.
  connect(speedWheel, SIGNAL(valueChanged(double)), this, SLOT(speedWheelChangedD(double)));
  connect(speedWheel, SIGNAL(wheelPressed()), this, SLOT(speedWheelPressed()));
  connect(speedWheel, SIGNAL(wheelReleased()), this, SLOT(speedWheelReleased()));
  tb->addWidget(speedBlock);
  tb->addSeparator();

  frameSpinBox = new QSpinBox;
  frameSpinBox->setMinimumSize(55, 0);
  // A change of the box, whether typed, stepped or set by code, goes to updateFrame; the Up, Down,
  // K and J keys below use this path too.
  connect(frameSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &MainWindow::updateFrame);
  tb->addWidget(labelled("Frame:", frameSpinBox, layout));
  frameMinSpinBox = new QSpinBox;
  frameMinSpinBox->setMinimumSize(55, 0);
  // The box holds nothing but 0 at first: a spin box clamps to its range, so the maximum has to be
  // raised, as setLastFrame does, before a larger limit can be entered.
  frameMinSpinBox->setRange(0, 0);
  // The box moves the slider, and the slider's currentRangeChanged comes back to the handler
  // below. A spin box given the value it already has emits nothing, which is what ends such a
  // round trip.
  connect(frameMinSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), frameSlider, &QTripleSlider::setCurrentMinimum);
  tb->addWidget(labelled("Min:", frameMinSpinBox, layout));
  frameMaxSpinBox = new QSpinBox;
  frameMaxSpinBox->setMinimumSize(55, 0);
  frameMaxSpinBox->setRange(0, 0);
  connect(frameMaxSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), frameSlider, &QTripleSlider::setCurrentMaximum);
  tb->addWidget(labelled("Max:", frameMaxSpinBox, layout));

  // The new limits are handed to frameSBSetRange before play restarts, so that playback begins
  // with the new range rather than the old.
  connect(frameSlider, &QTripleSlider::currentRangeChanged, this, [this](int min, int max) {
    frameSBSetRange(min, max);
    restartPlay();
    frameMinMaxSetValue(min, max);
  });

  auto shortcut = [this](const QKeySequence &key, const std::function<void()> &f) {
    // Parented to the window, so the shortcut and its connection go with it; the default context
    // makes the key work throughout the window.
    connect(new QShortcut(key, this), &QShortcut::activated, this, f);
  };
  shortcut(QKeySequence(Qt::Key_PageUp), [this]() { speedUpSlot(); });
  shortcut(QKeySequence(Qt::Key_PageDown), [this]() { speedDownSlot(); });
  // Stepping the box rather than the field keeps to the limits: at the maximum stepUp changes
  // nothing, as wrapping is off by default, so no frame update follows.
  for (const QKeySequence &key : {QKeySequence(Qt::Key_Up), QKeySequence("K")})
    shortcut(key, [this]() { frameSpinBox->stepUp(); });
  for (const QKeySequence &key : {QKeySequence(Qt::Key_Down), QKeySequence("J")})
    shortcut(key, [this]() { frameSpinBox->stepDown(); });
}

}
