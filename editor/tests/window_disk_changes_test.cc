// A file of the open project changed on disk by another program is offered to the user when
// the window is active again or before a preview: reloaded (the window's edits of the other
// files stay), kept as the window has it, or the window's version saved under another name
// and the file reloaded.
#include "editor/core/element.h"
#include "editor/core/file_item_data.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/tests/window_helpers.h"
#include "xmlhelper/dom.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest/QTest>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

// The text of the first element of that local name in the document.
QString firstText(xercesc::DOMDocument *document, const char *name) {
  Plexary::X x;
  xercesc::DOMNodeList *found = document->getElementsByTagNameNS(x % "*", x % name);
  return found->getLength() ? QString::fromStdString(x % found->item(0)->getTextContent()) : QString();
}

// Clicks the button of that text in the next box of that title, from a timer (the box runs
// its own event loop), a minute at most; the box's text.
QString answerBox(const QString &title, const QString &button) {
  QString text;
  bool answered = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->windowTitle() == title)
      for (QAbstractButton *b : box->buttons())
        if (b->text() == button && !answered) {
          answered = true;
          text = box->text();
          poll.stop();
          b->click();
          return;
        }
  });
  poll.start(20);
  QElapsedTimer t;
  t.start();
  while (!answered && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return text;
}

using DiskChanges = InTestDirectory;

TEST_F(DiskChanges, AFileChangedOnDiskIsReloadedKeptOrSavedAsTheUserSays) {
  enum class When { activated, preview };
  struct Case {
      const char *what;
      When when;
      const char *button;
      const char *mass;       // the rods' mass in the window afterwards
      bool linkModified;      // the window's version of the link is to be saved
      const char *copy;       // the file the window's version was saved as (empty: none)
  };
  const Case cases[] = {
    {"reloaded when the window is active again", When::activated, "Reload from disk", "2.5", false, ""},
    {"reloaded before a preview", When::preview, "Reload from disk", "2.5", false, ""},
    {"the window's version kept", When::activated, "Keep the window's version", "m", true, ""},
    {"the window's version saved as a copy", When::activated, "Save the window's version as...", "2.5", false,
     "link-mine.jvkmx"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const bfs::path folder = bfs::path(dir.path()) / std::to_string(n++);
    copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", folder);
    const bfs::path link = folder / "link.jvkmx";
    MainWindow w({QString::fromStdString((folder / "pendulum_chain.jvkx").string())});
    waitIdle(w);
    ASSERT_EQ(w.getFiles().size(), 1u);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The window's own edit, of the project: its parameter n.
    Plexary::X x;
    xercesc::DOMNodeList *parameters = w.getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
    ASSERT_GT(parameters->getLength(), 0u);
    parameters->item(0)->setTextContent(x % "5");
    w.setProjectModified(true);
    // Another program changes the link while the window is not the active one.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    std::string text = slurp(link);
    text.replace(text.find("<mass>m</mass>"), 14, "<mass>2.5</mass>");
    write(link, text);
    const std::string onDisk = slurp(link);
    if (c.when == When::activated) {
      w.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    } else
      QTimer::singleShot(0, &w, [&w] { w.refresh(); });
    if (*c.copy)
      whenShown<QFileDialog>(
        [&](QFileDialog *d) { answerFileDialog(d, QString::fromStdString((folder / c.copy).string()), {}); }, 200);
    const QString asked = answerBox("File changed on disk", c.button);
    EXPECT_TRUE(asked.startsWith(QString::fromStdString(link.string()) + " has been changed on disk")) << asked.toStdString();
    EXPECT_NE(asked.indexOf("The window's edits of the other files are kept."), -1) << asked.toStdString();
    waitIdle(w);
    JorvakGUI::FileItemData *file = w.getFiles().at(0);
    EXPECT_EQ(firstText(file->getXMLDocument(), "mass"), c.mass);
    // The rods' row is built on the document the window holds now.
    auto *rods = dynamic_cast<JorvakGUI::Element *>(file->getReferences().at(0));
    ASSERT_TRUE(rods);
    EXPECT_EQ(rods->getXMLElement()->getOwnerDocument(), file->getXMLDocument());
    EXPECT_EQ(file->getModified(), c.linkModified);
    // The edit of the other file stays, still to be saved.
    EXPECT_EQ(firstText(w.getDocument(), "scalarParameter"), "5");
    EXPECT_TRUE(w.isWindowModified());
    if (*c.copy) {
      EXPECT_NE(slurp(folder / c.copy).find("<mass>m</mass>"), std::string::npos);
    }
    // Asked once: the window active again asks nothing, and a save writes what the window
    // holds without the question of a change on disk.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    BoxCatcher none;
    none.tries = 4;
    none.arm();
    EXPECT_TRUE(w.saveProjectAndFiles());
    none.wait();
    EXPECT_EQ(none.title, "");
    EXPECT_EQ(slurp(link).find("<mass>2.5</mass>") != std::string::npos, std::string(c.mass) == "2.5");
    EXPECT_NE(slurp(folder / "pendulum_chain.jvkx").find(">5<"), std::string::npos);
    EXPECT_EQ(slurp(link) == onDisk, !c.linkModified);
  }
}

}
