/*
 * Edits functions given by tables of values, over one variable or two, with optional interpolation
 * settings. The factories offer each table either as separate entries or as one combined matrix,
 * and a ChoiceWidget switches between the two. Changes of the abscissae travel by signal to
 * updateWidget, which resizes the dependent values so that the counts agree. Sizes are taken from
 * literal entries only. Children that the table cannot show are held as DOM copies and written
 * back in its place.
 */
#include "editor/widgets/functions/table_functions.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/xml_text.h"
#include <QVBoxLayout>

using namespace xercesc;

namespace JorvakGUI {

VerbatimChildren::VerbatimChildren() : doc(scratchDocument()) {
  // A document can have only one root element, so this one serves as the container for any number
  // of copies. It is never written out, and the other methods rely on its being there.
  doc->appendChild(doc->createElement(Plexary::X() % "kept"));
}

VerbatimChildren::~VerbatimChildren() = default;

// Replaces whatever an earlier read left. Only direct children in the JORVAK namespace with a
// listed name are taken, in document order.
void VerbatimChildren::read(DOMElement *element, const std::vector<std::string> &names) {
  DOMElement *kept = doc->getDocumentElement();
  // Removing a node only detaches it; release frees its memory, which the document would otherwise
  // hold until its own end.
  while (DOMNode *c = kept->getFirstChild())
    kept->removeChild(c)->release();
  for (DOMElement *c = element->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    const Plexary::FQN name = Plexary::wrapElement(c)->getTagName();
    // The loop does not stop at a match, so a name listed twice would store the child twice.
    for (const std::string &n : names)
      if (name == JORVAK % n)
        kept->appendChild(doc->importNode(c, true));
  }
}

// A DOM node belongs to its document, so each child is imported before it is appended. The stored
// copies stay in place, and writing can be repeated.
void VerbatimChildren::write(DOMElement *parent) const {
  for (DOMElement *c = doc->getDocumentElement()->getFirstElementChild(); c; c = c->getNextElementSibling())
    parent->appendChild(parent->getOwnerDocument()->importNode(c, true));
}

bool VerbatimChildren::empty() const { return !doc->getDocumentElement()->getFirstElementChild(); }

namespace {

UnitLists noUnits() { return UnitLists(3, noUnitUnits()); }

// Does not take over the factory, which suits the static ones; a factory made for one entry goes
// through ownedEntry.
ExtWidget *entry(const std::string &xml, WidgetFactory *factory) {
  return new ExtWidget(QString::fromStdString(xml), new ChoiceWidget(factory, QBoxLayout::RightToLeft, 5), false,
                       false, JORVAK % xml);
}

// The entries own their factories through this holder, a child of the entry.
class FactoryHolder : public QObject {
  public:
    FactoryHolder(WidgetFactory *f, QObject *parent) : QObject(parent), factory(f) {}
    std::unique_ptr<WidgetFactory> factory;
};
ExtWidget *ownedEntry(const std::string &xml, WidgetFactory *factory) {
  ExtWidget *e = entry(xml, factory);
  // No pointer is kept: as a child of the entry, the holder is deleted with it and takes the
  // factory along.
  new FactoryHolder(factory, e);
  return e;
}

WidgetFactory *abscissae() {
  static VecSizeVarWidgetFactory f(3, 1, 100, 1, noUnits(), UnitIndices(3, 0), false, true, true, "0");
  return &f;
}

// The value widget of a literal entry: the choice's first form; null for a file or an
// expression, which is not evaluated to size anything.
PhysicalVariableWidget *literal(Widget *entryWidget) {
  // The cast is valid only for widgets made by entry or ownedEntry, whose inner widget is a
  // ChoiceWidget.
  auto *choice = static_cast<ChoiceWidget *>(entryWidget->getWidgetVirtual());
  if (choice->getIndex() != 0)
    return nullptr;
  return choice->getFirstWidget<PhysicalVariableWidget>();
}

const std::vector<QString> &interpolationMethods() {
  // The inner quotation marks are part of each text.
  static const std::vector<QString> methods{"\"cSplinePeriodic\"", "\"cSplineNatural\"", "\"piecewiseLinear\""};
  return methods;
}

}

ExtWidget *textChoiceProperty(const QString &label, const std::string &xml, const std::vector<QString> &texts,
                              int index) {
  return new ExtWidget(label, new TextChoiceWidget(texts, index, true), true, false, JORVAK % xml);
}

ExtWidget *interpolationMethodProperty(const QString &label, const std::string &xml) {
  return textChoiceProperty(label, xml, interpolationMethods(), 1);
}

// Form 0 holds x and y apart, form 1 joins them in one matrix with a leading column for x. With n
// equal to 3, y has 3 columns and xy has 4. A fixedVector result gets factories whose column count
// cannot vary.
Widget *TabularFunctionWidgetFactory::createWidget(int i) {
  const bool fixed = k == FunctionWidget::fixedVector;
  if (i == 0) {
    auto *container = new ContainerWidget;
    // x must be child 0 and y child 1, as updateWidget and resize_ fetch them by position.
    container->addWidget(entry("x", abscissae()));
    WidgetFactory *y = fixed ? static_cast<WidgetFactory *>(new MatWidgetFactory(zeroMatrix(3, n), noUnits(),
                                                                                 UnitIndices(3, 0), true))
                             : new MatColsVarWidgetFactory(3, n, noUnits(), UnitIndices(3, 0), true);
    container->addWidget(ownedEntry("y", y));
    return container;
  }
  if (i == 1) {
    WidgetFactory *xy = fixed ? static_cast<WidgetFactory *>(
                                  new MatRowsVarWidgetFactory(3, n + 1, noUnits(), UnitIndices(3, 0), true))
                              : new MatRowsColsVarWidgetFactory(3, n + 1, noUnits(), UnitIndices(3, 0), true);
    return ownedEntry("xy", xy);
  }
  return nullptr;
}

Widget *TwoDimensionalTabularFunctionWidgetFactory::createWidget(int i) {
  if (i == 0) {
    auto *container = new ContainerWidget;
    container->addWidget(entry("x", abscissae()));
    container->addWidget(entry("y", abscissae()));
    // Nothing here depends on the instance, so the matrix factories are static and go through
    // entry, not ownedEntry.
    static MatWidgetFactory z(zeroMatrix(3, 3), noUnits(), UnitIndices(3, 0), true);
    container->addWidget(entry("z", &z));
    return container;
  }
  if (i == 1) {
    static MatRowsColsVarWidgetFactory xyz(3, 3, UnitLists(3), UnitIndices(3, 0), true);
    return entry("xyz", &xyz);
  }
  return nullptr;
}

TableFunctionWidget::TableFunctionWidget(WidgetFactory *factory) {
  static TwoDimensionalTabularFunctionWidgetFactory grid;
  // A given factory is taken over through keep; null selects the static grid factory, which all
  // such widgets share.
  table = new ChoiceWidget(factory ? keep(factory) : &grid, QBoxLayout::TopToBottom, 5);
  propertyLayout()->addWidget(table);
}

DOMElement *TableFunctionWidget::initializeUsingXML(DOMElement *element) {
  // The table gets the function's own element, because x, y and the combined matrix are its direct
  // children.
  table->initializeUsingXML(element);
  return element;
}

DOMElement *TableFunctionWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  DOMElement *e = FunctionWidget::writeXMLFile(parent, nullptr);
  table->writeXMLFile(e, nullptr);
  return e;
}

