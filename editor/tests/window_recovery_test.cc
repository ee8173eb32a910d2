// The window's files when things go wrong: the autosave as recovery (kept when the editor is
// killed or ended by a signal, offered at the next start, gone after a save), Save As into
// another folder, an open that fails, a stopped run's rows, the question before quitting a
// run, and the run directories of killed editors. Each test runs in a fresh directory and HOME.
#include "editor/core/file_item_data.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/ending_signals.h"
#include "editor/mainwindow/recovery_difference.h"
#include "editor/mainwindow/temp_directory.h"
#include "editor/dialogs/file_dialogs.h"
#include "editor/widgets/file_widget.h"
#include "editor/tests/window_helpers.h"
#include "testsupport/child_process.h"
#include "testsupport/file_locks_seam.h"
#include "testsupport/file_size_limit.h"
#include "timeseries/file.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <gtest/gtest.h>
#include <QAction>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBrowser>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

QString q(const bfs::path &p) { return QString::fromStdString(p.string()); }

// The text of the first element of that local name (and name attribute, when given) is set.
void setText(xercesc::DOMDocument *doc, const char *localName, const char *name, const char *text) {
  Plexary::X x;
  xercesc::DOMNodeList *list = doc->getElementsByTagNameNS(x % "*", x % localName);
  for (XMLSize_t i = 0; i < list->getLength(); ++i) {
    auto *e = static_cast<xercesc::DOMElement *>(list->item(i));
    if (name && x % e->getAttribute(x % "name") != name)
      continue;
    e->setTextContent(x % text);
    return;
  }
  FAIL() << "no element " << localName;
}

class Recovery : public InTestDirectory {
  protected:
    bfs::path project(const bfs::path &below = "a") {
      const bfs::path to = bfs::path(dir.path()) / below;
      copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "embedded_system", to);
      return to / "embedded_system.jvkx";
    }
    static JorvakGUI::FileItemData *file(const JorvakGUI::MainWindow &w, const std::string &name) {
      for (JorvakGUI::FileItemData *f : w.getFiles())
        if (f->getFileInfo().fileName().toStdString() == name)
          return f;
      return nullptr;
    }
    // An edit of the project's parameter m and of the model file's mass, as dialogs make them.
    static void edit(JorvakGUI::MainWindow &w, const char *m, const char *mass) {
      setText(w.getDocument(), "scalarParameter", "m", m);
      w.setWindowModified(true);
      JorvakGUI::FileItemData *system = file(w, "system.jvkmx");
      ASSERT_TRUE(system);
      setText(system->getXMLDocument(), "mass", nullptr, mass);
      system->setModified(true);
    }
    // A window on the project makes the edit above and is ended by a signal: its recovery
    // stays beside the project, whose path is returned.
    static bfs::path leaveRecovery(const bfs::path &projectFile) {
      MainWindow w({q(projectFile)});
      waitIdle(w);
      edit(w, "3", "1.5*m");
      w.endBySignal(SIGTERM);
      return projectFile.parent_path() / ".embedded_system.jvkx.autosave";
    }
    // A window on the project (none: untitled), the offer of its start answered; `offer` gets
    // the box's title and text (none when there was none).
    static std::unique_ptr<MainWindow> openAnswering(const QStringList &arguments, QMessageBox::StandardButton answer,
                                                     BoxCatcher &offer) {
      offer.answer = answer;
      offer.arm();
      auto w = std::make_unique<MainWindow>(arguments);
      waitIdle(*w);
      offer.wait();
      return w;
    }
    static int runner(const bfs::path &file, QString *output) {
      return run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", q(file)}, output);
    }

    // Starts the child test below on the project and waits until it has autosaved. Returns
    // its run directory.
    bfs::path startChild(const bfs::path &projectFile, QProcess &child) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("JORVAKGUI_RECOVERY_CHILD", q(projectFile));
      child.setProcessEnvironment(env);
      child.start("/proc/self/exe", {"--gtest_filter=RecoveryChild.DISABLED_EditsAutosavesAndWaits",
                                     "--gtest_also_run_disabled_tests"});
      EXPECT_TRUE(child.waitForStarted(30000));
      QByteArray out;
      QElapsedTimer t;
      t.start();
      while (!out.contains("\nREADY ") && t.elapsed() < 180000 && child.state() == QProcess::Running)
        if (child.waitForReadyRead(200))
          out += child.readAllStandardOutput();
      const int ready = out.indexOf("\nREADY ");
      EXPECT_GE(ready, 0) << out.toStdString() << child.readAllStandardError().toStdString();
      const QByteArray rest = out.mid(ready + 7);
      return rest.left(rest.indexOf('\n')).toStdString();
    }
    // The same, then the child is sent the signal; `child` tells how it ended.
    bfs::path endChild(const bfs::path &projectFile, int signal, QProcess &child) {
      const bfs::path rundir = startChild(projectFile, child);
      ::kill(static_cast<pid_t>(child.processId()), signal);
      EXPECT_TRUE(child.waitForFinished(60000));
      return rundir;
    }
};

// The editor the recovery tests end: with JORVAKGUI_RECOVERY_CHILD naming a project it opens
// it as the program does (the ending signals caught), edits the project and its model file,
// autosaves, edits once more, says "READY <run directory>" and waits to be ended.
TEST(RecoveryChild, DISABLED_EditsAutosavesAndWaits) {
  const QString projectFile = qEnvironmentVariable("JORVAKGUI_RECOVERY_CHILD");
  if (projectFile.isEmpty())
    GTEST_SKIP();
  JorvakGUI::catchEndingSignals();
  JorvakGUI::quitOnEndingSignals();
  QSettings().setValue("mainwindow/options/autorefresh", false);
  QSettings().setValue("mainwindow/options/autosave", true);
  {
    MainWindow w({projectFile});
    w.show();
    setText(w.getDocument(), "scalarParameter", "m", "3");
    w.setWindowModified(true);
    for (JorvakGUI::FileItemData *f : w.getFiles())
      if (f->getFileInfo().fileName() == "system.jvkmx") {
        setText(f->getXMLDocument(), "mass", nullptr, "1.5*m");
        f->setModified(true);
      }
    w.autoSaveProject();
    // Only a signal that lets the editor end in order keeps this one.
    setText(w.getDocument(), "scalarParameter", "m", "4");
    std::cout << "\nREADY " << w.getUniqueTempDir().string() << std::endl;
    QApplication::exec();
  }
  std::cout.flush();
  std::_Exit(JorvakGUI::endingSignal() ? 128 + JorvakGUI::endingSignal() : 3);
}

