/*
 * Assembles the property dialogs of the generalized links from ready-made rows and registers them
 * when the program starts. The constructors do all the work: they hand rows to addRow under a tab
 * name, and no dialog here has read or write code of its own. Two helpers supply rows that several
 * dialogs share, namely functions of time and the friction laws.
 */
#include "editor/dialogs/elements/generalized_link_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/elements/bodies.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/laws/law_kinds.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/widget_kinds.h"

namespace JorvakGUI {

namespace {

ExtWidget *time(QWidget *d, Element *link, const QString &label, const char *xml, FunctionWidget::VarType result,
                bool optional) {
  // The function takes one scalar argument, shown as t; `result` chooses whether it returns a
  // scalar or a vector.
  return functionRow(label, new Function1ArgWidgetFactory(link, "t", 1, FunctionWidget::scalar, 1, result, d, 4),
                     JORVAK % xml, optional);
}

// The friction laws of the friction and the clutch.
void frictionLaws(PropertyDialog *d, Element *link, const std::function<void(ExtWidget *)> &add) {
  // Rows leave through `add`, so the calling dialog picks the tab and this free function needs no
  // access to addRow. The force law is mandatory, the impact law optional.
  add(functionRow("Generalized friction force law", new WidgetFactoryFor<FrictionForceLawWidget>(link, d),
                  JORVAK % "generalizedFrictionForceLaw", false));
  add(functionRow("Generalized friction impact law", new WidgetFactoryFor<FrictionImpactLawWidget>(link, d),
                  JORVAK % "generalizedFrictionImpactLaw", true));
}

}

GeneralizedSpringDamperPropertyDialog::GeneralizedSpringDamperPropertyDialog(Element *link)
  : DualRigidBodyLinkPropertyDialog(link) {
  // No addTab call here or in the other dialogs derived from DualRigidBodyLinkPropertyDialog: they
  // rely on that base for the Kinetics tab.
  addRow("Kinetics", functionRow("Generalized force function", new SpringDamperWidgetFactory(link, false, this),
                                 JORVAK % "generalizedForceFunction", false));
  // A mandatory scalar that starts at 0. Its unit list is empty, as a generalized length may be a
  // distance or an angle.
  addRow("General", Rows::scalar("Generalized Unloaded length", JORVAK % "generalizedUnloadedLength", "0",
                                 QStringList(), 0, false));
}

GeneralizedFrictionPropertyDialog::GeneralizedFrictionPropertyDialog(Element *link)
  : DualRigidBodyLinkPropertyDialog(link) {
  frictionLaws(this, link, [this](ExtWidget *r) { addRow("Kinetics", r); });
  // The result is a vector here but a scalar for the clutch below, so the two calls cannot be
  // merged into frictionLaws.
  addRow("Kinetics", time(this, link, "Generalized normal force function", "generalizedNormalForceFunction",
                          FunctionWidget::fixedVector, false));
}

GeneralizedClutchPropertyDialog::GeneralizedClutchPropertyDialog(Element *link)
  : DualRigidBodyLinkPropertyDialog(link) {
  frictionLaws(this, link, [this](ExtWidget *r) { addRow("Kinetics", r); });
  // The row is kept in a variable because it is optional and is switched on in the next step. A
  // new clutch thus starts with an engagement function, which the user can still turn off.
  ExtWidget *engagement =
    addRow("Kinetics", time(this, link, "Engagement function", "engagementFunction", FunctionWidget::scalar, true));
  engagement->setActive(true);
  addRow("Kinetics", time(this, link, "Generalized normal force function", "generalizedNormalForceFunction",
                          FunctionWidget::scalar, false));
}

GeneralizedElasticConnectionPropertyDialog::GeneralizedElasticConnectionPropertyDialog(Element *link)
  : DualRigidBodyLinkPropertyDialog(link) {
  addRow("Kinetics", functionRow("Generalized force function", new ElasticFunctionFactory(link, true, this),
                                 JORVAK % "generalizedForceFunction", false));
}

GeneralizedGearPropertyDialog::GeneralizedGearPropertyDialog(Element *link) : RigidBodyLinkPropertyDialog(link) {
  // This base class is not the dual link one, so the Kinetics tab must be added before a row is
  // placed on it.
  addTab("Kinetics", 1);
  addRow("General", Rows::widget("Gear output", new ElementOfReferenceWidget<RigidBody>(link, nullptr, this),
                                 JORVAK % "gearOutput", false));
  // Takes 1 to 100 bodies. The list widget gets the name gearInput and writes one such element per
  // entry, so the row's own name stays empty. The final true gives each entry a ratio.
  addRow("General", Rows::widget("Gear inputs",
                                 new ElementsOfReferenceWidget<RigidBody>(JORVAK % "gearInput", link, 1, 100, this, true),
                                 Plexary::FQN(), false));
  // The kernel needs the law: the row is mandatory.
  addRow("Kinetics", functionRow("Generalized force law", new WidgetFactoryFor<GeneralizedForceLawWidget>,
                                 JORVAK % "generalizedForceLaw", false));
}

GeneralizedElasticStructurePropertyDialog::GeneralizedElasticStructurePropertyDialog(Element *link)
  : RigidBodyLinkPropertyDialog(link) {
  addTab("Kinetics", 1);
  // The kernel's entries carry no ratio: the list has no ratio column.
  addRow("General", Rows::widget("Rigid bodies",
                                 new ElementsOfReferenceWidget<RigidBody>(JORVAK % "rigidBody", link, 1, 100, this, false),
                                 Plexary::FQN(), false));
  // Uses the same factory with the same arguments as the elastic connection, so both links offer
  // the same choice of force functions.
  addRow("Kinetics", functionRow("Generalized force function", new ElasticFunctionFactory(link, true, this),
                                 JORVAK % "generalizedForceFunction", false));
}

namespace {
// The constant exists for its initialiser: installDialogs runs while the program's static objects
// are set up, before main. A new dialog class in this group needs its own entry in the list to be
// registered.
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(GeneralizedSpringDamperPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedFrictionPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedClutchPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedElasticConnectionPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedGearPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedElasticStructurePropertyDialog),
});
}

}
