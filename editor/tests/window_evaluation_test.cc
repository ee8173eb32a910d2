// An evaluation that does not end (an endless loop in a parameter of the project): the window
// is shown while it runs, its busy dialog stops it with the interpreter's interrupt error,
// which is reported at its place, and the model stays as it was.

#include "editor/core/document_form.h"
#include "editor/core/project.h"
#include "editor/dialogs/property_dialog.h"
#include "editor/trees/element_tree_model.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/file_item_data.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/tests/window_helpers.h"
#include "editor/widgets/laws/tyre_widgets.h"
#include "editor/widgets/values/from_file_widget.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/rotation_widgets.h"
#include "editor/widgets/values/variable_widget.h"
#include "editor/widgets/values/vector_widgets.h"
#include <QCheckBox>
#include "preprocessor/eval.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>
#include <functional>
#include <iostream>
#include <sstream>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDialog>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <xercesc/dom/DOMNodeList.hpp>
#include "xmlhelper/dom.h"

namespace {

namespace bfs = boost::filesystem;
using JorvakGUI::MainWindow;
using namespace window_test;

struct Endless {
    const char *evaluator;
    const char *code;
    // What the interpreter says of an interrupted evaluation.
    const char *interrupted;
};

const Endless endless[] = {
  {"python", "\nwhile True:\n  pass\nret = 1\n", "KeyboardInterrupt"},
  {"octave", "while true, end; ret = 1", "Interrupt exception"},
};

// The falling body with the evaluator and one parameter, `a`, whose code never ends.
std::string endlessProject(const Endless &c) {
  std::string project = slurp(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml");
  project = project.substr(project.find("<JorvakProject"));
  project.replace(project.find(">xmlflat<"), 9, std::string(">") + c.evaluator + "<");
  return "<pv:Embed xmlns:pv=\"http://www.jorvak.org/Plexary\"><pv:Parameter>\n<pv:scalarParameter name=\"a\">" +
         std::string(c.code) + "</pv:scalarParameter>\n</pv:Parameter>" + project + "</pv:Embed>\n";
}

// The wait of an evaluation shown: the window's dialog, or a run's in the status bar.
QWidget *shownBusyDialog() {
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "evaluationBusyDialog" && w->isVisible())
      return w;
    if (auto *run = w->findChild<QWidget *>("runEvaluationWait"); run && run->isVisible())
      return run;
  }
  return nullptr;
}

// Once the busy dialog shows (the window waits in it), runs `whileBusy` and presses Stop.
class StopOnceBusy {
  public:
    explicit StopOnceBusy(std::function<void()> whileBusy_) : whileBusy(std::move(whileBusy_)) {
      QObject::connect(&timer, &QTimer::timeout, [this] {
        QWidget *busy = shownBusyDialog();
        if (!busy)
          return;
        timer.stop();
        seen = true;
        whileBusy();
        for (QPushButton *b : busy->findChildren<QPushButton *>())
          if (b->text() == "Stop")
            b->click();
      });
      timer.start(50);
    }
    bool seen = false;

  private:
    std::function<void()> whileBusy;
    QTimer timer;
};

