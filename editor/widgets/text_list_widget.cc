/*
 * Turns a run of like child elements into rows of a tree and writes the rows back as elements. The
 * kind of a row lies in the user data of its column 0: a string there marks an array/pattern row
 * and is the XML that will be written, while a plain row has none and is written from its visible
 * text. The base class owns both loops and takes small functions that move data between one row
 * and one element. Buttons, menu and dialog all work on the tree's current row, so whatever adds a
 * row makes it current first.
 */
#include "editor/widgets/text_list_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/core/utils.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/small_dialogs.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

EmbedableListWidget::EmbedableListWidget(const Plexary::FQN &xmlName_, bool embedable_)
  : xmlName(xmlName_), embedable(embedable_) {}

// Tests the type and not the content: a plain row has an invalid QVariant here, while an
// array/pattern row whose text was emptied still counts as one.
bool EmbedableListWidget::isArrayPattern(const QTreeWidgetItem *item) {
  return item->data(0, Qt::UserRole).type() == QVariant::String;
}

QString EmbedableListWidget::arrayPatternText(const QTreeWidgetItem *item) {
  return item->data(0, Qt::UserRole).toString();
}

// In a list that is not embeddable an Embed element is no entry, so it ends the run that
// readEntries() collects.
bool EmbedableListWidget::isEntry(const DOMElement *e) const {
  const Plexary::FQN name = Plexary::wrapElement(e)->getTagName();
  return name == xmlName || (embedable && name == PLEXARY % "Embed");
}

