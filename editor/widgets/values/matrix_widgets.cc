/*
 * Turns matrices of entry texts into editable Qt grids and carries them to and from xmlMatrix
 * elements. Reading collects the texts into a QStringMatrix and hands it to the virtual setMat,
 * while writing and evaluation start from getMat. The plain grids hold the line edits or table
 * cells; the size-variable forms put spin boxes above such a grid and forward to it. A size
 * dialled by the user travels from the spin box to the inner grid's resize_ and then out as
 * signals, whereas a size set by code reaches box and grid separately, with the box's signals
 * blocked.
 */
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/xml_text.h"
#include <cmath>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// The maximum of a size box bounds what the user dials, not what a file holds: a larger
// matrix that was read stays whole.
bool within(int n, int min, int) { return n >= min; }
int rowsOf(const QStringMatrix &A) { return static_cast<int>(A.size()); }

// Rows and, when there are rows, columns of A.
bool shapeIs(const QStringMatrix &A, int r, int c) { return rowsOf(A) == r && (A.empty() || columnsOf(A) == c); }

// Shows a size that code has set. Unblocked, setValue would emit valueChanged, and the connected
// slot would resize the grid and report a change by the user. QSpinBox clamps to its range, so the
// maximum is raised first: with a maximum of 10 and a value of 12 the box ends at 12 in place of
// 10, and the maximum stays 12 afterwards.
void setBlocked(CustomSpinBox *box, int value) {
  QSignalBlocker block(box);
  if (value > box->maximum())
    box->setMaximum(value);
  box->setValue(value);
}

// Hands the layout back in its own type, so that callers can create, install and use it in one
// expression. The widget owns the layout from here on.
template<class L> L *zeroMargin(QWidget *w, L *layout) {
  layout->setContentsMargins(0, 0, 0, 0);
  w->setLayout(layout);
  return layout;
}

}

// The first row stands for the whole matrix; rows of other lengths are not noticed here, which is
// why loops over A test each row's own size.
int columnsOf(const QStringMatrix &A) { return A.empty() ? 0 : static_cast<int>(A[0].size()); }

DOMElement *BasicMatWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  if (!e || Plexary::wrapElement(e)->getTagName() != PLEXARY % "xmlMatrix")
    return nullptr;
  // Filled completely before setMat is called, so the early return above leaves the widget as it
  // was.
  QStringMatrix A;
  for (DOMElement *row = e->getFirstElementChild(); row; row = row->getNextElementSibling()) {
    if (Plexary::wrapElement(row)->getTagName() != PLEXARY % "row")
      break;
    // The row is added before its entries are read, so a row element without ele children still
    // counts as an empty row.
    A.emplace_back();
    for (DOMElement *ele = row->getFirstElementChild(); ele; ele = ele->getNextElementSibling()) {
      if (Plexary::wrapElement(ele)->getTagName() != PLEXARY % "ele")
        break;
      QString text;
      elementText(ele, text);
      A.back().push_back(text);
    }
  }
  setMat(A);
  // The non-null result is the sign of success that PhysicalVariableWidget::initializeUsingXML
  // tests.
  return e;
}

DOMElement *BasicMatWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  auto doc = Plexary::wrapDocument(parent->getOwnerDocument());
  DOMElement *e = doc->createElement(PLEXARY % "xmlMatrix");
  // Taken once, since a call to getMat collects the text of the entire grid again.
  const QStringMatrix A = getMat();
  // Both bounds are needed: in the size-variable widgets rows() or cols() can come from a spin
  // box, while A comes from the inner grid.
  for (int i = 0; i < rows() && i < rowsOf(A); ++i) {
    DOMElement *row = doc->createElement(PLEXARY % "row");
    for (int j = 0; j < cols() && j < static_cast<int>(A[i].size()); ++j) {
      DOMElement *ele = doc->createElement(PLEXARY % "ele");
      appendText(ele, A[i][j]);
      row->appendChild(ele);
    }
    e->appendChild(row);
  }
  parent->appendChild(e);
  return nullptr;
}

// Replaces the entries in a copy, so the widget keeps the expressions as typed. An exception from
// an evaluation ends the loop and passes to the caller.
QStringMatrix BasicMatWidget::getEvalMat() const {
  QStringMatrix A = getMat();
  for (auto &row : A)
    for (auto &entry : row)
      entry = evaluateToText(entry);
  return A;
}

