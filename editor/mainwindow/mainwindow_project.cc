// The project's files: new, open, save, save as, the question before unsaved changes go, and
// the referenced files of the project.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/document_form.h"
#include "editor/core/embed.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/file_item_data.h"
#include "editor/core/project.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/file_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "editor/mainwindow/editor_application.h"
#include "editor/mainwindow/file_references.h"
#include "editor/mainwindow/safe_write.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/out_of_memory.h"
#include <stdexcept>
#include "editor/widgets/small_dialogs.h"
#include <algorithm>
#include <iostream>
#include <new>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTreeView>
#include <QUndoStack>
#include <sys/stat.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

const QString untitled = "Project.jvkx";

// Said as every program of the suite says it; the stage names the file.
QString tooLarge() { return QString::fromStdString(Plexary::outOfMemoryMessage(std::bad_alloc(), "editor")); }

// A message that goes on with another sentence ends with its full stop.
QString sentence(const QString &message) { return message.endsWith('.') ? message : message + "."; }

QString domMessage(const XMLCh *message) {
  return message ? QString::fromUtf16(reinterpret_cast<const char16_t *>(message)) : QString();
}

// The document's text in the form it was read: only what was edited changes. A failure of
// the serializer (a DOMLSException too) is thrown as std::runtime_error.
std::string textToWrite(const DOMDocument *document) {
  try {
    return documentText(document);
  } catch (const DOMException &e) {
    throw std::runtime_error(domMessage(e.getMessage()).toStdString());
  }
}

}

