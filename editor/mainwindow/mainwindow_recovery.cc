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
//
// A live window holds an OFD lock of each recovery file's lock file ("<recovery>.lock", beside
// it; the recovery itself is replaced by renames, so it cannot hold a lock). The lock file names
// the project's recovery file of the set, so that a copy whose project recovery never came (an
// editor killed between the two) is known for what it is. Only a recovery nobody holds is
// offered, removed or swept.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/document_form.h"
#include "editor/core/file_item_data.h"
#include "editor/core/settings.h"
#include "editor/mainwindow/file_references.h"
#include "editor/mainwindow/recovery_difference.h"
#include "editor/mainwindow/safe_write.h"
#include "filereplacement/replacement_temporary.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <set>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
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
  // Direct write: the exclusive claim of a free recovery name, empty until the recovery is written whole.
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

QString lockFileOf(const QString &recovery) { return recovery + ".lock"; }

const char unevaluatedNote[] = "unevaluated";
const char writerNote[] = "pid ";

// The pid of the window that wrote the lock file's note, 0 when it names none.
pid_t writerIn(int fd) {
  char buffer[8192];
  const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
  if (n <= 0)
    return 0;
  buffer[n] = 0;
  for (const char *line = buffer; *line;) {
    if (std::strncmp(line, writerNote, sizeof writerNote - 1) == 0) {
      const long pid = std::strtol(line + sizeof writerNote - 1, nullptr, 10);
      return pid > 0 && pid < (1L << 30) ? static_cast<pid_t>(pid) : 0;
    }
    const char *end = std::strchr(line, '\n');
    if (!end)
      break;
    line = end + 1;
  }
  return 0;
}

