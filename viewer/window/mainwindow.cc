// Construction, destruction and the GUI view toggles of the main window; the other duties
// live in mainwindow_*.cc beside this file.
#include "viewer/window/mainwindow.h"
#include "viewer/window/sliced_opening.h"
#include "viewer/objects/data_file_release.h"
#include <cstdlib>
#include <stdexcept>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <qwt_wheel.h>
#include <Inventor/Qt/SoQt.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/engines/SoTransformVec3f.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoPolygonOffset.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/scene/app_settings.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/scene/edge_calculation.h"
#include "viewer/objects/group.h"
#include "viewer/scene/indexed_tesselation_face.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/scene/so_vrml_background2.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/scene/utils.h"

namespace GlimraGUI {

MainWindow *MainWindow::instance = nullptr;

namespace {

// Coin reads these from the environment when it starts (and when it reads a file).
void setCoinEnvironment() {
  static char searchGlobalDict[] = "COIN_SOINPUT_SEARCH_GLOBAL_DICT=1";
  putenv(searchGlobalDict);
  // An unknown node type in an Inventor file would make Coin dlopen a library named after
  // it: a file could so load code. Files name no libraries here.
  static char noDynLoad[] = "COIN_NO_SOTYPE_DYNLOAD=1";
  putenv(noDynLoad);
}

// Coin, SoQt and the scene's own node classes start once per process and stay until it ends:
// neither can be started again once finished, and a window may be built again after the last
// one is gone (a host may build several in turn). SoQt keeps the widget it starts with as its
// top-level one, so it gets a hidden widget of its own rather than a window that may go.
void initToolkitOnce() {
  static bool started = false;
  if (started)
    return;
  started = true;
  static QWidget *toolkitWidget = new QWidget;
  SoQt::init(toolkitWidget);
  SoTransposeEngine::initClass();
  IndexedTesselationFace::initClass();
  SoVRMLBackground2::initClass();
  SoDB::enableRealTimeSensor(false);
  SoSceneManager::enableRealTimeUpdate(false);
}

bool nearPlaneByDistance() {
  static const bool set = std::getenv("GLIMRA_NEARPLANEBYDISTANCE") != nullptr;
  return set;
}

}

MainWindow::MainWindow(std::list<std::string> &arg, bool skipWindowState_)
  : skipWindowState(skipWindowState_), nearPlaneValue(nearPlaneByDistance() ? 0.01f : 0.6f) {
  // Checked first: a refused window touches nothing of the living one (its settings table).
  if (instance)
    throw std::runtime_error("The class MainWindow is a singleton class!");
  {
    // A table owned before is written back once the new one has read the store.
    auto old = std::move(appSettings);
    appSettings = std::make_unique<AppSettings>();
  }
  setCoinEnvironment();
  instance = this;
  setCurrent(this);

  setWindowTitle("Glimra - Jorvak 3D Viewer");
  setWindowIcon(Utils::QIconCached((Utils::getIconPath() / "glimra.svg").string()));

  Utils::initialize();
  initToolkitOnce();

  frameField = static_cast<SoSFUInt32 *>(SoDB::createGlobalField("frame", SoSFUInt32::getClassTypeId()));
  frameField->getContainer()->ref();
  frameField->setValue(0);

  savedBgColor = new SoMFColor;
  savedFgColorBottom = new SoMFColor;
  savedFgColorTop = new SoMFColor;

  shortAniTimer = new QTimer(this);
  shortAniTimer->setInterval(40);
  connect(shortAniTimer, &QTimer::timeout, this, &MainWindow::shortAni);

  offScreenRenderer = new SoOffscreenRenderer(SbViewportRegion(10, 10));

  auto *central = new QWidget(this);
  setCentralWidget(central);
  viewLayout = new QGridLayout(central);
  viewLayout->setContentsMargins(0, 0, 0, 0);
  disableStereoButton = new QPushButton(Utils::QIconCached("camerastereodisable.svg"), "");
  disableStereoButton->setIconSize(QSize(100, 100));
  disableStereoButton->hide();
  connect(disableStereoButton, &QPushButton::clicked, this, [this]() { reinit3DView(NoStereo); });

  screenAnnotationList = new SoAnnotation;
  screenAnnotationList->ref();
  screenAnnotationScale2D = new SoScale;
  screenAnnotationScale2D->ref();
  touchWidget = new MyTouchWidget(this);
  timeText = new SoAsciiText;
  timeText->ref();
  bgColor = new SoMFColor;
  bgColor->set1Value(0, 0.35f, 0.35f, 0.6f);
  bgColor->set1Value(1, 0.35f, 0.35f, 0.6f);
  bgColor->set1Value(2, 0.83f, 0.83f, 1.0f);
  bgColor->set1Value(3, 0.83f, 0.83f, 1.0f);
  fgColorTop = new SoMFColor;
  fgColorTop->set1Value(0, 0, 0, 0);
  fgColorBottom = new SoMFColor;
  fgColorBottom->set1Value(0, 1, 1, 1);
  viewer3D = new SoQtMyViewer(touchWidget);

  buildSceneGraph();
  viewer3D->setSceneGraph(sceneRoot);

  frameSlider = new QTripleSlider(this);
  viewLayout->addWidget(frameSlider, 0, 1);
  frameSlider->setTotalRange(0, 0);
  connect(frameSlider, &QTripleSlider::sliderMoved, this, &MainWindow::updateFrame);

  AbstractViewFilter::filterType = AbstractViewFilter::FilterType(appSettings->get<int>(AppSettings::filter_type));
  AbstractViewFilter::caseSensitive = appSettings->get<bool>(AppSettings::filter_casesensitivity);
  connect(AbstractViewFilter::staticObject(), &AbstractViewFilterStatic::optionsChanged, this, []() {
    appSettings->set(AppSettings::filter_type, int(AbstractViewFilter::filterType));
    appSettings->set(AppSettings::filter_casesensitivity, AbstractViewFilter::caseSensitive);
  });

  buildDocks();
  buildMenus();

  fpsLabel = new QLabel("FPS: -");
  statusBar()->addPermanentWidget(fpsLabel);
  fpsElapsed = new QElapsedTimer;
  fpsElapsed->start();

  frameSensor = new SoFieldSensor(&MainWindow::frameSensorCB, this);
  frameSensor->attach(frameField);

  hdf5RefreshDelta = appSettings->get<int>(AppSettings::hdf5RefreshDelta);
  animTimer = new QTimer(this);
  connect(animTimer, &QTimer::timeout, this, &MainWindow::heavyWorkSlot);
  animElapsed = new QElapsedTimer;
  hdf5RefreshTimer = new QTimer(this);
  connect(hdf5RefreshTimer, &QTimer::timeout, this, &MainWindow::hdf5RefreshSlot);
  if (hdf5RefreshDelta > 0)
    hdf5RefreshTimer->start(hdf5RefreshDelta);

  buildSharedStyles();

  processArguments(arg);
  applySceneSettings();
}

MainWindow::~MainWindow() {
  // The 3D view may live in the stereo window: it comes home before that window goes, and
  // both views go before Coin.
  if (dialogStereo) {
    viewLayout->addWidget(touchWidget, 0, 0);
    deleteStereoWindow();
  }
  // The openings and deletions under way end before the groups go.
  for (auto *opening : findChildren<SlicedOpening *>(QString(), Qt::FindDirectChildrenOnly))
    delete opening;
  Group::deleteLeavingGroups();
  for (int i = objectTree->topLevelItemCount() - 1; i >= 0; --i)
    if (auto *group = dynamic_cast<Group *>(objectTree->topLevelItem(i)))
      group->unloadFileSlot();
  // Their blocks are let go of before the window's owner may remove them.
  DataFileRelease::finish();
  // A camera animation holds its camera node: it goes while Coin still runs.
  shortAniTimer->stop();
  shortAniFunc = nullptr;
  cameraPosition->unref();
  screenAnnotationScale2D->unref();
  screenAnnotationList->unref();
  sceneRoot->unref();
  timeText->unref();
  outlineEdgeColor->unref();
  cameraOrientation->unref();
  outlineEdgeDrawStyle->unref();
  bboxColor->unref();
  bboxDrawStyle->unref();
  highlightColor->unref();
  highlightDrawStyle->unref();
  delete offScreenRenderer;
  delete fpsElapsed;
  delete animElapsed;
  delete viewer3D;
  viewer3D = nullptr;
  delete bgColor;
  delete fgColorTop;
  delete fgColorBottom;
  delete savedBgColor;
  delete savedFgColorBottom;
  delete savedFgColorTop;
  delete frameSensor;
  // Removing the global field releases it; the reference taken at construction keeps it
  // alive for a body sensor that might still be attached.
  SoDB::renameGlobalField("frame", "");
  delete mouseCursorSizeField;
  delete relCursorZ;
  EdgeCalculation::clearCache();
  Utils::ivBodyCache().clear();
  Utils::deinitialize();
  appSettings.reset();
  // The next window may be built once this one is gone.
  if (current() == this)
    setCurrent(nullptr);
  instance = nullptr;
}

void MainWindow::toggleMenuBarSlot() { menuBar()->setVisible(toggleMenuBarAct->isChecked()); }
void MainWindow::toggleStatusBarSlot() { statusBar()->setVisible(toggleStatusBarAct->isChecked()); }
void MainWindow::toggleFrameSliderSlot() { frameSlider->setVisible(toggleFrameSliderAct->isChecked()); }

void MainWindow::toggleFullScreenSlot() {
  if (isFullScreen())
    showNormal();
  else
    showFullScreen();
}

void MainWindow::toggleDecorationSlot() {
  setWindowFlags(toggleDecorationAct->isChecked() ? Qt::Window : Qt::FramelessWindowHint);
  show(); // changing the flags hides the window
}

void MainWindow::reportError(const QString &message) {
  statusBar()->showMessage(message, 10000);
  msg(Error) << message.toStdString() << std::endl;
}

void MainWindow::reportInfo(const QString &message) {
  statusBar()->showMessage(message, 10000);
  msg(Info) << message.toStdString() << std::endl;
}

bool MainWindow::hosted(const char *signal) {
  if (std::string(signal) == "objectSelected")
    return isSignalConnected(QMetaMethod::fromSignal(&MainWindow::objectSelected));
  return isSignalConnected(QMetaMethod::fromSignal(&MainWindow::objectDoubleClicked));
}

QObject *qTreeWidgetItemToQObject(const QModelIndex &index) {
  auto *item = static_cast<QTreeWidgetItem *>(index.internalPointer());
  return item ? dynamic_cast<QObject *>(item) : nullptr;
}

}
