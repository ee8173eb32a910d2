// The autosave is recovery: the project and every modified referenced file are written beside
// their files (so that relative references resolve) under names of their own, kept when the
// editor ends by a signal or dies, removed after a save or a clean close, and offered when the
// project is opened again.
//
// Each window writes under a tag of its own: ".<name>.autosave" (tag 1) or
// ".<name>.autosave-<tag>". A name is taken only by creating it (O_EXCL), and a file this
// window did not write is never written over: an earlier session's recovery that the user kept
// for later, or another editor's on the same project or folder, move this window's copies to
// the next free tag.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/document_form.h"
#include "editor/core/file_item_data.h"
#include "editor/core/settings.h"
#include "editor/mainwindow/file_references.h"
#include "editor/mainwindow/safe_write.h"
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <set>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

const QString recoverySuffix = ".autosave";

QString suffixOf(int tag) { return tag <= 1 ? recoverySuffix : recoverySuffix + "-" + QString::number(tag); }

// The name a recovery copy has for a file's name, and back: the tag, or 0 when the name is no
// recovery copy's ("." + name + suffix).
int parseRecoveryName(const QString &name, QString *original = nullptr) {
  static const QRegularExpression pattern("^\\.(.+)\\.autosave(?:-([0-9]{1,9}))?$");
  const QRegularExpressionMatch m = pattern.match(name);
  if (!m.hasMatch())
    return 0;
  const int tag = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
  if (tag < 1)
    return 0;
  if (original)
    *original = m.captured(1);
  return tag;
}

// A reference's value with its file name made the recovery copy's (same folder).
QString recoveryReference(const QString &value, int tag) {
  const int slash = value.lastIndexOf('/');
  return value.left(slash + 1) + "." + value.mid(slash + 1) + suffixOf(tag);
}

// The value a recovery copy's reference had (nothing when it names no recovery copy).
std::optional<QString> originalReference(const QString &value) {
  const int slash = value.lastIndexOf('/');
  QString original;
  if (!parseRecoveryName(value.mid(slash + 1), &original))
    return std::nullopt;
  return value.left(slash + 1) + original;
}

// The folder a document's references are relative to.
QDir referenceBase(const DOMDocument *document) {
  const QString file = documentFile(document);
  const QString canonical = file.isEmpty() ? QString() : QFileInfo(file).canonicalPath();
  return QDir(canonical.isEmpty() ? (file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath()) : canonical);
}

QString cleanAbsolute(const QDir &base, const QString &value) { return QDir::cleanPath(base.absoluteFilePath(value)); }

// Why a recovery file is not this user's own (empty when it is): it holds edits that are
// restored and evaluated, so only a plain file of this user, never a link, is written or read.
QString notPrivate(const QString &file) {
  struct stat st;
  if (lstat(QFile::encodeName(file).constData(), &st) != 0)
    return errno == ENOENT ? QString("it is missing") : QString::fromLocal8Bit(std::strerror(errno));
  if (S_ISLNK(st.st_mode))
    return "it is a symbolic link";
  if (!S_ISREG(st.st_mode))
    return "it is not a regular file";
  if (st.st_uid != getuid())
    return "it belongs to another user (uid " + QString::number(st.st_uid) + ")";
  return QString();
}

bool exists(const QString &file) {
  struct stat st;
  return lstat(QFile::encodeName(file).constData(), &st) == 0 || errno != ENOENT;
}

long long modifiedNs(const QString &file) {
  struct stat st;
  if (stat(QFile::encodeName(file).constData(), &st) != 0)
    return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QString timeText(long long ns) {
  return QDateTime::fromMSecsSinceEpoch(ns / 1000000).toString("yyyy-MM-dd hh:mm:ss");
}

// Takes a free name as this window's recovery file: created, empty, readable by this user only.
// False when the name is taken (by a file of anybody's, a link, anything).
bool claim(const QString &target) {
  int fd;
  do
    fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST)
      return false;
    throw std::runtime_error("Unable to create " + target.toStdString() + ": " + std::strerror(errno));
  }
  ::close(fd);
  return true;
}

