#include "editor/widgets/choice_widget.h"
#include <memory>
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/from_file_widget.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStringList>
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
}

DOMElement *ChoiceWidget::fieldsIn(DOMElement *holder) const {
  // Modes 0 to 2 write the kind's own element, mode 3 its fields into the element named after it.
  return mode == 3 ? holder : holder->getFirstElementChild();
}

void ChoiceWidget::changeKind(int i) {
  // A choice of value forms (modes 4 and 5) has no named fields but one value; an empty
  // widget has neither.
  if (mode > 3 || !widget) {
    auto *before = widget ? dynamic_cast<VariableWidget *>(widget) : nullptr;
    const QString value = before ? before->getValue() : QString();
    {
      QSignalBlocker block(this);
      defineWidget(i);
      // The new form is made of its factory's size; the dialog's size is the one it must hold.
      if (sizeGiven[0] >= 0)
        widget->resize_(sizeGiven[0], sizeGiven[1]);
    }
    if (before) {
      // A dialog that sizes the value on a change (a body's initial state, by its degrees of
      // freedom) sizes the new form before it takes the value.
      emit widgetChanged();
      QSignalBlocker block(this);
      carryValue(value);
    }
    emit widgetChanged();
    return;
  }
  DOMElement *seen = seenFields();
  DOMElement *shown = fieldsSeen->createElement(Plexary::X() % "shown");
  seen->appendChild(shown);
  widget->writeXMLFile(shown);
  if (DOMElement *fields = fieldsIn(shown))
    for (DOMElement *f = fields->getFirstElementChild(); f; f = f->getNextElementSibling()) {
      // The newest value of a name first; an older equal one goes, other older ones stay for
      // a kind that knows them and not the newest.
      for (DOMElement *older = seen->getFirstElementChild(); older && older != shown;) {
        DOMElement *next = older->getNextElementSibling();
        if (sameName(older, f) && older->isEqualNode(f))
          seen->removeChild(older)->release();
        older = next;
      }
      seen->insertBefore(f->cloneNode(true), seen->getFirstElementChild());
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

namespace {
// The widgets below `w` (itself included) that hold a value no class of their kind knows: a
// field read from a value of another kind falls back to one of them.
int unknownWidgetsIn(Widget *w) {
  int n = w->getType().startsWith("Unknown ") ? 1 : 0;
  for (const Widget *c : w->findChildren<Widget *>())
    if (c->getType().startsWith("Unknown "))
      ++n;
  return n;
}
}

namespace {
// The label of the row below `w` that reads the field `f`, as the dialog shows it; the field's
// element name where no row names it.
QString rowLabelOf(Widget *w, const DOMElement *f) {
  const Plexary::FQN name = Plexary::wrapElement(f)->getTagName();
  for (const ExtWidget *row : w->findChildren<ExtWidget *>())
    if (row->getXMLName() == name && !row->getLabel().isEmpty())
      return row->getLabel();
  return QString::fromStdString(Plexary::X() % f->getLocalName());
}
}

void ChoiceWidget::keepFields(const DOMElement *from) {
  seenFields();
  DOMElement *fresh = fieldsSeen->createElement(Plexary::X() % "fresh");
  widget->writeXMLFile(fresh);
  QStringList reset;
  if (DOMElement *fields = fieldsIn(fresh)) {
    // Each field of a name seen before is tried on the new kind with the values seen there,
    // newest first: the first one the new kind's widget knows stays, and the field keeps the
    // new kind's default where it knows none (values of another kind, which the new kind
    // would show as unknown XML).
    int unknown = unknownWidgetsIn(widget);
    bool tried = false;
    for (DOMElement *f = fields->getFirstElementChild(); f;) {
      DOMElement *next = f->getNextElementSibling();
      bool named = false, kept = false;
      for (const DOMElement *last = from->getFirstElementChild(); last && !kept; last = last->getNextElementSibling()) {
        if (!sameName(last, f))
          continue;
        named = tried = true;
        auto *candidate = static_cast<DOMElement *>(fieldsSeen->importNode(last, true));
        fields->replaceChild(candidate, f);
        widget->initializeUsingXML(fields);
        if (const int now = unknownWidgetsIn(widget); now > unknown)
          fields->replaceChild(f, candidate)->release();
        else {
          f->release();
          unknown = now;
          kept = true;
        }
      }
      if (named && !kept)
        reset << rowLabelOf(widget, f);
      f = next;
    }
    if (tried) {
      widget->initializeUsingXML(fields);
      untouched = false;
    }
  }
  fresh->release();
  showReset(reset);
}

void ChoiceWidget::resize_(int m, int n) {
  sizeGiven[0] = m;
  sizeGiven[1] = n;
  widget->resize_(m, n);
}

namespace {
QString withoutBlanks(QString text) { return text.remove(QRegularExpression("\\s")); }

// A number, written as a vector of one entry reads it ("[1]" for "1"); any other text as it is.
QString asOneEntry(const QString &value) {
  static const QRegularExpression number(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$)");
  return number.match(value).hasMatch() ? "[" + value.trimmed() + "]" : value;
}
}

void ChoiceWidget::carryValue(const QString &value) {
  auto *now = dynamic_cast<VariableWidget *>(widget);
  if (!now)
    return;
  auto *form = dynamic_cast<PhysicalVariableWidget *>(now);
  Widget *inner = form ? form->getWidget() : now;
  // A file's name is no value of another form, nor is another form's value a file's name.
  if (dynamic_cast<FromFileWidget *>(inner) || value.isEmpty()) {
    showNote({});
    return;
  }
  const QString fallback = now->getValue();
  if (dynamic_cast<ExpressionWidget *>(inner)) {
    // An editor holds any text (its size is what it evaluates to, not asked here).
    now->setValue(value);
  } else {
    const int rows = now->rows(), cols = now->cols();
    // Text of several lines only an editor holds (the other forms read one line).
    const bool oneLine = !value.trimmed().contains('\n');
    const QString held = dynamic_cast<BasicVecWidget *>(inner) && rows == 1 ? asOneEntry(value) : value;
    if (oneLine)
      now->setValue(held);
    if (!oneLine || now->rows() != rows || now->cols() != cols ||
        withoutBlanks(now->getValue()) != withoutBlanks(held)) {
      now->setValue(fallback);
      showNote("The value shown before, " + value + ", is not one the form " + comboBox->currentText() +
               " can hold: it shows its default.");
      return;
    }
  }
  untouched = false;
  showNote({});
}

void ChoiceWidget::showReset(const QStringList &fields) {
  showNote(fields.isEmpty() ? QString()
                            : (fields.size() == 1 ? "Reset to the default of " : "Reset to the defaults of ") +
                                comboBox->currentText() + " (the value shown before is of another kind): " +
                                fields.join(", "));
}

void ChoiceWidget::showNote(const QString &text) {
  if (text.isEmpty()) {
    if (resetNote)
      resetNote->hide();
    return;
  }
  if (!resetNote) {
    resetNote = new QLabel;
    resetNote->setObjectName("resetNote");
    resetNote->setWordWrap(true);
    resetNote->setTextFormat(Qt::PlainText);
    layout->insertWidget(1, resetNote);
  }
  resetNote->setText(text);
  resetNote->show();
}

QString ChoiceWidget::getResetNote() const { return resetNote && !resetNote->isHidden() ? resetNote->text() : QString(); }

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
  showReset({});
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
