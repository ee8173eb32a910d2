#include "editor/widgets/text_list_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/core/utils.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/small_dialogs.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

void setCount(CustomSpinBox *count, int n) {
  QSignalBlocker block(count);
  if (n > count->maximum())
    count->setMaximum(n);
  count->setValue(n);
}

EmbedableListWidget::EmbedableListWidget(const Plexary::FQN &xmlName_, bool embedable_)
  : xmlName(xmlName_), embedable(embedable_) {
  tree = new QTreeWidget;
  number = new CustomSpinBox;
}

int EmbedableListWidget::getSize() const { return tree->topLevelItemCount(); }

bool EmbedableListWidget::isArrayPattern(const QTreeWidgetItem *item) {
  return item->data(0, Qt::UserRole).type() == QVariant::String;
}

QString EmbedableListWidget::arrayPatternText(const QTreeWidgetItem *item) {
  return item->data(0, Qt::UserRole).toString();
}

bool EmbedableListWidget::isEntry(const DOMElement *e) const {
  const Plexary::FQN name = Plexary::wrapElement(e)->getTagName();
  return name == xmlName || (embedable && name == PLEXARY % "Embed");
}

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
  if (item && !isArrayPattern(item) && embedable) {
    QAction *a = menu->addAction(Utils::QIconCached(Utils::iconFile("embed.svg")), "Convert to Array/Pattern");
    a->setShortcut(QKeySequence());
    connect(a, &QAction::triggered, this, convert);
  }
}

QString EmbedableListWidget::getXMLComment(DOMElement *element) {
  return firstComment(Plexary::wrapElement(element)->getFirstElementChildNamed(xmlName));
}

void EmbedableListWidget::setXMLComment(const QString &comment, DOMNode *parent) {
  if (parent->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  if (DOMElement *e = Plexary::wrapElement(static_cast<DOMElement *>(parent))->getFirstElementChildNamed(xmlName))
    setFirstComment(e, comment);
}

TextListWidget::TextListWidget(const QString &name_, const Plexary::FQN &xmlName_, bool embedable_)
  : EmbedableListWidget(xmlName_, embedable_), name(name_) {
  auto *layout = new QGridLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  tree->setMinimumSize(300, 200);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QTreeWidget::customContextMenuRequested, this, &TextListWidget::openMenu);
  tree->setHeaderLabels({name});
  tree->setColumnWidth(0, 150);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &EmbedableListWidget::itemDoubleClicked);
  layout->addWidget(tree, 0, 0, 5, 1);
  dialog = new LineEditDialog("Line edit dialog", "", this);
  connect(dialog, &QDialog::accepted, this, &TextListWidget::updateTreeItem);
  dialog->setModal(true);
  connect(number, QOverload<int>::of(&QSpinBox::valueChanged), this, &TextListWidget::changeNumberOfItems);
  layout->addWidget(number, 0, 1);
  auto *add = new QPushButton("Add"), *edit = new QPushButton("Edit"), *remove = new QPushButton("Remove");
  connect(add, &QPushButton::clicked, this, &TextListWidget::addItem);
  connect(edit, &QPushButton::clicked, this, &TextListWidget::editItem);
  connect(remove, &QPushButton::clicked, this, &TextListWidget::removeItem);
  layout->addWidget(add, 1, 1);
  layout->addWidget(edit, 2, 1);
  layout->addWidget(remove, 3, 1);
  layout->setColumnStretch(0, 10);
}

QTreeWidgetItem *TextListWidget::newRow() {
  auto *item = new QTreeWidgetItem(tree);
  item->setText(0, "\"New " + name + "\"");
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree->setCurrentItem(item);
  return item;
}

void TextListWidget::addItem() {
  newRow();
  setCount(number, getSize());
  editItem();
}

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
  delete tree->currentItem();
  setCount(number, getSize());
  emit widgetChanged();
}

void TextListWidget::changeNumberOfItems(int n) {
  if (n > getSize())
    while (getSize() < n)
      newRow();
  else if (n < getSize()) {
    while (getSize() > n)
      delete tree->takeTopLevelItem(getSize() - 1);
    emit widgetChanged();
  }
}

void TextListWidget::openMenu() {
  if (QGuiApplication::mouseButtons() != Qt::RightButton)
    return;
  QMenu menu(this);
  auto entry = [&menu](const QString &text) {
    QAction *a = menu.addAction(text);
    a->setShortcut(QKeySequence());
    return a;
  };
  connect(entry("Add"), &QAction::triggered, this, &TextListWidget::addItem);
  if (QTreeWidgetItem *item = tree->currentItem()) {
    if (isArrayPattern(item))
      connect(entry("Open"), &QAction::triggered, this, [this, item] { itemDoubleClicked(item, 0); });
    QAction *remove = entry("Remove");
    remove->setEnabled(getSize() > number->minimum());
    connect(remove, &QAction::triggered, this, &TextListWidget::removeItem);
    addArrayPatternEntries(&menu, [this] { convertToArrayPattern(); });
  }
  menu.exec(QCursor::pos());
}

void TextListWidget::convertToArrayPattern() {
  convertCurrent([](DOMElement *entry, QTreeWidgetItem *row) { appendText(entry, row->text(0)); });
}

DOMElement *TextListWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *first = element->getFirstElementChild();
  while (first && !isEntry(first))
    first = first->getNextElementSibling();
  for (DOMElement *e = first; e && isEntry(e); e = e->getNextElementSibling()) {
    if (Plexary::wrapElement(e)->getTagName() == xmlName) {
      auto *item = new QTreeWidgetItem(tree);
      QString text;
      elementText(e, text); // an entry without a single text child reads as an empty row
      item->setText(0, text);
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    } else
      addArrayPatternRow(e);
  }
  setCount(number, getSize());
  return first;
}

DOMElement *TextListWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  for (int i = 0; i < getSize(); ++i) {
    QTreeWidgetItem *item = tree->topLevelItem(i);
    if (isArrayPattern(item))
      writeArrayPattern(item, parent, ref);
    else {
      DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(xmlName);
      appendText(e, item->text(0));
      parent->insertBefore(e, ref);
    }
  }
  return nullptr;
}

}
