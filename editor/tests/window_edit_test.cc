// Editing the model through the main window: enabling and disabling, copy, cut and paste,
// undo and redo over whole-document snapshots, and the parameter evaluation by levels with
// their Array/Pattern counters.
#include "editor/core/document_form.h"
#include "editor/core/element.h"
#include "editor/core/file_item_data.h"
#include "editor/core/project.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/core/parameter.h"
#include "editor/core/solver.h"
#include "editor/elements/bodies.h"
#include "editor/elements/mechanical_links.h"
#include "editor/elements/integrators.h"
#include "editor/dialogs/property_dialog.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/dialogs/file_dialogs.h"
#include "editor/dialogs/xml_property_dialogs.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/file_widget.h"
#include "editor/core/namespaces.h"
#include "editor/tests/window_helpers.h"
#include "preprocessor/eval.h"
#include "viewer/objects/group.h"
#include "viewer/window/mainwindow.h"
#include "testsupport/ffr_one_mode_data.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <iostream>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QSettings>
#include <QTreeView>
#include <QLineEdit>
#include <QTextEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <functional>
#include <regex>
#include <fstream>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMText.hpp>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {


// A document as a save writes it (undo restores documents in that form); a node serialized.
std::string text(xercesc::DOMNode *n) {
  if (n->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE)
    return JorvakGUI::documentText(static_cast<xercesc::DOMDocument *>(n));
  std::string s;
  Plexary::DOMParser::serializeToString(n, s);
  return s;
}

class Edit : public InTestDirectory {
  protected:
    void SetUp() override {
      InTestDirectory::SetUp();
      bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml", bfs::path(dir.path()) / "fb.jvkx");
      w = std::make_unique<MainWindow>(QStringList{QString::fromStdString((bfs::path(dir.path()) / "fb.jvkx").string())});
      waitIdle(*w);
    }
    void TearDown() override {
      w.reset();
      InTestDirectory::TearDown();
    }
    const JorvakGUI::ElementTreeModel *model() const { return w->getElementModel(); }
    QModelIndex objects() const {
      const QModelIndex system = child(model(), model()->index(0, 0), "FallingBody");
      return child(model(), system, "objects");
    }
    //! Makes the row current in the element view.
    void select(const QModelIndex &row) { w->getElementView()->setCurrentIndex(row); }
    JorvakGUI::Element *body() const {
      return dynamic_cast<JorvakGUI::Element *>(model()->getItem(child(model(), objects(), "Body0"))->getItemData());
    }
    std::string document() const { return text(w->getDocument()); }

    std::unique_ptr<MainWindow> w;
};

TEST_F(Edit, DisablingWrapsTheElementAndEnablingGivesTheSameXMLBack) {
  const std::string before = document();
  select(child(model(), objects(), "Body0"));
  w->enableElement(false);
  xercesc::DOMElement *wrapper = body()->getEmbedXMLElement();
  ASSERT_TRUE(wrapper);
  Plexary::X x;
  EXPECT_EQ(x % wrapper->getLocalName(), "Embed");
  EXPECT_EQ(x % wrapper->getAttribute(x % "count"), "0");
  EXPECT_EQ(x % wrapper->getAttribute(x % "counterName"), "Plexary_disabled");
  EXPECT_TRUE(w->isWindowModified());
  w->enableElement(true);
  EXPECT_FALSE(body()->getEmbedXMLElement());
  EXPECT_EQ(document(), before);

  // An Array/Pattern keeps its count in an instruction while it is disabled.
  xercesc::DOMElement *e = body()->createEmbedXMLElement();
  e->setAttribute(x % "count", x % "5");
  e->setAttribute(x % "counterName", x % "i");
  w->enableElement(false);
  EXPECT_EQ(x % e->getAttribute(x % "count"), "0");
  EXPECT_EQ(x % e->getAttribute(x % "counterName"), "i");
  EXPECT_NE(text(e).find("<?JorvakGUI_EnabledCount 5?>"), std::string::npos) << text(e);
  w->enableElement(true);
  EXPECT_EQ(x % e->getAttribute(x % "count"), "5");
  EXPECT_EQ(text(e).find("JorvakGUI_EnabledCount"), std::string::npos);
}

TEST_F(Edit, ACopyPastesAsOftenAsAskedAndACutMovesOnce) {
  JorvakGUI::Element *system = body()->getParent();
  select(child(model(), objects(), "Body0"));
  w->copyElement(false);
  ASSERT_EQ(w->getElementClipboard(), body());
  for (int i = 0; i < 2; ++i)
    w->createElement(JorvakGUI::ElementKind::object, w->pasteElement(system, w->getElementClipboard()), system, true);
  EXPECT_EQ(system->getNumberOfObjects(), 3);
  EXPECT_EQ(model()->rowCount(objects()), 3);
  EXPECT_EQ(w->getNumberOfUndos(), 2);

  // Cut the last copy and paste it into the same list: it moves, and only once.
  select(model()->index(2, 0, objects()));
  w->copyElement(true);
  ASSERT_TRUE(w->getElementClipboard());
  w->createElement(JorvakGUI::ElementKind::object, w->pasteElement(system, w->getElementClipboard()), system, true);
  EXPECT_EQ(system->getNumberOfObjects(), 3);
  EXPECT_FALSE(w->getElementClipboard());
  select(objects());
  w->paste(); // nothing left to paste
  EXPECT_EQ(system->getNumberOfObjects(), 3);
}

TEST_F(Edit, UndoKeepsTheLatestSnapshotsAndRestoresEachDocumentBeforeItsEdit) {
  std::vector<std::string> before;
  for (int i = 0; i < 12; ++i) {
    select(child(model(), objects(), "Body0"));
    before.push_back(document());
    w->enableElement(i % 2 == 1);
  }
  const std::string last = document();
  EXPECT_EQ(w->getNumberOfUndos(), w->getMaxUndo());
  for (int i = 11; i >= 2; --i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(w->findAction("Undo")->isEnabled());
    w->undo();
    EXPECT_EQ(document(), before[i]);
    // Every other state is the file's own text again.
    EXPECT_EQ(w->isWindowModified(), before[i] != before[0]);
  }
  EXPECT_FALSE(w->findAction("Undo")->isEnabled());
  // Redo walks back to the last state; the items are those of the restored documents.
  for (int i = 0; i < 10; ++i)
    w->redo();
  EXPECT_EQ(document(), last);
  EXPECT_FALSE(w->findAction("Redo")->isEnabled());
  EXPECT_EQ(body()->getXMLElement()->getOwnerDocument(), w->getDocument());
  // A new edit after an undo drops the redo states.
  w->undo();
  select(child(model(), objects(), "Body0"));
  w->enableElement(false);
  EXPECT_FALSE(w->findAction("Redo")->isEnabled());
  EXPECT_EQ(w->getNumberOfRedos(), 0);
}

TEST_F(Edit, UndoRestoresTheReferencedFilesWithTheProject) {
  const bfs::path chain = bfs::path(dir.path()) / "chain";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", chain);
  ASSERT_TRUE(w->loadProject(QString::fromStdString((chain / "pendulum_chain.jvkx").string()), true));
  waitIdle(*w);
  ASSERT_EQ(w->getFiles().size(), 1u);
  Plexary::X x;
  std::vector<std::pair<std::string, std::string>> before;
  for (int i = 0; i < 3; ++i) {
    // An edit of the referenced file, as an editor of its element makes it.
    before.emplace_back(document(), text(w->getFiles()[0]->getXMLDocument()));
    w->updateUndos();
    w->getFiles()[0]->getXMLDocument()->getDocumentElement()->setAttribute(x % "edit", x % std::to_string(i));
    w->getDocument()->getDocumentElement()->setAttribute(x % "edit", x % std::to_string(i));
  }
  for (int i = 2; i >= 0; --i) {
    SCOPED_TRACE(i);
    w->undo();
    ASSERT_EQ(w->getFiles().size(), 1u);
    EXPECT_EQ(document(), before[i].first);
    EXPECT_EQ(text(w->getFiles()[0]->getXMLDocument()), before[i].second);
  }
  // The items are those of the restored documents: the chain's links are there again.
  const QModelIndex system = child(model(), model()->index(0, 0), "PendulumChain");
  EXPECT_EQ(model()->rowCount(child(model(), system, "objects")), 1);
  for (int i = 0; i < 3; ++i)
    w->redo();
  EXPECT_EQ(x % w->getFiles()[0]->getXMLDocument()->getDocumentElement()->getAttribute(x % "edit"), "2");
}