// A recovery file holds the user's edits: written only as this user's own file (never through
// a link another user put in a shared folder), readable by nobody else from its creation.
void writePrivately(const std::string &text, const QString &target) {
  const QString why = notPrivate(target);
  if (!why.isEmpty() && why != "it is missing")
    throw std::runtime_error("Unable to write " + target.toStdString() + ": it is not a file of this user (" +
                             why.toStdString() + ")");
  writeTextSafely(text, target.toStdString(), 0600);
}

// The name of a recovery copy was taken meanwhile: the set moves to the next tag.
struct NameTaken {};

}

QString MainWindow::recoveryFile(const QString &file, int tag) {
  const QFileInfo info(file);
  return info.absolutePath() + "/." + info.fileName() + suffixOf(tag);
}

bool MainWindow::hasUnsavedChanges() const {
  if (isWindowModified())
    return true;
  for (FileItemData *f : getFiles())
    if (f->getModified())
      return true;
  return false;
}

bool MainWindow::ownsRecovery(const QString &path) const {
  const auto known = recoveryFiles.find(path);
  return known != recoveryFiles.end() && diskStamp(path) == known->second;
}

bool MainWindow::writeRecovery() {
  lastRecoveryFailure.clear();
  if (!doc)
    return false;
  if (!hasUnsavedChanges()) {
    discardRecovery();
    return true;
  }
  std::set<QString> modifiedFiles;
  std::vector<std::pair<DOMDocument *, QString>> sources;
  for (FileItemData *f : getFiles())
    if (f->getModified()) {
      const QString path = QDir::cleanPath(f->getFileInfo().absoluteFilePath());
      modifiedFiles.insert(path);
      sources.emplace_back(f->getXMLDocument(), path);
    }
  // The project last: until it is written, an earlier recovery of the project stays whole.
  sources.emplace_back(doc, getProjectFilePath());
  if (recoveryTag < 1)
    recoveryTag = 1;
  std::map<QString, DiskStamp> written;
  // The names this round took: gone again when the round fails.
  std::vector<QString> made;
  auto undoMade = [&] {
    for (const QString &path : made)
      QFile::remove(path);
    for (const QString &path : made)
      written.erase(path);
    made.clear();
  };
  try {
    for (int attempt = 0;; ++attempt) {
      try {
        for (const auto &[document, original] : sources) {
          const QString target = recoveryFile(original, recoveryTag);
          if (!ownsRecovery(target)) {
            if (exists(target) || !claim(target))
              throw NameTaken();
            made.push_back(target);
          }
          const QDir base = referenceBase(document);
          // The copy refers to the recovery copies of the modified files: it runs as the edits stand.
          struct Restore {
              std::vector<ReplacedReference> replaced;
              ~Restore() { restoreFileReferences(replaced); }
          } restore{rewriteFileReferences(document, [&](const QString &value) -> std::optional<QString> {
            if (!modifiedFiles.count(cleanAbsolute(base, value)))
              return std::nullopt;
            return recoveryReference(value, recoveryTag);
          })};
          writePrivately(documentText(document), target);
          written[target] = diskStamp(target);
        }
        break;
      } catch (const NameTaken &) {
        undoMade();
        // Copies of the earlier tag that this round wrote over stay this window's.
        for (const auto &[path, stamp] : written)
          recoveryFiles[path] = stamp;
        written.clear();
        if (attempt > 1000)
          throw std::runtime_error("no free name for it beside " + getProjectFilePath().toStdString());
        ++recoveryTag;
      }
    }
  } catch (const std::exception &e) {
    // Nothing half written stays unknown: new names go again, and a copy of this window's
    // that was written over is still its own (removed with the others at a save or a close).
    undoMade();
    for (const auto &[path, stamp] : written)
      recoveryFiles[path] = stamp;
    lastRecoveryFailure = QString::fromStdString(e.what());
    const QString message = "The recovery file cannot be written: " + lastRecoveryFailure;
    echoMessage("ERROR", message);
    reportError(message);
    return false;
  }
  // The copies of files saved since (or of an earlier tag) are no longer needed.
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
  // The next recovery takes the first free name again.
  recoveryTag = 0;
}

void MainWindow::discardRecoveryIfSaved() {
  if (!hasUnsavedChanges())
    discardRecovery();
}

