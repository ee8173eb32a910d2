// The main window's shell, files, options and runs: the message streams and the echo view,
// the recent list and templates, the question before unsaved referenced files go, the
// options, the conversion of old files, and the preview and simulation of the falling body
// with the exports of its results. Each test runs in a fresh directory and HOME.
#include "editor/core/file_item_data.h"
#include "editor/core/project.h"
#include "editor/core/plain_parser.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/mainwindow/options_dialog.h"
#include "editor/trees/conversions.h"
#include "editor/trees/element_tree_model.h"
#include "editor/widgets/small_dialogs.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/tests/window_helpers.h"
#include "matrix/atom.h"
#include "testsupport/child_process.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <csignal>
#include <regex>
#include <set>
#include <iostream>
#include <algorithm>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QDropEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <sys/resource.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <new>

namespace bfs = boost::filesystem;
using JorvakGUI::EchoView;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {



class Shell : public InTestDirectory {
  protected:
    //! A copy of the falling body (a flat model, a project of its own) under `name`.
    bfs::path fallingBody(const std::string &name = "falling_body.jvkx") {
      const bfs::path to = bfs::path(dir.path()) / name;
      bfs::create_directories(to.parent_path());
      bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml", to, bfs::copy_option::overwrite_if_exists);
      return to;
    }
    QString q(const bfs::path &p) { return QString::fromStdString(p.string()); }
};

const QString info = "<span class=\"JORVAKGUI_INFO\">";
const QString warn = "<span class=\"JORVAKGUI_WARN\">";
const QString error = "<span class=\"JORVAKGUI_ERROR\">";
// A name that, taken as markup, would load an image, set bold and hide every later message.
const std::string probe = "<img src=\"probe.png\"><b>BOLD<script>x";
const QString escapedProbe = "&lt;img src=&quot;probe.png&quot;&gt;&lt;b&gt;BOLD&lt;script&gt;x";
const std::string location = "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"m.xml?xpath=/{n}r[1]&line=2\">m.xml</a>: "
                             "<span class=\"PLEXARY_MSG\">a &lt; b</span></span>";

// --- Messages and the echo view ----------------------------------------------------------

TEST_F(Shell, TheEditorsMessagesReachTheEchoViewAndAtMostEveryQuarterSecondTheStatusBar) {
  MainWindow w({});
  waitIdle(w);
  using talvix::Atom;
  struct Case {
      Atom::MsgType type;
      std::string message;
      QString buffer; // what the echo view's buffer holds afterwards
  };
  const Case cases[] = {
    {Atom::Info, "hi", info + "hi\n</span>"},
    {Atom::Warn, "a < b & c", warn + "a &lt; b &amp; c\n</span>"},
    {Atom::Debug, "hidden", ""}, // the debug switch is off
    {Atom::Deprecated, "old", "<span class=\"JORVAKGUI_DEPRECATED\">old\n</span>"},
    // Markup in a message is text in every kind; only an error's location stays a link.
    {Atom::Info, probe, info + escapedProbe + "\n</span>"},
    {Atom::Warn, probe, warn + escapedProbe + "\n</span>"},
    {Atom::Error, probe, error + escapedProbe + "\n</span>"},
    {Atom::Deprecated, probe, "<span class=\"JORVAKGUI_DEPRECATED\">" + escapedProbe + "\n</span>"},
    {Atom::Error, location, error + QString::fromStdString(location) + "\n</span>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    w.getEchoView()->clearOutput();
    Atom::msgStatic(c.type) << c.message << std::endl;
    EXPECT_EQ(w.getEchoView()->getOutputText(), c.buffer);
    // What the view shows is what was written.
    w.getEchoView()->updateOutput(false);
    if (c.message == probe) {
      EXPECT_TRUE(w.getEchoView()->getBrowser()->toPlainText().contains(QString::fromStdString(probe)))
        << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    }
  }
  w.setDebugStreamActive(true);
  w.getEchoView()->clearOutput();
  Atom::msgStatic(Atom::Debug) << "shown" << std::endl;
  EXPECT_EQ(w.getEchoView()->getOutputText(), "<span class=\"JORVAKGUI_DEBUG\">shown\n</span>");
  w.getEchoView()->clearOutput();
  Atom::msgStatic(Atom::Debug) << probe << std::endl;
  EXPECT_EQ(w.getEchoView()->getOutputText(), "<span class=\"JORVAKGUI_DEBUG\">" + escapedProbe + "\n</span>");
  w.setDebugStreamActive(false);

  // A status message shown, the next ones within 250 ms of it are dropped and the first one
  // after reaches the status bar. The test's clock starts before each message is sent: it
  // never reads less than the window's own, which restarts as a message shows.
  QStringList shown;
  QObject::connect(w.statusBar(), &QStatusBar::messageChanged, [&shown](const QString &m) {
    if (m.startsWith("status "))
      shown << m;
  });
  int sent = 0;
  QElapsedTimer sinceSent;
  const auto send = [&] {
    sinceSent.start();
    Atom::msgStatic(Atom::Status) << "status " << sent++ << std::flush;
  };
  // Sends until one message shows (ten seconds at most); the clock then runs from its send.
  const auto sendUntilShown = [&] {
    const int before = shown.size();
    QElapsedTimer deadline;
    deadline.start();
    for (send(); shown.size() == before && deadline.elapsed() < 10000; send())
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    return shown.size() > before;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(sendUntilShown());
    const QElapsedTimer shownAt = sinceSent;
    const int count = shown.size();
    send();
    if (shownAt.elapsed() < 250) {
      EXPECT_EQ(shown.size(), count) << shown.join(", ").toStdString();
    }
    ASSERT_TRUE(sendUntilShown());
    EXPECT_GE(shownAt.elapsed(), 250) << shown.join(", ").toStdString();
  }
}

TEST_F(Shell, TheEchoPageHidesKindsMarksTheFirstErrorAndLeavesTheBufferAsItIs) {
  const QString end = "\n    </pre>\n  </body>\n</html>\n";
  const QString frameEnd = "    <pre>\n";
  struct Case {
      const char *what;
      QString text;
      QStringList hidden;
      QString body;
  };
  const QString sse = "<span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\">";
  const QString anchor = "<a name=\"JORVAKGUI_FIRSTERROR\"/>";
  const Case cases[] = {
    {"empty", "", {}, ""},
    {"all shown", info + "i</span>\n" + error + "e</span>", {}, info + "i</span>\n" + anchor + error + "e</span>"},
    {"a warning hidden, its line break stays", warn + "w</span>\nX", {warn}, "\nX"},
    {"hidden warnings before the error", warn + "1</span>" + warn + "2</span>" + error + "e</span>", {warn},
     anchor + error + "e</span>"},
    {"a further location up to its inner span's end", error + "e" + sse + "<a>l</a><span class=\"PLEXARY_MSG\">m</span></span></span>",
     {sse}, anchor + error + "e</span></span>"},
    {"a span that has not ended yet", "a" + info + "b", {info}, "a"},
    {"two kinds in one pass", info + "i</span>-" + warn + "w</span>-" + info + "j</span>", {info, warn}, "--"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString doc = EchoView::document(c.text, c.hidden);
    ASSERT_TRUE(doc.startsWith("\n<!DOCTYPE html>\n<html>\n")) << doc.toStdString();
    ASSERT_TRUE(doc.endsWith(end));
    const int body = doc.indexOf(frameEnd) + frameEnd.size();
    EXPECT_EQ(doc.mid(body, doc.size() - end.size() - body), c.body);
  }
  // The colours: the kinds' backgrounds mixed into the palette's base colour.
  const QColor base = QApplication::palette().color(QPalette::Active, QPalette::Base);
  const QString doc = EchoView::document("", {});
  EXPECT_NE(doc.indexOf("background-color: " + JorvakGUI::mixColors(QColor("red"), base, 0.3).name()), -1);
  EXPECT_NE(doc.indexOf("background-color: " + JorvakGUI::mixColors(QColor("yellow"), base, 0.3).name()), -1);
  EXPECT_EQ(doc.indexOf('@'), -1) << doc.toStdString();

  // Hiding a kind while its span is still open filters the page, not the buffer.
  MainWindow w({});
  waitIdle(w);
  EchoView *echo = w.getEchoView();
  echo->clearOutput();
  const QString open = "x" + info + "still arriving";
  echo->addOutputText(open);
  echo->getToggle(2)->trigger(); // info off
  EXPECT_EQ(echo->getOutputText(), open);
  EXPECT_EQ(echo->getBrowser()->toPlainText().trimmed(), "x");
  echo->getToggle(2)->trigger();
}

// What a person sees of a document, line by line: the text and, per run of characters that
// look alike, its background, anchor names and link; trailing blank lines left out.
std::string shownForm(QTextDocument *doc) {
  std::vector<std::string> lines;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    std::string line = b.text().toStdString() + " |", run, look;
    auto flush = [&] {
      if (!run.empty())
        line += " {" + run + look + "}";
      run.clear();
    };
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat c = f.charFormat();
      const std::string l = " bg=" +
                            (c.hasProperty(QTextFormat::BackgroundBrush) ? c.background().color().name().toStdString() : "-") +
                            " a=" + c.anchorNames().join(",").toStdString() + " href=" + c.anchorHref().toStdString();
      if (l != look || !c.anchorNames().isEmpty())
        flush();
      look = l;
      run += f.text().toStdString();
    }
    flush();
    lines.push_back(b.text().trimmed().isEmpty() ? std::string() : line);
  }
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  std::string out;
  for (const std::string &l : lines)
    out += l + "\n";
  return out;
}

TEST_F(Shell, TheEchoViewFedInChunksShowsWhatTheWholePageShows) {
  const QString debug = "<span class=\"JORVAKGUI_DEBUG\">";
  const QString sse = "<span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\">";
  const QString text =
    "plain &lt;x&gt;\n" + info + "t = 0\n</span>" + info + "t = 1</span>\n" + warn + "small  step</span>\n" +
    error + "the integration failed" + sse + "<a href=\"file:///m%20y.xml?xpath=/a&amp;line=3\">m y.xml:3</a>" +
    "<span class=\"PLEXARY_MSG\">here</span></span></span>\n\n" + debug + "d</span>" +
    error + "second</span>\nend" + info + "still arriving";
  struct Case {
      const char *what;
      QStringList hidden; // the toggles switched off, by index
      std::vector<int> off;
  };
  const Case cases[] = {
    {"all shown", {}, {}},
    {"info hidden", {info}, {2}},
    {"warnings and further locations hidden", {warn, sse}, {0, 1}},
  };
  for (const Case &c : cases) {
    QTextBrowser whole;
    whole.setHtml(EchoView::document(text, QStringList(c.hidden) << debug)); // debug is off at first
    const std::string expected = shownForm(whole.document());
    for (int chunk : {1, 2, 5, 17, 64, 100000}) {
      SCOPED_TRACE(std::string(c.what) + ", chunks of " + std::to_string(chunk));
      EchoView echo;
      for (int i : c.off)
        echo.getToggle(i)->trigger();
      for (int at = 0; at < text.size(); at += chunk) {
        echo.addOutputText(text.mid(at, chunk));
        echo.updateOutput(true);
      }
      EXPECT_EQ(shownForm(echo.getBrowser()->document()), expected);
      EXPECT_EQ(echo.getOutputText(), text);
    }
  }

  // A filter switched while the output still arrives shows the whole buffer filtered anew,
  // and switched back, all of it again; a clear starts empty.
  QTextBrowser whole;
  whole.setHtml(EchoView::document(text, {info, debug}));
  const std::string infoHidden = shownForm(whole.document());
  whole.setHtml(EchoView::document(text, {debug}));
  const std::string allShown = shownForm(whole.document());
  EchoView echo;
  const int half = text.size() / 2;
  echo.addOutputText(text.left(half));
  echo.updateOutput(true);
  echo.getToggle(2)->trigger(); // info off
  echo.addOutputText(text.mid(half));
  echo.updateOutput(true);
  EXPECT_EQ(shownForm(echo.getBrowser()->document()), infoHidden);
  echo.getToggle(2)->trigger();
  EXPECT_EQ(shownForm(echo.getBrowser()->document()), allShown);
  echo.clearOutput();
  echo.addOutputText(info + "new</span>\n");
  echo.updateOutput(true);
  EXPECT_EQ(echo.getBrowser()->toPlainText().trimmed(), "new");
}

// An evaluation's output of many elements shown in one call stops the window for as long as
// the page takes to take it in. Shown in slices, the loop turns while part of it is in, and the
// page ends as the whole buffer shows (the first error marked, the unfinished rest shown).
TEST_F(Shell, MuchOutputShownInSlicesLetsTheLoopTurnAndEndsAsTheWholePage) {
  const QString debug = "<span class=\"JORVAKGUI_DEBUG\">";
  QString text;
  for (int i = 0; i < 20000; ++i)
    text += i % 1000 == 7 ? warn + "w" + QString::number(i) + "</span>\n"
                          : info + "Embed (" + QString::number(i) + "/20000)\n</span>";
  text += error + "the last failed</span>\n" + info + "still arriving";
  QTextBrowser whole;
  whole.setHtml(EchoView::document(text, {debug}));
  const std::string expected = shownForm(whole.document());
  EchoView echo;
  echo.addOutputText(text);
  echo.updateOutputInSlices(true);
  int turnsMidway = 0;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 120000) {
    if (echo.getBrowser()->document()->blockCount() >= whole.document()->blockCount() - 1 &&
        shownForm(echo.getBrowser()->document()) == expected)
      break;
    ++turnsMidway;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(shownForm(echo.getBrowser()->document()), expected) << "after " << waited.elapsed() << " ms";
  EXPECT_GE(turnsMidway, 2) << "the output was shown at once";
}

TEST_F(Shell, TheEchoViewKeepsABoundedTailThatSaysEarlierOutputWasDropped) {
  const QString debug = "<span class=\"JORVAKGUI_DEBUG\">";
  QString text;
  for (int i = 0; i < 400; ++i)
    text += i % 7 == 3 ? warn + "w" + QString::number(i) + "</span>\n" : info + "t = " + QString::number(i) + "\n</span>";
  text += error + "the integration failed</span>\n" + info + "still arriving";
  constexpr int bound = 1000;
  struct Case {
      const char *what;
      int chunk;
      bool updates; // after each chunk, else only at the end
      std::vector<int> off;
  };
  const Case cases[] = {
    {"updated after each chunk", 37, true, {}},
    {"info hidden", 37, true, {2}},
    {"parts bigger than the bound", 1500, true, {}},
    {"no update until the end", 37, false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EchoView echo;
    echo.setMaxKept(bound);
    QStringList hidden{debug};
    for (int i : c.off) {
      echo.getToggle(i)->trigger();
      hidden << info;
    }
    for (int at = 0; at < text.size(); at += c.chunk) {
      echo.addOutputText(text.mid(at, c.chunk));
      if (c.updates)
        echo.updateOutput(true);
      // Between updates too the buffer stays bounded.
      EXPECT_LE(echo.getOutputText().size(), 2 * bound + c.chunk);
    }
    echo.updateOutput(true);
    const QString kept = echo.getOutputText();
    EXPECT_LE(kept.size(), bound + EchoView::droppedNotice.size());
    ASSERT_TRUE(kept.startsWith(EchoView::droppedNotice)) << kept.left(100).toStdString();
    EXPECT_TRUE(text.endsWith(kept.mid(EchoView::droppedNotice.size())));
    // The document shows the kept buffer, and no more of it.
    QTextBrowser whole;
    whole.setHtml(EchoView::document(kept, hidden));
    EXPECT_EQ(shownForm(echo.getBrowser()->document()), shownForm(whole.document()));
    EXPECT_LT(echo.getBrowser()->document()->characterCount(), bound + EchoView::droppedNotice.size());
  }
}

TEST_F(Shell, AnErrorLocationOpensItsFileAtTheLineOnlyAfterADebugRun) {
  MainWindow w({});
  waitIdle(w);
  EchoView *echo = w.getEchoView();
  const bfs::path file = bfs::path(dir.path()) / "my file#1.xml";
  write(file, "<a>\n<b/>\n<c/>\n</a>\n");
  QUrl link = QUrl::fromLocalFile(q(file));
  link.setQuery("xpath=/a&line=3");

  BoxCatcher box;
  box.arm();
  echo->linkClicked(link);
  EXPECT_EQ(box.title, "Debug information");

  echo->setDebugMode(true);
  QString shownText;
  int cursorLine = -1;
  whenShown<JorvakGUI::SourceCodeDialog>([&](JorvakGUI::SourceCodeDialog *d) {
    shownText = d->getEditor()->getEditor()->toPlainText();
    cursorLine = d->getEditor()->getEditor()->textCursor().blockNumber();
    d->reject();
  });
  echo->linkClicked(link);
  EXPECT_EQ(shownText, "<a>\n<b/>\n<c/>\n</a>\n");
  EXPECT_EQ(cursorLine, 2);
}

TEST_F(Shell, HelpReleaseNotesDropsAndTheExpansionKeysFollowTheModelTreeDock) {
  const bfs::path model = fallingBody();
  MainWindow w({});
  waitIdle(w);
  BoxCatcher help;
  help.arm();
  w.help();
  EXPECT_EQ(help.title, "JorvakGUI - Help");

  QString notes;
  QString title;
  whenShown<JorvakGUI::TextEditDialog>([&](JorvakGUI::TextEditDialog *d) {
    title = d->windowTitle();
    notes = d->getText();
    d->reject();
  });
  w.relnotes();
  EXPECT_EQ(title, "Release notes");
  EXPECT_EQ(notes.toStdString(), slurp(MainWindow::getInstallPath() / "share/jorvak-suite/RELEASENOTES.md"));

  // Dropped files: only names ending in ".jvkx" (that case) are opened, the last one stays.
  const bfs::path upper = bfs::path(dir.path()) / "UPPER.JVKX";
  bfs::copy_file(model, upper);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(q(upper)), QUrl::fromLocalFile(q(model))});
  // The application hands a drop to the widget that accepted the drag's entry.
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
  waitIdle(w);
  EXPECT_EQ(w.getProjectFilePath().toStdString(), model.string());

  // The eight expansion keys work exactly while the model tree's dock is shown.
  w.show();
  QApplication::processEvents();
  // The window's own (the inline viewer has its own below it).
  auto shortcuts = w.findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(shortcuts.size(), 8);
  for (QShortcut *s : shortcuts)
    EXPECT_TRUE(s->isEnabled()) << s->key().toString().toStdString();
  w.findChild<QDockWidget *>("dockWidget/jvk")->hide();
  QApplication::processEvents();
  for (QShortcut *s : shortcuts)
    EXPECT_FALSE(s->isEnabled());
  // The menu bar: File, Edit, Run, the scene view, Misc, Data Export, Docks, Tools, Help.
  QStringList menus;
  for (QAction *a : w.menuBar()->actions())
    menus << a->text();
  EXPECT_EQ(menus, QStringList({"File", "Edit", "Run", "Scene View", "Misc", "Data Export", "Docks", "Tools", "Help"}));
}