// Standard error while it lives.
class CapturedErrors {
  public:
    CapturedErrors() : saved(std::cerr.rdbuf(text.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(saved); }
    std::string str() const { return text.str(); }

  private:
    std::stringstream text;
    std::streambuf *saved;
};

class Evaluation : public InTestDirectory, public ::testing::WithParamInterface<Endless> {};

TEST_P(Evaluation, TheWindowShowsAndStopEndsTheEvaluationWithItsErrorLeavingTheModel) {
  const Endless &c = GetParam();
  const bfs::path file = bfs::path(dir.path()) / "endless.jvkx";
  write(file, endlessProject(c));
  CapturedErrors errors;
  // What a signal does to the program before the evaluation: an interpreter's recovery from
  // the interrupt must not leave its own handler in the program's place (a later Ctrl-C would
  // then crash the editor).
  struct sigaction intBefore {}, termBefore {};
  sigaction(SIGINT, nullptr, &intBefore);
  sigaction(SIGTERM, nullptr, &termBefore);
  // The window is made: the endless evaluation of the preview starts once the project is open.
  MainWindow w({QString::fromStdString(file.string())});
  w.show();
  std::string shown;
  StopOnceBusy stop([&] {
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isEvaluating());
    EXPECT_FALSE(w.isOpeningProject());
    // No other run starts while one evaluates.
    w.simulate();
    EXPECT_EQ(w.statusBar()->currentMessage(), "An evaluation is still running; wait for its end or stop it.");
    // Nor does the autosave timer write anything meanwhile.
    w.autoSaveProject();
    EXPECT_FALSE(bfs::exists(bfs::path(dir.path()) / ".Project.jvkx.autosave"));
    shown = JorvakGUI::documentText(w.getDocument());
  });
  QElapsedTimer t;
  t.start();
  while ((w.isOpeningProject() || w.isEvaluating()) && t.elapsed() < 120000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(stop.seen);
  ASSERT_FALSE(w.isOpeningProject());
  EXPECT_FALSE(w.isEvaluating());
  EXPECT_FALSE(shownBusyDialog());
  // The preview's error names the interrupt and the file of the parameter.
  const std::string said = errors.str();
  EXPECT_NE(said.find(c.interrupted), std::string::npos) << said;
  EXPECT_NE(said.find(file.string()), std::string::npos) << said;
  EXPECT_NE(w.getRunFailureNote(), "");
  EXPECT_FALSE(MainWindow::exitOK);
  // The project is open, as it was read.
  ASSERT_TRUE(w.getProject());
  EXPECT_EQ(JorvakGUI::documentText(w.getDocument()), shown);
  EXPECT_FALSE(w.isWindowModified());
  EXPECT_EQ(w.getNumberOfUndos(), 0);
  struct sigaction intAfter {}, termAfter {};
  sigaction(SIGINT, nullptr, &intAfter);
  sigaction(SIGTERM, nullptr, &termAfter);
  EXPECT_EQ(intAfter.sa_handler, intBefore.sa_handler);
  EXPECT_EQ(termAfter.sa_handler, termBefore.sa_handler);

  // The parameters evaluated in the window (as for an element's dialog) are stopped alike.
  MainWindow::exitOK = true;
  StopOnceBusy stopParameters([] {});
  CapturedErrors parameterErrors;
  const auto levels = w.updateParameters(w.getProject());
  EXPECT_TRUE(stopParameters.seen);
  const std::string reported = parameterErrors.str();
  EXPECT_EQ(reported.rfind("An exception occurred in updateParameters: ", 0), 0u) << reported;
  EXPECT_NE(reported.find(c.interrupted), std::string::npos) << reported;
  EXPECT_NE(reported.find(file.string()), std::string::npos) << reported;
  EXPECT_EQ(levels.size(), 1u);
  EXPECT_FALSE(MainWindow::exitOK);
  EXPECT_EQ(JorvakGUI::documentText(w.getDocument()), shown);

  // The walk over the levels (an element's name with "{...}") evaluates them again: alike.
  MainWindow::exitOK = true;
  StopOnceBusy stopWalk([] {});
  CapturedErrors walkErrors;
  w.evaluateForAllArrayPattern(levels, "{a}", w.getDocument()->getDocumentElement());
  EXPECT_TRUE(stopWalk.seen);
  const std::string walked = walkErrors.str();
  EXPECT_EQ(walked.rfind("Failed to add parameters: ", 0), 0u) << walked;
  EXPECT_NE(walked.find(c.interrupted), std::string::npos) << walked;
  EXPECT_FALSE(MainWindow::exitOK);

  // The interpreter serves the next evaluation as before.
  MainWindow::exitOK = true;
  w.updateParameters(nullptr);
  EXPECT_EQ(w.getEvaluator()->cast<double>(w.getEvaluator()->eval("2*3")), 6.0);
  EXPECT_TRUE(MainWindow::exitOK);
}

// A widget that evaluates a value itself (to show it, to check it, to read the file it names)
// runs the model code as the window's evaluations run: an endless expression gets the busy
// dialog, and its Stop ends it with the interpreter's interrupt error. Each kind of widget that
// evaluates, in turn.
class WidgetEvaluation : public InTestDirectory {};

TEST_F(WidgetEvaluation, StopEndsAnEndlessValueOfEveryWidgetKind) {
  const bfs::path file = bfs::path(dir.path()) / "widgets.jvkx";
  write(file, endlessProject({"python", "1", ""}));
  MainWindow w({QString::fromStdString(file.string())});
  w.show();
  waitForProject(w);
  waitIdle(w);
  const QString endless = "next(x for x in iter(int, 1) if x)";
  using namespace JorvakGUI;
  struct Case {
      const char *kind;
      std::function<void()> evaluate;
      bool throws; // the tyre widget takes a failed evaluation for a text still being typed
  };
  const Case cases[] = {
    {"scalar", [&] { ScalarWidget(endless).getEvalMat(); }, true},
    {"string", [&] { StringWidget(endless).getEvalMat(); }, true},
    {"vector", [&] { VecWidget(std::vector<QString>{"1", endless}).getEvalMat(); }, true},
    {"matrix", [&] { MatWidget(QStringMatrix{{"1", endless}}).getEvalMat(); }, true},
    {"rotation about an axis", [&] {
       AboutXWidget angle;
       angle.setValue(endless);
       angle.getEvalMat();
     }, true},
    {"data file", [&] {
       FromFileWidget data;
       data.getCheckBox()->setChecked(true);
       data.setFile("{" + endless + "}");
       data.getEvalMat();
     }, true},
    {"tyre property file", [&] { MagicFormula62Widget().inputFileChanged(endless); }, false},
  };
  // Should an evaluation run on the window's thread, nothing would stop it: the test ends.
  std::atomic<bool> done{false};
  std::thread watchdog([&done] {
    for (int i = 0; i < 1200 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) {
      std::cout << "an evaluation of a widget did not stop: it runs on the window's thread" << std::endl;
      std::_Exit(1);
    }
  });
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    StopOnceBusy stop([] {});
    std::string error;
    try {
      c.evaluate();
    } catch (const std::exception &e) {
      error = e.what();
    }
    EXPECT_TRUE(stop.seen) << "no busy dialog";
    if (c.throws) {
      EXPECT_NE(error.find("KeyboardInterrupt"), std::string::npos) << error;
    }
    EXPECT_FALSE(w.isEvaluating());
  }
  done = true;
  watchdog.join();
  // The interpreter serves the next evaluation, and a value that ends shows no dialog.
  StopOnceBusy none([] {});
  EXPECT_EQ(JorvakGUI::evaluateToText("2*3"), "6");
  EXPECT_FALSE(none.seen);
}