TEST_F(Recovery, TheAutosaveBesideTheProjectRunsWithTheEditsAndASaveRemovesIt) {
  const bfs::path projectFile = project();
  const bfs::path recovery = projectFile.parent_path() / ".embedded_system.jvkx.autosave";
  const bfs::path systemCopy = projectFile.parent_path() / ".system.jvkmx.autosave";
  MainWindow w({q(projectFile)});
  waitIdle(w);
  // Nothing unsaved: nothing written.
  w.autoSaveProject();
  EXPECT_FALSE(bfs::exists(recovery));
  edit(w, "3", "1.5*m");
  w.autoSaveProject();
  ASSERT_TRUE(bfs::exists(recovery));
  ASSERT_TRUE(bfs::exists(systemCopy));
  // The recovery refers to the model file's copy; the project in memory still to the file.
  EXPECT_NE(slurp(recovery).find("href=\".system.jvkmx.autosave\""), std::string::npos) << slurp(recovery);
  EXPECT_NE(slurp(recovery).find(">3<"), std::string::npos);
  EXPECT_NE(slurp(systemCopy).find("<mass>1.5*m</mass>"), std::string::npos);
  EXPECT_NE(slurp(systemCopy).find("href=\"pivot.jvkmx\""), std::string::npos); // not modified: the file itself
  EXPECT_TRUE(w.isWindowModified());
  EXPECT_EQ(bfs::status(recovery).permissions(), bfs::owner_read | bfs::owner_write);
  QString output;
  EXPECT_EQ(runner(recovery, &output), 0) << output.toStdString();

  // A link put in place of the recovery file is never written through: the recovery moves
  // to names of its own, and the copies of the names left go.
  const bfs::path elsewhere = bfs::path(dir.path()) / "elsewhere";
  const bfs::path movedRecovery = projectFile.parent_path() / ".embedded_system.jvkx.autosave-2";
  const bfs::path movedCopy = projectFile.parent_path() / ".system.jvkmx.autosave-2";
  write(elsewhere, "kept");
  bfs::remove(recovery);
  bfs::create_symlink(elsewhere, recovery);
  w.autoSaveProject();
  EXPECT_EQ(slurp(elsewhere), "kept");
  EXPECT_TRUE(bfs::is_symlink(recovery));
  ASSERT_TRUE(bfs::exists(movedRecovery));
  EXPECT_NE(slurp(movedRecovery).find("href=\".system.jvkmx.autosave-2\""), std::string::npos) << slurp(movedRecovery);
  EXPECT_TRUE(bfs::exists(movedCopy));
  EXPECT_FALSE(bfs::exists(systemCopy));
  EXPECT_TRUE(MainWindow::exitOK);
  EXPECT_EQ(runner(movedRecovery, &output), 0) << output.toStdString();

  // Saving the project alone leaves the model file's edit unsaved: the recovery stays.
  ASSERT_TRUE(w.saveProject());
  EXPECT_TRUE(bfs::exists(movedRecovery));
  EXPECT_NE(slurp(projectFile).find("href=\"system.jvkmx\""), std::string::npos);
  w.findAction("Save")->trigger();
  EXPECT_FALSE(bfs::exists(movedRecovery));
  EXPECT_FALSE(bfs::exists(movedCopy));
  EXPECT_TRUE(bfs::is_symlink(recovery));
  EXPECT_NE(slurp(projectFile.parent_path() / "system.jvkmx").find("<mass>1.5*m</mass>"), std::string::npos);
}

TEST_F(Recovery, AKilledEditorsRecoveryIsOfferedAtTheNextStartAndItsRunDirectoryRemoved) {
  const bfs::path projectFile = project();
  const bfs::path recovery = projectFile.parent_path() / ".embedded_system.jvkx.autosave";
  QProcess child;
  const bfs::path rundir = endChild(projectFile, SIGKILL, child);
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  // The blocks of its series files begin with its run directory's name (while that is there).
  const std::string blocks = bfs::exists(rundir) ? H5::File::blockNamePrefixOf(rundir) : std::string();
  // What the last autosave held stays; the run directory until another editor starts.
  ASSERT_TRUE(bfs::exists(recovery));
  EXPECT_NE(slurp(recovery).find(">3<"), std::string::npos);

  // With --autoExit the file is named, not restored.
  QString output;
  EXPECT_EQ(run(JORVAKGUI_PROGRAM, {"--autoExit", q(projectFile)}, &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("are in " + q(recovery))) << output.toStdString();
  EXPECT_TRUE(bfs::exists(recovery));
  EXPECT_FALSE(bfs::exists(rundir));
  for (const auto &entry : bfs::directory_iterator("/dev/shm"))
    EXPECT_TRUE(blocks.empty() || entry.path().filename().string().rfind(blocks, 0) != 0) << entry.path();

  BoxCatcher offer;
  offer.answer = QMessageBox::Yes;
  offer.arm();
  MainWindow w({q(projectFile)});
  waitIdle(w);
  EXPECT_EQ(offer.title, "Recovery");
  EXPECT_TRUE(offer.text.contains(q(recovery))) << offer.text.toStdString();
  // The edits are back, marked unsaved, in the project's own files.
  EXPECT_TRUE(w.isWindowModified());
  EXPECT_EQ(w.getProjectFilePath(), q(projectFile));
  JorvakGUI::FileItemData *system = file(w, "system.jvkmx");
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->getModified());
  EXPECT_EQ(system->getFileInfo().absoluteFilePath(), q(projectFile.parent_path() / "system.jvkmx"));
  w.findAction("Save")->trigger();
  EXPECT_FALSE(bfs::exists(recovery));
  EXPECT_FALSE(bfs::exists(projectFile.parent_path() / ".system.jvkmx.autosave"));
  const std::string saved = slurp(projectFile);
  EXPECT_NE(saved.find("href=\"system.jvkmx\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("name=\"m\">3<"), std::string::npos) << saved;
  EXPECT_NE(slurp(projectFile.parent_path() / "system.jvkmx").find("<mass>1.5*m</mass>"), std::string::npos);
  EXPECT_EQ(runner(projectFile, &output), 0) << output.toStdString();
}

TEST_F(Recovery, SigtermKeepsTheLatestEditsAndSaysWhereAndNoKeepsThemForLater) {
  const bfs::path projectFile = project();
  const bfs::path recovery = projectFile.parent_path() / ".embedded_system.jvkx.autosave";
  QProcess child;
  const bfs::path rundir = endChild(projectFile, SIGTERM, child);
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
  const QString err = QString::fromUtf8(child.readAllStandardError());
  EXPECT_TRUE(err.contains("the unsaved changes are kept in " + q(recovery))) << err.toStdString();
  EXPECT_FALSE(bfs::exists(rundir));
  // Written at the signal: the edit made after the last autosave is in it.
  ASSERT_TRUE(bfs::exists(recovery));
  EXPECT_NE(slurp(recovery).find(">4<"), std::string::npos);

  {
    BoxCatcher offer;
    offer.answer = QMessageBox::No;
    offer.arm();
    MainWindow w({q(projectFile)});
    waitIdle(w);
    EXPECT_EQ(offer.title, "Recovery");
    EXPECT_FALSE(w.isWindowModified());
  }
  // Declined and not this editor's: still there for the next start.
  EXPECT_TRUE(bfs::exists(recovery));
}

