// The tree filter: which rows stay, in which colour, by name and by class.
#include "viewer/widgets/abstract_view_filter.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

using GlimraGUI::AbstractViewFilter;

// Tree items that are QObjects of two classes, as the viewer's objects are.
class Shape : public QObject, public QTreeWidgetItem {
    Q_OBJECT
  public:
    Shape(QTreeWidgetItem *parent, const QString &name) : QTreeWidgetItem(parent, {name}) {}
};
class RoundShape : public Shape {
    Q_OBJECT
  public:
    using Shape::Shape;
};

QObject *toObject(const QModelIndex &index) {
  return dynamic_cast<QObject *>(static_cast<QTreeWidgetItem *>(index.internalPointer()));
}

//   scene
//     parts
//       Cube1
//         lid
//       BigCUBE
//     ball (round)
class FilterTest : public testing::Test {
  protected:
    void SetUp() override {
      AbstractViewFilter::filterType = AbstractViewFilter::RegularExpression;
      AbstractViewFilter::caseSensitive = false;
      build();
      tree.show();
    }
    //! The tree above, (again) from scratch.
    void build() {
      scene = new Shape(tree.invisibleRootItem(), "scene");
      parts = new Shape(scene, "parts");
      cube = new Shape(parts, "Cube1");
      lid = new Shape(cube, "lid");
      big = new Shape(parts, "BigCUBE");
      ball = new RoundShape(scene, "ball");
    }
    //! Hidden itself or below a hidden row (the walk stops at a hidden row).
    bool hidden(QTreeWidgetItem *item) {
      for (; item; item = item->parent())
        if (item->isHidden())
          return true;
      return false;
    }
    bool red(QTreeWidgetItem *item) { return item->foreground(0).color() == QColor(255, 0, 0); }
    //! The item's index in the tree's model.
    QModelIndex indexOf(QTreeWidgetItem *item) {
      std::vector<int> rows;
      for (QTreeWidgetItem *i = item; i; i = i->parent())
        rows.push_back(i->parent() ? i->parent()->indexOfChild(i) : tree.indexOfTopLevelItem(i));
      QModelIndex index;
      for (auto r = rows.rbegin(); r != rows.rend(); ++r)
        index = tree.model()->index(*r, 0, index);
      return index;
    }

    QTreeWidget tree;
    AbstractViewFilter filter{&tree, 0, -1, "", &toObject};
    Shape *scene, *parts, *cube, *lid, *big, *ball;
};

TEST_F(FilterTest, NameMatchKeepsContextInRedAndHidesTheRest) {
  filter.setFilter("cube");
  for (QTreeWidgetItem *item : {scene, parts, cube, lid, big})
    EXPECT_FALSE(hidden(item)) << item->text(0).toStdString();
  EXPECT_TRUE(hidden(ball));
  EXPECT_FALSE(red(cube));
  EXPECT_FALSE(red(big));
  EXPECT_TRUE(red(scene));
  EXPECT_TRUE(red(lid));
  EXPECT_TRUE(parts->isExpanded());
  EXPECT_FALSE(cube->isExpanded()); // a match without matching descendants is collapsed

  filter.setFilter("");
  for (QTreeWidgetItem *item : {scene, parts, cube, lid, big, ball}) {
    EXPECT_FALSE(hidden(item));
    EXPECT_FALSE(red(item));
  }
  // Rows made after the filter was emptied (an undo builds the tree anew) are drawn plain too.
  auto *later = new Shape(parts, "later");
  filter.updateItem(indexOf(later), true);
  EXPECT_FALSE(red(later));
  filter.updateItem(indexOf(scene), true);
  for (Shape *item : {scene, parts, cube, lid, big, ball, later})
    EXPECT_FALSE(red(item)) << item->text(0).toStdString();
}

