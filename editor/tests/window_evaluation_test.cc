// An evaluation that does not end (an endless loop in a parameter of the project): the window
// is shown while it runs, its busy dialog stops it with the interpreter's interrupt error,
// which is reported at its place, and the model stays as it was.

#include "editor/core/document_form.h"
#include "editor/core/project.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/tests/window_helpers.h"
#include "preprocessor/eval.h"
#include <csignal>
#include <functional>
#include <iostream>
#include <sstream>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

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

QDialog *shownBusyDialog() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == "evaluationBusyDialog" && w->isVisible())
      return qobject_cast<QDialog *>(w);
  return nullptr;
}

// Once the busy dialog shows (the window waits in it), runs `whileBusy` and presses Stop.
class StopOnceBusy {
  public:
    explicit StopOnceBusy(std::function<void()> whileBusy_) : whileBusy(std::move(whileBusy_)) {
      QObject::connect(&timer, &QTimer::timeout, [this] {
        QDialog *busy = shownBusyDialog();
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
  // The window is made: the endless evaluation of the preview starts from the event loop.
  MainWindow w({QString::fromStdString(file.string())});
  w.show();
  std::string shown;
  StopOnceBusy stop([&] {
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isEvaluating());
    EXPECT_TRUE(w.isOpeningProject());
    // No other run or evaluation starts while one runs.
    w.refresh();
    EXPECT_EQ(w.statusBar()->currentMessage(), "An evaluation is still running; wait for its end or stop it.");
    // Nor does the autosave timer write anything meanwhile.
    w.autoSaveProject();
    EXPECT_FALSE(bfs::exists(bfs::path(dir.path()) / ".Project.jvkx.autosave"));
    shown = JorvakGUI::documentText(w.getDocument());
  });
  QElapsedTimer t;
  t.start();
  while (w.isOpeningProject() && t.elapsed() < 120000)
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

void PrintTo(const Endless &c, std::ostream *out) { *out << c.evaluator; }

INSTANTIATE_TEST_SUITE_P(Evaluators, Evaluation, ::testing::ValuesIn(endless),
                         [](const ::testing::TestParamInfo<Endless> &info) { return std::string(info.param.evaluator); });

}
