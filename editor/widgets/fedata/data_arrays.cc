/*
 * Edits families of vectors or matrices as lists or grids of entry rows. A resize deletes surplus
 * rows, resizes the kept ones and builds the missing ones; reading XML fills existing rows or
 * builds them from the child elements, and writing adds one element per entry. A count box feeds
 * the same resize path, so code that sets the box itself has to block its signal. The factories at
 * the end create either such a widget or one stacked value.
 */
#include "editor/widgets/fedata/data_arrays.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "xmlhelper/dom.h"
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// No bound below what a model may need (a node per entry): a smaller one cut long families.
constexpr int countLimit = 1 << 20;

ExtWidget *entry(const QString &label, WidgetFactory *values) { return row(label, ownedChoice(values), false); }

DOMElement *appendEle(DOMNode *parent, const Namespace &ns, const char *name) {
  DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(ns % name);
  parent->appendChild(e);
  return e;
}

// The box's valueChanged leads to resize_ and so to resizeTo, which calls this function. Without
// the blocker, a count set by code would start a second resize while the entries are being
// changed, or right after they were read. A fixed count has no box.
void setCountQuietly(CustomSpinBox *box, int n) {
  if (!box)
    return;
  QSignalBlocker block(box);
  box->setValue(n);
}

// The matrix the cell shows, when it shows its first form.
MatWidget *shownMatrix(ExtWidget *cell) {
  auto *choice = cell->getFirstWidget<ChoiceWidget>();
  return choice->getIndex() == 0 ? cell->getFirstWidget<MatWidget>() : nullptr;
}

// Typing (r, c) of `from` sets (c, r) of `to`, for the entries both have.
void mirror(MatWidget *from, MatWidget *to) {
  // With from 2 x 3 and to 2 x 2, r and c both stop at 2 and four entries are linked; the third
  // column of from has no partner.
  for (int r = 0; r < from->rows() && r < to->cols(); ++r)
    for (int c = 0; c < from->cols() && c < to->rows(); ++c) {
      // An entry on the diagonal of a diagonal block is its own mirror.
      if (from == to && r == c)
        continue;
      // textEdited comes from typing, not from setText, so fields linked both ways do not call
      // each other endlessly, and values set by code are not mirrored. Qt::UniqueConnection works
      // with member function pointers but not with lambdas.
      QObject::connect(from->getLineEdit(r, c), &QLineEdit::textEdited, to->getLineEdit(c, r), &QLineEdit::setText,
                       Qt::UniqueConnection);
    }
}
}

OneDimArrayWidget::OneDimArrayWidget(int n, bool countEditable, const Namespace &ns_) : ns(ns_) {
  layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  // The initial n is also the lower bound of the box. No entries are made here: makeEntry is still
  // pure virtual, so the derived constructors connect the box and call resizeTo.
  if (countEditable) {
    spinBox = new CustomSpinBox;
    spinBox->setFocusPolicy(Qt::StrongFocus);
    spinBox->setValue(n);
    spinBox->setRange(n, countLimit);
    layout->addWidget(spinBox);
  }
}

void OneDimArrayWidget::resizeTo(int n) {
  setCountQuietly(spinBox, n);
  const int old = static_cast<int>(entries.size());
  // From 5 entries to 3, the rows at 3 and 4 are deleted and the first three resized; from 3 to 5,
  // the three are resized and ele4 and ele5 are made, already in the current size.
  for (int i = n; i < old; ++i) {
    layout->removeWidget(entries[i]);
    delete entries[i];
  }
  if (old > n)
    entries.resize(n);
  for (ExtWidget *e : entries)
    resizeEntry(e);
  for (int i = old; i < n; ++i) {
    entries.push_back(makeEntry(i));
    layout->addWidget(entries.back());
  }
}

