// A preview evaluates on a thread of its own while the window answers: no dialog is modal
// meanwhile; a change of the model while it evaluates makes it give way, and only the newest
// model's preview reaches the runner; an evaluation of the window's own (a dialog's
// parameters) waits for it, and the preview follows.

#include "editor/core/project.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/tests/window_helpers.h"
#include "preprocessor/eval.h"
#include "xmlhelper/dom.h"
#include <csignal>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace {

namespace bfs = boost::filesystem;
using JorvakGUI::MainWindow;
using namespace window_test;

bool waitUntil(const std::function<bool()> &done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// The shipped chain of `rods` rods, each rod's mass evaluated after a pause of Python code, so
// that its preview evaluates for a while.
bfs::path slowChain(const bfs::path &dir, int rods) {
  const bfs::path file = pendulumChain(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", dir, rods);
  const bfs::path link = dir / "link.jvkmx";
  std::string rod = slurp(link);
  const std::string mass = "<mass>m</mass>";
  rod.replace(rod.find(mass), mass.size(), "<mass>__import__('time').sleep(0.1) or m</mass>");
  write(link, rod);
  return file;
}

// Sets the project's parameter m, as an edit of its row does (the window marked modified).
void setM(MainWindow &w, const char *code) {
  Plexary::X x;
  xercesc::DOMNodeList *list = w.getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
  for (XMLSize_t i = 0; i < list->getLength(); ++i) {
    auto *e = static_cast<xercesc::DOMElement *>(list->item(i));
    if (x % e->getAttribute(x % "name") == "m") {
      e->setTextContent(x % code);
      w.setWindowModified(true);
      return;
    }
  }
  ADD_FAILURE() << "no parameter m";
}

// The rods' masses of the flat file the runner reads.
std::set<std::string> flatMasses(const MainWindow &w) {
  const std::string flat = slurp(w.getUniqueTempDir() / "Project.flat.jvkx");
  std::set<std::string> masses;
  const std::regex mass("<(?:\\w+:)?mass>\\s*([^<\\s]*)\\s*<");
  for (auto it = std::sregex_iterator(flat.begin(), flat.end(), mass); it != std::sregex_iterator(); ++it)
    masses.insert((*it)[1]);
  return masses;
}

// The chain open with a preview after each edit; whether a modal window ever showed, and the
// masses of the flat file at each start of the runner.
class PreviewGivesWay : public InTestDirectory {
  protected:
    void SetUp() override {
      InTestDirectory::SetUp();
      QSettings().setValue("mainwindow/options/autorefresh", true);
      w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(slowChain(dir.path(), 12).string())});
      w->show();
      QObject::connect(&watch, &QTimer::timeout, [this] {
        if (QApplication::activeModalWidget())
          modal = true;
      });
      watch.start(5);
      QObject::connect(&w->getProcess(), &QProcess::started, [this] { runs.push_back(flatMasses(*w)); });
    }
    void TearDown() override {
      watch.stop();
      w.reset();
      InTestDirectory::TearDown();
    }
    //! The preview's evaluation goes (the runner has not started).
    bool previewEvaluates() const {
      return !w->isOpeningProject() && w->isEvaluating() && w->getProcess().state() == QProcess::NotRunning;
    }
    //! The runner started once for each mass given, with the rods of that mass; nothing
    //! failed or was stopped.
    void expectPreviewsOf(const std::vector<std::string> &masses) {
      ASSERT_TRUE(waitUntil([this] { return !w->isRunning(); }, 60000));
      EXPECT_FALSE(modal);
      ASSERT_EQ(runs.size(), masses.size());
      for (std::size_t i = 0; i < masses.size(); ++i)
        EXPECT_EQ(runs[i], std::set<std::string>{masses[i]}) << i;
      EXPECT_EQ(w->getRunFailureNote(), "");
      const QString echo = w->getEchoView()->getBrowser()->toPlainText();
      for (const char *word : {"stopped", "failed", "killed"})
        EXPECT_FALSE(echo.contains(word)) << echo.toStdString();
      EXPECT_TRUE(MainWindow::exitOK);
    }

    std::unique_ptr<MainWindow> w;
    QTimer watch;
    bool modal = false;
    std::vector<std::set<std::string>> runs;
};

TEST_F(PreviewGivesWay, AnEditDuringItsEvaluationSupersedesItAndOnlyTheNewestModelIsRun) {
  // The opening's preview, and the first edit's, each changed while they evaluate.
  for (const char *m : {"0.75", "1.25"}) {
    ASSERT_TRUE(waitUntil([this] { return previewEvaluates(); }, 60000)) << m;
    setM(*w, m);
    w->refresh();
  }
  expectPreviewsOf({"1.25"});
}

TEST_F(PreviewGivesWay, AnEditWhileItsRunnerRunsEndsTheRunnerAndTheNewestModelIsRun) {
  ASSERT_TRUE(waitUntil([this] { return w->getProcess().state() == QProcess::Running; }, 60000));
  // Held where it is: the edit surely comes while it runs.
  ASSERT_EQ(::kill(static_cast<pid_t>(w->getProcess().processId()), SIGSTOP), 0);
  setM(*w, "0.75");
  w->refresh();
  expectPreviewsOf({"0.5", "0.75"});
}

TEST_F(PreviewGivesWay, AnEvaluationOfTheWindowWaitsForItAndThePreviewFollows) {
  ASSERT_TRUE(waitUntil([this] { return previewEvaluates(); }, 60000));
  // A dialog's parameters: evaluated now, with the interpreter the preview had.
  const auto levels = w->updateParameters(w->getProject());
  EXPECT_EQ(levels.size(), 1u);
  EXPECT_EQ(w->getEvaluator()->cast<double>(w->getEvaluator()->eval("4*m")), 2.0);
  EXPECT_TRUE(MainWindow::exitOK);
  // A value of the window's, let go of while the preview that followed evaluates.
  Plexary::Value kept = w->getEvaluator()->create(1.5);
  ASSERT_TRUE(waitUntil([this] { return previewEvaluates(); }, 60000));
  kept.reset();
  expectPreviewsOf({"0.5"});
}

}