TEST_F(Edit, UndoAndRedoClearTheModifiedMarkExactlyAtTheSavedState) {
  auto edit = [&](bool enable) {
    select(child(model(), objects(), "Body0"));
    w->enableElement(enable);
  };
  edit(false);
  ASSERT_TRUE(w->saveProject());
  EXPECT_FALSE(w->isWindowModified());
  edit(true);
  EXPECT_TRUE(w->isWindowModified());
  // Undo {0, 1} states from the end; the mark after each step.
  const struct {
      bool undo, modified;
  } steps[] = {{true, false}, {true, true}, {false, false}, {false, true}, {true, false}};
  for (const auto &s : steps) {
    s.undo ? w->undo() : w->redo();
    EXPECT_EQ(w->isWindowModified(), s.modified);
  }
  // A change without a snapshot at the saved state: the mark follows the text, so the undo
  // that brings back the saved text clears it.
  Plexary::X x;
  w->getDocument()->getDocumentElement()->setAttribute(x % "edit", x % "1");
  w->setProjectModified(true);
  w->redo();
  EXPECT_TRUE(w->isWindowModified());
  w->undo();
  EXPECT_FALSE(w->isWindowModified());
}

// Save with an edit of the project and of its referenced file, Undo, Redo: back at the saved
// texts, the title has no star and closing asks nothing; one undo away, both files are marked.
TEST_F(Edit, UndoAndRedoBackToTheSavedTextsLeaveNothingToSave) {
  const bfs::path chain = bfs::path(dir.path()) / "chain";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", chain);
  ASSERT_TRUE(w->loadProject(QString::fromStdString((chain / "pendulum_chain.jvkx").string()), true));
  waitIdle(*w);
  ASSERT_EQ(w->getFiles().size(), 1u);
  const struct {
      const char *what;
      bool project, file;
  } cases[] = {{"the referenced file", false, true}, {"the project and its referenced file", true, true}};
  Plexary::X x;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    w->updateUndos();
    if (c.project) {
      w->getDocument()->getDocumentElement()->setAttribute(x % "edit", x % c.what);
      w->setProjectModified(true);
    }
    w->getFiles()[0]->getXMLDocument()->getDocumentElement()->setAttribute(x % "edit", x % c.what);
    w->getFiles()[0]->setModified(true);
    ASSERT_TRUE(w->saveProjectAndFiles());
    ASSERT_FALSE(w->hasUnsavedChanges());
    w->undo();
    EXPECT_EQ(w->isWindowModified(), c.project);
    EXPECT_TRUE(w->getFiles()[0]->getModified());
    EXPECT_TRUE(w->windowTitle().endsWith("*[*]") || w->isWindowModified());
    w->redo();
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_FALSE(w->getFiles()[0]->getModified());
    EXPECT_EQ(w->windowTitle().toStdString(), "chain/pendulum_chain.jvkx[*]");
  }
  // Nothing to save: the close asks nothing.
  BoxCatcher box;
  box.tries = 10;
  box.arm();
  EXPECT_TRUE(w->close());
  box.wait();
  EXPECT_EQ(box.title.toStdString(), "");
}

TEST_F(Edit, TheUndoHistoryStaysWithinItsByteBoundAndKeepsTheNewestSnapshot) {
  w->updateUndos();
  const long long one = w->getUndoBytes();
  ASSERT_GT(one, 0);
  // Compressed text: far less than the document's own text.
  EXPECT_LT(one, static_cast<long long>(document().size()));
  w->setMaxUndoBytes(3 * one + one / 2);
  for (int i = 0; i < 6; ++i)
    w->updateUndos();
  EXPECT_EQ(w->getNumberOfUndos(), 3);
  EXPECT_LE(w->getUndoBytes(), w->getMaxUndoBytes());
  w->setMaxUndoBytes(1);
  w->updateUndos();
  EXPECT_EQ(w->getNumberOfUndos(), 1);
  const std::string before = document();
  Plexary::X x;
  w->getDocument()->getDocumentElement()->setAttribute(x % "edit", x % "1");
  w->undo();
  EXPECT_EQ(document(), before);
  EXPECT_FALSE(w->findAction("Undo")->isEnabled());
}

TEST_F(Edit, ASnapshotGivesBackEveryShippedProjectAsItWas) {
  std::vector<bfs::path> shipped;
  for (const auto &e : bfs::directory_iterator(JORVAK_EXAMPLE_PROJECTS))
    shipped.push_back(e.path() / (e.path().filename().string() + ".jvkx"));
  shipped.push_back(bfs::path(dir.path()) / "fb.jvkx");
  Plexary::X x;
  int n = 0;
  for (const bfs::path &original : shipped) {
    SCOPED_TRACE(original.string());
    const bfs::path folder = bfs::path(dir.path()) / std::to_string(n++);
    copyDirectory(original.parent_path(), folder);
    ASSERT_TRUE(w->loadProject(QString::fromStdString((folder / original.filename()).string()), true));
    waitIdle(*w);
    // Text that a careless round trip through XML text would change.
    xercesc::DOMElement *root = w->getDocument()->getDocumentElement();
    root->setAttribute(x % "odd", x % "a\tb\nc\rd  e&<\"'");
    root->appendChild(w->getDocument()->createTextNode(x % "x\r\ny\r"));
    root->appendChild(w->getDocument()->createCDATASection(x % "<&>"));
    root->appendChild(w->getDocument()->createComment(x % " a comment "));
    const std::string before = document();
    std::vector<std::string> files;
    for (JorvakGUI::FileItemData *f : w->getFiles())
      files.push_back(text(f->getXMLDocument()));
    w->updateUndos();
    w->getDocument()->getDocumentElement()->setAttribute(x % "edit", x % "1");
    for (JorvakGUI::FileItemData *f : w->getFiles())
      f->getXMLDocument()->getDocumentElement()->setAttribute(x % "edit", x % "1");
    w->undo();
    EXPECT_EQ(document(), before);
    EXPECT_EQ(x % w->getDocument()->getDocumentElement()->getAttribute(x % "odd"), "a\tb\nc\rd  e&<\"'");
    ASSERT_EQ(w->getFiles().size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(text(w->getFiles()[i]->getXMLDocument()), files[i]);
      // Back at the text it was read with: nothing to save.
      EXPECT_FALSE(w->getFiles()[i]->getModified());
    }
    w->setProjectModified(false);
    for (JorvakGUI::FileItemData *f : w->getFiles())
      f->setModified(false);
  }
}

// The rows below `row`, by name, depth first.
std::string shape(const QAbstractItemModel *m, const QModelIndex &row) {
  std::string s;
  for (int r = 0; r < m->rowCount(row); ++r) {
    const QModelIndex c = m->index(r, 0, row);
    s += m->data(c).toString().toStdString() + "(" + shape(m, c) + ")";
  }
  return s;
}

TEST_F(Edit, ApplyAndOkRedrawTheElementsRowAndLeaveItsChildRowsAsTheyWere) {
  const QModelIndex system = child(model(), model()->index(0, 0), "FallingBody");
  const struct {
      const char *what;
      QModelIndex row;
  } cases[] = {{"a body", child(model(), objects(), "Body0")}, {"the system", system}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.row.isValid());
    const std::string before = shape(model(), c.row);
    ASSERT_NE(before, "");
    int rowChanges = 0, redrawn = 0;
    auto *m = const_cast<JorvakGUI::ElementTreeModel *>(model());
    QObject context;
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      QObject::connect(m, signal, &context, [&rowChanges] { ++rowChanges; });
    QObject::connect(m, &QAbstractItemModel::modelReset, &context, [&rowChanges] { ++rowChanges; });
    const QModelIndex row = c.row;
    QObject::connect(m, &QAbstractItemModel::dataChanged, &context, [&redrawn, row](const QModelIndex &from, const QModelIndex &) {
      if (from.internalPointer() == row.internalPointer())
        ++redrawn;
    });
    select(c.row);
    w->openElementEditor(true);
    auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
    ASSERT_TRUE(dialog);
    emit dialog->apply();
    emit dialog->apply();
    dialog->accept();
    QApplication::processEvents();
    EXPECT_EQ(shape(model(), c.row), before);
    EXPECT_EQ(rowChanges, 0);
    EXPECT_EQ(redrawn, 3);
  }
}