DOMElement *OneDimArrayWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  // A fixed count keeps its rows: with 3 entries and 2 children the third row is left as it is,
  // and with 4 children the last is ignored.
  if (!entries.empty() && !spinBox) {
    for (std::size_t i = 0; i < entries.size() && e; ++i, e = e->getNextElementSibling())
      entries[i]->initializeUsingXML(e);
    return element;
  }
  // An editable count, or a list still empty, follows the XML instead: old rows go and each child
  // element gets a new one.
  for (ExtWidget *w : entries) {
    layout->removeWidget(w);
    delete w;
  }
  entries.clear();
  for (; e; e = e->getNextElementSibling()) {
    entries.push_back(makeEntry(static_cast<int>(entries.size())));
    layout->addWidget(entries.back());
    entries.back()->initializeUsingXML(e);
  }
  setCountQuietly(spinBox, static_cast<int>(entries.size()));
  return element;
}

DOMElement *OneDimArrayWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  // The ele is added even if the entry writes nothing into it, so later entries keep their
  // position.
  for (ExtWidget *w : entries)
    w->writeXMLFile(appendEle(parent, ns, "ele"));
  return nullptr;
}

OneDimVecArrayWidget::OneDimVecArrayWidget(int n, int m_, bool countEditable, bool variableSize_, const Namespace &ns)
  : OneDimArrayWidget(n, countEditable, ns), m(m_) {
  variableSize = variableSize_;
  if (spinBox)
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { resize_(v, m, 1); });
  // With n of 0 the list stays empty until the first read builds it from the XML.
  if (n != 0)
    resizeTo(n);
}

void OneDimVecArrayWidget::resize_(int n, int m_, int) {
  // Stored before resizeTo, because resizeEntry and makeEntry take the size from the member.
  m = m_;
  resizeTo(n);
}

void OneDimVecArrayWidget::resize_(int rows, int) {
  m = rows;
  for (ExtWidget *e : entries)
    resizeEntry(e);
}

ExtWidget *OneDimVecArrayWidget::makeEntry(int i) const {
  WidgetFactory *values = variableSize ? static_cast<WidgetFactory *>(new VecSizeVarWidgetFactory(
                                           m, 1, countLimit, 1, UnitLists(3), UnitIndices(3, 0), false, false, true, "0"))
                                       : new VecWidgetFactory(m, UnitLists(3), UnitIndices(3, 0), false, false, true);
  return entry("ele" + QString::number(i + 1), values);
}

void OneDimVecArrayWidget::resizeEntry(ExtWidget *e) const { e->resize_(m, 1); }

OneDimMatArrayWidget::OneDimMatArrayWidget(int n, int rows_, int cols_, bool countEditable, bool variableSize_,
                                           const Namespace &ns)
  : OneDimArrayWidget(n, countEditable, ns), rows(rows_), cols(cols_) {
  variableSize = variableSize_;
  if (spinBox)
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { resize_(v, rows, cols); });
  if (n != 0)
    resizeTo(n);
}

void OneDimMatArrayWidget::resize_(int n, int rows_, int cols_) {
  rows = rows_;
  cols = cols_;
  resizeTo(n);
}

void OneDimMatArrayWidget::resize_(int rows_, int cols_) {
  // The size is also kept for entries the count box adds later.
  rows = rows_;
  cols = cols_;
  for (ExtWidget *e : entries)
    resizeEntry(e);
}

ExtWidget *OneDimMatArrayWidget::makeEntry(int i) const {
  WidgetFactory *values =
    variableSize
      ? static_cast<WidgetFactory *>(new MatRowsVarWidgetFactory(rows, cols, UnitLists(3), UnitIndices(3, 0), false))
      : new MatWidgetFactory(rows, cols, UnitLists(3), UnitIndices(3, 0), false);
  return entry("ele" + QString::number(i + 1), values);
}

void OneDimMatArrayWidget::resizeEntry(ExtWidget *e) const { e->resize_(rows, cols); }

