/*
 * Implements a Qt item model over a tree of TreeItem nodes, each pointing to the data object it
 * displays. A model index carries its node as internal pointer, and an invalid index stands for
 * the hidden root. Nodes own their child nodes but not the data objects, so rows can be removed
 * and rebuilt while the data lives on. Changes to the rows go through insertItem and removeRows,
 * which tell the views before and after the nodes change.
 */
#include "editor/trees/tree_model.h"
#include "editor/core/tree_item_data.h"
#include <algorithm>
#include <QApplication>
#include <QPalette>

namespace JorvakGUI {

// Font and brushes are copied from the application when the node is made; a later change of
// palette doesn't reach existing nodes.
TreeItem::TreeItem(TreeItemData *itemData_, TreeItem *parent)
  : itemData(itemData_), parentItem(parent), font(QApplication::font()),
    foreground(QApplication::palette().brush(QPalette::Active, QPalette::Text)),
    background{QApplication::palette().brush(QPalette::Active, QPalette::Base),
               QApplication::palette().brush(QPalette::Active, QPalette::AlternateBase)} {}

// Deletes the subtree of nodes only; the data objects belong to others.
TreeItem::~TreeItem() {
  for (TreeItem *c : childItems)
    delete c;
}

TreeItem *TreeItem::child(int row) const {
  return row >= 0 && row < childCount() ? childItems[row] : nullptr;
}

// The remembered row is trusted only if this node still sits there. After an insertion at 0, a
// node remembered at row 2 is at row 3: the check at 2 fails, the search finds 3 and stores it. A
// root gives 0, a node missing from its parent's list -1.
int TreeItem::childNumber() const {
  if (!parentItem)
    return 0;
  const std::vector<TreeItem *> &siblings = parentItem->childItems;
  if (rowHint >= 0 && rowHint < static_cast<int>(siblings.size()) && siblings[rowHint] == this)
    return rowHint;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end())
    return -1;
  rowHint = static_cast<int>(it - siblings.begin());
  return rowHint;
}

bool TreeItem::insertChildren(TreeItem *item) { return insertChildren(item, childCount()); }

// One item once: the list owns its children, so the same pointer twice would be deleted twice.
bool TreeItem::insertChildren(TreeItem *item, int position) {
  // The position must lie between 0 and the child count; nothing checks it here. Later siblings
  // keep their old row hints, which childNumber corrects when asked.
  childItems.insert(childItems.begin() + position, item);
  item->rowHint = position;
  return true;
}

bool TreeItem::removeChildren(int position, int count) {
  if (position < 0 || position + count > childCount())
    return false;
  if (count <= 0)
    return true;
  auto first = childItems.begin() + position, last = first + count;
  // The nodes are copied out and taken off the list before they are deleted, so the list never
  // holds a deleted node.
  std::vector<TreeItem *> removed(first, last);
  childItems.erase(first, last);
  for (TreeItem *c : removed)
    delete c;
  return true;
}

// A switch rather than a table of member-function pointers: GCC's bounds check misreads the
// index into such a table.
QVariant TreeItem::getData(int column) const {
  switch (column) {
  case 0:
    return itemData->getRowName();
  case 1:
    return itemData->getValue();
  case 2:
    return itemData->getComment();
  case 3:
    return itemData->getType();
  case 4:
    return itemData->getReference();
  default:
    return QVariant();
  }
}

// The root needs a data object too, because getItem falls back to it and headerData reads from it.
// It is the one data object the model owns.
TreeModel::TreeModel(QObject *parent) : QAbstractItemModel(parent), rootItem(new TreeItem(new TreeItemData)) {}

TreeModel::~TreeModel() {
  // The data goes first, as it is reached through the node deleted next.
  delete rootItem->getItemData();
  delete rootItem;
}

