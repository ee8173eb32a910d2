// The tree model on item data of the test's own: header, flags, tool tips, brushes, the
// removal of rows and the search for an item's row.
#include "editor/core/tree_item_data.h"
#include "editor/trees/tree_model.h"
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

using namespace JorvakGUI;

namespace {

// Item data with a fixed value, type and reference. The other fields are public, so a test changes
// one in place and asks the model again, with no call that tells the model about it.
struct FakeItem : TreeItemData {
    explicit FakeItem(QString n, QString c = "") : name(std::move(n)), comment(std::move(c)) {}
    QString getName() const override { return name; }
    QString getValue() const override { return "V"; }
    QString getComment() const override { return comment; }
    QString getType() const override { return "T"; }
    QString getReference() const override { return "R"; }
    bool hasReference() const override { return referenced; }
    bool getEnabled() const override { return enabled; }
    QString name, comment;
    bool referenced = false, enabled = true;
};

// A model whose rows the test adds through the protected insertion.
class FakeModel : public TreeModel {
  public:
    // Hands out the index of the new row, so a call can serve as the parent of the next one. The
    // pointer stays the caller's.
    QModelIndex add(TreeItemData *d, const QModelIndex &parent = QModelIndex()) { return appendItem(d, parent); }
};

class TreeModelTest : public testing::Test {
  protected:
    // Builds three top rows a, b and c, with child below a and grand below child. The index of a
    // is kept in `ia`, because most tests start from that row.
    TreeModelTest() : a("a", "<b>x</b>"), b("b"), c("c"), grand("grand") {
      ia = model.add(&a);
      model.add(&b);
      model.add(&c);
      model.add(&grand, model.add(&child, ia));
    }
    // Order matters here: the tester is attached to a model that already exists and is still
    // empty, so it also watches the insertions made in the constructor body. On destruction the
    // item data go before the tester and the model, so neither may read them by then.
    FakeModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    FakeItem a, b, c, grand, child{"child"};
    QModelIndex ia;
};

TEST_F(TreeModelTest, HeaderIsThePlainItemDataAndOnlyHorizontal) {
  const QStringList header = {"Name", "Value", "Comment", "Type", "Reference"};
  for (int s = 0; s < 5; ++s)
    EXPECT_EQ(model.headerData(s, Qt::Horizontal, Qt::DisplayRole).toString(), header[s]);
  // Section 2 has a horizontal display text, "Comment", so the invalid results come from the
  // orientation and the role and not from a section out of range.
  EXPECT_FALSE(model.headerData(2, Qt::Vertical, Qt::DisplayRole).isValid());
  EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(TreeModelTest, FlagsAreSelectableAndEnabledOnly) {
  EXPECT_EQ(model.flags(ia), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  // Row 1, column 4 is the Reference cell of b: the last column answers like the first.
  EXPECT_EQ(model.flags(model.index(1, 4)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(TreeModelTest, IndexesBelowOtherColumnsAndPastTheEndAreInvalid) {
  EXPECT_TRUE(model.index(0, 0, ia).isValid());
  // Column 0 of a has the child row, while column 1 of the same row has none. Views and the tester
  // rely on children hanging below the first column.
  EXPECT_FALSE(model.index(0, 0, ia.siblingAtColumn(1)).isValid());
  EXPECT_EQ(model.rowCount(ia.siblingAtColumn(1)), 0);
  // The top level holds rows 0 to 2, so row 3 is the first one past the end.
  EXPECT_FALSE(model.index(3, 0).isValid());
  EXPECT_EQ(model.parent(model.index(0, 0, ia)), ia);
}

TEST_F(TreeModelTest, ToolTipListsTheFiveTextsUnescaped) {
  // Asked at the Type column but expected to describe the whole row. The comment text "<b>x</b>"
  // goes into the rich text as it is and is therefore shown bold.
  EXPECT_EQ(model.data(ia.siblingAtColumn(3), Qt::ToolTipRole).toString(),
            "<dl><dt>Name:</dt><dd>a</dd><dt>Value:</dt><dd>V</dd><dt>Comment:</dt><dd><b>x</b></dd><dt>Type:</dt>"
            "<dd>T</dd><dt>Reference:</dt><dd>R</dd></dl>");
  // An empty comment keeps its heading and an empty entry, so the list has the same five parts for
  // every item.
  EXPECT_EQ(model.data(model.index(1, 0), Qt::ToolTipRole).toString(),
            "<dl><dt>Name:</dt><dd>b</dd><dt>Value:</dt><dd>V</dd><dt>Comment:</dt><dd></dd><dt>Type:</dt>"
            "<dd>T</dd><dt>Reference:</dt><dd>R</dd></dl>");
}

TEST_F(TreeModelTest, CellsFollowTheItemDataWithoutASignal) {
  const QPalette palette = QApplication::palette();
  // The background tells whether the item has a reference: Base without one, AlternateBase with
  // one.
  EXPECT_EQ(model.data(ia, Qt::BackgroundRole).value<QBrush>(), palette.brush(QPalette::Active, QPalette::Base));
  a.referenced = true;
  EXPECT_EQ(model.data(ia, Qt::BackgroundRole).value<QBrush>(), palette.brush(QPalette::Active, QPalette::AlternateBase));
  // The user role carries the item's enabled state, which is separate from the item flags.
  EXPECT_TRUE(model.data(ia, Qt::UserRole).toBool());
  a.enabled = false;
  EXPECT_FALSE(model.data(ia, Qt::UserRole).toBool());
  // A disabled item keeps its flags and its texts.
  EXPECT_EQ(model.flags(ia), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  a.name = "renamed";
  EXPECT_EQ(model.data(ia).toString(), "renamed");
  // The edit role answers with the same text as the display role, here the comment in column 2.
  EXPECT_EQ(model.data(ia.siblingAtColumn(2), Qt::EditRole).toString(), "<b>x</b>");
  EXPECT_FALSE(model.data(ia.siblingAtColumn(1), Qt::DecorationRole).isValid());
}

TEST_F(TreeModelTest, OnlyTheForegroundCanBeSet) {
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  EXPECT_TRUE(model.setData(ia, QColor(Qt::red), Qt::ForegroundRole));
  EXPECT_EQ(model.data(ia, Qt::ForegroundRole).value<QBrush>(), QBrush(Qt::red));
  EXPECT_FALSE(model.setData(ia, "x", Qt::DisplayRole));
  EXPECT_EQ(model.data(ia).toString(), "a");
  // The count covers the accepted colour as well as the refused text: setting the foreground sends
  // no dataChanged.
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(TreeModelTest, RemovingRowsDeletesItemsOnlyAndRefusesRangesOutside) {
  // This signal is sent when a model begins a removal, so its count shows whether a call got as
  // far as announcing one.
  QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
  // Rows are below column 0 only.
  EXPECT_FALSE(model.removeRows(0, 1, ia.siblingAtColumn(1)));
  EXPECT_EQ(model.rowCount(ia), 1);
  // `rowsAfter` counts the top rows and `announced` the removal signals of that one call. The
  // cases share one model and run in order, so the one that empties it, (0,3), has to stay last.
  struct Case {
      int row, count;
      bool result;
      int rowsAfter, announced;
  };
  // (2,2) leaves the children, (0,0) removes nothing: neither is announced.
  for (const Case &k : {Case{2, 2, false, 3, 0}, Case{0, 0, true, 3, 0}, Case{-1, 1, false, 3, 0}, Case{0, 3, true, 0, 1}}) {
    SCOPED_TRACE(std::to_string(k.row) + "," + std::to_string(k.count));
    // The spy collects over its whole life; without clearing, a later case would count the signals
    // of earlier ones.
    removed.clear();
    EXPECT_EQ(model.removeRows(k.row, k.count), k.result);
    EXPECT_EQ(model.rowCount(), k.rowsAfter);
    EXPECT_EQ(removed.count(), k.announced);
  }
  // The item data outlive their rows.
  EXPECT_EQ(a.getName(), "a");
  // This item sat two levels below the removed row a, so the whole subtree went without its data
  // being deleted.
  EXPECT_EQ(grand.getName(), "grand");
  // The missing first row of an empty model.
  EXPECT_FALSE(model.removeRows(model.rowCount() - 1, 1));
}

TEST_F(TreeModelTest, FindItemReturnsTheRowInColumnZero) {
  const QModelIndex found = model.findItem(&grand, QModelIndex());
  ASSERT_TRUE(found.isValid());
  EXPECT_EQ(found.column(), 0);
  EXPECT_EQ(model.getItem(found)->getItemData(), &grand);
  // The parent of grand's row is child and the parent of that is a, which shows the search going
  // down more than one level.
  EXPECT_EQ(found.parent().parent(), ia);
  EXPECT_EQ(model.findItem(&c, QModelIndex()), model.index(2, 0));
  FakeItem nowhere("nowhere");
  EXPECT_FALSE(model.findItem(&nowhere, QModelIndex()).isValid());
  // The start index itself is part of the search: looking for a from a's own row returns that row.
  EXPECT_EQ(model.findItem(&a, ia), ia);
}

}