// A save writes the file as it was read; after an OK that renames a body only the body's line
// differs, and after undoing that edit nothing does.
TEST_F(Edit, ASaveChangesOnlyTheLinesOfTheEditedElement) {
  const std::string file = (bfs::path(dir.path()) / "fb.jvkx").string();
  const std::string original = jorvak_test::readFile(file);
  ASSERT_TRUE(w->saveProject());
  EXPECT_EQ(jorvak_test::readFile(file), original);

  select(child(model(), objects(), "Body0"));
  w->openElementEditor(true);
  auto *dialog = dynamic_cast<JorvakGUI::ElementPropertyDialog *>(w->getOpenEditor());
  ASSERT_TRUE(dialog);
  dialog->getNameRow()->getFirstWidget<JorvakGUI::TextWidget>()->setText("Renamed");
  dialog->accept();
  QApplication::processEvents();
  ASSERT_TRUE(w->saveProject());
  std::string expected = original;
  const std::string line = "<RigidBody name=\"Body0\">";
  expected.replace(expected.find(line), line.size(), "<RigidBody name=\"Renamed\">");
  EXPECT_EQ(jorvak_test::readFile(file), expected);

  w->undo();
  ASSERT_TRUE(w->saveProject());
  EXPECT_EQ(jorvak_test::readFile(file), original);
}

TEST_F(Edit, ANewItemsDialogTakesItsSnapshotsFromTheSecondWriteOnAndOneEditorAtATime) {
  // The project's parameter list is the parameter view's current row.
  JorvakGUI::Project *project = w->getProject();
  select(model()->index(0, 0));
  w->getParameterView()->setCurrentIndex(w->getParameterModel()->index(0, 0));
  ASSERT_EQ(w->getNumberOfUndos(), 0);
  w->addParameter(new JorvakGUI::ScalarParameter, project);
  EXPECT_EQ(w->getNumberOfUndos(), 1); // the add operation's own
  auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isNewItem());
  EXPECT_TRUE(dialog->getCancel()) << "Cancel undoes the add";
  EXPECT_FALSE(w->menuBar()->isEnabled());
  // A second editor is refused while one is open.
  select(child(model(), objects(), "Body0"));
  w->openCloneEditor();
  EXPECT_EQ(w->getOpenEditor(), dialog);
  emit dialog->apply();
  EXPECT_EQ(w->getNumberOfUndos(), 1);
  EXPECT_TRUE(dialog->getCancel());
  // Later writes take a snapshot when they change the model, and only then.
  auto *name = dialog->findChild<QLineEdit *>(); // the name's
  ASSERT_TRUE(name);
  name->setText("renamed");
  emit dialog->apply();
  EXPECT_EQ(w->getNumberOfUndos(), 2);
  emit dialog->apply();
  EXPECT_EQ(w->getNumberOfUndos(), 2);
  name->setText("renamedAgain");
  dialog->accept();
  QApplication::processEvents();
  EXPECT_EQ(w->getNumberOfUndos(), 3);
  EXPECT_FALSE(w->getOpenEditor());
  EXPECT_TRUE(w->menuBar()->isEnabled());
  EXPECT_EQ(project->getNumberOfParameters(), 1);
  EXPECT_TRUE(w->isWindowModified());
}

