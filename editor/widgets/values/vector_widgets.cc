/*
 * Edits vectors of texts, with bracket text, XML and evaluation all built in the base class on the
 * two calls getVec and setVec. The line edits and the table hold the texts in their own Qt items
 * and carry them over when the size changes. The variable-size form stores no entries: it puts a
 * spin box above one of the other two and passes sizes and vectors on to it. Setting a vector
 * resizes first and fills in the texts afterwards.
 */
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/xml_text.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Looks at the first row only, so the rows are taken to be equally long; an evaluation without
// rows passes, and its size is checked by the caller.
bool oneColumn(const QStringMatrix &A) { return A.empty() || A[0].size() == 1; }
}

void BasicVecWidget::setValue(const QString &str) { setVec(strToVec(str)); }

DOMElement *BasicVecWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  if (!e || Plexary::wrapElement(e)->getTagName() != PLEXARY % "xmlVector")
    return nullptr;
  std::vector<QString> x;
  for (DOMElement *ele = e->getFirstElementChild(); ele; ele = ele->getNextElementSibling()) {
    if (Plexary::wrapElement(ele)->getTagName() != PLEXARY % "ele")
      break;
    QString text;
    elementText(ele, text);
    x.push_back(text);
  }
  setVec(x);
  return e;
}

DOMElement *BasicVecWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  auto doc = Plexary::wrapDocument(parent->getOwnerDocument());
  const std::vector<QString> x = getVec();
  // Both tests are needed because a size spin box can differ from the entries: with a minimum of 1
  // and an empty vector it shows 1 while getVec() gives nothing.
  if (rows() == 0 || x.empty()) {
    // An empty xmlVector is no vector of the vocabulary; the empty vector is the expression [].
    appendText(parent, "[]");
    return nullptr;
  }
  DOMElement *e = doc->createElement(PLEXARY % "xmlVector");
  for (int i = 0; i < rows() && i < static_cast<int>(x.size()); ++i) {
    DOMElement *ele = doc->createElement(PLEXARY % "ele");
    appendText(ele, x[i]);
    e->appendChild(ele);
  }
  parent->appendChild(e);
  return nullptr;
}

// Each entry is an expression of its own, so n entries give n rows of one column, the shape
// validate() asks for; an exception for one entry ends the whole evaluation.
QStringMatrix BasicVecWidget::getEvalMat() const {
  QStringMatrix A;
  for (const QString &entry : getVec())
    A.push_back({evaluateToText(entry)});
  return A;
}

// ---- line edits

VecWidget::VecWidget(int size, bool transpose_, const QString &defaultValue_)
  : transpose(transpose_), defaultValue(defaultValue_) {
  layout = new QGridLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  // The layout has to exist by now, since resize_ puts the line edits into it; box is still empty,
  // so each entry starts with the default.
  resize_(size);
}

VecWidget::VecWidget(const std::vector<QString> &x, bool transpose_) : transpose(transpose_), defaultValue("0") {
  layout = new QGridLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  setVec(x);
}

// Rebuilds the line edits and carries the texts over by position: from a, b, c a size of 2 leaves
// a, b, and a size of 4 gives a, b, c and the default. Pointers taken from getLineEdit() are
// invalid after a change of size.
void VecWidget::resize_(int size) {
  if (size == rows())
    return;
  std::vector<QString> kept;
  kept.reserve(box.size());
  for (QLineEdit *b : box) {
    kept.push_back(b->text());
    delete b;  // which takes it out of the layout too
  }
  box.assign(size, nullptr);
  for (int i = 0; i < size; ++i) {
    box[i] = new QLineEdit(this);
    box[i]->setPlaceholderText(defaultValue);
    layout->addWidget(box[i], transpose ? 0 : i, transpose ? i : 0);
    box[i]->setText(i < static_cast<int>(kept.size()) ? kept[i] : defaultValue);
  }
}

void VecWidget::setReadOnly(bool flag) {
  for (QLineEdit *b : box)
    b->setReadOnly(flag);
}

std::vector<QString> VecWidget::getVec() const {
  std::vector<QString> x(box.size());
  for (std::size_t i = 0; i < box.size(); ++i)
    x[i] = box[i]->text().isEmpty() ? defaultValue : box[i]->text();
  return x;
}

void VecWidget::setVec(const std::vector<QString> &x) {
  resize_(static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i)
    box[i]->setText(x[i]);
}

