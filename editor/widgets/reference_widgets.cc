/*
 * Edits references to model elements, kept as path texts: a single one, a list of them, or several
 * stored as attributes of one XML element. A browser dialog, made on first use, starts at the
 * element the present text resolves to; accepting it replaces the text with the path of the
 * selection as getXMLPath gives it for the widget's own element. Reading and writing XML only copy
 * texts to and from attributes, so a path that resolves to nothing is still kept.
 */
#include "editor/widgets/reference_widgets.h"
#include "editor/core/utils.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Guards the cast: a parent may also be another kind of node, such as a document, which has no
// attributes to set.
DOMElement *asElement(DOMNode *n) {
  return n->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement *>(n) : nullptr;
}

// The browser `make` gives, owned by `owner` when it came without a parent.
BasicElementBrowser *madeBrowser(const BrowserMaker &make, QWidget *owner) {
  BasicElementBrowser *browser = make();
  // The flags are passed on because setParent without them resets the window flags, and the dialog
  // would then be embedded in its owner instead of being a window.
  if (!browser->parent())
    browser->setParent(owner, browser->windowFlags());
  return browser;
}
}

BasicElementOfReferenceWidget::BasicElementOfReferenceWidget(Element *element_, Element *selected,
                                                             BrowserMaker makeBrowser_, bool addRatio)
  : element(element_), makeBrowser(std::move(makeBrowser_)) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  value = new QLineEdit;
  if (selected)
    value->setText(selected->getXMLPath(element, true));
  layout->addWidget(value);
  auto *button = new QPushButton(tr("Browse"));
  layout->addWidget(button);
  // The ratio field exists only on request; the other methods test the pointer before they use it.
  if (addRatio) {
    layout->addWidget(new QLabel("Ratio"));
    ratio = new QLineEdit;
    ratio->setPlaceholderText("0");
    layout->addWidget(ratio);
  }
  connect(button, &QPushButton::clicked, this, &BasicElementOfReferenceWidget::showBrowser);
}

BasicElementBrowser *BasicElementOfReferenceWidget::getBrowser() const {
  if (!browser) {
    auto *self = const_cast<BasicElementOfReferenceWidget *>(this);
    browser = madeBrowser(makeBrowser, self);
    // Slots run in the order they were connected, so the new path is in the line before
    // widgetChanged tells the listeners.
    connect(browser, &QDialog::accepted, self, &BasicElementOfReferenceWidget::setElement);
    connect(browser, &QDialog::accepted, self, &Widget::widgetChanged);
  }
  return browser;
}

// Accepting the dialog with nothing selected clears the reference.
void BasicElementOfReferenceWidget::setElement() {
  Element *e = getBrowser()->getSelection();
  value->setText(e ? e->getXMLPath(element, true) : QString());
}

void BasicElementOfReferenceWidget::showBrowser() {
  // getBrowser() also makes the dialog on the first call, which is why browser can be used
  // directly on the next line.
  getBrowser()->setSelection(findElement(value->text()));
  browser->show();
}

DOMElement *BasicElementOfReferenceWidget::initializeUsingXML(DOMElement *e) {
  value->setText(attribute(e, "ref"));
  if (ratio)
    ratio->setText(attribute(e, "ratio"));
  return e;
}

DOMElement *BasicElementOfReferenceWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  if (DOMElement *e = asElement(parent)) {
    // An empty line stands for its placeholder, so a default path shown there is written out. The
    // ratio's placeholder "0" is not: an empty ratio leaves the attribute out.
    setXMLAttribute(e, "ref", value->text().isEmpty() ? value->placeholderText() : value->text());
    if (ratio && !ratio->text().isEmpty())
      setXMLAttribute(e, "ratio", ratio->text());
  }
  return nullptr;
}

