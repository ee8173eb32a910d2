// The object tree of the main window on the circle example: highlight of the selection, the
// hosted mode, expand flags, the context menu repeated on the selection, "New file...".
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include "viewer/objects/group.h"
#include "viewer/objects/object.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "testsupport/file_size_limit.h"
#include "viewer/tests/window_fixture.h"
#include "visualisation/group.h"

namespace {

using GlimraGUI::MainWindow;
using GlimraGUI::Object;
using glimra_test::WindowTest;

class TreeTest : public WindowTest {
  protected:
    void SetUp() override {
      make({circleFile()});
      showWindow();
      findObjects();
      ASSERT_TRUE(cube && vectors && arrow);
    }
    // The objects from the tree (again after an entry that rebuilds them).
    void findObjects() {
      QTreeWidgetItem *top = window->objectTree->topLevelItem(0);
      cube = dynamic_cast<Object *>(top->child(0));
      vectors = dynamic_cast<Object *>(top->child(1));
      arrow = vectors ? dynamic_cast<Object *>(vectors->child(0)) : nullptr;
    }
    QAction *outline(Object *o) {
      for (QAction *a : o->getProperties()->getActions())
        if (a->objectName() == "Body::outLine")
          return a;
      return nullptr;
    }
    Object *cube, *vectors, *arrow;
};

TEST_F(TreeTest, StandaloneSelectionIsHighlighted) {
  cube->setSelected(true);
  arrow->setSelected(true);
  EXPECT_TRUE(cube->getHighlight());
  EXPECT_TRUE(arrow->getHighlight());
  window->objectTree->clearSelection();
  arrow->setSelected(true);
  EXPECT_FALSE(cube->getHighlight());
  EXPECT_TRUE(arrow->getHighlight());
  window->highlightObject(static_cast<Object *>(nullptr));
  EXPECT_FALSE(arrow->getHighlight());
  EXPECT_TRUE(arrow->isSelected()); // the selection is not touched
}

TEST_F(TreeTest, HostedWindowLeavesTheHighlightToTheHost) {
  std::vector<std::string> selected;
  QObject::connect(window.get(), &MainWindow::objectSelected,
                   [&selected](std::string, Object *o) { selected.push_back(o ? o->text(0).toStdString() : "-"); });
  cube->setSelected(true);
  EXPECT_FALSE(cube->getHighlight());
  window->objectTree->setCurrentItem(cube);
  window->objectListClicked();
  EXPECT_EQ(selected, std::vector<std::string>{"cube"});
  window->highlightObject(cube);
  EXPECT_TRUE(cube->getHighlight());
  window->highlightObject(std::string());
  EXPECT_FALSE(cube->getHighlight());
}

TEST_F(TreeTest, ExpandAndCollapseReachTheModel) {
  auto model = std::dynamic_pointer_cast<Glimra::Group>(vectors->getVisualObject());
  ASSERT_TRUE(model);
  vectors->setExpanded(false);
  EXPECT_FALSE(model->getExpand());
  vectors->setExpanded(true);
  EXPECT_TRUE(model->getExpand());
  window->expandToDepth(window->objectTree->invisibleRootItem(), 0); // key 1: the files only
  EXPECT_FALSE(window->objectTree->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(model->getExpand());
  window->expandToDepth(window->objectTree->invisibleRootItem(), 1); // key 2
  EXPECT_TRUE(window->objectTree->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(vectors->isExpanded());
}

// By identifier: every object that carries it, as a whole string; "" or an unknown one
// clears. The selection is left alone.
TEST_F(TreeTest, HighlightByIdentifierMarksEveryCarrier) {
  cube->getVisualObject()->setID("elem");
  arrow->getVisualObject()->setID("elem");
  vectors->getVisualObject()->setID("elem2");
  vectors->setSelected(true);
  struct Case {
    std::string id;
    bool cube, vectors, arrow;
  };
  for (const Case &c : std::vector<Case>{{"elem", true, false, true},
                                         {"elem2", false, true, false},
                                         {"ele", false, false, false},
                                         {"", false, false, false}}) {
    window->highlightObject(c.id);
    EXPECT_EQ(cube->getHighlight(), c.cube) << c.id;
    EXPECT_EQ(vectors->getHighlight(), c.vectors) << c.id;
    EXPECT_EQ(arrow->getHighlight(), c.arrow) << c.id;
  }
  EXPECT_TRUE(vectors->isSelected());
}

// Key 1 pressed in the window: only the file items stay in view, and every group it
// collapsed has the expand flag "false" in the model.
TEST_F(TreeTest, KeyOneShowsTheFileItemsOnly) {
  vectors->setExpanded(true);
  window->objectTree->topLevelItem(0)->setExpanded(true);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window->objectTree, Qt::Key_1);
  for (int i = 0; i < window->objectTree->topLevelItemCount(); ++i)
    EXPECT_FALSE(window->objectTree->topLevelItem(i)->isExpanded()) << i;
  EXPECT_FALSE(window->objectTree->visualItemRect(cube).isValid());
  int groups = 0;
  GlimraGUI::Utils::visitTreeWidgetItems<Object *>(window->objectTree->invisibleRootItem(), [&groups](Object *o) {
    if (auto g = std::dynamic_pointer_cast<Glimra::Group>(o->getVisualObject())) {
      ++groups;
      EXPECT_FALSE(g->getExpand()) << o->text(0).toStdString();
    }
  });
  EXPECT_EQ(groups, 2);
}

// A checkable entry chosen in the current object's menu flips it on every selected object.
TEST_F(TreeTest, ContextMenuEntryIsRepeatedOnTheSelection) {
  ASSERT_TRUE(outline(cube) && outline(arrow));
  bool cubeBefore = outline(cube)->isChecked(), arrowBefore = outline(arrow)->isChecked();
  cube->setSelected(true);
  arrow->setSelected(true);
  window->objectTree->setCurrentItem(cube, 0, QItemSelectionModel::NoUpdate);
  auto *extra = new QAction("extra");
  QPointer<QAction> extraAlive(extra);
  glimra_test::whenShown<QMenu>([this](QMenu *menu) {
    menu->setActiveAction(outline(cube));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  window->execPropertyMenu({extra});
  findObjects(); // the outline entry rebuilt both
  ASSERT_TRUE(cube && arrow);
  EXPECT_NE(outline(cube)->isChecked(), cubeBefore);
  EXPECT_NE(outline(arrow)->isChecked(), arrowBefore);
  EXPECT_TRUE(extraAlive.isNull()); // handed over and gone
}

TEST_F(TreeTest, DoubleClickOpensTheDialogOnlyWithoutHost) {
  emit window->objectTree->itemDoubleClicked(cube, 0);
  EXPECT_TRUE(cube->getProperties()->isVisible());
  cube->getProperties()->close();
  QObject::connect(window.get(), &MainWindow::objectDoubleClicked, [](std::string, Object *) {});
  emit window->objectTree->itemDoubleClicked(arrow, 0);
  EXPECT_FALSE(arrow->getProperties()->isVisible());
}

// The new file's group is named after the stem, whatever characters it holds.
TEST_F(TreeTest, NewFileEscapesTheName) {
  std::string path = dir / "a&b<c.glmrx";
  // The file the dialog would give (the dialog itself is Qt's; driving it from a test hangs
  // now and then when several test processes run at once).
  window->newFile(path);
  ASSERT_EQ(window->objectTree->topLevelItemCount(), 2);
  auto *group = dynamic_cast<Object *>(window->objectTree->topLevelItem(1));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->getVisualObject()->getName(), "a&b<c");
  auto result = jorvak_test::run("xmllint", {"--noout", "--schema", GLIMRA_SCHEMA, path});
  EXPECT_EQ(result.status, 0) << result.output;
}

// "New file..." over an existing file that cannot be replaced (a full disk): the file stays
// as it was, a warning names it and the cause, and nothing is opened; then one that can.
TEST_F(TreeTest, NewFileOverAFileThatCannotBeReplacedKeepsIt) {
  const std::string path = dir / "kept.glmrx";
  const std::string last = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Group name=\"last\"/>\n";
  jorvak_test::writeFile(path, last);
  std::string warning;
  glimra_test::whenShown<QMessageBox>([&warning](QMessageBox *box) {
    warning = box->text().toStdString();
    box->accept();
  });
  {
    // The new file's text does not fit in 16 bytes.
    const jorvak_test::FileSizeLimit full(16);
    ASSERT_TRUE(full.isActive());
    window->newFile(path);
  }
  EXPECT_NE(warning.find("Writing " + path + " failed: File too large"), std::string::npos) << warning;
  EXPECT_EQ(jorvak_test::readFile(path), last);
  EXPECT_EQ(window->objectTree->topLevelItemCount(), 1);
  EXPECT_EQ(jorvak_test::replacementTemporariesIn(dir.path()), "");

  window->newFile(path);
  EXPECT_EQ(window->objectTree->topLevelItemCount(), 2);
  EXPECT_NE(jorvak_test::readFile(path).find("<Group name=\"kept\""), std::string::npos) << jorvak_test::readFile(path);
  EXPECT_EQ(jorvak_test::replacementTemporariesIn(dir.path()), "");
}

}