// A long call of one builtin holds the interpreter's lock and sees no interrupt until it
// returns. The stand-in is a call of the C library through ctypes.PyDLL, which keeps the lock:
// read() of a pipe to which the test writes once it has seen what it checks.
std::string blockingProject(int fd) {
  const std::string code = "\nimport ctypes\nctypes.PyDLL(None).read(" + std::to_string(fd) +
                           ", ctypes.create_string_buffer(1), 1)\nret = 0.5\n";
  return endlessProject({"python", code.c_str(), ""});
}

QPushButton *stopButton(QWidget *busy) {
  for (QPushButton *b : busy->findChildren<QPushButton *>())
    if (b->text() == "Stop")
      return b;
  return nullptr;
}

class LongBuiltin : public InTestDirectory {};

// Stop never waits for the interpreter: the window answers at once, says after a few seconds
// that the evaluation does not stop, and the evaluation ends when its call returns.
TEST_F(LongBuiltin, StopReturnsTheWindowAtOnceAndSaysWhenTheEvaluationDoesNotStop) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const bfs::path file = bfs::path(dir.path()) / "builtin.jvkx";
  write(file, blockingProject(pipeEnds[0]));
  CapturedErrors errors;
  // Should the window never answer, the call returns after a minute all the same, and the test
  // fails on the late answer instead of waiting without end.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 600 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done)
      [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], "x", 1);
  });
  struct Join {
      std::atomic<bool> &done;
      std::thread &watchdog;
      ~Join() {
        done = true;
        watchdog.join();
      }
  } join{done, watchdog};
  MainWindow w({QString::fromStdString(file.string())});
  w.show();
  QElapsedTimer sinceStop;
  qint64 firstAnswer = -1, stuckAfter = -1;
  bool released = false;
  QString said;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget *busy = shownBusyDialog();
    if (!busy || released)
      return;
    if (!sinceStop.isValid()) {
      stopButton(busy)->click();
      sinceStop.start();
      return;
    }
    if (firstAnswer < 0)
      firstAnswer = sinceStop.elapsed();
    if (w.isEvaluationStuck() || sinceStop.elapsed() > 20000) {
      stuckAfter = sinceStop.elapsed();
      if (QLabel *text = busy->findChild<QLabel *>("evaluationBusyText"))
        said = text->text();
      EXPECT_TRUE(stopButton(busy)->isEnabled());
      released = true;
      ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
    }
  });
  poll.start(20);
  QElapsedTimer t;
  t.start();
  while ((w.isOpeningProject() || w.isEvaluating()) && t.elapsed() < 120000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!released) {
    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
  }
  ASSERT_FALSE(w.isOpeningProject());
  ASSERT_TRUE(sinceStop.isValid()) << "no busy dialog";
  EXPECT_GE(firstAnswer, 0);
  EXPECT_LT(firstAnswer, 1000) << "the window waited after Stop";
  // Not before the notice's time (a coarse timer of Qt fires up to 5 % early).
  EXPECT_GE(stuckAfter, MainWindow::stopNoticeMs * 9 / 10);
  EXPECT_LT(stuckAfter, MainWindow::stopNoticeMs + 5000);
  EXPECT_TRUE(said.contains("does not stop")) << said.toStdString();
  EXPECT_FALSE(w.isEvaluating());
  EXPECT_FALSE(w.isEvaluationStuck());
  EXPECT_FALSE(shownBusyDialog());
  // The interpreter serves the next evaluation.
  w.updateParameters(nullptr);
  EXPECT_EQ(w.getEvaluator()->cast<double>(w.getEvaluator()->eval("2*3")), 6.0);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// Presses Stop once the busy dialog shows (`first` runs before), and again once the window
// says that the evaluation does not stop: that ends the editor.
class StopTwice {
  public:
    explicit StopTwice(MainWindow &w, std::function<void()> first = [] {}) {
      QObject::connect(&poll, &QTimer::timeout, [this, &w, first] {
        QWidget *busy = shownBusyDialog();
        if (!busy)
          return;
        if (!stopped) {
          first();
          stopButton(busy)->click();
          stopped = true;
        } else if (w.isEvaluationStuck())
          stopButton(busy)->click();
      });
      poll.start(20);
    }

  private:
    QTimer poll;
    bool stopped = false;
};

// The second Stop of an evaluation that does not stop ends the editor, its unsaved edits in
// the recovery file: run in a child process of this program (the child's part below).
const char *const stopTwiceKey = "JORVAKGUI_STOP_TWICE_PROJECT";