TwoDimMatArrayWidget::TwoDimMatArrayWidget(int n, int rows, int cols, bool symmetric_, const Namespace &ns_)
  : symmetric(symmetric_), ns(ns_) {
  layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  if (n != 0)
    resize_(n, n, rows, cols);
}

ExtWidget *TwoDimMatArrayWidget::makeCell(int i, int j, int rows, int cols) {
  // Indices count from 0 and labels from 1: row 0, column 1 is ele12. The label tells the
  // position, since the cells share one vertical layout.
  ExtWidget *cell = entry("ele" + QString::number(i + 1) + QString::number(j + 1),
                          new MatWidgetFactory(rows, cols, UnitLists(3), UnitIndices(3, 0), false));
  layout->addWidget(cell);
  return cell;
}

void TwoDimMatArrayWidget::resize_(int m, int n, int rows, int cols) {
  // Every row length is compared, since a grid built from XML can have rows of different lengths.
  const bool same = static_cast<int>(cells.size()) == m && std::all_of(cells.begin(), cells.end(), [n](const auto &r) {
                      return static_cast<int>(r.size()) == n;
                    });
  if (!same) {
    for (std::size_t i = 0; i < cells.size(); ++i)
      for (std::size_t j = 0; j < cells[i].size(); ++j)
        if (static_cast<int>(i) >= m || static_cast<int>(j) >= n) {
          layout->removeWidget(cells[i][j]);
          delete cells[i][j];
        }
    const std::size_t oldRows = cells.size();
    cells.resize(m);
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (i<oldRows &&static_cast<int>(cells[i].size())> n)
        cells[i].resize(n);
    for (auto &r : cells)
      for (ExtWidget *c : r)
        c->resize_(rows, cols);
    // From 2 x 2 to 3 x 3, rows 0 and 1 start at j = 2 and get one cell each, while the new row 2
    // starts at 0 and gets three.
    for (int i = 0; i < m; ++i)
      for (int j = static_cast<int>(cells[i].size()); j < n; ++j)
        cells[i].push_back(makeCell(i, j, rows, cols));
  } else
    for (auto &r : cells)
      for (ExtWidget *c : r)
        c->resize_(rows, cols);
  if (symmetric)
    forceSymmetrie();
}

void TwoDimMatArrayWidget::resize_(int rows, int cols) {
  for (auto &r : cells)
    for (ExtWidget *c : r)
      c->resize_(rows, cols);
  if (symmetric)
    forceSymmetrie();
}

void TwoDimMatArrayWidget::forceSymmetrie() {
  for (std::size_t i = 0; i < cells.size(); ++i)
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      MatWidget *ij = shownMatrix(cells[i][j]);
      // The mirror cell exists only where the grid is square enough.
      MatWidget *ji = j < cells.size() && i < cells[j].size() ? shownMatrix(cells[j][i]) : nullptr;
      // The loops meet a pair of blocks twice, as (0, 1) and as (1, 0), which gives links in both
      // directions. For i equal to j both pointers name the same block, which is mirrored within
      // itself.
      if (ij && ji)
        mirror(ji, ij);
    }
}

DOMElement *TwoDimMatArrayWidget::initializeUsingXML(DOMElement *element) {
  if (!cells.empty()) {
    DOMElement *r = element->getFirstElementChild();
    for (std::size_t i = 0; i < cells.size() && r; ++i, r = r->getNextElementSibling()) {
      DOMElement *e = r->getFirstElementChild();
      for (std::size_t j = 0; j < cells[i].size() && e; ++j, e = e->getNextElementSibling())
        cells[i][j]->initializeUsingXML(e);
    }
  } else {
    int i = 0;
    for (DOMElement *r = element->getFirstElementChild(); r; r = r->getNextElementSibling(), ++i) {
      cells.emplace_back();
      int j = 0;
      for (DOMElement *e = r->getFirstElementChild(); e; e = e->getNextElementSibling(), ++j) {
        cells.back().push_back(makeCell(i, j, 0, 0));
        cells.back().back()->initializeUsingXML(e);
      }
    }
  }
  // Done after reading, because that can create cells or change which form a cell shows.
  if (symmetric)
    forceSymmetrie();
  return element;
}

