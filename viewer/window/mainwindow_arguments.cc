// The argument list of the main window: window options, size, play mode, speed, camera and
// head light, then the files and directories to open, last the automatic exit.
#include "viewer/window/mainwindow.h"
#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <Inventor/SoInput.h>
#include <Inventor/VRMLnodes/SoVRMLDirectionalLight.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/window/so_qt_my_viewer.h"

namespace GlimraGUI {

namespace {

using Args = std::list<std::string>;

// Removes the first argument equal to option; true when there was one.
bool takeFlag(Args &arg, const char *option) {
  auto it = std::find(arg.begin(), arg.end(), option);
  if (it == arg.end())
    return false;
  arg.erase(it);
  return true;
}

// Removes the first occurrence of option and the value after it. An option that stands last
// has no value: it is left in the list and ignored.
bool takeValue(Args &arg, const char *option, std::string &value) {
  auto it = std::find(arg.begin(), arg.end(), option);
  if (it == arg.end() || std::next(it) == arg.end())
    return false;
  value = *std::next(it);
  arg.erase(it, std::next(it, 2));
  return true;
}

bool contains(const Args &arg, const char *option) { return std::find(arg.begin(), arg.end(), option) != arg.end(); }

}

void MainWindow::processArguments(Args &arg) {
  std::string value;
  if (takeFlag(arg, "--closeall")) {
    for (auto *dock : findChildren<QDockWidget *>())
      dock->close();
    for (auto *tb : findChildren<QToolBar *>())
      tb->close();
    menuBar()->hide();
    statusBar()->hide();
    frameSlider->hide();
    toggleMenuBarAct->setChecked(false);
    toggleStatusBarAct->setChecked(false);
    toggleFrameSliderAct->setChecked(false);
  }
  if (takeFlag(arg, "--fullscreen")) {
    startFullScreen = true;
    toggleFullScreenAct->setChecked(true);
  }
  if (takeFlag(arg, "--nodecoration")) {
    toggleDecorationAct->setChecked(false);
    setWindowFlags(Qt::FramelessWindowHint);
    show();
  }
  if (takeValue(arg, "--wst", value))
    loadWindowState(value);

  if (!contains(arg, "--geometry") && !contains(arg, "--wst"))
    resize(830, 560);
  if (takeValue(arg, "--geometry", value)) {
    QRegularExpression re("^([0-9]+)x([0-9]+)(?:\\+([0-9]+))?(?:\\+([0-9]+))?$");
    QRegularExpressionMatch m = re.match(QString::fromStdString(value));
    resize(m.captured(1).toInt(), m.captured(2).toInt());
    bool xOk = false, yOk = false;
    int x = m.captured(3).toInt(&xOk), y = m.captured(4).toInt(&yOk);
    if (xOk && yOk)
      move(x, y);
    else if (xOk)
      move(x, this->y());
  }

  bool play = false, lastFrame = false;
  if (takeFlag(arg, "--play"))
    play = true;
  else if (takeFlag(arg, "--lastframe"))
    lastFrame = true;

  if (takeValue(arg, "--speed", value)) {
    oldSpeed = QString::fromStdString(value).toDouble();
    speedSpinBox->setValue(oldSpeed);
  }

  std::string cameraFile;
  takeValue(arg, "--camera", cameraFile);

  if (takeValue(arg, "--headlight", value)) {
    SoInput in;
    SoBase *object = nullptr;
    if (in.openFile(value.c_str()) && SoBase::read(&in, object, SoVRMLDirectionalLight::getClassTypeId()) && object) {
      object->ref();
      if (auto *light = dynamic_cast<SoVRMLDirectionalLight *>(object)) {
        SoDirectionalLight *head = viewer3D->getHeadlight();
        head->on.setValue(light->on.getValue());
        head->intensity.setValue(light->intensity.getValue());
        head->color.setValue(light->color.getValue());
        head->direction.setValue(light->direction.getValue());
      }
      object->unref();
    } else
      reportError(QString("Cannot read a directional light from %1").arg(QString::fromStdString(value)));
  }

  if (contains(arg, "--maximized"))
    showMaximized();

  QRegularExpression visualisationFile("^.+\\.glmrx$");
  for (auto it = arg.begin(); it != arg.end();) {
    QFileInfo info(QString::fromStdString(*it));
    if (info.isDir()) {
      // Opens every visualisation file in it (each that fails says so); one without any is
      // named, as a file that does not open is.
      QDir dir(QString::fromStdString(*it));
      bool any = false;
      for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (visualisationFile.match(name).hasMatch()) {
          any = true;
          openFile((dir.path() + "/" + name).toStdString());
        }
      if (!any) {
        ++openErrors;
        reportError(QString("Nothing to open in the directory %1: it holds no visualisation file (*.glmrx)")
                      .arg(QString::fromStdString(*it)));
      }
      it = arg.erase(it);
    } else if (info.exists() && openFile(*it))
      it = arg.erase(it);
    else
      ++it;
  }

  viewer3D->viewAll();
  if (!cameraFile.empty())
    loadCamera(cameraFile);

  if (play)
    playAct->trigger();
  else if (lastFrame)
    lastFrameAct->trigger();

  setAcceptDrops(true);

  if (contains(arg, "--autoExit")) {
    autoExitTimer = new QTimer(this);
    autoExitTimer->setInterval(100);
    connect(autoExitTimer, &QTimer::timeout, this, [this]() {
      if (!pendingEdgeCalculations.empty())
        return;
      autoExitTimer->stop();
      if (!close())
        autoExitTimer->start(100);
    });
    autoExitTimer->start();
  }
}

}
