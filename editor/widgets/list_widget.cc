/*
 * Builds two composite widgets: one forwards every call to a fixed set of children, the other
 * edits a variable number of like entries. The list keeps three views of its count in step: the
 * rows of the list view, the stack's pages plus the pending entries, and the spin box. A new spin
 * box value reaches currentIndexChanged, which adds or removes at the end. Selecting a row reaches
 * changeCurrent, which makes the outstanding pages and shows the chosen one. Reading XML blocks
 * the signals of both controls and brings them in line by hand.
 */
#include "editor/widgets/list_widget.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

ContainerWidget::ContainerWidget() {
  layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
}

// The layout makes the widget a child of this one, so the vector only refers to it. The order of
// the calls is the order on screen and also the order of reading and writing.
void ContainerWidget::addWidget(Widget *widget) {
  layout->addWidget(widget, 0);
  widgets.push_back(widget);
  connect(widget, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

void ContainerWidget::updateWidget() {
  for (int i = 0; i < getNumberOfWidgets(); ++i)
    getWidgetVirtual(i)->updateWidget();
}

void ContainerWidget::resize_(int m, int n) {
  for (auto *w : widgets)
    w->resize_(m, n);
}

DOMElement *ContainerWidget::initializeUsingXML(DOMElement *element) {
  // The call stands to the left of the "or" on purpose: with any first, short-circuiting would
  // skip the remaining widgets after the first success.
  bool any = false;
  for (auto *w : widgets)
    any = w->initializeUsingXML(element) != nullptr || any;
  return any ? element : nullptr;
}

DOMElement *ContainerWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  for (auto *w : widgets)
    w->writeXMLFile(parent, ref);
  return nullptr;
}

ListWidget::ListWidget(WidgetFactory *factory_, const QString &name_, int m, int mode_, bool fixedSize, int minSize,
                       int maxSize)
  : factory(factory_), name(name_), mode(mode_) {
  auto *grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  setLayout(grid);
  list = new QListWidget;
  list->setMinimumSize(200, 200);
  grid->addWidget(list, 0, 0, 2, 1);
  stack = new QStackedWidget;
  grid->addWidget(stack, 2, 0, 1, 3);
  spinBox = new CustomSpinBox;
  spinBox->setFocusPolicy(Qt::StrongFocus);
  spinBox->setDisabled(fixedSize);
  spinBox->setRange(minSize, maxSize);
  spinBox->setValue(m);
  grid->addWidget(spinBox, 0, 1);
  grid->setColumnStretch(0, 10);
  // This runs before the connections below, so selecting the first row does not reach
  // changeCurrent and the initial entries stay pending.
  currentIndexChanged(m);
  connect(list, &QListWidget::currentRowChanged, this, &ListWidget::changeCurrent);
  connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ListWidget::currentIndexChanged);
}

ListWidget::~ListWidget() = default;

// Equals list->count() between operations: 3 made pages and 2 pending entries belong to 5 listed
// rows.
int ListWidget::getSize() const { return stack->count() + pending; }
int ListWidget::getNumberOfMadeEntries() const { return stack->count(); }
void ListWidget::setSize(int m) { spinBox->setValue(m); }
void ListWidget::setRange(int min, int max) { spinBox->setRange(min, max); }

Widget *ListWidget::getWidgetVirtual(int i) const {
  // Whoever asks for an entry gets it made: made or pending, an entry is the same to its user.
  if (i >= stack->count())
    const_cast<ListWidget *>(this)->makeEntries();
  return static_cast<Widget *>(stack->widget(i));
}

// Numbering goes on from the rows present: with 2 rows, n = 3 appends numbers 3 to 5.
void ListWidget::addElements(int n, bool emitSignals) {
  const int c = list->count();
  for (int k = 1; k <= n; ++k)
    list->addItem(name + " " + QString::number(c + k));
  // Must precede the selection of row 0 below, because changeCurrent ignores a row that is not
  // below getSize().
  pending += std::max(n, 0);
  // A list on screen shows its new entries at once.
  if (isVisible())
    makeEntries();
  if (c == 0 && n > 0)
    list->setCurrentRow(0);
  if (emitSignals)
    emit widgetChanged();
}

// The first page keeps its size policy, as the stack shows it at once. Later pages are set to
// Ignored so that hidden ones do not enlarge the stack; changeCurrent moves the Expanding policy
// along with the selection.
void ListWidget::makeEntries() {
  for (; pending > 0; --pending) {
    const int c = stack->count();
    Widget *w = factory->createWidget(0);
    stack->addWidget(w);
    if (c > 0)
      w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(w, &Widget::widgetChanged, this, &Widget::widgetChanged);
  }
}

