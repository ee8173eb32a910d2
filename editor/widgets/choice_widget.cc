#include "editor/widgets/choice_widget.h"
#include <memory>
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QSignalBlocker>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

ChoiceWidget::ChoiceWidget(WidgetFactory *factory_, QBoxLayout::Direction direction, int mode_)
  : factory(factory_), mode(mode_) {
  layout = new QBoxLayout(direction);
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  comboBox = new CustomComboBox;
  comboBox->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(comboBox);
  {
    QSignalBlocker block(comboBox);
    fillComboBox();
    comboBox->setCurrentIndex(factory->getDefaultIndex());
  }
  defineWidget(factory->getDefaultIndex());
  connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ChoiceWidget::changeKind);
  connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ChoiceWidget::comboChanged);
}

void ChoiceWidget::fillComboBox() {
  for (int i = 0; i < factory->getSize(); ++i)
    comboBox->addItem(factory->getName(i));
}

int ChoiceWidget::getIndex() const { return comboBox->currentIndex(); }

void ChoiceWidget::defineWidget(int i) {
  if (widget) {
    layout->removeWidget(widget);
    delete widget;
    widget = nullptr;
  }
  widget = i >= 0 && i < factory->getSize() ? factory->createWidget(i) : nullptr;
  if (!widget)
    widget = new Widget; // no alternative of that index: a widget that reads and writes nothing
  if (layout->direction() == QBoxLayout::TopToBottom)
    widget->setContentsMargins(factory->getMargin(), 0, 0, 0);
  layout->addWidget(widget, getStretchHint());
  connect(widget, &Widget::widgetChanged, this, &Widget::widgetChanged);
  connect(widget, &Widget::widgetChanged, this, [this] { untouched = false; });
  untouched = true;
  emit widgetChanged();
}

