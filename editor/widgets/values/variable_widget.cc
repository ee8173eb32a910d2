#include "editor/widgets/values/variable_widget.h"
#include <functional>
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include "editor/trees/conversions.h"
#include "editor/widgets/values/highlighters.h"
#include "editor/widgets/xml_text.h"
#include "preprocessor/eval.h"
#include <iostream>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

QBoxLayout *zeroMarginLayout(QWidget *w, QBoxLayout *layout) {
  layout->setContentsMargins(0, 0, 0, 0);
  w->setLayout(layout);
  return layout;
}

void insertText(DOMNode *parent, DOMNode *ref, const QString &text) {
  Plexary::X x;
  parent->insertBefore(parent->getOwnerDocument()->createTextNode(x % text.toStdString()), ref);
}

// One line of text: trimmed by the global locale's white space, no line feed within.
bool readLine(const DOMElement *element, QString &line) {
  if (hasElementChild(element))
    return false;
  QString text;
  if (!elementText(element, text))
    return false;
  std::string s = text.toStdString();
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b]))
    ++b;
  while (e > b && blank(s[e - 1]))
    --e;
  s = s.substr(b, e - b);
  if (s.find('\n') != std::string::npos)
    return false;
  line = QString::fromStdString(s);
  return true;
}

// Sets the one line of the element as the widget's value.
DOMElement *readLineValue(VariableWidget *w, DOMElement *element) {
  QString line;
  if (!readLine(element, line))
    return nullptr;
  w->setValue(line);
  return element;
}

QStringMatrix single(const QString &s) { return {{s}}; }
bool isSingle(const QStringMatrix &A) { return A.size() == 1 && A[0].size() == 1; }

const DOMElement *projectElement() {
  Project *p = mw ? mw->getProject() : nullptr;
  return p ? p->getXMLElement() : nullptr;
}

}

QString evaluateToText(const QString &text, bool fullEval) {
  const std::shared_ptr<Plexary::Eval> eval = mw->getEvaluator();
  const std::string code = text.toStdString();
  const DOMElement *project = projectElement();
  std::string result;
  // Model code may not end: it runs as the window's evaluations do, where Stop ends it.
  mw->evaluateForWidget([&] {
    Plexary::Value v = eval->stringToValue(code, project, fullEval);
    result = eval->cast<Plexary::CodeString>(v);
  });
  return QString::fromStdString(result);
}

QString trueLiteral() { return mw->getEvaluator()->getName() == "python" ? "True" : "true"; }
QString falseLiteral() { return mw->getEvaluator()->getName() == "python" ? "False" : "false"; }

bool hasElementChild(const DOMElement *e) { return e->getFirstElementChild() != nullptr; }

QStringMatrix VariableWidget::getEvalMat() const {
  const QString value = getValue();
  if (value.isEmpty())
    return {};
  QString text = evaluateToText(value);
  if (getVarType() == 0)
    return strToMat(removeWhiteSpace(text));
  return single(text);
}

// ---- string

StringWidget::StringWidget(const QString &v, const QString &placeholder) {
  value = new QLineEdit;
  value->setPlaceholderText(placeholder);
  value->setText(v);
  zeroMarginLayout(this, new QVBoxLayout)->addWidget(value);
}

void StringWidget::setReadOnly(bool flag) { value->setReadOnly(flag); }
QString StringWidget::getValue() const { return value->text().isEmpty() ? value->placeholderText() : value->text(); }
void StringWidget::setValue(const QString &str) { value->setText(str); }
bool StringWidget::validate(const QStringMatrix &A) const { return isSingle(A); }
QStringMatrix StringWidget::getEvalMat() const { return single(evaluateToText(getValue())); }

DOMElement *StringWidget::initializeUsingXML(DOMElement *element) { return readLineValue(this, element); }

DOMElement *StringWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  insertText(parent, ref, getValue());
  return nullptr;
}

// ---- scalar

ScalarWidget::ScalarWidget(const QString &v, const QString &defaultValue_) : defaultValue(defaultValue_) {
  box = new QLineEdit;
  box->setPlaceholderText(defaultValue);
  box->setText(v);
  zeroMarginLayout(this, new QVBoxLayout)->addWidget(box);
}