// --- Files -------------------------------------------------------------------------------

TEST_F(Shell, TheRecentListKeepsFiveNewestFirstAndTemplatesAreListedByTheirFirstName) {
  std::vector<bfs::path> projects;
  for (int i = 1; i <= 6; ++i)
    projects.push_back(fallingBody("p" + std::to_string(i) + ".jvkx"));
  MainWindow w({});
  waitIdle(w);
  for (int i : {0, 1, 2, 3, 4, 5, 2}) {
    ASSERT_TRUE(w.loadProject(q(projects[i]), true));
    waitIdle(w);
  }
  const QStringList recent = QSettings().value("mainwindow/recentProjectFileList").toStringList();
  EXPECT_EQ(recent, QStringList({q(projects[2]), q(projects[5]), q(projects[4]), q(projects[3]), q(projects[1])}));
  QStringList shown;
  for (QAction *a : w.findChildren<QAction *>())
    if (a->isVisible() && a->data().toString().endsWith(".jvkx"))
      shown << a->text();
  EXPECT_EQ(shown, QStringList({"p3.jvkx", "p6.jvkx", "p5.jvkx", "p4.jvkx", "p2.jvkx"}));

  // A template with a dot in its name is listed by the part before it and opens untitled.
  const bfs::path templates = bfs::path(qEnvironmentVariable("HOME").toStdString()) / ".config" / "jorvak-suite" / "templates";
  bfs::create_directories(templates);
  bfs::copy_file(projects[0], templates / "my.tpl.jvkx");
  QStringList listed;
  whenShown<JorvakGUI::NewProjectFromTemplateDialog>([&](JorvakGUI::NewProjectFromTemplateDialog *d) {
    auto *list = d->findChild<QListWidget *>();
    for (int r = 0; r < list->count(); ++r)
      listed << list->item(r)->text();
    list->setCurrentRow(0);
    d->accept();
  });
  w.newProjectFromTemplate();
  waitIdle(w);
  EXPECT_EQ(listed, QStringList({"my"}));
  EXPECT_EQ(w.windowTitle(), "Project.jvkx[*]");
  EXPECT_EQ(w.getProjectFilePath(), QDir::current().absoluteFilePath("Project.jvkx"));
  EXPECT_TRUE(w.findAction("Save")->isEnabled()); // it saves as
}

