#include "editor/widgets/values/rotation_widgets.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/xml_text.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

using namespace xercesc;

namespace JorvakGUI {

void selectUnit(CustomComboBox *box, const QString &unit) {
  int i = box->findText(unit, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i < 0) {
    box->addItem(unit);
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

namespace {

CustomComboBox *angleUnitBox() {
  auto *box = new CustomComboBox;
  box->setFocusPolicy(Qt::StrongFocus);
  box->addItems(angleUnits());
  box->setCurrentIndex(1);
  return box;
}

QLineEdit *angleField() {
  auto *e = new QLineEdit;
  e->setPlaceholderText("0");
  return e;
}

QString orZero(const QString &s) { return s.isEmpty() ? "0" : s; }

// Angles read without a unit are radians: the box shows "rad" and, while it still does,
// nothing is written (the box of a new rotation starts at degrees).
constexpr const char *readWithoutUnit = "jorvakReadWithoutUnit";

void readUnit(DOMElement *e, CustomComboBox *box) {
  const bool without = !Plexary::wrapElement(e)->hasAttribute("unit");
  selectUnit(box, without ? QString("rad") : attribute(e, "unit"));
  box->setProperty(readWithoutUnit, without);
}

void writeUnit(DOMElement *e, CustomComboBox *box) {
  if (box->property(readWithoutUnit).toBool() && box->currentText() == "rad")
    return;
  if (!box->currentText().isEmpty())
    setXMLAttribute(e, "unit", box->currentText());
}

QHBoxLayout *rotationLayout(QWidget *w, QGridLayout *fields, CustomComboBox *unit) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  w->setLayout(layout);
  layout->addLayout(fields);
  layout->addWidget(unit);
  return layout;
}

}

AboutAxisWidget::AboutAxisWidget(const char *elementName_) : elementName(elementName_) {
  angle = angleField();
  unit = angleUnitBox();
  auto *fields = new QGridLayout;
  fields->addWidget(angle, 0, 0);
  rotationLayout(this, fields, unit);
}

QString AboutAxisWidget::getValue() const { return orZero(angle->text()); }
void AboutAxisWidget::setValue(const QString &str) { angle->setText(str); }
bool AboutAxisWidget::validate(const QStringMatrix &A) const { return A.size() == 1 && A[0].size() == 1; }
QStringMatrix AboutAxisWidget::getEvalMat() const { return {{evaluateToText(getValue())}}; }

DOMElement *AboutAxisWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  if (!e || Plexary::wrapElement(e)->getTagName() != PLEXARY % elementName || hasElementChild(e))
    return nullptr;
  QString text;
  if (!elementText(e, text))
    return nullptr;
  setValue(text);
  readUnit(e, unit);
  return e;
}

DOMElement *AboutAxisWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(PLEXARY % elementName);
  appendText(e, getValue());
  writeUnit(e, unit);
  parent->appendChild(e);
  return nullptr;
}

CardanWidget::CardanWidget() {
  auto *fields = new QGridLayout;
  for (int i = 0; i < 3; ++i) {
    angles.push_back(angleField());
    fields->addWidget(angles[i], i, 0);
  }
  unit = angleUnitBox();
  rotationLayout(this, fields, unit);
}

std::vector<QString> CardanWidget::getAngles() const {
  return {orZero(angles[0]->text()), orZero(angles[1]->text()), orZero(angles[2]->text())};
}

void CardanWidget::setAngles(const std::vector<QString> &a) {
  for (std::size_t i = 0; i < 3 && i < a.size(); ++i)
    angles[i]->setText(a[i]);
}

void CardanWidget::setValue(const QString &str) { setAngles(strToVec(str)); }

void CardanWidget::setReadOnly(bool flag) {
  for (QLineEdit *a : angles)
    a->setReadOnly(flag);
}

bool CardanWidget::validate(const QStringMatrix &A) const { return A.size() == 3 && A[0].size() == 1; }

QStringMatrix CardanWidget::getEvalMat() const {
  QStringMatrix A;
  for (const QString &a : getAngles())
    A.push_back({evaluateToText(a)});
  return A;
}

DOMElement *CardanWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  if (!e || Plexary::wrapElement(e)->getTagName() != PLEXARY % "cardan")
    return nullptr;
  DOMElement *angle = Plexary::wrapElement(e)->getFirstElementChildNamed(PLEXARY % "alpha");
  std::vector<QString> texts;
  for (int i = 0; i < 3; ++i, angle = angle->getNextElementSibling()) {
    QString text;
    if (!angle || hasElementChild(angle) || !elementText(angle, text))
      return nullptr;
    texts.push_back(text);
    if (i == 2)
      break;
  }
  setAngles(texts);
  readUnit(e, unit);
  return e;
}

DOMElement *CardanWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  auto doc = Plexary::wrapDocument(parent->getOwnerDocument());
  DOMElement *e = doc->createElement(PLEXARY % "cardan");
  const std::vector<QString> a = getAngles();
  const char *names[] = {"alpha", "beta", "gamma"};
  for (int i = 0; i < 3; ++i) {
    DOMElement *angle = doc->createElement(PLEXARY % names[i]);
    appendText(angle, a[i]);
    e->appendChild(angle);
  }
  writeUnit(e, unit);
  parent->appendChild(e);
  return nullptr;
}

}