DOMElement *TwoDimMatArrayWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  for (const auto &r : cells) {
    DOMElement *rowElement = appendEle(parent, ns, "row");
    for (ExtWidget *c : r)
      c->writeXMLFile(appendEle(rowElement, ns, "ele"));
  }
  return nullptr;
}

// Both lists run in parallel and their order is the index createWidget receives: for a property
// named foo, 0 goes with fooArray and 1 with foo.
DataArrayWidgetFactory::DataArrayWidgetFactory(const Plexary::FQN &x, const QString &stackedName)
  : NamedWidgetFactory({"Cell array", stackedName}, {Plexary::FQN(x.first, x.second + "Array"), x}) {}

OneDimVecArrayWidgetFactory::OneDimVecArrayWidgetFactory(const Plexary::FQN &xmlName, int n_, int m_,
                                                         bool countEditable_, bool variableSize_, const Namespace &ns_)
  : DataArrayWidgetFactory(xmlName, "Array"), n(n_), m(m_), countEditable(countEditable_), variableSize(variableSize_),
    ns(ns_) {}

Widget *OneDimVecArrayWidgetFactory::createWidget(int i) {
  if (i == 0)
    return new OneDimVecArrayWidget(n, m, countEditable, variableSize, ns);
  if (i != 1)
    return nullptr;
  // With n = 3 and m = 4 the stacked vector starts at 12, and the other sizes passed are multiples
  // of 4 as well, so they stand for whole entries.
  if (countEditable || variableSize)
    return ownedChoice(
      new VecSizeVarWidgetFactory(n * m, m, countLimit * m, m, UnitLists(3), UnitIndices(3, 0), false, false, true, "0"));
  return ownedChoice(new VecWidgetFactory(n * m, UnitLists(3), UnitIndices(3, 0), false, false, true));
}

OneDimMatArrayWidgetFactory::OneDimMatArrayWidgetFactory(const Plexary::FQN &xmlName, int n_, int rows_, int cols_,
                                                         bool countEditable_, bool variableSize_, const Namespace &ns_)
  : DataArrayWidgetFactory(xmlName, "Array"), n(n_), rows(rows_), cols(cols_), countEditable(countEditable_),
    variableSize(variableSize_), ns(ns_) {}

Widget *OneDimMatArrayWidgetFactory::createWidget(int i) {
  if (i == 0)
    return new OneDimMatArrayWidget(n, rows, cols, countEditable, variableSize, ns);
  if (i != 1)
    return nullptr;
  // The matrices lie below one another: 3 of 2 x 4 make one of 6 x 4.
  if (countEditable || variableSize)
    return ownedChoice(new MatRowsVarWidgetFactory(n * rows, cols, UnitLists(3), UnitIndices(3, 0), false));
  return ownedChoice(new MatWidgetFactory(n * rows, cols, UnitLists(3), UnitIndices(3, 0), false));
}

TwoDimMatArrayWidgetFactory::TwoDimMatArrayWidgetFactory(const Plexary::FQN &xmlName, int n_, int rows_, int cols_,
                                                         bool symmetric_, const Namespace &ns_)
  : DataArrayWidgetFactory(xmlName, "Array"), n(n_), rows(rows_), cols(cols_), symmetric(symmetric_), ns(ns_) {}

Widget *TwoDimMatArrayWidgetFactory::createWidget(int i) {
  if (i == 0)
    return new TwoDimMatArrayWidget(n, rows, cols, symmetric, ns);
  if (i != 1)
    return nullptr;
  // All n * n blocks are stacked in one column: n = 2 with 3 x 3 blocks gives 12 x 3. This form
  // gets no mirror links.
  return ownedChoice(new MatWidgetFactory(n * n * rows, cols, UnitLists(3), UnitIndices(3, 0), false));
}

}
