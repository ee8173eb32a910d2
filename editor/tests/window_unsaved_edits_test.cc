// Edits that the window must neither lose nor save in a form it cannot read back: characters
// XML cannot hold, undo steps that do not restore, a drop or a template over unsaved edits,
// Stop without a run, an OK without a change, the marks of referenced files, plain messages
// and the lines of new content.
#include "editor/core/document_form.h"
#include "editor/core/element.h"
#include "editor/core/file_item_data.h"
#include "editor/core/plain_parser.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/mainwindow/safe_write.h"
#include "editor/trees/element_tree_model.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/small_dialogs.h"
#include "editor/tests/window_helpers.h"
#include "xmlhelper/dom.h"
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMText.hpp>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

// boost::filesystem and Qt share no path type, so every path that goes to the window passes
// through a std::string, which fromStdString() reads as UTF-8.
QString q(const bfs::path &p) { return QString::fromStdString(p.string()); }

// Every test works on its own copy of the example model in the test's directory, with a window
// that has loaded it. Tests may therefore spoil or overwrite file() without touching the example.
class UnsavedEdits : public InTestDirectory {
  protected:
    // The file must be in place before the window is built, since its path is the window's
    // argument. Waiting until the window is idle keeps the tests from looking at a half-loaded
    // project.
    void SetUp() override {
      InTestDirectory::SetUp();
      bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml", file());
      w = std::make_unique<MainWindow>(QStringList{q(file())});
      waitIdle(*w);
    }
    // This is the reverse order of SetUp: the window goes first, so it never outlives what the
    // base class tears down.
    void TearDown() override {
      w.reset();
      InTestDirectory::TearDown();
    }
    bfs::path file() const { return bfs::path(dir.path()) / "fb.jvkx"; }
    const JorvakGUI::ElementTreeModel *model() const { return w->getElementModel(); }
    // The row is looked up by name on each call, from the root over the system to its list. A
    // QModelIndex is not persistent, so one kept across a load, an undo or a rename could point at
    // nothing or at another row.
    QModelIndex objects() const { return child(model(), child(model(), model()->index(0, 0), "FallingBody"), "objects"); }
    void select(const QModelIndex &row) { w->getElementView()->setCurrentIndex(row); }
    // The result is null when the row's item data is not an Element.
    JorvakGUI::Element *element(const QModelIndex &row) const {
      return dynamic_cast<JorvakGUI::Element *>(model()->getItem(row)->getItemData());
    }
    //! The dialog of the row, open.
    JorvakGUI::ElementPropertyDialog *openEditor(const QModelIndex &row) {
      // openElementEditor() is given no row, so the selection made here decides which element is
      // edited. The cast gives null when no editor or one of another type is open, which is why
      // callers assert the result before they use it.
      select(row);
      w->openElementEditor(true);
      return dynamic_cast<JorvakGUI::ElementPropertyDialog *>(w->getOpenEditor());
    }
    //! OK, and the window's answer to it.
    static void ok(QDialog *dialog) {
      // Work that accept() leaves in the event queue is done before the caller checks marks, steps
      // or the saved text.
      dialog->accept();
      QApplication::processEvents();
    }
    // The serialised text lets two states be compared by content; comparing getDocument() pointers
    // tells instead whether the document object was replaced.
    std::string document() const { return JorvakGUI::documentText(w->getDocument()); }
    //! Elements nested below the project's root deeper than the editor's parser reads back,
    //! made without an undo step.
    void nestDeeply() {
      // `e` moves down to each appended child, so the elements form a chain, not a list of
      // siblings. The loop runs maxDepth + 1 times: a limit of 3 would give 4 nested elements
      // below the root. The DOM is changed directly, so the window sets no modified mark either.
      xercesc::DOMElement *e = w->getDocument()->getDocumentElement();
      for (int i = 0; i <= JorvakGUI::PlainParser::maxDepth; ++i)
        e = static_cast<xercesc::DOMElement *>(e->appendChild(w->getDocument()->createElementNS(nullptr, u"deep")));
    }

    // Held by pointer so that SetUp can build the window after the file exists and TearDown can
    // destroy it before the base class cleans up.
    std::unique_ptr<MainWindow> w;
};

// --- Characters XML cannot hold ------------------------------------------------------------

