/*
 * Builds the property dialogs of the field-force links. Small helpers make the rows that several
 * dialogs repeat, and each constructor places them on its tabs. Gravitation and weight open their
 * own "Kinetics" and "Visualization" tabs through fieldTabs and add a connection row, whereas
 * buoyancy, drag and aerodynamics rely on the floating frame base for the tab they draw on.
 * Factories without ties to an element are shared between dialogs, and those that hold the link or
 * the dialog are made per row.
 */
#include "editor/dialogs/elements/physics_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/elements/bodies.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/contour_functions.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/functions/gravity_signal_functions.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/visualisation/element_visualisation.h"

namespace JorvakGUI {

namespace {

// The last true makes the row active from the start, unlike the observers' drawings, which keep
// the default of false.
ExtWidget *arrow() {
  return Rows::widget("Enable glimra", new InteractionArrowJVKGLMRWidget(ArrowJVKGLMRWidget::getColorRepresentation()),
                      JORVAKPHYSICS % "enableGlimra", true, true);
}

// The weight and buoyancy dialogs use one factory under this key, which works because it is built
// without reference to a link or dialog. Mode 0 replaces the default 5 of Rows::choice.
ExtWidget *gravity() {
  return Rows::choice("Gravity function", Rows::shared("gravity function", [] { return new GravityFunctionWidgetFactory; }),
                      JORVAKPHYSICS % "gravityFunction", false, false, 0);
}

// A function of one scalar argument named `arg`, "Constant function" at first.
ExtWidget *function(QWidget *dialog, Element *link, const QString &label, const char *xml, const QString &arg) {
  // The factory receives this link and this dialog, so it is made for each row. Kept in the shared
  // table, it would hand the first dialog's pointers to later ones.
  return functionRow(label,
                     new Function1ArgWidgetFactory(link, arg, 1, FunctionWidget::scalar, 1, FunctionWidget::scalar,
                                                   dialog, 4),
                     JORVAKPHYSICS % xml, false);
}

// The kinetics and visualisation tabs of the field forces that connect no frames.
void fieldTabs(PropertyDialog *d) {
  // Index 1 comes before index 2, so "Visualization" lands behind "Kinetics". Call this before
  // adding rows to either tab.
  d->addTab("Kinetics", 1);
  d->addTab("Visualization", 2);
}

}

UniversalGravitationPropertyDialog::UniversalGravitationPropertyDialog(Element *link)
  : MechanicalLinkPropertyDialog(link) {
  fieldTabs(this);
  // Both ends of the connection are rigid bodies, while the weight dialog below connects a frame
  // to a body.
  addRow("Kinetics", Rows::widget("Connections", new ConnectElementsWidget<RigidBody, RigidBody>(2, link, this),
                                  JORVAKPHYSICS % "connect", false));
  // The empty unit list means that no unit is offered, and the index 0 then selects nothing.
  addRow("General", Rows::scalar("Gravitational constant", JORVAKPHYSICS % "gravitationalConstant", "6.67408e-11",
                                 QStringList(), 0, true));
  addRow("Visualization", arrow());
}

WeightPropertyDialog::WeightPropertyDialog(Element *link) : MechanicalLinkPropertyDialog(link) {
  fieldTabs(this);
  auto *connect = new ConnectElementsWidget<Frame, RigidBody>(2, link, this);
  // Needs the concrete widget type, since Rows::widget takes a plain Widget. That is why the
  // widget is held in a local variable first.
  connect->setDefaultReference("../Frame[I]");
  addRow("Kinetics", Rows::widget("Connections", connect, JORVAKPHYSICS % "connect", false));
  addRow("General", gravity());
  addRow("Visualization", arrow());
}

BuoyancyPropertyDialog::BuoyancyPropertyDialog(Element *link) : FloatingFrameLinkPropertyDialog(link) {
  // The index counts from zero: 5 selects "m^3", as "l" takes place 4. Inserting a unit before it
  // means raising the index.
  addRow("General", Rows::scalar("Displaced volume", JORVAKPHYSICS % "displacedVolume", "0",
                                 {"mum^3", "mm^3", "cm^3", "dm^3", "l", "m^3", "km^3"}, 5, false));
  addRow("General", function(this, link, "Density function", "densityFunction", "rho"));
  addRow("General", gravity());
  addRow("Visualization", arrow());
}

DragPropertyDialog::DragPropertyDialog(Element *link) : FloatingFrameLinkPropertyDialog(link) {
  addRow("General", function(this, link, "Drag function", "dragFunction", "v"));
  addRow("Visualization", arrow());
}

AerodynamicsPropertyDialog::AerodynamicsPropertyDialog(Element *link) : FloatingFrameLinkPropertyDialog(link) {
  addRow("General", function(this, link, "Density function", "densityFunction", "rho"));
  // Bound to this link and dialog like the density function, hence also a new factory for each
  // dialog.
  addRow("General", functionRow("Coefficient function", new SpatialContourFunctionWidgetFactory(link, this, "zeta"),
                                JORVAKPHYSICS % "coefficientFunction", false));
  // Index 4 selects "m^2" as the starting unit of the value "1".
  addRow("General", Rows::scalar("Reference surface", JORVAKPHYSICS % "referenceSurface", "1",
                                 {"mum^2", "mm^2", "cm^2", "dm^2", "m^2", "ar^2", "ha", "km^2"}, 4, true));
  // Three components, starting in "m/s" at index 0.
  addRow("General", Rows::vector("Wind speed", JORVAKPHYSICS % "windSpeed", 3, {"m/s", "km/h"}, 0, true));
  addRow("Visualization", arrow());
}

namespace {
// Runs during static initialisation. A dialog class left out of this list is not handed to
// installDialogs.
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(UniversalGravitationPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(WeightPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(BuoyancyPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(DragPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(AerodynamicsPropertyDialog),
});
}

}
