/*
 * Builds the property rows of the gravity function and the return-signal row of the signal
 * function, and supplies the list of functions a gravity can be given as. The factory constructor
 * registers labels with their XML types by position, and createWidget turns the same position into
 * a widget. Rows are likewise found by position, so the order of additions is part of the contract
 * in both places.
 */
#include "editor/widgets/functions/gravity_signal_functions.h"
#include "editor/core/kinds.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/widget_kinds.h"
#include "editor/widgets/visualisation/property_rows.h"

namespace JorvakGUI {

namespace {
// The function-local static is shared by all gravity widgets and lives until the program ends, so
// the returned pointer must not be deleted.
WidgetFactory *standardGravity() {
  static ScalarWidgetFactory f("9.80665", UnitLists(2, {"m/s^2"}), UnitIndices(2, 0), "0");
  return &f;
}
WidgetFactory *meanRadius() {
  static ScalarWidgetFactory f("6371e3", UnitLists(2, lengthUnits()), UnitIndices(2, 4), "0");
  return &f;
}

// Signals are links; the browser offers links under the title of signals.
class SignalReferenceWidget : public BasicElementOfReferenceWidget {
  public:
    SignalReferenceWidget(Element *element, QWidget *parent)
      : BasicElementOfReferenceWidget(element, nullptr, browserOf<Link>(parent, "Signal")) {}
    Element *findElement(const QString &path) override { return getByPath<Link>(element, path); }
};
}

GravityFunctionWidget::GravityFunctionWidget() {
  addProperty(valueProperty("Standard gravity", "standardGravity", standardGravity(), true, JORVAKPHYSICS));
  addProperty(valueProperty("Mean radius", "meanRadius", meanRadius(), true, JORVAKPHYSICS));
}

SignalFunctionWidget::SignalFunctionWidget(Element *element, QWidget *parent) : PropertyFunctionWidget(element) {
  addProperty(new ExtWidget("Return signal", new SignalReferenceWidget(functionElement, parent), false, false,
                            JORVAKCONTROL % "returnSignal"));
}

void SignalFunctionWidget::updateWidget() { getProperty(0)->updateWidget(); }

// The cast holds because the constructor adds the reference widget as property 0; a row added
// before it would break this and updateWidget.
BasicElementOfReferenceWidget *SignalFunctionWidget::getReturnSignal() const {
  return static_cast<BasicElementOfReferenceWidget *>(getProperty(0)->getWidgetVirtual());
}

GravityFunctionWidgetFactory::GravityFunctionWidgetFactory() : FunctionWidgetFactory(nullptr, nullptr) {
  // The order must match the cases of createWidget and the indices in the header: 1 is the
  // default, 3 the fallback.
  add("Constant function", JORVAK % "ConstantFunction");
  add("Gravity function", JORVAKPHYSICS % "GravityFunction");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *GravityFunctionWidgetFactory::createWidget(int i) {
  using V = FunctionWidget::VarType;
  switch (i) {
  case 0:
    return new ConstantFunctionWidget;
  case 1:
    return new GravityFunctionWidget;
  case 2:
    // The single argument g is a scalar, so its dimension of 1 is not used and getArg1Size gives
    // 0.
    return new SymbolicFunctionWidget({"g"}, {1}, {V::scalar}, 1, V::scalar);
  case 3:
    return new UnknownWidget<GravityFunctionWidget>;
  default:
    return nullptr;
  }
}

}
