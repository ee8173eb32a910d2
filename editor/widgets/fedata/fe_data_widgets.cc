/*
 * Builds groups of labelled rows in which the order of the rows matters: it is the order in which
 * elements are written, and the index by which the readers and getters find a row. Reading starts
 * at a group's first element and walks along its siblings, so the caller gets back the element
 * after the group, or null at the end. Writing makes one element for each row that is not switched
 * off. The check-box widget stands apart and keeps its value as bracketed text inside one element.
 */
#include "editor/widgets/fedata/fe_data_widgets.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
QStringMatrix evaluated(const ExtWidget *row) { return row->getFirstWidget<VariableWidget>()->getEvalMat(); }

// Takes the first entry of each matrix row, so a vector is expected as a column: [[4],[7]] gives 4
// and 7, while the single row [[4,7]] gives just 4. Rows without entries are left out, and text
// that Qt cannot convert counts as 0.
template <class T> std::vector<T> firstColumn(const QStringMatrix &A) {
  std::vector<T> result;
  for (const auto &r : A)
    if (!r.empty()) {
      if constexpr (std::is_same_v<T, int>)
        result.push_back(r[0].toInt());
      else
        result.push_back(r[0].toDouble());
    }
  return result;
}
}

DataGroupWidget::DataGroupWidget(QWidget *parent) {
  if (parent)
    setParent(parent);
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
}

// The tag is kept as a bare pointer and used again at each write, so it must outlive the widget,
// as string literals do. The order of the calls fixes the indices used with `rows`.
ExtWidget *DataGroupWidget::addRow(const QString &label, Widget *value, const char *xml, bool optional) {
  ExtWidget *r = row(label, value, optional, JORVAKFLEX % xml);
  layout()->addWidget(r);
  rows.emplace_back(r, xml);
  // Forwards a row's change signal as the group's own, so a listener needs to connect to the group
  // alone.
  connect(r, &Widget::widgetChanged, this, &Widget::widgetChanged);
  return r;
}

void DataGroupWidget::read(ExtWidget *r, DOMElement *e) { r->getWidgetVirtual()->initializeUsingXML(e); }

// Null counts as "not named", so callers can pass the result of getNextElementSibling at the end
// of a group.
bool DataGroupWidget::isNamed(const DOMElement *e, const char *xml) {
  return e && Plexary::wrapElement(e)->getTagName() == JORVAKFLEX % xml;
}

// Since `ref` stays the same while each new element goes directly before it, the elements end up
// in row order. With a null `ref` they are appended.
DOMElement *DataGroupWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  for (auto &[r, xml] : rows) {
    // An optional row that is unticked leaves no element, which the readers take as "not given".
    if (r->isCheckable() && !r->isActive())
      continue;
    DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(JORVAKFLEX % xml);
    r->getWidgetVirtual()->writeXMLFile(e, nullptr);
    parent->insertBefore(e, ref);
  }
  return nullptr;
}

FiniteElementsDataWidget::FiniteElementsDataWidget(QWidget *parent) : DataGroupWidget(parent) {
  addRow("Element type", new TextChoiceWidget({"\"C3D10\"", "\"C3D15\"", "\"C3D20\"", "\"C3D20R\""}, 0, true),
         "elementType", false);
  addRow("Elements", new FileWidget("", "Element file", "ASCII files (*.asc);;All files (*.*)", 0, true, true),
         "elements", false);
}

QString FiniteElementsDataWidget::getType() const {
  return static_cast<TextChoiceWidget *>(rows[0].first->getWidgetVirtual())->getText();
}

// The editor is built with quoting on, so the text normally has quotes: "a.asc" with its quotes
// has 7 characters, and mid(1, 5) gives a.asc. The size test keeps a lone quote from counting as
// both the opening and the closing one.
QString FiniteElementsDataWidget::getElementsFile() const {
  const QString f = static_cast<FileWidget *>(rows[1].first->getWidgetVirtual())->getFile();
  if (f.size() >= 2 && f.startsWith('"') && f.endsWith('"'))
    return f.mid(1, f.size() - 2);
  return f;
}

// The first element is read without a name check, so the caller must pass the element type. If the
// file element is missing, its row keeps its value and the sibling found there is returned unread.
DOMElement *FiniteElementsDataWidget::initializeUsingXML(DOMElement *element) {
  read(rows[0].first, element);
  DOMElement *e = element->getNextElementSibling();
  if (isNamed(e, "elements")) {
    read(rows[1].first, e);
    e = e->getNextElementSibling();
  }
  return e;
}

BoundaryConditionWidget::BoundaryConditionWidget(QWidget *parent) : DataGroupWidget(parent) {
  addRow("Boundary node numbers", varVectorChoice(1), "boundaryNodeNumbers", false);
  addRow("Constrained degrees of freedom", varVectorChoice(1), "constrainedDegreesOfFreedom", false);
}

// Both elements are taken by position, so they must come in this order. If nothing follows the
// first, the second row keeps its value and null is returned.
DOMElement *BoundaryConditionWidget::initializeUsingXML(DOMElement *element) {
  read(rows[0].first, element);
  DOMElement *e = element->getNextElementSibling();
  if (!e)
    return nullptr;
  read(rows[1].first, e);
  return e->getNextElementSibling();
}