void ScalarWidget::setReadOnly(bool flag) { box->setReadOnly(flag); }
QString ScalarWidget::getValue() const { return box->text().isEmpty() ? defaultValue : box->text(); }
void ScalarWidget::setValue(const QString &str) { box->setText(str); }

void ScalarWidget::setDefaultValue(const QString &str) {
  defaultValue = str;
  box->setPlaceholderText(str);
}

bool ScalarWidget::validate(const QStringMatrix &A) const { return isSingle(A); }
QStringMatrix ScalarWidget::getEvalMat() const { return single(evaluateToText(getValue())); }

DOMElement *ScalarWidget::initializeUsingXML(DOMElement *element) { return readLineValue(this, element); }

DOMElement *ScalarWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  insertText(parent, ref, getValue());
  return nullptr;
}

// ---- boolean

BoolWidget::BoolWidget(const QString &v) {
  box = new QCheckBox;
  setValue(v);
  zeroMarginLayout(this, new QHBoxLayout)->addWidget(box);
  connect(box, &QCheckBox::clicked, this, &Widget::widgetChanged);
}

QString BoolWidget::getValue() const { return box->isChecked() ? trueLiteral() : falseLiteral(); }
void BoolWidget::setValue(const QString &str) { box->setChecked(str != "0" && str != falseLiteral()); }
bool BoolWidget::validate(const QStringMatrix &A) const { return isSingle(A); }
QStringMatrix BoolWidget::getEvalMat() const { return single(evaluateToText(getValue())); }

DOMElement *BoolWidget::initializeUsingXML(DOMElement *element) {
  QString text;
  if (hasElementChild(element) || !elementText(element, text))
    return nullptr;
  if (text != "0" && text != "1" && text != trueLiteral() && text != falseLiteral())
    return nullptr;
  setValue(text);
  readText = text;
  return element;
}

DOMElement *BoolWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  const bool unchanged = !readText.isEmpty() && (readText != "0" && readText != falseLiteral()) == box->isChecked();
  insertText(parent, ref, unchanged ? readText : getValue());
  return nullptr;
}

// ---- expression

ExpressionWidget::ExpressionWidget(const QString &v, int varType_) : varType(varType_) {
  value = new QPlainTextEdit;
  value->setMinimumSize(300, 200);
  prepareExpressionEditor(value);
  zeroMarginLayout(this, new QVBoxLayout)->addWidget(value);
  value->setPlainText(v);
}

QString ExpressionWidget::getValue() const { return value->toPlainText(); }

void ExpressionWidget::setValue(const QString &str) {
  kept.reset();
  value->setPlainText(str);
}

int ExpressionWidget::rows() const { return static_cast<int>(getEvalMat().size()); }

int ExpressionWidget::cols() const {
  QStringMatrix A = getEvalMat();
  return A.empty() ? 0 : static_cast<int>(A[0].size());
}

bool ExpressionWidget::keepsContent() const { return kept && value->toPlainText() == keptText; }

DOMElement *ExpressionWidget::initializeUsingXML(DOMElement *element) {
  QString text;
  if (!hasElementChild(element) && elementText(element, text)) {
    setValue(text);
    return element;
  }
  // Content no other form reads (elements, or texts split by comments): keep every child.
  kept.reset(scratchDocument().release(), [](DOMDocument *d) { d->release(); });
  DOMElement *holder = kept->createElement(Plexary::X() % "content");
  kept->appendChild(holder);
  QString shown;
  for (DOMNode *n = element->getFirstChild(); n; n = n->getNextSibling()) {
    holder->appendChild(kept->importNode(n, true));
    shown += serializeElement(n);
  }
  keptText = shown.trimmed();
  value->setPlainText(keptText);
  return element;
}

