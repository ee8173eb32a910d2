/*
 * Adds a filter line to an item view: rows whose name or type matches the text stay visible
 * together with their ancestors and descendants, and the other rows are hidden. A pass runs in two
 * steps over the model's tree, first recording in matchMap how each row relates to a match, then
 * hiding, colouring and expanding rows from that record. Passes start from typing, from setFilter,
 * from a change of the options shared by all filters, or from a zero timer after the model's rows
 * have changed. Structural changes clear the record first, since it is keyed by model indexes.
 */
#include "viewer/widgets/abstract_view_filter.h"
#include <QTextDocumentFragment>
#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPalette>
#include <QRegExp>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace GlimraGUI {

// Filter type and case sensitivity are static: a change in one filter's menu applies to all
// filters in the process.
AbstractViewFilter::FilterType AbstractViewFilter::filterType = AbstractViewFilter::RegularExpression;
bool AbstractViewFilter::caseSensitive = false;

// The static setters have no filter of their own to emit from, so this one object, made on first
// use, carries the signal to every filter.
AbstractViewFilterStatic *AbstractViewFilter::staticObject() {
  static auto *object = new AbstractViewFilterStatic; // lives to the end of the process
  return object;
}

void AbstractViewFilter::setFilterType(FilterType type) {
  filterType = type;
  emit staticObject()->optionsChanged();
}

void AbstractViewFilter::setCaseSensitive(bool cs) {
  caseSensitive = cs;
  emit staticObject()->optionsChanged();
}

// typeColumn selects how a leading colon is read: -2 filters by name only, -1 takes the type from
// the QObject that indexToObject returns, and 0 or more names a model column that holds the type.
// The view must already have its model, because the model's signals are connected here only.
AbstractViewFilter::AbstractViewFilter(QAbstractItemView *view_, int nameColumn_, int typeColumn_, const QString &typePrefix_,
                                       std::function<QObject *(const QModelIndex &)> indexToObject_, int enableRole_)
  : QWidget(view_), view(view_), nameColumn(nameColumn_), typeColumn(typeColumn_), typePrefix(typePrefix_),
    indexToObject(std::move(indexToObject_)), enableRole(enableRole_) {
  // The sender outlives every filter; with this as the context, Qt drops the connection when the
  // filter is destroyed.
  connect(staticObject(), &AbstractViewFilterStatic::optionsChanged, this, [this]() {
    updateTooltip();
    applyFilter();
  });
  auto *layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(tr("Filter:")), 0, 0);
  filterLineEdit = new QLineEdit(this);
  layout->addWidget(filterLineEdit, 0, 1);
  updateTooltip();
  filterLineEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(filterLineEdit, &QLineEdit::customContextMenuRequested, this, &AbstractViewFilter::showContextMenu);
  connect(filterLineEdit, &QLineEdit::textEdited, this, &AbstractViewFilter::applyFilter);
  if (QAbstractItemModel *model = view->model()) {
    // Recolours the changed row from its stored match without matching it again. updateItem writes
    // to the model in turn, so this relies on the model not reporting a value that did not change.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
      if (!filterLineEdit->text().isEmpty())
        updateItem(topLeft, false);
    });
    // A match is keyed by its row's index, and an index names a place, not a row: once rows come,
    // go or move, an index may name another row than the one matched (a row built anew in the
    // place, or at the address, of a removed one), so every match is forgotten before the change
    // and the rows are drawn plain until the next pass.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &AbstractViewFilter::forgetMatches);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &AbstractViewFilter::forgetMatches);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &AbstractViewFilter::forgetMatches);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &AbstractViewFilter::forgetMatches);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &AbstractViewFilter::forgetMatches);
    // Rows built anew (an undo or a redo rebuilds the tree) have no match yet and the indexes of
    // the rows around them have moved: the filter's text is applied again once the model has
    // settled, one pass for the whole change.
    connect(model, &QAbstractItemModel::rowsInserted, this, &AbstractViewFilter::refilterLater);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &AbstractViewFilter::refilterLater);
    connect(model, &QAbstractItemModel::rowsMoved, this, &AbstractViewFilter::refilterLater);
    connect(model, &QAbstractItemModel::modelReset, this, &AbstractViewFilter::refilterLater);
  }
}

// Touches the record only; rows keep their hidden state and colour until they are updated again.
void AbstractViewFilter::forgetMatches() { matchMap.clear(); }

// Merges a burst of signals into one pass: if ten rows are removed and ten inserted in one go, the
// first signal starts the timer and the other signals return at the pending flag. The timer fires
// once control is back in the event loop. Without an active filter there is nothing to reapply.
void AbstractViewFilter::refilterLater() {
  if (noFilter || refilterPending)
    return;
  refilterPending = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the pass, so that a row change during it can ask for another one.
    refilterPending = false;
    applyFilter();
  });
}