// ---- line edit grids

void LineEditGrid::rebuild(QWidget *owner, QGridLayout *layout, int r, int c, const QStringMatrix *fill) {
  // The texts must be copied before the edits are deleted, as they live nowhere else.
  const QStringMatrix kept = texts();
  // Deleting an edit takes it out of the layout too.
  for (auto &row : box)
    for (QLineEdit *b : row)
      delete b;
  // Tests the row's own length, so ragged matrices and a null one can be asked for any position.
  const auto has = [](const QStringMatrix *A, int i, int j) {
    return A && i < rowsOf(*A) && j < static_cast<int>((*A)[i].size());
  };
  // Replaces the pointers to the deleted edits; until this line box must not be read.
  box.assign(r, std::vector<QLineEdit *>(c, nullptr));
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) {
      auto *b = new QLineEdit(owner);
      b->setPlaceholderText("0");
      // For example, with fill holding just "5" and old texts "1", "2", a 1 x 2 grid becomes "5",
      // "2"; a third column would get "0".
      b->setText(has(fill, i, j) ? (*fill)[i][j] : has(&kept, i, j) ? kept[i][j] : QString("0"));
      layout->addWidget(b, i, j);
      box[i][j] = b;
    }
}

// An emptied edit reads as "0", in line with its placeholder, so evaluation and writing never meet
// an empty entry.
QStringMatrix LineEditGrid::texts() const {
  QStringMatrix A(box.size());
  for (std::size_t i = 0; i < box.size(); ++i) {
    A[i].reserve(box[i].size());
    for (const QLineEdit *b : box[i])
      A[i].push_back(b->text().isEmpty() ? "0" : b->text());
  }
  return A;
}

// Writes where grid and A overlap and leaves the other edits alone. setText does not emit
// textEdited, so the mirroring in SymMatWidget stays quiet here.
void LineEditGrid::setTexts(const QStringMatrix &A) {
  for (int i = 0; i < rows() && i < rowsOf(A); ++i)
    for (int j = 0; j < cols() && j < static_cast<int>(A[i].size()); ++j)
      box[i][j]->setText(A[i][j]);
}

void LineEditGrid::setReadOnly(bool flag) {
  for (auto &row : box)
    for (QLineEdit *b : row)
      b->setReadOnly(flag);
}

LineEditMatWidget::LineEditMatWidget() : layout(zeroMargin(this, new QGridLayout)) {}

MatWidget::MatWidget(int r, int c) { resize_(r, c); }

MatWidget::MatWidget(const QStringMatrix &A) { setMat(A); }

// Without rows cols() is 0 whatever was asked for, so columns are compared just when there are
// rows. An unchanged shape returns early and keeps the existing edits.
void MatWidget::resize_(int r, int c) {
  if (r == rows() && (rows() == 0 || c == cols()))
    return;
  grid.rebuild(this, layout, r, c);
}

// With the shape unchanged the texts are set in place, so pointers obtained from getLineEdit stay
// valid; otherwise the rebuild deletes those edits.
void MatWidget::resizeWith(int r, int c, const QStringMatrix &A) {
  if (r == rows() && (rows() == 0 || c == cols()))
    grid.setTexts(A);
  else
    grid.rebuild(this, layout, r, c, &A);
}

void MatWidget::setMat(const QStringMatrix &A) { resizeWith(rowsOf(A), columnsOf(A), A); }

bool MatWidget::validate(const QStringMatrix &A) const { return shapeIs(A, rows(), cols()); }

SymMatWidget::SymMatWidget(int size) { resize_(size); }

SymMatWidget::SymMatWidget(const QStringMatrix &A) { setMat(A); }

// Connects each off-diagonal edit to its mirror, in both directions. This does not loop: typing 7
// at (0, 1) emits textEdited and sets (1, 0) by setText, which emits no textEdited in turn. The
// connections vanish with the deleted edits, so they are made after every rebuild; the early
// return keeps them from being doubled.
void SymMatWidget::resize_(int size) {
  if (size == rows())
    return;
  grid.rebuild(this, layout, size, size);
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j)
      if (i != j)
        connect(grid.box[i][j], &QLineEdit::textEdited, grid.box[j][i], &QLineEdit::setText);
}