TEST_F(Shell, SavingOnlyAModifiedReferencedFileLeavesTheProjectAndAFailedWriteKeepsTheEdit) {
  const bfs::path chain = bfs::path(dir.path()) / "chain";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", chain);
  const bfs::path projectFile = chain / "pendulum_chain.jvkx";
  const std::string projectBefore = slurp(projectFile);
  MainWindow w({q(projectFile)});
  waitIdle(w);
  ASSERT_EQ(w.getFiles().size(), 1u);
  JorvakGUI::FileItemData *file = w.getFiles()[0];
  file->getXMLDocument()->getDocumentElement()->setAttribute(Plexary::X() % "marked", Plexary::X() % "yes");
  file->setModified(true);
  BoxCatcher box;
  box.answer = QMessageBox::Save;
  box.arm();
  EXPECT_TRUE(w.maybeSave());
  EXPECT_EQ(box.text.toStdString(), "Referenced file has been modified.\nModified files:\n  " + (chain / "link.jvkmx").string() +
                                      "\nDo you want to save your changes?");
  EXPECT_NE(slurp(chain / "link.jvkmx").find("marked=\"yes\""), std::string::npos);
  EXPECT_EQ(slurp(projectFile), projectBefore);
  EXPECT_FALSE(file->getModified());

  // The referenced file cannot be written (a directory stands in its place): the caller
  // must not go on, and the edit stays marked.
  file->setModified(true);
  bfs::remove(chain / "link.jvkmx");
  bfs::create_directory(chain / "link.jvkmx");
  BoxCatcher again;
  again.answer = QMessageBox::Save;
  again.arm();
  EXPECT_FALSE(w.maybeSave());
  EXPECT_TRUE(file->getModified());
  EXPECT_FALSE(MainWindow::exitOK);
  file->setModified(false);
}