void AbstractViewFilter::showContextMenu(const QPoint &pos) {
  // The caller owns this menu, hence the delete at the end; the action groups are its children and
  // go with it.
  QMenu *menu = filterLineEdit->createStandardContextMenu();
  menu->addSection(tr("Filter type"));
  // Action groups are exclusive by default, so checking one entry unchecks the other. setChecked
  // does not emit triggered, so marking the current choice does not call the setters.
  auto *typeGroup = new QActionGroup(menu);
  QAction *regExp = menu->addAction("Regular expression filter", [] { setFilterType(RegularExpression); });
  QAction *glob = menu->addAction("Glob pattern filter", [] { setFilterType(GlobPattern); });
  for (QAction *a : {regExp, glob}) {
    a->setCheckable(true);
    typeGroup->addAction(a);
  }
  (filterType == RegularExpression ? regExp : glob)->setChecked(true);
  menu->addSection(tr("Case sensitivity"));
  auto *caseGroup = new QActionGroup(menu);
  QAction *cs = menu->addAction("Case sensitive filter", [] { setCaseSensitive(true); });
  QAction *ci = menu->addAction("Case insensitive filter", [] { setCaseSensitive(false); });
  for (QAction *a : {cs, ci}) {
    a->setCheckable(true);
    caseGroup->addAction(a);
  }
  (caseSensitive ? cs : ci)->setChecked(true);
  menu->exec(filterLineEdit->mapToGlobal(pos));
  delete menu;
}

// Columns count from 0 in the code and from 1 in the text. Each arg() call fills the lowest
// placeholder still left, so the calls must follow the order of the numbers in the string.
void AbstractViewFilter::updateTooltip() {
  QString cs = caseSensitive ? "case sensitive" : "case insensitive";
  QString type = filterType == GlobPattern ? "glob pattern" : "regular expression";
  if (typeColumn == -2) {
    filterLineEdit->setToolTip(tr("Filter the tree, by applying the given filter on the item names (column %1)."
                                  "<dl><dt>Case sensitivity:</dt><dd>%2</dd><dt>Filter type:</dt><dd>%3</dd></dl>")
                                 .arg(nameColumn + 1)
                                 .arg(cs, type));
    filterLineEdit->setStatusTip("Filter by name column.");
  } else if (typeColumn == -1) {
    filterLineEdit->setToolTip(tr("Filter the tree, by applying the given filter on the item names (column %1)."
                                  " Or on the type by :&lt;filter&gt; or on a derived type by ::&lt;filter&gt;."
                                  "<dl><dt>Case sensitivity:</dt><dd>%2</dd><dt>Filter type:</dt><dd>%3</dd></dl>")
                                 .arg(nameColumn + 1)
                                 .arg(cs, type));
    // The status line shows plain text: the tip's entities as the characters they stand for.
    filterLineEdit->setStatusTip(
      QTextDocumentFragment::fromHtml("Filter by name column, or by type :&lt;filter&gt;, or by derived type ::&lt;filter&gt;")
        .toPlainText());
  } else {
    filterLineEdit->setToolTip(tr("Filter the tree, by applying the given filter on the item names (column %1)."
                                  " Or on the item type (column %2) if the filter starts with ':'."
                                  "<dl><dt>Case sensitivity:</dt><dd>%3</dd><dt>Filter type:</dt><dd>%4</dd></dl>")
                                 .arg(nameColumn + 1)
                                 .arg(typeColumn + 1)
                                 .arg(cs, type));
    filterLineEdit->setStatusTip("Filter by name column, or by type column (if the filter starts with ':')");
  }
}

// setText does not emit textEdited, the signal that starts a pass while typing, so the pass is
// started here.
void AbstractViewFilter::setFilter(const QString &filter) {
  filterLineEdit->setText(filter);
  applyFilter();
}

// While the view is hidden nothing happens: the text stays in the line and takes effect at the
// next call made with the view visible.
void AbstractViewFilter::applyFilter() {
  if (!view->isVisible())
    return;
  QString text = filterLineEdit->text();
  // Only empty after empty is skipped. Going from "abc" to "" still needs one full pass, in which
  // the empty pattern matches every name and so brings the hidden rows back.
  if (text.isEmpty() && oldFilterValue.isEmpty()) {
    noFilter = true;
    return;
  }
  noFilter = false;
  oldFilterValue = text;
  // indexIn looks for the pattern anywhere in the name, so "bar" also finds "crossbar". An invalid
  // expression such as "(" matches nothing, which hides every row.
  QRegExp filter(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive,
                 filterType == GlobPattern ? QRegExp::Wildcard : QRegExp::RegExp);
  // updateMatch only ever sets flags, so those of the previous text must go first. The view is
  // updated in a second walk because a parent's childMatch is known only when all its descendants
  // have been visited.
  matchMap.clear();
  updateMatch(view->rootIndex(), filter);
  updateView(view->rootIndex());
  // Emptied, the filter filters no more: rows that come later (the rows an undo builds anew)
  // are drawn as without one, not as rows it did not match.
  if (text.isEmpty()) {
    noFilter = true;
    matchMap.clear();
  }
}

