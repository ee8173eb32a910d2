// The parameter tree of the chain project, system, element (a level's parameters before the
// next level's row, also when added later; hidden rows) and the file tree's rows.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/file_item_data.h"
#include "editor/core/parameter.h"
#include "editor/tests/trees_fixture.h"
#include "editor/trees/file_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include <QAbstractItemModelTester>
#include <QSettings>
#include <QTreeView>

using namespace JorvakGUI;
using namespace jorvakgui_test;

namespace {

// Loads a project with three nested levels, each in its own Embed: the project with p, the system
// S with s1 and the hidden s2, and the joint j with e.
class ParameterModelTest : public TreesTest {
  protected:
    std::unique_ptr<Project> project = load(
      "<pv:Embed xmlns:pv='" + std::string(Plexary::plexaryURI) +
      "'><pv:Parameter><pv:scalarParameter name='p'>1</pv:scalarParameter></pv:Parameter><x:JorvakProject name='Project'" + xmlns() +
      "><pv:evaluator>xmlflat</pv:evaluator><pv:Embed><pv:Parameter><pv:scalarParameter name='s1'>2</pv:scalarParameter>"
      "<pv:scalarParameter name='s2'><?JORVAKGUI_HIDDEN?>3</pv:scalarParameter></pv:Parameter>"
      "<DynamicSystemSolver name='S'><frames/><contours/><groups/><objects/><links><pv:Embed><pv:Parameter>"
      "<pv:scalarParameter name='e'>4</pv:scalarParameter></pv:Parameter><Joint name='j'/></pv:Embed></links>"
      "<constraints/><observers/></DynamicSystemSolver></pv:Embed><DOPRI5Integrator/></x:JorvakProject></pv:Embed>");
    ParameterTreeModel model;
    // Declared after the model it watches, so it is made later and destroyed earlier. In Fatal
    // mode a broken index or signal ends the run at once.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    void show(EmbedItemData *item) { model.showLevelsOf(item); }
    std::vector<std::string> rows(const QModelIndex &parent) { return rowNames(&model, parent); }
};

// Each level's row comes last below the level around it. The path to e is row 0 for the project,
// row 1 for S after p, row 2 for j after s1 and s2, then row 0.
TEST_F(ParameterModelTest, LevelsNestOutermostFirstWithTheirParametersBeforeTheInnerLevel) {
  Element *joint = project->getDynamicSystemSolver()->getLink(0);
  show(joint);
  const QModelIndex top = model.index(0, 0);
  EXPECT_EQ(rows(QModelIndex()), std::vector<std::string>({"Project parameters"}));
  EXPECT_EQ(rows(top), std::vector<std::string>({"p", "S parameters"}));
  const QModelIndex system = model.index(1, 0, top);
  EXPECT_EQ(rows(system), std::vector<std::string>({"s1", "s2", "j parameters"}));
  EXPECT_EQ(rows(model.index(2, 0, system)), std::vector<std::string>({"e"}));
  EXPECT_EQ(QModelIndex(project->getParametersItem()->getModelIndex()), top);
  EXPECT_EQ(QModelIndex(joint->getParameter(0)->getModelIndex()), model.index(0, 0, model.index(2, 0, system)));
}

TEST_F(ParameterModelTest, ALaterParameterOfAnOuterLevelGoesBeforeTheInnerLevel) {
  // Shows the system rather than the joint, so S is the innermost level and has no nested row.
  show(project->getDynamicSystemSolver());
  auto *later = new ScalarParameter;
  // The XML element is made before the parameter joins its owner, and the row follows last.
  later->createXMLElement(project->createParameterXMLElement());
  project->addParameter(later);
  const QModelIndex top = model.index(0, 0);
  model.createParameterItem(later, top);
  // The new row takes index 1, directly after p, and pushes the row of S from 1 to 2.
  EXPECT_EQ(rows(top), std::vector<std::string>({"p", later->getName().toStdString(), "S parameters"}));
  // Both rows keep their indices across the insertion.
  EXPECT_EQ(QModelIndex(later->getModelIndex()), model.index(1, 0, top));
  EXPECT_EQ(QModelIndex(project->getDynamicSystemSolver()->getParametersItem()->getModelIndex()), model.index(2, 0, top));
  // The innermost level has no nested row: a parameter is appended.
  const QModelIndex inner = model.index(2, 0, top);
  auto *last = new ScalarParameter;
  last->createXMLElement(project->getDynamicSystemSolver()->createParameterXMLElement());
  project->getDynamicSystemSolver()->addParameter(last);
  model.createParameterItem(last, inner);
  // s1 and s2 hold rows 0 and 1, so the appended parameter gets row 2.
  EXPECT_EQ(QModelIndex(last->getModelIndex()), model.index(2, 0, inner));
}

TEST_F(ParameterModelTest, AHiddenParameterHasItsRowHiddenUnlessHiddenRowsAreShown) {
  // Hiding is a state of the view, not of the model, so the view needs the model before the levels
  // are shown.
  window.getParameterView()->setModel(&model);
  for (bool showHidden : {false, true}) {
    SCOPED_TRACE(showHidden);
    QSettings().setValue("mainwindow/options/showhiddenelements", showHidden);
    // Showing the levels again after the setting has changed applies it to the rows.
    show(project->getDynamicSystemSolver());
    const QModelIndex system = model.index(1, 0, model.index(0, 0));
    // The model lists s2 in both rounds; only the view's flag for row 1 may change.
    EXPECT_EQ(rows(system), std::vector<std::string>({"s1", "s2"}));
    EXPECT_EQ(window.getParameterView()->isRowHidden(1, system), !showHidden);
    EXPECT_FALSE(window.getParameterView()->isRowHidden(0, system));
  }
  // QSettings outlives the test, so the key is removed to leave later tests the default.
  QSettings().remove("mainwindow/options/showhiddenelements");
  window.getParameterView()->setModel(nullptr);
}

TEST_F(ParameterModelTest, TheProjectAloneIsOneLevel) {
  // The system's row is absent here, although S has parameters, because the chain ends at the item
  // shown.
  show(project.get());
  EXPECT_EQ(rows(QModelIndex()), std::vector<std::string>({"Project parameters"}));
  EXPECT_EQ(rows(model.index(0, 0)), std::vector<std::string>({"p"}));
}

TEST_F(TreesTest, FilesAreTopLevelRowsInTheOrderTheyCame) {
  jorvak_test::writeFile(dir / "a.jvkmx", "<Joint" + xmlns() + " name='a'/>");
  jorvak_test::writeFile(dir / "b.jvkmx", "<Joint" + xmlns() + " name='b'/>");
  FileTreeModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  FileItemData *a = window.addFile(QFileInfo(QString::fromStdString(dir / "a.jvkmx")));
  FileItemData *b = window.addFile(QFileInfo(QString::fromStdString(dir / "b.jvkmx")));
  // The rows follow the order of these calls, so a gets row 0 and b row 1.
  model.createFileItem(a);
  model.createFileItem(b);
  EXPECT_EQ(rowNames(&model, QModelIndex()), std::vector<std::string>({"a.jvkmx", "b.jvkmx"}));
  EXPECT_EQ(QModelIndex(a->getModelIndex()), model.index(0, 0));
  EXPECT_EQ(QModelIndex(b->getModelIndex()), model.index(1, 0));
  // A file's cells are its own; comment and reference are the plain texts.
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), "Comment");
  EXPECT_EQ(model.data(model.index(0, 4)).toString(), "Reference");
  // The search starts at the invalid index, the root, and must lead back to the row that b itself
  // reports.
  EXPECT_EQ(model.findItem(b, QModelIndex()), model.index(1, 0));
}

}