// The copy runs wherever it lands, also in a folder reached through a symbolic link: its
// references are relative to the folder the file system resolves, not to the link's place.
TEST_F(Recovery, SaveAsElsewhereRebasesTheReferencesSoTheCopyOpensAndRuns) {
  const bfs::path projectFile = project();
  const bfs::path root(dir.path());
  bfs::create_directories(root / "elsewhere" / "real" / "deep");
  bfs::create_directories(root / "b");
  bfs::create_directory_symlink(root / "elsewhere" / "real" / "deep", root / "b" / "link");
  const struct {
      const char *what;
      bfs::path copy;
      const char *href;
  } cases[] = {
    {"a folder below", root / "b" / "c" / "copy.jvkx", "../../a/system.jvkmx"},
    {"a folder reached through a link", root / "b" / "link" / "copy.jvkx", "../../../a/system.jvkmx"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    bfs::create_directories(c.copy.parent_path());
    std::size_t files = 0;
    {
      MainWindow w({q(projectFile)});
      waitIdle(w);
      files = w.getFiles().size();
      ASSERT_TRUE(w.saveProjectAs(q(c.copy)));
    }
    const std::string text = slurp(c.copy);
    EXPECT_NE(text.find(std::string("href=\"") + c.href + "\""), std::string::npos) << text;
    QString output;
    EXPECT_EQ(runner(c.copy, &output), 0) << output.toStdString();
    MainWindow w({q(c.copy)});
    waitIdle(w);
    ASSERT_EQ(w.getFiles().size(), files);
    EXPECT_EQ(file(w, "system.jvkmx")->getFileInfo().canonicalFilePath(), q(bfs::canonical(projectFile.parent_path() / "system.jvkmx")));
    EXPECT_TRUE(MainWindow::exitOK);
  }
}

TEST_F(Recovery, AFailedOpenSaysInTheWindowWhichFileItCouldNotRead) {
  const bfs::path projectFile = project();
  bfs::remove(projectFile.parent_path() / "system.jvkmx");
  MainWindow w({});
  waitIdle(w);
  EXPECT_FALSE(w.loadProject(q(projectFile), true));
  const QString echo = w.getEchoView()->getBrowser()->toPlainText();
  EXPECT_TRUE(echo.contains("Cannot create the system of the project.")) << echo.toStdString();
  EXPECT_TRUE(echo.contains("'system.jvkmx'")) << echo.toStdString();
  EXPECT_TRUE(w.statusBar()->currentMessage().contains("system.jvkmx")) << w.statusBar()->currentMessage().toStdString();
  MainWindow::exitOK = true;
}

// The editor shows the file an Embed names: an href that is an expression (which the runners
// evaluate) is refused naming it, and the window stays usable.
TEST_F(Recovery, AProjectWhoseSystemHrefIsAnExpressionIsRefusedNamingIt) {
  const bfs::path projectFile = project();
  std::string text = slurp(projectFile);
  const std::string plain = "href=\"system.jvkmx\"";
  ASSERT_NE(text.find(plain), std::string::npos) << text;
  text.replace(text.find(plain), plain.size(), "href=\"{'system'}.jvkmx\"");
  write(projectFile, text);
  MainWindow w({});
  waitIdle(w);
  EXPECT_FALSE(w.loadProject(q(projectFile), true));
  const QString echo = w.getEchoView()->getBrowser()->toPlainText();
  EXPECT_TRUE(echo.contains("Cannot create the system of the project. Its Embed href \"{'system'}.jvkmx\" is an expression, "
                            "which the editor does not evaluate"))
    << echo.toStdString();
  EXPECT_TRUE(w.loadProject(q(project("b")), true));
  MainWindow::exitOK = true;
}

TEST_F(Recovery, AStoppedRunsRowsCanBeExportedAndQuittingARunAsks) {
  const bfs::path model = bfs::path(dir.path()) / "falling_body.jvkx";
  bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml", model);
  makeLongRun(model);
  MainWindow w({q(model)});
  waitIdle(w);
  w.simulate();
  ASSERT_TRUE(w.isRunning());
  // Quitting asks; Cancel leaves the run going.
  BoxCatcher quit;
  quit.answer = QMessageBox::Cancel;
  quit.arm();
  EXPECT_FALSE(w.close());
  EXPECT_EQ(quit.title, "Simulation running");
  EXPECT_TRUE(quit.text.contains("removed with its run directory when the editor exits")) << quit.text.toStdString();
  EXPECT_TRUE(w.isRunning());
  // Some rows are written, then the user stops the run.
  const bfs::path rows = w.getUniqueTempDir() / (w.getRunSystemName().toStdString() + ".jvkh5");
  QElapsedTimer t;
  t.start();
  // The plot file takes its name at the run's first row (empty before).
  auto hasRows = [&rows] { return bfs::exists(rows) && bfs::file_size(rows) > 0; };
  while (!hasRows() && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(hasRows());
  w.interrupt();
  waitIdle(w);
  EXPECT_TRUE(w.findAction("Export all data")->isEnabled());
  EXPECT_TRUE(w.findAction("Export Jorvak data file")->isEnabled());
  EXPECT_TRUE(w.hasUnexportedResults());
  const bfs::path target = bfs::path(dir.path()) / "export";
  bfs::create_directories(target);
  w.saveDataTo(q(target), false);
  EXPECT_TRUE(bfs::exists(target / "JVK.jvkh5"));
  EXPECT_FALSE(w.hasUnexportedResults());
  MainWindow::exitOK = true;
}

TEST_F(Recovery, OnlyTheRunDirectoriesOfEditorsThatEndedAreRemovedWithTheirSharedMemory) {
  const bfs::path base = bfs::path(dir.path()) / "shm";
  bfs::create_directories(base);
  // A process that has ended: its id is free (or another process's, started later).
  const pid_t gone = fork();
  if (gone == 0)
    std::_Exit(0);
  waitpid(gone, nullptr, 0);
  const bfs::path own = JorvakGUI::makeUniqueTempDirectory(base);
  const bfs::path dead = base / "jorvakgui_dead-0000-0000-0000";
  const bfs::path reused = base / "jorvakgui_reus-0000-0000-0000";
  const bfs::path unowned = base / "jorvakgui_none-0000-0000-0000";
  write(dead / ".owner", std::to_string(gone) + " 12345\n");
  write(dead / "JVK_tmp.glmrh5", "x");
  // This process's id with another start time: an editor that died and whose id came back.
  write(reused / ".owner", std::to_string(getpid()) + " 1\n");
  write(unowned / "x", "x");
  // A block of a series file of the dead directory, by the library's naming.
  const std::string block = "/dev/shm/" + H5::File::createShmName(dead / "JVK_tmp.glmrh5");
  write(block, "x");
  const std::vector<bfs::path> removed = JorvakGUI::removeAbandonedRunDirectories(base);
  EXPECT_EQ(std::set<bfs::path>(removed.begin(), removed.end()), (std::set<bfs::path>{dead, reused}));
  EXPECT_FALSE(bfs::exists(dead));
  EXPECT_FALSE(bfs::exists(reused));
  EXPECT_FALSE(bfs::exists(block));
  EXPECT_TRUE(bfs::exists(own));
  EXPECT_TRUE(bfs::exists(unowned));
  bfs::remove_all(own);
}

}

namespace {

// A run the window killed stays registered in its files' shared memory: closing the window
// removes the blocks of its run directory with the directory, and no other block.
TEST_F(Recovery, ClosingTheWindowRemovesTheSharedMemoryOfItsRunDirectory) {
  const bfs::path projectFile = project();
  // The library names a block after its file's canonical path: the files are made first.
  const bfs::path otherFile = bfs::path(dir.path()) / "other.glmrh5";
  write(otherFile, "x");
  const std::string otherBlock = "/dev/shm/" + H5::File::createShmName(otherFile);
  write(otherBlock, "x");
  std::string ownBlock;
  {
    MainWindow w({q(projectFile)});
    waitIdle(w);
    const bfs::path runFile = w.getUniqueTempDir() / "left_by_a_killed_run.jvkh5";
    write(runFile, "x");
    ownBlock = "/dev/shm/" + H5::File::createShmName(runFile);
    write(ownBlock, "x");
  }
  EXPECT_FALSE(bfs::exists(ownBlock));
  EXPECT_TRUE(bfs::exists(otherBlock));
  bfs::remove(otherBlock);
}

}

namespace {

using jorvak_test::FileSizeLimit;

// The value of the project's parameter m as the window holds it.
std::string parameterM(const JorvakGUI::MainWindow &w) {
  Plexary::X x;
  xercesc::DOMNodeList *list = w.getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
  for (XMLSize_t i = 0; i < list->getLength(); ++i) {
    auto *e = static_cast<xercesc::DOMElement *>(list->item(i));
    if (x % e->getAttribute(x % "name") == "m")
      return x % e->getTextContent();
  }
  return "";
}

// An edit of an untitled project: its name.
void rename(JorvakGUI::MainWindow &w, const char *name) {
  Plexary::X x;
  w.getDocument()->getDocumentElement()->setAttribute(x % "name", x % name);
  w.setWindowModified(true);
}

// Standard error into a pipe while it lives: no file, which a file-size limit would cut short.
// The pipe never blocks the writer (a text beyond its megabyte would be lost, not waited for).
class StderrPipe {
  public:
    StderrPipe() {
      std::cerr.flush();
      std::fflush(stderr);
      if (pipe2(fds, O_CLOEXEC) != 0)
        return;
      fcntl(fds[0], F_SETFL, O_NONBLOCK);
      fcntl(fds[1], F_SETFL, O_NONBLOCK);
      fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
      saved = dup(2);
      dup2(fds[1], 2);
      close(fds[1]);
    }
    ~StderrPipe() { take(); }
    std::string take() {
      if (saved < 0)
        return text;
      std::cerr.flush();
      std::fflush(stderr);
      dup2(saved, 2);
      close(saved);
      saved = -1;
      char buffer[4096];
      ssize_t n;
      while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
      close(fds[0]);
      return text;
    }

  private:
    int fds[2] = {-1, -1};
    int saved = -1;
    std::string text;
};

// What the window says on standard error when a signal ends it.
std::string endBySignal(JorvakGUI::MainWindow &w) {
  StderrPipe err;
  w.endBySignal(SIGTERM);
  return err.take();
}

QStringList rowTexts(const QListWidget *list) {
  QStringList texts;
  for (int r = 0; r < list->count(); ++r)
    texts << list->item(r)->text();
  return texts;
}

// Acts on the list of several recoveries once it shows (every 50 ms, ten seconds at most),
// recording its text and rows first.
struct RecoveryChoice {
    QString intro;
    QStringList rows, after;
    std::function<void(QDialog *, QListWidget *)> act;
    int tries = 200;
    bool seen = false;
    bool wholeRows = false; // the list as wide as its longest row
    void arm() {
      QTimer::singleShot(50, [this] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d->objectName() != "recoveryChoice")
          return --tries > 0 ? arm() : void();
        seen = true;
        for (QLabel *label : d->findChildren<QLabel *>())
          intro += label->text();
        auto *list = d->findChild<QListWidget *>("recoveryList");
        rows = rowTexts(list);
        wholeRows = list->viewport()->width() >= list->sizeHintForColumn(0);
        act(d, list);
      });
    }
    void wait() {
      while (!seen && tries > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// The temporary files of writes beside the files of the folder.
std::string partFiles(const bfs::path &folder) {
  std::string parts;
  for (const auto &entry : bfs::directory_iterator(folder))
    if (entry.path().filename().string().find(".part") != std::string::npos)
      parts += entry.path().filename().string() + " ";
  return parts;
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Another set beside the embedded system's recovery `recovery` (tag 1), tag `tag` ("-2", ...):
// its project copy with the parameter m at `m` ("3" keeps the recovery's edit) and referring to
// the set's own copy of the system file, a copy of tag 1's. Returns the project copy.
bfs::path writeRecoverySet(const bfs::path &recovery, const std::string &tag, const std::string &m) {
  const bfs::path folder = recovery.parent_path(), copy = folder / (".embedded_system.jvkx.autosave" + tag);
  write(copy, replaced(replaced(slurp(recovery), "name=\"m\">3<", "name=\"m\">" + m + "<"), ".system.jvkmx.autosave\"",
                       ".system.jvkmx.autosave" + tag + "\""));
  write(folder / (".system.jvkmx.autosave" + tag), slurp(folder / ".system.jvkmx.autosave"));
  return copy;
}

// Every path that writes a file of the user's, onto a full disk (a file-size limit): the file
// stays as it was byte for byte (a new one is not made), the failure is said (status bar,
// echo view, standard error, and a box for what the user asked for), and no temporary stays.
TEST_F(Recovery, EveryWriteOntoAFullDiskKeepsTheFileAndSaysSo) {
  const bfs::path projectFile = project();
  const bfs::path folder = projectFile.parent_path();
  const bfs::path recovery = folder / ".embedded_system.jvkx.autosave";
  const bfs::path exported = folder / "exported.jvkmx";
  const bfs::path otherProject = folder / "other.jvkx";
  const std::string before = slurp(projectFile), system = slurp(folder / "system.jvkmx");
  write(otherProject, "<other/>\n");
  MainWindow w({q(projectFile)});
  waitIdle(w);
  edit(w, "3", "1.5*m");
  std::string lastAutosave;
  struct Case {
      const char *what;
      std::function<void()> write;
      bfs::path file;
      std::function<std::string()> content; // what the file holds before and after (none: no file)
      std::string said;
      bool box, echo;
  };
  const std::string unable = "Unable to write XML file ";
  const Case cases[] = {
    {"File > Save", [&] { w.findAction("Save")->trigger(); }, projectFile, [&] { return before; },
     "embedded_system.jvkx: File too large; the file is left as it was", true, true},
    {"the export of an element",
     [&] {
       whenShown<JorvakGUI::SaveModelDialog>([&](JorvakGUI::SaveModelDialog *d) {
         d->getModelFile()->setFile(q(exported));
         d->accept();
       });
       w.exportElement("Export Model-Element");
     },
     exported, nullptr, unable + exported.string() + ": File too large", true, true},
    {"the first autosave", [&] { w.autoSaveProject(); }, recovery, nullptr, "The recovery file cannot be written: ", false,
     true},
    {"an autosave over the last one",
     [&] {
       {
         const FileSizeLimit none(RLIM_INFINITY);
         w.autoSaveProject();
       }
       ASSERT_TRUE(bfs::exists(recovery));
       lastAutosave = slurp(recovery);
       setText(w.getDocument(), "scalarParameter", "m", "5");
       w.autoSaveProject();
     },
     recovery, [&] { return lastAutosave; }, "The recovery file cannot be written: ", false, true},
    {"the recovery at a signal", [&] { w.endBySignal(SIGTERM); }, recovery, [&] { return lastAutosave; },
     "the latest unsaved changes cannot be kept (", false, false},
    {"Save As", [&] { w.saveProjectAs(q(otherProject)); }, otherProject, [] { return std::string("<other/>\n"); },
     "other.jvkx: File too large; the file is left as it was", false, false},
    {"Save As into a folder that does not exist", [&] { w.saveProjectAs(q(folder / "missing" / "x.jvkx")); },
     folder / "missing" / "x.jvkx", nullptr, "x.jvkx: No such file or directory", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MainWindow::exitOK = true;
    w.getEchoView()->clearOutput();
    w.statusBar()->clearMessage();
    BoxCatcher box;
    if (c.box)
      box.arm();
    StderrPipe pipe;
    {
      const FileSizeLimit full(100);
      ASSERT_TRUE(full.isActive());
      c.write();
    }
    const std::string err = pipe.take();
    if (c.content) {
      ASSERT_TRUE(bfs::exists(c.file));
      EXPECT_EQ(slurp(c.file), c.content());
    } else
      EXPECT_FALSE(bfs::exists(c.file));
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    // Nothing is said to be left as it was where there was no file.
    if (!bfs::exists(c.file.parent_path())) {
      EXPECT_EQ(err.find("left as it was"), std::string::npos) << err;
    }
    if (c.echo) {
      EXPECT_TRUE(w.statusBar()->currentMessage().contains("File too large")) << w.statusBar()->currentMessage().toStdString();
      EXPECT_TRUE(w.getEchoView()->getBrowser()->toPlainText().contains(QString::fromStdString(c.said)))
        << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    }
    if (c.box) {
      box.wait();
      EXPECT_EQ(box.title, "Save failed");
      EXPECT_TRUE(box.text.contains(QString::fromStdString(c.said))) << box.text.toStdString();
      // What became of each file is said once.
      for (const QString &line : box.text.split('\n'))
        EXPECT_LE(line.count("left as it was"), 1) << box.text.toStdString();
    }
    EXPECT_EQ(partFiles(folder), "");
  }
  // Save wrote neither file: the model file is whole too.
  EXPECT_EQ(slurp(folder / "system.jvkmx"), system);
  MainWindow::exitOK = true;
}

// A recovery file that is not a plain file of this user (a link to a file elsewhere, another
// user's file, or one whose copy of a referenced file is another user's) is not offered: its
// edits are neither restored nor evaluated, the start says it was ignored and why, and the file
// stays. Another user's files need root to make (the cases are skipped otherwise).
TEST_F(Recovery, ARecoveryFileThatIsNotThisUsersOwnIsIgnoredAndSaidSo) {
  const bool root = geteuid() == 0;
  struct Case {
      const char *what;
      bool needsRoot;
      std::string why;
  };
  const Case cases[] = {{"a link to a file elsewhere", false, "it is a symbolic link"},
                        {"another user's file", true, "it belongs to another user (uid 4321)"},
                        {"another user's copy of the model file", true, "its copy "}};
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !root)
      continue;
    const bfs::path projectFile = project("case" + std::to_string(n++));
    const bfs::path folder = projectFile.parent_path();
    const bfs::path recovery = folder / ".embedded_system.jvkx.autosave";
    const bfs::path copy = folder / ".system.jvkmx.autosave";
    std::string text = replaced(slurp(projectFile), "name=\"m\">2<", "name=\"m\">7<");
    if (c.what == cases[0].what) {
      write(folder / "elsewhere", text);
      bfs::create_symlink(folder / "elsewhere", recovery);
    } else if (c.what == cases[1].what) {
      write(recovery, text);
      ASSERT_EQ(chown(recovery.c_str(), 4321, 4321), 0);
    } else {
      write(recovery, replaced(text, "href=\"system.jvkmx\"", "href=\".system.jvkmx.autosave\""));
      write(copy, slurp(folder / "system.jvkmx"));
      ASSERT_EQ(chown(copy.c_str(), 4321, 4321), 0);
    }
    BoxCatcher offer;
    testing::internal::CaptureStderr();
    const std::unique_ptr<MainWindow> window = openAnswering({q(projectFile)}, QMessageBox::Yes, offer);
    MainWindow &w = *window;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(offer.title, "");
    EXPECT_FALSE(w.isWindowModified());
    EXPECT_EQ(parameterM(w), "2");
    const std::string said = "The recovery file " + recovery.string() + " is ignored: " + c.why;
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_TRUE(w.getEchoView()->getBrowser()->toPlainText().contains(QString::fromStdString(said)))
      << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    EXPECT_TRUE(bfs::exists(bfs::symlink_status(recovery)));
  }
}

// A recovery the user keeps for later (No) is never written over: the window's autosave goes
// beside it under a name of its own, and so does that of a window whose file another editor
// wrote over. The recovery at a signal is written with the autosave off. The next start offers
// them all in one list; Discard removes only the chosen one.
TEST_F(Recovery, ADeclinedRecoveryIsNeverWrittenOverAndEachWindowKeepsItsOwn) {
  ASSERT_FALSE(QSettings().value("mainwindow/options/autosave", false).toBool());
  const bfs::path folder = dir.path();
  const bfs::path first = folder / ".Project.jvkx.autosave", second = folder / ".Project.jvkx.autosave-2",
                  third = folder / ".Project.jvkx.autosave-3";
  std::string firstText;
  {
    MainWindow w({});
    waitIdle(w);
    rename(w, "first");
    const std::string err = endBySignal(w);
    EXPECT_NE(err.find("the unsaved changes are kept in " + first.string() + ";"), std::string::npos) << err;
    ASSERT_TRUE(bfs::exists(first));
    firstText = slurp(first);
    EXPECT_NE(firstText.find("name=\"first\""), std::string::npos) << firstText;
  }
  const std::string otherEditors = "<JorvakProject name=\"another editor's\"/>\n";
  {
    BoxCatcher offer;
    const std::unique_ptr<MainWindow> window = openAnswering({}, QMessageBox::No, offer);
    MainWindow &w = *window;
    EXPECT_EQ(offer.title, "Recovery");
    EXPECT_TRUE(offer.text.contains(q(first))) << offer.text.toStdString();
    EXPECT_FALSE(w.isWindowModified());
    rename(w, "second");
    w.autoSaveProject();
    EXPECT_EQ(slurp(first), firstText);
    ASSERT_TRUE(bfs::exists(second));
    EXPECT_NE(slurp(second).find("name=\"second\""), std::string::npos);
    // Another editor wrote over this window's file: it is that editor's now.
    write(second, otherEditors);
    w.autoSaveProject();
    EXPECT_EQ(slurp(second), otherEditors);
    EXPECT_NE(slurp(third).find("name=\"second\""), std::string::npos);
    const std::string err = endBySignal(w);
    EXPECT_NE(err.find("the unsaved changes are kept in " + third.string() + ";"), std::string::npos) << err;
  }
  EXPECT_EQ(slurp(first), firstText);
  // All three in one list, each with its tag and time; Discard removes only the chosen one.
  RecoveryChoice choice;
  choice.act = [&](QDialog *d, QListWidget *list) {
    list->setCurrentRow(1);
    d->findChild<QPushButton *>("recoveryDiscard")->click();
    choice.after = rowTexts(list);
    d->findChild<QPushButton *>("recoveryKeep")->click();
  };
  choice.arm();
  {
    MainWindow w({});
    waitIdle(w);
    choice.wait();
    EXPECT_FALSE(w.isWindowModified());
  }
  ASSERT_EQ(choice.rows.size(), 3) << choice.rows.join("\n").toStdString();
  EXPECT_TRUE(choice.rows[0].startsWith(q(first) + " (tag 1, kept ")) << choice.rows[0].toStdString();
  EXPECT_TRUE(choice.rows[1].startsWith(q(second) + " (tag 2, kept ")) << choice.rows[1].toStdString();
  EXPECT_TRUE(choice.rows[2].startsWith(q(third) + " (tag 3, kept ")) << choice.rows[2].toStdString();
  EXPECT_TRUE(choice.intro.contains("3 earlier sessions")) << choice.intro.toStdString();
  // Each row says what its set changes (the project was never saved), whole.
  for (const QString &row : choice.rows)
    EXPECT_TRUE(row.contains("is not on disk: all")) << row.toStdString();
  EXPECT_TRUE(choice.wholeRows);
  ASSERT_EQ(choice.after.size(), 2);
  EXPECT_EQ(choice.after[1], choice.rows[2]);
  EXPECT_EQ(slurp(first), firstText);
  EXPECT_FALSE(bfs::exists(second));
  EXPECT_TRUE(bfs::exists(third));
}

// Recoveries that hold the same changes (sessions answered No, each autosaving the same edit)
// are offered once, the list saying where the others are; restoring one removes the others.
TEST_F(Recovery, RecoveriesWithTheSameChangesAreOfferedOnceAndTheRestSkippedSaidSo) {
  const bfs::path projectFile = project();
  const bfs::path folder = projectFile.parent_path();
  const bfs::path recovery = leaveRecovery(projectFile);
  ASSERT_TRUE(bfs::exists(recovery));
  // Two more sets with the same edits (their references name their own tag's copies), and
  // one with another edit.
  for (const char *tag : {"-2", "-3"})
    writeRecoverySet(recovery, tag, "3");
  const bfs::path other = writeRecoverySet(recovery, "-4", "8");
  RecoveryChoice choice;
  choice.act = [&](QDialog *d, QListWidget *list) {
    list->setCurrentRow(0);
    d->findChild<QPushButton *>("recoveryRestore")->click();
  };
  choice.arm();
  MainWindow w({q(projectFile)});
  waitIdle(w);
  choice.wait();
  ASSERT_EQ(choice.rows.size(), 2) << choice.rows.join("\n").toStdString();
  EXPECT_TRUE(choice.rows[0].startsWith(q(recovery) + " (tag 1")) << choice.rows[0].toStdString();
  EXPECT_TRUE(choice.rows[0].contains("the same changes are also in " + q(folder / ".embedded_system.jvkx.autosave-2")))
    << choice.rows[0].toStdString();
  EXPECT_TRUE(choice.rows[0].contains(q(folder / ".embedded_system.jvkx.autosave-3"))) << choice.rows[0].toStdString();
  EXPECT_TRUE(choice.rows[1].startsWith(q(other) + " (tag 4")) << choice.rows[1].toStdString();
  EXPECT_TRUE(w.isWindowModified());
  EXPECT_EQ(parameterM(w), "3");
  for (const char *gone : {".embedded_system.jvkx.autosave-2", ".system.jvkmx.autosave-2", ".embedded_system.jvkx.autosave-3",
                           ".system.jvkmx.autosave-3"})
    EXPECT_FALSE(bfs::exists(folder / gone)) << gone;
  EXPECT_TRUE(bfs::exists(other));
  EXPECT_TRUE(bfs::exists(recovery));
}

// Two sets of one project in the list: each row is whole (its name not cut at the list's
// edge) and says what the set changes against the saved files, the references to its own
// copies read as references to the files they stand for.
TEST_F(Recovery, TheRecoveryListShowsWholeRowsAndWhatEachSetChanges) {
  const bfs::path projectFile = project();
  const bfs::path folder = projectFile.parent_path();
  const bfs::path recovery = leaveRecovery(projectFile);
  ASSERT_TRUE(bfs::exists(recovery));
  const bfs::path other = writeRecoverySet(recovery, "-2", "8");
  int widest = 0, shown = 0;
  RecoveryChoice choice;
  choice.act = [&](QDialog *d, QListWidget *list) {
    const QFontMetrics metrics(list->font());
    for (const QString &row : choice.rows)
      for (const QString &line : row.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    shown = list->viewport()->width();
    d->findChild<QPushButton *>("recoveryKeep")->click();
  };
  choice.arm();
  {
    MainWindow w({q(projectFile)});
    waitIdle(w);
    choice.wait();
  }
  ASSERT_EQ(choice.rows.size(), 2) << choice.rows.join("\n").toStdString();
  EXPECT_LE(widest, shown) << "rows are cut at the list's edge";
  const QString mass = "\nChanges against system.jvkmx:\n  - 20: <mass>m</mass>\n  + 20: <mass>1.5*m</mass>";
  for (const auto &[row, m] : {std::pair{0, "3"}, std::pair{1, "8"}}) {
    const QString expected = "\nChanges against embedded_system.jvkx:\n"
                             "  - 11: <pv:scalarParameter name=\"m\">2</pv:scalarParameter>\n"
                             "  + 11: <pv:scalarParameter name=\"m\">" +
                             QString(m) + "</pv:scalarParameter>" + mass;
    EXPECT_TRUE(choice.rows[row].endsWith(expected)) << choice.rows[row].toStdString();
  }
  EXPECT_TRUE(bfs::exists(recovery));
  EXPECT_TRUE(bfs::exists(other));
}

// The lines a recovery changes, as the list shows them.
TEST(RecoveryDifference, TellsTheChangedLinesOfAFile) {
  jorvak_test::TestDirectory dir{"jorvakgui-difference-"};
  const bfs::path saved = bfs::path(dir.path()) / "p.jvkx", kept = bfs::path(dir.path()) / ".p.jvkx.autosave-3";
  const std::string lines = "<a>\n<b>1</b>\n<c>2</c>\n<d>3</d>\n<e href=\"sub/m.xml\"/>\n</a>\n";
  const std::string many = "<a>\n<b>9</b>\n<c>9</c>\n<d>9</d>\n<e href=\"sub/m.xml\"/>\n</a>\n";
  struct Case {
      const char *what;
      std::string kept;
      int maxLines;
      QString told;
  } cases[] = {
    {"the same", lines, 8, "No changes against p.jvkx."},
    {"one line changed", replaced(lines, "<c>2", "<c>5"), 8, "Changes against p.jvkx:\n  - 3: <c>2</c>\n  + 3: <c>5</c>"},
    // Two changes apart: the line between them is no change.
    {"two lines apart", replaced(replaced(lines, "<b>1", "<b>7"), "<d>3", "<d>8"), 8,
     "Changes against p.jvkx:\n  - 2: <b>1</b>\n  + 2: <b>7</b>\n  - 4: <d>3</d>\n  + 4: <d>8</d>"},
    {"a line added", replaced(lines, "<d>", "<x/>\n<d>"), 8, "Changes against p.jvkx:\n  + 4: <x/>"},
    {"a reference to a copy", replaced(lines, "sub/m.xml", "sub/.m.xml.autosave-3"), 8, "No changes against p.jvkx."},
    {"more changes than told", many, 2,
     QString::fromUtf8("Changes against p.jvkx:\n  - 2: <b>1</b>\n  - 3: <c>2</c>\n  … and 4 more changed lines")},
  };
  write(saved, lines);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write(kept, c.kept);
    EXPECT_EQ(JorvakGUI::recoveryDifference(q(saved), q(kept), c.maxLines).toStdString(), c.told.toStdString());
  }
  const QString missing = JorvakGUI::recoveryDifference(q(saved), q(bfs::path(dir.path()) / "gone"));
  EXPECT_TRUE(missing.startsWith(q(bfs::path(dir.path()) / "gone") + " cannot be read: ")) << missing.toStdString();
  // An untitled project's recovery has no saved file beside it.
  EXPECT_EQ(JorvakGUI::recoveryDifference(q(bfs::path(dir.path()) / "Project.jvkx"), q(kept)).toStdString(),
            "Project.jvkx is not on disk: all 6 lines are new.");
}

// The project was saved by another editor after its recovery was written: the offer says so
// with both times, and the restored window asks before a save overwrites the newer file.
TEST_F(Recovery, ARecoveryOlderThanItsProjectSaysSoAndTheSaveAsksFirst) {
  const bfs::path projectFile = project();
  const bfs::path recovery = leaveRecovery(projectFile);
  ASSERT_TRUE(bfs::exists(recovery));
  const std::string newer = replaced(slurp(projectFile), "name=\"m\">2<", "name=\"m\">9<");
  write(projectFile, newer);
  bfs::last_write_time(projectFile, bfs::last_write_time(recovery) + 60);
  BoxCatcher offer;
  const std::unique_ptr<MainWindow> window = openAnswering({q(projectFile)}, QMessageBox::Yes, offer);
  MainWindow &w = *window;
  EXPECT_EQ(offer.title, "Recovery");
  const QRegularExpression said(QRegularExpression::escape(q(projectFile)) +
                                " was changed on disk \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\) after these changes "
                                "were kept \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)");
  EXPECT_TRUE(said.match(offer.text).hasMatch()) << offer.text.toStdString();
  // The model file did not change since: no word about it.
  EXPECT_FALSE(offer.text.contains("system.jvkmx was changed")) << offer.text.toStdString();
  EXPECT_TRUE(w.isWindowModified());
  EXPECT_EQ(parameterM(w), "3");
  BoxCatcher ask;
  ask.answer = QMessageBox::No;
  ask.arm();
  EXPECT_FALSE(w.saveProject());
  EXPECT_EQ(ask.title, "Save");
  EXPECT_EQ(slurp(projectFile), newer);
  EXPECT_TRUE(w.isWindowModified());
}

// A project opened from the menu (not only the first one of the start) gets its recovery
// offered; restored, the recovery is the window's own, which its autosave writes again.
// The recovery is offered at the start before the project is evaluated (the question does not
// wait for a long evaluation of what may never be opened), in the maximized window that
// "--maximized" asked for, whatever size the window had last time.
TEST_F(Recovery, TheRecoveryIsOfferedBeforeTheModelIsEvaluatedInAMaximizedWindow) {
  const bfs::path projectFile = project();
  const bfs::path evaluated = bfs::path(dir.path()) / "evaluated";
  // The parameter m notes in a file each time the project on disk is evaluated.
  const std::string m = "name=\"m\">2<";
  std::string text = slurp(projectFile);
  ASSERT_NE(text.find(m), std::string::npos);
  text.replace(text.find(m), m.size(), "name=\"m\">\nopen('" + evaluated.string() + "', 'w').close()\nret = 2\n<");
  write(projectFile, text);
  ASSERT_TRUE(bfs::exists(leaveRecovery(projectFile)));
  ASSERT_TRUE(bfs::exists(evaluated)) << "the parameter did not note its evaluation";
  bfs::remove(evaluated);
  {
    QWidget last;
    last.resize(400, 300);
    QSettings().setValue("mainwindow/geometry", last.saveGeometry());
  }

  bool evaluatedFirst = true, maximized = false;
  BoxCatcher offer;
  offer.when = [&] {
    evaluatedFirst = bfs::exists(evaluated);
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *window = qobject_cast<JorvakGUI::MainWindow *>(top))
        maximized = window->isMaximized();
    return true;
  };
  std::unique_ptr<MainWindow> w = openAnswering({"--maximized", q(projectFile)}, QMessageBox::Yes, offer);
  EXPECT_EQ(offer.title, "Recovery");
  EXPECT_FALSE(evaluatedFirst) << "the project was evaluated before the question";
  EXPECT_TRUE(maximized);
  EXPECT_TRUE(w->isMaximized());
  // Restored: the kept edits are what was opened and evaluated, never the file on disk.
  EXPECT_EQ(parameterM(*w), "3");
  EXPECT_TRUE(w->isWindowModified());
  EXPECT_FALSE(bfs::exists(evaluated));
}

TEST_F(Recovery, OpeningAProjectFromTheMenuOffersItsRecovery) {
  const bfs::path projectFile = project();
  const bfs::path recovery = leaveRecovery(projectFile);
  MainWindow w({});
  waitIdle(w);
  BoxCatcher offer;
  offer.answer = QMessageBox::Yes;
  // The file dialog comes first (a box catcher passes it by).
  offer.tries = 400;
  offer.arm();
  whenShown<QFileDialog>([&](QFileDialog *d) { answerFileDialog(d, q(projectFile), {"*.jvkx"}); });
  w.findAction("Open...")->trigger();
  offer.wait();
  EXPECT_EQ(offer.title, "Recovery");
  EXPECT_TRUE(offer.text.contains(q(recovery))) << offer.text.toStdString();
  EXPECT_EQ(w.getProjectFilePath(), q(projectFile));
  EXPECT_TRUE(w.isWindowModified());
  EXPECT_EQ(parameterM(w), "3");
  setText(w.getDocument(), "scalarParameter", "m", "6");
  w.autoSaveProject();
  EXPECT_NE(slurp(recovery).find("name=\"m\">6<"), std::string::npos);
  EXPECT_FALSE(bfs::exists(projectFile.parent_path() / ".embedded_system.jvkx.autosave-2"));
}

// A recovery that fails half way (the model file's copy written, the project's too large)
// leaves no copy behind, and at a signal says that nothing was kept. Written, each file is
// this user's alone; the offer names the copy with the project's, and Discard removes both.
TEST_F(Recovery, AFailedRecoveryLeavesNoCopyAndDiscardRemovesEveryCopyItOffered) {
  const bfs::path projectFile = project();
  const bfs::path folder = projectFile.parent_path();
  const bfs::path recovery = folder / ".embedded_system.jvkx.autosave", copy = folder / ".system.jvkmx.autosave";
  {
    MainWindow w({q(projectFile)});
    waitIdle(w);
    // The project's recovery gets larger than the model file's copy.
    edit(w, ("3" + std::string(6000, ' ')).c_str(), "1.5*m");
    std::string err;
    {
      const FileSizeLimit full(4000);
      ASSERT_TRUE(full.isActive());
      StderrPipe pipe;
      w.autoSaveProject();
      err = pipe.take();
      EXPECT_FALSE(bfs::exists(copy));
      EXPECT_FALSE(bfs::exists(recovery));
      err += endBySignal(w);
    }
    EXPECT_NE(err.find("The recovery file cannot be written: "), std::string::npos) << err;
    EXPECT_NE(err.find("the unsaved changes cannot be kept (Unable to write XML file " + recovery.string()), std::string::npos)
      << err;
    EXPECT_NE(err.find("; nothing was kept."), std::string::npos) << err;
    EXPECT_FALSE(bfs::exists(copy));
    EXPECT_FALSE(bfs::exists(recovery));
    EXPECT_EQ(partFiles(folder), "");
    MainWindow::exitOK = true;
    err = endBySignal(w);
    EXPECT_NE(err.find("the unsaved changes are kept in " + recovery.string() + " (and " + copy.string() + ")"),
              std::string::npos)
      << err;
    for (const bfs::path &written : {recovery, copy})
      EXPECT_EQ(bfs::status(written).permissions(), bfs::owner_read | bfs::owner_write) << written;
  }
  BoxCatcher offer;
  const std::unique_ptr<MainWindow> w = openAnswering({q(projectFile)}, QMessageBox::Discard, offer);
  EXPECT_TRUE(offer.text.contains(q(recovery))) << offer.text.toStdString();
  EXPECT_TRUE(offer.text.contains(q(folder / "system.jvkmx") + " in " + q(copy))) << offer.text.toStdString();
  EXPECT_FALSE(bfs::exists(recovery));
  EXPECT_FALSE(bfs::exists(copy));
  EXPECT_FALSE(w->isWindowModified());
}

// The recovery of an editor that is still open is its own: another editor on the project
// neither offers nor removes it (its window could be killed before its next autosave); once
// that editor is gone, it is offered.
// Where locks are not shared (a FUSE view of the folder), the other editor's lock is not seen:
// its pid in the lock file, of a process here that holds it open, keeps its recovery all the same.
TEST_F(Recovery, ALiveEditorsRecoveryIsNeitherOfferedNorRemovedByAnother) {
  for (const bool unseen : {false, true}) {
  SCOPED_TRACE(unseen ? "locks not shared" : "locks shared");
  const bfs::path projectFile = project(unseen ? "unseen" : "a");
  const bfs::path folder = projectFile.parent_path();
  const bfs::path recovery = folder / ".embedded_system.jvkx.autosave", copy = folder / ".system.jvkmx.autosave";
  QProcess child;
  startChild(projectFile, child);
  ASSERT_TRUE(bfs::exists(recovery));
  const std::string kept = slurp(recovery), keptCopy = slurp(copy);
  std::optional<testsupport::FileLocksSeam> seam;
  if (unseen)
    seam.emplace(testsupport::FileLocksSeam::Mode::unseen, bfs::canonical(folder).string());
  {
    BoxCatcher offer;
    testing::internal::CaptureStderr();
    const std::unique_ptr<MainWindow> window = openAnswering({q(projectFile)}, QMessageBox::Discard, offer);
    MainWindow &w = *window;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(offer.title, "") << offer.text.toStdString();
    EXPECT_TRUE(w.getEchoView()->getBrowser()->toPlainText().contains(
      "The recovery file " + q(recovery) + " belongs to an editor that is still open: not offered."))
      << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    EXPECT_EQ(err.find("Removed the recovery file"), std::string::npos) << err;
    // This window's own autosave takes names of its own.
    edit(w, "5", "2*m");
    w.autoSaveProject();
    EXPECT_TRUE(bfs::exists(folder / ".embedded_system.jvkx.autosave-2"));
    EXPECT_TRUE(bfs::exists(folder / ".system.jvkmx.autosave-2"));
  }
  EXPECT_EQ(slurp(recovery), kept);
  EXPECT_EQ(slurp(copy), keptCopy);
  EXPECT_FALSE(bfs::exists(folder / ".embedded_system.jvkx.autosave-2"));
  // Gone, the editor's recovery is offered (its lock went with it).
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(60000));
  BoxCatcher offer;
  const std::unique_ptr<MainWindow> w = openAnswering({q(projectFile)}, QMessageBox::Yes, offer);
  EXPECT_EQ(offer.title, "Recovery");
  EXPECT_TRUE(offer.text.contains(q(recovery))) << offer.text.toStdString();
  EXPECT_TRUE(w->isWindowModified());
  EXPECT_EQ(parameterM(*w), "3");
  }
}

// Where the file system has no locks the autosave goes on without them, said once.
TEST_F(Recovery, WithoutFileLocksTheAutosaveGoesOnAndSaysSoOnce) {
  const bfs::path projectFile = project();
  const bfs::path recovery = projectFile.parent_path() / ".embedded_system.jvkx.autosave";
  testsupport::FileLocksSeam seam(testsupport::FileLocksSeam::Mode::refused, bfs::canonical(projectFile.parent_path()).string());
  MainWindow w({q(projectFile)});
  waitIdle(w);
  edit(w, "3", "1.5*m");
  w.autoSaveProject();
  ASSERT_TRUE(bfs::exists(recovery));
  EXPECT_NE(slurp(recovery).find(">3<"), std::string::npos);
  edit(w, "4", "2*m");
  w.autoSaveProject();
  EXPECT_NE(slurp(recovery).find(">4<"), std::string::npos);
  const QString echo = w.getEchoView()->getBrowser()->toPlainText();
  EXPECT_EQ(echo.count("has no file locks: the recovery files are kept without them."), 1) << echo.toStdString();
  EXPECT_EQ(echo.count("cannot be locked"), 0) << echo.toStdString();
  w.findAction("Save")->trigger();
  EXPECT_FALSE(bfs::exists(recovery));
}

// A file locked as a live window or writer locks it: an OFD lock conflicts with another open
// file even in one process. Returns the descriptor that holds the lock.
int lockAsLiveWriter(const bfs::path &file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &whole), 0) << file;
  return fd;
}