// Both triangles are written as A has them, without mirroring; whether they agree is for validate
// to tell.
void SymMatWidget::setMat(const QStringMatrix &A) {
  resize_(rowsOf(A));
  grid.setTexts(A);
}

bool SymMatWidget::validate(const QStringMatrix &A) const {
  if (!shapeIs(A, rows(), cols()))
    return false;
  // shapeIs has checked the first row's length alone, so a shorter later row is possible; its
  // absent entries count as 0.
  const auto number = [&A](int i, int j) {
    return j < static_cast<int>(A[i].size()) ? A[i][j].toDouble() : 0.;
  };
  // Visiting the entries below the diagonal covers each pair once. "1" and "1.000000001" differ by
  // about 1e-9 and pass; "1" and "1.1" fail.
  for (int i = 0; i < rows(); ++i)
    for (int j = 0; j < i; ++j)
      if (std::fabs(number(i, j) - number(j, i)) > 1e-8)
        return false;
  return true;
}

// ---- table

MatTableWidget::MatTableWidget(int r, int c) {
  // The table must exist before resize_, which asks it for its row and column counts.
  table = new QTableWidget;
  table->setMinimumSize(200, 200);
  zeroMargin(this, new QVBoxLayout)->addWidget(table);
  resize_(r, c);
}

MatTableWidget::MatTableWidget(const QStringMatrix &A) : MatTableWidget(0, 0) { setMat(A); }

int MatTableWidget::rows() const { return table->rowCount(); }
int MatTableWidget::cols() const { return table->columnCount(); }

// Puts an item into every cell, which setMat relies on when it writes through table->item.
void MatTableWidget::resize_(int r, int c) {
  if (r == rows() && c == cols())
    return;
  // Read before the counts change, because shrinking a QTableWidget deletes the items cut off.
  const QStringMatrix kept = getMat();
  table->setRowCount(r);
  table->setColumnCount(c);
  // The table owns the new item and deletes the one it replaces.
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j)
      table->setItem(i, j, new QTableWidgetItem(i < rowsOf(kept) && j < columnsOf(kept) ? kept[i][j] : "0"));
}

// A cell without an item or with an empty text reads as "0", as in the line edit grids.
QStringMatrix MatTableWidget::getMat() const {
  QStringMatrix A(rows(), std::vector<QString>(cols()));
  for (int i = 0; i < rows(); ++i)
    for (int j = 0; j < cols(); ++j) {
      const QTableWidgetItem *item = table->item(i, j);
      A[i][j] = !item || item->text().isEmpty() ? "0" : item->text();
    }
  return A;
}

void MatTableWidget::setMat(const QStringMatrix &A) {
  resize_(rowsOf(A), columnsOf(A));
  for (int i = 0; i < rows() && i < rowsOf(A); ++i)
    for (int j = 0; j < cols() && j < static_cast<int>(A[i].size()); ++j)
      table->item(i, j)->setText(A[i][j]);
}

bool MatTableWidget::validate(const QStringMatrix &A) const { return shapeIs(A, rows(), cols()); }

// ---- size-variable matrices

CustomSpinBox *MatSizeVarBase::spinBox(int min, int max, int value) {
  auto *box = new CustomSpinBox;
  // Focus comes by Tab or click, not by the mouse wheel.
  box->setFocusPolicy(Qt::StrongFocus);
  // The range precedes the value, which would otherwise be clamped to QSpinBox's default of 0 to
  // 99.
  box->setRange(min, max);
  box->setValue(value);
  return box;
}

namespace {
// Any nonzero `table` selects the table form.
BasicMatWidget *innerGrid(int r, int c, int table) {
  if (table)
    return new MatTableWidget(r, c);
  return new MatWidget(r, c);
}
}

MatColsVarWidget::MatColsVarWidget(int r, int c, int minCols_, int maxCols_, int table)
  : minCols(minCols_), maxCols(maxCols_) {
  auto *layout = zeroMargin(this, new QGridLayout);
  rowsLabel = new QLabel(QString::number(r));
  colsCombo = spinBox(minCols, maxCols, c);
  layout->addWidget(new QLabel("Size:"), 0, 0);
  layout->addWidget(rowsLabel, 0, 1);
  layout->addWidget(new QLabel("x"), 0, 2);
  layout->addWidget(colsCombo, 0, 3);
  widget = innerGrid(r, c, table);
  layout->addWidget(widget, 1, 0, 1, 5);
  // The empty fifth column takes the spare width, keeping the size controls together at the left.
  layout->setColumnStretch(4, 1);
  // Connected last, so that setting up the box does not reach the slot.
  connect(colsCombo, QOverload<int>::of(&QSpinBox::valueChanged), this, &MatColsVarWidget::currentIndexChanged);
}

