// The tree views: the single-line delegate, presses while an editor is open, double clicks,
// and the expansion and selection kept across a rebuild of the element tree.
#include "editor/core/dynamic_system_solver.h"
#include "editor/tests/trees_fixture.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/views.h"
#include <functional>
#include <QDialog>
#include <QTest>

using namespace JorvakGUI;
using namespace jorvakgui_test;

namespace {

// Each line break becomes its own pilcrow between single spaces, so "a\n\nb" gets two of them.
// Breaks at either end vanish without a mark, a carriage return leaves no trace, and a tab shrinks
// to one space.
TEST(SingleLineDelegateTest, LinesJoinWithPilcrowsAndWhiteSpaceShrinks) {
  const std::pair<QString, QString> cases[] = {
    {"first\n   second", "first \u00b6 second"}, {"a\n\nb", "a \u00b6 \u00b6 b"}, {"x\r\n\r\n", "x"},
    {"\nabc", "abc"},                           {"1\t2", "1 2"},               {"", ""},
  };
  for (const auto &[text, shown] : cases)
    EXPECT_EQ(SingleLineDelegate::singleLine(text), shown) << text.toStdString();
}

// The row height is the font's pixel size. With an invalid index there is no text to measure, and
// the expected width is 0.
TEST(SingleLineDelegateTest, RowsAreNeverTallerThanTheFont) {
  QTreeView view;
  SingleLineDelegate delegate(&view);
  QStyleOptionViewItem option;
  QFont font;
  font.setPixelSize(13);
  option.font = font;
  EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(0, 13));
  // A QFont holds either a pixel or a point size: setting the point size makes pixelSize() return
  // -1, and that value arrives as the height.
  font.setPointSize(10);
  option.font = font;
  EXPECT_EQ(delegate.sizeHint(option, QModelIndex()).height(), -1);
}

class ViewsTest : public TreesTest {
  protected:
    // The pixel size is set before any row is laid out, since the row height depends on it.
    // Showing the view and processing events gives the rows the geometry that the mouse tests
    // click on.
    ViewsTest() {
      QFont font = QApplication::font();
      font.setPixelSize(13);
      QApplication::setFont(font);
      view.setModel(&model);
      model.createProjectItem(project.get());
      view.resize(600, 800);
      view.show();
      QApplication::processEvents();
    }
    // A test's dialog is a local of its body, so the window must not keep pointing at it
    // afterwards.
    ~ViewsTest() override { window.setOpenEditor(nullptr); }
    // Walks row numbers down from the top: {0, 0, 4, 1} is project, solver, its fifth container
    // (links), second joint, j2. An empty path yields the invalid root index.
    QModelIndex row(const std::vector<int> &path) {
      QModelIndex i;
      for (int r : path)
        i = model.index(r, 0, i);
      return i;
    }
    // Declared before the model and the view, so it is destroyed after them; the model gets only a
    // raw pointer to it.
    std::unique_ptr<Project> project = load(projectText(
      "<frames/><contours/><groups><Group name='G'><frames/><contours/><groups/><objects/><links><Joint name='gj'/>"
      "</links><constraints/><observers/></Group></groups><objects/><links><Joint name='j1'/><Joint name='j2'/>"
      "</links><constraints/><observers/>"));
    ElementTreeModel model;
    ElementView view;
};

TEST_F(ViewsTest, PressesAreIgnoredWhileAnEditorIsOpen) {
  // A row below a folded parent has no visual rectangle, so everything is opened before the click
  // position is taken.
  view.expandAll();
  QApplication::processEvents();
  const QModelIndex j2 = row({0, 0, 4, 1});
  const QPoint at = view.visualRect(j2).center();
  ASSERT_TRUE(view.visualRect(j2).isValid());
  view.setCurrentIndex(row({0}));
  QDialog editor;
  window.setOpenEditor(&editor);
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(view.currentIndex(), row({0}));
  window.setOpenEditor(nullptr);
  // The same press at the same point now selects j2, which shows that the open editor, not a
  // missed row, blocked the first one.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(view.currentIndex(), j2);
}