// An earlier session's recovery kept beside the project (answered No) keeps its name: the
// edits go under the next tag, and that is the file the editor names.
TEST_F(LongBuiltin, ASecondStopEndsTheEditorWithTheEditsKept) {
  const bfs::path file = bfs::path(dir.path()) / "builtin.jvkx";
  const bfs::path earlier = MainWindow::recoveryFile(QString::fromStdString(file.string())).toStdString();
  const bfs::path own = MainWindow::recoveryFile(QString::fromStdString(file.string()), 2).toStdString();
  const std::string earlierText = "<JorvakProject xmlns=\"http://www.jorvak.org/JorvakXML\" name=\"earlier\"/>\n";
  write(earlier, earlierText);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(stopTwiceKey, QString::fromStdString(file.string()));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer t;
  t.start();
  child.start("/proc/self/exe", {"--gtest_filter=LongBuiltinChild.DISABLED_StopsTwice", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(child.waitForFinished(120000));
  const std::string out = QString::fromUtf8(child.readAll()).toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out;
  EXPECT_EQ(child.exitCode(), 1) << out;
  EXPECT_NE(out.find("did not end when asked to stop"), std::string::npos) << out;
  EXPECT_NE(out.find("the unsaved changes are kept in " + own.string() + ";"), std::string::npos) << out;
  EXPECT_TRUE(bfs::exists(own));
  EXPECT_EQ(slurp(earlier), earlierText);
}

// Disabled: it runs only as the child of ASecondStopEndsTheEditorWithTheEditsKept.
TEST(LongBuiltinChild, DISABLED_StopsTwice) {
  const QString file = qEnvironmentVariable(stopTwiceKey);
  ASSERT_FALSE(file.isEmpty()) << "the child of ASecondStopEndsTheEditorWithTheEditsKept";
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  write(file.toStdString(), blockingProject(pipeEnds[0]));
  // The earlier session's recovery is offered first, before the project is evaluated: kept.
  BoxCatcher offer;
  offer.answer = QMessageBox::No;
  offer.arm();
  MainWindow w({file});
  w.show();
  // An edit that is not saved yet.
  StopTwice stop(w, [&w] { w.setWindowModified(true); });
  QElapsedTimer t;
  t.start();
  while ((w.isOpeningProject() || w.isEvaluating()) && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ADD_FAILURE() << "the editor did not end";
  ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
}

// A parameter whose evaluation never ends (one long call of a builtin, which no Stop ends),
// OK, Stop, Stop: the editor ends with the edit kept. Its restore evaluates nothing, so that
// the user can mend the parameter, save and run.
const char *const keptUnevaluatedKey = "JORVAKGUI_KEPT_UNEVALUATED_PROJECT";
const char *const neverEnds = "sum(range(10**11))*0+0.5";

// The project's parameter m (the mass of the shipped embedded system's rod).
xercesc::DOMElement *parameterM(const MainWindow &w) {
  Plexary::X x;
  xercesc::DOMNodeList *list = w.getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
  for (XMLSize_t i = 0; i < list->getLength(); ++i) {
    auto *e = static_cast<xercesc::DOMElement *>(list->item(i));
    if (x % e->getAttribute(x % "name") == "m")
      return e;
  }
  return nullptr;
}

std::string valueOfM(const MainWindow &w) {
  Plexary::X x;
  xercesc::DOMElement *m = parameterM(w);
  return m ? x % m->getTextContent() : std::string();
}

void setM(MainWindow &w, const char *code) {
  Plexary::X x;
  xercesc::DOMElement *m = parameterM(w);
  ASSERT_TRUE(m);
  m->setTextContent(x % code);
  w.setWindowModified(true);
}

// Runs the disabled test `test` of this program in a child process, the project's path in the
// environment variable `key`: its exit code (-1 when it did not end within two minutes), its
// output in `out`.
int runChild(const char *test, const char *key, const bfs::path &file, std::string &out) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(key, QString::fromStdString(file.string()));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start("/proc/self/exe", {QString("--gtest_filter=") + test, "--gtest_also_run_disabled_tests"});
  const bool ended = child.waitForFinished(120000);
  out = QString::fromUtf8(child.readAll()).toStdString();
  if (!ended) {
    child.kill();
    child.waitForFinished(5000);
    return -1;
  }
  return child.exitCode();
}

// Mends m (an edit, not saved) and presses Refresh: the preview runs and succeeds.
void mendAndRefresh(MainWindow &w) {
  MainWindow::exitOK = true;
  setM(w, "0.5");
  w.findAction("Refresh scene view")->trigger();
  waitIdle(w);
  EXPECT_EQ(w.getRunFailureNote(), "");
  EXPECT_TRUE(MainWindow::exitOK);
}

// The line of the echo view that starts so (empty when none does).
QString echoLine(const MainWindow &w, const QString &start) {
  for (const QString &line : w.getEchoView()->getBrowser()->toPlainText().split('\n'))
    if (line.startsWith(start))
      return line;
  return QString();
}

// The project's recovery, noted as one whose evaluation never ended, is offered and restored
// without evaluating; mended, the model evaluates, saves and runs.
void restoreUnevaluatedMendAndSave(const bfs::path &file, const bfs::path &recovery) {
  // Should the restore evaluate, the window would wait for ever: the test fails at once.
  BoxCatcher offer;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&offer] {
    if (!offer.title.isEmpty() && shownBusyDialog()) {
      ADD_FAILURE() << "the restore evaluates the model";
      std::cout.flush();
      std::_Exit(1);
    }
  });
  watch.start(50);
  offer.answer = QMessageBox::Yes;
  offer.arm();
  MainWindow w({QString::fromStdString(file.string())});
  // Answered once the preview of the project as saved has ended: the restore's own preview
  // then starts, and is refused.
  offer.when = [&w] { return !w.isRunning(); };
  waitForProject(w);
  waitIdle(w);
  offer.wait();
  EXPECT_EQ(offer.title, "Recovery");
  EXPECT_TRUE(offer.text.contains("they are restored without evaluating the model")) << offer.text.toStdString();
  EXPECT_TRUE(w.isWindowModified());
  EXPECT_EQ(valueOfM(w), neverEnds);
  const QString echo = w.getEchoView()->getBrowser()->toPlainText();
  EXPECT_TRUE(echo.contains("The model is not evaluated until it is changed or Refresh is pressed")) << echo.toStdString();
  // The refused preview of the restore and the restore's own message, each on a line of its own.
  EXPECT_TRUE(echoLine(w, "The model is not evaluated: the editor ended while").endsWith("to evaluate it."))
    << echo.toStdString();
  EXPECT_FALSE(echoLine(w, "Restored the unsaved changes of ").isEmpty()) << echo.toStdString();
  // Until the user changes it or asks, nothing evaluates it (a preview says why).
  w.refresh();
  waitIdle(w);
  // On a line of its own, and the view's note says that no preview ran.
  const QStringList echoLines = w.getEchoView()->getBrowser()->toPlainText().split('\n');
  EXPECT_TRUE(std::any_of(echoLines.begin(), echoLines.end(), [](const QString &line) {
    return line.startsWith("The model is not evaluated: the editor ended while") && line.endsWith("to evaluate it.");
  })) << echoLines.join("\n").toStdString();
  EXPECT_NE(w.getRunFailureNote(), "");
  if (QLabel *note = w.getStaleViewNote()) {
    EXPECT_EQ(note->text(), MainWindow::heldViewMessage);
  }
  // Mended, it evaluates, saves and runs.
  mendAndRefresh(w);
  w.findAction("Save")->trigger();
  EXPECT_FALSE(w.isWindowModified());
  EXPECT_FALSE(bfs::exists(recovery));
  EXPECT_NE(slurp(file).find("name=\"m\">0.5<"), std::string::npos);
  QString output;
  EXPECT_EQ(run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", QString::fromStdString(file.string())}, &output), 0)
    << output.toStdString();
}

TEST_F(LongBuiltin, ARecoveryWhoseEvaluationNeverEndedIsRestoredUnevaluatedAndCanBeMended) {
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "embedded_system", dir.path());
  const bfs::path file = bfs::path(dir.path()) / "embedded_system.jvkx";
  const bfs::path recovery = MainWindow::recoveryFile(QString::fromStdString(file.string())).toStdString();
  std::string out;
  ASSERT_EQ(runChild("LongBuiltinChild.DISABLED_EditsAnEndlessParameterAndStopsTwice", keptUnevaluatedKey, file, out), 1)
    << out;
  EXPECT_NE(out.find("the unsaved changes are kept in " + recovery.string() + ";"), std::string::npos) << out;
  ASSERT_TRUE(bfs::exists(recovery));
  EXPECT_NE(slurp(recovery).find(neverEnds), std::string::npos);

  restoreUnevaluatedMendAndSave(file, recovery);
}