void MainWindow::endBySignal(int) {
  endedBySignal = true;
  if (!hasUnsavedChanges())
    return;
  // A signal cannot ask: the edits go into the recovery files now, autosave on or off. The
  // model's documents are the evaluation's while one runs.
  QString failure;
  if (evaluating)
    failure = "an evaluation is running";
  else if (!writeRecovery())
    failure = lastRecoveryFailure;
  const QString project = recoveryFile(getProjectFilePath(), recoveryTag);
  const bool kept = recoveryFiles.count(project);
  if (failure.isEmpty() && kept) {
    std::cerr << "jorvakgui: the unsaved changes are kept in " << project.toStdString();
    QStringList copies;
    for (const auto &[path, stamp] : recoveryFiles)
      if (path != project)
        copies << path;
    if (!copies.isEmpty())
      std::cerr << " (and " << copies.join(", ").toStdString() << ")";
    std::cerr << "; opening the project again offers to restore them." << std::endl;
  } else if (kept)
    std::cerr << "jorvakgui: the latest unsaved changes cannot be kept (" << failure.toStdString() << "); "
              << project.toStdString() << " holds those of the last autosave." << std::endl;
  else
    std::cerr << "jorvakgui: the unsaved changes cannot be kept (" << failure.toStdString() << "); nothing was kept."
              << std::endl;
}

// What a recovery file found beside the project holds: its copies of referenced files (each
// with the file it stands for), and whether it may be offered at all.
struct MainWindow::RecoveryCandidate {
    QString file;
    std::vector<std::pair<QString, QString>> copies; // copy, original
    QString ignored;                                 // why it is not offered
};

MainWindow::RecoveryCandidate MainWindow::inspectRecovery(const QString &file) {
  RecoveryCandidate c;
  c.file = file;
  c.ignored = notPrivate(file);
  if (!c.ignored.isEmpty())
    return c;
  // The copies it refers to, and theirs, must be this user's too: they are restored with it.
  std::deque<QString> pending{file};
  std::set<QString> seen{file};
  while (!pending.empty() && c.ignored.isEmpty()) {
    const QString current = pending.front();
    pending.pop_front();
    DOMDocument *parsed = plainParser.parseFile(current.toStdString());
    if (!parsed) {
      c.ignored = (current == file ? QString("it") : current) + " does not parse (" +
                  QString::fromStdString(plainParser.lastError()) + ")";
      break;
    }
    const QDir base = QFileInfo(current).absoluteDir();
    rewriteFileReferences(parsed, [&](const QString &value) -> std::optional<QString> {
      if (const std::optional<QString> original = originalReference(value)) {
        const QString copy = cleanAbsolute(base, value);
        if (seen.insert(copy).second) {
          c.copies.emplace_back(copy, cleanAbsolute(base, *original));
          pending.push_back(copy);
          const QString why = notPrivate(copy);
          if (!why.isEmpty() && c.ignored.isEmpty())
            c.ignored = "its copy " + copy + " is not a file of this user (" + why + ")";
        }
      }
      return std::nullopt;
    });
    plainParser.releaseDocument(parsed);
  }
  return c;
}