// The temporary through which a writer of `recovery` that is gone (its pid names no process)
// was replacing it whole, half written.
bfs::path killedWritersTemporary(const bfs::path &recovery, int n = 0) {
  const bfs::path temporary = recovery.parent_path() / ("." + recovery.filename().string() + ".part" +
                                                      std::to_string(jorvak_test::deadProcessId()) + "-" + std::to_string(n));
  write(temporary, "<?xml version=\"1.0\"?><half");
  return temporary;
}

// What an editor killed at any point of its first autosave leaves: the name it claimed, empty,
// the temporary it was writing that name through, or the copy of a referenced file without the
// project's recovery that would refer to it. The next editor on the project removes them and
// says so once; nothing is offered or warned of again. Held by a window that lives (here: this
// test), the same files stay.
TEST_F(Recovery, WhatAnEditorKilledDuringItsAutosaveLeftIsRemovedWithANoteOnce) {
  struct Case {
      const char *what;
      std::vector<std::pair<std::string, std::string>> files; // name, content ("" empty)
      std::vector<std::pair<std::string, std::string>> locks; // recovery, its project recovery
      std::vector<std::string> removed;
      std::string said;
      std::vector<std::string> temporaries = {}; // the recoveries a temporary was writing
  };
  const std::string project = ".embedded_system.jvkx.autosave", copy = ".system.jvkmx.autosave";
  const Case cases[] = {
    {"killed between claiming the project's name and writing it", {{project, ""}}, {{project, project}}, {project},
     "it is empty (an editor ended before it wrote it)"},
    {"killed between claiming a copy's name and writing it", {{copy, ""}}, {{copy, project}}, {copy},
     "it is empty (an editor ended before it wrote it)"},
    {"killed between the copy and the project's claim", {{copy, "COPY"}}, {{copy, project}}, {copy},
     "it belongs to was never written (its editor ended before)"},
    {"killed between the copy and the project's write", {{copy, "COPY"}, {project, ""}},
     {{copy, project}, {project, project}}, {project, copy}, "it is empty"},
    {"an empty claim of an editor without locks", {{project, ""}}, {}, {project}, "it is empty"},
    {"killed while it wrote the project's recovery", {{copy, "COPY"}, {project, ""}},
     {{copy, project}, {project, project}}, {project, copy}, "it is empty", {project}},
    {"killed while it wrote a copy", {{copy, ""}}, {{copy, project}}, {copy}, "it is empty", {copy}},
    {"killed while it wrote a copy of an editor without locks", {{copy, ""}}, {}, {copy}, "it is empty", {copy}},
  };
  int n = 0;
  for (const Case &c : cases) {
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (held ? ", held by a live window" : ""));
      const bfs::path projectFile = this->project("case" + std::to_string(n++));
      const bfs::path folder = projectFile.parent_path();
      auto full = [&](const std::string &name) { return folder / name; };
      for (const auto &[name, content] : c.files)
        write(full(name), content == "COPY" ? slurp(folder / "system.jvkmx") : content);
      std::vector<int> fds;
      for (const auto &[name, head] : c.locks) {
        write(full(name + ".lock"), full(head).string() + "\n");
        if (held)
          fds.push_back(lockAsLiveWriter(full(name + ".lock")));
      }
      // A live window's temporary holds its own lock while it is written.
      std::vector<bfs::path> temporaries;
      for (const std::string &name : c.temporaries) {
        temporaries.push_back(killedWritersTemporary(full(name)));
        if (held)
          fds.push_back(lockAsLiveWriter(temporaries.back()));
      }
      if (held && c.locks.empty()) {
        for (const int fd : fds)
          ::close(fd);
        continue;
      }
      BoxCatcher offer;
      std::string err;
      {
        StderrPipe pipe;
        const std::unique_ptr<MainWindow> w = openAnswering({q(projectFile)}, QMessageBox::No, offer);
        err = pipe.take();
        EXPECT_FALSE(w->isWindowModified());
      }
      EXPECT_EQ(offer.title, "") << offer.text.toStdString();
      EXPECT_EQ(err.find("does not parse"), std::string::npos) << err;
      for (const std::string &name : c.removed) {
        EXPECT_EQ(bfs::exists(full(name)), held) << name;
        EXPECT_EQ(err.find("Removed the recovery file " + full(name).string() + ": ") != std::string::npos, !held) << err;
        EXPECT_EQ(bfs::exists(full(name + ".lock")), held) << name;
      }
      if (!held) {
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
      }
      for (const bfs::path &temporary : temporaries)
        EXPECT_EQ(bfs::exists(temporary), held) << temporary;
      for (const int fd : fds)
        ::close(fd);
      if (held)
        continue;
      // Nothing is left to say at the next open.
      StderrPipe again;
      {
        MainWindow w({q(projectFile)});
        waitIdle(w);
      }
      const std::string later = again.take();
      EXPECT_EQ(later.find("recovery file"), std::string::npos) << later;
    }
  }
}