BasicElementsOfReferenceWidget::BasicElementsOfReferenceWidget(const Plexary::FQN &xmlName_, Element *element_,
                                                               BrowserMaker makeBrowser_, int min, int max,
                                                               bool addRatio, bool embedable_)
  : EmbedableListWidget(xmlName_, embedable_), element(element_), ratio(addRatio),
    makeBrowser(std::move(makeBrowser_)) {
  add = new QPushButton("Add");
  remove = new QPushButton("Remove");
  tree->setHeaderLabels(ratio ? QStringList{"Name", "Ratio"} : QStringList{"Name"});
  tree->setColumnWidth(0, 300);
  tree->setColumnWidth(1, 80);
  number->setRange(min, max);
  auto *browse = new QPushButton("Browse");
  placeRows(200, {add, browse, remove});
  // Called directly to create the minimum number of rows, since number is not connected yet. The
  // add and remove buttons must exist by now, as applyButtonState sets them.
  changeNumberOfElements(min);
  connect(tree, &QTreeWidget::customContextMenuRequested, this, &BasicElementsOfReferenceWidget::openMenu);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &EmbedableListWidget::itemDoubleClicked);
  connect(number, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &BasicElementsOfReferenceWidget::changeNumberOfElements);
  connect(add, &QPushButton::clicked, this, &BasicElementsOfReferenceWidget::addElement);
  connect(browse, &QPushButton::clicked, this, &BasicElementsOfReferenceWidget::showBrowser);
  connect(remove, &QPushButton::clicked, this, &BasicElementsOfReferenceWidget::removeElement);
}

BasicElementBrowser *BasicElementsOfReferenceWidget::getBrowser() const {
  if (!browser) {
    auto *self = const_cast<BasicElementsOfReferenceWidget *>(this);
    browser = madeBrowser(makeBrowser, self);
    connect(browser, &QDialog::accepted, self, &BasicElementsOfReferenceWidget::updateTreeItem);
  }
  return browser;
}

// With a range of 1 to 3, Add is disabled at 3 entries and Remove at 1.
void BasicElementsOfReferenceWidget::applyButtonState() {
  add->setDisabled(getSize() >= number->maximum());
  remove->setDisabled(number->minimum() >= getSize());
}

// New limits may leave the count as it is, and then no valueChanged follows; the buttons are
// therefore refreshed here as well.
void BasicElementsOfReferenceWidget::setRange(int min, int max) {
  number->setRange(min, max);
  applyButtonState();
}

// The new row becomes the current one, which is the row that showBrowser and updateTreeItem work
// on.
QTreeWidgetItem *BasicElementsOfReferenceWidget::newRow() {
  auto *item = new QTreeWidgetItem(tree);
  item->setText(0, "New element");
  if (ratio)
    item->setText(1, "0");
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree->setCurrentItem(item);
  return item;
}

// Growing emits widgetChanged once per row, so going from 2 to 5 emits it three times; shrinking
// emits it at most once.
void BasicElementsOfReferenceWidget::changeNumberOfElements(int n) {
  if (n > getSize())
    while (getSize() < n) {
      newRow();
      emit widgetChanged();
    }
  else if (truncateRows(n))
    emit widgetChanged();
  applyButtonState();
}

// The row has to come first, because the browser opens for the current row. show() does not wait
// for the dialog, so widgetChanged is emitted before an element has been chosen.
void BasicElementsOfReferenceWidget::addElement() {
  newRow();
  showCount();
  applyButtonState();
  showBrowser();
  emit widgetChanged();
}

void BasicElementsOfReferenceWidget::removeElement() {
  // Deleting the item also takes it out of the tree. Without a current item this deletes null,
  // which does nothing.
  delete tree->currentItem();
  showCount();
  applyButtonState();
  emit widgetChanged();
}

void BasicElementsOfReferenceWidget::showBrowser() {
  QTreeWidgetItem *item = tree->currentItem();
  // Array pattern rows are opened by itemDoubleClicked instead, as the context menu does with its
  // "Open" entry.
  if (!item || isArrayPattern(item))
    return;
  getBrowser()->setSelection(findElement(item->text(0)));
  browser->show();
}

// The row is looked up when the dialog is accepted, so the path goes to the row that is current at
// that moment.
void BasicElementsOfReferenceWidget::updateTreeItem() {
  if (QTreeWidgetItem *item = tree->currentItem()) {
    Element *e = getBrowser()->getSelection();
    item->setText(0, e ? e->getXMLPath(element, true) : QString());
  }
}

// Add and Remove follow the same limits as the buttons. An array pattern row offers "Open" where
// another row offers "Browse"; without a current row neither these nor Remove appear.
void BasicElementsOfReferenceWidget::openMenu() {
  openRowMenu([this](QMenu &menu) {
    QAction *a = menuEntry(menu, "Add");
    a->setEnabled(getSize() < number->maximum());
    connect(a, &QAction::triggered, this, &BasicElementsOfReferenceWidget::addElement);
    QTreeWidgetItem *item = tree->currentItem();
    if (item && isArrayPattern(item))
      connect(menuEntry(menu, "Open"), &QAction::triggered, this, [this, item] { itemDoubleClicked(item, 0); });
    if (item && !isArrayPattern(item))
      connect(menuEntry(menu, "Browse"), &QAction::triggered, this, &BasicElementsOfReferenceWidget::showBrowser);
    if (item) {
      QAction *r = menuEntry(menu, "Remove");
      r->setEnabled(getSize() > number->minimum());
      connect(r, &QAction::triggered, this, &BasicElementsOfReferenceWidget::removeElement);
    }
    addArrayPatternEntries(&menu, [this] { convertToArrayPattern(); });
  });
}

