#include "editor/widgets/laws/law_widgets.h"

namespace JorvakGUI {

namespace {
ExtWidget *coefficient(const QString &label, const std::string &xml) { return scalarProperty(label, xml, "0", false); }
}

RegularizedBilateralConstraintWidget::RegularizedBilateralConstraintWidget(Element *element, QWidget *)
  : GeneralizedForceLawWidget(element) {}

RegularizedUnilateralConstraintWidget::RegularizedUnilateralConstraintWidget(Element *element, QWidget *)
  : GeneralizedForceLawWidget(element) {}

UnilateralNewtonImpactWidget::UnilateralNewtonImpactWidget(Element *element, QWidget *)
  : LawWithProperty(element) {
  property = addRow(coefficient("Restitution coefficient", "restitutionCoefficient"));
}

#define JORVAKGUI_COULOMB_LAW(Class)                                                                                \
  Class::Class(Element *element, QWidget *) : LawWithProperty(element) {                                           \
    property = addRow(coefficient("Friction coefficient", "frictionCoefficient"));                                 \
  }
JORVAKGUI_COULOMB_LAW(PlanarCoulombFrictionWidget)
JORVAKGUI_COULOMB_LAW(SpatialCoulombFrictionWidget)
JORVAKGUI_COULOMB_LAW(PlanarCoulombImpactWidget)
JORVAKGUI_COULOMB_LAW(SpatialCoulombImpactWidget)
#undef JORVAKGUI_COULOMB_LAW

PlanarStribeckFrictionWidget::PlanarStribeckFrictionWidget(Element *element, QWidget *) : LawWithProperty(element) {}
SpatialStribeckFrictionWidget::SpatialStribeckFrictionWidget(Element *element, QWidget *) : LawWithProperty(element) {}
PlanarStribeckImpactWidget::PlanarStribeckImpactWidget(Element *element, QWidget *) : LawWithProperty(element) {}
SpatialStribeckImpactWidget::SpatialStribeckImpactWidget(Element *element, QWidget *) : LawWithProperty(element) {}

RegularizedPlanarFrictionWidget::RegularizedPlanarFrictionWidget(Element *element, QWidget *)
  : FrictionForceLawWidget(element) {}
RegularizedSpatialFrictionWidget::RegularizedSpatialFrictionWidget(Element *element, QWidget *)
  : FrictionForceLawWidget(element) {}

}