TEST_F(UnsavedEdits, AFormFeedPastedIntoTheNameIsDroppedAndTheSavedFileOpensAgain) {
  auto *dialog = openEditor(child(model(), objects(), "Body0"));
  ASSERT_TRUE(dialog);
  // The key event below is meant for a visible line edit that can take the focus, so the dialog
  // has to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  auto *name = dialog->getNameRow()->findChild<QLineEdit *>();
  ASSERT_TRUE(name);
  name->setFocus();
  // With the whole name selected the paste replaces it. Without this the pasted text would join
  // the old name, and the result could not be plain "Mass".
  name->selectAll();
  // U+000C and U+0001 are both outside the characters XML 1.0 allows. One stands inside the word
  // and one at its end, so dropping only a trailing character would not pass. The status bar has
  // to name both.
  QApplication::clipboard()->setText("Ma\fss\x01");
  QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name->text(), "Mass");
  const std::string said = w->statusBar()->currentMessage().toStdString();
  EXPECT_NE(said.find("U+000C"), std::string::npos) << said;
  EXPECT_NE(said.find("U+0001"), std::string::npos) << said;
  ok(dialog);
  EXPECT_TRUE(w->isWindowModified());

  ASSERT_TRUE(w->saveProject());
  const std::string saved = slurp(file());
  EXPECT_NE(saved.find("<RigidBody name=\"Mass\">"), std::string::npos);
  EXPECT_EQ(saved.find('\f'), std::string::npos);
  // Loading from the disk replaces the document in memory, so the row found afterwards proves that
  // the saved text reads back.
  ASSERT_TRUE(w->loadProject(q(file()), true));
  EXPECT_TRUE(child(model(), objects(), "Mass").isValid()) << rowNames(model(), objects()).join(",").toStdString();
  QString out;
  // The simulation's XML program reads the same file as a second, independent reader; its output
  // is shown if it does not exit with 0.
  EXPECT_EQ(run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", q(file())}, &out), 0) << out.toStdString();
}