// --- Options and conversion --------------------------------------------------------------

TEST_F(Shell, OptionsStartAtTheirDefaultsAndTheAutosaveRunsAtTheChosenInterval) {
  QSettings().clear();
  MainWindow w({});
  waitIdle(w);
  EXPECT_FALSE(w.getAutoSaveTimer().isActive());
  bool checked = false;
  whenShown<JorvakGUI::OptionsDialog>([&](JorvakGUI::OptionsDialog *d) {
    EXPECT_FALSE(d->getAutoSave());
    EXPECT_EQ(d->getAutoSaveInterval(), 5);
    EXPECT_FALSE(d->findChildren<QSpinBox *>()[0]->isEnabled());
    EXPECT_FALSE(d->getAutoExport());
    EXPECT_EQ(d->getAutoExportDir(), "./");
    EXPECT_FALSE(d->getSaveStateVector());
    EXPECT_EQ(d->getMaxUndo(), 10);
    EXPECT_TRUE(d->getShowFilters());
    EXPECT_FALSE(d->getShowHiddenElements());
    EXPECT_TRUE(d->getAutoRefresh());
    EXPECT_TRUE(d->getStatusUpdate());
    EXPECT_EQ(d->getPlugins(), "");
    EXPECT_EQ(d->getDefaultEvaluator(), 1);
    d->setAutoSave(true);
    EXPECT_TRUE(d->findChildren<QSpinBox *>()[0]->isEnabled());
    d->setAutoSaveInterval(7);
    // The range of the undo depth is 1 to 99.
    d->setMaxUndo(150);
    EXPECT_EQ(d->getMaxUndo(), 99);
    d->setMaxUndo(3);
    d->setModulePath("/a\n/b");
    checked = true;
    d->accept();
  });
  w.openOptionsMenu(false);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(w.getAutoSaveTimer().isActive());
  EXPECT_EQ(w.getAutoSaveTimer().interval(), 420000);
  EXPECT_EQ(w.getMaxUndo(), 3);
  const bfs::path modulePath = bfs::path(qEnvironmentVariable("HOME").toStdString()) / ".config/jorvak-suite/jorvakxml.modulepath";
  EXPECT_EQ(slurp(modulePath), "/a\n/b");

  // The autosave writes its file and leaves the modified mark; the editor removes it at its end.
  w.setWindowModified(true);
  w.autoSaveProject();
  EXPECT_TRUE(bfs::exists(".Project.jvkx.autosave"));
  EXPECT_TRUE(w.isWindowModified());
  w.setWindowModified(false);
}

// Stored values beyond the range of an option are clamped at the start and stored back
// clamped, as the options dialog would store them.
TEST_F(Shell, TheStoredIntervalAndUndoDepthAreClampedIntoTheirRangeAtStart) {
  const struct {
      QVariant interval, undos;
      int intervalNow, undosNow;
  } cases[] = {{150, 150, 99, 99}, {0, 0, 1, 1}, {-5, 100000, 1, 99}, {7, 42, 7, 42}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.undos.toString().toStdString());
    QSettings().setValue("mainwindow/options/autosave", true);
    QSettings().setValue("mainwindow/options/autosaveinterval", c.interval);
    QSettings().setValue("mainwindow/options/maxundo", c.undos);
    MainWindow w({});
    waitIdle(w);
    EXPECT_EQ(w.getMaxUndo(), c.undosNow);
    EXPECT_EQ(w.getAutoSaveTimer().interval(), c.intervalNow * 60000);
    EXPECT_EQ(QSettings().value("mainwindow/options/maxundo").toInt(), c.undosNow);
    EXPECT_EQ(QSettings().value("mainwindow/options/autosaveinterval").toInt(), c.intervalNow);
  }
}

TEST_F(Shell, ApplyingTheStoredOptionsAtStartNeverRewritesTheModulePathFile) {
  const bfs::path config = bfs::path(qEnvironmentVariable("HOME").toStdString()) / ".config/jorvak-suite";
  bfs::create_directories(config);
  const bfs::path file = config / "jorvakxml.modulepath";
  write(file, dir.path());
  const std::time_t old = bfs::last_write_time(file) - 1000;
  bfs::last_write_time(file, old);
  { MainWindow w({}); waitIdle(w); }
  EXPECT_EQ(bfs::last_write_time(file), old);
  EXPECT_EQ(slurp(file), std::string(dir.path()));
  // Another editor's autosave file in the same directory is not this editor's to remove
  // (the start offers it; kept for later).
  write(bfs::path(dir.path()) / ".Project.jvkx.autosave", "<x/>");
  BoxCatcher offer;
  offer.answer = QMessageBox::No;
  offer.arm();
  { MainWindow w({}); waitIdle(w); }
  EXPECT_EQ(offer.title, "Recovery");
  EXPECT_TRUE(bfs::exists(".Project.jvkx.autosave"));
}

