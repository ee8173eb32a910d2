// What the window does when another program changed a file of the open project on disk: it
// asks once per change, when the window comes back to the user or before a preview runs the
// stale copy.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/document_form.h"
#include "editor/core/file_item_data.h"
#include "editor/mainwindow/safe_write.h"
#include <set>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

using namespace xercesc;

namespace JorvakGUI {

bool MainWindow::changedOnDisk(const QString &path) const {
  const auto known = diskStamps.find(stampKey(path));
  if (known == diskStamps.end())
    return false;
  const DiskStamp now = diskStamp(path);
  return now.size >= 0 && !(now == known->second);
}

QStringList MainWindow::diskChangesToOffer() const {
  // A reload builds every item anew: not under an open dialog or an evaluation that reads them.
  if (autoExit || askingOfDiskChanges || !doc || isEvaluating() || getOpenEditor() || QApplication::activeModalWidget())
    return {};
  QStringList files;
  if (!projectFile.isEmpty())
    files << getProjectFilePath();
  for (FileItemData *f : getFiles())
    files << f->getFileInfo().absoluteFilePath();
  QStringList changed;
  for (const QString &file : files) {
    const QString key = stampKey(file);
    // A file a restore could not vouch for was said then; its save still asks.
    if (!changedOnDisk(file) || diskStamps.at(key).size < 0)
      continue;
    const auto offered = offeredDiskChanges.find(key);
    if (offered != offeredDiskChanges.end() && offered->second == diskStamp(file))
      continue;
    changed << QFileInfo(file).absoluteFilePath();
  }
  changed.removeDuplicates();
  return changed;
}

bool MainWindow::offerDiskChanges() {
  const QStringList changed = diskChangesToOffer();
  if (changed.isEmpty())
    return false;
  askingOfDiskChanges = true;
  struct Asked {
      bool &asking;
      ~Asked() { asking = false; }
  } asked{askingOfDiskChanges};
  QStringList reload;
  for (const QString &file : changed) {
    offeredDiskChanges[stampKey(file)] = diskStamp(file);
    FileItemData *item = nullptr;
    for (FileItemData *f : getFiles())
      if (stampKey(f->getFileInfo().absoluteFilePath()) == stampKey(file))
        item = f;
    DOMDocument *document = item ? item->getXMLDocument() : doc;
    const bool edited = item ? item->getModified() : isWindowModified();
    QString text = file + " has been changed on disk since it was read (by another program or another editor).";
    if (edited)
      text += "\nThe window's edits of this file are lost if it is reloaded.";
    bool otherEdits = item && isWindowModified();
    for (FileItemData *f : getFiles())
      otherEdits = otherEdits || (f != item && f->getModified());
    if (otherEdits)
      text += "\nThe window's edits of the other files are kept.";
    QMessageBox box(QMessageBox::Warning, "File changed on disk", text, QMessageBox::NoButton, this);
    QPushButton *reloadButton = box.addButton("Reload from disk", QMessageBox::AcceptRole);
    QPushButton *keepButton = box.addButton("Keep the window's version", QMessageBox::RejectRole);
    QPushButton *saveAsButton = box.addButton("Save the window's version as...", QMessageBox::ActionRole);
    // Return takes the default: it never drops an edit of the window; a file without one
    // loses nothing by the reload.
    box.setDefaultButton(edited ? keepButton : reloadButton);
    box.setEscapeButton(keepButton);
    for (;;) {
      box.exec();
      if (box.clickedButton() == reloadButton) {
        reload << file;
        break;
      }
      if (box.clickedButton() == saveAsButton) {
        const QString copy = QFileDialog::getSaveFileName(this, "Save the window's version as", file, QString(), nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (copy.isEmpty() || !saveCopyAs(document, copy))
          continue;
        reload << file;
        break;
      }
      // The window's version stands: a save writes it over the other change without asking.
      rememberOnDisk(file);
      if (item)
        item->setModified(true);
      else
        setWindowModified(true);
      statusBar()->showMessage("Kept the window's version of " + file + ": a save writes it over the change on disk.");
      break;
    }
  }
  return !reload.isEmpty() && reloadFromDisk(reload);
}

bool MainWindow::saveCopyAs(DOMDocument *document, const QString &file) {
  const QString absolute = QFileInfo(file).absoluteFilePath();
  QString refusal = openFileRefusal(absolute);
  if (refusal.isEmpty() && stampKey(absolute) == stampKey(getProjectFilePath()))
    refusal = absolute + " is the project's own file: choose another name for the copy.";
  if (!refusal.isEmpty()) {
    reportError(refusal);
    return false;
  }
  try {
    writeTextSafely(documentText(document), QFile::encodeName(absolute).toStdString());
  } catch (const std::exception &e) {
    reportError("The window's version cannot be saved as " + absolute + ": " + QString::fromStdString(e.what()));
    return false;
  }
  statusBar()->showMessage("Saved the window's version as " + absolute + ".");
  return true;
}

bool MainWindow::reloadFromDisk(const QStringList &files) {
  std::set<QString> reloaded;
  for (const QString &file : files)
    reloaded.insert(stampKey(file));
  const bool projectReloaded = reloaded.count(stampKey(getProjectFilePath())) != 0;
  const bool projectModified = isWindowModified();
  const std::map<QString, QByteArray> savedBefore = savedTexts;
  std::set<QString> reloadedUris;
  // The documents that stay are read back from the window's own texts, as a restore reads its
  // recovery copies.
  std::vector<QString> copies;
  struct Cleanup {
      MainWindow &w;
      std::vector<QString> &copies;
      ~Cleanup() {
        for (const QString &copy : copies)
          QFile::remove(copy);
        w.recoverySource.clear();
        w.restoring.clear();
        w.restoredCopies.clear();
      }
  } cleanup{*this, copies};
  try {
    const auto copyOf = [&](DOMDocument *document) {
      const QString copy =
        QString::fromStdString((uniqueTempDir / ("reloading-" + std::to_string(copies.size()) + ".xml")).string());
      copies.push_back(copy);
      writeTextSafely(documentText(document), QFile::encodeName(copy).toStdString());
      return copy;
    };
    for (FileItemData *f : getFiles()) {
      const QString path = f->getFileInfo().absoluteFilePath();
      if (reloaded.count(stampKey(path)))
        reloadedUris.insert(uriOf(f->getXMLDocument()));
      else if (f->getModified())
        restoring[QDir::cleanPath(path)] = copyOf(f->getXMLDocument());
    }
    if (projectReloaded)
      reloadedUris.insert(uriOf(doc));
    else
      recoverySource = copyOf(doc);
  } catch (const std::exception &e) {
    reportError("The changed files cannot be read again: " + QString::fromStdString(e.what()));
    return false;
  }
  if (!loadProject(getProjectFilePath(), !projectFile.isEmpty()))
    return false;
  // What the kept documents were saved as is still their files' text.
  for (const auto &[uri, text] : savedBefore)
    if (!reloadedUris.count(uri))
      savedTexts[uri] = text;
  setWindowModified(projectModified && !projectReloaded);
  updateWindowTitle();
  statusBar()->showMessage("Read again from disk: " + files.join(", ") +
                           (hasUnsavedChanges() ? "; the window's edits of the other files are kept." : "."));
  return true;
}

}