TEST_F(UnsavedEdits, TheWriterRefusesACharacterXMLCannotHoldAndTheFileStaysAsItWas) {
  const std::string original = slurp(file());
  // The element is found again on each call, so the lambdas below do not hold a DOM pointer across
  // saves and edits.
  const auto body = [this] { return element(child(model(), objects(), "Body0"))->getXMLElement(); };
  // Each case puts its character straight into the DOM, past any check of the dialogs, and `mend`
  // takes back exactly that change so that the next case starts from the original. U+D800 is half
  // of a surrogate pair and no character by itself. removeChild() only detaches the text node, so
  // release() is needed to free it.
  const struct {
      const char *what;
      std::function<void()> spoil, mend;
      const char *said;
  } cases[] = {
    {"an attribute", [&] { body()->setAttribute(u"name", u"Bo\fdy0"); }, [&] { body()->setAttribute(u"name", u"Body0"); },
     "The attribute 'name' of the element /JorvakProject[1]/DynamicSystemSolver[1]/objects[1]/RigidBody[1] holds the "
     "character U+000C, which an XML file cannot hold."},
    {"a lone surrogate in text",
     [&] { body()->getLastElementChild()->appendChild(w->getDocument()->createTextNode(u"\xD800")); },
     [&] { body()->getLastElementChild()->removeChild(body()->getLastElementChild()->getLastChild())->release(); },
     "The text of the element /JorvakProject[1]/DynamicSystemSolver[1]/objects[1]/RigidBody[1]/glimraRigidBody[1] "
     "holds the character U+D800"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    // exitOK is static and keeps its value between saves. Setting it to true first means that a
    // false afterwards comes from this save.
    MainWindow::exitOK = true;
    EXPECT_FALSE(w->saveProject());
    EXPECT_FALSE(MainWindow::exitOK);
    const std::string said = w->statusBar()->currentMessage().toStdString();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // The refusal must come before the file is touched: a save that failed halfway would leave a
    // shortened or empty file here.
    EXPECT_EQ(slurp(file()), original);
    // An edit takes its snapshot from the same writer: it fails, said, and takes no step.
    select(child(model(), objects(), "Body0"));
    EXPECT_FALSE(w->editSafely("Edit", [&] { w->enableElement(false); }));
    EXPECT_EQ(w->getNumberOfUndos(), 0);
    c.mend();
  }
  // With both cases mended, the save works again and gives the original bytes, so neither the
  // failed saves nor the failed edits left anything in the document.
  EXPECT_TRUE(w->saveProject());
  EXPECT_EQ(slurp(file()), original);

  // A text that does not parse never replaces a file.
  try {
    // `</a>` arrives while `<b>` is still open, so the text is not well-formed and the call must
    // throw. Reaching the next line is the failure.
    JorvakGUI::writeTextSafely("<a><b></a>\n", file().string());
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error &e) {
    const std::string expected = "Unable to write XML file " + file().string() + ": the text does not parse (line 1";
    // rfind() with position 0 matches only at the start, so this compares a prefix. What the
    // parser says after the line number is left open.
    EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
  }
  EXPECT_EQ(slurp(file()), original);
}

// --- Undo and redo that cannot restore -----------------------------------------------------

TEST_F(UnsavedEdits, AnUndoOrRedoThatCannotRestoreLeavesTheStackTheModelAndTheMark) {
  // Saved after one step; the state before the next does not parse.
  select(child(model(), objects(), "Body0"));
  // This first step can be undone; the nesting added after the save is in the snapshot that the
  // second enableElement() takes. An undo of that second step therefore has to parse a text deeper
  // than the parser accepts. The mark is set by hand because nestDeeply() changes the DOM unseen.
  w->enableElement(false);
  ASSERT_TRUE(w->saveProject());
  nestDeeply();
  w->setProjectModified(true);
  select(child(model(), objects(), "Body0"));
  w->enableElement(true);
  const xercesc::DOMDocument *shownDocument = w->getDocument();
  const std::string edited = document();
  MainWindow::exitOK = true;
  w->undo();
  EXPECT_FALSE(MainWindow::exitOK);
  EXPECT_EQ(w->getNumberOfUndos(), 2);
  EXPECT_EQ(w->getNumberOfRedos(), 0);
  // The same pointer shows that the document was not replaced, and the equal text that it was not
  // altered in place. Together with the counts of 2 and 0, the failed undo has moved nothing.
  EXPECT_EQ(w->getDocument(), shownDocument);
  EXPECT_EQ(document(), edited);
  EXPECT_TRUE(w->isWindowModified()) << "the edits would go unasked";
  EXPECT_NE(w->getEchoView()->getOutputText().indexOf("Undo failed"), -1);

  // A redo whose state does not parse: the undone state stays, and so does the redo.
  ASSERT_TRUE(w->loadProject(q(file()), true));
  select(child(model(), objects(), "Body0"));
  // Here the nesting comes after the step, so the state before the step parses and the undo works.
  // The undo puts the nested state on the redo stack, and that is the one the redo cannot read.
  w->enableElement(true);
  nestDeeply();
  w->undo();
  ASSERT_EQ(w->getNumberOfUndos(), 0);
  const std::string undone = document();
  MainWindow::exitOK = true;
  w->redo();
  EXPECT_FALSE(MainWindow::exitOK);
  EXPECT_EQ(w->getNumberOfUndos(), 0);
  EXPECT_EQ(w->getNumberOfRedos(), 1);
  EXPECT_EQ(document(), undone);
  // The undone state is the one just loaded from the file, so there is nothing to save, and the
  // failed redo must not set the mark.
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_TRUE(w->findAction("Redo")->isEnabled());
}

// --- A project that replaces the edited one ------------------------------------------------

TEST_F(UnsavedEdits, ADropOrATemplateAsksBeforeTheEditsGoAndCancelKeepsThem) {
  const bfs::path other = bfs::path(dir.path()) / "other" / "other.jvkx";
  write(other, slurp(file()));
  write(bfs::path(dir.path()) / ".config" / "jorvak-suite" / "templates" / "chosen.jvkx", slurp(file()));
  // The template was written below the test's directory, so it is found only if HOME is that
  // directory. Both sides are made canonical because a symbolic link in either path would make
  // equal directories look different.
  ASSERT_EQ(bfs::canonical(qEnvironmentVariable("HOME").toStdString()), bfs::canonical(dir.path()));
  // Both ways replace the whole project, and each runs through the window's own entry point:
  // events for the drop, the dialog for the template.
  const struct {
      const char *what;
      std::function<void()> replace;
  } ways[] = {
    {"a drop",
     [&] {
       QMimeData data;
       data.setUrls({QUrl::fromLocalFile(q(other))});
       // The application hands a drop to the widget that accepted the drag's entry.
       QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
       QApplication::sendEvent(w.get(), &enter);
       QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
       QApplication::sendEvent(w.get(), &drop);
     }},
    {"a template",
     [&] {
       // The handler is set up before newProjectFromTemplate() opens the dialog. It picks the
       // first row of the list and accepts.
       whenShown<JorvakGUI::NewProjectFromTemplateDialog>([](JorvakGUI::NewProjectFromTemplateDialog *d) {
         d->findChild<QListWidget *>()->setCurrentRow(0);
         d->accept();
       });
       w->newProjectFromTemplate();
     }},
  };
  for (const auto &way : ways)
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
      SCOPED_TRACE(std::string(way.what) + (answer == QMessageBox::Cancel ? ", Cancel" : ", Discard"));
      // Every one of the four combinations starts from a fresh load with exactly one edit, so a
      // Cancel must find one undo step, whatever the round before it did.
      ASSERT_TRUE(w->loadProject(q(file()), true));
      select(child(model(), objects(), "Body0"));
      w->enableElement(false);
      const xercesc::DOMDocument *edited = w->getDocument();
      BoxCatcher box;
      box.answer = answer;
      // The catcher must be armed before the project is replaced, as the question appears in the
      // course of that call.
      box.arm();
      way.replace();
      box.wait();
      EXPECT_EQ(box.title, "Application");
      EXPECT_EQ(box.text, "Project has been modified.\nDo you want to save your changes?");
      if (answer == QMessageBox::Cancel) {
        EXPECT_EQ(w->getDocument(), edited);
        EXPECT_TRUE(w->isWindowModified());
        EXPECT_EQ(w->getNumberOfUndos(), 1);
      } else {
        // The new document may arrive after the call has returned, so the test polls for up to
        // five seconds instead of looking once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->getDocument() != edited; }, 5000));
        EXPECT_FALSE(w->isWindowModified());
      }
    }
}

