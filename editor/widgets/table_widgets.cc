/*
 * Keeps rows of plain texts in a tree and moves them between XML elements and the user. Reading
 * turns a run of sibling elements into rows, and writing creates one new element per row in row
 * order. Edits go through the current item: addRow makes its new row current and calls editRow,
 * which fills the row dialog or opens the first cell, and an accepted dialog comes back through
 * takeRow. The subclasses supply the default texts and the mapping between cells and XML.
 */
#include "editor/widgets/table_widgets.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Shared by all tables and looked up when a table needs a dialog it does not have yet, so a maker
// installed late still serves tables built before it.
RowDialogMaker rowDialogMaker = nullptr;
}

void setRowDialogMaker(RowDialogMaker maker) { rowDialogMaker = maker; }

TableWidget::TableWidget(const QStringList &header, const std::vector<int> &widths, int minHeight, bool notify_,
                         RowDialogKind kind_, const Plexary::FQN &type_, Element *owner_)
  : notify(notify_), kind(kind_), type(type_), owner(owner_) {
  connect(tree, &QTreeWidget::customContextMenuRequested, this, &TableWidget::openMenu);
  tree->setHeaderLabels(header);
  for (std::size_t i = 0; i < widths.size(); ++i)
    tree->setColumnWidth(static_cast<int>(i), widths[i]);
  // showCount sets the field with its signals blocked, so this connection does not fire when the
  // code itself updates the count.
  connect(number, QOverload<int>::of(&QSpinBox::valueChanged), this, &TableWidget::changeNumberOfRows);
  auto *add = new QPushButton("Add"), *edit = new QPushButton("Edit"), *remove = new QPushButton("Remove");
  connect(add, &QPushButton::clicked, this, &TableWidget::addRow);
  connect(edit, &QPushButton::clicked, this, &TableWidget::editRow);
  connect(remove, &QPushButton::clicked, this, &TableWidget::removeRow);
  placeRows(minHeight, {add, edit, remove});
}

std::vector<QString> TableWidget::row(int i) const {
  std::vector<QString> texts;
  for (int c = 0; c < tree->columnCount(); ++c)
    texts.push_back(tree->topLevelItem(i)->text(c));
  return texts;
}

QTreeWidgetItem *TableWidget::appendRow(const std::vector<QString> &texts, bool editable) {
  // Constructing the item with the tree as parent appends it as the last top-level row, owned by
  // the tree.
  auto *item = new QTreeWidgetItem(tree);
  for (std::size_t c = 0; c < texts.size(); ++c)
    item->setText(static_cast<int>(c), texts[c]);
  // Without this flag editItem does not open a cell, which leaves the row dialog as the way to
  // change the row.
  if (editable)
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  return item;
}

void TableWidget::addRow() {
  // The new row has to be current before editRow runs, since that edits the current item.
  // Cancelling the dialog leaves the row in place with its defaults.
  tree->setCurrentItem(appendRow(defaultRow()));
  showCount();
  editRow();
}

RowDialog *TableWidget::rowDialog() {
  if (!dialog && rowDialogMaker) {
    // Made once and reused for later edits. The names are handed over here because they may have
    // been set while there was no dialog to receive them.
    dialog = rowDialogMaker(kind, type, owner, this);
    dialog->setModal(true);
    dialog->setStringList(names);
    connect(dialog, &QDialog::accepted, this, &TableWidget::takeRow);
  }
  return dialog;
}

void TableWidget::editRow() {
  QTreeWidgetItem *item = tree->currentItem();
  if (!item)
    return;
  if (RowDialog *d = rowDialog()) {
    d->setRow(row(tree->indexOfTopLevelItem(item)));
    // show() returns at once, so the result arrives later through the accepted signal and takeRow.
    d->show();
  } else
    tree->editItem(item, 0);
}

void TableWidget::takeRow() {
  QTreeWidgetItem *item = tree->currentItem();
  if (!item)
    return;
  const std::vector<QString> texts = dialog->getRow();
  // Texts beyond the last column are dropped, and columns the dialog gives no text for keep what
  // they had: three texts for a table of two columns set cells 0 and 1.
  for (std::size_t c = 0; c < texts.size() && static_cast<int>(c) < tree->columnCount(); ++c)
    item->setText(static_cast<int>(c), texts[c]);
  if (notify)
    emit widgetChanged();
}

void TableWidget::removeRow() {
  // Deleting an item also takes it out of its tree, and with no current item this deletes null,
  // which does nothing.
  delete tree->currentItem();
  showCount();
  if (notify)
    emit widgetChanged();
}