TEST_F(Edit, AnAddedParameterIsSelectedAndItsDialogOpensAtEveryLevel) {
  // With a body current the parameter view shows three levels, each list but the last ending
  // in the row of the level below; the new parameter goes before that row.
  JorvakGUI::Project *project = w->getProject();
  select(child(model(), objects(), "Body0"));
  const JorvakGUI::ParameterTreeModel *parameters = w->getParameterModel();
  // The list of a level: the row of the level below is the last row of a list.
  auto list = [parameters](int depth) {
    QModelIndex i = parameters->index(0, 0);
    for (; depth > 0; --depth)
      i = parameters->index(parameters->rowCount(i) - 1, 0, i);
    return i;
  };
  const struct {
      const char *level;
      JorvakGUI::EmbedItemData *owner;
      int depth;
  } cases[] = {{"the project", project, 0}, {"the body", body(), 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    const QModelIndex level = list(c.depth);
    ASSERT_TRUE(level.isValid());
    ASSERT_EQ(dynamic_cast<JorvakGUI::Parameters *>(parameters->getItem(level)->getItemData())->getParent(), c.owner);
    w->getParameterView()->setCurrentIndex(level);
    auto *parameter = new JorvakGUI::ScalarParameter;
    w->addParameter(parameter, c.owner);
    const QModelIndex current = w->getParameterView()->currentIndex();
    EXPECT_EQ(parameters->getItem(current)->getItemData(), parameter);
    EXPECT_EQ(current.parent(), level);
    auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
    ASSERT_TRUE(dialog);
    dialog->accept();
    QApplication::processEvents();
    EXPECT_EQ(c.owner->getNumberOfParameters(), 1);
  }
}

// Cancel in the dialog of an element just added, of a parameter just added or of another
// integrator just chosen takes the model back to what it was, with nothing left to redo.
TEST_F(Edit, CancelInANewItemsDialogUndoesItsAdd) {
  const struct {
      const char *what;
      std::function<void()> add;
  } cases[] = {
    {"a rigid body",
     [this] {
       select(objects());
       w->addElement(JorvakGUI::ElementKind::object, new JorvakGUI::RigidBody, body()->getParent());
     }},
    {"a scalar parameter",
     [this] {
       select(model()->index(0, 0));
       w->getParameterView()->setCurrentIndex(w->getParameterModel()->index(0, 0));
       w->addParameter(new JorvakGUI::ScalarParameter, w->getProject());
     }},
    {"another integrator", [this] { w->selectSolver(new JorvakGUI::RADAU5Integrator); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = document();
    const int undos = w->getNumberOfUndos();
    c.add();
    auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
    ASSERT_TRUE(dialog);
    ASSERT_NE(document(), before);
    QPushButton *cancel = dialog->getButtonBox()->button(QDialogButtonBox::Cancel);
    ASSERT_TRUE(cancel->isEnabled());
    cancel->click();
    QApplication::processEvents();
    EXPECT_FALSE(w->getOpenEditor());
    EXPECT_TRUE(w->menuBar()->isEnabled());
    EXPECT_EQ(document(), before);
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_EQ(w->getNumberOfUndos(), undos);
    EXPECT_EQ(w->getNumberOfRedos(), 0);
  }
  // After an Apply the new item is there: Cancel keeps it, as in any dialog.
  select(objects());
  w->addElement(JorvakGUI::ElementKind::object, new JorvakGUI::RigidBody, body()->getParent());
  auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
  ASSERT_TRUE(dialog);
  emit dialog->apply();
  const std::string applied = document();
  dialog->getButtonBox()->button(QDialogButtonBox::Cancel)->click();
  QApplication::processEvents();
  EXPECT_EQ(document(), applied);
  EXPECT_TRUE(w->isWindowModified());
}

// A new body is drawn as a cube a tenth the size of what the 3D view shows of the model: it
// neither hides a small model nor is lost beside a large one.
TEST_F(Edit, ANewBodyAndANewSpringAreDrawnAtASizeThatFitsTheModel) {
  // The falling body alone, drawn as a ball of that radius.
  std::string ball = jorvak_test::readFile((bfs::path(dir.path()) / "fb.jvkx").string());
  ball = std::regex_replace(ball, std::regex("<glimraObject>[\\s\\S]*</glimraObject>"), "");
  // The size of that drawing of an element added to the system of that row (once OK wrote it).
  const auto drawnSize = [this](const QModelIndex &system, JorvakGUI::ElementKind kind, const char *size) {
    JorvakGUI::Element *added = nullptr;
    if (kind == JorvakGUI::ElementKind::object)
      added = new JorvakGUI::RigidBody;
    else
      added = new JorvakGUI::SpringDamper;
    select(child(model(), system, kind == JorvakGUI::ElementKind::object ? "objects" : "links"));
    w->addElement(kind, added, dynamic_cast<JorvakGUI::Element *>(model()->getItem(system)->getItemData()));
    auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
    EXPECT_TRUE(dialog);
    if (!dialog)
      return std::string();
    dialog->accept();
    QApplication::processEvents();
    Plexary::X x;
    xercesc::DOMNodeList *sizes = added->getXMLElement()->getElementsByTagNameNS(x % "*", x % size);
    return sizes->getLength() == 1 ? x % sizes->item(0)->getTextContent() : std::string();
  };
  // The edge of the cube a new body is drawn as; the coil radius of a new spring between the
  // system's frames, which carry no body drawing.
  const auto newBodysEdge = [&](const QModelIndex &system) {
    return drawnSize(system, JorvakGUI::ElementKind::object, "length");
  };
  const auto newSpringsRadius = [&](const QModelIndex &system) {
    return drawnSize(system, JorvakGUI::ElementKind::link, "springRadius");
  };
  // A window of its own on the file (none: a new project), once its view shows the preview.
  const auto openShown = [this](const QStringList &arguments) {
    w.reset();
    w = std::make_unique<MainWindow>(arguments);
    GlimraGUI::MainWindow *view = w->getInlineViewer();
    ASSERT_TRUE(view);
    int reloads = 0;
    QObject::connect(view, &GlimraGUI::MainWindow::fileReloaded, [&reloads] { ++reloads; });
    QElapsedTimer t;
    t.start();
    while ((reloads == 0 || w->isRunning()) && t.elapsed() < 60000)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(view, &GlimraGUI::MainWindow::fileReloaded, nullptr, nullptr);
    ASSERT_GT(reloads, 0) << "the view never showed the preview";
  };
  for (const double radius : {0.005, 40.0}) {
    SCOPED_TRACE(radius);
    const bfs::path file = bfs::path(dir.path()) / "ball.jvkx";
    std::ofstream(file.string()) << std::regex_replace(ball, std::regex("<gl:radius>0.15</gl:radius>"),
                                                       "<gl:radius>" + std::to_string(radius) + "</gl:radius>");
    openShown({QString::fromStdString(file.string())});
    const std::string edge = newBodysEdge(child(model(), model()->index(0, 0), "FallingBody"));
    ASSERT_FALSE(edge.empty());
    // Of the order of a tenth of the ball's diameter.
    EXPECT_GT(std::stod(edge), 2 * radius / 20) << edge;
    EXPECT_LT(std::stod(edge), 2 * radius / 5) << edge;
    const std::string coil = newSpringsRadius(child(model(), model()->index(0, 0), "FallingBody"));
    ASSERT_FALSE(coil.empty());
    EXPECT_GT(std::stod(coil), 2 * radius / 80) << coil;
    EXPECT_LT(std::stod(coil), 2 * radius / 10) << coil;
    w->setProjectModified(false);
  }
  // A new project draws its system's frame, 1 m long: the body is of the frame's order too.
  openShown({});
  const std::string edge = newBodysEdge(child(model(), model()->index(0, 0), "JVK"));
  ASSERT_FALSE(edge.empty());
  EXPECT_GT(std::stod(edge), 0.05) << edge;
  EXPECT_LT(std::stod(edge), 0.5) << edge;
}

TEST_F(Edit, AnElementIsAddedByItsKindAndAnElementOfAnotherKindIsRefused) {
  JorvakGUI::Element *system = body()->getParent();
  select(objects());
  const int objectsBefore = system->getNumberOfObjects(), linksBefore = system->getNumberOfLinks();
  // A body handed over as a link has no place in the links: it goes, nothing else changes.
  const std::string before = document();
  w->addElement(JorvakGUI::ElementKind::link, new JorvakGUI::RigidBody, system);
  EXPECT_EQ(system->getNumberOfLinks(), linksBefore);
  EXPECT_EQ(system->getNumberOfObjects(), objectsBefore);
  EXPECT_EQ(document(), before);
  EXPECT_FALSE(w->getOpenEditor());
  // As an object it is added, current, and its dialog is open.
  auto *added = new JorvakGUI::RigidBody;
  w->addElement(JorvakGUI::ElementKind::object, added, system);
  EXPECT_EQ(system->getNumberOfObjects(), objectsBefore + 1);
  EXPECT_EQ(model()->getItem(w->getElementView()->currentIndex())->getItemData(), added);
  // Its row shows the name its element got, which its dialog shows too.
  EXPECT_EQ(w->getElementView()->currentIndex().data().toString().toStdString(), "Rigid body");
  EXPECT_EQ(added->getXMLName().toStdString(), "Rigid body");
  auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
  ASSERT_TRUE(dialog);
  dialog->accept();
  QApplication::processEvents();
  EXPECT_EQ(JorvakGUI::elementKindWord(JorvakGUI::ElementKind::observer), std::string("Observer"));
}

TEST_F(Edit, AnUnknownContainerKindIsRefusedAndAFailedSolverLeavesTheOldOne) {
  JorvakGUI::Element *system = body()->getParent();
  BoxCatcher box;
  box.arm();
  xercesc::DOMElement *e = Plexary::wrapDocument(w->getDocument())->createElement(JorvakGUI::JORVAK % "RigidBody");
  w->createAny(e, system, JorvakGUI::JORVAK % "Environment");
  box.wait();
  EXPECT_EQ(box.text, "Unknown container type of imported/referenced element.");
  e->release();

  JorvakGUI::Solver *solver = w->getProject()->getSolver();
  const std::string before = document();
  // Every box is answered: the missing file's, then the refusal.
  QStringList texts;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&texts] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      texts << box->text();
      box->accept();
    }
  });
  closer.start(50);
  // An Embed of a file that does not exist gives no item.
  xercesc::DOMElement *missing = Plexary::wrapDocument(w->getDocument())->createElement(JorvakGUI::PLEXARY % "Embed");
  missing->setAttribute(Plexary::X() % "href", Plexary::X() % "missing.jvkmx");
  w->createSolver(missing);
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_EQ(texts.back(), "Cannot create solver.");

  // A referenced file that does not parse: reported, and no object is made.
  write(bfs::path(dir.path()) / "bad.jvkmx", "<a><b></a>");
  xercesc::DOMElement *bad = Plexary::wrapDocument(w->getDocument())->createElement(JorvakGUI::PLEXARY % "Embed");
  bad->setAttribute(Plexary::X() % "href", Plexary::X() % "bad.jvkmx");
  std::stringstream err;
  std::streambuf *old = std::cerr.rdbuf(err.rdbuf());
  w->createElement(JorvakGUI::ElementKind::object, bad, system, true);
  std::cerr.rdbuf(old);
  closer.stop();
  EXPECT_NE(err.str().find("Unable to load or parse XML file: "), std::string::npos) << err.str();
  EXPECT_EQ(texts.back(), "Cannot create object.");
  EXPECT_EQ(system->getNumberOfObjects(), 1);
  bad->release();
  MainWindow::exitOK = true;
  EXPECT_EQ(w->getProject()->getSolver(), solver);
  EXPECT_EQ(document(), before);
  missing->release();
}


// Checks the radio button of that text below the widget.
void choose(QWidget *dialog, const QString &text) {
  for (QRadioButton *b : dialog->findChildren<QRadioButton *>())
    if (b->text() == text)
      b->setChecked(true);
}

