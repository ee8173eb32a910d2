/*
 * Builds the property dialogs of the observers. A dialog's constructor does all the work: it opens
 * the "Visualization" tab, then calls reference and visualisation, which turn a label and an
 * element name into a row. Both compose the qualified name from the member `ns` at the moment of
 * the call, so a dialog in another vocabulary must change `ns` before its first row. The tyre
 * contact dialog extends the link dialog's rows, while the others start from the bare base. The
 * table at the end hands the dialog makers to installDialogs during static initialisation.
 */
#include "editor/dialogs/elements/observer_dialogs.h"
#include "editor/dialogs/elements/link_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/elements/bodies.h"
#include "editor/elements/constraints.h"
#include "editor/elements/signals.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/visualisation/iv_widgets.h"
#include "editor/widgets/visualisation/property_rows.h"

namespace JorvakGUI {

// Hue, saturation and value as fractions of one, kept as texts: 0.333333 of the 360 degree colour
// circle is about 120 degrees, which is green. Full saturation and value make it pure.
std::vector<QString> getGreenColor() { return {"0.333333", "1", "1"}; }

// Hue 0 is red, and the other two texts are the same as for green, so the two colours differ in
// hue alone.
std::vector<QString> getRedColor() { return {"0", "1", "1"}; }

namespace {

// Drawn from the point of the quantity, in `color`.
Widget *arrow(const std::vector<QString> &color) {
  // Makes a new widget on each call. A Qt widget has a single parent, so two rows cannot share one
  // arrow.
  return new ArrowJVKGLMRWidget(color, ArrowJVKGLMRWidget::getColorRepresentation(), 1);
}

// Unlike arrow, it takes no colour from the caller. It too must be called once per row.
Widget *interaction() { return new InteractionArrowJVKGLMRWidget(ArrowJVKGLMRWidget::getColorRepresentation()); }

}

// Adds no tab and no row of its own. Derived constructors have to open "Visualization" themselves
// before they call visualisation.
ObserverPropertyDialog::ObserverPropertyDialog(Element *observer) : ElementPropertyDialog(observer) {}

// The template's body stands in this source file, so only the dialogs defined here can instantiate
// it. A derived dialog in another source file would need the body moved to the header.
template<class T>
void ObserverPropertyDialog::reference(const QString &label, const char *xml, bool optional) {
  // `ns` is read now, not when the dialog is shown: a later change of `ns` leaves this row's name
  // as it is.
  addRow("General", Rows::widget(label, new ElementOfReferenceWidget<T>(element, nullptr, this), ns % xml, optional));
}

// Takes a ready widget, so the caller picks the kind of drawing and this method only fixes the
// tab, the vocabulary and the optional flag.
void ObserverPropertyDialog::visualisation(const QString &label, const char *xml, Widget *widget) {
  addRow("Visualization", Rows::widget(label, widget, ns % xml, true));
}

// Also serves as the base of the tyre contact dialog, so a row added or removed here changes that
// dialog as well.
MechanicalLinkObserverPropertyDialog::MechanicalLinkObserverPropertyDialog(Element *o) : ObserverPropertyDialog(o) {
  // Index 1 places the tab right after the first one. It comes before the visualisation calls,
  // which address the tab by this name.
  addTab("Visualization", 1);
  // The explicit false makes the row mandatory. The output frame below leaves the argument out and
  // gets the default, true.
  reference<Link>("Mechanical link", "mechanicalLink", false);
  reference<Frame>("Output frame", "outputFrame");
  visualisation("Enable glimra force", "enableGlimraForce", interaction());
  visualisation("Enable glimra moment", "enableGlimraMoment", interaction());
}

// Has the same drawings as the link observer, but its reference browses constraints and is stored
// under another element name, so it cannot inherit that dialog's rows.
MechanicalConstraintObserverPropertyDialog::MechanicalConstraintObserverPropertyDialog(Element *o)
  : ObserverPropertyDialog(o) {
  addTab("Visualization", 1);
  reference<Constraint>("Mechanical constraint", "mechanicalConstraint", false);
  reference<Frame>("Output frame", "outputFrame");
  visualisation("Enable glimra force", "enableGlimraForce", interaction());
  visualisation("Enable glimra moment", "enableGlimraMoment", interaction());
}

// Derives from the plain observer dialog, not from the link one: the reference has the same label
// and browses the same kind, but its element is named "contact" instead of "mechanicalLink". The
// first two drawings are therefore repeated here.
ContactObserverPropertyDialog::ContactObserverPropertyDialog(Element *o) : ObserverPropertyDialog(o) {
  addTab("Visualization", 1);
  reference<Link>("Mechanical link", "contact", false);
  reference<Frame>("Output frame", "outputFrame");
  visualisation("Enable glimra force", "enableGlimraForce", interaction());
  visualisation("Enable glimra moment", "enableGlimraMoment", interaction());
  visualisation("Enable glimra contact points", "enableGlimraContactPoints", new FrameJVKGLMRWidget);
  visualisation("Enable glimra normal force", "enableGlimraNormalForce", interaction());
  // The tangential force gets a friction arrow, where the normal force above uses the plain
  // interaction arrow.
  visualisation("Enable glimra tangential force", "enableGlimraTangentialForce", new FrictionArrowJVKGLMRWidget);
}

// The base constructor has already opened the tab and added both references and the force and
// moment drawings. The rows below are appended after those, and a second addTab is not needed.
TyreContactObserverPropertyDialog::TyreContactObserverPropertyDialog(Element *o)
  : MechanicalLinkObserverPropertyDialog(o) {
  visualisation("Enable glimra contact points", "enableGlimraContactPoints", new FrameJVKGLMRWidget);
  // Pairs of row label and element name. The array order is the order of the rows in the dialog.
  const std::pair<const char *, const char *> arrows[] = {
    {"Enable glimra normal force", "enableGlimraNormalForce"},
    {"Enable glimra longitudinal force", "enableGlimraLongitudinalForce"},
    {"Enable glimra lateral force", "enableGlimraLateralForce"},
    {"Enable glimra overturning moment", "enableGlimraOverturningMoment"},
    {"Enable glimra rolling resistance moment", "enableGlimraRollingResistanceMoment"},
    {"Enable glimra aligning moment", "enableGlimraAligningMoment"},
  };
  // interaction() is called inside the loop so that each of the six rows receives its own widget.
  // The first pass adds "Enable glimra normal force" for the element enableGlimraNormalForce.
  for (const auto &[label, xml] : arrows)
    visualisation(label, xml, interaction());
}

// Both references browse frames and differ in element name and in being mandatory: "frame" is the
// observed one, "outputFrame" may be left out.
FrameObserverPropertyDialog::FrameObserverPropertyDialog(Element *o) : ObserverPropertyDialog(o) {
  addTab("Visualization", 1);
  reference<Frame>("Frame", "frame", false);
  reference<Frame>("Output frame", "outputFrame");
  const std::pair<const char *, const char *> arrows[] = {
    {"Enable glimra position", "enableGlimraPosition"},
    {"Enable glimra velocity", "enableGlimraVelocity"},
    {"Enable glimra angular velocity", "enableGlimraAngularVelocity"},
    {"Enable glimra acceleration", "enableGlimraAcceleration"},
    {"Enable glimra angular acceleration", "enableGlimraAngularAcceleration"},
  };
  // All five quantities start with a green arrow, made anew for each row.
  for (const auto &[label, xml] : arrows)
    visualisation(label, xml, arrow(getGreenColor()));
}

// The widget is chosen per quantity: joint force and moment are drawn as interaction arrows, the
// axis of rotation as a blue arrow, and the weight and the momentum quantities as red ones.
RigidBodyObserverPropertyDialog::RigidBodyObserverPropertyDialog(Element *o) : ObserverPropertyDialog(o) {
  addTab("Visualization", 1);
  reference<RigidBody>("Rigid body", "rigidBody", false);
  reference<Frame>("Frame of reference", "frameOfReference");
  reference<Frame>("Output frame", "outputFrame");
  visualisation("Enable glimra weight", "enableGlimraWeight", arrow(getRedColor()));
  visualisation("Enable glimra joint force", "enableGlimraJointForce", interaction());
  visualisation("Enable glimra joint moment", "enableGlimraJointMoment", interaction());
  visualisation("Enable glimra axis of rotation", "enableGlimraAxisOfRotation", arrow(getBlueColor()));
  visualisation("Enable glimra momentum", "enableGlimraMomentum", arrow(getRedColor()));
  visualisation("Enable glimra angular momentum", "enableGlimraAngularMomentum", arrow(getRedColor()));
  // The kernel's vocabulary spells this one so.
  visualisation("Enable glimra derivative of momentum", "enableGlimraDerivatveOfMomentum", arrow(getRedColor()));
  visualisation("Enable glimra derivative of angular momentum", "enableGlimraDerivativeOfAngularMomentum",
                arrow(getRedColor()));
}

// There is a single drawing here, so its element is plain "enableGlimra" with no quantity in the
// name.
InverseKinematicsConstraintObserverPropertyDialog::InverseKinematicsConstraintObserverPropertyDialog(Element *o)
  : ObserverPropertyDialog(o) {
  addTab("Visualization", 1);
  reference<InverseKinematicsConstraint>("Inverse kinematics constraint", "inverseKinematicsConstraint", false);
  reference<Frame>("Output frame", "outputFrame");
  visualisation("Enable glimra", "enableGlimra", arrow(getRedColor()));
}

SignalObserverPropertyDialog::SignalObserverPropertyDialog(Element *o) : ObserverPropertyDialog(o) {
  addTab("Visualization", 1);
  // Must stand before the first reference: the rows below, the annotation included, take their
  // names from it. The base class's default would put them in the kernel's vocabulary.
  ns = JORVAKCONTROL;
  reference<Signal>("Signal", "signal", false);
  reference<Signal>("Position", "position");
  visualisation("Enable glimra", "enableGlimra", arrow(getRedColor()));
  auto *f = new GLMRIvScreenAnnotationWidgetFactory;
  // functionRow already returns a finished row, so visualisation, which wraps a bare widget, is
  // bypassed. The tab, the vocabulary and the optional flag are therefore given by hand.
  addRow("Visualization", functionRow("Open Inventor screen annotation", f, ns % "glimraIvScreenAnnotation", true));
}

namespace {
// Initialising this constant is what runs installDialogs, without any explicit call. A new
// observer dialog needs an entry here too; the common base class is not listed, as it has no rows
// to offer.
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(MechanicalLinkObserverPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(MechanicalConstraintObserverPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(ContactObserverPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(TyreContactObserverPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(FrameObserverPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(RigidBodyObserverPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(InverseKinematicsConstraintObserverPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(SignalObserverPropertyDialog),
});
}

}