// Disabled: the child of ARecoveryWhoseEvaluationNeverEndedIsRestoredUnevaluatedAndCanBeMended.
TEST(LongBuiltinChild, DISABLED_EditsAnEndlessParameterAndStopsTwice) {
  const QString file = qEnvironmentVariable(keptUnevaluatedKey);
  ASSERT_FALSE(file.isEmpty());
  MainWindow w({file});
  w.show();
  waitForProject(w);
  waitIdle(w);
  setM(w, neverEnds);
  StopTwice stop(w);
  w.refresh();
  ADD_FAILURE() << "the editor did not end";
}

// A recovery kept without the note (an older editor's, or written before its value was ever
// evaluated) whose value never ends: its restore evaluates, Stop, Stop ends the editor. The
// recovery stays, noted, so that the next start restores it without evaluating.
const char *const restoreEndlessKey = "JORVAKGUI_RESTORE_ENDLESS_PROJECT";

TEST_F(LongBuiltin, ARestoreWhoseEvaluationNeverEndsIsOfferedUnevaluatedNextTime) {
  // The chain's parameters are evaluated as it opens (its count n is one of them).
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", dir.path());
  const bfs::path file = bfs::path(dir.path()) / "pendulum_chain.jvkx";
  const bfs::path recovery = MainWindow::recoveryFile(QString::fromStdString(file.string())).toStdString();
  std::string kept = slurp(file);
  const std::string m = "name=\"m\">";
  const std::size_t at = kept.find(m);
  ASSERT_NE(at, std::string::npos);
  kept.replace(at + m.size(), kept.find('<', at) - at - m.size(), neverEnds);
  write(recovery, kept);
  std::string out;
  ASSERT_EQ(runChild("LongBuiltinChild.DISABLED_RestoresAndStopsTwice", restoreEndlessKey, file, out), 1) << out;
  EXPECT_NE(out.find("did not end when asked to stop"), std::string::npos) << out;
  EXPECT_NE(out.find("stay in " + recovery.string() + ";"), std::string::npos) << out;
  ASSERT_TRUE(bfs::exists(recovery));
  EXPECT_EQ(slurp(recovery), kept);
  restoreUnevaluatedMendAndSave(file, recovery);
}