CMSDataWidget::CMSDataWidget(QWidget *parent) : DataGroupWidget(parent) {
  addRow("Interface node numbers", varVectorChoice(1), "interfaceNodeNumbers", false);
  addRow("Weighting factors for interface nodes", varVectorChoice(1), "weightingFactorsForInterfaceNodes", true);
  addRow("Reduce to single interface node", boolChoice("0"), "reduceToSingleInterfaceNode", true);
  addRow("Degrees of freedom of single inteface node", varVectorChoice(1), "degreesOfFreedomOfSingleInterfaceNode",
         true);
  addRow("Single interface node number", scalarChoice("1"), "singleInterfaceNodeNumber", true);
  addRow("Position of reference node",
         ownedChoice(new VecWidgetFactory(3, UnitLists(3, lengthUnits()), UnitIndices(3, 4), false, false, true)),
         "positionOfReferenceNode", true);
}

// One pass over the optional rows, in step with the siblings, so elements must come in row order.
// If only singleInterfaceNodeNumber follows the node numbers, rows 1 to 3 do not match, row 4
// reads it and row 5 finds the next sibling. The first element that fits no remaining row is
// returned.
DOMElement *CMSDataWidget::initializeUsingXML(DOMElement *element) {
  read(rows[0].first, element);
  DOMElement *e = element->getNextElementSibling();
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (isNamed(e, rows[i].second)) {
      // Without the tick, writeXMLFile would drop the value just read and the getters would answer
      // as if it were undefined.
      rows[i].first->setActive(true);
      read(rows[i].first, e);
      e = e->getNextElementSibling();
    }
  return e;
}

std::vector<int> CMSDataWidget::getNodes() const { return firstColumn<int>(evaluated(rows[0].first)); }

std::vector<double> CMSDataWidget::getWeights() const {
  return rows[1].first->isActive() ? firstColumn<double>(evaluated(rows[1].first)) : std::vector<double>();
}

bool CMSDataWidget::getReduceToSingleNode() const {
  if (!rows[2].first->isActive())
    return false;
  const QStringMatrix A = rows[2].first->getFirstWidget<PhysicalVariableWidget>()->getEvalMat();
  if (A.empty() || A[0].empty())
    return false;
  const QString v = A[0][0].trimmed();
  // Text that is neither a true literal nor a number converts to 0 and so means false; "1" and "2"
  // both mean true.
  return v == trueLiteral() || v == "true" || v == "True" || v.toDouble() != 0;
}

std::vector<int> CMSDataWidget::getDof() const {
  return rows[3].first->isActive() ? firstColumn<int>(evaluated(rows[3].first)) : std::vector<int>{1, 2, 3, 4, 5, 6};
}

int CMSDataWidget::getSingleNodeNumber() const {
  if (!rows[4].first->isActive())
    return -1;
  // An active row whose evaluation yields no entries also gives -1, the same answer as an inactive
  // one.
  const std::vector<int> n = firstColumn<int>(evaluated(rows[4].first));
  return n.empty() ? -1 : n[0];
}

std::vector<double> CMSDataWidget::getPositionOfReferenceNode() const {
  return rows[5].first->isActive() ? firstColumn<double>(evaluated(rows[5].first)) : std::vector<double>();
}

DofWidget::DofWidget(QWidget *parent) {
  if (parent)
    setParent(parent);
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  // A box's position here is its index in the text form, from 0 for "x" to 5 for "g", so
  // reordering the labels would change the meaning of saved values.
  for (const char *label : {"x", "y", "z", "a", "b", "g"}) {
    boxes.push_back(new QCheckBox(label));
    layout->addWidget(boxes.back());
  }
}

QString DofWidget::getDof() const {
  QStringList checked;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]->isChecked())
      checked << QString::number(i);
  return "[" + checked.join(';') + "]";
}

void DofWidget::setDof(const QString &dof) {
  // Splitting an empty list gives one empty piece, which converts to 0 and would check "x"; hence
  // "[]" must leave here.
  if (dof.isEmpty() || dof == "[]" || dof.startsWith("[;"))
    return;
  int begin = dof.indexOf('[');
  begin = begin < 0 ? 0 : begin + 1;
  const int end = dof.indexOf(']', begin);
  // For "[1;3]" `begin` is 1 and `end` is 4, so the list is "1;3". Without a closing bracket the
  // length -1 takes the rest of the text, and without an opening one the list starts at 0.
  const QString list = dof.mid(begin, end < 0 ? -1 : end - begin);
  for (const QString &piece : list.split(';')) {
    const int i = piece.toInt();
    if (i >= 0 && i < static_cast<int>(boxes.size()))
      boxes[i]->setChecked(true);
  }
}

DOMElement *DofWidget::initializeUsingXML(DOMElement *element) {
  QString text;
  if (!elementText(element, text))
    return nullptr;
  setDof(text);
  return element;
}

DOMElement *DofWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  appendText(parent, getDof());
  return nullptr;
}

// The name given here must remain the tag of the group's row 0, because initializeUsingXML reads
// its starting element into that row unchecked. The same holds for the two factories below.
FiniteElementsDataWidgetFactory::FiniteElementsDataWidgetFactory(QWidget *parent)
  : DataGroupWidgetFactory(JORVAKFLEX % "elementType", parent) {}
BoundaryConditionWidgetFactory::BoundaryConditionWidgetFactory(QWidget *parent)
  : DataGroupWidgetFactory(JORVAKFLEX % "boundaryNodeNumbers", parent) {}
CMSDataWidgetFactory::CMSDataWidgetFactory(QWidget *parent)
  : DataGroupWidgetFactory(JORVAKFLEX % "interfaceNodeNumbers", parent) {}

}