TEST_F(Shell, ConversionRenamesTheOldOptionsAndWrapsOldSymbolicFunctionsOnce) {
  const std::string control = Plexary::jorvakControlURI, kernel = Plexary::jorvakURI;
  struct Case {
      const char *what;
      std::string in;
      std::string out;
  };
  const Case cases[] = {
    {"options renamed into the control vocabulary, a prefixed name left",
     "<a xmlns:c=\"urn:c\"><naturalModeScaleFactor>2</naturalModeScaleFactor><c:naturalModeScale/>"
     "<visualizeNaturalModeShapes x=\"1\"/></a>",
     "<a xmlns:c=\"urn:c\"><normalModeScaleFactor xmlns=\"" + control + "\">2</normalModeScaleFactor><c:naturalModeScale/>"
     "<visualizeNormalModes xmlns=\"" + control + "\" x=\"1\"/></a>"},
    {"an old symbolic function wrapped",
     "<a><SymbolicFunction arg1=\"x\">sin(x)</SymbolicFunction></a>",
     "<a><SymbolicFunction xmlns=\"" + kernel + "\"><definition arg1=\"x\">sin(x)</definition></SymbolicFunction></a>"},
    {"a converted one left",
     "<a xmlns=\"" + kernel + "\"><SymbolicFunction><definition arg1=\"x\">x</definition></SymbolicFunction></a>",
     "<a xmlns=\"" + kernel + "\"><SymbolicFunction><definition arg1=\"x\">x</definition></SymbolicFunction></a>"},
  };
  JorvakGUI::PlainParser parser;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    xercesc::DOMDocument *doc = parser.parseString(c.in, (bfs::path(dir.path()) / "in.xml").string());
    ASSERT_TRUE(doc) << parser.lastError();
    MainWindow::convertDocument(doc);
    std::string once;
    Plexary::DOMParser::serializeToString(doc->getDocumentElement(), once);
    MainWindow::convertDocument(doc);
    std::string twice;
    Plexary::DOMParser::serializeToString(doc->getDocumentElement(), twice);
    EXPECT_EQ(twice, once);
    xercesc::DOMDocument *expected = parser.parseString(c.out, (bfs::path(dir.path()) / "out.xml").string());
    ASSERT_TRUE(expected);
    std::string want;
    Plexary::DOMParser::serializeToString(expected->getDocumentElement(), want);
    EXPECT_EQ(once, want);
  }
}

TEST_F(Shell, XMLHelpOpensTheReferencePageThatListsEveryElementOfTheCatalog) {
  MainWindow w({});
  waitIdle(w);
  // The desktop's handler of local files is a text browser here: it records the page.
  QTextBrowser opened;
  QDesktopServices::setUrlHandler("file", &opened, "setSource");
  w.xmlHelp();
  QDesktopServices::unsetUrlHandler("file");
  const bfs::path page =
    MainWindow::getInstallPath() / "share/plexary/doc/http___www_jorvak_org_JorvakXML/jorvakxml.html";
  EXPECT_EQ(opened.source().toLocalFile().toStdString(), page.string());
  ASSERT_TRUE(bfs::exists(page));
  const std::string html = slurp(page);

  // Every global element of every schema of the catalog (and of the files they include), as
  // xmllint counts them, has its entry.
  const std::string catalog = slurp(w.getUniqueTempDir() / ".jorvakxml.catalog.xml");
  const std::regex uri("uri=\"([^\"]+\\.xsd)\"");
  std::vector<bfs::path> todo;
  for (std::sregex_iterator i(catalog.begin(), catalog.end(), uri), end; i != end; ++i)
    todo.push_back((*i)[1].str());
  std::set<bfs::path> seen;
  int elements = 0;
  while (!todo.empty()) {
    const bfs::path xsd = todo.back();
    todo.pop_back();
    if (!seen.insert(xsd).second)
      continue;
    QString out;
    ASSERT_EQ(run("xmllint", {"--xpath", "count(/*[local-name()='schema']/*[local-name()='element'])", q(xsd)}, &out), 0);
    elements += out.trimmed().toInt();
    run("xmllint", {"--xpath", "/*[local-name()='schema']/*[local-name()='include']/@schemaLocation", q(xsd)}, &out);
    const std::string includes = out.toStdString();
    const std::regex location("schemaLocation=\"([^\"]+)\"");
    for (std::sregex_iterator i(includes.begin(), includes.end(), location), end; i != end; ++i)
      todo.push_back(xsd.parent_path() / (*i)[1].str());
  }
  EXPECT_GT(elements, 100);
  int listed = 0;
  for (std::size_t at = html.find("<div class=\"element\""); at != std::string::npos; at = html.find("<div class=\"element\"", at + 1))
    ++listed;
  EXPECT_EQ(listed, elements);
  EXPECT_NE(html.find("<code>JorvakProject</code>"), std::string::npos);
}

// --- Runs --------------------------------------------------------------------------------

TEST_F(Shell, TheFallingBodyRunsItsPreviewAndSimulationAndExportsItsResults) {
  const bfs::path model = fallingBody();
  MainWindow w({q(model)});
  waitIdle(w);
  const bfs::path runDir = w.getUniqueTempDir();
  EXPECT_EQ(w.getProcess().exitCode(), 0);
  // The preview: the system named JVK_tmp with its recursive plot feature, run flat.
  const std::string flat = slurp(runDir / "Project.flat.jvkx");
  EXPECT_NE(flat.find("name=\"JVK_tmp\""), std::string::npos);
  EXPECT_NE(flat.find("plotFeatureRecursive"), std::string::npos);
  EXPECT_NE(flat.find(">xmlflat<"), std::string::npos);
  EXPECT_TRUE(bfs::exists(runDir / "JVK_tmp.glmrx"));
  EXPECT_FALSE(w.findAction("Export all data")->isEnabled());

  w.simulate();
  EXPECT_TRUE(w.isRunning());
  waitForProgram(w);
  // A second program is refused while one runs.
  w.refresh();
  EXPECT_EQ(w.statusBar()->currentMessage(), "A program is still running; wait for its end or interrupt it.");
  waitIdle(w);
  EXPECT_EQ(w.getProcess().exitCode(), 0);
  QString out;
  EXPECT_EQ(run(JORVAKGUI_PYTHON, {JORVAKGUI_FALLING_BODY_CHECK, q(runDir / "FallingBody.jvkh5")}, &out), 0) << out.toStdString();
  EXPECT_TRUE(w.findAction("Export all data")->isEnabled());
  EXPECT_FALSE(w.findAction("Export state vector")->isEnabled());

  // Export all data: the results under their fixed names, byte for byte.
  const bfs::path exportDir = bfs::path(dir.path()) / "export";
  bfs::create_directory(exportDir);
  w.saveDataTo(q(exportDir), false);
  const std::pair<const char *, const char *> copies[] = {{"FallingBody.jvkh5", "JVK.jvkh5"},
                                                          {"FallingBody.glmrx", "JVK.glmrx"},
                                                          {"FallingBody.glmrh5", "JVK.glmrh5"},
                                                          {"statetable.asc", "statetable.asc"}};
  for (const auto &[from, to] : copies) {
    SCOPED_TRACE(to);
    ASSERT_TRUE(bfs::exists(exportDir / to));
    EXPECT_EQ(slurp(exportDir / to), slurp(runDir / from));
  }
  // Into a directory that is not empty only after the question; an empty one asks nothing.
  BoxCatcher box;
  box.answer = QMessageBox::Cancel;
  box.arm();
  EXPECT_FALSE(w.askOverwriteDirectory(q(exportDir)));
  EXPECT_EQ(box.title, "Application");
  EXPECT_EQ(box.text, "Directory not empty. Overwrite existing files?");
  bfs::create_directory(bfs::path(dir.path()) / "empty");
  EXPECT_TRUE(w.askOverwriteDirectory(q(bfs::path(dir.path()) / "empty")));
}