TabularFunctionWidget::TabularFunctionWidget(int retSize, VarType retType)
  : TableFunctionWidget(new TabularFunctionWidgetFactory(retSize, retType)) {
  // Called once by hand, since the form built by the base constructor came before the connections
  // below.
  choiceChanged();
  connect(table, &Widget::widgetChanged, this, &TabularFunctionWidget::choiceChanged);
  connect(table, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

void TabularFunctionWidget::choiceChanged() {
  if (table->getIndex() != 0)
    return;
  // Fits y to x at once, as x may have changed its size without y following while the connection
  // was missing.
  updateWidget();
  Widget *x = table->getWidgetVirtual()->getWidgetVirtual(0);
  // This slot runs on every change of the table, not just a switch of form; without the comparison
  // each run would add another connection to the same x.
  if (x != connectedX) {
    connect(x, &Widget::widgetChanged, this, &TabularFunctionWidget::updateWidget);
    connectedX = x;
  }
}

void TabularFunctionWidget::updateWidget() {
  if (table->getIndex() != 0)
    return;
  guardedSlot([this] {
    Widget *container = table->getWidgetVirtual();
    Widget *y = container->getWidgetVirtual(1);
    // y takes the rows of x and keeps its own columns: 5 abscissae and a 3 by 2 y give a 5 by 2 y.
    // If either is a file or an expression, nothing is resized.
    PhysicalVariableWidget *x = literal(container->getWidgetVirtual(0)), *yValue = literal(y);
    if (x && yValue)
      y->resize_(x->rows(), yValue->cols());
  });
}

// Here m is the size of the function's result, which means columns in the table, while the rows
// stay as they are. With 4 rows and m equal to 2, y becomes 4 by 2 and xy 4 by 3, the extra column
// being x.
void TabularFunctionWidget::resize_(int m, int) {
  guardedSlot([this, m] {
    Widget *form = table->getWidgetVirtual();
    if (table->getIndex() == 0) {
      PhysicalVariableWidget *x = literal(form->getWidgetVirtual(0));
      if (x)
        form->getWidgetVirtual(1)->resize_(x->rows(), m);
    } else if (PhysicalVariableWidget *xy = literal(form))
      form->resize_(xy->rows(), m + 1);
  });
}

PiecewisePolynomFunctionWidget::PiecewisePolynomFunctionWidget(int retSize, VarType retType)
  : TabularFunctionWidget(retSize, retType) {
  interpolationMethod = interpolationMethodProperty("Interpolation method", "interpolationMethod");
  extrapolationMethod = textChoiceProperty("Extrapolation method", "extrapolationMethod",
                                           {"\"error\"", "\"continuePolynom\"", "\"linear\""}, 0);
  propertyLayout()->addWidget(interpolationMethod);
  propertyLayout()->addWidget(extrapolationMethod);
}

DOMElement *PiecewisePolynomFunctionWidget::initializeUsingXML(DOMElement *element) {
  // Must come first, as empty() then decides whether the table is read. If breaks or coefficients
  // are present, the table keeps its former contents.
  breaks.read(element, {"breaks", "coefficients"});
  if (breaks.empty())
    table->initializeUsingXML(element);
  interpolationMethod->initializeUsingXML(element);
  extrapolationMethod->initializeUsingXML(element);
  return element;
}

DOMElement *PiecewisePolynomFunctionWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  // Goes past TableFunctionWidget::writeXMLFile, which would write the table even when kept
  // children take its place.
  DOMElement *e = FunctionWidget::writeXMLFile(parent, nullptr);
  // The table and the kept children exclude each other, and the interpolation method is written
  // with the table only. The extrapolation method follows in both cases.
  if (breaks.empty()) {
    table->writeXMLFile(e, nullptr);
    interpolationMethod->writeXMLFile(e, nullptr);
  } else
    breaks.write(e);
  extrapolationMethod->writeXMLFile(e, nullptr);
  return e;
}

TwoDimensionalTabularFunctionWidget::TwoDimensionalTabularFunctionWidget() : TableFunctionWidget(nullptr) {
  choiceChanged();
  connect(table, &Widget::widgetChanged, this, &TwoDimensionalTabularFunctionWidget::choiceChanged);
}

void TwoDimensionalTabularFunctionWidget::choiceChanged() {
  if (table->getIndex() != 0)
    return;
  Widget *container = table->getWidgetVirtual();
  Widget *x = container->getWidgetVirtual(0), *y = container->getWidgetVirtual(1);
  // x and y are tracked separately, so replacing one does not connect the other twice.
  if (x != connectedX) {
    connect(x, &Widget::widgetChanged, this, &TwoDimensionalTabularFunctionWidget::updateWidget);
    connectedX = x;
  }
  if (y != connectedY) {
    connect(y, &Widget::widgetChanged, this, &TwoDimensionalTabularFunctionWidget::updateWidget);
    connectedY = y;
  }
}

void TwoDimensionalTabularFunctionWidget::updateWidget() {
  if (table->getIndex() != 0)
    return;
  guardedSlot([this] {
    Widget *container = table->getWidgetVirtual();
    PhysicalVariableWidget *x = literal(container->getWidgetVirtual(0)), *y = literal(container->getWidgetVirtual(1));
    // Rows of z follow y and columns follow x: 4 values of x and 2 of y give a 2 by 4 matrix.
    if (x && y)
      container->getWidgetVirtual(2)->resize_(y->rows(), x->rows());
  });
}

TwoDimensionalPiecewisePolynomFunctionWidget::TwoDimensionalPiecewisePolynomFunctionWidget() {
  // The array order is also the order in which both methods are read and written, after the table.
  method[0] = interpolationMethodProperty("Interpolation method of the first dimension",
                                          "interpolationMethodFirstDimension");
  method[1] = interpolationMethodProperty("Interpolation method of the second dimension",
                                          "interpolationMethodSecondDimension");
  propertyLayout()->addWidget(method[0]);
  propertyLayout()->addWidget(method[1]);
}

DOMElement *TwoDimensionalPiecewisePolynomFunctionWidget::initializeUsingXML(DOMElement *element) {
  TableFunctionWidget::initializeUsingXML(element);
  for (ExtWidget *m : method)
    m->initializeUsingXML(element);
  return element;
}

DOMElement *TwoDimensionalPiecewisePolynomFunctionWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  DOMElement *e = TableFunctionWidget::writeXMLFile(parent, nullptr);
  for (ExtWidget *m : method)
    m->writeXMLFile(e, nullptr);
  return e;
}

}