bool VecWidget::validate(const QStringMatrix &A) const {
  return static_cast<int>(A.size()) == rows() && oneColumn(A);
}

// ---- table

VecTableWidget::VecTableWidget(int size) {
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  table = new QTableWidget;
  table->setMinimumSize(100, 200);
  layout->addWidget(table);
  resize_(size);
}

VecTableWidget::VecTableWidget(const std::vector<QString> &x) : VecTableWidget(0) { setVec(x); }

int VecTableWidget::size() const { return table->rowCount(); }

void VecTableWidget::resize_(int size) {
  if (size == rows())
    return;
  std::vector<QString> kept;
  for (int i = 0; i < table->rowCount(); ++i)
    kept.push_back(table->item(i, 0) ? table->item(i, 0)->text() : QString());
  table->setRowCount(size);
  // Needed at the first growth: a table built with size 0 returned above and has no column yet.
  table->setColumnCount(1);
  // Every row gets a fresh item, which lets setVec use item() without a null test; the table owns
  // the items and deletes those it replaces.
  for (int i = 0; i < size; ++i)
    table->setItem(i, 0, new QTableWidgetItem(i < static_cast<int>(kept.size()) ? kept[i] : "0"));
}

std::vector<QString> VecTableWidget::getVec() const {
  std::vector<QString> x(size());
  for (int i = 0; i < size(); ++i) {
    const QTableWidgetItem *item = table->item(i, 0);
    x[i] = !item || item->text().isEmpty() ? "0" : item->text();
  }
  return x;
}

void VecTableWidget::setVec(const std::vector<QString> &x) {
  resize_(static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i)
    table->item(static_cast<int>(i), 0)->setText(x[i]);
}

bool VecTableWidget::validate(const QStringMatrix &A) const {
  return static_cast<int>(A.size()) == rows() && oneColumn(A);
}

// ---- variable size

VecSizeVarWidget::VecSizeVarWidget(int size, int minSize_, int maxSize_, int singleStep, bool transpose, bool table,
                                   const QString &defaultValue)
  : minSize(minSize_), maxSize(maxSize_) {
  auto *layout = new QGridLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  sizeCombo = new CustomSpinBox;
  sizeCombo->setFocusPolicy(Qt::StrongFocus);
  sizeCombo->setRange(minSize, maxSize);
  sizeCombo->setSingleStep(singleStep);
  layout->addWidget(new QLabel("Size:"), 0, 0);
  layout->addWidget(sizeCombo, 0, 1);
  // Comes after setRange, because the spin box clamps to the range it has, and before connect,
  // because the slot uses widget, which is not created yet.
  sizeCombo->setValue(size);
  connect(sizeCombo, QOverload<int>::of(&QSpinBox::valueChanged), this, &VecSizeVarWidget::currentIndexChanged);
  if (table)
    widget = new VecTableWidget(size);
  else
    widget = new VecWidget(size, transpose, defaultValue);
  layout->addWidget(widget, 1, 0, 1, 3);
  layout->setColumnStretch(2, 1);
}

void VecSizeVarWidget::currentIndexChanged(int size) {
  widget->resize_(size, 1);
  emit sizeChanged(size);
  emit widgetChanged();
}

void VecSizeVarWidget::resize_(int size) {
  if (size < minSize || size > maxSize)
    return;
  widget->resize_(size, 1);
  QSignalBlocker block(sizeCombo);
  sizeCombo->setValue(size);
}

// The maximum bounds what the user dials, not what a file holds: a longer vector that was
// read stays whole.
void VecSizeVarWidget::setVec(const std::vector<QString> &x) {
  {
    QSignalBlocker block(sizeCombo);
    // Without this, 12 entries read under a maximum of 10 would be clamped to 10 in the spin box,
    // and writeXMLFile, bounded by rows(), would drop the last two. maxSize itself stays, so
    // resize_ still keeps to the original limit.
    if (static_cast<int>(x.size()) > sizeCombo->maximum())
      sizeCombo->setMaximum(static_cast<int>(x.size()));
    sizeCombo->setValue(static_cast<int>(x.size()));
  }
  widget->setVec(x);
}

// No upper bound is tested, in line with setVec, and A may differ from the present size as long as
// it reaches the minimum.
bool VecSizeVarWidget::validate(const QStringMatrix &A) const {
  const int n = static_cast<int>(A.size());
  return n >= minSize && oneColumn(A);
}

int VecSizeVarWidget::rows() const { return sizeCombo->value(); }

}
