// Window state files (.glmrwst) and camera files (.camera.iv) of the main window.
#include "viewer/window/mainwindow.h"
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <cstring>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "xmlhelper/whole_file.h"

namespace GlimraGUI {

namespace {
// Saves and restores the window layout and the camera through files. A state file is three bytes,
// for the menu bar, status bar and frame slider in that order, followed by Qt's own state; writer
// and reader must agree on this layout. A camera file is an Inventor file whose camera is read
// back, checked for its exact class and applied to the viewer. The loaders take a file name or,
// when it is empty, ask for one, and a cancelled dialog ends the operation without a change.
const char *const onlyCameras = "Only SoPerspectiveCamera and SoOrthographicCamera are allowed!";

// The comparison ignores case, so "a.GLMRWST" is kept while "a" becomes "a.glmrwst". The whole
// suffix counts: with ".camera.iv", the name "view.iv" becomes "view.iv.camera.iv".
QString withSuffix(QString name, const QString &suffix) {
  if (!name.endsWith(suffix, Qt::CaseInsensitive))
    name += suffix;
  return name;
}
}

void MainWindow::saveWindowState() {
  // Prints the placement as a command line option: a window of 800 by 600 at (10, 20) gives
  // "--geometry 800x600+10+20".
  reportInfo(QString("--geometry %1x%2+%3+%4").arg(geometry().width()).arg(geometry().height()).arg(pos().x()).arg(pos().y()));
  QString name = QFileDialog::getSaveFileName(nullptr, "Save window state", "glimra.glmrwst", "*.glmrwst");
  if (name.isEmpty())
    return;
  name = withSuffix(name, ".glmrwst");
  QByteArray data;
  data.append(char(toggleMenuBarAct->isChecked() ? 1 : 0));
  data.append(char(toggleStatusBarAct->isChecked() ? 1 : 0));
  data.append(char(toggleFrameSliderAct->isChecked() ? 1 : 0));
  // The 0 is a version number stored in the data; restoreState refuses data whose version differs
  // from the one it is passed, so both calls must change together.
  data.append(saveState(0));
  // Replaced whole: a state file saved over keeps its old bytes when the new ones cannot be written.
  if (const int err = Plexary::Detail::replaceWholeFile(QFile::encodeName(name).toStdString(), data.constData(),
                                                        static_cast<std::size_t>(data.size())))
    reportError(QString("Cannot write window state file %1: %2").arg(name, std::strerror(err)));
}

void MainWindow::loadWindowState(std::string filename) {
  QString name = QString::fromStdString(filename);
  if (name.isEmpty()) {
    name = QFileDialog::getOpenFileName(nullptr, "Load window state", ".", "*.glmrwst");
    if (name.isEmpty())
      return;
  }
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    reportError(QString("Cannot read window state file %1").arg(name));
    return;
  }
  QByteArray data = file.readAll();
  // Without its three flag bytes a file is no window state: change nothing.
  if (data.size() < 3) {
    reportError(QString("Window state file %1 is too short (%2 bytes, at least 3 expected)").arg(name).arg(data.size()));
    return;
  }
  QAction *flags[] = {toggleMenuBarAct, toggleStatusBarAct, toggleFrameSliderAct};
  // An action is triggered just when its state differs from the file, since a trigger flips it.
  // Unlike setChecked, trigger also emits triggered(), so slots on that signal run as for a click.
  for (int i = 0; i < 3; ++i)
    if ((data.at(i) != char(0)) != flags[i]->isChecked())
      flags[i]->trigger();
  restoreState(data.mid(3), 0);
}

void MainWindow::saveCamera() {
  QString name = QFileDialog::getSaveFileName(nullptr, "Save camera", "glimra.camera.iv", "*.camera.iv");
  if (name.isEmpty())
    return;
  name = withSuffix(name, ".camera.iv");
  SoOutput out;
  if (!out.openFile(name.toLocal8Bit().constData())) {
    reportError(QString("Cannot write camera file %1").arg(name));
    return;
  }
  SoWriteAction write(&out);
  write.apply(viewer3D->getCamera());
  // Closing ends the output, so the file is complete before the function returns.
  out.closeFile();
}

void MainWindow::loadCamera(std::string filename) {
  QString name = QString::fromStdString(filename);
  if (name.isEmpty()) {
    name = QFileDialog::getOpenFileName(nullptr, "Load camera", ".", "*.camera.iv");
    if (name.isEmpty())
      return;
  }
  SoInput in;
  if (!in.openFile(name.toLocal8Bit().constData())) {
    reportError(QString("Cannot open camera file %1").arg(name));
    return;
  }
  SoBase *object = nullptr;
  // A file that does not begin with a camera gives no object (or an object of another class).
  if (!SoBase::read(&in, object, SoCamera::getClassTypeId()) || !object) {
    reportInfo(onlyCameras);
    msg(Error) << "The camera file " << name.toStdString() << " holds no camera." << std::endl;
    return;
  }
  // A freshly read object has no references. Holding one here keeps it alive while it is used, and
  // the unref at the end releases it on both branches.
  object->ref();
  SoType type = object->getTypeId();
  // The read accepts any class derived from SoCamera, so the exact type is compared here and other
  // camera classes are turned away.
  if (type == SoOrthographicCamera::getClassTypeId() || type == SoPerspectiveCamera::getClassTypeId()) {
    setCameraType(type);
    // The setting stores 0 for an orthographic and 1 for a perspective camera, so it stays in step
    // with the type just set.
    appSettings->set(AppSettings::cameraType, type == SoOrthographicCamera::getClassTypeId() ? 0 : 1);
    viewer3D->changeCameraValues(static_cast<SoCamera *>(object));
  } else
    reportInfo(onlyCameras);
  object->unref();
}

}