// Works from the end, where the pending entries are: with 3 made and 2 pending, removing 3 drops
// both pending ones and deletes the third page. An n above the count just empties the list.
void ListWidget::removeElements(int n) {
  for (int k = 0; k < n && list->count() > 0; ++k) {
    if (pending > 0)
      --pending;
    else {
      // removeWidget only takes the page out of the stack without deleting it, hence the explicit
      // delete.
      QWidget *w = stack->widget(stack->count() - 1);
      stack->removeWidget(w);
      delete w;
    }
    delete list->takeItem(list->count() - 1);
  }
  emit widgetChanged();
}

// Does nothing when v is already the count, so setting the spin box to the present size is
// harmless.
void ListWidget::currentIndexChanged(int v) {
  const int c = list->count();
  if (v > c)
    addElements(v - c, true);
  else if (v < c)
    removeElements(c - v);
}

void ListWidget::changeCurrent(int row) {
  if (row < 0 || row >= getSize())
    return;
  // The page must exist before it can become current; a row may still be pending when it is
  // selected.
  makeEntries();
  if (stack->currentWidget())
    stack->currentWidget()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  stack->setCurrentIndex(row);
  stack->currentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // A hidden list is sized by its layout when it shows; sizing it now would only polish it early.
  if (isVisible())
    adjustSize();
}

bool ListWidget::event(QEvent *e) {
  // The entries are made before the list is first laid out, so that a list on a page being
  // shown counts them in its size; a list in a hidden place (an undefined row, another entry)
  // waits until it shows itself.
  if ((e->type() == QEvent::Polish && isVisibleTo(window())) || e->type() == QEvent::Show)
    makeEntries();
  return Widget::event(e);
}

void ListWidget::resize_(int m, int n) {
  for (int i = 0; i < getSize(); ++i)
    getWidgetVirtual(i)->resize_(m, n);
}

DOMElement *ListWidget::initializeUsingXML(DOMElement *element) {
  {
    QSignalBlocker block(this);
    removeElements(getSize());
  }
  // With both controls blocked, neither the row selection nor setValue below calls back into this
  // list while it is being filled.
  QSignalBlocker blockList(list), blockSpin(spinBox);
  // Adds one entry and makes it at once by asking for it. Only mode 3 uses the returned element.
  auto read = [this](DOMElement *e) {
    addElements(1, false);
    return getWidgetVirtual(getSize() - 1)->initializeUsingXML(e);
  };
  const Plexary::FQN entry = factory->getXMLName(0);
  if (mode == 0)
    for (DOMElement *e = element->getFirstElementChild(); e; e = e->getNextElementSibling())
      read(e);
  else if (mode == 1)
    for (DOMElement *e = element; e; e = e->getNextElementSibling())
      read(e);
  else if (mode == 2) {
    // Stops at the first sibling of another name: of the children A A B A, with entry name A, two
    // are read.
    for (DOMElement *e = Plexary::wrapElement(element)->getFirstElementChildNamed(entry);
         e && Plexary::wrapElement(e)->getTagName() == entry; e = e->getNextElementSibling())
      read(e);
  } else {
    // An entry may take up several siblings. It has to return an element beyond those it read, or
    // null; returning its own element would repeat the loop endlessly.
    DOMElement *e = Plexary::wrapElement(element)->getFirstElementChildNamed(entry);
    while (e && Plexary::wrapElement(e)->getTagName() == entry)
      e = read(e);
  }
  // The count must show what was read: a stored list longer than the range keeps all entries.
  if (getSize() > spinBox->maximum())
    spinBox->setMaximum(getSize());
  spinBox->setValue(getSize());
  // The blocked list view does not report the new row, so changeCurrent is called directly.
  if (getSize() > 0)
    list->setCurrentRow(0), changeCurrent(0);
  return element;
}

DOMElement *ListWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  // Asking for each entry makes the pending ones too, so entries never shown are written as well.
  // Inserting each before the same ref keeps their order; a null ref appends.
  for (int i = 0; i < getSize(); ++i) {
    if (mode == 2) {
      DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(factory->getXMLName(0));
      getWidgetVirtual(i)->writeXMLFile(e, nullptr);
      parent->insertBefore(e, ref);
    } else
      getWidgetVirtual(i)->writeXMLFile(parent, ref);
  }
  return nullptr;
}

DOMElement *ListWidget::commentElement(DOMElement *e) const {
  if (mode == 0 || mode == 1 || mode == 3)
    return e->getFirstElementChild();
  return Plexary::wrapElement(e)->getFirstElementChildNamed(factory->getXMLName(0));
}

QString ListWidget::getXMLComment(DOMElement *element) { return firstComment(commentElement(element)); }

void ListWidget::setXMLComment(const QString &comment, DOMNode *parent) {
  if (parent->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  // Without an entry element there is nowhere to put the comment, and it is dropped.
  if (DOMElement *e = commentElement(static_cast<DOMElement *>(parent)))
    setFirstComment(e, comment);
}

}