long long sizeOf(const QString &file) {
  struct stat st;
  return lstat(QFile::encodeName(file).constData(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The files a window on the project keeps recoveries of: the project and its referenced files.
std::set<QString> recoveredFiles(const QString &project, const std::vector<FileItemData *> &files) {
  std::set<QString> originals{QDir::cleanPath(QFileInfo(project).absoluteFilePath())};
  for (FileItemData *f : files)
    originals.insert(QDir::cleanPath(f->getFileInfo().absoluteFilePath()));
  return originals;
}

std::set<QString> foldersOf(const std::set<QString> &files) {
  std::set<QString> folders;
  for (const QString &file : files)
    folders.insert(QFileInfo(file).absolutePath());
  return folders;
}

// A recovery is replaced whole through a temporary beside it (".<recovery>.part<pid>-<n>",
// filereplacement/replacement_temporary.h); an editor killed while it wrote one leaves it. A later
// write of the same recovery sweeps it, but the next window may never write that tag again
// (the recovery kept for later, discarded, or removed as empty): so the temporaries of every
// recovery of these files are swept here, each only when no live writer holds it.
void removeAbandonedRecoveryTemporaries(const std::set<QString> &originals) {
  std::set<QString> recoveries;
  for (const QString &folder : foldersOf(originals))
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      const int part = entry.lastIndexOf(".part");
      QString original;
      if (entry.startsWith('.') && part > 1 && parseRecoveryName(entry.mid(1, part - 1), &original) &&
          originals.count(QDir::cleanPath(folder + "/" + original)))
        recoveries.insert(folder + "/" + entry.mid(1, part - 1));
    }
  for (const QString &recovery : recoveries)
    JorvakFileReplacement::removeAbandonedTemporaries(QFile::encodeName(recovery).toStdString());
}

}

MainWindow::RecoveryLocks::~RecoveryLocks() {
  for (const auto &[path, fd] : fds)
    ::close(fd);
}

int MainWindow::RecoveryLocks::take(const QString &recovery, QString *why) {
  if (holds(recovery))
    return 1;
  const QByteArray lock = QFile::encodeName(lockFileOf(recovery));
  auto failed = [&](const QString &reason) {
    if (why)
      *why = "its lock file " + lockFileOf(recovery) + " " + reason;
    return -1;
  };
  // A lock file removed by its holder between this open and this lock is no lock: only the
  // file at the name counts, and the name is opened again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd;
    // Direct write: the recovery's lock file, never replaced.
    do
      fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
      return failed(QString("cannot be opened (") + std::strerror(errno) + ")");
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != getuid()) {
      ::close(fd);
      return failed("is not a file of this user");
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int locked;
    do
      locked = fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
    while (locked == EINTR);
    // A file system without such locks (NFS without its lock service): the recovery goes on
    // unlocked, as the temporaries do, guarded by the pid its lock file names.
    const bool unsupported = locked == EINVAL || locked == ENOLCK || locked == EOPNOTSUPP;
    if (locked != 0 && !unsupported) {
      ::close(fd);
      if (locked == EAGAIN || locked == EACCES)
        return 0;
      return failed(QString("cannot be locked (") + std::strerror(locked) + ")");
    }
    struct stat named;
    if (lstat(lock.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      // A lock this process cannot see (no locks at all, or a FUSE view that keeps them to
      // each client): the window that noted itself in the lock file holds it while it may
      // live, by the sweep rule of the replacing writers.
      if (JorvakFileReplacement::otherWriterMayLive(writerIn(fd), fd, lock.toStdString())) {
        ::close(fd);
        return 0;
      }
      if (unsupported)
        unlocked = true;
      fds[recovery] = fd;
      return 1;
    }
    ::close(fd);
  }
  return failed("keeps changing");
}

void MainWindow::RecoveryLocks::release(const QString &recovery, bool remove) {
  const auto held = fds.find(recovery);
  if (held == fds.end())
    return;
  // Removed while it is held: whoever opened it meanwhile finds it gone once it has the lock.
  if (remove)
    ::unlink(QFile::encodeName(lockFileOf(recovery)).constData());
  ::close(held->second);
  fds.erase(held);
}

void MainWindow::RecoveryLocks::note(const QString &recovery, const QString &head, bool unevaluated) {
  const auto held = fds.find(recovery);
  if (held == fds.end())
    return;
  const std::string text = QFile::encodeName(head).toStdString() + "\n" + (unevaluated ? std::string(unevaluatedNote) + "\n" : "") +
                           writerNote + std::to_string(::getpid()) + "\n";
  // A note that cannot be written leaves the lock as it is: it only helps to sweep and restore.
  // Direct write: the note is in the lock file that this editor holds locked; a file put in its
  // place would not carry the lock.
  if (ftruncate(held->second, 0) == 0)
    [[maybe_unused]] const ssize_t n = pwrite(held->second, text.data(), text.size(), 0);
}

bool MainWindow::RecoveryLocks::read(const QString &recovery, QString *head, bool *unevaluated) const {
  int fd = -1;
  bool own = false;
  if (const auto held = fds.find(recovery); held != fds.end())
    fd = held->second;
  else {
    fd = ::open(QFile::encodeName(lockFileOf(recovery)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    own = true;
  }
  if (fd < 0)
    return false;
  char buffer[8192];
  const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
  if (own)
    ::close(fd);
  if (n <= 0)
    return false;
  const QStringList lines = QFile::decodeName(QByteArray(buffer, static_cast<int>(n))).split('\n');
  if (head)
    *head = lines.value(0);
  if (unevaluated)
    *unevaluated = lines.contains(unevaluatedNote);
  return true;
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
  std::vector<std::pair<DOMDocument *, QString>> sources;
  for (FileItemData *f : getFiles())
    if (f->getModified())
      sources.emplace_back(f->getXMLDocument(), QDir::cleanPath(f->getFileInfo().absoluteFilePath()));
  // The project last: until it is written, an earlier recovery of the project stays whole.
  sources.emplace_back(doc, getProjectFilePath());
  return writeRecovery(sources);
}

bool MainWindow::writeRecovery(const std::vector<std::pair<DOMDocument *, QString>> &sources) {
  lastRecoveryFailure.clear();
  std::set<QString> modifiedFiles;
  for (std::size_t i = 0; i + 1 < sources.size(); ++i)
    modifiedFiles.insert(sources[i].second);
  if (recoveryTag < 1)
    recoveryTag = 1;
  std::map<QString, DiskStamp> written;
  // The names this round took: gone again when the round fails, with their locks.
  std::vector<QString> made;
  auto undoMade = [&] {
    for (const QString &path : made) {
      QFile::remove(path);
      recoveryLocks.release(path, true);
    }
    for (const QString &path : made)
      written.erase(path);
    made.clear();
  };
  // Locks taken for names that turned out to be taken: they belong to those files.
  auto releaseUnused = [&] {
    std::vector<QString> unused;
    for (const auto &[path, fd] : recoveryLocks.fds)
      if (!recoveryFiles.count(path) && !written.count(path))
        unused.push_back(path);
    for (const QString &path : unused)
      recoveryLocks.release(path, !exists(path));
  };
  try {
    for (int attempt = 0;; ++attempt) {
      try {
        const QString head = recoveryFile(sources.back().second, recoveryTag);
        for (const auto &[document, original] : sources) {
          const QString target = recoveryFile(original, recoveryTag);
          if (!ownsRecovery(target)) {
            // The lock first: a live window's name is never taken, not even while it is empty.
            QString why;
            const int locked = recoveryLocks.take(target, &why);
            if (locked < 0)
              throw std::runtime_error("Unable to create " + target.toStdString() + ": " + why.toStdString());
            if (locked == 0 || exists(target) || !claim(target))
              throw NameTaken();
            made.push_back(target);
          }
          recoveryLocks.note(target, head, false);
          if (recoveryLocks.unlocked && !recoveryLocks.unlockedSaid) {
            recoveryLocks.unlockedSaid = true;
            const QString message = "The file system of " + target +
                                    " has no file locks: the recovery files are kept without them.";
            echoMessage("WARN", message);
            statusBar()->showMessage(message);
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
        releaseUnused();
        if (attempt > 1000)
          throw std::runtime_error("no free name for it beside " + sources.back().second.toStdString());
        ++recoveryTag;
      }
    }
  } catch (const std::exception &e) {
    // Nothing half written stays unknown: new names go again, and a copy of this window's
    // that was written over is still its own (removed with the others at a save or a close).
    undoMade();
    for (const auto &[path, stamp] : written)
      recoveryFiles[path] = stamp;
    releaseUnused();
    lastRecoveryFailure = QString::fromStdString(e.what());
    const QString message = "The recovery file cannot be written: " + lastRecoveryFailure;
    echoMessage("ERROR", message);
    reportError(message);
    return false;
  }
  // The copies of files saved since (or of an earlier tag) are no longer needed.
  for (const auto &[path, stamp] : recoveryFiles)
    if (!written.count(path))
      giveUpRecoveryFile(path, stamp);
  recoveryFiles = std::move(written);
  // What an editor killed in its autosave left beside these recoveries, whatever its tag.
  removeAbandonedRecoveryTemporaries(recoveredFiles(getProjectFilePath(), getFiles()));
  return true;
}

QString MainWindow::keptRecoveryText() const {
  const QString project = recoveryFile(getProjectFilePath(), recoveryTag);
  QString text = project;
  QStringList copies;
  for (const auto &[path, stamp] : recoveryFiles)
    if (path != project)
      copies << path;
  if (!copies.isEmpty())
    text += " (and " + copies.join(", ") + ")";
  return text;
}

void MainWindow::giveUpRecoveryFile(const QString &path, const DiskStamp &stamp) {
  // A copy written over since (by another editor on the same project) is not this one's.
  const bool own = diskStamp(path) == stamp;
  if (own)
    QFile::remove(path);
  recoveryLocks.release(path, own);
}

void MainWindow::discardRecovery() {
  for (const auto &[path, stamp] : recoveryFiles)
    giveUpRecoveryFile(path, stamp);
  recoveryFiles.clear();
  // The next recovery takes the first free name again.
  recoveryTag = 0;
}

void MainWindow::discardRecoveryIfSaved() {
  if (!hasUnsavedChanges())
    discardRecovery();
}

void MainWindow::endBySignal(int signal) {
  endedBySignal = true;
  endRunEvaluation(128 + signal);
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
  if (failure.isEmpty() && kept)
    std::cerr << "jorvakgui: the unsaved changes are kept in " << keptRecoveryText().toStdString()
              << "; opening the project again offers to restore them." << std::endl;
  else if (kept)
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
    // The editor ended while it evaluated these changes: restored, they are not evaluated.
    bool unevaluated = false;
    // Other recoveries that hold the same changes (offered once, with this one).
    QStringList same;
    // Every file of the set (the recovery and its copies).
    QStringList files() const {
      QStringList all{file};
      for (const auto &copy : copies)
        all << copy.first;
      return all;
    }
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

namespace {

// What the files of a set hold, to tell recoveries with the same changes apart from others.
QByteArray contentOf(const QStringList &files) {
  static const QRegularExpression tagged("\\.autosave-[0-9]+(?=\"|$)");
  QByteArray all;
  for (const QString &path : files) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return QByteArray();
    // The references name the copies of the set's own tag: equal up to the tag.
    QString text = QString::fromUtf8(f.readAll()), name = QFileInfo(path).fileName();
    text.replace(tagged, ".autosave");
    name.replace(tagged, ".autosave");
    all += name.toUtf8() + '\0' + text.toUtf8() + '\0';
  }
  return all;
}

// The rows of the list are whole, on as many lines as they have (never cut at the list's
// edge): the list is as wide and high as they are, up to most of the screen, and scrolls beyond.
void showWholeRows(QListWidget *list) {
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  const QRect screen = list->screen() ? list->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  int height = 0;
  for (int r = 0; r < list->count(); ++r)
    height += list->sizeHintForRow(r);
  const int frame = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  list->setMinimumSize(std::min(list->sizeHintForColumn(0) + frame, screen.width() * 9 / 10),
                       std::min(height + frame, screen.height() * 6 / 10));
}

// Several recoveries of one project: one dialog lists them; the user restores one, keeps the
// rest or discards each. Returns the row to restore, or -1.
int chooseRecovery(QWidget *parent, const QString &intro, const QStringList &rows, const std::function<void(int)> &discard) {
  QDialog dialog(parent);
  dialog.setObjectName("recoveryChoice");
  dialog.setWindowTitle("Recovery");
  auto *layout = new QVBoxLayout(&dialog);
  auto *label = new QLabel(intro);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto *list = new QListWidget;
  list->setObjectName("recoveryList");
  std::vector<int> shown;
  for (int i = 0; i < rows.size(); ++i) {
    list->addItem(rows[i]);
    shown.push_back(i);
  }
  list->setCurrentRow(0);
  showWholeRows(list);
  layout->addWidget(list);
  auto *buttons = new QDialogButtonBox;
  QPushButton *restore = buttons->addButton("Restore", QDialogButtonBox::AcceptRole);
  QPushButton *remove = buttons->addButton("Discard", QDialogButtonBox::DestructiveRole);
  QPushButton *keep = buttons->addButton("Keep all", QDialogButtonBox::RejectRole);
  restore->setObjectName("recoveryRestore");
  remove->setObjectName("recoveryDiscard");
  keep->setObjectName("recoveryKeep");
  layout->addWidget(buttons);
  int chosen = -1;
  QObject::connect(restore, &QPushButton::clicked, &dialog, [&] {
    if (list->currentRow() < 0)
      return;
    chosen = shown[static_cast<std::size_t>(list->currentRow())];
    dialog.accept();
  });
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
    const int row = list->currentRow();
    if (row < 0)
      return;
    discard(shown[static_cast<std::size_t>(row)]);
    shown.erase(shown.begin() + row);
    delete list->takeItem(row);
    if (shown.empty())
      dialog.reject();
  });
  QObject::connect(keep, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.exec();
  return chosen;
}

}

void MainWindow::removeAbandonedRecoveries(const QString &project, const std::vector<FileItemData *> &files) {
  // The project's files and the folders their recoveries are in.
  const std::set<QString> originals = recoveredFiles(project, files);
  const std::set<QString> folders = foldersOf(originals);
  removeAbandonedRecoveryTemporaries(originals);
  // Said once, where the user looks: the file is gone after it.
  auto noteRemoved = [this](const QString &file, const QString &why) {
    const QString message = "Removed the recovery file " + file + ": " + why + ".";
    echoMessage("INFO", message);
    statusBar()->showMessage(message);
    std::cerr << "jorvakgui: " << message.toStdString() << std::endl;
  };
  std::vector<QString> recoveries;
  for (const QString &folder : folders)
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      const QString path = folder + "/" + entry;
      QString original;
      if (entry.endsWith(".lock")) {
        // A lock file of no recovery: its editor ended between making it and its recovery.
        // Only those of this project's recoveries: other lock files are other writers' own.
        const QString recovery = path.left(path.size() - 5);
        if (parseRecoveryName(QFileInfo(recovery).fileName(), &original) &&
            originals.count(QDir::cleanPath(folder + "/" + original)) && !exists(recovery) &&
            !recoveryLocks.holds(recovery) && recoveryLocks.take(recovery) == 1)
          recoveryLocks.release(recovery, true);
        continue;
      }
      if (parseRecoveryName(entry, &original) && originals.count(QDir::cleanPath(folder + "/" + original)) &&
          !recoveryFiles.count(path) && notPrivate(path).isEmpty())
        recoveries.push_back(path);
    }
  // Claimed and never written: nothing of the user's is in it. A live window that is about
  // to write it holds its lock.
  std::vector<QString> left;
  for (const QString &path : recoveries) {
    if (sizeOf(path) != 0) {
      left.push_back(path);
      continue;
    }
    if (recoveryLocks.take(path) != 1)
      continue;
    if (sizeOf(path) == 0 && QFile::remove(path))
      noteRemoved(path, "it is empty (an editor ended before it wrote it)");
    recoveryLocks.release(path, !exists(path));
  }
  // A copy whose project recovery never came, or no longer refers to it: nothing restores it.
  for (const QString &path : left) {
    if (recoveryLocks.take(path) != 1)
      continue;
    QString head;
    bool orphan = false;
    QString why;
    if (recoveryLocks.read(path, &head, nullptr) && !head.isEmpty() && head != path) {
      if (!exists(head)) {
        orphan = true;
        why = "the recovery " + head + " it belongs to was never written (its editor ended before)";
      } else if (notPrivate(head).isEmpty() && sizeOf(head) > 0) {
        const RecoveryCandidate c = inspectRecovery(head);
        if (c.ignored.isEmpty()) {
          orphan = std::none_of(c.copies.begin(), c.copies.end(), [&](const auto &copy) { return copy.first == path; });
          why = "the recovery " + head + " it belongs to no longer refers to it";
        }
      }
    }
    if (orphan && QFile::remove(path))
      noteRemoved(path, why);
    recoveryLocks.release(path, !exists(path));
  }
}

bool MainWindow::offerRecovery(const QString &project) {
  if (project.isEmpty())
    return false;
  // Asked before a project is opened, its referenced files are not known yet: theirs are
  // swept once it is open (openOfferingRecovery).
  removeAbandonedRecoveries(project, project == getProjectFilePath() ? getFiles() : std::vector<FileItemData *>());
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
  std::vector<RecoveryCandidate> offered;
  std::vector<QByteArray> contents;
  // Every lock taken here but for the restored set's goes after the offer.
  struct Release {
      MainWindow &w;
      ~Release() {
        std::vector<QString> taken;
        for (const auto &[path, fd] : w.recoveryLocks.fds)
          if (!w.recoveryFiles.count(path))
            taken.push_back(path);
        for (const QString &path : taken)
          w.recoveryLocks.release(path, !exists(path));
      }
  } release{*this};
  for (const auto &[tag, recovery] : found) {
    // Held by a window that lives (this editor's other window, or another editor): its own,
    // whatever it holds now (a name just claimed is empty). A lock that cannot be had at all
    // (a folder this user cannot write) is nobody's.
    auto stillOpen = [&] {
      noteOfRecovery("INFO", "The recovery file " + recovery + " belongs to an editor that is still open: not offered.");
    };
    if (notPrivate(recovery).isEmpty() && recoveryLocks.take(recovery) == 0) {
      stillOpen();
      continue;
    }
    RecoveryCandidate c = inspectRecovery(recovery);
    if (!c.ignored.isEmpty()) {
      const QString message = "The recovery file " + recovery + " is ignored: " + c.ignored +
                              ". Only a file of this user's own is offered for restoring.";
      noteOfRecovery("WARN", message);
      statusBar()->showMessage(message);
      std::cerr << "jorvakgui: " << message.toStdString() << std::endl;
      continue;
    }
    bool live = false;
    for (const QString &file : c.files())
      live = live || recoveryLocks.take(file) == 0;
    if (live) {
      stillOpen();
      continue;
    }
    recoveryLocks.read(recovery, nullptr, &c.unevaluated);
    if (autoExit) {
      std::cerr << "jorvakgui: unsaved changes of an earlier session of " << project.toStdString() << " are in "
                << recovery.toStdString() << " (not restored with --autoExit)." << std::endl;
      continue;
    }
    const QByteArray content = contentOf(c.files());
    const auto same = std::find(contents.begin(), contents.end(), content);
    if (!content.isEmpty() && same != contents.end()) {
      offered[static_cast<std::size_t>(same - contents.begin())].same << c.files();
      continue;
    }
    contents.push_back(content);
    offered.push_back(c);
  }
  if (offered.empty())
    return false;
  // Changed since: restoring and saving would lose that change.
  auto newer = [&](QString &text, const QString &original, const QString &copy) {
    const long long changed = modifiedNs(original), kept = modifiedNs(copy);
    if (changed > kept)
      text += "\n" + original + " was changed on disk (" + timeText(changed) + ") after these changes were kept (" +
              timeText(kept) + "): restoring them and saving would overwrite that change.";
  };
  auto describe = [&](const RecoveryCandidate &c, QString &text) {
    for (std::size_t i = 0; i < c.copies.size(); ++i)
      text += (i == 0 ? ",\nwith those of " : ",\n") + c.copies[i].second + " in " + c.copies[i].first;
    if (!c.same.isEmpty())
      text += " (the same changes are also in " + c.same.join(", ") + ")";
    text += ".";
    newer(text, project, c.file);
    for (const auto &[copy, original] : c.copies)
      newer(text, original, copy);
    if (c.unevaluated)
      text += "\nThe editor ended while it evaluated these changes (the evaluation did not stop): they are restored "
              "without evaluating the model, so that they can be mended first.";
  };
  // Only what was offered: a file put in place of one meanwhile is not the user's edits.
  auto discard = [&](const RecoveryCandidate &c) {
    for (const QString &path : c.files() + c.same)
      if (notPrivate(path).isEmpty() && QFile::remove(path))
        recoveryLocks.release(path, true);
  };
  auto restore = [&](const RecoveryCandidate &c) {
    // The same changes once more are not kept beside the restored ones.
    for (const QString &path : c.same)
      if (notPrivate(path).isEmpty() && QFile::remove(path))
        recoveryLocks.release(path, true);
    return restoreRecovery(project, c.file, !c.unevaluated);
  };
  if (offered.size() == 1) {
    const RecoveryCandidate &c = offered.front();
    QString text = "Unsaved changes of an earlier session of " + project + " were kept in " + c.file;
    describe(c, text);
    text += "\nRestore them? (No keeps the files for later; Discard removes them.)";
    QMessageBox box(QMessageBox::Question, "Recovery", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard, this);
    const int answer = box.exec();
    if (answer == QMessageBox::Discard)
      discard(c);
    return answer == QMessageBox::Yes && restore(c);
  }
  QStringList rows;
  for (const RecoveryCandidate &c : offered) {
    QString row = c.file + " (tag " + QString::number(parseRecoveryName(QFileInfo(c.file).fileName())) + ", kept " +
                  timeText(modifiedNs(c.file)) + ", " + QString::number(sizeOf(c.file)) + " bytes)";
    describe(c, row);
    // What tells the sets apart: their changes against the saved files.
    row += "\n" + recoveryDifference(project, c.file);
    for (const auto &[copy, original] : c.copies)
      row += "\n" + recoveryDifference(original, copy);
    rows << row;
  }
  const int chosen = chooseRecovery(
    this,
    "Unsaved changes of " + QString::number(offered.size()) + " earlier sessions of " + project +
      " were kept. Restore one of them? (Keep all keeps the files for later; Discard removes the chosen one.)",
    rows, [&](int i) { discard(offered[static_cast<std::size_t>(i)]); });
  return chosen >= 0 && restore(offered[static_cast<std::size_t>(chosen)]);
}

bool MainWindow::restoreRecovery(const QString &project, const QString &recovery, bool evaluate) {
  const DiskStamp recoveryStamp = diskStamp(recovery);
  const long long keptAt = modifiedNs(recovery);
  recoverySource = recovery;
  restoredCopies.clear();
  skippedCopies.clear();
  bool opened = false;
  std::map<QString, QString> copies;
  // Without evaluating: the window shows the edits, whatever their evaluation would do, until
  // the user changes them or asks for a run.
  evaluationHeld = !evaluate;
  heldByStop = false;
  heldSinceSnapshot = snapshotsTaken;
  heldDocument = nullptr;
  try {
    opened = loadProject(project, QFileInfo::exists(project));
    copies = restoring;
  } catch (...) {
    evaluationHeld = false;
    recoverySource.clear();
    restoring.clear();
    throw;
  }
  recoverySource.clear();
  restoring.clear();
  if (!opened) {
    evaluationHeld = false;
    return false;
  }
  heldSinceSnapshot = snapshotsTaken;
  heldDocument = doc;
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
  if (!evaluate)
    message += " The model is not evaluated until it is changed or Refresh is pressed: mend what kept its evaluation "
               "from ending first.";
  if (!skippedCopies.isEmpty()) {
    message += " Not restored (not a file of this user): " + skippedCopies.join(", ") + ".";
    echoMessage("WARN", message);
  } else if (!evaluate)
    echoMessage("INFO", message);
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

void MainWindow::noteOfRecovery(const char *kind, const QString &message) {
  echoMessage(kind, message);
  recoveryNotes.emplace_back(kind, message);
}

bool MainWindow::openOfferingRecovery(const QString &file) {
  // Asked before the project is evaluated: a restore opens it once, from its recovery.
  const QString absolute = QDir::current().absoluteFilePath(file);
  const SettlementsSaidOnce once(*this);
  recoveryNotes.clear();
  // Before its recovery is offered (its files compared with the project's): the project's
  // files as one save left them. The opening says it again.
  noteSettledSaves(absolute);
  if (offerRecovery(absolute)) {
    removeAbandonedRecoveries(getProjectFilePath(), getFiles());
    return true;
  }
  const bool opened = loadProject(file, true);
  if (opened)
    removeAbandonedRecoveries(getProjectFilePath(), getFiles());
  // The opening's preview began the echo view anew: what the offer said stays to be read.
  for (const auto &[kind, message] : recoveryNotes)
    echoMessage(kind, message);
  recoveryNotes.clear();
  return opened;
}

}