// Carries the row's texts over under the attribute names that initializeUsingXML reads.
void BasicElementsOfReferenceWidget::convertToArrayPattern() {
  convertCurrent([this](DOMElement *entry, QTreeWidgetItem *row) {
    setXMLAttribute(entry, "ref", row->text(0));
    if (ratio)
      setXMLAttribute(entry, "ratio", row->text(1));
  });
}

DOMElement *BasicElementsOfReferenceWidget::initializeUsingXML(DOMElement *e) {
  // A repeated read replaces the rows instead of adding to them.
  tree->clear();
  DOMElement *first = readEntries(e, [this](DOMElement *c, QTreeWidgetItem *item) {
    item->setText(0, attribute(c, "ref"));
    if (ratio)
      item->setText(1, attribute(c, "ratio"));
  });
  applyButtonState();
  return first;
}

DOMElement *BasicElementsOfReferenceWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  writeEntries(parent, ref, [this](const QTreeWidgetItem *item, DOMElement *e) {
    setXMLAttribute(e, "ref", item->text(0));
    // An entry read without a ratio keeps none (an empty one is no number).
    if (ratio && !item->text(1).isEmpty())
      setXMLAttribute(e, "ratio", item->text(1));
  });
  return nullptr;
}

// There must be at least as many names as widgets, since names[i] is not checked. Two equal
// leading names are told apart by a prefix: "Frame" and "Frame" become "First Frame" and "Second
// Frame".
BasicConnectElementsWidget::BasicConnectElementsWidget(const std::vector<BasicElementOfReferenceWidget *> &widgets_,
                                                       const std::vector<QString> &names)
  : widgets(widgets_) {
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  const bool same = widgets.size() >= 2 && names.size() >= 2 && names[0] == names[1];
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    labels.push_back((same ? QString(i == 0 ? "First " : "Second ") : QString()) + names[i]);
    auto *row = new ExtWidget(labels.back(), widgets[i], false, false, Plexary::FQN(), false);
    layout->addWidget(row);
    connect(row, &Widget::widgetChanged, this, &Widget::widgetChanged);
  }
}

// A single widget uses "ref"; two use "ref1" and "ref2", counted from one while i counts from
// zero.
std::string BasicConnectElementsWidget::attributeOf(std::size_t i) const {
  return widgets.size() >= 2 ? "ref" + std::to_string(i + 1) : "ref";
}

// Only the first reference has a default. It is shown as a placeholder, and writeXMLFile leaves it
// out of the XML.
void BasicConnectElementsWidget::setDefaultReference(const QString &path) {
  defaultReference = path;
  if (!widgets.empty())
    widgets[0]->getLineEdit()->setPlaceholderText(path);
}

void BasicConnectElementsWidget::updateWidget() {
  for (auto *w : widgets)
    w->updateWidget();
}

// A missing attribute is a failure only while no default reference is set. Lines filled before the
// failure keep their new text: with "ref1" present and "ref2" missing, the first line is already
// changed when null is returned.
DOMElement *BasicConnectElementsWidget::initializeUsingXML(DOMElement *e) {
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    const std::string name = attributeOf(i);
    if (Plexary::wrapElement(e)->hasAttribute(name))
      widgets[i]->getLineEdit()->setText(attribute(e, name.c_str()));
    else if (defaultReference.isEmpty())
      return nullptr;
  }
  return e;
}

DOMElement *BasicConnectElementsWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  DOMElement *e = asElement(parent);
  if (!e)
    return nullptr;
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    QLineEdit *line = widgets[i]->getLineEdit();
    const QString v = line->text().isEmpty() ? line->placeholderText() : line->text();
    // An untouched first line yields its placeholder, which is the default, so no attribute is
    // written; typing the default path has the same effect. With no default set, the test skips an
    // empty first reference. The other references are written even when empty.
    if (i == 0 && v == defaultReference)
      continue;
    setXMLAttribute(e, attributeOf(i).c_str(), v);
  }
  return nullptr;
}

}
