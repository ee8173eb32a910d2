#ifndef JORVAKGUI_TESTS_WINDOW_HELPERS_H
#define JORVAKGUI_TESTS_WINDOW_HELPERS_H

// Small helpers of the window tests: files, programs, rows by name, and catching the next
// modal box.

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <QSettings>
#include "editor/dialogs/property_dialog.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/widgets/ext_widget.h"
#include "editor/tests/opened_window.h"
#include "testsupport/temp_directory.h"
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace window_test {

namespace bfs = boost::filesystem;

inline std::string slurp(const bfs::path &file) {
  std::ifstream in(file.string(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of the folder, by name, as bytes; hidden ones (".name") only when asked.
inline std::map<std::string, std::string> filesOf(const bfs::path &folder, bool hidden = false) {
  std::map<std::string, std::string> files;
  for (const auto &e : bfs::directory_iterator(folder))
    if (bfs::is_regular_file(e.path()) && (hidden || e.path().filename().string()[0] != '.'))
      files[e.path().filename().string()] = slurp(e.path());
  return files;
}

inline void write(const bfs::path &file, const std::string &text) {
  bfs::create_directories(file.parent_path());
  std::ofstream(file.string(), std::ios::binary) << text;
}

inline void copyDirectory(const bfs::path &from, const bfs::path &to) {
  bfs::create_directories(to);
  for (const auto &entry : bfs::directory_iterator(from))
    if (bfs::is_regular_file(entry.path()))
      bfs::copy_file(entry.path(), to / entry.path().filename());
}

// The pendulum chain of the folder `shipped`, of that many rods, in `folder`: its project file.
inline bfs::path pendulumChain(const bfs::path &shipped, const bfs::path &folder, int rods) {
  copyDirectory(shipped, folder);
  const bfs::path file = folder / "pendulum_chain.jvkx";
  std::string project = slurp(file);
  const std::string n = "name=\"n\">";
  const std::size_t at = project.find(n) + n.size();
  project.replace(at, project.find('<', at) - at, std::to_string(rods));
  write(file, project);
  return file;
}

// A test in a fresh directory (its working directory) with an empty settings store, in which
// edits start no preview unless the test asks for one.
class InTestDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
      oldCwd = bfs::current_path();
      bfs::current_path(dir.path());
      JorvakGUI::MainWindow::exitOK = true;
      QSettings().clear();
      QSettings().setValue("mainwindow/options/autorefresh", false);
    }
    void TearDown() override { bfs::current_path(oldCwd); }

    jorvak_test::TestDirectory dir{"jorvakgui-window-"};
    bfs::path oldCwd;
};

// The row of a dialog that writes that XML element (null when it has none).
inline JorvakGUI::ExtWidget *rowWriting(const JorvakGUI::PropertyDialog *d, const Plexary::FQN &xml) {
  for (JorvakGUI::ExtWidget *r : d->findChildren<JorvakGUI::ExtWidget *>())
    if (r->getXMLName() == xml)
      return r;
  return nullptr;
}

// The window's menu entry of that text (null when it has none).
inline QAction *menuEntry(const QWidget &w, const QString &text) {
  for (QAction *a : w.findChildren<QAction *>())
    if (a->text() == text)
      return a;
  return nullptr;
}

// Runs the event loop until the window's program ended (at most a minute).
template<class Window> void waitIdle(const Window &w) {
  QElapsedTimer t;
  t.start();
  while (w.isRunning() && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
}

// Runs the event loop until the run's evaluation has ended (at most a minute): its program
// runs then, or the run has ended.
template<class Window> void waitForProgram(const Window &w) {
  QElapsedTimer t;
  t.start();
  while (w.isEvaluating() && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Makes the falling body at `file` run for long (still within the plot rows a run may have).
inline void makeLongRun(const bfs::path &file) {
  std::string text = slurp(file);
  const std::string end = "<endTime>1</endTime>";
  text.replace(text.find(end), end.size(), "<endTime>9e5</endTime>");
  write(file, text);
}

// Calls `f` with the next modal dialog of type D once it is shown (every 50 ms, two seconds
// at most).
template<class D> void whenShown(std::function<void(D *)> f, int tries = 40) {
  QTimer::singleShot(50, [f, tries] {
    if (auto *d = dynamic_cast<D *>(QApplication::activeModalWidget()))
      f(d);
    else if (tries > 0)
      whenShown<D>(f, tries - 1);
  });
}

// Types the name into a file dialog and accepts it, as its Open or Save button does. The dialog
// selects its first file again once it has read the directory: the name is typed once the
// directory's rows (those of the filters) are all there, ten seconds at most.
inline void answerFileDialog(QFileDialog *d, const QString &file, const QStringList &filters) {
  auto *model = d->findChild<QFileSystemModel *>();
  ASSERT_TRUE(model);
  const QDir shownDir = d->directory();
  const int rows = shownDir.entryList(filters, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot).size();
  QElapsedTimer deadline;
  deadline.start();
  while (model->rowCount(model->index(shownDir.absolutePath())) < rows && deadline.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
  auto *name = d->findChild<QLineEdit *>("fileNameEdit");
  ASSERT_TRUE(name);
  name->setText(file);
  static_cast<QDialog *>(d)->accept();
}

// Runs a program to its end; its status (-1 when it did not start or crashed) and output.
inline int run(const QString &program, const QStringList &arguments, QString *output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
#ifdef JORVAKGUI_PROGRAM_PRELOAD
  // Sanitizer builds: the editor program starts with Mesa's driver preloaded, as its own test
  // starts it, so that its leak report can name the driver's allocations (see CMakeLists.txt).
  if (QFileInfo(program).fileName() == "jorvakgui") {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", JORVAKGUI_PROGRAM_PRELOAD);
    p.setProcessEnvironment(environment);
  }
#endif
  p.start(program, arguments);
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
    return -1;
  if (output)
    *output = QString::fromUtf8(p.readAll());
  return p.exitCode();
}

// Whether the icon paints any pixel at that size.
inline bool paints(const QIcon &icon, int size = 32) {
  const QImage image = icon.pixmap(size, size).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0)
        return true;
  return false;
}

// The texts of the rows below `parent`, column 0.
inline QStringList rowNames(const QAbstractItemModel *model, const QModelIndex &parent) {
  QStringList names;
  for (int r = 0; r < model->rowCount(parent); ++r)
    names << model->index(r, 0, parent).data().toString();
  return names;
}

// The row of that name below `parent` (invalid when there is none).
inline QModelIndex child(const QAbstractItemModel *model, const QModelIndex &parent, const QString &name) {
  for (int r = 0; r < model->rowCount(parent); ++r)
    if (model->index(r, 0, parent).data().toString() == name)
      return model->index(r, 0, parent);
  return QModelIndex();
}

// Closes the next modal box with its button `answer` (its default when none), recording
// its title and text; it looks for one every 50 ms, for two seconds at most.
struct BoxCatcher {
    QString title, text;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    //! When set, the button of this text is clicked (a box of the program's own buttons); the
    //! texts of all its buttons are kept in `buttons`.
    QString click;
    QStringList buttons;
    int tries = 40;
    //! When set, a box is answered only once this holds (a user who reads it first), looked
    //! at every 50 ms, a minute at most.
    std::function<bool()> when;
    int waits = 1200;
    void arm() {
      QTimer::singleShot(50, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
          return --tries > 0 ? arm() : void();
        if (when && !when() && --waits > 0)
          return arm();
        title = box->windowTitle();
        text = box->text();
        QAbstractButton *named = nullptr;
        for (QAbstractButton *b : box->buttons()) {
          buttons << b->text();
          if (b->text() == click)
            named = b;
        }
        if (named)
          named->click();
        else if (answer == QMessageBox::NoButton)
          box->accept();
        else
          box->button(answer)->click();
      });
    }
    //! Runs the event loop until a box was caught or the time is up.
    void wait() {
      while (title.isEmpty() && tries > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// Answers the next modal boxes in turn with `answers`, recording their titles and texts; it
// looks for one every 50 ms, for two seconds at most after the last.
struct BoxSequence {
    std::vector<QMessageBox::StandardButton> answers;
    QStringList titles, texts;
    int tries = 40;
    void arm() {
      QTimer::singleShot(50, [this] {
        // A box answered is hidden at once: the next one found is another.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
          return --tries > 0 ? arm() : void();
        titles << box->windowTitle();
        texts << box->text();
        box->button(answers[static_cast<std::size_t>(titles.size() - 1)])->click();
        tries = 40;
        if (titles.size() < static_cast<int>(answers.size()))
          arm();
      });
    }
};

}

#endif