// Disabled: the child of ARestoreWhoseEvaluationNeverEndsIsOfferedUnevaluatedNextTime.
TEST(LongBuiltinChild, DISABLED_RestoresAndStopsTwice) {
  const QString file = qEnvironmentVariable(restoreEndlessKey);
  ASSERT_FALSE(file.isEmpty());
  BoxCatcher offer;
  offer.answer = QMessageBox::Yes;
  offer.arm();
  MainWindow w({file});
  w.show();
  StopTwice stop(w);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ADD_FAILURE() << "the editor did not end; the offer said: " << offer.text.toStdString();
}

// Opening a large model: the busy dialog of its preview's evaluation says how far it has got;
// Stop gives the window back, which says what happened on a line of the echo view and in the
// status line, and nothing of the model, saved or not, is lost. The stand-in of a long
// evaluation is the shipped chain whose rods from the fifth on have a mass that never ends
// (a loop of Python code, which sees the interrupt).
class LargeModel : public InTestDirectory {};

// Presses Stop once the busy dialog's bar has moved (the progress then seen in `text`, `done`
// and `total`); `whileBusy` runs first.
class StopOnceMoved {
  public:
    explicit StopOnceMoved(std::function<void()> whileBusy_ = [] {}) : whileBusy(std::move(whileBusy_)) {
      QObject::connect(&poll, &QTimer::timeout, [this] {
        QWidget *busy = shownBusyDialog();
        if (!busy)
          return;
        auto *bar = busy->findChild<QProgressBar *>("evaluationProgressBar");
        auto *line = busy->findChild<QLabel *>("evaluationProgressText");
        if (!bar || !line || bar->value() <= 0)
          return;
        poll.stop();
        text = line->text();
        done = bar->value();
        total = bar->maximum();
        whileBusy();
        stopButton(busy)->click();
      });
      poll.start(20);
    }
    QString text;
    int done = -1, total = -1;

  private:
    std::function<void()> whileBusy;
    QTimer poll;
};

TEST_F(LargeModel, OpeningShowsHowFarItsEvaluationGotAndStopSaysWhatHappenedKeepingTheModel) {
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", dir.path());
  const bfs::path file = bfs::path(dir.path()) / "pendulum_chain.jvkx";
  const bfs::path link = bfs::path(dir.path()) / "link.jvkmx";
  const int rods = 60;
  std::string project = slurp(file);
  const std::string n = "name=\"n\">";
  const std::size_t at = project.find(n);
  ASSERT_NE(at, std::string::npos);
  project.replace(at + n.size(), project.find('<', at) - at - n.size(), std::to_string(rods));
  write(file, project);
  std::string rod = slurp(link);
  const std::string mass = "<mass>m</mass>";
  ASSERT_NE(rod.find(mass), std::string::npos);
  rod.replace(rod.find(mass), mass.size(), "<mass>m if i &lt; 5 else next(x for x in iter(int, 1) if x)</mass>");
  write(link, rod);
  CapturedErrors errors;

  MainWindow w({QString::fromStdString(file.string())});
  w.show();
  std::string shown;
  StopOnceMoved stop([&] { shown = JorvakGUI::documentText(w.getDocument()); });
  QElapsedTimer t;
  t.start();
  // The preview evaluates once the project is open.
  while ((w.isOpeningProject() || w.isEvaluating()) && t.elapsed() < 120000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_GT(stop.done, 0) << "no progress shown";
  ASSERT_FALSE(w.isOpeningProject());
  // Every rod's elements are counted from the Embed's start: the bar stood short of its end.
  EXPECT_GT(stop.total, 5 * rods);
  EXPECT_LT(stop.done, stop.total);
  EXPECT_EQ(stop.text, QString("%1 of %2 XML elements").arg(stop.done).arg(stop.total));

  // The window answers and says what happened: the interrupt's error, then what it means.
  EXPECT_FALSE(w.isEvaluating());
  EXPECT_FALSE(shownBusyDialog());
  ASSERT_TRUE(w.getProject());
  const QString said = echoLine(w, "Preview stopped at element ");
  EXPECT_TRUE(said.endsWith(QString(" of %1 of the expanded model while evaluating it: the model is shown unevaluated and "
                                    "the 3D view keeps its last picture; the model and its unsaved changes stay as they "
                                    "are. Press Refresh to evaluate it again.")
                              .arg(stop.total)))
    << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  const int stoppedAt = said.section(' ', 4, 4).toInt();
  EXPECT_GE(stoppedAt, stop.done);
  EXPECT_LT(stoppedAt, stop.total);
  EXPECT_FALSE(said.contains("KeyboardInterrupt"));
  const QStringList lines = w.getEchoView()->getBrowser()->toPlainText().split('\n');
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
    return line.contains("KeyboardInterrupt") && !line.contains("Preview stopped");
  })) << lines.join('\n').toStdString();
  EXPECT_EQ(w.statusBar()->currentMessage(), said);
  EXPECT_EQ(w.getRunFailureNote(), "Preview stopped: see the echo view.");
  if (QLabel *note = w.getStaleViewNote()) {
    EXPECT_EQ(note->text(), MainWindow::stoppedViewMessage);
    EXPECT_TRUE(note->isVisible());
  }
  EXPECT_NE(errors.str().find(said.toStdString()), std::string::npos) << errors.str();
  EXPECT_FALSE(MainWindow::exitOK);
  // Nothing of the model changed, in the window or on disk.
  EXPECT_EQ(JorvakGUI::documentText(w.getDocument()), shown);
  EXPECT_FALSE(w.isWindowModified());
  EXPECT_EQ(w.getNumberOfUndos(), 0);
  EXPECT_EQ(slurp(file), project);
  EXPECT_EQ(slurp(link), rod);

  // An unsaved edit, a preview of it stopped likewise: the edit stays, and no file is written.
  setM(w, "0.75");
  StopOnceMoved again;
  w.refresh();
  waitIdle(w);
  EXPECT_GT(again.done, 0) << "no progress shown";
  EXPECT_FALSE(w.isEvaluating());
  EXPECT_NE(echoLine(w, "Preview stopped at element ").size(), 0) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  EXPECT_EQ(valueOfM(w), "0.75");
  EXPECT_TRUE(w.isWindowModified());
  EXPECT_EQ(slurp(file), project);
  EXPECT_EQ(slurp(link), rod);
  // The interpreter serves the next evaluation.
  w.updateParameters(nullptr);
  EXPECT_EQ(w.getEvaluator()->cast<double>(w.getEvaluator()->eval("2*3")), 6.0);
}