TEST_F(ViewsTest, ADoubleClickOpensTheEditorOnceAndKeepsTheExpansion) {
  const QModelIndex projectRow = row({0});
  // Both start states are tried because a QTreeView by default toggles a row on double click. The
  // call list is cleared each round, so a second opening would show up as an extra entry.
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded);
    view.setExpanded(projectRow, expanded);
    window.calls.clear();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(projectRow).center());
    EXPECT_EQ(window.calls, std::vector<std::string>({"openElementEditor(true)"}));
    EXPECT_EQ(view.isExpanded(projectRow), expanded);
  }
  FileView files;
  files.setModel(&model);
  files.show();
  window.calls.clear();
  QTest::mouseDClick(files.viewport(), Qt::LeftButton, {}, files.visualRect(projectRow).center());
  EXPECT_FALSE(files.isExpanded(projectRow));
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(ViewsTest, ARebuildKeepsExpansionAndCurrentRowByName) {
  view.expand(row({0}));
  view.expand(row({0, 0}));
  view.expand(row({0, 0, 2}));
  view.expand(row({0, 0, 2, 0}));
  view.expand(row({0, 0, 4}));
  view.selectionModel()->setCurrentIndex(row({0, 0, 4, 1}), QItemSelectionModel::ClearAndSelect);
  // The state is saved before the edit, hence under the old names. Removing the rows invalidates
  // their indexes, so row({0}) is looked up again for the restore.
  const auto rebuild = [this](const std::function<void()> &edit) {
    ElementView::Node root{"Root", false, false, {}};
    view.save(row({0}), root);
    edit();
    model.removeRows(0, model.rowCount());
    model.createProjectItem(project.get());
    view.restore(row({0}), root);
  };
  rebuild([] {});
  for (const std::vector<int> &path : {std::vector<int>{0}, {0, 0}, {0, 0, 2}, {0, 0, 2, 0}, {0, 0, 4}})
    EXPECT_TRUE(view.isExpanded(row(path))) << rowNames(&model, row(path)).size();
  // The objects row was never opened, so restoring must not simply expand everything.
  EXPECT_FALSE(view.isExpanded(row({0, 0, 3})));
  EXPECT_EQ(view.currentIndex(), row({0, 0, 4, 1}));
  EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
  // A renamed group comes back collapsed, with its subtree.
  rebuild([this] {
    // The state was saved under "G" but the new row is called "G2", so nothing matches it; the
    // rows above keep their names and stay open.
    Group *g = project->getDynamicSystemSolver()->getGroup(0);
    Plexary::wrapElement(g->getXMLElement())->setAttribute("name", "G2");
    g->updateName();
  });
  EXPECT_FALSE(view.isExpanded(row({0, 0, 2, 0})));
  view.expand(row({0, 0, 2, 0}));
  EXPECT_FALSE(view.isExpanded(row({0, 0, 2, 0, 4})));
  EXPECT_TRUE(view.isExpanded(row({0, 0, 2})));
}

TEST_F(ViewsTest, ARemovalOutsideTheChildrenChangesNeitherModelNorView) {
  view.expandAll();
  const QModelIndex links = row({0, 0, 4});
  view.setCurrentIndex(row({0, 0, 4, 1}));
  // The links have rows 0 and 1. The ranges run past the end (rows 1 and 2), start at the end, and
  // start before the first row; each must be refused as a whole, without removing the valid part.
  for (const std::pair<int, int> &bad : {std::pair<int, int>{1, 2}, {2, 1}, {-1, 1}}) {
    EXPECT_FALSE(model.removeRows(bad.first, bad.second, links));
    EXPECT_EQ(rowNames(&model, links), std::vector<std::string>({"j1", "j2"}));
    EXPECT_EQ(view.currentIndex(), row({0, 0, 4, 1}));
    EXPECT_TRUE(view.isExpanded(links));
  }
}

TEST_F(ViewsTest, ExpandToDepthOpensLevelsUpToTheDepth) {
  struct Case {
      int depth;
      bool project, system, groups, group;
  };
  view.expandAll();
  // Levels count from the given index: project 0, solver 1, groups 2, group 3. Each case starts
  // from the state the last one left, so 2 after 1000 must fold the group again, and -1 folds even
  // the project.
  for (const Case &c : {Case{0, true, false, false, false}, Case{1, true, true, false, false},
                        Case{1000, true, true, true, true}, Case{2, true, true, true, false},
                        Case{-1, false, false, false, false}}) {
    SCOPED_TRACE(c.depth);
    view.expandToDepth(row({0}), c.depth);
    EXPECT_EQ(view.isExpanded(row({0})), c.project);
    EXPECT_EQ(view.isExpanded(row({0, 0})), c.system);
    EXPECT_EQ(view.isExpanded(row({0, 0, 2})), c.groups);
    EXPECT_EQ(view.isExpanded(row({0, 0, 2, 0})), c.group);
  }
}

}