// The FMU export with the installation's creator, uncompressed as the dialog's default asks:
// the FMU arrives under the chosen name, which the echo names once.
TEST_F(Shell, TheFMUExportWritesTheChosenFileAndShowsTheCreatorsOutput) {
  const jorvak_test::ChildrenWithoutLeakScan creator;
  MainWindow w({q(fallingBody())});
  waitIdle(w);
  const bfs::path target = bfs::path(dir.path()) / "fb.fmu";
  w.createFMU(q(target), false, true);
  waitIdle(w);
  ASSERT_EQ(w.getProcess().exitCode(), 0) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  EXPECT_TRUE(w.getRunFailureNote().isEmpty()) << w.getRunFailureNote().toStdString();
  ASSERT_TRUE(bfs::exists(target));
  EXPECT_EQ(slurp(target).substr(0, 2), "PK");
  // The file written is named, once; the creator's archive in the run directory is not.
  EXPECT_FALSE(w.getEchoView()->getOutputText().contains("Created ")) << w.getEchoView()->getOutputText().toStdString();
  EXPECT_TRUE(w.getEchoView()->getOutputText().contains(info + "Wrote the FMU " + q(target) + ".</span>"))
    << w.getEchoView()->getOutputText().toStdString();
  EXPECT_EQ(w.getEchoView()->getOutputText().count("Wrote the FMU "), 1);
  EXPECT_TRUE(MainWindow::exitOK);
}

// A model that reads a data file beside it (the tyre's property file): the editor's FMU
// carries it where jorvakCreateFMU's does, with the same model, and leaves nothing beside the
// project.
TEST_F(Shell, TheFMUExportOfAModelWithADataFileCarriesItAsTheCreatorDoes) {
  const jorvak_test::ChildrenWithoutLeakScan creators;
  const bfs::path folder = bfs::path(dir.path()) / "wheel";
  bfs::create_directories(folder);
  const bfs::path model = folder / "rolling_wheel.jvkx";
  bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "rolling_wheel.jorvak.xml", model);
  bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "rolling_wheel.prop", folder / "rolling_wheel.prop");
  // What an editor killed while its creator ran left beside the project goes at this export.
  const std::string killed = ".rolling_wheel.jvkx.fmu-" + std::to_string(jorvak_test::deadProcessId()) + ".jvkx";
  write(folder / killed, "<left/>\n");
  write(folder / ("." + killed + ".lock"), "");
  MainWindow w({q(model)});
  waitIdle(w);
  const bfs::path fromEditor = bfs::path(dir.path()) / "editor.fmu";
  w.createFMU(q(fromEditor), true, true);
  waitIdle(w);
  ASSERT_EQ(w.getProcess().exitCode(), 0) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  ASSERT_TRUE(bfs::exists(fromEditor)) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  std::set<std::string> beside;
  for (const bfs::directory_entry &e : bfs::directory_iterator(folder))
    beside.insert(e.path().filename().string());
  EXPECT_EQ(beside, (std::set<std::string>{"rolling_wheel.jvkx", "rolling_wheel.prop"}));

  // The creator itself, on the saved model, in a folder of its own.
  const bfs::path creatorDir = bfs::path(dir.path()) / "creator";
  bfs::create_directories(creatorDir);
  QProcess made;
  made.setWorkingDirectory(q(creatorDir));
  made.start(JORVAK_CREATE_FMU_PROGRAM, {"--cosim", "--nocompress", q(model)});
  ASSERT_TRUE(made.waitForFinished(300000));
  ASSERT_EQ(made.exitCode(), 0) << made.readAllStandardError().toStdString();
  const QStringList fmus = QDir(q(creatorDir)).entryList({"*.fmu"});
  ASSERT_EQ(fmus.size(), 1);
  // Each archive's carried data file and model: byte-equal but for the model's file name.
  const char *const list = "import sys, zipfile, hashlib\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "for n in sorted(z.namelist()):\n"
                           "    if n.startswith('resources/model/'):\n"
                           "        d = z.read(n)\n"
                           "        print(('MODEL' if n.endswith('.jvkx') else n), hashlib.sha1(d).hexdigest() if not n.endswith('.jvkx') else '')\n";
  QString ours, theirs;
  ASSERT_EQ(run(JORVAKGUI_PYTHON, {"-c", list, q(fromEditor)}, &ours), 0) << ours.toStdString();
  ASSERT_EQ(run(JORVAKGUI_PYTHON, {"-c", list, q(creatorDir) + "/" + fmus.front()}, &theirs), 0) << theirs.toStdString();
  EXPECT_TRUE(ours.contains("resources/model/rolling_wheel.prop")) << ours.toStdString();
  EXPECT_EQ(ours, theirs);
  EXPECT_TRUE(MainWindow::exitOK);
}

// An export that cannot be written says so and leaves the file that was there: a place that
// is full (writes beyond a file size limit fail, as on a full disk, also for root) and one
// where nothing can be made.
TEST_F(Shell, AFailedExportSaysSoAndKeepsThePreviousFile) {
  MainWindow w({q(fallingBody())});
  waitIdle(w);
  w.simulate();
  waitIdle(w);
  ASSERT_EQ(w.getProcess().exitCode(), 0);
  const bfs::path full = bfs::path(dir.path()) / "full";
  write(full / "JVK.jvkh5", "old results\n");
  struct Case {
      const char *what;
      QString directory;
      rlim_t sizeLimit;
  };
  const Case cases[] = {{"full", q(full), 4096}, {"nowhere to write", "/proc/self/no-such-directory", RLIM_INFINITY}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MainWindow::exitOK = true;
    w.getEchoView()->clearOutput();
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit limit = before;
    limit.rlim_cur = std::min(c.sizeLimit, before.rlim_max);
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    testing::internal::CaptureStderr();
    w.saveDataTo(c.directory, false);
    const std::string err = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    const QString expected = "Export failed: cannot write " + c.directory + "/JVK.jvkh5: ";
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("Export failed: cannot write " + c.directory + "/"))
      << w.statusBar()->currentMessage().toStdString();
    EXPECT_NE(err.find("Export failed: cannot write " + c.directory.toStdString() + "/JVK.jvkh5: "), std::string::npos)
      << err;
    EXPECT_TRUE(w.getEchoView()->getBrowser()->toPlainText().contains(expected))
      << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    EXPECT_TRUE(w.getEchoView()->getOutputText().startsWith(error + "Export failed: "));
    EXPECT_FALSE(MainWindow::exitOK);
  }
  EXPECT_EQ(slurp(full / "JVK.jvkh5"), "old results\n");
  EXPECT_FALSE(bfs::exists(full / "JVK.jvkh5.part"));
  MainWindow::exitOK = true;
}