namespace {
bool sameName(const DOMElement *a, const DOMElement *b) {
  return Plexary::wrapElement(a)->getTagName() == Plexary::wrapElement(b)->getTagName();
}

DOMElement *childNamedAs(DOMElement *parent, const DOMElement *like) {
  for (DOMElement *c = parent->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (sameName(c, like))
      return c;
  return nullptr;
}
}

DOMElement *ChoiceWidget::fieldsIn(DOMElement *holder) const {
  // Modes 0 to 2 write the kind's own element, mode 3 its fields into the element named after it.
  return mode == 3 ? holder : holder->getFirstElementChild();
}

void ChoiceWidget::changeKind(int i) {
  // A choice of value forms (modes 4 and 5) has no named fields; nor has an empty widget.
  if (mode > 3 || !widget) {
    defineWidget(i);
    return;
  }
  DOMElement *seen = seenFields();
  DOMElement *shown = fieldsSeen->createElement(Plexary::X() % "shown");
  seen->appendChild(shown);
  widget->writeXMLFile(shown);
  if (DOMElement *fields = fieldsIn(shown))
    for (DOMElement *f = fields->getFirstElementChild(); f; f = f->getNextElementSibling()) {
      if (DOMElement *older = childNamedAs(seen, f); older && older != shown)
        seen->removeChild(older)->release();
      seen->insertBefore(f->cloneNode(true), shown);
    }
  seen->removeChild(shown)->release();

  {
    // One widgetChanged for the change, once the new kind holds the values kept.
    QSignalBlocker block(this);
    defineWidget(i);
    keepFields(seen);
  }
  emit widgetChanged();
}

DOMElement *ChoiceWidget::seenFields() {
  if (!fieldsSeen) {
    fieldsSeen = scratchDocument();
    fieldsSeen->appendChild(fieldsSeen->createElement(Plexary::X() % "fields"));
  }
  return fieldsSeen->getDocumentElement();
}

void ChoiceWidget::keepFields(const DOMElement *from) {
  seenFields();
  DOMElement *fresh = fieldsSeen->createElement(Plexary::X() % "fresh");
  widget->writeXMLFile(fresh);
  bool kept = false;
  if (DOMElement *fields = fieldsIn(fresh))
    for (DOMElement *f = fields->getFirstElementChild(); f;) {
      DOMElement *next = f->getNextElementSibling();
      if (const DOMElement *last = childNamedAs(const_cast<DOMElement *>(from), f)) {
        fields->replaceChild(fieldsSeen->importNode(last, true), f)->release();
        kept = true;
      }
      f = next;
    }
  if (kept && fieldsIn(fresh)) {
    widget->initializeUsingXML(fieldsIn(fresh));
    untouched = false;
  }
  fresh->release();
}

void ChoiceWidget::takeKind(int i, const DOMElement *fields) {
  {
    QSignalBlocker block(comboBox);
    comboBox->setCurrentIndex(i);
  }
  {
    QSignalBlocker block(this);
    defineWidget(i);
    if (mode <= 3 && fields)
      keepFields(fields);
  }
  emit widgetChanged();
  emit comboChanged(i);
}

void ChoiceWidget::setWidgetFactory(WidgetFactory *f) {
  factory = f;
  QSignalBlocker block(comboBox);
  comboBox->clear();
  fillComboBox();
  comboBox->setCurrentIndex(factory->getDefaultIndex());
  defineWidget(factory->getDefaultIndex());
}

void ChoiceWidget::select(int i) {
  {
    QSignalBlocker block(this);
    defineWidget(i);
  }
  QSignalBlocker block(comboBox);
  comboBox->setCurrentIndex(i);
}

Widget *ChoiceWidget::prepare(int i) {
  if (!(i == getIndex() && untouched))
    select(i);
  untouched = false;
  return widget;
}

DOMElement *ChoiceWidget::initializeUsingXML(DOMElement *element) {
  // What is read is the user's from here on: the fields of kinds shown before are forgotten.
  fieldsSeen.reset();
  if (mode <= 1) {
    DOMElement *e = mode == 0 ? element->getFirstElementChild() : element;
    if (!e)
      return nullptr;
    const Plexary::FQN name = Plexary::wrapElement(e)->getTagName();
    int index = factory->getFallbackIndex();
    for (int i = 0; i < factory->getSize(); ++i)
      if (factory->getXMLName(i) == name) {
        index = i;
        break;
      }
    return prepare(index)->initializeUsingXML(e);
  }
  if (mode <= 3) {
    for (int i = 0; i < factory->getSize(); ++i)
      if (DOMElement *e = Plexary::wrapElement(element)->getFirstElementChildNamed(factory->getXMLName(i))) {
        return prepare(i)->initializeUsingXML(e);
      }
    return nullptr;
  }
  for (int i = 0; i < factory->getSize(); ++i) {
    if (prepare(i)->initializeUsingXML(element))
      return element;
  }
  return nullptr;
}

DOMElement *ChoiceWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  if (mode == 3) {
    DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(factory->getXMLName(getIndex()));
    widget->writeXMLFile(e, nullptr);
    parent->insertBefore(e, ref);
  } else
    widget->writeXMLFile(parent, ref);
  return nullptr;
}

QString ChoiceWidget::getXMLComment(DOMElement *element) {
  if (mode > 3)
    return QString();
  return firstComment(Plexary::wrapElement(element)->getFirstElementChildNamed(factory->getXMLName(getIndex())));
}

void ChoiceWidget::setXMLComment(const QString &comment, DOMNode *parent) {
  if (mode != 3 || parent->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  auto *p = static_cast<DOMElement *>(parent);
  if (DOMElement *e = Plexary::wrapElement(p)->getFirstElementChildNamed(factory->getXMLName(getIndex())))
    setFirstComment(e, comment);
}

namespace {
// Deletes the factory with the choice it is a child of.
class FactoryOwner : public QObject {
  public:
    FactoryOwner(WidgetFactory *factory_, QObject *parent) : QObject(parent), factory(factory_) {}

  private:
    std::unique_ptr<WidgetFactory> factory;
};
}

ChoiceWidget *ownedChoice(WidgetFactory *factory, int mode, QBoxLayout::Direction direction) {
  auto *choice = new ChoiceWidget(factory, direction, mode);
  new FactoryOwner(factory, choice);
  return choice;
}

}