TEST_F(Edit, ImportsTakeTheSixEmbedFormsAndAFileReferencedTwiceIsOneEntry) {
  JorvakGUI::Element *system = body()->getParent();
  write(bfs::path(dir.path()) / "m.jvkmx", text(body()->getXMLElement()));
  write(bfs::path(dir.path()) / "p.jvkpx", "<Parameter xmlns=\"" + std::string(Plexary::plexaryURI) +
                                             "\"><scalarParameter name=\"a\">1</scalarParameter></Parameter>");
  enum Parameters { none, imported, referenced };
  struct Case {
      bool referenceModel;
      Parameters parameters;
      std::string form; // the result: its name, its href and parameterHref, its children
  };
  const Case cases[] = {
    {false, none, "RigidBody"},
    {false, imported, "Embed[Parameter,RigidBody]"},
    {false, referenced, "Embed parameterHref=p.jvkpx[RigidBody]"},
    {true, none, "Embed href=m.jvkmx[]"},
    {true, imported, "Embed href=m.jvkmx[Parameter]"},
    {true, referenced, "Embed href=m.jvkmx parameterHref=p.jvkpx[]"},
  };
  Plexary::X x;
  auto form = [&x](xercesc::DOMElement *e) {
    std::string f = x % e->getLocalName();
    for (const char *a : {"href", "parameterHref"})
      if (e->hasAttribute(x % a))
        f += std::string(" ") + a + "=" + (x % e->getAttribute(x % a));
    if (f == "RigidBody")
      return f;
    f += "[";
    for (xercesc::DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
      f += (c == e->getFirstElementChild() ? "" : ",") + (x % c->getLocalName());
    return f + "]";
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.form);
    whenShown<JorvakGUI::LoadModelDialog>([&c](JorvakGUI::LoadModelDialog *d) {
      d->getModelFile()->setFile("m.jvkmx");
      d->getParameterFile()->setFile(c.parameters == none ? "" : "p.jvkpx");
      d->getParameterRow()->setActive(c.parameters != none);
      d->getParameterOptionRow()->setActive(c.parameters != none);
      choose(d, c.referenceModel ? "Reference model file" : "Import model");
      choose(d, c.parameters == referenced ? "Reference parameter file" : "Import parameters");
      d->accept();
    });
    xercesc::DOMElement *e = w->loadEmbedItemData(system, "Import/Reference Model-Element");
    ASSERT_TRUE(e);
    EXPECT_EQ(form(e), c.form);
    w->createElement(JorvakGUI::ElementKind::object, e, system, true);
  }
  // Two objects reference m.jvkmx: one file entry, one row.
  int models = 0;
  for (JorvakGUI::FileItemData *f : w->getFiles())
    models += f->getFileInfo().fileName() == "m.jvkmx";
  EXPECT_EQ(models, 1);
  EXPECT_EQ(system->getNumberOfObjects(), 7);

  // Exporting an element writes a file of its XML alone.
  select(child(model(), objects(), "Body0"));
  whenShown<JorvakGUI::SaveModelDialog>([](JorvakGUI::SaveModelDialog *d) {
    d->getModelFile()->setFile("out.jvkmx");
    d->accept();
  });
  w->exportElement("Export Model-Element");
  QString out;
  EXPECT_EQ(run(JORVAKGUI_PYTHON, {JORVAKGUI_C14N_EQUAL, QString::fromStdString((bfs::path(dir.path()) / "m.jvkmx").string()),
                                   QString::fromStdString((bfs::path(dir.path()) / "out.jvkmx").string())}, &out), 0)
    << out.toStdString();
}

// Levels made by hand: the counter names and the count and onlyif texts of each.
MainWindow::ParameterLevels levels(MainWindow &w, const std::vector<std::array<std::string, 3>> &counters) {
  MainWindow::ParameterLevels result;
  for (const auto &c : counters) {
    MainWindow::ParameterLevel level;
    level.document = w.getValidatingParser()->createDocument();
    level.parameterElement = Plexary::wrapDocument(level.document.get())->createElement(JorvakGUI::PLEXARY % "Parameter");
    level.document->appendChild(level.parameterElement);
    level.counterName = c[0];
    level.count = c[1];
    level.onlyif = c[2];
    result.push_back(level);
  }
  return result;
}

TEST_F(Edit, EvaluationWalksEveryCounterCombinationInTheEvaluatorsIndexBase) {
  using Keys = std::vector<std::vector<int>>;
  struct Case {
      std::string evaluator;
      std::vector<std::array<std::string, 3>> counters;
      Keys keys;
      std::string firstValue;
  };
  const Case cases[] = {
    {"octave", {{"i", "2", ""}, {"j", "3", ""}}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}, "v11"},
    {"python", {{"i", "2", ""}, {"j", "3", ""}}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}, "v00"},
    {"python", {{"i", "2", ""}, {"", "", ""}, {"j", "3", "not (i==1 and j==2)"}}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}},
     "v00"},
    {"octave", {{"i", "0", ""}}, {}, ""},
  };
  xercesc::DOMElement *context = w->getDocument()->getDocumentElement();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.evaluator + " " + std::to_string(c.counters.size()));
    w->getProject()->setEvaluator(c.evaluator);
    w->updateParameters(nullptr);
    const auto values = w->evaluateForAllArrayPattern(levels(*w, c.counters), "v{i}{j}", context);
    Keys keys;
    for (const auto &[k, v] : values)
      keys.push_back(k);
    EXPECT_EQ(keys, c.keys);
    if (!values.empty()) {
      EXPECT_EQ(w->getEvaluator()->cast<std::string>(values.begin()->second), c.firstValue);
    }
  }
  EXPECT_TRUE(MainWindow::exitOK);

  // An evaluator that does not exist is reported; the literal one stands in.
  w->getProject()->setEvaluator("no-such-evaluator");
  std::stringstream unknown;
  std::streambuf *saved = std::cerr.rdbuf(unknown.rdbuf());
  w->updateParameters(nullptr);
  std::cerr.rdbuf(saved);
  EXPECT_TRUE(w->getEvaluator());
  EXPECT_EQ(unknown.str().rfind("An exception occurred in updateParameters: ", 0), 0u) << unknown.str();
  EXPECT_FALSE(MainWindow::exitOK);
  MainWindow::exitOK = true;

  // A count that does not evaluate counts as one, with the message on standard error.
  w->getProject()->setEvaluator("python");
  w->updateParameters(nullptr);
  std::stringstream err;
  std::streambuf *old = std::cerr.rdbuf(err.rdbuf());
  const auto values = w->evaluateForAllArrayPattern(levels(*w, {{"i", "x+", ""}}), "{i}", context);
  std::cerr.rdbuf(old);
  EXPECT_EQ(values.size(), 1u);
  EXPECT_EQ(err.str().rfind("Cannot evaluate Array/Pattern 'count' variable: ", 0), 0u) << err.str();
  EXPECT_FALSE(MainWindow::exitOK);
}

// A parameter that does not evaluate is reported at the parameter as the project has it,
// not at the copy made to evaluate it; an evaluator element among the parameters is read
// as the schema allows it.
TEST_F(Edit, AParameterErrorNamesTheParameterOfTheProject) {
  std::string project = text(w->getDocument());
  project = project.substr(project.find("<JorvakProject"));
  project.replace(project.find(">xmlflat<"), 9, ">python<");
  const std::string file = (bfs::path(dir.path()) / "parameters.jvkx").string();
  // What evaluating the parameters of the project with these parameters writes on standard
  // error, each place as file | XPath (the window has set its own format by then).
  auto parametersReport = [&](const std::string &parameters) {
    jorvak_test::writeFile(file, "<pv:Embed xmlns:pv=\"http://www.jorvak.org/Plexary\"><pv:Parameter>\n" + parameters +
                                   "</pv:Parameter>" + project + "</pv:Embed>\n");
    EXPECT_TRUE(w->loadProject(QString::fromStdString(file), false));
    waitIdle(*w);
    setenv("PLEXARY_ERROROUTPUT", "$+{file}|$+{xpath}|$+{msg}", 1);
    std::stringstream err;
    std::streambuf *old = std::cerr.rdbuf(err.rdbuf());
    w->updateParameters(w->getProject());
    std::cerr.rdbuf(old);
    // (The model's own values are literals, no Python: its preview run fails in any case.)
    MainWindow::exitOK = true;
    return err.str();
  };
  const std::string pv = "{http://www.jorvak.org/Plexary}";
  std::string err = parametersReport("<pv:scalarParameter name=\"a\">1</pv:scalarParameter>\n"
                                     "<pv:scalarParameter name=\"b\">a+</pv:scalarParameter>\n");
  EXPECT_NE(err.find(file + "|/" + pv + "Embed[1]/" + pv + "Parameter[1]/" + pv + "scalarParameter[2]|"),
            std::string::npos)
    << err;

  // The evaluator named in the parameters (the schema allows it) is no parameter to evaluate.
  EXPECT_EQ(parametersReport("<pv:evaluator>python</pv:evaluator>\n<pv:scalarParameter name=\"a\">1</pv:scalarParameter>\n"),
            "");
  EXPECT_EQ(w->getProject()->getNumberOfParameters(), 1);
}

}

