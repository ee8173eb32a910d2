#include "editor/widgets/functions/combinator_functions.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "xmlhelper/dom.h"
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
// A list of inner functions, each chosen by its own tag.
ListWidget *functionList(WidgetFactory *factory, int m, bool fixedSize, int minSize) {
  return new ListWidget(new ChoiceWidgetFactory(factory, 1), "Function", m, 0, fixedSize, minSize);
}
WidgetFactory *shiftFactory() {
  static BoolWidgetFactory f("0");
  return &f;
}
}

Widget *CompositeFunctionWidgetFactory::createWidget(int i) {
  if (i == 0)
    return new ExtWidget("Inner function", new ChoiceWidget(factory, QBoxLayout::TopToBottom, 0), false, false,
                         JORVAK % "innerFunction");
  if (i == 1)
    return new ExtWidget("Inner functions", functionList(factory, 2, true, 0), false, false,
                         JORVAK % "innerFunctions");
  return nullptr;
}

CompositeFunctionWidget::CompositeFunctionWidget(WidgetFactory *fo1_, WidgetFactory *fo2_, WidgetFactory *fi)
  : FunctionWidget(fo1_->element), fo1(keep(fo1_)), fo2(fo2_ ? keep(fo2_) : nullptr) {
  for (WidgetFactory *f : {fo1, fo2, fi})
    if (f)
      f->element = functionElement;
  keep(fi);
  outer = new ExtWidget("Outer function", new ChoiceWidget(fo1, QBoxLayout::TopToBottom, 0), false, false,
                        JORVAK % "outerFunction");
  inner = new ChoiceWidget(keep(new CompositeFunctionWidgetFactory(fi)), QBoxLayout::TopToBottom, 5);
  propertyLayout()->addWidget(outer);
  propertyLayout()->addWidget(inner);
  for (Widget *w : {static_cast<Widget *>(getOuter()), static_cast<Widget *>(inner)}) {
    connect(w, &Widget::widgetChanged, this, &CompositeFunctionWidget::updateWidget);
    connect(w, &Widget::widgetChanged, this, &Widget::widgetChanged);
  }
  if (fo2)
    connect(inner, &ChoiceWidget::comboChanged, this, &CompositeFunctionWidget::updateFunctionFactory);
  updateWidget();
}

ChoiceWidget *CompositeFunctionWidget::getOuter() const { return static_cast<ChoiceWidget *>(outer->getWidgetVirtual()); }

void CompositeFunctionWidget::updateFunctionFactory() {
  WidgetFactory *f = inner->getIndex() == 1 && fo2 ? fo2 : fo1;
  if (getOuter()->getWidgetFactory() != f) // the same choices keep the outer function chosen
    getOuter()->setWidgetFactory(f);
}

int CompositeFunctionWidget::outerArgSize() const { return outer->getFirstWidget<FunctionWidget>()->getArg1Size(); }

void CompositeFunctionWidget::updateWidget() {
  guardedSlot([this] { inner->resize_(outerArgSize(), 1); });
}

void CompositeFunctionWidget::resize_(int m, int n) {
  outer->resize_(m, n);
  inner->resize_(outerArgSize(), n);
}

int CompositeFunctionWidget::getArg1Size() const {
  if (inner->getIndex() == 0)
    return inner->getFirstWidget<FunctionWidget>()->getArg1Size();
  auto *list = inner->getFirstWidget<ListWidget>();
  Widget *first = list->getWidgetVirtual(0);
  if (!first)
    return 1; // an empty list read: the argument is taken as a scalar
  return first->getFirstWidget<FunctionWidget>()->getArg1Size();
}

xercesc::DOMElement *CompositeFunctionWidget::initializeUsingXML(xercesc::DOMElement *element) {
  // Both orders are valid: an unchanged element is written back as it stood.
  xercesc::DOMElement *first = element->getFirstElementChild();
  innerFirst = first && Plexary::wrapElement(first)->getTagName() != JORVAK % "outerFunction";
  inner->initializeUsingXML(element);
  {
    QSignalBlocker block(getOuter());
    updateFunctionFactory();
  }
  outer->initializeUsingXML(element);
  return element;
}

xercesc::DOMElement *CompositeFunctionWidget::writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *) {
  xercesc::DOMElement *e = FunctionWidget::writeXMLFile(parent, nullptr);
  if (innerFirst)
    inner->writeXMLFile(e, nullptr);
  outer->writeXMLFile(e, nullptr);
  if (!innerFirst)
    inner->writeXMLFile(e, nullptr);
  return e;
}

VectorValuedFunctionWidget::VectorValuedFunctionWidget(WidgetFactory *factory, int retSize, VarType retType)
  : PropertyFunctionWidget(factory->element) {
  keep(factory)->element = functionElement;
  addProperty(new ExtWidget("Components", functionList(factory, retSize, retType != variableVector, 0), false,
                            false, JORVAK % "components"));
}

ListWidget *VectorValuedFunctionWidget::getComponents() const { return getProperty(0)->getFirstWidget<ListWidget>(); }

void VectorValuedFunctionWidget::resize_(int m, int) { getComponents()->setSize(m); }

PiecewiseDefinedFunctionWidget::PiecewiseDefinedFunctionWidget(WidgetFactory *factory)
  : PropertyFunctionWidget(factory->element) {
  keep(factory)->element = functionElement;
  auto *pieces = addProperty(new ExtWidget("Limited functions",
                                           functionList(keep(new LimitedFunctionWidgetFactory(factory)), 1, false, 1),
                                           false, false, JORVAK % "limitedFunctions"));
  addProperty(valueProperty("Shift abscissa", "shiftAbscissa", shiftFactory(), true));
  addProperty(valueProperty("Shift ordinate", "shiftOrdinate", shiftFactory(), true));
  connect(pieces, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

ListWidget *PiecewiseDefinedFunctionWidget::getPieces() const { return getProperty(0)->getFirstWidget<ListWidget>(); }

void PiecewiseDefinedFunctionWidget::resize_(int m, int n) { getProperty(0)->resize_(m, n); }

ContinuedFunctionWidget::ContinuedFunctionWidget(WidgetFactory *factoryF, WidgetFactory *factoryR)
  : PropertyFunctionWidget(factoryF->element) {
  keep(factoryF)->element = functionElement;
  keep(factoryR)->element = functionElement;
  addProperty(functionProperty("Function", "function", factoryF));
  addProperty(functionProperty("Continuation rule", "continuationRule", factoryR));
}

void ContinuedFunctionWidget::resize_(int m, int n) {
  getProperty(0)->resize_(m, n);
  getProperty(1)->resize_(n, n);
}

}