// A file is known by the path it has with its links resolved.
QString MainWindow::stampKey(const QString &path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

MainWindow::DiskStamp MainWindow::diskStamp(const QString &path) {
  DiskStamp stamp;
  // Only a file can hold another change; anything else fails the write with its own reason.
  struct stat st;
  if (stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

bool MainWindow::mayOverwrite(const QString &path) {
  if (!changedOnDisk(path))
    return true;
  return QMessageBox::warning(this, "Save",
                              QFileInfo(path).absoluteFilePath() + " has been changed on disk since it was read (by another program or another "
                                     "editor).\nDo you want to overwrite that change?",
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void MainWindow::setCurrentProjectFile(const QString &fileName) {
  QSettings settings;
  QStringList names = settings.value("mainwindow/recentProjectFileList").toStringList();
  names.removeAll(fileName);
  names.prepend(fileName);
  while (names.size() > 5)
    names.removeLast();
  settings.setValue("mainwindow/recentProjectFileList", names);
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<MainWindow *>(w))
      window->updateRecentProjectFileActions();
}

void MainWindow::updateRecentProjectFileActions() {
  const QStringList names = QSettings().value("mainwindow/recentProjectFileList").toStringList();
  const int n = std::min<int>(names.size(), static_cast<int>(recentProjectFileActs.size()));
  for (int i = 0; i < static_cast<int>(recentProjectFileActs.size()); ++i) {
    QAction *a = recentProjectFileActs[i];
    a->setVisible(i < n);
    if (i < n) {
      a->setText(QDir::current().relativeFilePath(names[i]));
      a->setData(names[i]);
    }
  }
}

void MainWindow::openRecentProjectFile() {
  if (!maybeSave())
    return;
  if (auto *action = qobject_cast<QAction *>(sender()))
    openOfferingRecovery(action->data().toString());
}

void MainWindow::resetForProject() {
  clearUndos();
  setElementClipboard(nullptr, false);
  setParameterClipboard(nullptr, false);
  setWindowModified(false);
  enableResultActions(false);
  // What the last run told (the state's size, its refusals) was of the model that goes.
  stateSize = -1;
  runErrors.clear();
  lastClosedItem = nullptr;
  reopenedFor = {nullptr, QString()};
  halfSavedFiles.clear();
  halfSavedJournals.clear();
  // The user let the changes go (or saved them): their recovery goes too.
  discardRecovery();
}

void MainWindow::newProjectFromTemplate() {
  // The template replaces the open project: its unsaved edits are asked for, as by Open.
  if (!maybeSave())
    return;
  const QDir templates(configPath + "templates");
  QFileInfoList entries;
  if (templates.exists())
    entries = templates.entryInfoList({"*.jvkx"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  QStringList names;
  for (const QFileInfo &e : entries)
    names << e.fileName().section('.', 0, 0);
  NewProjectFromTemplateDialog dialog(names, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const int row = dialog.getSelectedRow();
  if (row < 0 || row >= entries.size())
    return;
  QString file = entries[row].absoluteFilePath();
  if (file.startsWith("//"))
    file.replace('/', '\\');
  if (loadProject(file, false)) {
    doc->setDocumentURI(Plexary::X() % QDir::current().absoluteFilePath(untitled).toStdString());
    rememberSavedText(doc, std::string());
  }
}

void MainWindow::saveProjectAsTemplate() {
  SaveProjectAsTemplateDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString name = dialog.getName();
  if (name.isEmpty())
    return;
  QDir config(configPath);
  if (!config.exists("templates"))
    config.mkdir("templates");
  const QString target = configPath + "templates/" + name + ".jvkx";
  if (QFileInfo::exists(target) &&
      QMessageBox::question(this, "Question",
                            "A template name " + name + " already exits. Do you want to overwrite it?",
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  saveProject(QFileInfo(target).absoluteFilePath(), false);
}

void MainWindow::manageTemplates() {
  const QString dir = configPath + "templates";
  if (QDir(dir).exists())
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
  else
    QMessageBox::information(this, "Manage project templates", "A project template does not exist yet.");
}

void MainWindow::autoSaveProject() {
  // Not while an evaluation holds the window (the first project may not even be there yet).
  if (evaluating || !doc)
    return;
  writeRecovery();
}

void MainWindow::setProjectFile(const QString &fileName) {
  projectFile = fileName;
  // Save stays enabled without a file of the project's own: it saves as.
  updateWindowTitle();
}

void MainWindow::updateWindowTitle() {
  // The window's own mark is the project's; an edited referenced file needs saving too. One
  // star either way.
  const std::vector<FileItemData *> &files = getFiles();
  const bool filesModified =
    !isWindowModified() && std::any_of(files.begin(), files.end(), [](const FileItemData *f) { return f->getModified(); });
  setWindowTitle((projectFile.isEmpty() ? untitled : projectFile) + (halfSavedFiles.isEmpty() ? "" : " [half saved]") +
                 (filesModified ? "*[*]" : "[*]"));
}

void MainWindow::emptyTrees() {
  // The rows go before the items they show.
  parameterModel->removeRows(0, parameterModel->rowCount());
  elementModel->removeRows(0, elementModel->rowCount());
  setElementClipboard(nullptr, false);
  setParameterClipboard(nullptr, false);
  // Items leave their files' reference lists as they go; the last reference removes the file.
  delete project;
  project = nullptr;
  while (!getFiles().empty())
    removeFile(getFiles().back());
  ownContext().ids.clear();
}

void MainWindow::showProject() {
  evaluator.reset(); // the next evaluation makes one of this project's kind
  if (project)
    elementModel->createProjectItem(project);
  if (project)
    elementView->selectionModel()->setCurrentIndex(project->getModelIndex(), QItemSelectionModel::ClearAndSelect);
  viewAllOnReload = true;
  refresh();
}

void MainWindow::newProject() {
  if (!maybeSave())
    return;
  resetForProject();
  setProjectFile(QString());
  emptyTrees();
  DOMDocument *previous = doc;
  doc = impl->createDocument();
  doc->setDocumentURI(Plexary::X() % QDir::current().absoluteFilePath(untitled).toStdString());
  // No file holds it: a file of that name read earlier is not its saved state.
  rememberSavedText(doc, std::string());
  project = new Project;
  project->createXMLElement(doc);
  // Written as every other file the editor saves: one element a line, indented.
  layOutNewDocument(doc);
  releaseDocument(previous);
  showProject();
}

void MainWindow::noteSettlement(const QString &message) {
  echoMessage("WARN", message);
  statusBar()->showMessage(message);
  std::cerr << "jorvakgui: " << message.toStdString() << std::endl;
}

QStringList MainWindow::noteSettledSaves(const QString &file) {
  QStringList said;
  std::vector<JorvakFileReplacement::Unsettled> unsettled;
  for (const std::string &sentence : settleInterruptedSaves(QFile::encodeName(file).toStdString(), &unsettled)) {
    const QString message = QFile::decodeName(QByteArray::fromStdString(sentence));
    // Each file of a publication leads to its journal: said once while an opening or a save lasts.
    if (said.contains(message) || settledSaves.contains(message))
      continue;
    said << message;
    if (settlementsSaid.contains(message))
      continue;
    if (settlementScopes > 0)
      settlementsSaid << message;
    noteSettlement(message);
  }
  settledSaves << said;
  for (JorvakFileReplacement::Unsettled &u : unsettled)
    if (std::none_of(halfSaved.begin(), halfSaved.end(), [&](const auto &known) { return known.journal == u.journal; }))
      halfSaved.push_back(std::move(u));
  return said;
}

namespace {

QString decoded(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Each file of the publications left half done, what it holds and where its versions lie.
QString halfSavedVersions(const std::vector<JorvakFileReplacement::Unsettled> &halfSaved) {
  QString text;
  for (const JorvakFileReplacement::Unsettled &u : halfSaved) {
    text += "\n\nSaved together (the save's journal " + decoded(u.journal) + "):";
    for (const JorvakFileReplacement::FileVersions &f : u.files) {
      text += "\n- " + decoded(f.file);
      if (f.holds.empty()) {
        text += " (its versions cannot be told: " + decoded(u.said) + ")";
        continue;
      }
      text += " holds " + decoded(f.holds) + "; the save's version: " +
              (f.newVersion.empty() ? QString("lies nowhere") : decoded(f.newVersion)) + "; its version from before: " +
              (!f.hadVersionBefore        ? QString("none (the save made the file)")
               : f.versionBefore.empty() ? QString("lies nowhere")
                                         : decoded(f.versionBefore));
      // A choice of versions gives the file another one: what it holds now is moved, never lost.
      if (!f.movedTo.empty() && (u.mayComplete || u.mayUndo))
        text += "; opening the versions " +
                QString(u.mayComplete && u.mayUndo ? "of that save or from before it"
                        : u.mayComplete            ? "of that save"
                                                   : "from before it") +
                " moves this file to " + decoded(f.movedTo);
    }
  }
  return text;
}

}

MainWindow::HalfSavedChoice MainWindow::askHowToOpenHalfSaved(const QString &fileName, QString &refusal) {
  const QString what = "The files of " + QFileInfo(fileName).absoluteFilePath() +
                       " are not all of one version: a save of them together ended part way." +
                       halfSavedVersions(halfSaved);
  refusal = "The project is not opened. " + what;
  if (autoExit) {
    // Nobody is there to choose: the project is not read as if whole.
    refusal += "\nOpen it in the editor to choose the versions to open.";
    return HalfSavedChoice::cancel;
  }
  bool mayComplete = true, mayUndo = true;
  QStringList said;
  for (const JorvakFileReplacement::Unsettled &u : halfSaved) {
    mayComplete = mayComplete && u.mayComplete;
    mayUndo = mayUndo && u.mayUndo;
    said << decoded(u.said);
  }
  QMessageBox box(QMessageBox::Warning, "Project saved part way", what + "\n\nWhich versions should be opened?",
                  QMessageBox::NoButton, this);
  box.setDetailedText(said.join("\n\n"));
  // Only the settlements that the files allow: each file's chosen version must lie somewhere.
  QPushButton *ofThatSave = mayComplete ? box.addButton("Open the versions of that save", QMessageBox::AcceptRole) : nullptr;
  QPushButton *fromBefore = mayUndo ? box.addButton("Open the versions from before it", QMessageBox::AcceptRole) : nullptr;
  QPushButton *asTheyAre = box.addButton("Open them as they are, marked half saved", QMessageBox::AcceptRole);
  QPushButton *cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  const QAbstractButton *clicked = box.clickedButton();
  if (clicked && clicked == ofThatSave)
    return HalfSavedChoice::versionsOfThatSave;
  if (clicked && clicked == fromBefore)
    return HalfSavedChoice::versionsFromBefore;
  return clicked == asTheyAre ? HalfSavedChoice::asTheyAre : HalfSavedChoice::cancel;
}

QString MainWindow::missingProjectText(const QString &file) {
  // A save that ended part way may have left the text under a name of its own beside it.
  const QFileInfo info(file);
  const QString base = "." + info.fileName().left(200);
  QStringList left;
  for (const QFileInfo &e : info.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (e.fileName().startsWith(base + ".part") || e.fileName().startsWith(base + ".kept"))
      left << e.absoluteFilePath();
  QString text = "Project file does not exist: " + info.absoluteFilePath() + ".";
  if (!left.isEmpty())
    text += " A save of it that ended part way left texts of it in " + left.join(", ") + ": check one and rename it to " +
            info.fileName() + " to open it.";
  return text;
}

bool MainWindow::loadProject(const QString &fileName, bool updateRecent) {
  const QString source = recoverySource.isEmpty() ? fileName : recoverySource;
  struct Doing {
      const MainWindow &w;
      // A failed opening leaves the window on no file: what it did last stays said.
      ~Doing() {
        if (!w.getProjectFilePath().isEmpty())
          EditorApplication::setDoing("working on " + QFileInfo(w.getProjectFilePath()).absoluteFilePath());
      }
  } doing{*this};
  EditorApplication::setDoing("opening " + QFileInfo(fileName).absoluteFilePath());
  // Read as one save left them: what a save killed part way left is settled first (here and,
  // as they are read, beside the referenced files), and said again after the preview began.
  const SettlementsSaidOnce once(*this);
  halfSaved.clear();
  noteSettledSaves(fileName);
  struct Said {
      QStringList &notes;
      std::vector<JorvakFileReplacement::Unsettled> &halfSaved;
      ~Said() {
        notes.clear();
        halfSaved.clear();
      }
  } said{settledSaves, halfSaved};
  if (!QFileInfo::exists(source)) {
    const QString missing = missingProjectText(source);
    if (autoExit)
      reportError(missing);
    else
      QMessageBox::warning(this, "Project load", missing);
    return false;
  }
  // Everything is parsed and built before the open project changes: a failure leaves it.
  const DiskStamp read = diskStamp(fileName);
  DOMDocument *loaded = plainParser.parseFile(source.toStdString());
  if (!loaded) {
    reportError("Unable load or parse XML file: " + source + ": " + QString::fromStdString(plainParser.lastError()));
    return false;
  }
  // Another project ends a hold of the open one's evaluation (a restore sets its own first);
  // a failure leaves the open project as it was, its hold too.
  struct Hold {
      bool held, byStop;
      int since;
      const DOMDocument *document;
  } const holdBefore{evaluationHeld, heldByStop, heldSinceSnapshot, heldDocument};
  if (recoverySource.isEmpty())
    evaluationHeld = heldByStop = false;
  if (!recoverySource.isEmpty()) {
    // The recovery is the project's file: it is saved as that file and refers to the files.
    loaded->setDocumentURI(Plexary::X() % QFileInfo(fileName).absoluteFilePath().toStdString());
    referRecoveredFilesToOriginals(loaded);
  }
  // The new project's items fill a context of their own: the open project's files and IDs
  // are not touched while it is built.
  auto fresh = std::make_unique<ProjectContext>();
  // The files it reads are stamped anew; a failure must not vouch for what the open project
  // read earlier.
  std::map<QString, DiskStamp> stampsBefore = diskStamps;
  Project *loadedProject = nullptr;
  QString failure;
  HalfSavedChoice choice = HalfSavedChoice::asTheyAre;
  {
    const BuildingInto into(*this, *fresh);
    loadingDoc = loaded;
    try {
      loadedProject = Embed<Project>::create(loaded->getDocumentElement(), nullptr);
      if (!loadedProject)
        throw std::runtime_error("The project of " + fileName.toStdString() + " cannot be built (a file it embeds is missing).");
      loadingProject = loadedProject;
      loadedProject->create();
    } catch (const std::bad_alloc &) {
      failure = tooLarge();
    } catch (const std::exception &e) {
      // The model's own errors say where they are.
      failure = QString::fromStdString(e.what());
    } catch (...) {
      // One of the XML library (its own out of memory among them) names no file by itself.
      bool outOfMemory = false;
      const QString text = currentFailure(&outOfMemory);
      failure = outOfMemory ? tooLarge() : "The project file " + fileName + " cannot be opened: " + text + ".";
    }
    loadingDoc = nullptr;
    loadingProject = nullptr;
    // A project whose files a save left half done is never read as if whole: its user chooses
    // which versions (settled by the library, then read again), or to see them as they are.
    QString refusal;
    if (failure.isEmpty() && !halfSaved.empty())
      choice = askHowToOpenHalfSaved(fileName, refusal);
    if (choice != HalfSavedChoice::asTheyAre)
      failure = choice == HalfSavedChoice::cancel ? refusal : "read again";
    // What was built leaves the context it filled.
    if (!failure.isEmpty())
      delete loadedProject;
  }
  // Not opened: the open project stays as it was, its hold too; the warnings of the files the
  // project would have needed are returned.
  const auto dropBuilt = [&] {
    evaluationHeld = holdBefore.held;
    heldByStop = holdBefore.byStop;
    heldSinceSnapshot = holdBefore.since;
    heldDocument = holdBefore.document;
    for (FileItemData *f : fresh->files)
      releaseDocument(f->getXMLDocument());
    fresh.reset();
    diskStamps.swap(stampsBefore);
    plainParser.releaseDocument(loaded);
    return EmbedWarnings::take();
  };
  if (choice == HalfSavedChoice::versionsOfThatSave || choice == HalfSavedChoice::versionsFromBefore) {
    dropBuilt();
    const std::vector<JorvakFileReplacement::Unsettled> chosen = std::move(halfSaved);
    halfSaved.clear();
    // What the look said was of the state before the choice: the opening after it says its own.
    settledSaves.clear();
    for (const JorvakFileReplacement::Unsettled &u : chosen)
      for (const std::string &warning :
           JorvakFileReplacement::settleAsChosen(u.journal, choice == HalfSavedChoice::versionsOfThatSave
                                                                ? JorvakFileReplacement::Chosen::versionsOfThatSave
                                                                : JorvakFileReplacement::Chosen::versionsFromBefore)
             .warnings)
        if (const QString message = decoded(warning); !settlementsSaid.contains(message)) {
          settlementsSaid << message;
          noteSettlement(message);
        }
    // What the settlements did is noted beside the files: the opening says it.
    return loadProject(fileName, updateRecent);
  }
  if (choice == HalfSavedChoice::cancel && !autoExit) {
    // The user's own choice: nothing failed.
    dropBuilt();
    statusBar()->showMessage("Not opened: " + fileName + " (a save of its files ended part way).");
    return false;
  }
  if (!failure.isEmpty()) {
    // The project was not opened: no box about the files it would have needed, but the
    // failure names them.
    for (const QString &warning : dropBuilt())
      failure += "\n" + warning;
    echoMessage("ERROR", failure);
    reportError(failure);
    return false;
  }

  rememberOnDisk(fileName, read);
  resetForProject();
  if (updateRecent) {
    setProjectFile(QDir::current().relativeFilePath(fileName));
    setCurrentProjectFile(fileName);
  } else
    setProjectFile(QString());
  // The previous project goes with its own context; the window takes the new one whole.
  emptyTrees();
  replaceContext(std::move(fresh));
  for (FileItemData *f : getFiles())
    fileModel->createFileItem(f);
  releaseDocument(doc);
  doc = loaded;
  project = loadedProject;
  // Read from its file (not from a recovery): the text that undo and redo may come back to.
  if (recoverySource.isEmpty())
    rememberSavedText(doc);
  else
    rememberSavedText(doc, std::string());
  // Stopped while its items were built, the model stays unevaluated until it is changed or
  // the user asks: its preview says so.
  if (evaluationHeld && heldByStop) {
    heldSinceSnapshot = snapshotsTaken;
    heldDocument = doc;
  }
  showProject();
  for (const QString &message : settledSaves) {
    echoMessage("WARN", message);
    statusBar()->showMessage(message);
  }
  if (!halfSaved.empty())
    markHalfSaved();
  return true;
}

void MainWindow::markHalfSaved() {
  for (const JorvakFileReplacement::Unsettled &u : halfSaved) {
    halfSavedJournals.push_back(u.journal);
    for (const JorvakFileReplacement::FileVersions &f : u.files)
      halfSavedFiles << stampKey(decoded(f.file));
  }
  halfSavedFiles.removeDuplicates();
  // Each of them is written again by the next save, all as one version.
  if (halfSavedFiles.contains(stampKey(getProjectFilePath())))
    setWindowModified(true);
  for (FileItemData *f : getFiles())
    if (halfSavedFiles.contains(stampKey(f->getFileInfo().absoluteFilePath())))
      f->setModified(true);
  const QString message = "Opened as they are on disk, not as one save: " + halfSavedFiles.join(", ") +
                          ". A save of the project writes them all as one version.";
  echoMessage("WARN", message);
  statusBar()->showMessage(message);
  updateWindowTitle();
}

void MainWindow::loadProject() {
  if (!maybeSave())
    return;
  const QString file = QFileDialog::getOpenFileName(this, "Open Jorvak file", QFileInfo(getProjectFilePath()).absolutePath(),
                                                    "Jorvak files (*.jvkx);;XML files (*.xml);;All files (*.*)");
  // A name beginning with "//" is a path like any other here: it is kept as it is.
  if (!file.isEmpty())
    openOfferingRecovery(file);
}

void MainWindow::writeDocument(DOMDocument *document, const QString &fileName) {
  // One file of its own (an export, the settings): not one of the project's.
  writeTextSafely(textToWrite(document), fileName.toStdString());
}

bool MainWindow::saveProject(const QString &fileName, bool clearModified, const std::vector<int> &withFiles) {
  const QString target = fileName.isEmpty() ? projectFile : fileName;
  if (target.isEmpty()) {
    const QString chosen = askProjectFileName();
    return !chosen.isEmpty() && saveProjectAs(chosen, withFiles);
  }
  return writeTogether(target, withFiles, clearModified);
}

bool MainWindow::writeTogether(const QString &projectTarget, const std::vector<int> &fileIndices, bool clearModified) {
  // The project and its referenced files hold one model: they are written together, or none
  // of them is.
  struct Part {
      QString path;
      DOMDocument *document;
      FileItemData *file;
  };
  std::vector<Part> parts;
  if (!projectTarget.isEmpty())
    parts.push_back({QFileInfo(projectTarget).absoluteFilePath(), doc, nullptr});
  for (int i : fileIndices) {
    FileItemData *file = getFiles().at(i);
    parts.push_back({file->getFileInfo().absoluteFilePath(), file->getXMLDocument(), file});
  }
  // A failure writes none of them: with several files, each is named (one alone is said by
  // its failure).
  const auto kept = [&parts]() {
    if (parts.size() < 2)
      return QString();
    QStringList names;
    for (const Part &p : parts)
      names << p.path;
    return " None of the files was written; kept as they were: " + names.join(", ") + ".";
  };
  // What a save killed part way left beside these files is settled (and said) first: a file
  // it put back is a change on disk that the overwrite asks about.
  const SettlementsSaidOnce once(*this);
  QStringList said;
  for (const Part &p : parts)
    said << noteSettledSaves(p.path);
  settledSaves.clear();
  halfSaved.clear();
  for (const Part &p : parts)
    if (!mayOverwrite(p.path)) {
      statusBar()->showMessage("Not saved: " + p.path + " has been changed on disk." + kept());
      return false;
    }
  FilesWrittenTogether together;
  std::vector<std::string> texts;
  try {
    for (const Part &p : parts) {
      texts.push_back(textToWrite(p.document));
      together.prepare(texts.back(), p.path.toStdString());
    }
  } catch (const std::exception &e) {
    reportError(sentence(QString::fromStdString(e.what())) + kept());
    return false;
  } catch (...) {
    reportError("Unknown exception." + kept());
    return false;
  }
  // A journal that a settlement of the save left alone is said once, whichever found it.
  for (const std::string &warning : together.settlementWarnings())
    if (const QString message = QFile::decodeName(QByteArray::fromStdString(warning));
        !said.contains(message) && !settlementsSaid.contains(message)) {
      said << message;
      noteSettlement(message);
    }
  std::string failure;
  if (!together.commit(failure)) {
    reportError(sentence(QString::fromStdString(failure)) + kept());
    updateWindowTitle();
    return false;
  }
  if (!together.copiesNotice().empty())
    noteSettlement(QFile::decodeName(QByteArray::fromStdString(together.copiesNotice())));
  // A template is a copy: the project's saved text is that of its own file.
  const bool ownFile = projectTarget.isEmpty() || parts[0].path == QFileInfo(getProjectFilePath()).absoluteFilePath();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part &p = parts[i];
    rememberOnDisk(p.path);
    if (p.file || ownFile)
      rememberSavedText(p.document, texts[i]);
    if (p.file)
      p.file->setModified(false);
    else if (clearModified) {
      setWindowModified(false);
      undoStack->setClean();
    }
  }
  // Written as one version: no longer half saved.
  for (const Part &p : parts)
    halfSavedFiles.removeAll(stampKey(p.path));
  // A publication left part way whose every file this save wrote is decided: its versions go
  // beside the files under visible names, and the next opening has nothing to ask.
  std::vector<std::string> written;
  for (const Part &p : parts)
    written.push_back(QFile::encodeName(p.path).toStdString());
  for (auto journal = halfSavedJournals.begin(); journal != halfSavedJournals.end();) {
    const JorvakFileReplacement::Settlements superseded =
      JorvakFileReplacement::setAsideSupersededPublication(*journal, written);
    for (const std::string &done : superseded.done)
      noteSettlement(decoded(done));
    journal = superseded.done.empty() ? journal + 1 : halfSavedJournals.erase(journal);
  }
  updateWindowTitle();
  if (clearModified || projectTarget.isEmpty())
    discardRecoveryIfSaved();
  return true;
}

QString MainWindow::openFileRefusal(const QString &file) const {
  const QString key = stampKey(file);
  for (FileItemData *f : getFiles()) {
    if (stampKey(f->getFileInfo().absoluteFilePath()) != key)
      continue;
    // By the first row that refers to it (an array's instances are one row each in the text).
    QStringList rows;
    for (EmbedItemData *item : f->getReferences())
      rows << item->getName().split(QString::fromUtf8(" \u2759 "));
    rows.removeDuplicates();
    const QString by = rows.isEmpty() ? QString("the project")
                                      : "\"" + rows.front() + "\"" +
                                          (rows.size() > 1 ? " and " + QString::number(rows.size() - 1) + " more" : QString());
    return "Not saved: " + QFileInfo(file).absoluteFilePath() + " is a file of the project, referred to by " + by +
           ": saved over it, the project would replace that model. Choose another name.";
  }
  return QString();
}

QString MainWindow::askProjectFileName() {
  // The dialog's own question would come first: a file of the open project is refused before
  // anyone is asked whether it may be replaced, then the question is the editor's.
  QString file = QFileDialog::getSaveFileName(this, "Save Jorvak file", getProjectFilePath(), "Jorvak files (*.jvkx)",
                                              nullptr, QFileDialog::DontConfirmOverwrite);
  if (file.isEmpty())
    return file;
  if (!file.endsWith(".jvkx"))
    file += ".jvkx";
  if (const QString refusal = openFileRefusal(file); !refusal.isEmpty()) {
    reportError(refusal);
    return QString();
  }
  if (QFileInfo::exists(file) && stampKey(file) != stampKey(getProjectFilePath()) &&
      QMessageBox::question(this, "Save Jorvak file",
                            QFileInfo(file).fileName() + " already exists.\nDo you want to replace it?",
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return QString();
  return file;
}

bool MainWindow::saveProjectAs() {
  const QString file = askProjectFileName();
  if (file.isEmpty())
    return false;
  return saveProjectAs(file);
}

bool MainWindow::saveProjectAs(QString file, const std::vector<int> &withFiles) {
  if (!file.endsWith(".jvkx"))
    file += ".jvkx";
  const QString absolute = QDir::current().absoluteFilePath(file);
  if (const QString refusal = openFileRefusal(absolute); !refusal.isEmpty()) {
    reportError(refusal);
    return false;
  }
  // The name was chosen for this save: whatever the file held may go.
  diskStamps.erase(stampKey(absolute));
  // Relative references name the same files from the new folder.
  const QDir oldBase = QFileInfo(getProjectFilePath()).absoluteDir();
  const QDir newBase = QFileInfo(absolute).absoluteDir();
  const std::vector<ReplacedReference> replaced = rebaseFileReferences(doc, oldBase, newBase);
  const XMLCh *oldURI = doc->getDocumentURI();
  const std::u16string oldLocation = oldURI ? std::u16string(reinterpret_cast<const char16_t *>(oldURI)) : std::u16string();
  const QString oldProjectFile = projectFile;
  doc->setDocumentURI(Plexary::X() % absolute.toStdString());
  setProjectFile(QDir::current().relativeFilePath(absolute));
  if (!saveProject(QString(), true, withFiles)) {
    // Not saved: the window goes on with the project where it was.
    restoreFileReferences(replaced);
    doc->setDocumentURI(oldURI ? reinterpret_cast<const XMLCh *>(oldLocation.c_str()) : nullptr);
    setProjectFile(oldProjectFile);
    return false;
  }
  // An undone or redone state lies in the new folder too.
  rebaseSnapshots(oldBase, newBase, absolute);
  setCurrentProjectFile(absolute);
  // What the echo view and the status bar say of the last preview names the project's file:
  // the preview runs again on the file it is now (a full run's report stays).
  if (autoRefresh && currentTask && !isRunning() && !evaluating)
    refresh();
  return true;
}

bool MainWindow::saveReferencedFile(int index) { return writeTogether(QString(), {index}, false); }

bool MainWindow::saveProjectAndFiles() {
  // What this window did not change is not written: another window may have saved it since.
  // A project without a file on disk has its whole text to write.
  const std::vector<int> files = modifiedFileIndices();
  if (isWindowModified() || projectFile.isEmpty() || !QFileInfo::exists(getProjectFilePath()))
    return saveProject(QString(), true, files);
  if (files.empty()) {
    statusBar()->showMessage("Nothing to save: the project and its referenced files are as saved.");
    return true;
  }
  return writeTogether(QString(), files, false);
}

std::vector<int> MainWindow::modifiedFileIndices() const {
  std::vector<int> modified;
  for (int i = 0; i < static_cast<int>(getFiles().size()); ++i)
    if (getFiles()[i]->getModified())
      modified.push_back(i);
  return modified;
}

bool MainWindow::maybeSave() {
  const std::vector<int> modifiedFiles = modifiedFileIndices();
  if (!isWindowModified() && modifiedFiles.empty())
    return true;
  QString what = !isWindowModified()    ? "Referenced file has been modified."
                 : modifiedFiles.empty() ? "Project has been modified."
                                         : "Project and referenced file have been modified.";
  // Each file that would be saved or lost, by its path.
  if (!modifiedFiles.empty()) {
    what += "\nModified files:";
    if (isWindowModified())
      what += "\n  " + QFileInfo(getProjectFilePath()).absoluteFilePath();
    for (int i : modifiedFiles)
      what += "\n  " + getFiles()[i]->getFileInfo().absoluteFilePath();
  }
  if (autoExit) {
    // Nobody is there to answer: the changes are not written, and the caller learns it.
    reportError(what + (modifiedFiles.empty() ? " " : "\n") + "The changes are not saved (--autoExit).");
    return true;
  }
  const auto answer = QMessageBox::warning(this, "Application", what + "\nDo you want to save your changes?",
                                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  if (answer == QMessageBox::Discard)
    return true;
  if (answer != QMessageBox::Save)
    return false;
  // Written together or not at all; what was not written keeps its edit, and the caller must
  // not go on.
  if (isWindowModified())
    return saveProject(QString(), true, modifiedFiles);
  return writeTogether(QString(), modifiedFiles, false);
}

FileItemData *MainWindow::addFile(const QFileInfo &file) {
  ProjectContext &context = getContext();
  if (FileItemData *known = context.findFile(file))
    return known;
  const QString path = file.absoluteFilePath();
  noteSettledSaves(path);
  // Said now: only an opening says its notes again (and asks about files left half saved).
  if (&context == &ownContext()) {
    settledSaves.clear();
    halfSaved.clear();
  }
  const DiskStamp read = diskStamp(path);
  // Restoring: a modified file is read from its recovery copy.
  const auto recovered = restoring.find(QDir::cleanPath(path));
  const QString source = recovered == restoring.end() ? path : recovered->second;
  DOMDocument *parsed = plainParser.parseFile(source.toStdString());
  if (!parsed)
    throw std::runtime_error("Unable to load or parse XML file: " + source.toStdString() + ": " + plainParser.lastError());
  if (recovered != restoring.end()) {
    parsed->setDocumentURI(Plexary::X() % path.toStdString());
    referRecoveredFilesToOriginals(parsed);
    restoredCopies.push_back(source);
  }
  rememberOnDisk(path, read);
  if (recovered == restoring.end())
    rememberSavedText(parsed);
  else
    rememberSavedText(parsed, std::string());
  auto *item = new FileItemData(parsed);
  item->setModified(recovered != restoring.end());
  context.files.push_back(item);
  // A project being built gets its rows when the window takes it.
  if (&context == &ownContext())
    fileModel->createFileItem(item);
  return item;
}

void MainWindow::removeFile(FileItemData *file) {
  const QModelIndex row = fileModel->findItem(file, QModelIndex());
  if (row.isValid())
    fileModel->removeRows(row.row(), 1, row.parent());
  getContext().forgetFile(file);
  DOMDocument *document = file->getXMLDocument();
  delete file;
  if (!keepDocuments)
    releaseDocument(document);
  updateWindowTitle();
}

}
