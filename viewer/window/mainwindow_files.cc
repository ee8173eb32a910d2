// Opening visualisation file pairs, live reload, the background check and the saved window
// layout of the main window.
#include "viewer/window/mainwindow.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFUInt32.h>
#include "timeseries/file.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/scene/app_settings.h"
#include "viewer/window/dialog_stereo.h"
#include "viewer/window/file_notifications.h"
#include "viewer/objects/body.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/objects/group.h"
#include "viewer/objects/object_factory.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/scene/utils.h"
#include "visualisation/body.h"
#include "visualisation/group.h"
#include "xmlhelper/whole_file.h"
#include "visualisation/object_factory.h"
#include "xmlhelper/namespaces.h"

namespace GlimraGUI {

namespace {

// Delivers a notification on the GUI thread; dropped when the group is gone by then.
void post(Group *group, void (Group::*signal)()) {
  QMetaObject::invokeMethod(group, [group, signal]() { emit(group->*signal)(); }, Qt::QueuedConnection);
}

QString xmlEscape(const QString &s) { return s.toHtmlEscaped().replace('\'', "&apos;"); }

}

std::shared_ptr<Glimra::Group> MainWindow::newVisualGroup(const std::string &fileName,
                                                          const std::shared_ptr<FileNotifications> &cell) {
  std::shared_ptr<Glimra::Group> visualGroup = Glimra::ObjectFactory::create<Glimra::Group>();
  visualGroup->setFileName(fileName);
  // The forwarders run on the file's listener thread while it holds the file's shared
  // lock. They only take fileNotifyMutex for a moment, and the open does not hold it across
  // the reader's (possibly blocking) open, so the listener of another instance of the same
  // file can never wait on this thread while this thread waits on it.
  auto forwarder = [this, cell](void (Group::*signal)(), bool FileNotifications::*pending) {
    return [this, cell, signal, pending]() {
      std::lock_guard<std::mutex> lock(fileNotifyMutex);
      if (cell->group)
        emit(cell->group->*signal)();
      else
        cell.get()->*pending = true;
    };
  };
  visualGroup->setCloseRequestCallback(forwarder(&Group::reloadFileSignal, &FileNotifications::pendingReload));
  visualGroup->setRefreshCallback(forwarder(&Group::refreshFileSignal, &FileNotifications::pendingRefresh));
  return visualGroup;
}

void MainWindow::reportReadProblems(Glimra::Group &visualGroup, const std::string &fileName) {
  // The reader shows a file pair whose data file does not open (no HDF5 file, or one cut
  // short) without data: say so.
  std::string dataFile = Glimra::Group::dataFileName(fileName);
  const std::shared_ptr<H5::File> &data = visualGroup.getHDF5File();
  if (visualGroup.isDataOfAnotherRun()) {
    // A run that was stopped while it replaced the pair, or one replacing it still.
    ++openErrors;
    reportError(QString("The data file %1 belongs to another run than %2: the file is shown without data; "
                        "reload it once a run has written both")
                  .arg(QString::fromStdString(dataFile), QString::fromStdString(fileName)));
  } else if (QFileInfo::exists(QString::fromStdString(dataFile)) && (!data || data->getID() < 0)) {
    ++openErrors;
    reportError(QString("Cannot open the data file %1: the file %2 is shown without data")
                  .arg(QString::fromStdString(dataFile), QString::fromStdString(fileName)));
  } else if (!QFileInfo::exists(QString::fromStdString(dataFile)) && !visualGroup.getObjects().empty()) {
    // Objects without their data file show nothing that moves: the pair is incomplete. (An
    // empty group, as a new file is, has no data to miss.)
    ++openErrors;
    reportError(QString("Cannot open the data file %1: no such file; the file %2 is shown without data")
                  .arg(QString::fromStdString(dataFile), QString::fromStdString(fileName)));
  } else if (const int unreadable = visualGroup.getUnreadableData(); unreadable > 0) {
    // Objects whose data set did not open (each named on the Warn stream) show nothing.
    dataErrors += unreadable;
    reportError(QString("%1 object(s) of %2 cannot show their data (named above)")
                  .arg(unreadable)
                  .arg(QString::fromStdString(fileName)));
  }
}

void MainWindow::nameAndConnect(Group *group, const std::string &fileName,
                                const std::shared_ptr<FileNotifications> &cell) {
  group->setText(0, QString::fromStdString(fileName));
  group->setToolTip(0, QFileInfo(QString::fromStdString(fileName)).absoluteFilePath());
  group->setIconFile("h5file.svg");
  group->setForgetNotifications([this, cell] {
    std::lock_guard<std::mutex> lock(fileNotifyMutex);
    cell->group = nullptr;
  });
  std::lock_guard<std::mutex> lock(fileNotifyMutex);
  cell->group = group;
  if (cell->pendingReload)
    post(group, &Group::reloadFileSignal);
  else if (cell->pendingRefresh)
    post(group, &Group::refreshFileSignal);
}

void MainWindow::showFileAdded(FrameOfBodies bodies) {
  if (bodies == FrameOfBodies::shown)
    showFrameControls();
  else
    frameField->touch();
  objectTreeFilter->applyFilter();
  updateBackgroundNeeded();
}

bool MainWindow::openFile(const std::string &fileName, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind) {
  talvix::AdoptCurrentMessageStreamsUntilScopeExit adopt(this);
  if (!parentItem)
    parentItem = objectTree->invisibleRootItem();
  if (!soParent)
    soParent = sceneRoot;
  try {
    auto cell = std::make_shared<FileNotifications>();
    std::shared_ptr<Glimra::Group> visualGroup = newVisualGroup(fileName, cell);
    visualGroup->read();
    reportReadProblems(*visualGroup, fileName);
    auto *group = dynamic_cast<Group *>(ObjectFactory::create(visualGroup, parentItem, soParent, ind));
    if (!group)
      throw std::runtime_error("the file holds no group");
    nameAndConnect(group, fileName, cell);
  } catch (const std::exception &ex) {
    ++openErrors;
    reportError(QString("Cannot open file %1: %2").arg(QString::fromStdString(fileName), QString::fromUtf8(ex.what())));
    return false;
  }
  showFileAdded();
  return true;
}

void MainWindow::openFileDialog() {
  QStringList files = QFileDialog::getOpenFileNames(nullptr, "Add Glimra Files", ".", "Glimra files (*.glmrx)");
  for (const QString &file : files)
    openFile(file.toStdString());
  viewer3D->viewAll();
}

void MainWindow::newFileDialog() {
  QFileDialog dialog(nullptr, "New Glimra File", ".", "Glimra files (*.glmrx)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("glmrx");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  newFile(dialog.selectedFiles().first().toStdString());
}

void MainWindow::newFile(const std::string &fileName) {
  // The name comes from the user: escaped, so that any stem gives a well-formed file.
  const std::string text =
    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n") + "<Group name=\"" +
    xmlEscape(QFileInfo(QString::fromStdString(fileName)).completeBaseName()).toStdString() + "\" xmlns=\"" +
    Plexary::glimraURI + "\"/>\n";
  // Replaced whole, as every file the suite writes: a file the user chose to overwrite stays
  // as it was when the new one cannot be written (a full disk).
  if (const int err = Plexary::Detail::replaceWholeFile(fileName, text.data(), text.size())) {
    QMessageBox::warning(this, "New Glimra File",
                         QString::fromStdString("Writing " + fileName + " failed: " + std::strerror(err) + "."));
    return;
  }
  openFile(fileName);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    QMainWindow::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event) {
  for (const QUrl &url : event->mimeData()->urls()) {
    QString path = url.toLocalFile();
    if (path.endsWith(".glmrx") && QFileInfo(path).isFile())
      openFile(path.toLocal8Bit().toStdString());
  }
  viewer3D->viewAll();
}

void MainWindow::requestHDF5Flush() {
  for (int i = 0; i < objectTree->topLevelItemCount(); ++i)
    if (auto *group = dynamic_cast<Group *>(objectTree->topLevelItem(i)))
      group->requestFlush();
}

std::shared_ptr<Glimra::Body> MainWindow::findReferenceBody() {
  for (const auto &[node, body] : Body::bodyMap()) {
    auto visualBody = std::dynamic_pointer_cast<Glimra::Body>(body->getVisualObject());
    if (visualBody && visualBody->getRows() != 0)
      return visualBody;
  }
  return {};
}

void MainWindow::updateDeltaTime(int rows) {
  if (deltaTime != 0 || rows < 2)
    return;
  // Runs from the timers' slots: a data file that no longer reads is reported, not thrown.
  try {
    // Rows of equal time (a repeated first row) give no step: take the first two that differ.
    double previous = timeReferenceBody->getRow(0)[0];
    for (int i = 1; i < rows; ++i) {
      double t = timeReferenceBody->getRow(i)[0];
      double dt = t - previous;
      if (std::isfinite(dt) && dt > 0) {
        deltaTime = dt;
        return;
      }
      previous = t;
    }
  } catch (const std::exception &ex) {
    ++dataErrors;
    reportError(QString("Cannot read the time step of %1: %2")
                  .arg(QString::fromStdString(timeReferenceBody->getFullName()), QString::fromUtf8(ex.what())));
  }
}

int MainWindow::flushAndCountRows() {
  requestHDF5Flush();
  if (!timeReferenceBody)
    timeReferenceBody = findReferenceBody();
  if (!timeReferenceBody)
    return -1;
  int rows = timeReferenceBody->getRows();
  updateDeltaTime(rows);
  return rows;
}

void MainWindow::hdf5RefreshSlot() {
  int rows = flushAndCountRows();
  if (rows < 0)
    return;
  int last = rows - 1;
  if (last == frameSlider->getTotalMaximum())
    return;
  frameSlider->setTotalRange(frameSlider->getTotalMinimum(), last);
  if (frameSlider->getCurrentMaximum() >= rows)
    frameSlider->setCurrentRange(frameSlider->getCurrentMinimum(), last);
  if (int(frameField->getValue()) >= rows)
    frameField->setValue(std::max(last, 0));
  restartPlay();
}

void MainWindow::updateBackgroundNeeded() {
  backgroundNeeded = true;
  SoType background = SoType::fromName("SoVRMLBackground2");
  if (background == SoType::badType())
    return;
  SoSearchAction search;
  search.setType(background, true);
  search.setInterest(SoSearchAction::FIRST);
  search.apply(sceneRoot);
  if (search.getPath())
    backgroundNeeded = false;
}

void MainWindow::closeEvent(QCloseEvent *event) {
  appSettings->set(AppSettings::mainwindow_geometry, saveGeometry());
  if (!skipWindowState)
    appSettings->set(AppSettings::mainwindow_state, saveState(0));
  if (dialogStereo)
    dialogStereo->close();
  QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent *event) {
  QByteArray geometry = appSettings->get<QByteArray>(AppSettings::mainwindow_geometry);
  if (!geometry.isEmpty())
    restoreGeometry(geometry);
  if (!skipWindowState)
    restoreState(appSettings->get<QByteArray>(AppSettings::mainwindow_state), 0);
  QMainWindow::showEvent(event);
}

}