// The FMU export and the module path write through the same whole-file writer: onto a full
// disk each says so, keeps the file it had and leaves nothing beside it.
TEST_F(Shell, AnFMUExportAndAModulePathOntoAFullDiskSayWhatFailedAndKeepTheOldFile) {
  const jorvak_test::ChildrenWithoutLeakScan creator;
  MainWindow w({q(fallingBody())});
  waitIdle(w);
  const bfs::path full = bfs::path(dir.path()) / "full";
  const bfs::path fmu = full / "fb.fmu";
  write(fmu, "old FMU\n");
  w.getEchoView()->clearOutput();
  BoxCatcher replace;
  replace.answer = QMessageBox::Yes;
  replace.arm();
  w.createFMU(q(fmu), false, true);
  EXPECT_EQ(replace.title, "Replace file");
  {
    // The creator started before the limit: only the copy over the user's file meets it.
    jorvak_test::FileSizeLimit disk(4096);
    testing::internal::CaptureStderr();
    waitIdle(w);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to create the FMU " + fmu.string() + ": File too large."), std::string::npos) << err;
  }
  ASSERT_EQ(w.getProcess().exitCode(), 0);
  EXPECT_EQ(slurp(fmu), "old FMU\n");
  EXPECT_FALSE(MainWindow::exitOK);
  MainWindow::exitOK = true;

  const bfs::path config = bfs::path(qEnvironmentVariable("HOME").toStdString()) / ".config/jorvak-suite";
  bfs::create_directories(config);
  const bfs::path modulePath = config / "jorvakxml.modulepath";
  const std::string before = "/old/modules\n" + std::string(5000, '#') + "\n";
  write(modulePath, before);
  whenShown<JorvakGUI::OptionsDialog>([&](JorvakGUI::OptionsDialog *d) {
    d->setModulePath(QString(6000, 'm'));
    d->accept();
  });
  {
    jorvak_test::FileSizeLimit disk(4096);
    testing::internal::CaptureStderr();
    w.openOptionsMenu(false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unable to write the module path file " + modulePath.string() + ": File too large; the file is left as it was."),
              std::string::npos)
      << err;
  }
  EXPECT_EQ(slurp(modulePath), before);
  EXPECT_FALSE(MainWindow::exitOK);
  // No temporary of either write is left (a lock file may stay: it is never removed).
  for (const bfs::path &file : {fmu, modulePath})
    for (const bfs::directory_entry &e : bfs::directory_iterator(file.parent_path())) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.rfind("." + file.filename().string(), 0) == 0 && name.find(".lock") == std::string::npos) << name;
    }
  MainWindow::exitOK = true;
}

// A full run says where its results are and that they go at exit; quitting, or a new full run,
// with results never exported asks first (Cancel stays, No goes on), after an export nothing
// is asked, and under --autoExit never.
TEST_F(Shell, QuittingWithResultsNeverExportedAsksWhetherToExportThem) {
  auto window = std::make_unique<MainWindow>(QStringList{q(fallingBody())});
  MainWindow &w = *window;
  waitIdle(w);
  EXPECT_FALSE(w.hasUnexportedResults()); // a preview leaves no results
  w.simulate();
  waitIdle(w);
  ASSERT_EQ(w.getProcess().exitCode(), 0);
  const QString runDir = q(w.getUniqueTempDir());
  EXPECT_TRUE(w.getEchoView()->getBrowser()->toPlainText().contains(
    "The results of this run are in " + runDir + ", which is removed when the editor exits"))
    << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  ASSERT_TRUE(w.hasUnexportedResults());

  // A new full run would remove them: it asks the same (Return takes its default, export);
  // Cancel starts nothing and leaves them.
  {
    BoxCatcher box;
    box.answer = QMessageBox::Cancel;
    box.arm();
    w.simulate();
    EXPECT_EQ(box.title, "Export results");
    EXPECT_TRUE(box.text.contains(runDir + ", which the new run removes.")) << box.text.toStdString();
    EXPECT_FALSE(w.isRunning());
    EXPECT_TRUE(w.hasUnexportedResults());
  }

  struct Case {
      QMessageBox::StandardButton answer;
      bool closes;
  };
  for (const Case &c : {Case{QMessageBox::Cancel, false}, Case{QMessageBox::No, true}}) {
    SCOPED_TRACE(c.closes);
    w.show();
    BoxCatcher box;
    box.answer = c.answer;
    box.arm();
    EXPECT_EQ(w.close(), c.closes);
    EXPECT_EQ(box.title, "Export results");
    EXPECT_TRUE(box.text.contains(runDir)) << box.text.toStdString();
  }

  // Exported, or under --autoExit: no question.
  const bfs::path exportDir = bfs::path(dir.path()) / "export";
  bfs::create_directory(exportDir);
  for (bool exported : {true, false}) {
    SCOPED_TRACE(exported);
    window.reset(); // one window at a time
    window = std::make_unique<MainWindow>(QStringList{q(fallingBody())});
    waitIdle(*window);
    window->simulate();
    waitIdle(*window);
    ASSERT_TRUE(window->hasUnexportedResults());
    if (exported)
      window->saveDataTo(q(exportDir), false);
    else
      MainWindow::autoExit = true;
    EXPECT_EQ(window->hasUnexportedResults(), !exported);
    window->show();
    BoxCatcher box;
    box.answer = QMessageBox::Cancel;
    box.arm();
    EXPECT_TRUE(window->close());
    box.wait();
    EXPECT_TRUE(box.title.isEmpty()) << box.title.toStdString();
    MainWindow::autoExit = false;
  }
}