// One half at most has work to do. From 3 rows, n = 5 appends two default rows and makes the last
// one current, without a signal; n = 1 deletes two rows and emits once if notify is set.
void TableWidget::changeNumberOfRows(int n) {
  while (getSize() < n)
    tree->setCurrentItem(appendRow(defaultRow()));
  // truncateRows has to stand first: with the operands swapped, a table without notify would never
  // drop its rows.
  if (truncateRows(n) && notify)
    emit widgetChanged();
}

void TableWidget::openMenu() {
  openRowMenu([this](QMenu &menu) {
    connect(menuEntry(menu, "Add"), &QAction::triggered, this, &TableWidget::addRow);
    if (tree->currentItem()) {
      connect(menuEntry(menu, "Edit"), &QAction::triggered, this, &TableWidget::editRow);
      connect(menuEntry(menu, "Remove"), &QAction::triggered, this, &TableWidget::removeRow);
    }
  });
}

template<class Cells>
DOMElement *TableWidget::readRun(DOMElement *e, const Plexary::FQN &name, Cells cells, bool editable) {
  // Stops at the first element of another name, so for the children a, a, b, a read as "a" this
  // appends two rows and returns b. The last a is not read.
  for (; e && Plexary::wrapElement(e)->getTagName() == name; e = e->getNextElementSibling())
    appendRow(cells(e), editable);
  showCount();
  return e;
}

namespace {
QString textOf(const DOMElement *e) {
  QString t;
  elementText(e, t); // several text parts or none: an empty status
  return t;
}
bool isPlotFeature(const DOMElement *e) {
  const Plexary::FQN n = Plexary::wrapElement(e)->getTagName();
  return n == JORVAK % "plotFeature" || n == JORVAK % "plotFeatureForChildren" || n == JORVAK % "plotFeatureRecursive";
}
// The value attribute is a qualified name and is split over two columns: its local part goes to
// Value and its namespace to the last column. write() joins cells 3 and 1 again, so this order
// must match the header and defaultRow.
std::vector<QString> featureCells(const DOMElement *e) {
  const Plexary::FQN value = Plexary::wrapElement(e)->getAttributeQName("value");
  return {QString::fromStdString(Plexary::wrapElement(e)->getTagName().second), QString::fromStdString(value.second),
          textOf(e), QString::fromStdString(value.first)};
}
// An element named by a Type text, or null when the text is no XML name.
DOMElement *createNamed(DOMDocument *doc, const Plexary::FQN &name) {
  // The Type cell is free text, and Xerces throws for a name with a space in it, for example.
  // DOMException does not derive from std::exception, so each needs its own handler.
  try {
    return Plexary::wrapDocument(doc)->createElement(name);
  } catch (const DOMException &) {
    return nullptr;
  } catch (const std::exception &) {
    return nullptr;
  }
}
}

PlotFeatureWidget::PlotFeatureWidget(const Plexary::FQN &plotFeatureType_)
  : TableWidget({"Type", "Value", "Status", "Namespace"}, {200, 250, 80, 250}, 500, false,
                RowDialogKind::plotFeature, plotFeatureType_),
    plotFeatureType(plotFeatureType_) {}

std::vector<QString> PlotFeatureWidget::defaultRow() const {
  // Without a main window or an open project the status falls back to "true".
  const QString status = mw && mw->getProject() ? mw->getProject()->getTrueLiteral() : "true";
  return {"plotFeatureRecursive", "position", status, QString::fromStdString(JORVAK.getNamespaceURI())};
}

DOMElement *PlotFeatureWidget::initializeUsingXML(DOMElement *element) {
  truncateRows(0);
  DOMElement *e = element->getFirstElementChild();
  // Not done by readRun, which matches a single name: here the three plot feature names may be
  // mixed within one run.
  for (; e && isPlotFeature(e); e = e->getNextElementSibling())
    appendRow(featureCells(e));
  showCount();
  return e;
}

DOMElement *PlotFeatureWidget::initializeUsingXML2(DOMElement *element) {
  truncateRows(0);
  DOMElement *first = Plexary::wrapElement(element)->getFirstElementChildNamed(plotFeatureType);
  if (!first)
    return nullptr;
  // Rows read this way cannot be edited in place. Their Type cell does not affect writeXMLFile2,
  // which names each element by plotFeatureType.
  return readRun(first, plotFeatureType, featureCells, false);
}