namespace {
// The children of `e` named {plexary}`name`.
std::vector<DOMElement *> entriesOf(DOMElement *e, const char *name) {
  std::vector<DOMElement *> found;
  for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (Plexary::wrapElement(c)->getTagName() == PLEXARY % name)
      found.push_back(c);
  return found;
}

// Gives `e` exactly `n` entries {plexary}`name`: new ones (made by `make`) after the last, the
// last ones removed.
void sizeEntries(DOMElement *e, const char *name, int n, const std::function<DOMElement *()> &make) {
  std::vector<DOMElement *> entries = entriesOf(e, name);
  for (int i = static_cast<int>(entries.size()); i > n; --i)
    e->removeChild(entries[i - 1]);
  DOMNode *after = entries.empty() ? nullptr : entries.back()->getNextSibling();
  for (int i = static_cast<int>(entries.size()); i < n; ++i)
    e->insertBefore(make(), after);
}
}

void ExpressionWidget::resize_(int r, int c) {
  if (keepsContent()) {
    DOMElement *holder = kept->getDocumentElement();
    DOMElement *only = holder->getFirstElementChild();
    if (!only || only->getNextElementSibling())
      return;
    const auto entry = [this] {
      DOMElement *ele = Plexary::wrapDocument(kept.get())->createElement(PLEXARY % "ele");
      ele->appendChild(kept->createTextNode(Plexary::X() % "0"));
      return ele;
    };
    const Plexary::FQN tag = Plexary::wrapElement(only)->getTagName();
    if (tag == PLEXARY % "xmlVector" && c == 1)
      sizeEntries(only, "ele", r, entry);
    else if (tag == PLEXARY % "xmlMatrix") {
      sizeEntries(only, "row", r, [this] { return Plexary::wrapDocument(kept.get())->createElement(PLEXARY % "row"); });
      for (DOMElement *row : entriesOf(only, "row"))
        sizeEntries(row, "ele", c, entry);
    } else
      return;
    QString shown;
    for (DOMNode *n = holder->getFirstChild(); n; n = n->getNextSibling())
      shown += serializeElement(n);
    keptText = shown.trimmed();
    value->setPlainText(keptText);
    return;
  }
  const QString text = value->toPlainText().trimmed();
  if (!text.startsWith('[') || !text.endsWith(']') || text.count('[') != 1)
    return;
  QStringMatrix A = strToMat(text);
  A.resize(static_cast<std::size_t>(std::max(r, 0)));
  for (auto &row : A)
    row.resize(static_cast<std::size_t>(std::max(c, 0)), "0");
  value->setPlainText(toQStr(A));
}

DOMElement *ExpressionWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  if (keepsContent()) {
    for (DOMNode *n = kept->getDocumentElement()->getFirstChild(); n; n = n->getNextSibling())
      parent->insertBefore(parent->getOwnerDocument()->importNode(n, true), ref);
    return nullptr;
  }
  insertText(parent, ref, getValue());
  return nullptr;
}

// ---- bracket notation

QString toQStr(const std::vector<QString> &x) {
  if (x.empty())
    return "[]";
  QString s = "[";
  for (std::size_t i = 0; i < x.size(); ++i)
    s += (i ? ";" : "") + x[i];
  return s + "]";
}

QString toQStr(const QStringMatrix &A) {
  if (A.empty() || A[0].empty())
    return "[]";
  QString s = "[";
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (i)
      s += ";";
    for (std::size_t j = 0; j < A[i].size(); ++j)
      s += (j ? "," : "") + A[i][j];
  }
  return s + "]";
}

std::vector<QString> extract(const QString &str, QChar c) {
  std::vector<QString> pieces;
  int start = 0;
  for (int i = str.indexOf(c); i >= 0; i = str.indexOf(c, start)) {
    pieces.push_back(str.mid(start, i - start));
    start = i + 1;
  }
  pieces.push_back(str.mid(start));
  return pieces;
}

QStringMatrix strToMat(const QString &str) {
  if (str.isEmpty() || str == "[]" || str.startsWith("[;"))
    return {};
  const int open = str.indexOf('[');
  const int from = open + 1;
  const int close = str.indexOf(']');
  const QString inner = close < 0 ? str.mid(from) : str.mid(from, close - from);
  QStringMatrix A;
  for (const QString &row : extract(inner, ';'))
    A.push_back(extract(row, ','));
  return A;
}

}