// An undo or a redo builds the tree anew under a filter with text: once the model has settled
// the new rows are filtered as the old ones were, hidden and coloured.
TEST_F(FilterTest, RowsBuiltAnewAreFilteredAgain) {
  filter.setFilter("cube");
  ASSERT_TRUE(hidden(ball));
  delete scene;
  build();
  // The main window repaints each new row at once; the next pass is due after the change.
  filter.updateItem(indexOf(scene), true);
  EXPECT_FALSE(red(cube)) << "a row not filtered yet is drawn plain";
  for (int i = 0; i < 100 && !hidden(ball); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(hidden(ball));
  for (QTreeWidgetItem *item : {scene, parts, cube, lid, big})
    EXPECT_FALSE(hidden(item)) << item->text(0).toStdString();
  EXPECT_FALSE(red(cube));
  EXPECT_FALSE(red(big));
  EXPECT_TRUE(red(scene));
  EXPECT_TRUE(red(lid));
  EXPECT_TRUE(parts->isExpanded());
}

// A row built where a removed row was gets the removed row's index (a standard item model's index
// is its place: row, column and parent), so the filter must forget its matches when rows go:
// until its next pass the new row is drawn plain, never with the colour of the row it replaced.
TEST(FilterOfPlaces, ARowBuiltInARemovedRowsPlaceIsDrawnPlainUntilTheNextPass) {
  QStandardItemModel model;
  auto *scene = new QStandardItem("scene");
  model.appendRow(scene);
  scene->appendRow(new QStandardItem("Cube1"));
  scene->appendRow(new QStandardItem("ball"));
  QTreeView view;
  view.setModel(&model);
  view.show();
  AbstractViewFilter filter(&view, 0, -2);
  filter.setFilter("cube");
  const QModelIndex place = model.index(1, 0, scene->index());
  ASSERT_TRUE(view.isRowHidden(1, scene->index()));
  for (const bool matching : {false, true}) {
    scene->removeRow(1);
    scene->appendRow(new QStandardItem(matching ? "CubeNew" : "wheel"));
    filter.updateItem(place, false);
    EXPECT_NE(model.data(place, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0))
      << model.data(place).toString().toStdString() << " inherited the removed row's match";
    for (int i = 0; i < 100 && view.isRowHidden(1, scene->index()) == matching; ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(view.isRowHidden(1, scene->index()), !matching) << "the next pass filters the new row";
  }
}

// The status line shows the tip as plain text: no entity stands in it for a character.
TEST_F(FilterTest, TheStatusTipIsPlainText) {
  const QString tip = filter.findChild<QLineEdit *>()->statusTip();
  EXPECT_EQ(tip, "Filter by name column, or by type :<filter>, or by derived type ::<filter>");
}

struct PatternCase {
  const char *name;
  const char *pattern;
  AbstractViewFilter::FilterType type;
  bool caseSensitive;
  std::vector<const char *> visibleLeaves; // of Cube1's lid, BigCUBE, ball
};
void PrintTo(const PatternCase &c, std::ostream *os) { *os << c.name; }

class Patterns : public FilterTest, public testing::WithParamInterface<PatternCase> {};

TEST_P(Patterns, SelectTheExpectedRows) {
  const PatternCase &c = GetParam();
  AbstractViewFilter::filterType = c.type;
  AbstractViewFilter::caseSensitive = c.caseSensitive;
  filter.setFilter(c.pattern);
  std::vector<const char *> visible;
  for (auto *item : std::initializer_list<Shape *>{cube, big, ball})
    if (!hidden(item))
      visible.push_back(item == cube ? "Cube1" : item == big ? "BigCUBE" : "ball");
  EXPECT_EQ(std::vector<std::string>(visible.begin(), visible.end()),
            std::vector<std::string>(c.visibleLeaves.begin(), c.visibleLeaves.end()));
}

INSTANTIATE_TEST_SUITE_P(
  Cases, Patterns,
  testing::Values(PatternCase{"case_insensitive", "cube", AbstractViewFilter::RegularExpression, false, {"Cube1", "BigCUBE"}},
                  PatternCase{"case_sensitive", "CUBE", AbstractViewFilter::RegularExpression, true, {"BigCUBE"}},
                  PatternCase{"glob_anywhere", "C*E", AbstractViewFilter::GlobPattern, true, {"BigCUBE"}},
                  PatternCase{"invalid_regexp_hides_all", "(", AbstractViewFilter::RegularExpression, false, {}},
                  PatternCase{"class_name", ":RoundShape", AbstractViewFilter::RegularExpression, false, {"ball"}},
                  PatternCase{"derived_class", "::Shape", AbstractViewFilter::RegularExpression, false,
                              {"Cube1", "BigCUBE", "ball"}},
                  PatternCase{"two_colons_alone", "::", AbstractViewFilter::RegularExpression, false, {}}),
  [](const auto &info) { return std::string(info.param.name); });

TEST_F(FilterTest, OptionChangeRefiltersEveryFilter) {
  filter.setFilter("CUBE");
  EXPECT_FALSE(hidden(cube));
  AbstractViewFilter::setCaseSensitive(true);
  EXPECT_TRUE(hidden(cube));
  EXPECT_FALSE(hidden(big));
  EXPECT_TRUE(filter.findChild<QLineEdit *>()->toolTip().contains("case sensitive"));
  AbstractViewFilter::setCaseSensitive(false);
}

TEST_F(FilterTest, HiddenViewIsNotFiltered) {
  tree.hide();
  filter.setFilter("cube");
  EXPECT_FALSE(hidden(ball));
}

}

#include "abstract_view_filter_test.moc"