// --- Stop without a run --------------------------------------------------------------------

TEST_F(UnsavedEdits, StopOrKillWhileNothingRunsLeavesTheEchoViewAsItWas) {
  ASSERT_FALSE(w->isRunning());
  w->getEchoView()->clearOutput();
  // Known words are put into the view first: if an action cleared the output or added a message,
  // the text would differ. An empty view would not show a clearing.
  w->getEchoView()->addOutputText("<span class=\"JORVAKGUI_INFO\">the last run's words</span>\n");
  const QString shown = w->getEchoView()->getOutputText();
  for (const char *action : {"Interrupt simulation", "Kill simulation"}) {
    SCOPED_TRACE(action);
    ASSERT_TRUE(w->findAction(action));
    w->findAction(action)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w->getEchoView()->getOutputText(), shown);
  }
}

// --- What an OK marks ----------------------------------------------------------------------

TEST_F(UnsavedEdits, AnOKWithoutAChangeMarksNothingAndTakesNoUndoStep) {
  const std::string original = slurp(file());
  // Apply and OK both write the dialog's unchanged values back. The second round opens the dialog
  // on what the first one left, so a difference that only shows after a write-back is found too.
  for (int i = 0; i < 2; ++i) {
    auto *dialog = openEditor(child(model(), objects(), "Body0"));
    ASSERT_TRUE(dialog);
    emit dialog->apply();
    ok(dialog);
  }
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_EQ(w->getNumberOfUndos(), 0);
  ASSERT_TRUE(w->saveProject());
  // The bytes are compared as well as the mark: values written back in another form, such as other
  // spacing, would show only here.
  EXPECT_EQ(slurp(file()), original);

  // A change is one step and one mark.
  auto *dialog = openEditor(child(model(), objects(), "Body0"));
  ASSERT_TRUE(dialog);
  dialog->getNameRow()->getFirstWidget<JorvakGUI::TextWidget>()->setText("Renamed");
  ok(dialog);
  EXPECT_TRUE(w->isWindowModified());
  EXPECT_EQ(w->getNumberOfUndos(), 1);
}