// Storing the text is what changes the row's kind. The visible text becomes a fixed label, so
// in-place editing is switched off: it would change the label and not the XML that gets written.
void EmbedableListWidget::setArrayPattern(QTreeWidgetItem *item, const QString &text) {
  item->setData(0, Qt::UserRole, text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  item->setText(0, "<Array/Pattern>");
  item->setIcon(0, Utils::QIconCached(Utils::iconFile("embed-active.svg")));
}

QTreeWidgetItem *EmbedableListWidget::addArrayPatternRow(DOMElement *embed) {
  auto *item = new QTreeWidgetItem(tree);
  setArrayPattern(item, serializeElement(embed));
  return item;
}

// The text is parsed into the parent's own document, because DOM nodes can only be inserted into
// the document that owns them. Exceptions end here so that writeEntries() goes on with the
// remaining rows; the second handler takes those not derived from std::exception, as Xerces' own
// are.
void EmbedableListWidget::writeArrayPattern(const QTreeWidgetItem *item, DOMNode *parent, DOMNode *ref) {
  try {
    parent->insertBefore(parseElement(arrayPatternText(item), parent->getOwnerDocument()), ref);
  } catch (const std::exception &ex) {
    reportEditError(QString::fromStdString(ex.what()));
  } catch (...) {
    reportEditError("Unknown exception");
  }
}

void EmbedableListWidget::itemDoubleClicked(QTreeWidgetItem *item, int column) {
  if (isArrayPattern(item)) {
    SourceCodeDialog dialog(arrayPatternText(item), false, this);
    if (dialog.exec() == QDialog::Accepted)
      item->setData(0, Qt::UserRole, dialog.getEditor()->getEditor()->toPlainText());
  } else
    tree->editItem(item, column);
}

// Builds the Embed element in a temporary document and keeps only its text, so no node has to
// outlive the call. `fill` must run before setArrayPattern(), which replaces the row's visible
// text, the very text that `fill` may read.
void EmbedableListWidget::convertCurrent(const std::function<void(DOMElement *, QTreeWidgetItem *)> &fill) {
  QTreeWidgetItem *item = tree->currentItem();
  if (!item)
    return;
  auto doc = scratchDocument();
  DOMElement *embed = Plexary::wrapDocument(doc.get())->createElement(PLEXARY % "Embed");
  doc->appendChild(embed);
  DOMElement *entry = Plexary::wrapDocument(doc.get())->createElement(xmlName);
  embed->appendChild(entry);
  fill(entry, item);
  setArrayPattern(item, serializeElement(embed));
}

void EmbedableListWidget::addArrayPatternEntries(QMenu *menu, const std::function<void()> &convert) {
  QTreeWidgetItem *item = tree->currentItem();
  // A row that is already an array/pattern is left out, as converting it would wrap its label
  // instead of its content.
  if (item && !isArrayPattern(item) && embedable) {
    QAction *a = menu->addAction(Utils::QIconCached(Utils::iconFile("embed.svg")), "Convert to Array/Pattern");
    a->setShortcut(QKeySequence());
    connect(a, &QAction::triggered, this, convert);
  }
}

// Skips children up to the first entry, then stops at the first element that is none. With
// children A, E, E, B, E and the entry name E, two rows are added, the last E is not read, and the
// first E is returned. Rows already in the tree stay.
DOMElement *EmbedableListWidget::readEntries(DOMElement *element,
                                             const std::function<void(DOMElement *, QTreeWidgetItem *)> &read) {
  DOMElement *first = element->getFirstElementChild();
  while (first && !isEntry(first))
    first = first->getNextElementSibling();
  // Rows are filled before they join the tree, and join it together: the tree's model and
  // view then hear of them once rather than once per row and field.
  QList<QTreeWidgetItem *> rows;
  auto addRows = [&] {
    tree->addTopLevelItems(rows);
    rows.clear();
  };
  for (DOMElement *e = first; e && isEntry(e); e = e->getNextElementSibling()) {
    if (Plexary::wrapElement(e)->getTagName() == xmlName) {
      // Created without a tree, the item belongs to nobody until addTopLevelItems() hands it over.
      auto *item = new QTreeWidgetItem;
      read(e, item);
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      rows.append(item);
    } else {
      // The Embed row goes straight into the tree, so the plain rows gathered before it must go in
      // first; otherwise it would land ahead of entries that precede it in the XML.
      addRows();
      addArrayPatternRow(e);
    }
  }
  // Adds the plain rows that follow the last Embed element, or all of them when there was none.
  addRows();
  showCount();
  return first;
}

// Inserting each element before the same `ref` keeps the order of the rows; a null `ref` appends
// them to the parent.
void EmbedableListWidget::writeEntries(DOMNode *parent, DOMNode *ref,
                                       const std::function<void(const QTreeWidgetItem *, DOMElement *)> &write) {
  for (int i = 0; i < getSize(); ++i) {
    QTreeWidgetItem *item = tree->topLevelItem(i);
    if (isArrayPattern(item))
      writeArrayPattern(item, parent, ref);
    else {
      DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(xmlName);
      write(item, e);
      parent->insertBefore(e, ref);
    }
  }
}

// Looks for the entry name alone, so Embed elements are passed over even when one comes first.
QString EmbedableListWidget::getXMLComment(DOMElement *element) {
  return firstComment(Plexary::wrapElement(element)->getFirstElementChildNamed(xmlName));
}

void EmbedableListWidget::setXMLComment(const QString &comment, DOMNode *parent) {
  // The parent may be another kind of node, such as a document, for which the cast below would be
  // invalid. Without an entry element the comment has no place and is dropped.
  if (parent->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  if (DOMElement *e = Plexary::wrapElement(static_cast<DOMElement *>(parent))->getFirstElementChildNamed(xmlName))
    setFirstComment(e, comment);
}

TextListWidget::TextListWidget(const QString &name_, const Plexary::FQN &xmlName_, bool embedable_)
  : EmbedableListWidget(xmlName_, embedable_), name(name_) {
  connect(tree, &QTreeWidget::customContextMenuRequested, this, &TextListWidget::openMenu);
  tree->setHeaderLabels({name});
  tree->setColumnWidth(0, 150);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &EmbedableListWidget::itemDoubleClicked);
  dialog = new LineEditDialog("Line edit dialog", "", this);
  connect(dialog, &QDialog::accepted, this, &TextListWidget::updateTreeItem);
  dialog->setModal(true);
  connect(number, QOverload<int>::of(&QSpinBox::valueChanged), this, &TextListWidget::changeNumberOfItems);
  auto *add = new QPushButton("Add"), *edit = new QPushButton("Edit"), *remove = new QPushButton("Remove");
  connect(add, &QPushButton::clicked, this, &TextListWidget::addItem);
  connect(edit, &QPushButton::clicked, this, &TextListWidget::editItem);
  connect(remove, &QPushButton::clicked, this, &TextListWidget::removeItem);
  placeRows(200, {add, edit, remove});
}

// The default text includes double quotes: the name "Body" gives "New Body" with the quotes as
// part of the value. Giving the tree to the constructor appends the row at once.
QTreeWidgetItem *TextListWidget::newRow() {
  auto *item = new QTreeWidgetItem(tree);
  item->setText(0, "\"New " + name + "\"");
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree->setCurrentItem(item);
  return item;
}

// editItem() works on the current row, which newRow() has just set.
void TextListWidget::addItem() {
  newRow();
  showCount();
  editItem();
}

// show() returns at once; the text comes back through the dialog's accepted signal to
// updateTreeItem(). A cancelled dialog leaves the row as it was, so a row just added keeps its
// default text.
void TextListWidget::editItem() {
  if (QTreeWidgetItem *item = tree->currentItem()) {
    dialog->setText(item->text(0));
    dialog->show();
  }
}

void TextListWidget::updateTreeItem() {
  if (QTreeWidgetItem *item = tree->currentItem())
    item->setText(0, dialog->getText());
}

void TextListWidget::removeItem() {
  // Deleting an item also takes it out of its tree, and deleting null does nothing when no row is
  // current.
  delete tree->currentItem();
  showCount();
  emit widgetChanged();
}

void TextListWidget::changeNumberOfItems(int n) {
  while (getSize() < n)
    newRow();
  if (truncateRows(n))
    emit widgetChanged();
}

void TextListWidget::openMenu() {
  openRowMenu([this](QMenu &menu) {
    connect(menuEntry(menu, "Add"), &QAction::triggered, this, &TextListWidget::addItem);
    if (QTreeWidgetItem *item = tree->currentItem()) {
      if (isArrayPattern(item))
        connect(menuEntry(menu, "Open"), &QAction::triggered, this, [this, item] { itemDoubleClicked(item, 0); });
      QAction *remove = menuEntry(menu, "Remove");
      // Removal from the menu stops at the spin box's minimum: with a minimum of 1 and one row
      // left, the action is greyed out.
      remove->setEnabled(getSize() > number->minimum());
      connect(remove, &QAction::triggered, this, &TextListWidget::removeItem);
      addArrayPatternEntries(&menu, [this] { convertToArrayPattern(); });
    }
  });
}

void TextListWidget::convertToArrayPattern() {
  convertCurrent([](DOMElement *entry, QTreeWidgetItem *row) { appendText(entry, row->text(0)); });
}

DOMElement *TextListWidget::initializeUsingXML(DOMElement *element) {
  return readEntries(element, [](DOMElement *e, QTreeWidgetItem *item) {
    QString text;
    elementText(e, text); // an entry without a single text child reads as an empty row
    item->setText(0, text);
  });
}

DOMElement *TextListWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  writeEntries(parent, ref, [](const QTreeWidgetItem *item, DOMElement *e) { appendText(e, item->text(0)); });
  return nullptr;
}

}
