// The window's files when things go wrong: the autosave as recovery (kept when the editor is
// killed or ended by a signal, offered at the next start, gone after a save), Save As into
// another folder, an open that fails, a stopped run's rows, the question before quitting a
// run, and the run directories of killed editors. Each test runs in a fresh directory and HOME.
#include "editor/core/file_item_data.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/ending_signals.h"
#include "editor/mainwindow/temp_directory.h"
#include "editor/tests/window_helpers.h"
#include "timeseries/file.h"
#include "xmlhelper/dom.h"
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <set>
#include <gtest/gtest.h>
#include <QAction>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTextBrowser>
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
    static int runner(const bfs::path &file, QString *output) {
      return run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", q(file)}, output);
    }

    // Starts the child test below on the project, waits until it has autosaved and sends it
    // the signal. Returns its run directory; `status` and `err` get how it ended.
    bfs::path endChild(const bfs::path &projectFile, int signal, QProcess &child) {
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
      const bfs::path rundir = rest.left(rest.indexOf('\n')).toStdString();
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

  // A link put in place of the recovery file is never written through.
  const bfs::path elsewhere = bfs::path(dir.path()) / "elsewhere";
  write(elsewhere, "kept");
  bfs::remove(recovery);
  bfs::create_symlink(elsewhere, recovery);
  w.autoSaveProject();
  EXPECT_EQ(slurp(elsewhere), "kept");
  EXPECT_TRUE(w.statusBar()->currentMessage().contains("it is not a file of this user"));
  bfs::remove(recovery);
  MainWindow::exitOK = true;
  w.autoSaveProject();
  ASSERT_TRUE(bfs::exists(recovery));

  // Saving the project alone leaves the model file's edit unsaved: the recovery stays.
  ASSERT_TRUE(w.saveProject());
  EXPECT_TRUE(bfs::exists(recovery));
  EXPECT_NE(slurp(projectFile).find("href=\"system.jvkmx\""), std::string::npos);
  w.findAction("Save")->trigger();
  EXPECT_FALSE(bfs::exists(recovery));
  EXPECT_FALSE(bfs::exists(systemCopy));
  EXPECT_NE(slurp(projectFile.parent_path() / "system.jvkmx").find("<mass>1.5*m</mass>"), std::string::npos);
}

TEST_F(Recovery, AKilledEditorsRecoveryIsOfferedAtTheNextStartAndItsRunDirectoryRemoved) {
  const bfs::path projectFile = project();
  const bfs::path recovery = projectFile.parent_path() / ".embedded_system.jvkx.autosave";
  QProcess child;
  const bfs::path rundir = endChild(projectFile, SIGKILL, child);
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  // The blocks of its series files begin with its run directory's name (while that is there).
  const std::string blocks = bfs::exists(rundir) ? H5::File::createShmName(rundir) + "_" : std::string();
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

TEST_F(Recovery, SaveAsElsewhereRebasesTheReferencesSoTheCopyOpensAndRuns) {
  const bfs::path projectFile = project();
  const bfs::path copy = bfs::path(dir.path()) / "b" / "c" / "copy.jvkx";
  bfs::create_directories(copy.parent_path());
  std::size_t files = 0;
  {
    MainWindow w({q(projectFile)});
    waitIdle(w);
    files = w.getFiles().size();
    ASSERT_TRUE(w.saveProjectAs(q(copy)));
  }
  const std::string text = slurp(copy);
  EXPECT_NE(text.find("href=\"../../a/system.jvkmx\""), std::string::npos) << text;
  QString output;
  EXPECT_EQ(runner(copy, &output), 0) << output.toStdString();
  MainWindow w({q(copy)});
  waitIdle(w);
  ASSERT_EQ(w.getFiles().size(), files);
  EXPECT_EQ(file(w, "system.jvkmx")->getFileInfo().canonicalFilePath(), q(bfs::canonical(projectFile.parent_path() / "system.jvkmx")));
  EXPECT_TRUE(MainWindow::exitOK);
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
  while (!bfs::exists(rows) && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(bfs::exists(rows));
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