namespace {

// The falling body with a second body after the first: the file's path.
bfs::path twoBodies(const bfs::path &dir) {
  std::string text = slurp(dir / "fb.jvkx");
  const std::size_t start = text.rfind('\n', text.find("<RigidBody name=\"Body0\">"));
  const std::string end = "</RigidBody>";
  const std::size_t stop = text.find(end, start) + end.size();
  std::string second = text.substr(start, stop - start);
  second.replace(second.find("Body0"), 5, "Body1");
  second.replace(second.find("Sphere name=\"Body0\""), 19, "Sphere name=\"Body1\"");
  text.insert(stop, second);
  write(dir / "two.jvkx", text);
  return dir / "two.jvkx";
}

}

// An undo step is taken exactly when a document changes: a refused operation keeps the redo
// step, and a move or an edit of the XML source is a step of its own, so that one undo never
// reverts two edits.
TEST_F(Edit, AnUndoStepIsTakenForEveryChangeAndForNothingElse) {
  ASSERT_TRUE(w->loadProject(QString::fromStdString(twoBodies(dir.path()).string()), true));
  waitIdle(*w);
  // Rows are looked up when used: an undo builds them anew.
  auto row = [&](const char *name) { return child(model(), objects(), name); };
  auto edit = [&] {
    select(row("Body0"));
    w->enableElement(false);
  };
  auto moveDown = [&](const char *name) {
    select(row(name));
    w->moveElement(JorvakGUI::ElementKind::object, false);
  };
  auto sourceEdit = [&](const QString &from, const QString &to) {
    select(row("Body1"));
    w->editElementSource();
    auto *dialog = dynamic_cast<JorvakGUI::XMLPropertyDialog *>(w->getOpenEditor());
    ASSERT_TRUE(dialog);
    QTextEdit *editor = dialog->getEditor()->getEditor();
    editor->setPlainText(editor->toPlainText().replace(from, to));
    dialog->accept();
    QApplication::processEvents();
  };
  const struct Case {
      const char *what;
      std::function<void()> earlier; // an edit before, undone when `undoneFirst`
      bool undoneFirst;
      std::function<void()> operation;
      bool changes;
  } cases[] = {
    {"Delete on the solver after an undo", edit, true, [&] {
       select(child(model(), model()->index(0, 0), "FallingBody"));
       w->removeElement();
     }, false},
    {"Delete without a parameter row after an undo", edit, true, [&] { w->removeParameter(); }, false},
    {"Enable on a container row after an undo", edit, true, [&] {
       select(objects());
       w->enableElement(true);
     }, false},
    {"Move down of the last body", nullptr, false, [&] { moveDown("Body1"); }, false},
    {"Move down after an edit", edit, false, [&] { moveDown("Body0"); }, true},
    {"Move down without an earlier edit", nullptr, false, [&] { moveDown("Body0"); }, true},
    {"Edit XML after an edit", edit, false, [&] { sourceEdit("<mass>1</mass>", "<mass>2</mass>"); }, true},
    {"Edit XML that changes nothing", edit, false, [&] { sourceEdit("<mass>1</mass>", "<mass>1</mass>"); }, false},
  };
  const QString file = QString::fromStdString((bfs::path(dir.path()) / "two.jvkx").string());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(w->loadProject(file, true));
    waitIdle(*w);
    const std::string original = document();
    if (c.earlier)
      c.earlier();
    if (c.undoneFirst)
      w->undo();
    const std::string before = document();
    const int undos = w->getNumberOfUndos(), redos = w->getNumberOfRedos();
    c.operation();
    EXPECT_EQ(w->getNumberOfUndos(), undos + (c.changes ? 1 : 0));
    if (!c.changes) {
      EXPECT_EQ(document(), before);
      EXPECT_EQ(w->getNumberOfRedos(), redos) << "the redo step is kept";
      continue;
    }
    EXPECT_NE(document(), before);
    // One undo reverts the operation alone, the next one the edit before it.
    w->undo();
    EXPECT_EQ(document(), before);
    if (c.earlier) {
      w->undo();
      EXPECT_EQ(document(), original);
    }
  }
}

// A moved element keeps its indentation and its own lines: the saved file is the file with
// the two bodies' texts exchanged.
TEST_F(Edit, AMovedElementKeepsItsIndentationAndItsLines) {
  const bfs::path file = twoBodies(dir.path());
  const std::string original = slurp(file);
  ASSERT_TRUE(w->loadProject(QString::fromStdString(file.string()), true));
  waitIdle(*w);
  const auto block = [&](const std::string &name) {
    const std::size_t start = original.find("<RigidBody name=\"" + name + "\">");
    return original.substr(start, original.find("</RigidBody>", start) + 12 - start);
  };
  std::string swapped = original;
  const std::string first = block("Body0"), second = block("Body1");
  swapped.replace(swapped.find(second), second.size(), first);
  swapped.replace(swapped.find(first), first.size(), second);
  select(child(model(), objects(), "Body0"));
  w->moveElement(JorvakGUI::ElementKind::object, false);
  ASSERT_TRUE(w->saveProject());
  EXPECT_EQ(slurp(file), swapped);
  select(child(model(), objects(), "Body0"));
  w->moveElement(JorvakGUI::ElementKind::object, true);
  ASSERT_TRUE(w->saveProject());
  EXPECT_EQ(slurp(file), original);
}

// Save As into another folder rebases the references of the undo steps too: after an undo
// the save names the files from the new folder, and the tree keeps the new name.
TEST_F(Edit, AnUndoAfterSaveAsKeepsTheReferencesOfTheNewFolder) {
  const bfs::path chain = bfs::path(dir.path()) / "A";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", chain);
  ASSERT_TRUE(w->loadProject(QString::fromStdString((chain / "pendulum_chain.jvkx").string()), true));
  waitIdle(*w);
  Plexary::X x;
  w->updateUndos();
  w->getDocument()->getDocumentElement()->setAttribute(x % "edit", x % "1");
  const bfs::path copy = bfs::path(dir.path()) / "B" / "copy.jvkx";
  bfs::create_directories(copy.parent_path());
  ASSERT_TRUE(w->saveProjectAs(QString::fromStdString(copy.string())));
  EXPECT_NE(slurp(copy).find("href=\"../A/link.jvkmx\""), std::string::npos) << slurp(copy);
  w->getElementView()->expand(model()->index(0, 0));
  w->undo();
  EXPECT_EQ(model()->data(model()->index(0, 0)).toString(), "copy.jvkx");
  EXPECT_TRUE(w->getElementView()->isExpanded(model()->index(0, 0)));
  ASSERT_TRUE(w->saveProject());
  const std::string saved = slurp(copy);
  EXPECT_NE(saved.find("href=\"../A/link.jvkmx\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("edit=\"1\""), std::string::npos);
  // The saved copy opens (its referenced file is found).
  ASSERT_TRUE(w->loadProject(QString::fromStdString(copy.string()), true));
  EXPECT_EQ(w->getFiles().size(), 1u);
}

