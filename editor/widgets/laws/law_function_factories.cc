/*
 * Pairs, for each factory, the alternatives listed by the constructor's add calls with the widgets
 * createWidget makes for them. Both sides count from 0 in the same order, and getFallbackIndex in
 * the header counts likewise, so a new alternative has to shift all three together.
 */
#include "editor/widgets/laws/law_function_factories.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/widget_kinds.h"

namespace JorvakGUI {

RegularizedBilateralConstraintFunctionFactory::RegularizedBilateralConstraintFunctionFactory()
  : FunctionWidgetFactory(nullptr, nullptr) {
  add("Linear regularized bilateral constraint", JORVAK % "LinearRegularizedBilateralConstraint");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *RegularizedBilateralConstraintFunctionFactory::createWidget(int i) {
  if (i == 0)
    return new LinearRegularizedBilateralConstraintWidget;
  // Index 1 must stay equal to getFallbackIndex; an index outside the two alternatives gives null.
  return i == 1 ? new UnknownWidget<FunctionWidget> : nullptr;
}

RegularizedUnilateralConstraintFunctionFactory::RegularizedUnilateralConstraintFunctionFactory()
  : FunctionWidgetFactory(nullptr, nullptr) {
  add("Linear regularized unilateral constraint", JORVAK % "LinearRegularizedUnilateralConstraint");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *RegularizedUnilateralConstraintFunctionFactory::createWidget(int i) {
  if (i == 0)
    return new LinearRegularizedUnilateralConstraintWidget;
  // The same order as in the bilateral factory: 1 is the fallback, and above it comes null.
  return i == 1 ? new UnknownWidget<FunctionWidget> : nullptr;
}

FrictionFunctionFactory::FrictionFunctionFactory(Element *element, int n_, QWidget *parent)
  : FunctionWidgetFactory(element, parent), n(n_) {
  add("Linear regularized Coulomb friction", JORVAK % "LinearRegularizedCoulombFriction");
  add("Linear regularized Stribeck friction", JORVAK % "LinearRegularizedStribeckFriction");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *FrictionFunctionFactory::createWidget(int i) {
  switch (i) {
    case 0:
      return new LinearRegularizedCoulombFrictionWidget;
    case 1:
      // The one alternative here that is handed the element and the parent widget.
      return new LinearRegularizedStribeckFrictionWidget(element, parent);
    case 2:
      // Argument sizes stand in the order of the names: for n = 2, "gd" has 2 entries, "laN" 1 and
      // the result 2. For n = 1 "gd" and the result are still vectors, of one entry.
      return new SymbolicFunctionWidget({"gd", "laN"}, {n, 1}, {FunctionWidget::variableVector, FunctionWidget::scalar},
                                        n, FunctionWidget::variableVector);
    case 3:
      return new UnknownWidget<FunctionWidget>;
    default:
      return nullptr;
  }
}

}
