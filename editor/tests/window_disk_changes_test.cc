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
#include <functional>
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

// Answers the next box of that title by `answer` (which says whether it answered it), from a
// timer (the box runs its own event loop), a minute at most; the box's text.
QString answerBox(const QString &title, const std::function<bool(QMessageBox *)> &answer) {
  QString text;
  bool answered = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box->windowTitle() != title || answered || !box->isVisible())
      return;
    text = box->text();
    if (answer(box)) {
      answered = true;
      poll.stop();
    }
  });
  poll.start(20);
  QElapsedTimer t;
  t.start();
  while (!answered && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return text;
}

// Clicks the button of that text in the next box of that title; the box's text.
QString answerBox(const QString &title, const QString &button) {
  return answerBox(title, [&](QMessageBox *box) {
    for (QAbstractButton *b : box->buttons())
      if (b->text() == button) {
        b->click();
        return true;
      }
    return false;
  });
}

// Shows the window and waits until it is the active one.
void activate(QWidget &w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Another program sets the rods' mass in the link file to 2.5.
void changeMassOnDisk(const bfs::path &link) {
  std::string text = slurp(link);
  text.replace(text.find("<mass>m</mass>"), 14, "<mass>2.5</mass>");
  write(link, text);
}

using DiskChanges = InTestDirectory;

// A copy of the pendulum chain's project in `folder`, and its main file.
QString copyOfPendulumChain(const bfs::path &folder) {
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", folder);
  return QString::fromStdString((folder / "pendulum_chain.jvkx").string());
}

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
    const bfs::path link = folder / "link.jvkmx";
    MainWindow w({copyOfPendulumChain(folder)});
    waitIdle(w);
    ASSERT_EQ(w.getFiles().size(), 1u);
    activate(w);
    // The window's own edit, of the project: its parameter n.
    Plexary::X x;
    xercesc::DOMNodeList *parameters = w.getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
    ASSERT_GT(parameters->getLength(), 0u);
    parameters->item(0)->setTextContent(x % "5");
    w.setProjectModified(true);
    // Another program changes the link while the window is not the active one.
    QWidget other;
    activate(other);
    changeMassOnDisk(link);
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

// Return in the box takes its default button: where the window has edits of the changed file it
// keeps them (the file on disk stays as the other program wrote it, a save writes over it), and
// a file the window did not edit is reloaded, losing nothing.
TEST_F(DiskChanges, ReturnInTheBoxKeepsTheWindowsEditsAndReloadsAFileWithout) {
  struct Case {
      const char *what;
      bool edited;       // the window edited the rods' mass before the other program
      const char *mass;  // the rods' mass in the window after Return
  };
  const Case cases[] = {
    {"an edited file is kept", true, "0.75"},
    {"a file without edits is reloaded", false, "2.5"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const bfs::path folder = bfs::path(dir.path()) / std::to_string(n++);
    const bfs::path link = folder / "link.jvkmx";
    MainWindow w({copyOfPendulumChain(folder)});
    waitIdle(w);
    ASSERT_EQ(w.getFiles().size(), 1u);
    activate(w);
    JorvakGUI::FileItemData *file = w.getFiles().at(0);
    if (c.edited) {
      Plexary::X x;
      xercesc::DOMNodeList *masses = file->getXMLDocument()->getElementsByTagNameNS(x % "*", x % "mass");
      ASSERT_GT(masses->getLength(), 0u);
      masses->item(0)->setTextContent(x % "0.75");
      file->setModified(true);
    }
    QWidget other;
    activate(other);
    changeMassOnDisk(link);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QString defaultButton;
    const QString asked = answerBox("File changed on disk", [&](QMessageBox *box) {
      defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      QTest::keyClick(box, Qt::Key_Return);
      return true;
    });
    EXPECT_EQ(asked.contains("The window's edits of this file are lost if it is reloaded."), c.edited)
      << asked.toStdString();
    waitIdle(w);
    file = w.getFiles().at(0);
    EXPECT_EQ(firstText(file->getXMLDocument(), "mass"), c.mass) << defaultButton.toStdString();
    EXPECT_EQ(file->getModified(), c.edited);
    EXPECT_NE(slurp(link).find("<mass>2.5</mass>"), std::string::npos);
  }
}

}

