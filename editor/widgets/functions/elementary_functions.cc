#include "editor/widgets/functions/elementary_functions.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/values/vector_widgets.h"

namespace JorvakGUI {

namespace {

// Factories shared by every widget of this unit; the choices only use them.
WidgetFactory *coefficientVector() {
  static VecSizeVarWidgetFactory f(3, 1, 100, 1, UnitLists(3), UnitIndices(3, 0), false, false, true, "0");
  return &f;
}
WidgetFactory *boolFactory() {
  static BoolWidgetFactory f("0");
  return &f;
}
WidgetFactory *fixedVector3() {
  static VecWidgetFactory f(3, UnitLists(3), UnitIndices(3, 0), false, false, true);
  return &f;
}
WidgetFactory *matrix3x2() {
  static MatRowsVarWidgetFactory f(3, 2, UnitLists(3), UnitIndices(3, 0), false);
  return &f;
}
WidgetFactory *scalarZero() {
  static ScalarWidgetFactory f("0", UnitLists(2), UnitIndices(2, 0), "0");
  return &f;
}

}

ExtWidget *PropertyFunctionWidget::getProperty(int i) const { return static_cast<ExtWidget *>(properties.at(i)); }

ConstantFunctionWidget::ConstantFunctionWidget() { addProperty(scalarProperty("a0", "a0", "0", false)); }

LinearFunctionWidget::LinearFunctionWidget() {
  addProperty(scalarProperty("a0", "a0", "0", true));
  addProperty(scalarProperty("a1", "a1", "0", false));
}

QuadraticFunctionWidget::QuadraticFunctionWidget() {
  addProperty(scalarProperty("a0", "a0", "0", true));
  addProperty(scalarProperty("a1", "a1", "0", true));
  addProperty(scalarProperty("a2", "a2", "0", false));
}

PolynomFunctionWidget::PolynomFunctionWidget() {
  addProperty(valueProperty("Coefficients", "coefficients", coefficientVector(), false));
}

SinusoidalFunctionWidget::SinusoidalFunctionWidget() {
  addProperty(scalarProperty("Amplitude", "amplitude", "0", false));
  addProperty(scalarProperty("Frequency", "frequency", "0", false));
  addProperty(scalarProperty("Phase", "phase", "0", true));
  addProperty(scalarProperty("Offset", "offset", "0", true));
}

ModuloFunctionWidget::ModuloFunctionWidget() { addProperty(scalarProperty("Denominator", "denominator", "0", false)); }

BoundedFunctionWidget::BoundedFunctionWidget() {
  addProperty(scalarProperty("Lower bound", "lowerBound", "0", false));
  addProperty(scalarProperty("Upper bound", "upperBound", "1", false));
}

LimitedFunctionWidget::LimitedFunctionWidget(WidgetFactory *factory) : PropertyFunctionWidget(factory->element) {
  addProperty(new ExtWidget("Function", new ChoiceWidget(factory, QBoxLayout::TopToBottom, 0), false, false,
                            JORVAK % "function"));
  addProperty(scalarProperty("Limit", "limit", "0", false));
}

void LimitedFunctionWidget::resize_(int m, int n) { properties[0]->resize_(m, n); }

FourierFunctionWidget::FourierFunctionWidget() {
  addProperty(scalarProperty("Frequency", "frequency", "1", false));
  addProperty(scalarProperty("a0", "a0", "0", true));
  static FourierFunctionWidgetFactory coefficients;
  choice = new ChoiceWidget(&coefficients, QBoxLayout::TopToBottom, 5);
  propertyLayout()->addWidget(choice);
  properties.push_back(choice);
  addProperty(valueProperty("Amplitude phase form", "amplitudePhaseForm", boolFactory(), true));
}

void FourierFunctionWidget::resize_(int m, int) {
  if (choice->getIndex() == 1) {
    auto *ab = choice->getFirstWidget<ExtWidget>()->getFirstWidget<ChoiceWidget>();
    if (ab->getIndex() != 0)
      return;
    const int r = ab->getFirstWidget<MatRowsVarWidget>()->rows();
    choice->resize_(r, m + 1);
  } else {
    auto *container = choice->getFirstWidget<ContainerWidget>();
    auto *a = container->getWidgetVirtual(0)->getFirstWidget<ChoiceWidget>();
    if (a->getIndex() != 0)
      return;
    const int s = a->getFirstWidget<VecSizeVarWidget>()->rows();
    choice->resize_(s, m);
  }
}

Widget *FourierFunctionWidgetFactory::createWidget(int i) {
  if (i == 0) {
    auto *container = new ContainerWidget;
    container->addWidget(valueProperty("a", "a", coefficientVector(), false));
    container->addWidget(valueProperty("b", "b", fixedVector3(), false));
    return container;
  }
  if (i == 1)
    return valueProperty("ab", "ab", matrix3x2(), false);
  return nullptr;
}

Widget *CoefficientWidgetFactory::createWidget(int) {
  return new ChoiceWidget(scalarZero(), QBoxLayout::RightToLeft, 5);
}

}
