// What the window says after a run that did not happen or a dialog whose defaults matter: the
// notes of a preview refused while restored changes are held unevaluated, the echo view's one
// message a line, and what the FMU dialog's options mean.
#include "editor/dialogs/file_dialogs.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/tests/window_helpers.h"
#include "xmlhelper/dom.h"
#include <csignal>
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTextBrowser>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace {

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

class OutcomeNotes : public InTestDirectory {
  protected:
    bfs::path project() {
      copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "embedded_system", dir.path());
      return bfs::path(dir.path()) / "embedded_system.jvkx";
    }
};

// Changes kept while their evaluation did not end are restored without evaluating: a preview
// asked for says that none ran (not that one failed), and its refusal ends its line in the
// echo view, so that the window's next message starts a line of its own.
TEST_F(OutcomeNotes, ARefusedPreviewOfHeldChangesSaysThatNoneRanOnALineOfItsOwn) {
  const QString file = QString::fromStdString(project().string());
  const QString recovery = JorvakGUI::MainWindow::recoveryFile(file);
  {
    MainWindow w({file});
    waitIdle(w);
    Plexary::X x;
    w.getDocument()->getDocumentElement()->setAttribute(x % "name", x % "edited");
    w.setWindowModified(true);
    w.endBySignal(SIGTERM);
  }
  ASSERT_TRUE(QFileInfo::exists(recovery));
  // As an editor whose evaluation of these changes did not stop leaves its lock file.
  write((recovery + ".lock").toStdString(), recovery.toStdString() + "\nunevaluated\n");
  BoxCatcher offer;
  offer.answer = QMessageBox::Yes;
  offer.arm();
  MainWindow w({file});
  waitIdle(w);
  offer.wait();
  ASSERT_TRUE(offer.text.contains("restored without evaluating")) << offer.text.toStdString();
  ASSERT_TRUE(w.isWindowModified());
  w.refresh();
  waitIdle(w);
  const QString output = w.getEchoView()->getOutputText();
  EXPECT_TRUE(output.contains("Change the model, or press Refresh, to evaluate it.</span>\n")) << output.toStdString();
  EXPECT_EQ(w.getRunFailureNote(), "Preview not run: see the echo view.");
  QLabel *stale = w.getStaleViewNote();
  ASSERT_TRUE(stale) << "the window has its 3D view under xvfb";
  EXPECT_FALSE(stale->isHidden());
  EXPECT_TRUE(stale->text().startsWith("No preview ran: the restored changes are not evaluated"))
    << stale->text().toStdString();
  // Asked for by the user, the preview evaluates and runs: the notes go.
  w.findAction("Refresh scene view")->trigger();
  waitIdle(w);
  EXPECT_EQ(w.getRunFailureNote(), "");
  EXPECT_TRUE(stale->isHidden()) << stale->text().toStdString();
}

// The dialog keeps its defaults (model exchange, no compression) and says what each option
// means and what the command-line creator does without options.
TEST_F(OutcomeNotes, TheFMUDialogSaysWhatItsOptionsMean) {
  MainWindow w({QString::fromStdString(project().string())});
  waitIdle(w);
  bool shown = false, exchange = false, compressed = true;
  QString note;
  whenShown<JorvakGUI::CreateFMUDialog>([&](JorvakGUI::CreateFMUDialog *d) {
    shown = true;
    exchange = !d->getCosimButton()->isChecked();
    compressed = d->getCompression()->isChecked();
    if (d->getOptionsNote()->isVisible())
      note = d->getOptionsNote()->text();
    d->reject();
  });
  w.findAction("Create FMU")->trigger();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(exchange);
  EXPECT_FALSE(compressed);
  for (const char *meaning : {"Model exchange: the importing tool integrates the model with its own solver",
                              "Co-simulation: the FMU integrates the model itself", "Without Compression",
                              "unless given --cosim", "unless given --nocompress"})
    EXPECT_TRUE(note.contains(meaning)) << meaning << " in: " << note.toStdString();
}

}
