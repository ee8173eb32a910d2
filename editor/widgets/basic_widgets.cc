/*
 * Implements form fields that each wrap one Qt control and exchange its value with an XML element.
 * Loading goes through initializeUsingXML, which returns null and leaves the control alone when
 * the element holds nothing usable; writing appends the current value to the parent node. The
 * text, choice and number fields block their control's signals while loading, so that filling a
 * form does not count as a user's change. The comment field works on the element's first comment
 * instead of its text and connects no change signal.
 */
#include "editor/widgets/basic_widgets.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/xml_characters.h"
#include "editor/widgets/xml_text.h"
#include <limits>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextEdit>
#include <QValidator>
#include <QWheelEvent>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// A character an XML file cannot hold (a control character pasted from another program) never
// enters the field, typed or pasted: it is dropped, and the status bar says which it was.
class XmlCharacterValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Repairs the input instead of rejecting it, so the result is Acceptable in both cases and the
    // rest of a pasted text survives.
    State validate(QString &input, int &pos) const override {
      QString dropped;
      const QString kept = withoutNonXmlCharacters(input, &dropped);
      if (dropped.isEmpty())
        return Acceptable;
      // The cursor moves back by the number of characters dropped before it, counted on the old
      // input, so this must precede the assignment. With one bad character in third place and the
      // cursor at 3, it ends at 2.
      pos = withoutNonXmlCharacters(input.left(pos)).size();
      input = kept;
      if (QStatusBar *bar = mw ? mw->getStatusBar() : nullptr)
        bar->showMessage("Dropped " + dropped + ": an XML file cannot hold that character.");
      return Acceptable;
    }
};

// Setting the layout on `w` makes it the parent of the control, which is then deleted with the
// widget. The zero margins let the control fill the widget.
template<class Control> Control *placeIn(QWidget *w, Control *c) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  w->setLayout(layout);
  layout->addWidget(c);
  return c;
}
}

// StrongFocus takes focus by Tab and click but not by the wheel. Together with wheelEvent this
// keeps scrolling a form from changing a field the pointer merely passes over; the ignored event
// goes on to the parent widget.
CustomComboBox::CustomComboBox(QWidget *parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

void CustomComboBox::wheelEvent(QWheelEvent *e) {
  if (hasFocus())
    QComboBox::wheelEvent(e);
  else
    e->ignore();
}

CustomSpinBox::CustomSpinBox(QWidget *parent) : QSpinBox(parent) { setFocusPolicy(Qt::StrongFocus); }

void CustomSpinBox::wheelEvent(QWheelEvent *e) {
  if (hasFocus())
    QAbstractSpinBox::wheelEvent(e);
  else
    e->ignore();
}

// Accepts an optional sign and then ASCII digits only: empty text, a lone sign, spaces and
// fractions give nullopt.
std::optional<int> parseInt32(const QString &text) {
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  if (i == text.size())
    return std::nullopt;
  // Accumulated as a negative number, whose range holds the magnitude of INT_MIN.
  long long v = 0;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c < '0' || c > '9')
      return std::nullopt;
    v = v * 10 + (c.unicode() - '0');
    // Checked after each digit, so `v` cannot overflow however long the text is. The limit is
    // 2147483648, one above the int maximum, to let "-2147483648" through; without the minus sign
    // the test after the loop rejects that number.
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
      return std::nullopt;
  }
  if (negative)
    v = -v;
  if (v > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(v);
}

DOMElement *BasicTextWidget::initializeUsingXML(DOMElement *element) {
  QString t;
  if (!elementText(element, t))
    return nullptr;
  setText(t);
  return element;
}

DOMElement *BasicTextWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  appendText(parent, getText());
  return nullptr;
}

TextWidget::TextWidget(const QString &text_, bool readOnly) {
  text = placeIn(this, new QLineEdit);
  // The validator is a child of the line edit and is deleted with it.
  text->setValidator(new XmlCharacterValidator(text));
  text->setText(text_);
  text->setReadOnly(readOnly);
  // textEdited fires for the user's edits only, so setText called from code reports no change,
  // unlike the signals used by the choice and editor fields.
  connect(text, &QLineEdit::textEdited, this, &Widget::widgetChanged);
}

DOMElement *TextWidget::initializeUsingXML(DOMElement *element) {
  QSignalBlocker block(text);
  return BasicTextWidget::initializeUsingXML(element);
}

QString TextWidget::getText() const { return text->text(); }
void TextWidget::setText(const QString &t) { text->setText(t); }

void TextWidget::setReadOnly(bool readOnly) { text->setReadOnly(readOnly); }

bool TextWidget::isReadOnly() const { return text->isReadOnly(); }