TreeItem *TreeModel::getItem(const QModelIndex &index) const {
  if (index.isValid())
    if (auto *item = static_cast<TreeItem *>(index.internalPointer()))
      return item;
  return rootItem;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const {
  // Only column 0 has children, the usual convention for Qt tree models. A row out of range gives
  // a null child and so an invalid index.
  if (parent.isValid() && parent.column() != 0)
    return QModelIndex();
  if (TreeItem *child = getItem(parent)->child(row))
    return createIndex(row, column, child);
  return QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const {
  if (!index.isValid())
    return QModelIndex();
  TreeItem *parentItem = getItem(index)->getParent();
  // Top-level rows report an invalid parent, because the root itself is never shown.
  if (!parentItem || parentItem == rootItem)
    return QModelIndex();
  return createIndex(parentItem->childNumber(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid() && parent.column() > 0)
    return 0;
  return getItem(parent)->childCount();
}

// Must match the columns 0 to 4 that TreeItem::getData answers.
int TreeModel::columnCount(const QModelIndex &) const { return 5; }

QVariant TreeModel::data(const QModelIndex &index, int role) const {
  TreeItem *item = getItem(index);
  TreeItemData *d = item->getItemData();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return item->getData(index.column());
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(d->getIcon()) : QVariant();
    case Qt::ToolTipRole:
      // The refusal text is escaped because the tooltip is HTML; characters such as < would
      // otherwise be read as markup.
      return QString("<dl>") +
             (item->getRefusal().isEmpty() ? QString()
                                           : "<dt>Refused by the runner:</dt><dd>" + item->getRefusal().toHtmlEscaped() + "</dd>") +
             "<dt>Name:</dt><dd>" + d->getName() + "</dd><dt>Value:</dt><dd>" + d->getValue() +
             "</dd><dt>Comment:</dt><dd>" + d->getComment() + "</dd><dt>Type:</dt><dd>" + d->getType() +
             "</dd><dt>Reference:</dt><dd>" + d->getReference() + "</dd></dl>";
    case Qt::FontRole:
      return item->getFont();
    case Qt::BackgroundRole:
      // The colour of a refused field of a dialog.
      return item->getRefusal().isEmpty() ? item->getBackground(d->hasReference()) : QBrush(QColor(0xff, 0xd6, 0xd6));
    case Qt::ForegroundRole:
      return item->getForeground();
    case Qt::UserRole:
      return d->getEnabled();
    default:
      return QVariant();
  }
}

bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::ForegroundRole)
    return QAbstractItemModel::setData(index, value, role);
  // A value that can't be turned into a brush resets the foreground to a default brush.
  getItem(index)->setForeground(value.canConvert<QBrush>() ? value.value<QBrush>() : QBrush());
  return true;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Column titles come from the root's data object, through the same getData that serves the rows.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return rootItem->getData(section);
  return QVariant();
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  // Rows can be selected but not edited in place, as the editable flag is missing.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool TreeModel::removeRows(int row, int count, const QModelIndex &parent) {
  TreeItem *item = getItem(parent);
  // A parent in another column than 0 has no rows (as rowCount says).
  if (row < 0 || row + count > rowCount(parent))
    return false;
  if (count <= 0)
    return true;
  // Qt expects the last row inclusive: row 3 with count 2 announces rows 3 to 4.
  beginRemoveRows(parent, row, row + count - 1);
  item->removeChildren(row, count);
  endRemoveRows();
  return true;
}

// Searches depth first, the parent's own row included. An invalid result means not found; asking
// for the root's own data gives an invalid index as well.
QModelIndex TreeModel::findItem(const TreeItemData *itemData, const QModelIndex &parent) const {
  if (getItem(parent)->getItemData() == itemData)
    return parent;
  for (int i = 0; i < rowCount(parent); ++i) {
    QModelIndex found = findItem(itemData, index(i, 0, parent));
    // If the branch had no match, found is invalid and getItem returns the root, whose data
    // differs from the one sought, so the loop goes on.
    if (getItem(found)->getItemData() == itemData)
      return found;
  }
  return QModelIndex();
}

QModelIndex TreeModel::insertItem(TreeItemData *itemData, const QModelIndex &parent, int position) {
  TreeItem *parentItem = getItem(parent);
  // The node must be inserted between the two calls, or views would lose track of their rows. The
  // position runs from 0 to the row count, the latter appending.
  beginInsertRows(parent, position, position);
  parentItem->insertChildren(new TreeItem(itemData, parentItem), position);
  endInsertRows();
  return index(position, 0, parent);
}

QModelIndex TreeModel::appendItem(TreeItemData *itemData, const QModelIndex &parent) {
  return insertItem(itemData, parent, rowCount(parent));
}

}