// An editor killed while a later autosave replaced its recovery leaves the recovery whole and
// the temporary it was writing. The recovery is kept for later, so no window writes that tag
// again: the next window on the project sweeps the temporary, and so does each autosave of a
// window (one killed beside it while that window is open). A temporary whose writer lives (it
// holds the temporary's lock, or has it open where its lock is not seen) stays.
TEST_F(Recovery, ATemporaryOfAKilledAutosaveIsSweptByTheNextWindowAndAutosaveNotALiveWritersOne) {
  const bfs::path projectFile = project();
  const bfs::path recovery = leaveRecovery(projectFile), copy = projectFile.parent_path() / ".system.jvkmx.autosave";
  ASSERT_TRUE(bfs::exists(recovery));
  const std::string kept = slurp(recovery);
  const bfs::path killed = killedWritersTemporary(recovery), killedCopy = killedWritersTemporary(copy, 3);
  const bfs::path locked = killedWritersTemporary(recovery, 1);
  const int lock = lockAsLiveWriter(locked);
  // Held open by a live process of this pid namespace whose lock is not seen: its pid is known
  // once it holds the file.
  const bfs::path made = killedWritersTemporary(recovery, 2);
  const std::unique_ptr<jorvak_test::ChildProcess> holder = jorvak_test::holdWriterLock(made.string(), false);
  const bfs::path heldOpen = projectFile.parent_path() / ("." + recovery.filename().string() + ".part" +
                                                      std::to_string(holder->pid()) + "-0");
  bfs::rename(made, heldOpen);
  {
    BoxCatcher offer;
    const std::unique_ptr<MainWindow> window = openAnswering({q(projectFile)}, QMessageBox::No, offer);
    MainWindow &w = *window;
    EXPECT_EQ(offer.title, "Recovery");
    EXPECT_FALSE(bfs::exists(killed));
    EXPECT_FALSE(bfs::exists(killedCopy));
    EXPECT_TRUE(bfs::exists(locked));
    EXPECT_TRUE(bfs::exists(heldOpen));
    EXPECT_EQ(slurp(recovery), kept);
    // Another editor is killed in its autosave of the kept recovery while this window is open.
    const bfs::path later = killedWritersTemporary(recovery, 4);
    edit(w, "5", "2*m");
    w.autoSaveProject();
    EXPECT_TRUE(bfs::exists(projectFile.parent_path() / ".embedded_system.jvkx.autosave-2"));
    EXPECT_FALSE(bfs::exists(later));
    EXPECT_TRUE(bfs::exists(locked));
    EXPECT_TRUE(bfs::exists(heldOpen));
    EXPECT_EQ(slurp(recovery), kept);
  }
  ::close(lock);
  holder->killAndReap();
  // Their writers gone, the next window on the project takes them too.
  {
    BoxCatcher offer;
    const std::unique_ptr<MainWindow> w = openAnswering({q(projectFile)}, QMessageBox::No, offer);
    EXPECT_EQ(offer.title, "Recovery");
  }
  EXPECT_FALSE(bfs::exists(locked));
  EXPECT_FALSE(bfs::exists(heldOpen));
  EXPECT_EQ(slurp(recovery), kept);
}

}
