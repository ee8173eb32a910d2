#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/functions/symbolic_function.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/widget_kinds.h"

namespace JorvakGUI {

QStringList stiffnessUnits() { return {"N/mm", "N/m"}; }
QStringList dampingUnits() { return {"N*s/m"}; }

namespace {

ScalarWidgetFactory *stiffnessFactory(const QString &value) {
  return new ScalarWidgetFactory(value, UnitLists(2, stiffnessUnits()), UnitIndices(2, 1), "0");
}
ScalarWidgetFactory *dampingFactory(const QString &value) {
  return new ScalarWidgetFactory(value, UnitLists(2, dampingUnits()), UnitIndices(2, 0), "0");
}
ScalarWidgetFactory *marginalVelocityFactory() {
  static ScalarWidgetFactory f("0.01", UnitLists(2), UnitIndices(2, 0), "0");
  return &f;
}
ScalarWidgetFactory *coefficientFactory() {
  static ScalarWidgetFactory f("0", UnitLists(2), UnitIndices(2, 0), "0");
  return &f;
}
WidgetFactory *symMatFactory(bool varSize) {
  static SymMatWidgetFactory fixed(zeroMatrix(3, 3), UnitLists(3), UnitIndices(3, 2));
  static SymMatSizeVarWidgetFactory var(zeroMatrix(3, 3), UnitLists(3), UnitIndices(3, 2));
  return varSize ? static_cast<WidgetFactory *>(&var) : &fixed;
}


}

SpringDamperCoefficientsWidget::SpringDamperCoefficientsWidget() : SpringDamperCoefficientsWidget("0", "0") {}

SpringDamperCoefficientsWidget::SpringDamperCoefficientsWidget(const QString &stiffness, const QString &damping) {
  addProperty(valueProperty("Stiffness coefficient", "stiffnessCoefficient", keep(stiffnessFactory(stiffness)), false));
  addProperty(valueProperty("Damping coefficient", "dampingCoefficient", keep(dampingFactory(damping)), false));
}

NonlinearSpringDamperForceWidget::NonlinearSpringDamperForceWidget(Element *element, QWidget *parent)
  : PropertyFunctionWidget(element) {
  addProperty(functionProperty("Force deflection function", "forceDeflectionFunction",
                               keep(new Function1ArgWidgetFactory(functionElement, "s", 1, scalar, 1, scalar, parent, 4))));
  addProperty(functionProperty("Force velocity function", "forceVelocityFunction",
                               keep(new Function1ArgWidgetFactory(functionElement, "sd", 1, scalar, 1, scalar, parent, 4))));
}

LinearElasticFunctionWidget::LinearElasticFunctionWidget(bool varSize) {
  ExtWidget *stiffness = addProperty(valueProperty("Generalized stiffness matrix", "stiffnessMatrix",
                                                   symMatFactory(varSize), false));
  ExtWidget *damping = addProperty(valueProperty("Generalized damping matrix", "dampingMatrix", symMatFactory(false), true));
  connect(stiffness->getWidgetVirtual(), &Widget::widgetChanged, this, &LinearElasticFunctionWidget::updateWidget);
  connect(damping, &Widget::widgetChanged, this, &LinearElasticFunctionWidget::updateWidget);
}

void LinearElasticFunctionWidget::updateWidget() {
  ExtWidget *damping = getProperty(1);
  if (!damping->isActive())
    return;
  auto *choice = static_cast<ChoiceWidget *>(getProperty(0)->getWidgetVirtual());
  if (choice->getIndex() != 0)
    return; // a file or an expression: not evaluated to size the damping matrix
  guardedSlot([this, damping] {
    const int n = getProperty(0)->getFirstWidget<PhysicalVariableWidget>()->rows();
    damping->resize_(n, n);
  });
}

void LinearElasticFunctionWidget::resize_(int m, int n) {
  getProperty(0)->resize_(m, n);
  if (getProperty(1)->isActive())
    getProperty(1)->resize_(m, n);
}

LinearRegularizedCoulombFrictionWidget::LinearRegularizedCoulombFrictionWidget() {
  addProperty(valueProperty("Marginal velocity", "marginalVelocity", marginalVelocityFactory(), true));
  addProperty(valueProperty("Friction coefficient", "frictionCoefficient", coefficientFactory(), false));
}

LinearRegularizedStribeckFrictionWidget::LinearRegularizedStribeckFrictionWidget(Element *element, QWidget *parent)
  : PropertyFunctionWidget(element) {
  addProperty(valueProperty("Marginal velocity", "marginalVelocity", marginalVelocityFactory(), true));
  addProperty(functionProperty("Friction function", "frictionFunction",
                               keep(new Function1ArgWidgetFactory(functionElement, "v", 1, scalar, 1, scalar, parent, 4))));
}

SpringDamperWidgetFactory::SpringDamperWidgetFactory(Element *element, bool varSize_, QWidget *parent)
  : FunctionWidgetFactory(element, parent), varSize(varSize_) {
  add("Linear elastic function", JORVAK % "LinearElasticFunction");
  add("Linear spring damper force", JORVAK % "LinearSpringDamperForce");
  add("Nonlinear spring damper force", JORVAK % "NonlinearSpringDamperForce");
  add("Symbolic function", JORVAK % "SymbolicFunction");
  add("Unknown function", JORVAK % "UnknownFunction");
}

Widget *SpringDamperWidgetFactory::createWidget(int i) {
  using V = FunctionWidget::VarType;
  switch (i) {
  case 0:
    return new LinearElasticFunctionWidget(varSize);
  case 1:
    return new LinearSpringDamperForceWidget;
  case 2:
    return new NonlinearSpringDamperForceWidget(element, parent);
  case 3:
    return new SymbolicFunctionWidget({"s", "sd"}, {1, 1}, {V::scalar, V::scalar}, 1, V::scalar);
  case 4:
    return new UnknownWidget<FunctionWidget>;
  default:
    return nullptr;
  }
}

ConstraintWidgetFactory::ConstraintWidgetFactory(Element *element, QWidget *parent)
  : FunctionWidgetFactory(element, parent) {
  add("General constraint function", JORVAK % "generalConstraintFunction");
  add("State dependent constraint function", JORVAK % "stateDependentConstraintFunction");
  add("Time dependent constraint function", JORVAK % "timeDependentConstraintFunction");
}

Widget *ConstraintWidgetFactory::createWidget(int i) {
  using V = FunctionWidget::VarType;
  switch (i) {
  case 0:
    return new OwningChoiceWidget(new Function2ArgWidgetFactory(element, {"q", "t"}, {1, 1},
                                                                {V::variableVector, V::scalar}, 1, V::fixedVector,
                                                                parent));
  case 1:
    return new OwningChoiceWidget(
      new Function1ArgWidgetFactory(element, "q", 1, V::variableVector, 1, V::fixedVector, parent, 4));
  case 2:
    return new OwningChoiceWidget(new Function1ArgWidgetFactory(element, "t", 1, V::scalar, 1, V::fixedVector, parent, 4));
  default:
    return nullptr;
  }
}

}