// Called with the view's root index, which is not a row and gets no match of its own, then for
// each row below it, parents before children.
void AbstractViewFilter::updateMatch(const QModelIndex &index, const QRegExp &filter) {
  QAbstractItemModel *model = view->model();
  if (!model)
    return;
  if (index != view->rootIndex()) {
    matchMap[index]; // every visited item gets its entry
    QString p = filter.pattern();
    auto nameMatches = [&]() { return filter.indexIn(model->data(index, Qt::DisplayRole).toString()) >= 0; };
    bool matches;
    if (typeColumn == -2)
      matches = nameMatches();
    else if (typeColumn == -1) {
      // "::" has to be tested before ":", which it also starts with. It compares a class name, not
      // a pattern: with the prefix "N::", the text "::Body" asks whether the object inherits
      // "N::Body". A row without an object does not match.
      if (p.startsWith("::")) {
        QObject *object = indexToObject ? indexToObject(index) : nullptr;
        matches = object && object->inherits((typePrefix + p.mid(2)).toUtf8().constData());
      } else if (p.startsWith(":")) {
        QObject *object = indexToObject ? indexToObject(index) : nullptr;
        // Copying the filter keeps its case sensitivity and syntax; only the leading colon is
        // dropped from the pattern.
        QRegExp typeFilter(filter);
        typeFilter.setPattern(p.mid(1));
        matches = object && typeFilter.indexIn(QString(object->metaObject()->className()).remove(typePrefix)) >= 0;
      } else
        matches = nameMatches();
    } else {
      if (p.startsWith(":")) {
        QRegExp typeFilter(filter);
        typeFilter.setPattern(p.mid(1));
        QModelIndex typeIndex = model->index(index.row(), typeColumn, index.parent());
        matches = typeFilter.indexIn(model->data(typeIndex, Qt::DisplayRole).toString()) >= 0;
      } else
        matches = nameMatches();
    }
    if (matches) {
      // Marks the ancestors and the whole subtree at once. The later visits to the children keep
      // these marks, because matchMap[index] creates an entry only where none exists.
      matchMap[index].ownMatch = true;
      setChildMatchOfParent(index);
      setParentMatchOfChild(index);
    }
  }
  for (int i = 0; i < model->rowCount(index); ++i)
    updateMatch(model->index(i, nameColumn, index), filter);
}

void AbstractViewFilter::setChildMatchOfParent(const QModelIndex &index) {
  for (QModelIndex parent = view->model()->parent(index); parent.isValid(); parent = view->model()->parent(parent))
    matchMap[parent].childMatch = true;
}

void AbstractViewFilter::setParentMatchOfChild(const QModelIndex &index) {
  QAbstractItemModel *model = view->model();
  for (int i = 0; i < model->rowCount(index); ++i) {
    QModelIndex child = model->index(i, nameColumn, index);
    matchMap[child].parentMatch = true;
    setParentMatchOfChild(child);
  }
}

// Needs the record updateMatch has just filled. Skipping the children of a hidden row is correct,
// since a match anywhere below it would have set its childMatch.
void AbstractViewFilter::updateView(const QModelIndex &index) {
  QAbstractItemModel *model = view->model();
  if (!model)
    return;
  if (index != view->rootIndex()) {
    // The reference is used again after updateItem, so nothing in between may clear matchMap.
    const Match &match = matchMap[index];
    bool hidden = !(match.ownMatch || match.parentMatch || match.childMatch);
    if (auto *tree = qobject_cast<QTreeView *>(view))
      tree->setRowHidden(index.row(), index.parent(), hidden);
    else if (auto *list = qobject_cast<QListView *>(view))
      list->setRowHidden(index.row(), hidden);
    else if (auto *table = qobject_cast<QTableView *>(view))
      table->setRowHidden(index.row(), hidden);
    if (hidden)
      return;
    updateItem(index, false);
    // Opens rows with a match below them and closes the others. When the text has just been
    // emptied every row matches, so every row with children is opened.
    if (auto *tree = qobject_cast<QTreeView *>(view))
      tree->setExpanded(index, match.childMatch);
  }
  for (int i = 0; i < model->rowCount(index); ++i)
    updateView(model->index(i, nameColumn, index));
}

// The palette's text colour marks a match of its own; red marks a row shown only for a relative's
// sake, dark red if disabled. A row counts as enabled when its flag says so and enableRole holds
// no false; data of another type than bool does not disable it.
void AbstractViewFilter::updateItem(const QModelIndex &index, bool recursive) {
  QAbstractItemModel *model = view->model();
  QVariant enableData = model->data(index, enableRole);
  bool enabled = (model->flags(index) & Qt::ItemIsEnabled) &&
                 (enableData.type() != QVariant::Bool || enableData.toBool());
  // A row the filter has not seen yet (new since its last pass; the next is due) is drawn plain.
  const auto match = matchMap.find(index);
  const bool normal = noFilter || match == matchMap.end() || match->second.ownMatch;
  QBrush brush = normal ? QPalette().brush(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text)
                        : QBrush(enabled ? QColor(255, 0, 0) : QColor(128, 0, 0));
  // The colour is stored in the model, for this index's column only.
  model->setData(index, brush, Qt::ForegroundRole);
  if (recursive)
    for (int i = 0; i < model->rowCount(index); ++i)
      updateItem(model->index(i, nameColumn, index), true);
}

}