// The grid is resized before the signals go out, so a listener that calls getMat already gets n
// columns.
void MatColsVarWidget::currentIndexChanged(int n) {
  widget->resize_(widget->rows(), n);
  emit sizeChanged(n);
  emit widgetChanged();
}

void MatColsVarWidget::setMat(const QStringMatrix &A) {
  rowsLabel->setText(QString::number(rowsOf(A)));
  setBlocked(colsCombo, columnsOf(A));
  widget->setMat(A);
}

void MatColsVarWidget::resize_(int r, int c) {
  widget->resize_(r, c);
  rowsLabel->setText(QString::number(r));
  setBlocked(colsCombo, c);
}

// Asks the box because an inner line edit grid without rows reports 0 columns.
int MatColsVarWidget::cols() const { return colsCombo->value(); }

// Only the lower limit counts, as within ignores the maximum: with limits 1 to 5, eight columns
// pass. A matrix without rows has no columns to check.
bool MatColsVarWidget::validate(const QStringMatrix &A) const {
  return rowsOf(A) == rows() && (A.empty() || within(columnsOf(A), minCols, maxCols));
}

MatRowsVarWidget::MatRowsVarWidget(int r, int c, int minRows_, int maxRows_, int table)
  : minRows(minRows_), maxRows(maxRows_) {
  auto *layout = zeroMargin(this, new QGridLayout);
  rowsCombo = spinBox(minRows, maxRows, r);
  colsLabel = new QLabel(QString::number(c));
  layout->addWidget(new QLabel("Size:"), 0, 0);
  layout->addWidget(rowsCombo, 0, 1);
  layout->addWidget(new QLabel("x"), 0, 2);
  layout->addWidget(colsLabel, 0, 3);
  widget = innerGrid(r, c, table);
  layout->addWidget(widget, 1, 0, 1, 5);
  layout->setColumnStretch(4, 1);
  connect(rowsCombo, QOverload<int>::of(&QSpinBox::valueChanged), this, &MatRowsVarWidget::currentIndexChanged);
}

// Mirror image of MatColsVarWidget: the rows vary and the columns stay as the inner grid has them.
void MatRowsVarWidget::currentIndexChanged(int n) {
  widget->resize_(n, widget->cols());
  emit sizeChanged(n);
  emit widgetChanged();
}

void MatRowsVarWidget::setMat(const QStringMatrix &A) {
  setBlocked(rowsCombo, rowsOf(A));
  colsLabel->setText(QString::number(columnsOf(A)));
  widget->setMat(A);
}

void MatRowsVarWidget::resize_(int r, int c) {
  widget->resize_(r, c);
  setBlocked(rowsCombo, r);
  colsLabel->setText(QString::number(c));
}

int MatRowsVarWidget::rows() const { return rowsCombo->value(); }

bool MatRowsVarWidget::validate(const QStringMatrix &A) const {
  return within(rowsOf(A), minRows, maxRows) && (A.empty() || columnsOf(A) == cols());
}

MatRowsColsVarWidget::MatRowsColsVarWidget(int r, int c, int minRows_, int maxRows_, int minCols_, int maxCols_,
                                           int table)
  : minRows(minRows_), maxRows(maxRows_), minCols(minCols_), maxCols(maxCols_) {
  auto *layout = zeroMargin(this, new QVBoxLayout);
  auto *box = new QWidget;
  auto *boxLayout = zeroMargin(box, new QHBoxLayout);
  rowsCombo = spinBox(minRows, maxRows, r);
  colsCombo = spinBox(minCols, maxCols, c);
  boxLayout->addWidget(rowsCombo);
  boxLayout->addWidget(new QLabel("x"));
  boxLayout->addWidget(colsCombo);
  boxLayout->addStretch(2);
  layout->addWidget(box);
  widget = innerGrid(r, c, table);
  layout->addWidget(widget);
  // Each box has its own slot, so a listener can tell which dimension the user changed.
  connect(rowsCombo, QOverload<int>::of(&QSpinBox::valueChanged), this, &MatRowsColsVarWidget::currentRowIndexChanged);
  connect(colsCombo, QOverload<int>::of(&QSpinBox::valueChanged), this, &MatRowsColsVarWidget::currentColIndexChanged);
}

