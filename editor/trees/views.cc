#include "editor/trees/views.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/utils.h"
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace JorvakGUI {

namespace {
bool editorOpen() { return mw && mw->getOpenEditor(); }

// The name of the row's item data (column 0).
QString nameOf(const QModelIndex &index) {
  return index.model() ? index.model()->data(index.siblingAtColumn(0), Qt::DisplayRole).toString() : QString();
}
}

SingleLineDelegate::SingleLineDelegate(QTreeView *view_) : QItemDelegate(nullptr), view(view_) {}

QString SingleLineDelegate::singleLine(const QString &text) {
  static const QRegularExpression lineFeed(" *\n *");
  QString s = text.trimmed();
  s.replace(lineFeed, QString(" \u00b6 "));
  return s.simplified();
}

void SingleLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  painter->save();
  const QString text = singleLine(view->model()->data(index, Qt::DisplayRole).toString());
  QStyleOptionViewItem o(option);
  const QVariant fg = view->model()->data(index, Qt::ForegroundRole);
  const QBrush brush = fg.canConvert<QBrush>() ? fg.value<QBrush>() : QBrush();
  o.palette.setBrush(QPalette::Text, brush);
  drawDisplay(painter, o, o.rect, text);
  painter->restore();
}

QSize SingleLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return QSize(0, option.font.pixelSize());
}

ElementView::ElementView(QWidget *parent) : QTreeView(parent), commentDelegate(new SingleLineDelegate(this)) {
  setItemDelegateForColumn(2, commentDelegate);
}

ElementView::~ElementView() { delete commentDelegate; }

void ElementView::mousePressEvent(QMouseEvent *event) {
  if (editorOpen())
    return;
  QTreeView::mousePressEvent(event);
}

void ElementView::mouseDoubleClickEvent(QMouseEvent *) {
  if (mw)
    mw->openElementEditor(true);
}

void ElementView::expandToDepth(const QModelIndex &index, int depth) { JorvakGUI::expandToDepth(this, index, depth); }

void ElementView::save(const QModelIndex &index, Node &node) {
  const int rows = model()->rowCount(index);
  // A row without children shows no expansion (and asking costs a persistent index).
  node.children.push_back(Node{nameOf(index), rows > 0 && isExpanded(index),
                               selectionModel() && selectionModel()->isSelected(index), {}});
  Node &saved = node.children.back();
  saved.children.reserve(rows);
  for (int k = 0; k < rows; ++k)
    save(model()->index(k, 0, index), saved);
}

void ElementView::restore(const QModelIndex &index, const Node &node) {
  // Setting the root again schedules one layout of all rows: until it runs, each expansion
  // below only records its state instead of laying out the rows under it.
  setRootIndex(rootIndex());
  const QString name = nameOf(index);
  for (const Node &m : node.children)
    if (m.name == name) {
      QModelIndex selected;
      restoreFrom(index, m, selected);
      // Made current once at the end: the current row scrolls into view, which would lay
      // out the rows at each selected row met.
      if (selected.isValid() && selectionModel())
        selectionModel()->setCurrentIndex(selected, QItemSelectionModel::Clear | QItemSelectionModel::Select);
      return;
    }
}

void ElementView::restoreFrom(const QModelIndex &index, const Node &saved, QModelIndex &selected) {
  const int rows = model()->rowCount(index);
  if (saved.expanded)
    setExpanded(index, true);
  else if (rows > 0 && isExpanded(index))
    setExpanded(index, false);
  if (saved.selected)
    selected = index;
  if (!saved.expanded)
    return;
  // The first saved node of each name, found once per level: siblings match in linear time.
  QHash<QString, const Node *> first;
  first.reserve(static_cast<int>(saved.children.size()));
  for (auto it = saved.children.rbegin(); it != saved.children.rend(); ++it)
    first.insert(it->name, &*it);
  for (int k = 0; k < rows; ++k) {
    const QModelIndex child = model()->index(k, 0, index);
    if (const Node *m = first.value(nameOf(child), nullptr))
      restoreFrom(child, *m, selected);
  }
}

ParameterView::ParameterView(QWidget *parent)
  : QTreeView(parent), valueDelegate(new SingleLineDelegate(this)), commentDelegate(new SingleLineDelegate(this)) {
  setItemDelegateForColumn(1, valueDelegate);
  setItemDelegateForColumn(2, commentDelegate);
}

ParameterView::~ParameterView() {
  delete valueDelegate;
  delete commentDelegate;
}

void ParameterView::mousePressEvent(QMouseEvent *event) {
  if (editorOpen())
    return;
  QTreeView::mousePressEvent(event);
}

void ParameterView::mouseDoubleClickEvent(QMouseEvent *) {
  if (mw)
    mw->openParameterEditor(true);
}

void ParameterView::expandToDepth(const QModelIndex &index, int depth) { JorvakGUI::expandToDepth(this, index, depth); }

FileView::FileView(QWidget *parent) : QTreeView(parent) {}

void FileView::mouseDoubleClickEvent(QMouseEvent *) {}

}
