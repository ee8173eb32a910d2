// The autosave is recovery: the project and every modified referenced file are written beside
// their files (so that relative references resolve) under names of their own, kept when the
// editor ends by a signal or dies, removed after a save or a clean close, and offered at the
// next start on the project.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/document_form.h"
#include "editor/core/file_item_data.h"
#include "editor/core/settings.h"
#include "editor/mainwindow/file_references.h"
#include "editor/mainwindow/safe_write.h"
#include <iostream>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

const QString recoverySuffix = ".autosave";

// A reference's value with its file name made the recovery copy's (same folder).
QString recoveryReference(const QString &value) {
  const int slash = value.lastIndexOf('/');
  return value.left(slash + 1) + "." + value.mid(slash + 1) + recoverySuffix;
}

// The value a recovery copy's reference had (nothing when it names no recovery copy).
std::optional<QString> originalReference(const QString &value) {
  const int slash = value.lastIndexOf('/');
  const QString name = value.mid(slash + 1);
  if (!name.startsWith('.') || !name.endsWith(recoverySuffix) || name.size() <= recoverySuffix.size() + 1)
    return std::nullopt;
  return value.left(slash + 1) + name.mid(1, name.size() - 1 - recoverySuffix.size());
}

// The folder a document's references are relative to.
QDir referenceBase(const DOMDocument *document) {
  const QString file = documentFile(document);
  const QString canonical = file.isEmpty() ? QString() : QFileInfo(file).canonicalPath();
  return QDir(canonical.isEmpty() ? (file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath()) : canonical);
}

QString cleanAbsolute(const QDir &base, const QString &value) { return QDir::cleanPath(base.absoluteFilePath(value)); }

// A recovery file holds the user's edits: written only as this user's own file (never through
// a link another user put in a shared folder), readable by nobody else.
void writePrivately(const std::string &text, const QString &target) {
  const QByteArray path = QFile::encodeName(target);
  struct stat st;
  if (lstat(path.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != getuid()))
    throw std::runtime_error("Unable to write " + target.toStdString() + ": it is not a file of this user");
  writeTextSafely(text, target.toStdString());
  chmod(path.constData(), 0600);
}

}

QString MainWindow::recoveryFile(const QString &file) {
  const QFileInfo info(file);
  return info.absolutePath() + "/." + info.fileName() + recoverySuffix;
}

bool MainWindow::hasUnsavedChanges() const {
  if (isWindowModified())
    return true;
  for (FileItemData *f : getFiles())
    if (f->getModified())
      return true;
  return false;
}

bool MainWindow::writeRecovery() {
  if (!doc)
    return false;
  if (!hasUnsavedChanges()) {
    discardRecovery();
    return true;
  }
  std::set<QString> modifiedFiles;
  std::vector<std::pair<DOMDocument *, QString>> writes;
  for (FileItemData *f : getFiles())
    if (f->getModified()) {
      const QString path = QDir::cleanPath(f->getFileInfo().absoluteFilePath());
      modifiedFiles.insert(path);
      writes.emplace_back(f->getXMLDocument(), recoveryFile(path));
    }
  writes.emplace_back(doc, recoveryFile(getProjectFilePath()));
  std::map<QString, DiskStamp> written;
  try {
    for (const auto &[document, target] : writes) {
      const QDir base = referenceBase(document);
      // The copy refers to the recovery copies of the modified files: it runs as the edits stand.
      struct Restore {
          std::vector<ReplacedReference> replaced;
          ~Restore() { restoreFileReferences(replaced); }
      } restore{rewriteFileReferences(document, [&](const QString &value) -> std::optional<QString> {
        if (!modifiedFiles.count(cleanAbsolute(base, value)))
          return std::nullopt;
        return recoveryReference(value);
      })};
      writePrivately(documentText(document), target);
      written[target] = diskStamp(target);
    }
  } catch (const std::exception &e) {
    reportError("The recovery file cannot be written: " + QString::fromStdString(e.what()));
    return false;
  }
  // The copies of files saved since are no longer needed.
  for (const auto &[path, stamp] : recoveryFiles)
    if (!written.count(path) && diskStamp(path) == stamp)
      QFile::remove(path);
  recoveryFiles = std::move(written);
  return true;
}

void MainWindow::discardRecovery() {
  // A copy written over since (by another editor on the same project) is not this one's.
  for (const auto &[path, stamp] : recoveryFiles)
    if (diskStamp(path) == stamp)
      QFile::remove(path);
  recoveryFiles.clear();
}

void MainWindow::discardRecoveryIfSaved() {
  if (!hasUnsavedChanges())
    discardRecovery();
}

void MainWindow::endBySignal(int) {
  endedBySignal = true;
  // A signal cannot ask: with the autosave on, the edits go into the recovery file now. The
  // model's documents are the evaluation's while one runs.
  if (!evaluating && Settings::boolValue(Settings::autoSave) && hasUnsavedChanges())
    writeRecovery();
  const QString project = recoveryFile(getProjectFilePath());
  if (recoveryFiles.count(project))
    std::cerr << "jorvakgui: the unsaved changes are kept in " << project.toStdString()
              << "; the next start on the project offers to restore them." << std::endl;
}

void MainWindow::offerRecovery() {
  const QString project = getProjectFilePath();
  const QString recovery = recoveryFile(project);
  if (project.isEmpty() || !QFileInfo::exists(recovery))
    return;
  if (autoExit) {
    std::cerr << "jorvakgui: unsaved changes of an earlier session of " << project.toStdString() << " are in "
              << recovery.toStdString() << " (not restored with --autoExit)." << std::endl;
    return;
  }
  QMessageBox box(QMessageBox::Question, "Recovery",
                  "Unsaved changes of an earlier session of " + project + " were kept in " + recovery +
                    ".\nRestore them? (No keeps the file for later.)",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard, this);
  const int answer = box.exec();
  if (answer == QMessageBox::Discard)
    QFile::remove(recovery);
  else if (answer == QMessageBox::Yes)
    restoreRecovery(project, recovery);
}

bool MainWindow::restoreRecovery(const QString &project, const QString &recovery) {
  const DiskStamp recoveryStamp = diskStamp(recovery);
  recoverySource = recovery;
  restoredCopies.clear();
  const bool opened = loadProject(project, QFileInfo::exists(project));
  recoverySource.clear();
  restoring.clear();
  if (!opened)
    return false;
  // Restored, the copies are this editor's: a save or a clean close removes them.
  recoveryFiles[recovery] = recoveryStamp;
  for (const QString &copy : restoredCopies)
    recoveryFiles[copy] = diskStamp(copy);
  restoredCopies.clear();
  setWindowModified(true);
  statusBar()->showMessage("Restored the unsaved changes of " + recovery + ".");
  return true;
}

void MainWindow::referRecoveredFilesToOriginals(DOMDocument *document) {
  const QDir base = referenceBase(document);
  rewriteFileReferences(document, [&](const QString &value) -> std::optional<QString> {
    std::optional<QString> original = originalReference(value);
    if (original)
      restoring[cleanAbsolute(base, *original)] = cleanAbsolute(base, value);
    return original;
  });
}

}