// A Stop while the project's items are evaluated (the chain's parameters, for its rods' names)
// stops the whole opening: no other evaluation of it asks again, and the window shows the
// model unevaluated, says so, and evaluates it when asked.
TEST_F(LargeModel, OneStopStopsTheOpeningAndTheModelIsShownUnevaluatedUntilAsked) {
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", dir.path());
  const bfs::path file = bfs::path(dir.path()) / "pendulum_chain.jvkx";
  std::string project = slurp(file);
  const std::string m = "name=\"m\">";
  const std::size_t at = project.find(m);
  ASSERT_NE(at, std::string::npos);
  project.replace(at + m.size(), project.find('<', at) - at - m.size(), "next(x for x in iter(int, 1) if x)");
  write(file, project);
  // Every busy dialog is stopped, and counted; the first one's progress is kept.
  int stops = 0;
  QWidget *stopped = nullptr;
  QString progress;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget *busy = shownBusyDialog();
    if (!busy || busy == stopped || !stopButton(busy)->isEnabled())
      return;
    if (++stops == 1)
      if (auto *line = busy->findChild<QLabel *>("evaluationProgressText"))
        progress = line->text();
    stopped = busy;
    stopButton(busy)->click();
  });
  poll.start(20);
  MainWindow w({QString::fromStdString(file.string())});
  w.show();
  QElapsedTimer t;
  t.start();
  while ((w.isOpeningProject() || w.isEvaluating()) && t.elapsed() < 120000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(w.isOpeningProject());
  waitIdle(w);
  EXPECT_EQ(stops, 1);
  // The chain's parameters are n, l and m.
  EXPECT_EQ(progress, "2 of 3 parameters");
  EXPECT_FALSE(w.isEvaluating());
  ASSERT_TRUE(w.getProject());
  const QString said = "The model is not evaluated: its evaluation was stopped while it was opened. Change the model, "
                       "or press Refresh, to evaluate it.";
  EXPECT_EQ(echoLine(w, "The model is not evaluated"), said) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  EXPECT_EQ(w.statusBar()->currentMessage(), said);
  // The parameters asked for (a dialog's) say the same: a model not evaluated yet is no failure.
  MainWindow::exitOK = true;
  w.updateParameters(w.getProject());
  EXPECT_EQ(w.statusBar()->currentMessage(), said);
  EXPECT_TRUE(MainWindow::exitOK);
  MainWindow::exitOK = false;
  EXPECT_EQ(w.getRunFailureNote(), "Preview not run: see the echo view.");
  if (QLabel *note = w.getStaleViewNote()) {
    EXPECT_EQ(note->text(), MainWindow::heldStoppedViewMessage);
    EXPECT_TRUE(note->isVisible());
  }
  EXPECT_FALSE(w.isWindowModified());
  EXPECT_EQ(slurp(file), project);
  // Asked, the window evaluates the model again (and the endless value is stopped again).
  w.findAction("Refresh scene view")->trigger();
  waitIdle(w);
  EXPECT_EQ(stops, 2);
  EXPECT_FALSE(echoLine(w, "Preview stopped at element ").isEmpty())
    << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  if (QLabel *note = w.getStaleViewNote()) {
    EXPECT_EQ(note->text(), MainWindow::stoppedViewMessage);
  }
  // Mended, it previews.
  mendAndRefresh(w);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(slurp(file), project);

  // Stopped again while it opens, the hold is that model's: the next project evaluates.
  ASSERT_TRUE(w.loadProject(QString::fromStdString(file.string()), true));
  waitIdle(w);
  EXPECT_EQ(stops, 3);
  EXPECT_EQ(w.getRunFailureNote(), "Preview not run: see the echo view.");
  const bfs::path other = bfs::path(dir.path()) / "other" / "pendulum_chain.jvkx";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", other.parent_path());
  MainWindow::exitOK = true;
  ASSERT_TRUE(w.loadProject(QString::fromStdString(other.string()), true));
  waitIdle(w);
  EXPECT_EQ(stops, 3);
  EXPECT_EQ(w.getRunFailureNote(), "");
  EXPECT_TRUE(MainWindow::exitOK);
}

