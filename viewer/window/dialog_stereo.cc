/*
 * Puts two viewers of one scene graph side by side: the constructor borrows the main window's
 * touch widget for the left column, sets up its camera, then builds the right viewer and connects
 * its camera fields to the left ones. The connections bind to the camera nodes present at that
 * moment, so both cameras must have their final type first. Window geometry is read from the
 * settings on showing and written back on closing.
 */
#include "viewer/window/dialog_stereo.h"
#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <Inventor/engines/SoGate.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/scene/utils.h"

namespace GlimraGUI {

namespace {

// A gate from one camera field to the same field of the other camera, open from the start.
void follow(SoField &from, SoField &to, SoType type) {
  // No owner is needed: the connection to its output holds a reference to the engine. Coin
  // converts between the camera's single-value fields and the gate's multiple-value type.
  auto *gate = new SoGate(type);
  gate->enable.setValue(true);
  gate->input->connectFrom(&from);
  to.connectFrom(gate->output);
}

}

DialogStereo::DialogStereo() : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  MainWindow *mw = MainWindow::getInstance();
  AppSettings &s = *appSettings;
  setWindowTitle("Glimra - Stereo View");
  setWindowIcon(Utils::QIconCached((Utils::getIconPath() / "glimra.svg").string()));

  auto shortcut = [this](const char *key, auto slot) {
    auto *sc = new QShortcut(QKeySequence(key), this);
    sc->setContext(Qt::WindowShortcut);
    connect(sc, &QShortcut::activated, this, slot);
  };
  shortcut("F5", [this]() { toggleFullScreen(); });
  shortcut("ESC", [this]() { leaveFullScreen(); });
  // Ends the stereo view, which deletes this window: queued, so that the shortcut's own
  // signal has returned before its window goes.
  shortcut("V", [mw]() {
    QTimer::singleShot(0, mw, [mw]() { mw->reinit3DView(MainWindow::NoStereo); });
  });

  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(mw->touchWidget, 0, 0);

  double aspect = s.get<double>(AppSettings::stereoAspectRatio);
  // Changing the type gives a viewer a new camera node, and the right camera would stay connected
  // to the old one. The disabled action prevents that, and getCamera is called only after
  // setCameraType.
  mw->toggleCameraTypeAct->setEnabled(false);
  mw->toggleCameraTypeAct->setChecked(false);
  mw->setCameraType(SoPerspectiveCamera::getClassTypeId());
  SoCamera *left = mw->viewer3D->getCamera();
  left->setStereoMode(SoCamera::LEFT_VIEW);
  // Keeps Coin from adapting the camera to the shape of its window half, so the stored aspect
  // ratio holds.
  left->viewportMapping.setValue(SoCamera::LEAVE_ALONE);
  mw->viewer3D->setAspectRatio(aspect);

  secondTouchWidget = new MyTouchWidget(this);

  // Outside the layout: it lies over the top-left corner of the left view.
  fullScreenButton = new QPushButton(Utils::QIconCached("fullscreen.svg"), "", this);
  fullScreenButton->setIconSize(QSize(50, 50));
  fullScreenButton->setFixedSize(60, 60);
  connect(fullScreenButton, &QPushButton::clicked, this, [this]() {
    showFullScreen();
    fullScreenButton->hide();
  });
  // Decided on the event loop, because the geometry restored in showEvent can bring the window up
  // in full screen, which is not known yet here.
  QTimer::singleShot(0, this, [this]() { fullScreenButton->setVisible(!isFullScreen()); });

  mw->secondViewer3D = new SoQtMyViewer(secondTouchWidget);
  mw->secondViewer3D->setSceneGraph(mw->sceneRoot);
  layout->addWidget(secondTouchWidget, 0, 1);
  mw->secondViewer3D->setCameraType(SoPerspectiveCamera::getClassTypeId());
  SoCamera *right = mw->secondViewer3D->getCamera();
  right->setStereoMode(SoCamera::RIGHT_VIEW);
  right->viewportMapping.setValue(SoCamera::LEAVE_ALONE);
  mw->secondViewer3D->setAspectRatio(aspect);
  mw->secondViewer3D->setStereoOffset(float(s.get<double>(AppSettings::stereoOffset)));

  follow(left->position, right->position, SoMFVec3f::getClassTypeId());
  follow(left->orientation, right->orientation, SoMFRotation::getClassTypeId());
  follow(left->focalDistance, right->focalDistance, SoMFFloat::getClassTypeId());
  if (auto *p = dynamic_cast<SoPerspectiveCamera *>(left))
    if (auto *q = dynamic_cast<SoPerspectiveCamera *>(right))
      follow(p->heightAngle, q->heightAngle, SoMFFloat::getClassTypeId());
}

DialogStereo::~DialogStereo() {
  MainWindow *mw = MainWindow::getInstance();
  // The viewer sits on secondTouchWidget, which the QDialog base deletes after this body, so it
  // has to go first.
  delete mw->secondViewer3D;
  mw->secondViewer3D = nullptr;
}

void DialogStereo::toggleFullScreen() {
  if (isFullScreen())
    leaveFullScreen();
  else {
    showFullScreen();
    fullScreenButton->hide();
  }
}

// ESC also comes here when the window is not in full screen; a maximized window then returns to
// its normal size.
void DialogStereo::leaveFullScreen() {
  showNormal();
  fullScreenButton->show();
}

void DialogStereo::showEvent(QShowEvent *event) {
  QByteArray geometry = appSettings->get<QByteArray>(AppSettings::dialogstereo_geometry);
  if (geometry.isEmpty() || !restoreGeometry(geometry))
    setGeometry(50, 50, 750, 550);
  QDialog::showEvent(event);
}

void DialogStereo::closeEvent(QCloseEvent *event) {
  // The destructor does not store the geometry, so deleting the window without closing it keeps
  // the previous one.
  appSettings->set(AppSettings::dialogstereo_geometry, saveGeometry());
  QDialog::closeEvent(event);
}

}