TEST_F(UnsavedEdits, AnEditedReferencedFileMarksTheTitleAndTheCloseQuestionNamesIt) {
  const bfs::path chain = bfs::path(dir.path()) / "chain";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", chain);
  ASSERT_TRUE(w->loadProject(q(chain / "pendulum_chain.jvkx"), true));
  waitIdle(*w);
  ASSERT_EQ(w->getFiles().size(), 1u);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // Qt replaces the "[*]" in windowTitle() by a star, or by nothing, in the title of the native
  // window. The tests below therefore read windowHandle()->title(), which exists only once the
  // window has been shown.
  const QString name = w->windowTitle().remove("[*]");
  EXPECT_EQ(w->windowHandle()->title().toStdString(), name.toStdString());

  // An element of the referenced file, renamed in its dialog.
  JorvakGUI::FileItemData *link = w->getFiles()[0];
  ASSERT_FALSE(link->getReferences().empty());
  // The element that refers to the file leads to its row in the tree, so the edit goes through the
  // same dialog as one in the project file.
  auto *referencing = dynamic_cast<JorvakGUI::Element *>(link->getReferences()[0]);
  ASSERT_TRUE(referencing);
  auto *dialog = openEditor(referencing->getModelIndex());
  ASSERT_TRUE(dialog);
  dialog->getNameRow()->getFirstWidget<JorvakGUI::TextWidget>()->setText("Renamed");
  ok(dialog);
  ASSERT_TRUE(link->getModified());
  // The edit belongs to the referenced file, so the project's own mark stays off although the
  // title has to carry the star.
  EXPECT_FALSE(w->isWindowModified());
  // Waits up to five seconds for the title, then returns whatever is there, so that a failed
  // comparison prints the real title and not just a timeout.
  const auto titled = [&](const QString &title) {
    (void)QTest::qWaitFor([&] { return w->windowHandle()->title() == title; }, 5000);
    return w->windowHandle()->title().toStdString();
  };
  EXPECT_EQ(titled(name + "*"), (name + "*").toStdString());
  // The project's own mark as well: still one star.
  w->setProjectModified(true);
  EXPECT_EQ(titled(name + "*"), (name + "*").toStdString());
  // With the project's mark off again, the question on closing can only be about the referenced
  // file.
  w->setProjectModified(false);

  BoxCatcher box;
  box.answer = QMessageBox::Cancel;
  box.arm();
  // Cancel has to stop the close, so the window is still there for the save below.
  EXPECT_FALSE(w->close());
  EXPECT_EQ(box.text.toStdString(), "Referenced file has been modified.\nModified files:\n  " +
                                      (chain / "link.jvkmx").string() + "\nDo you want to save your changes?");
  // Saved, the mark goes.
  ASSERT_TRUE(w->saveReferencedFile(0));
  EXPECT_EQ(titled(name), name.toStdString());
}

// --- Plain messages ------------------------------------------------------------------------

TEST_F(UnsavedEdits, TheStatusBarAndStandardErrorShowAPythonErrorWithoutEntities) {
  std::string project = slurp(file());
  // An XML declaration may stand only at the start of a document, so everything before the root is
  // cut off before the project is put inside the Embed element.
  project = project.substr(project.find("<JorvakProject"));
  // ">xmlflat<" is nine characters long, brackets included. If the example no longer held it,
  // find() would give npos and replace() would throw, so the test could not run with the wrong
  // evaluator unnoticed.
  project.replace(project.find(">xmlflat<"), 9, ">python<");
  const bfs::path failing = bfs::path(dir.path()) / "failing.jvkx";
  // "<" sorts before ">", so the condition is true and `[1][2]` reads past the end of a list of
  // one entry, which raises an IndexError. The brackets and quotes in the expression are what
  // could turn up as entities when the error is reported.
  write(failing, "<pv:Embed xmlns:pv=\"http://www.jorvak.org/Plexary\"><pv:Parameter>\n"
                 "<pv:scalarParameter name=\"a\">ret = [1][2] if \"&lt;\" &lt; \"&gt;\" else 0</pv:scalarParameter>\n"
                 "</pv:Parameter>" + project + "</pv:Embed>\n");
  // The capture lasts until the window is idle, since errors may be written after loadProject()
  // has returned.
  testing::internal::CaptureStderr();
  w->loadProject(q(failing), true);
  waitIdle(*w);
  const std::string err = testing::internal::GetCapturedStderr();
  const QString said = w->statusBar()->currentMessage();
  SCOPED_TRACE(said.toStdString());
  SCOPED_TRACE(err);
  EXPECT_FALSE(said.isEmpty());
  for (const char *entity : {"&lt;", "&gt;", "&quot;", "&amp;", "&#"}) {
    EXPECT_EQ(said.indexOf(entity), -1) << entity;
    EXPECT_EQ(err.find(entity), std::string::npos) << entity;
  }
  // Python's own `<module>` in the traceback must arrive with its brackets: a message stripped of
  // everything like a tag would pass the checks above but fail here.
  EXPECT_NE(said.indexOf("<module>"), -1);
}

