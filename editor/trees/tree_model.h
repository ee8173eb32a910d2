#ifndef JORVAKGUI_TREES_TREE_MODEL_H
#define JORVAKGUI_TREES_TREE_MODEL_H

// The node and the item model of the editor's three trees (elements, parameters, files).
// A TreeItem holds no texts: each cell is read from its TreeItemData when a view asks, in five
// columns: Name, Value, Comment, Type, Reference. The header is the root's plain TreeItemData.
// The model owns its items and the root's item data, never the item data of other rows;
// removing rows deletes items only. Views cannot edit; rows come and go only through the
// concrete models' create operations and removeRows. GUI thread only.

#include "editor/core/export.h"
#include <vector>
#include <QAbstractItemModel>
#include <QBrush>
#include <QFont>
#include <QString>
#include <QVariant>

namespace JorvakGUI {

class TreeItemData;

class JORVAKGUI_EXPORT TreeItem {
  public:
    //! Takes copies of the application's font, text brush and base brushes; it does not join
    //! the parent's children (the caller inserts it).
    TreeItem(TreeItemData *itemData = nullptr, TreeItem *parent = nullptr);
    //! Deletes the children, never the item data.
    ~TreeItem();
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    //! The child at that row, null outside the list.
    TreeItem *child(int row) const;
    int childCount() const { return static_cast<int>(childItems.size()); }
    //! The row in the parent's list; 0 without parent, -1 when the parent does not list it.
    int childNumber() const;
    //! Appends (inserts at `position`) the item, which this item then owns; true.
    bool insertChildren(TreeItem *item);
    bool insertChildren(TreeItem *item, int position);
    //! False, nothing changed, when the range leaves the children; else deletes `count`
    //! children from `position` (none for count <= 0) and returns true.
    bool removeChildren(int position, int count);
    TreeItemData *getItemData() const { return itemData; }
    TreeItem *getParent() const { return parentItem; }

    //! The text of a column (0..4), a QString in a QVariant; invalid for other columns.
    QVariant getData(int column) const;
    const QFont &getFont() const { return font; }
    const QBrush &getForeground() const { return foreground; }
    void setForeground(const QBrush &brush) { foreground = brush; }
    //! The Base brush, or the AlternateBase brush for an item from a referenced file.
    const QBrush &getBackground(bool referenced) const { return referenced ? background[1] : background[0]; }
    //! Why the runner refused what the row's element holds (with the place), empty when it did
    //! not: the model shows the row marked, the reason first in its tooltip.
    const QString &getRefusal() const { return refusal; }
    void setRefusal(const QString &why) { refusal = why; }

  private:
    std::vector<TreeItem *> childItems;
    TreeItemData *itemData;
    TreeItem *parentItem;
    QFont font;
    QBrush foreground;
    QBrush background[2];
    QString refusal;
    // Where the item last was in its parent's list: childNumber is O(1) while it stays there.
    mutable int rowHint = 0;
};

class JORVAKGUI_EXPORT TreeModel : public QAbstractItemModel {
  public:
    explicit TreeModel(QObject *parent = nullptr);
    //! Deletes the root's plain item data, then the root with every row.
    ~TreeModel() override;

    //! The item of a valid index, the root for any other.
    TreeItem *getItem(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    //! The children of a column-0 parent; 0 below other columns (Qt's rule for tree models).
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    //! Reads the item data anew on every call (see the file comment); UserRole is getEnabled.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    //! ForegroundRole only: the brush of the value (a default brush when it is none), true,
    //! no signal. Other roles: false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! False, nothing announced, when the rows leave the parent's children; true and nothing
    //! announced for count <= 0; else removes the rows (their item data stay).
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    //! The first row at or below `parent` (pre-order) that holds `itemData`, in column 0;
    //! invalid when none does.
    QModelIndex findItem(const TreeItemData *itemData, const QModelIndex &parent) const;

  protected:
    //! Inserts a new row for `itemData` at `position` below `parent` (announced) and returns
    //! the row's index in column 0.
    QModelIndex insertItem(TreeItemData *itemData, const QModelIndex &parent, int position);
    //! The same, appended.
    QModelIndex appendItem(TreeItemData *itemData, const QModelIndex &parent);

    TreeItem *rootItem;
};

}

#endif