void MatRowsColsVarWidget::currentRowIndexChanged(int n) {
  widget->resize_(n, widget->cols());
  emit rowSizeChanged(n);
  emit widgetChanged();
}

void MatRowsColsVarWidget::currentColIndexChanged(int n) {
  widget->resize_(widget->rows(), n);
  emit colSizeChanged(n);
  emit widgetChanged();
}

// With both boxes blocked the grid goes to its new shape in one step; going from 2 x 2 to 3 x 4
// does not pass through 3 x 2.
void MatRowsColsVarWidget::setMat(const QStringMatrix &A) {
  setBlocked(rowsCombo, rowsOf(A));
  setBlocked(colsCombo, columnsOf(A));
  widget->setMat(A);
}

void MatRowsColsVarWidget::resize_(int r, int c) {
  widget->resize_(r, c);
  setBlocked(rowsCombo, r);
  setBlocked(colsCombo, c);
}

int MatRowsColsVarWidget::rows() const { return rowsCombo->value(); }
int MatRowsColsVarWidget::cols() const { return colsCombo->value(); }

bool MatRowsColsVarWidget::validate(const QStringMatrix &A) const {
  return within(rowsOf(A), minRows, maxRows) && (A.empty() || within(columnsOf(A), minCols, maxCols));
}

// Takes a grid that the subclass has already made in the matching size; the layout makes it a
// child of this widget. The subclass connects the spin box, since the slot and sizeChanged are its
// own.
SquareMatSizeVarBase::SquareMatSizeVarBase(int size, int minSize_, int maxSize_, BasicMatWidget *inner)
  : minSize(minSize_), maxSize(maxSize_) {
  sizeCombo = spinBox(minSize, maxSize, size);
  auto *layout = zeroMargin(this, new QVBoxLayout);
  auto *box = new QWidget;
  auto *boxLayout = zeroMargin(box, new QHBoxLayout);
  boxLayout->addWidget(sizeCombo);
  boxLayout->addStretch(2);
  layout->addWidget(box);
  widget = inner;
  layout->addWidget(widget);
}

void SquareMatSizeVarBase::setMat(const QStringMatrix &A) {
  setBlocked(sizeCombo, rowsOf(A));
  widget->setMat(A);
}

int SquareMatSizeVarBase::rows() const { return sizeCombo->value(); }

bool SquareMatSizeVarBase::validate(const QStringMatrix &A) const {
  return within(rowsOf(A), minSize, maxSize) && (A.empty() || within(columnsOf(A), minSize, maxSize));
}

SqrMatSizeVarWidget::SqrMatSizeVarWidget(int size, int minSize, int maxSize)
  : SquareMatSizeVarBase(size, minSize, maxSize, new MatWidget(size, size)) {
  connect(sizeCombo, QOverload<int>::of(&QSpinBox::valueChanged), this, &SqrMatSizeVarWidget::currentIndexChanged);
}

void SqrMatSizeVarWidget::currentIndexChanged(int n) {
  widget->resize_(n, n);
  emit sizeChanged(n);
  emit widgetChanged();
}

// The box follows r; c reaches the inner grid alone.
void SqrMatSizeVarWidget::resize_(int r, int c) {
  widget->resize_(r, c);
  setBlocked(sizeCombo, r);
}

SymMatSizeVarWidget::SymMatSizeVarWidget(int size, int minSize, int maxSize)
  : SquareMatSizeVarBase(size, minSize, maxSize, new SymMatWidget(size)) {
  connect(sizeCombo, QOverload<int>::of(&QSpinBox::valueChanged), this, &SymMatSizeVarWidget::currentIndexChanged);
}

// SymMatWidget uses the first argument and renews its mirror connections during the resize.
void SymMatSizeVarWidget::currentIndexChanged(int n) {
  widget->resize_(n, n);
  emit sizeChanged(n);
  emit widgetChanged();
}

// The column count is ignored, so the grid stays square.
void SymMatSizeVarWidget::resize_(int r, int) {
  widget->resize_(r, r);
  setBlocked(sizeCombo, r);
}

}