// Whatever an edit of a slot (Apply, OK) throws is reported and the model is what it was; the
// other slots' bodies (runs, undo, redo) report too.
TEST_F(Shell, AnEditThatThrowsIsReportedAndLeavesTheModelAsItWas) {
  MainWindow w({q(fallingBody())});
  waitIdle(w);
  auto system = [&w] {
    return w.getDocument()->getDocumentElement()->getElementsByTagNameNS(
      Plexary::X() % "*", Plexary::X() % "DynamicSystemSolver")->item(0);
  };
  auto systemName = [&] {
    return Plexary::X() % static_cast<xercesc::DOMElement *>(system())->getAttribute(Plexary::X() % "name");
  };
  ASSERT_EQ(systemName(), "FallingBody");
  struct Case {
      const char *what;
      std::function<void()> fail;
      QString message;
  };
  const Case cases[] = {
    {"std::exception", [] { throw std::runtime_error("the widget broke"); }, "Apply failed: the widget broke"},
    {"DOM", [] { throw xercesc::DOMException(xercesc::DOMException::NOT_FOUND_ERR); }, "Apply failed: "},
    {"other", [] { throw 7; }, "Apply failed: Unknown exception"},
    {"memory", [] { throw std::bad_alloc(); }, "Apply failed: Out of memory while "},
    {"the XML library's memory", [] { throw xercesc::OutOfMemoryException(); }, "Apply failed: Out of memory while "},
    {"the XML library", [] { throw xercesc::RuntimeException(__FILE__, __LINE__, xercesc::XMLExcepts::Gen_ParseInProgress); },
     "Apply failed: " + QString::fromStdString(Plexary::X() % xercesc::RuntimeException(__FILE__, __LINE__,
                                                                                       xercesc::XMLExcepts::Gen_ParseInProgress)
                                                                .getMessage())},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MainWindow::exitOK = true;
    w.getEchoView()->clearOutput();
    EXPECT_FALSE(w.editSafely("Apply", [&] {
      static_cast<xercesc::DOMElement *>(system())->setAttribute(Plexary::X() % "name", Plexary::X() % "Changed");
      c.fail();
    }));
    EXPECT_EQ(systemName(), "FallingBody");
    const QModelIndex project = w.getElementModel()->index(0, 0);
    EXPECT_TRUE(rowNames(w.getElementModel(), project).contains("FallingBody"))
      << rowNames(w.getElementModel(), project).join(",").toStdString();
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(c.message)) << w.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(w.getEchoView()->getOutputText().startsWith(error + c.message.toHtmlEscaped()))
      << w.getEchoView()->getOutputText().toStdString();
    EXPECT_FALSE(MainWindow::exitOK);
    EXPECT_FALSE(w.findAction("Undo")->isEnabled()); // the failed edit left no undo step
  }
  MainWindow::exitOK = true;
  EXPECT_FALSE(w.runSafely("Undo", [] { throw std::logic_error("no step"); }));
  EXPECT_EQ(w.statusBar()->currentMessage(), "Undo failed: no step");
  EXPECT_TRUE(w.editSafely("Apply", [] {}));
  MainWindow::exitOK = true;
}

// A failed edit of a project with a referenced file keeps the file's unsaved mark: the
// rebuilt items must not pass its changes off as saved.
TEST_F(Shell, AFailedEditKeepsTheUnsavedMarksOfTheReferencedFiles) {
  const bfs::path project = bfs::path(dir.path()) / "pendulum_chain";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", project);
  MainWindow w({q(project / "pendulum_chain.jvkx")});
  waitIdle(w);
  ASSERT_FALSE(w.getFiles().empty());
  w.getFiles().front()->setModified(true);
  EXPECT_FALSE(w.editSafely("OK", [] { throw std::runtime_error("no"); }));
  ASSERT_FALSE(w.getFiles().empty());
  EXPECT_TRUE(w.getFiles().front()->getModified());
  MainWindow::exitOK = true;
}

TEST_F(Shell, APreprocessingErrorIsShownAndStartsNothingAndAnInterruptedRunSaysSo) {
  const bfs::path model = fallingBody();
  std::string text = slurp(model);
  // A mass that does not evaluate.
  text.replace(text.find("<mass>1</mass>"), 14, "<mass>1/</mass>");
  write(model, text);
  std::stringstream err;
  std::streambuf *old = std::cerr.rdbuf(err.rdbuf());
  MainWindow w({q(model)});
  waitIdle(w);
  std::cerr.rdbuf(old);
  EXPECT_FALSE(w.isRunning());
  EXPECT_FALSE(MainWindow::exitOK);
  EXPECT_TRUE(w.getEchoView()->getOutputText().contains(error + "<span class=\"PLEXARY_ERROROUTPUT\">"))
    << w.getEchoView()->getOutputText().toStdString();
  EXPECT_FALSE(w.statusBar()->currentMessage().isEmpty());
  EXPECT_EQ(w.statusBar()->currentMessage().indexOf('<'), -1) << w.statusBar()->currentMessage().toStdString();
  // A terminal gets no HTML, and the file with the line of the element in it, then the row
  // and the field of the element.
  const std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + text.find("<mass>1/</mass>"), '\n'));
  EXPECT_EQ(err.str().find("<span"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(model.filename().string() + ":" + line + ": /FallingBody/objects/Body0: mass: Value is not of type scalar"),
            std::string::npos)
    << err.str();
  EXPECT_TRUE(w.findAction("Start simulation")->isEnabled());

  // A long run interrupted.
  write(model, slurp(fallingBody("long.jvkx")));
  makeLongRun(model);
  ASSERT_TRUE(w.loadProject(q(model), true));
  waitIdle(w);
  w.simulate();
  // Running for half a second and past the creation of its results file (a slow machine may
  // take longer to get there): the stop below leaves rows to export.
  const bfs::path results = w.getUniqueTempDir() / (w.getRunSystemName().toStdString() + ".jvkh5");
  QElapsedTimer t;
  t.start();
  while ((t.elapsed() < 500 || !bfs::exists(results)) && t.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(w.isRunning());
  ASSERT_TRUE(bfs::exists(results)) << results.string();
  // What the run said up to the stop stays, the stop's message after it.
  const QString said = w.getEchoView()->getOutputText();
  w.interrupt();
  waitIdle(w);
  EXPECT_TRUE(w.getEchoView()->getOutputText().startsWith(said)) << w.getEchoView()->getOutputText().toStdString();
  EXPECT_TRUE(w.getEchoView()->getOutputText().contains(warn + "Simulation interrupted</span>\n"));
  EXPECT_FALSE(w.isRunning());
  EXPECT_EQ(w.getRunFailureNote(), "Simulation stopped: see the echo view.");
  EXPECT_TRUE(w.getEchoView()->getBrowser()->toPlainText().contains("Simulation stopped: jorvakflatxml ended"))
    << w.getEchoView()->getBrowser()->toPlainText().toStdString();

  // Killed alike: what the run said stays. The stopped run's rows were never exported: the
  // new run, which removes them, asks first (No lets them go).
  BoxCatcher rerun;
  rerun.answer = QMessageBox::No;
  rerun.arm();
  w.simulate();
  EXPECT_EQ(rerun.title, "Export results");
  EXPECT_TRUE(rerun.text.contains("which the new run removes")) << rerun.text.toStdString();
  waitForProgram(w);
  ASSERT_TRUE(w.isRunning());
  const QString before = w.getEchoView()->getOutputText();
  w.kill();
  waitIdle(w);
  EXPECT_TRUE(w.getEchoView()->getOutputText().startsWith(before)) << w.getEchoView()->getOutputText().toStdString();
  EXPECT_TRUE(w.getEchoView()->getOutputText().contains(warn + "Simulation killed</span>\n"));
}

TEST_F(Shell, ClosingDuringALongRunEndsItAndRemovesTheTemporaryDirectory) {
  const bfs::path model = fallingBody();
  makeLongRun(model);
  bfs::path run;
  QElapsedTimer t;
  {
    MainWindow w({q(model)});
    waitIdle(w);
    run = w.getUniqueTempDir();
    w.simulate();
    ASSERT_TRUE(w.isRunning());
    t.start();
  }
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_FALSE(bfs::exists(run));
  EXPECT_FALSE(MainWindow::exitOK);
}

}