DOMElement *PlotFeatureWidget::write(DOMNode *parent, DOMNode *ref, bool second) {
  DOMDocument *doc = parent->getOwnerDocument();
  for (int i = 0; i < getSize(); ++i) {
    const std::vector<QString> r = row(i);
    DOMElement *e = createNamed(doc, second ? plotFeatureType : JORVAK % r[0].toStdString());
    if (!e) {
      // A bad name costs its own row only: it is reported with its number counted from 1, and the
      // rows after it are still written.
      reportEditError("Plot feature row " + QString::number(i + 1) + ": \"" + r[0] +
                      "\" is no element name; the row is not written.");
      continue;
    }
    // Inserting each element before the same ref keeps the row order; a null ref appends at the
    // end.
    parent->insertBefore(e, ref);
    Plexary::wrapElement(e)->setAttribute("value", Plexary::FQN(r[3].toStdString(), r[1].toStdString()));
    appendText(e, r[2]);
  }
  return nullptr;
}

DOMElement *PlotFeatureWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) { return write(parent, ref, false); }
DOMElement *PlotFeatureWidget::writeXMLFile2(DOMNode *parent, DOMNode *ref) { return write(parent, ref, true); }

AttributeTableWidget::AttributeTableWidget(const Plexary::FQN &rowName_, std::vector<const char *> attributes_,
                                           const QStringList &header, const std::vector<int> &widths, bool notify,
                                           RowDialogKind kind, Element *owner)
  : TableWidget(header, widths, 200, notify, kind, Plexary::FQN(), owner), rowName(rowName_),
    attributes(std::move(attributes_)) {}

DOMElement *AttributeTableWidget::initializeUsingXML(DOMElement *element) {
  // The run may start after other children, since the first element of that name is searched for
  // rather than expected in front.
  DOMElement *first = Plexary::wrapElement(element)->getFirstElementChildNamed(rowName);
  if (!first) {
    showCount();
    return nullptr;
  }
  return readRun(first, rowName, [this](const DOMElement *e) {
    std::vector<QString> cells;
    // Cell c holds attribute c, the pairing writeXMLFile relies on.
    for (const char *n : attributes)
      cells.push_back(attribute(e, n));
    return cells;
  });
}

DOMElement *AttributeTableWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  for (int i = 0; i < getSize(); ++i) {
    DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(rowName);
    const std::vector<QString> r = row(i);
    for (std::size_t c = 0; c < attributes.size(); ++c)
      setXMLAttribute(e, attributes[c], r[c]);
    parent->insertBefore(e, ref);
  }
  return nullptr;
}

QString AttributeTableWidget::getXMLComment(DOMElement *element) {
  return firstComment(Plexary::wrapElement(element)->getFirstElementChildNamed(rowName));
}

void AttributeTableWidget::setXMLComment(const QString &comment, DOMNode *parent) {
  // The parent may be a node of another type, such as a document, for which the cast below would
  // be invalid.
  if (parent->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  // The comment goes into a row element already in the parent, so the rows must be written first;
  // a table without rows stores no comment.
  if (DOMElement *e = Plexary::wrapElement(static_cast<DOMElement *>(parent))->getFirstElementChildNamed(rowName))
    setFirstComment(e, comment);
}

StateWidget::StateWidget()
  : AttributeTableWidget(JORVAKCONTROL % "state", {"name", "value"}, {"Name", "Value"}, {150, 80}, true,
                         RowDialogKind::state) {}

// Names come in row order, with empty and repeated ones kept.
std::vector<QString> StateWidget::getNames() const {
  std::vector<QString> names;
  for (int i = 0; i < getSize(); ++i)
    names.push_back(row(i)[0]);
  return names;
}

TransitionWidget::TransitionWidget(Element *owner)
  : AttributeTableWidget(JORVAKCONTROL % "transition", {"source", "destination", "signal", "threshold"},
                         {"Source", "Destination", "Signal", "Threshold"}, {150, 150, 300, 80}, false,
                         RowDialogKind::transition, owner) {
  // Sets the defaults for new rows, which would otherwise have empty source and destination cells
  // until a list arrives.
  setStringList({});
}

void TransitionWidget::setStringList(const std::vector<QString> &names_) {
  // Kept even when a dialog exists, because rowDialog() passes the stored list to a dialog made
  // later. Rows already in the table are not changed.
  names = names_;
  if (dialog)
    dialog->setStringList(names);
  if (names.empty())
    defaultSource = defaultDestination = "New state";
  else if (names.size() == 1)
    defaultSource = defaultDestination = names[0];
  else {
    // At least two names are left here, so the index cannot wrap below zero: A, B, C gives B as
    // source and C as destination.
    defaultSource = names[names.size() - 2];
    defaultDestination = names.back();
  }
}

}
