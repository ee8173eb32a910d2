// Result export: the files of the last run copied byte for byte to where the user says, and
// into the configured directory after each full run when the settings ask for it.
#include "editor/mainwindow/mainwindow.h"
#include "editor/mainwindow/safe_write.h"
#include "editor/core/project.h"
#include "editor/core/settings.h"
#include "editor/trees/element_tree_model.h"
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace JorvakGUI {

// True means copied or nothing to copy: a file the last run did not write is passed over silently.
// False means a failed write, which the user has already been told about, so callers can ignore
// the result and go on with the next file.
bool MainWindow::copyResult(const QString &name, const QString &to) {
  const QString from = QString::fromStdString(uniqueTempDir.string()) + "/" + name;
  if (!QFileInfo::exists(from))
    return true;
  // The whole file or none: a place that is read-only or full keeps the file it had.
  const QString reason = QString::fromStdString(copyFileSafely(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString()));
  if (reason.isEmpty()) {
    // mayRemoveUnexportedResults reads this flag again after its own export, so it is cleared on a
    // real copy and not for a file that was passed over.
    resultsUnexported = false;
    return true;
  }
  const QString message =
    "Export failed: cannot write " + to + ": " + reason + (QFileInfo::exists(to) ? "; the previous file is kept." : ".");
  echoMessage("ERROR", message);
  reportError(message);
  return false;
}

// canonicalPath resolves links but is empty when the project file does not exist. Callers that
// append "/name" ask for the absolute form, since an empty directory would turn "/statevector.asc"
// into a path at the root.
QString MainWindow::projectDirectory(bool canonical) const {
  const QFileInfo info(getProjectFilePath());
  return canonical ? info.canonicalPath() : info.absolutePath();
}

// True lets the caller go on and remove the results. With autoExit nothing is asked, because a
// modal question would hold up a run that has to end by itself.
bool MainWindow::mayRemoveUnexportedResults(const QString &how) {
  if (!resultsUnexported || autoExit)
    return true;
  const auto answer = QMessageBox::question(
    this, "Export results",
    "The results of the last full run were never exported. They are in " + QString::fromStdString(uniqueTempDir.string()) +
      ", " + how + ".\nExport them now?",
    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes)
    saveDataAs();
  // Yes alone is not enough: if the directory dialog is cancelled or no file could be copied, the
  // flag is still set and the results stay. Cancel also gives false.
  return answer == QMessageBox::No || (answer == QMessageBox::Yes && !resultsUnexported);
}

bool MainWindow::askOverwriteDirectory(const QString &directory) {
  // Hidden and system entries count as content, so a directory holding just ".git" still brings up
  // the question.
  if (QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
    return true;
  return QMessageBox::warning(this, "Application", "Directory not empty. Overwrite existing files?",
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// The system name of the run is replaced by a fixed one, so a system "TS" gives TS.jvkh5 in the
// run directory and JVK.jvkh5 in the target. Each copy stands alone: a failed one does not stop
// those after it.
void MainWindow::saveDataTo(const QString &dir, bool autoExport) {
  const QString system = getRunSystemName();
  const bool stateVector = Settings::boolValue(Settings::saveStateVector);
  copyResult(system + ".jvkh5", dir + "/JVK.jvkh5");
  copyResult(system + ".glmrx", dir + "/JVK.glmrx");
  copyResult(system + ".glmrh5", dir + "/JVK.glmrh5");
  // Just the target's name depends on autoExport; the bytes are the same.
  copyResult("linear_system_analysis.h5", dir + (autoExport ? "/eigenanalysis.mat" : "/linear_system_analysis.h5"));
  copyResult("inputtable.asc", dir + "/inputtable.asc");
  copyResult("outputtable.asc", dir + "/outputtable.asc");
  if (stateVector)
    copyResult("statevector.asc", dir + "/statevector.asc");
  copyResult("statetable.asc", dir + "/statetable.asc");
}

void MainWindow::saveDataAs() {
  const QString dir = QFileDialog::getExistingDirectory(this, "Export simulation data", projectDirectory(true));
  if (dir.isEmpty() || !askOverwriteDirectory(dir))
    return;
  saveDataTo(dir, false);
}

void MainWindow::saveJorvakH5DataAs() {
  // The first row of the element tree gives the proposed name, while the source is found by
  // getRunSystemName, so the two may differ.
  const QString name = elementModel->getItem(elementModel->index(0, 0))->getItemData()->getName();
  // This dialog asks by itself before an existing file is chosen, so no further question is needed
  // here.
  const QString file = QFileDialog::getSaveFileName(this, "Export Jorvak H5 file", projectDirectory(false) + "/" + name + ".jvkh5",
                                                    "H5 files (*.jvkh5)");
  if (!file.isEmpty())
    copyResult(getRunSystemName() + ".jvkh5", file);
}

void MainWindow::saveGlimraDataAs() {
  const QString dir = QFileDialog::getExistingDirectory(this, "Export Glimra data", projectDirectory(true));
  if (dir.isEmpty() || !askOverwriteDirectory(dir))
    return;
  copyResult(getRunSystemName() + ".glmrx", dir + "/JVK.glmrx");
  copyResult(getRunSystemName() + ".glmrh5", dir + "/JVK.glmrh5");
}

void MainWindow::saveStateVectorAs() {
  const QString file = QFileDialog::getSaveFileName(this, "Export state vector", projectDirectory(false) + "/statevector.asc",
                                                    "ASCII files (*.asc)");
  if (!file.isEmpty())
    copyResult("statevector.asc", file);
}

void MainWindow::saveStateTableAs() {
  const QString file = QFileDialog::getSaveFileName(this, "Export state table", projectDirectory(false) + "/statetable.asc",
                                                    "ASCII files (*.asc)");
  if (!file.isEmpty())
    copyResult("statetable.asc", file);
}

void MainWindow::saveLinearSystemAnalysisAs() {
  const QString dir = QFileDialog::getExistingDirectory(this, "Export linear system analysis", projectDirectory(true));
  // A cancelled dialog returns an empty path and must end here, or the targets below would lie in
  // the root directory.
  if (dir.isEmpty() || !askOverwriteDirectory(dir))
    return;
  copyResult("linear_system_analysis.h5", dir + "/linear_system_analysis.h5");
  copyResult("inputtable.asc", dir + "/inputtable.asc");
  copyResult("outputtable.asc", dir + "/outputtable.asc");
}

}