TextChoiceWidget::TextChoiceWidget(const std::vector<QString> &list, int index, bool editable) {
  text = placeIn(this, new CustomComboBox);
  text->setEditable(editable);
  for (const auto &t : list)
    text->addItem(t);
  text->setCurrentIndex(index);
  // Connected after the list and index are set, so construction reports no change.
  connect(text, &QComboBox::currentTextChanged, this, &Widget::widgetChanged);
}

DOMElement *TextChoiceWidget::initializeUsingXML(DOMElement *element) {
  QSignalBlocker block(text);
  return BasicTextWidget::initializeUsingXML(element);
}

QString TextChoiceWidget::getText() const { return text->currentText(); }

// An editable box takes any text. A fixed list can only select an entry of exactly that spelling
// and case; for any other text findText gives -1, which leaves nothing selected.
void TextChoiceWidget::setText(const QString &t) {
  if (text->isEditable())
    text->setEditText(t);
  else
    text->setCurrentIndex(text->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TextChoiceWidget::setStringList(const std::vector<QString> &list) {
  // Read before clear, which would lose it. The old choice is then restored: with "b" current and
  // the new list "a", "b", a fixed list selects index 1; had "b" been gone, it would fall back to
  // index 0. An editable box keeps its text even when the list lacks it.
  const QString current = text->currentText();
  text->clear();
  for (const auto &t : list)
    text->addItem(t);
  if (current.isEmpty())
    text->setCurrentIndex(0);
  else if (text->isEditable())
    text->setEditText(current);
  else {
    int i = text->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    text->setCurrentIndex(i < 0 ? 0 : i);
  }
}

void TextChoiceWidget::setCurrentIndex(int i) { text->setCurrentIndex(i); }
int TextChoiceWidget::getCurrentIndex() const { return text->currentIndex(); }

TextEditorWidget::TextEditorWidget(const QString &text_, bool readOnly) {
  text = placeIn(this, new QTextEdit);
  text->setPlainText(text_);
  text->setReadOnly(readOnly);
  text->setMinimumSize(300, 200);
  connect(text, &QTextEdit::textChanged, this, &Widget::widgetChanged);
}

DOMElement *TextEditorWidget::initializeUsingXML(DOMElement *element) {
  // textChanged also fires for setPlainText, so without the blocker loading would report a change.
  // It is lifted on every return.
  QSignalBlocker block(text);
  return BasicTextWidget::initializeUsingXML(element);
}

QString TextEditorWidget::getText() const { return text->toPlainText(); }
void TextEditorWidget::setText(const QString &t) { text->setPlainText(t); }

SpinBoxWidget::SpinBoxWidget(int v, int min, int max) {
  value = placeIn(this, new CustomSpinBox);
  // The range comes first because a spin box clamps values to the range in force, which starts as
  // 0 to 99.
  value->setRange(min, max);
  value->setValue(v);
  connect(value, QOverload<int>::of(&QSpinBox::valueChanged), this, &SpinBoxWidget::valueChanged);
}

DOMElement *SpinBoxWidget::initializeUsingXML(DOMElement *element) {
  QString t;
  if (!elementText(element, t))
    return nullptr;
  std::optional<int> v = parseInt32(t);
  if (!v)
    return nullptr;
  QSignalBlocker block(value);
  // The range bounds what the user dials; a value the file holds is kept as it is.
  if (*v > value->maximum())
    value->setMaximum(*v);
  // Both limits are widened before setValue, which would otherwise clamp: with a range of 0 to
  // 100, a file value of 250 raises the maximum to 250. The wider range then stays in force.
  if (*v < value->minimum())
    value->setMinimum(*v);
  setValue(*v);
  return element;
}

DOMElement *SpinBoxWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  appendText(parent, QString::number(getValue()));
  return nullptr;
}

CommentWidget::CommentWidget() { comment = placeIn(this, new QPlainTextEdit); }

DOMElement *CommentWidget::initializeUsingXML(DOMElement *element) {
  if (!Plexary::wrapElement(element)->getFirstCommentChild())
    return nullptr;
  setComment(firstComment(element));
  return element;
}

DOMElement *CommentWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  const QString text = getComment();
  // An empty comment writes nothing. The node type is tested because the static_cast is valid for
  // elements only.
  if (!text.isEmpty() && parent->getNodeType() == DOMNode::ELEMENT_NODE)
    setFirstComment(static_cast<DOMElement *>(parent), text);
  return nullptr;
}

QString CommentWidget::getComment() const { return comment->toPlainText(); }
void CommentWidget::setComment(const QString &c) { comment->setPlainText(c); }

}