// A failed Save As leaves the project where it was: its references, its file and its title.
TEST_F(Edit, AFailedSaveAsLeavesTheReferencesAsTheyWere) {
  const bfs::path chain = bfs::path(dir.path()) / "A";
  copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", chain);
  ASSERT_TRUE(w->loadProject(QString::fromStdString((chain / "pendulum_chain.jvkx").string()), true));
  waitIdle(*w);
  const std::string before = document();
  const QString title = w->windowTitle();
  const QString file = w->getProjectFilePath();
  // A directory stands where the file would be written.
  const bfs::path target = bfs::path(dir.path()) / "B" / "copy.jvkx";
  bfs::create_directories(target);
  std::stringstream err;
  std::streambuf *old = std::cerr.rdbuf(err.rdbuf());
  EXPECT_FALSE(w->saveProjectAs(QString::fromStdString(target.string())));
  std::cerr.rdbuf(old);
  EXPECT_EQ(document(), before);
  EXPECT_EQ(w->getProjectFilePath(), file);
  EXPECT_EQ(w->windowTitle(), title);
}

namespace {

// A project in `folder` that reads files beside it: an FFR body's data file, an Inventor
// drawing and an embedded body.
void writeProjectWithFiles(const bfs::path &folder) {
  const std::string ns = std::string(" xmlns=\"") + Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
                         "\" xmlns:gl=\"" + Plexary::glimraURI + "\"";
  const auto body = [](const std::string &name, const std::string &drawing) {
    return "<RigidBody name=\"" + name + "\">\n"
           "        <plotFeature value=\"jv:generalizedPosition\">1</plotFeature>\n"
           "        <generalizedInitialVelocity>[1]</generalizedInitialVelocity>\n"
           "        <mass>1</mass>\n"
           "        <inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>\n"
           "        <stateDependentTranslation><TranslationAlongYAxis/></stateDependentTranslation>\n"
           "        <glimraRigidBody>" + drawing + "</glimraRigidBody>\n"
           "      </RigidBody>";
  };
  write(folder / "parts" / "ball.jvkmx",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
          body("Ball", "<gl:Sphere name=\"Ball\"><gl:radius>0.1</gl:radius></gl:Sphere>").insert(10, ns) + "\n");
  write(folder / "drawings" / "shape.iv", "#Inventor V2.1 ascii\nCube {}\n");
  write(folder / "project.jvkx",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<JorvakProject xmlns=\"" + std::string(Plexary::jorvakXMLURI) + "\" xmlns:pv=\"" + Plexary::plexaryURI + "\">\n"
        "  <pv:evaluator>xmlflat</pv:evaluator>\n"
        "  <DynamicSystemSolver name=\"Moved\"" + ns + " xmlns:flex=\"" + Plexary::jorvakFlexibleBodyURI + "\">\n"
        "    <frames/>\n    <contours/>\n    <groups/>\n"
        "    <objects>\n"
        "      <flex:ExternalFlexibleFfrBody name=\"B\">\n"
        "        <plotFeature value=\"jv:generalizedPosition\">1</plotFeature>\n"
        "        <plotFeature value=\"flex:nodalDisplacement\">1</plotFeature>\n"
        "        <flex:frames/>\n        <flex:contours/>\n"
        "        <flex:inputDataFileName>\"data/ffr.h5\"</flex:inputDataFileName>\n"
        "      </flex:ExternalFlexibleFfrBody>\n"
        "      <pv:Embed href=\"parts/ball.jvkmx\"/>\n"
        "      " + body("Shape", "<gl:IvBody name=\"Shape\"><gl:ivFileName>\"drawings/shape.iv\"</gl:ivFileName></gl:IvBody>") + "\n"
        "    </objects>\n"
        "    <links/>\n    <constraints/>\n    <observers/>\n"
        "    <environments><JorvakEnvironment><accelerationOfGravity>[0;0;-9.81]</accelerationOfGravity></JorvakEnvironment></environments>\n"
        "  </DynamicSystemSolver>\n"
        "  <DOPRI5Integrator" + ns + ">\n"
        "    <startTime>0</startTime>\n    <endTime>0.2</endTime>\n    <plotStepSize>0.05</plotStepSize>\n"
        "  </DOPRI5Integrator>\n"
        "</JorvakProject>\n");
  // The model data of one mode, moved by gravity along z.
  write(folder / "make_data.py", std::string("import sys\n") + jorvak_test::ffrOneModeDataSets + R"py(
with h5py.File(sys.argv[1], "w") as f:
    for name, value in sets.items():
        f[name] = value
)py");
  bfs::create_directories(folder / "data");
  QString out;
  ASSERT_EQ(run("/usr/bin/python3", {QString::fromStdString((folder / "make_data.py").string()),
                                     QString::fromStdString((folder / "data" / "ffr.h5").string())},
                &out),
            0)
    << out.toStdString();
}

// Runs the project in a fresh folder `runDir` with the runner; its output when it fails.
void runProject(const bfs::path &project, const bfs::path &runDir) {
  bfs::create_directories(runDir);
  QProcess runner;
  runner.setWorkingDirectory(QString::fromStdString(runDir.string()));
  runner.setProcessChannelMode(QProcess::MergedChannels);
  runner.start(JORVAK_XML_PROGRAM, {QString::fromStdString(project.string())});
  ASSERT_TRUE(runner.waitForFinished(120000));
  EXPECT_EQ(runner.exitCode(), 0) << runner.readAll().toStdString();
}

}

// Save As into another folder: every file the project reads is named from the new folder, and
// the copy runs with the results of the original.
TEST_F(Edit, ACopySavedIntoAnotherFolderReadsTheSameFilesAndRunsAlike) {
  const bfs::path a = bfs::path(dir.path()) / "A", b = bfs::path(dir.path()) / "elsewhere" / "B";
  writeProjectWithFiles(a);
  ASSERT_TRUE(w->loadProject(QString::fromStdString((a / "project.jvkx").string()), true));
  waitIdle(*w);
  bfs::create_directories(b);
  ASSERT_TRUE(w->saveProjectAs(QString::fromStdString((b / "copy.jvkx").string())));
  const std::string copy = slurp(b / "copy.jvkx");
  const struct {
      const char *what, *reference;
  } references[] = {
    {"the data file", "<flex:inputDataFileName>\"../../A/data/ffr.h5\"</flex:inputDataFileName>"},
    {"the embedded body", "<pv:Embed href=\"../../A/parts/ball.jvkmx\"/>"},
    {"the drawing", "<gl:ivFileName>\"../../A/drawings/shape.iv\"</gl:ivFileName>"},
  };
  for (const auto &r : references)
    EXPECT_NE(copy.find(r.reference), std::string::npos) << r.what << "\n" << copy;
  // Otherwise the copy is the file as it was read.
  std::string expected = slurp(a / "project.jvkx");
  for (const auto &[from, to] : {std::pair<std::string, std::string>{"\"data/", "\"../../A/data/"},
                                 {"\"parts/", "\"../../A/parts/"}, {"\"drawings/", "\"../../A/drawings/"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(copy, expected);

  runProject(a / "project.jvkx", bfs::path(dir.path()) / "run-original");
  runProject(b / "copy.jvkx", bfs::path(dir.path()) / "run-copy");
  write(bfs::path(dir.path()) / "same.py", R"py(
import sys, h5py, numpy as np
import os
os.chdir(sys.argv[2])
a, b = h5py.File("run-original/Moved.jvkh5", "r"), h5py.File("run-copy/Moved.jvkh5", "r")
names = []
a.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) else None)
for n in ["objects/B/data", "objects/Ball/data", "objects/Shape/data"]:
    assert n in names, (n, names)
for n in names:
    assert np.array_equal(a[n][()], b[n][()]), n
# The drawing is named by the same file in both scenes.
scene = lambda d: open(d + "/Moved.glmrx").read()
for d in ["run-original", "run-copy"]:
    assert sys.argv[1] in scene(d), scene(d)
)py");
  QString out;
  EXPECT_EQ(run("/usr/bin/python3", {QString::fromStdString((bfs::path(dir.path()) / "same.py").string()),
                                     QString::fromStdString((a / "drawings" / "shape.iv").string()),
                                     QString::fromStdString(dir.path())},
                &out),
            0)
    << out.toStdString();
}

namespace {

// Edit XML with a text that does not parse, OK: the dialog stays open with the text as typed,
// the fault's line marked and the cursor at it; nothing changes and no undo step is taken. The
// dialog is large enough to edit a body's element, and opens at the size it was left at.
TEST_F(Edit, EditXmlRefusesATextThatDoesNotParseAndKeepsIt) {
  struct Case {
      const char *what;
      std::function<QString(const QString &)> typed;
      int line; // of the fault, from 1
  };
  const std::string prefixed = "<q:extra xmlns:k=\"urn:k\" note=\"" + std::string(840, 'x') + "\"/>";
  const Case cases[] = {
    {"the closing tag deleted", [](const QString &t) { return t.left(t.lastIndexOf("</RigidBody>")); }, -1},
    {"a long element with an undeclared prefix", [&](const QString &t) {
       return t.left(t.indexOf('\n') + 1) + QString::fromStdString(prefixed) + "\n" + t.mid(t.indexOf('\n') + 1);
     }, 2},
  };
  QSize given;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    select(child(model(), objects(), "Body0"));
    const std::string before = document();
    const int undos = w->getNumberOfUndos();
    w->editElementSource();
    auto *dialog = dynamic_cast<JorvakGUI::XMLPropertyDialog *>(w->getOpenEditor());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTextEdit *editor = dialog->getEditor()->getEditor();
    // Twenty lines and sixty columns at the least.
    EXPECT_GE(editor->viewport()->height(), editor->fontMetrics().lineSpacing() * 19);
    EXPECT_GE(editor->viewport()->width(), editor->fontMetrics().horizontalAdvance('x') * 55);
    if (given.isValid()) {
      EXPECT_EQ(dialog->size(), given);
    }
    const QString typed = c.typed(editor->toPlainText());
    editor->setPlainText(typed);
    BoxCatcher refusal;
    refusal.arm();
    dialog->getButtonBox()->button(QDialogButtonBox::Ok)->click();
    refusal.wait();
    EXPECT_TRUE(refusal.text.contains("line")) << refusal.text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(w->getOpenEditor(), dialog);
    EXPECT_EQ(editor->toPlainText(), typed);
    ASSERT_EQ(editor->extraSelections().size(), 1);
    const int marked = editor->extraSelections().front().cursor.blockNumber() + 1;
    EXPECT_EQ(marked, c.line > 0 ? c.line : editor->document()->blockCount());
    EXPECT_EQ(editor->textCursor().blockNumber() + 1, marked);
    EXPECT_EQ(document(), before);
    EXPECT_EQ(w->getNumberOfUndos(), undos);
    EXPECT_FALSE(w->isWindowModified());
    // Typing takes the mark away.
    editor->textCursor().insertText(" ");
    EXPECT_TRUE(editor->extraSelections().isEmpty());
    dialog->resize(dialog->size() + QSize(40, 30));
    given = dialog->size();
    dialog->reject();
    QApplication::processEvents();
  }
}

}

