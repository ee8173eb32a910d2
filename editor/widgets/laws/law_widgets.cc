/*
 * Holds the constructors of the laws that have a property. Each builds one row and stores it in
 * one of two places: `function`, which LawWidget reads and writes, or `property`, which
 * LawWithProperty handles. A row that is only added to the layout would be shown but neither
 * loaded nor saved.
 */
#include "editor/widgets/laws/law_widgets.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/laws/law_function_factories.h"

namespace JorvakGUI {

namespace {
ExtWidget *coefficient(const QString &label, const std::string &xml) { return scalarProperty(label, xml, "0", false); }
}

RegularizedBilateralConstraintWidget::RegularizedBilateralConstraintWidget(Element *element, QWidget *)
  : GeneralizedForceLawWidget(element) {
  // The factory is handed to keep because the choice over it does not delete it; it lives as long
  // as the law.
  function = addRow(functionProperty("Force function", "forceFunction", keep(new RegularizedBilateralConstraintFunctionFactory)));
}

RegularizedUnilateralConstraintWidget::RegularizedUnilateralConstraintWidget(Element *element, QWidget *)
  : GeneralizedForceLawWidget(element) {
  function =
    addRow(functionProperty("Force function", "forceFunction", keep(new RegularizedUnilateralConstraintFunctionFactory)));
}

UnilateralNewtonImpactWidget::UnilateralNewtonImpactWidget(Element *element, QWidget *)
  : LawWithProperty(element) {
  // `function` stays null in this law, so the coefficient is the only thing written into its
  // element.
  property = addRow(coefficient("Restitution coefficient", "restitutionCoefficient"));
}

// LawWithProperty without arguments names the base of whichever class is being defined, so one
// macro serves both the friction force and the friction impact laws.
#define JORVAKGUI_COULOMB_LAW(Class)                                                                                \
  Class::Class(Element *element, QWidget *) : LawWithProperty(element) {                                           \
    property = addRow(coefficient("Friction coefficient", "frictionCoefficient"));                                 \
  }
JORVAKGUI_COULOMB_LAW(PlanarCoulombFrictionWidget)
JORVAKGUI_COULOMB_LAW(SpatialCoulombFrictionWidget)
JORVAKGUI_COULOMB_LAW(PlanarCoulombImpactWidget)
JORVAKGUI_COULOMB_LAW(SpatialCoulombImpactWidget)
#undef JORVAKGUI_COULOMB_LAW

// A Stribeck law's friction function of the relative velocity "v" (n components), a constant
// at first.
#define JORVAKGUI_STRIBECK_LAW(Class, n, type)                                                                     \
  Class::Class(Element *element, QWidget *parent) : LawWithProperty(element) {                                     \
    property = addRow(functionProperty("Friction function", "frictionFunction",                                         \
                                  keep(new Function1ArgWidgetFactory(lawElement, "v", n, FunctionWidget::type, 1,  \
                                                                     FunctionWidget::scalar, parent, 4))));        \
  }
JORVAKGUI_STRIBECK_LAW(PlanarStribeckFrictionWidget, 1, scalar)
JORVAKGUI_STRIBECK_LAW(SpatialStribeckFrictionWidget, 2, fixedVector)
JORVAKGUI_STRIBECK_LAW(PlanarStribeckImpactWidget, 1, scalar)
JORVAKGUI_STRIBECK_LAW(SpatialStribeckImpactWidget, 2, fixedVector)
#undef JORVAKGUI_STRIBECK_LAW

RegularizedPlanarFrictionWidget::RegularizedPlanarFrictionWidget(Element *element, QWidget *parent)
  : FrictionForceLawWidget(element) {
  // The base constructor has already made lawElement, so the factory can take it here. The 1 is
  // the planar dimension: "gd" and the resulting force have one entry.
  function = addRow(functionProperty("Friction force function", "frictionForceFunction",
                                keep(new FrictionFunctionFactory(lawElement, 1, parent))));
}
RegularizedSpatialFrictionWidget::RegularizedSpatialFrictionWidget(Element *element, QWidget *parent)
  : FrictionForceLawWidget(element) {
  // Spatial friction has two tangential directions, so "gd" and the force have 2 entries.
  function = addRow(functionProperty("Friction force function", "frictionForceFunction",
                                keep(new FrictionFunctionFactory(lawElement, 2, parent))));
}

}