void MainWindow::offerRecovery() {
  const QString project = getProjectFilePath();
  if (project.isEmpty())
    return;
  const QFileInfo info(project);
  const QString name = info.fileName();
  std::map<int, QString> found;
  for (const QString &entry : info.absoluteDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    QString original;
    const int tag = parseRecoveryName(entry, &original);
    const QString path = info.absolutePath() + "/" + entry;
    if (tag && original == name && !recoveryFiles.count(path))
      found[tag] = path;
  }
  for (const auto &[tag, recovery] : found) {
    const RecoveryCandidate c = inspectRecovery(recovery);
    if (!c.ignored.isEmpty()) {
      const QString message = "The recovery file " + recovery + " is ignored: " + c.ignored +
                              ". Only a file of this user's own is offered for restoring.";
      echoMessage("WARN", message);
      statusBar()->showMessage(message);
      std::cerr << "jorvakgui: " << message.toStdString() << std::endl;
      continue;
    }
    if (autoExit) {
      std::cerr << "jorvakgui: unsaved changes of an earlier session of " << project.toStdString() << " are in "
                << recovery.toStdString() << " (not restored with --autoExit)." << std::endl;
      continue;
    }
    QString text = "Unsaved changes of an earlier session of " + project + " were kept in " + recovery;
    for (std::size_t i = 0; i < c.copies.size(); ++i)
      text += (i == 0 ? ",\nwith those of " : ",\n") + c.copies[i].second + " in " + c.copies[i].first;
    text += ".";
    // Changed since: restoring and saving would lose that change.
    auto newer = [&](const QString &original, const QString &copy) {
      const long long changed = modifiedNs(original), kept = modifiedNs(copy);
      if (changed > kept)
        text += "\n" + original + " was changed on disk (" + timeText(changed) + ") after these changes were kept (" +
                timeText(kept) + "): restoring them and saving would overwrite that change.";
    };
    newer(project, recovery);
    for (const auto &[copy, original] : c.copies)
      newer(original, copy);
    text += "\nRestore them? (No keeps the files for later; Discard removes them.)";
    QMessageBox box(QMessageBox::Question, "Recovery", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard, this);
    const int answer = box.exec();
    if (answer == QMessageBox::Discard) {
      // Only what was offered: a file put in place of one meanwhile is not the user's edits.
      QStringList offered{recovery};
      for (const auto &copy : c.copies)
        offered << copy.first;
      for (const QString &path : offered)
        if (notPrivate(path).isEmpty())
          QFile::remove(path);
    } else if (answer == QMessageBox::Yes) {
      restoreRecovery(project, recovery);
      return;
    }
  }
}

bool MainWindow::restoreRecovery(const QString &project, const QString &recovery) {
  const DiskStamp recoveryStamp = diskStamp(recovery);
  const long long keptAt = modifiedNs(recovery);
  recoverySource = recovery;
  restoredCopies.clear();
  skippedCopies.clear();
  bool opened = false;
  std::map<QString, QString> copies;
  try {
    opened = loadProject(project, QFileInfo::exists(project));
    copies = restoring;
  } catch (...) {
    recoverySource.clear();
    restoring.clear();
    throw;
  }
  recoverySource.clear();
  restoring.clear();
  if (!opened)
    return false;
  // Restored, the copies are this editor's: a save or a clean close removes them, and the
  // autosave writes them again.
  recoveryFiles[recovery] = recoveryStamp;
  for (const QString &copy : restoredCopies)
    recoveryFiles[copy] = diskStamp(copy);
  restoredCopies.clear();
  recoveryTag = parseRecoveryName(QFileInfo(recovery).fileName());
  // A file changed on disk after its edits were kept is not vouched for: a save asks first.
  if (modifiedNs(project) > keptAt)
    rememberOnDisk(project, DiskStamp());
  for (const auto &[original, copy] : copies)
    if (modifiedNs(original) > modifiedNs(copy))
      rememberOnDisk(original, DiskStamp());
  setWindowModified(true);
  QString message = "Restored the unsaved changes of " + recovery + ".";
  if (!skippedCopies.isEmpty()) {
    message += " Not restored (not a file of this user): " + skippedCopies.join(", ") + ".";
    echoMessage("WARN", message);
  }
  skippedCopies.clear();
  statusBar()->showMessage(message);
  return true;
}

void MainWindow::referRecoveredFilesToOriginals(DOMDocument *document) {
  const QDir base = referenceBase(document);
  rewriteFileReferences(document, [&](const QString &value) -> std::optional<QString> {
    std::optional<QString> original = originalReference(value);
    if (original) {
      const QString copy = cleanAbsolute(base, value);
      // Checked when offered; a file put in its place since is not read.
      if (notPrivate(copy).isEmpty())
        restoring[cleanAbsolute(base, *original)] = copy;
      else
        skippedCopies << copy;
    }
    return original;
  });
}

void MainWindow::openOfferingRecovery(const std::function<void()> &open) {
  const DOMDocument *before = doc;
  open();
  // Opened (the new document is made while the old one lives: never the same address).
  if (doc != before)
    offerRecovery();
}

}