// --- The lines of new content --------------------------------------------------------------

TEST_F(UnsavedEdits, APastedObjectGetsLinesOfItsOwn) {
  JorvakGUI::Element *system = element(child(model(), model()->index(0, 0), "FallingBody"));
  ASSERT_TRUE(system);
  select(child(model(), objects(), "Body0"));
  w->copyElement(false);
  w->createElement(JorvakGUI::ElementKind::object, w->pasteElement(system, w->getElementClipboard()), system, true);
  ASSERT_EQ(system->getNumberOfObjects(), 2);
  // Renamed as its dialog would: a system holds one object of a name.
  system->getXMLElement()->getElementsByTagNameNS(u"*", u"RigidBody")->item(1)->getAttributes()->getNamedItem(u"name")->setNodeValue(u"Body1");
  ASSERT_TRUE(w->saveProject());
  const std::string saved = slurp(file());
  // This is how the file would read if the new node were appended without a line of its own. The
  // two checks after it fix the indentation: six blanks for a body, eight for its children, four
  // for the closing tag of the list.
  EXPECT_EQ(saved.find("</RigidBody></objects>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("      </RigidBody>\n      <RigidBody name=\"Body1\">\n        <plotFeature"), std::string::npos)
    << saved;
  EXPECT_NE(saved.find("      </RigidBody>\n    </objects>"), std::string::npos) << saved;
  QString out;
  EXPECT_EQ(run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", q(file())}, &out), 0) << out.toStdString();
}

// No window is needed here: the function works on DOM nodes alone, so each case is a small text
// before and after.
TEST(LayOutNew, ANewNodeTakesALineIndentedAsItsNeighbours) {
  // In the case of the empty list, `<l/>` is indented by two blanks, so the new node gets four and
  // the closing tag, now on its own line, gets two again. In the last case no neighbour stands on
  // a line of its own, so no white space is added.
  const struct {
      const char *what, *before, *parent, *added, *after;
  } cases[] = {
    {"after the last of a list", "<a>\n  <l>\n    <x/>\n  </l>\n</a>", "l", "<y/>", "<a>\n  <l>\n    <x/>\n    <y/>\n  </l>\n</a>"},
    {"into an empty list", "<a>\n  <l/>\n</a>", "l", "<y/>", "<a>\n  <l>\n    <y/>\n  </l>\n</a>"},
    {"new content below it", "<a>\n  <l/>\n</a>", "l", "<y><z/><z/></y>",
     "<a>\n  <l>\n    <y>\n      <z/>\n      <z/>\n    </y>\n  </l>\n</a>"},
    {"text stays inline", "<a>\n  <l>\n    <x>1</x>\n  </l>\n</a>", "l", "<y>7</y>",
     "<a>\n  <l>\n    <x>1</x>\n    <y>7</y>\n  </l>\n</a>"},
    {"a list on one line stays on it", "<a><l><x/></l></a>", "l", "<y/>", "<a><l><x/><y/></l></a>"},
  };
  JorvakGUI::PlainParser parser;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    xercesc::DOMDocument *doc = parser.parseString(c.before, "/a.xml");
    ASSERT_TRUE(doc);
    xercesc::DOMDocument *piece = parser.parseString(c.added, "/b.xml");
    ASSERT_TRUE(piece);
    auto *list = static_cast<xercesc::DOMElement *>(doc->getElementsByTagName(Plexary::X() % c.parent)->item(0));
    // A node belongs to the document that made it, and appending it to another is a DOM error;
    // importNode() makes a deep copy owned by `doc`. The copy is appended before layOutNew() is
    // called, because the layout follows from the nodes around it.
    xercesc::DOMNode *added = list->appendChild(doc->importNode(piece->getDocumentElement(), true));
    JorvakGUI::layOutNew(added);
    EXPECT_EQ(JorvakGUI::documentText(doc), std::string(c.after) + "\n");
  }
}

}