namespace {

// A name the runner refuses is refused in the dialog as a wrong value is: OK and Apply keep the
// dialog open with the name row marked and the reason shown, and nothing is written; mended,
// the name is taken and the saved file opens again.
TEST_F(Edit, TheDialogRefusesANameTheRunnerRefuses) {
  const QString file = QString::fromStdString(twoBodies(dir.path()).string());
  ASSERT_TRUE(w->loadProject(file, true));
  waitIdle(*w);
  select(child(model(), objects(), "Body1"));
  w->openElementEditor(true);
  auto *dialog = dynamic_cast<JorvakGUI::ElementPropertyDialog *>(w->getOpenEditor());
  ASSERT_TRUE(dialog);
  auto *name = dialog->getNameRow()->getFirstWidget<JorvakGUI::TextWidget>();
  const std::string before = document();
  struct Case {
      const char *name;
      QDialogButtonBox::StandardButton button;
      const char *says;
  };
  const Case refused[] = {
    {"", QDialogButtonBox::Ok, "A empty object name is not allowed!"},
    {"  ", QDialogButtonBox::Apply, "A empty object name is not allowed!"},
    {"Body0", QDialogButtonBox::Ok, "The name \"Body0\" is taken"},
    {"Body0", QDialogButtonBox::Apply, "The name \"Body0\" is taken"},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(std::string("\"") + c.name + "\"");
    name->setText(c.name);
    BoxCatcher box;
    box.arm();
    dialog->getButtonBox()->button(c.button)->click();
    box.wait();
    EXPECT_TRUE(box.text.contains(c.says)) << box.text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getRunErrorRow(), dialog->getNameRow());
    EXPECT_TRUE(dialog->getRunError().contains(c.says)) << dialog->getRunError().toStdString();
    EXPECT_EQ(document(), before);
    EXPECT_FALSE(w->isWindowModified());
  }
  // The element's own name, and one no sibling has, are taken.
  name->setText("Body1");
  dialog->getButtonBox()->button(QDialogButtonBox::Apply)->click();
  EXPECT_EQ(dialog->getRunErrorRow(), nullptr);
  name->setText("Body2");
  dialog->getButtonBox()->button(QDialogButtonBox::Ok)->click();
  QApplication::processEvents();
  EXPECT_FALSE(w->getOpenEditor());
  ASSERT_TRUE(w->saveProject());
  EXPECT_NE(jorvak_test::readFile(file.toStdString()).find("<RigidBody name=\"Body2\">"), std::string::npos);
  ASSERT_TRUE(w->loadProject(file, true));
  EXPECT_TRUE(child(model(), objects(), "Body2").isValid());
}

}

namespace {

// A project made with File > New is saved as every other file: one element a line, each
// indented one step below its parent; it opens again with the same rows.
TEST_F(Edit, ANewProjectIsSavedOneElementALineIndented) {
  w->newProject();
  const QString file = QString::fromStdString((bfs::path(dir.path()) / "new.jvkx").string());
  ASSERT_TRUE(w->saveProjectAs(file));
  const std::string text = jorvak_test::readFile(file.toStdString());
  std::size_t lines = 0, deepest = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    ++lines;
    const std::size_t next = text.find_first_not_of(' ', at + 1);
    if (next != std::string::npos && text[next] == '<')
      deepest = std::max(deepest, next - at - 1);
  }
  EXPECT_GT(lines, 8u) << text;
  EXPECT_GE(deepest, 4u) << text;
  // Every element starts a line of its own.
  EXPECT_EQ(text.find("><"), std::string::npos) << "two tags on one line:\n" << text;
  const QStringList before = rowNames(model(), model()->index(0, 0));
  ASSERT_TRUE(w->loadProject(file, false));
  EXPECT_EQ(rowNames(model(), model()->index(0, 0)), before);
}

}

namespace {

// Without a size kept, a body's dialog opens showing every row of its tabs; shrunk, Resize
// makes it show them again; the size the user gave it is the next dialog's.
TEST_F(Edit, ADialogOpensShowingItsRowsAndResizeShowsThemAgain) {
  auto open = [this] {
    select(child(model(), objects(), "Body0"));
    w->openElementEditor(true);
    auto *dialog = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
    EXPECT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
    return dialog;
  };
  // The rows of the tab shown stand within its view.
  auto showsRows = [](JorvakGUI::PropertyDialog *d) {
    auto *area = qobject_cast<QScrollArea *>(d->getTabWidget()->currentWidget());
    return area && area->viewport()->height() >= area->widget()->sizeHint().height() &&
           area->viewport()->width() >= area->widget()->sizeHint().width();
  };
  JorvakGUI::PropertyDialog *dialog = open();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(showsRows(dialog)) << dialog->width() << "x" << dialog->height();
  dialog->resize(300, 200);
  QApplication::processEvents();
  EXPECT_FALSE(showsRows(dialog));
  dialog->getResizeButton()->click();
  QApplication::processEvents();
  EXPECT_TRUE(showsRows(dialog)) << dialog->width() << "x" << dialog->height();
  const QSize given = dialog->size() + QSize(30, 20);
  dialog->resize(given);
  dialog->reject();
  QApplication::processEvents();
  dialog = open();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->size(), given);
  dialog->reject();
  QApplication::processEvents();
}

}