// A refusal at the Embed row of a chain names the row by its Embed, on one line, whatever the
// number of rods; a Stop during the preview of an OK is said to be a stop: no value is refused,
// no row marked, and the dialog does not come back.
class EmbedRowRefusal : public InTestDirectory {
  protected:
    //! The chain of that many rods, open, with the preview after each edit.
    std::unique_ptr<MainWindow> openChain(int rods) {
      QSettings().setValue("mainwindow/options/autorefresh", true);
      const bfs::path file = pendulumChain(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain",
                                           bfs::path(dir.path()) / ("chain" + std::to_string(rods)), rods);
      auto w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(file.string())});
      waitForProject(*w);
      waitIdle(*w);
      return w;
    }
    //! The rods' mass set in the Embed row's dialog, and OK.
    static void setMassOfTheRods(MainWindow &w, const QString &mass) {
      auto *rods = w.getFiles().at(0)->getReferences().at(0);
      w.getElementView()->setCurrentIndex(rods->getModelIndex());
      w.openElementEditor(true);
      auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
      ASSERT_TRUE(d);
      JorvakGUI::ExtWidget *row = rowWriting(d, JorvakGUI::JORVAK % "mass");
      ASSERT_TRUE(row);
      row->findChild<QLineEdit *>()->setText(mass);
      d->accept();
      QApplication::processEvents();
    }
};

TEST_F(EmbedRowRefusal, NamesTheRowByItsEmbedOnOneLine) {
  for (const int rods : {300, 3334}) {
    SCOPED_TRACE(rods);
    std::unique_ptr<MainWindow> w = openChain(rods);
    setMassOfTheRods(*w, "m2");
    waitIdle(*w);
    const QString place = QString("/PendulumChain/objects/Link{0..%1}: mass: ").arg(rods - 1);
    const QString echo = w->getEchoView()->getBrowser()->toPlainText();
    const int at = echo.indexOf(place + "Python exception:");
    EXPECT_GE(at, 0) << echo.left(2000).toStdString();
    EXPECT_TRUE(echo.contains("NameError: name 'm2' is not defined")) << echo.left(2000).toStdString();
    // No rod is named one by one.
    EXPECT_FALSE(echo.contains("Link1 ")) << echo.left(2000).toStdString();
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(place + "Python exception:"))
      << w->statusBar()->currentMessage().left(300).toStdString();
    // The dialog came back with the place on its first line, the reason after it.
    auto *shown = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
    ASSERT_TRUE(shown);
    const QString refusal = shown->getRunError();
    EXPECT_EQ(refusal.section('\n', 0, 0), place + "Python exception:") << refusal.left(300).toStdString();
    EXPECT_TRUE(refusal.contains("NameError: name 'm2' is not defined")) << refusal.left(300).toStdString();
    EXPECT_LT(refusal.size(), 2000);
    shown->reject();
    QApplication::processEvents();
  }
}

TEST_F(EmbedRowRefusal, AStopDuringTheEvaluationOfAnOKIsNoRefusal) {
  std::unique_ptr<MainWindow> w = openChain(4);
  w->show();
  StopOnceBusy stop([] {});
  setMassOfTheRods(*w, "next(x for x in iter(int, 1) if x)");
  waitIdle(*w);
  ASSERT_TRUE(stop.seen) << "no busy dialog";
  EXPECT_FALSE(w->isEvaluating());
  const QString echo = w->getEchoView()->getBrowser()->toPlainText();
  EXPECT_TRUE(echo.contains("The evaluation of " + QString::fromStdString((bfs::path(dir.path()) / "chain4" / "link.jvkmx").string()) +
                            " was stopped (KeyboardInterrupt).")) << echo.toStdString();
  EXPECT_FALSE(echo.contains("Python exception")) << echo.toStdString();
  EXPECT_FALSE(echo.contains("Traceback")) << echo.toStdString();
  EXPECT_FALSE(echoLine(*w, "Preview stopped at element ").isEmpty()) << echo.toStdString();
  EXPECT_EQ(w->getRunFailureNote(), "Preview stopped: see the echo view.");
  // Nothing refused: no row is marked, the dialog stays closed, the edit stays.
  EXPECT_TRUE(w->getRunErrors().empty());
  EXPECT_FALSE(w->getOpenEditor());
  const auto *rods = w->getFiles().at(0)->getReferences().at(0);
  EXPECT_FALSE(w->getElementModel()->data(rods->getModelIndex(), Qt::ToolTipRole).toString().contains("Refused"));
  EXPECT_TRUE(w->getFiles().at(0)->getModified());
}

void PrintTo(const Endless &c, std::ostream *out) { *out << c.evaluator; }

INSTANTIATE_TEST_SUITE_P(Evaluators, Evaluation, ::testing::ValuesIn(endless),
                         [](const ::testing::TestParamInfo<Endless> &info) { return std::string(info.param.evaluator); });

}
