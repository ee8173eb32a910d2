/*
 * Builds the property dialogs of the sensors, with the rows added by the constructors along the
 * class chain. An intermediate class adds the reference to the measured element, and a class
 * derived from it appends the number of the entry to pick, so the reference comes first in the
 * dialog. The function sensor is the exception: it measures no element and has a function row
 * instead. The table at the end passes the dialog makers to installDialogs during static
 * initialisation.
 */
#include "editor/dialogs/elements/sensor_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/elements/links.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/reference_widgets.h"

namespace JorvakGUI {

namespace {

// The mandatory reference to the measured element of kind T.
template<class T>
ExtWidget *reference(QDialog *dialog, Element *sensor, const QString &label, const char *xml, bool optional = false) {
  // The sensor is handed to the reference widget as the element the reference belongs to, the
  // dialog as the window it works for. `optional` is false unless the caller says otherwise, as
  // the frame sensor does for its output frame.
  return Rows::widget(label, new ElementOfReferenceWidget<T>(sensor, nullptr, dialog), JORVAKCONTROL % xml, optional);
}

}

// Shared by the sensors that pick one entry. It can be called from any constructor derived from
// SensorPropertyDialog, and the row lands below those already added.
void SensorPropertyDialog::addNumber(const QString &label, const char *xml) {
  // The label and the element name are not part of the factory's key, so all these number rows
  // draw on the one factory kept under "scalar:1::0".
  addRow("General", Rows::scalar(label, JORVAKCONTROL % xml, "1", QStringList(), 0, true));
}

// Serves as a sensor dialog itself and as the base of the two joint sensors below.
ObjectSensorPropertyDialog::ObjectSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  addRow("General", reference<Object>(this, s, "Object of reference", "object"));
}

// Inherits the object row, so the reference browses objects in general and not only rigid bodies.
RigidBodyJointForceSensorPropertyDialog::RigidBodyJointForceSensorPropertyDialog(Element *s)
  : ObjectSensorPropertyDialog(s) {
  addNumber("Joint force number", "jointForceNumber");
}

// Differs from the joint force dialog in the label and element of its number.
RigidBodyJointMomentSensorPropertyDialog::RigidBodyJointMomentSensorPropertyDialog(Element *s)
  : ObjectSensorPropertyDialog(s) {
  addNumber("Joint moment number", "jointMomentNumber");
}

// The link row placed here is the first sensor row of the force and moment dialogs derived from
// it.
LinkSensorPropertyDialog::LinkSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  addRow("General", reference<Link>(this, s, "Link of reference", "link"));
}

// The element "forceNumber" is also used by the constraint force sensor; the two dialogs differ in
// the reference they inherit.
MechanicalLinkForceSensorPropertyDialog::MechanicalLinkForceSensorPropertyDialog(Element *s)
  : LinkSensorPropertyDialog(s) {
  addNumber("Force number", "forceNumber");
}

MechanicalLinkMomentSensorPropertyDialog::MechanicalLinkMomentSensorPropertyDialog(Element *s)
  : LinkSensorPropertyDialog(s) {
  addNumber("Moment number", "momentNumber");
}

// Plays the part for constraints that LinkSensorPropertyDialog plays for links.
ConstraintSensorPropertyDialog::ConstraintSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  addRow("General", reference<Constraint>(this, s, "Constraint of reference", "constraint"));
}

// Repeats the link force sensor's number row, since the two have no common base below
// SensorPropertyDialog.
MechanicalConstraintForceSensorPropertyDialog::MechanicalConstraintForceSensorPropertyDialog(Element *s)
  : ConstraintSensorPropertyDialog(s) {
  addNumber("Force number", "forceNumber");
}

MechanicalConstraintMomentSensorPropertyDialog::MechanicalConstraintMomentSensorPropertyDialog(Element *s)
  : ConstraintSensorPropertyDialog(s) {
  addNumber("Moment number", "momentNumber");
}

// Both rows browse frames. The measured one is mandatory, and the explicit true makes the output
// frame optional.
FrameSensorPropertyDialog::FrameSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  addRow("General", reference<Frame>(this, s, "Frame of reference", "frame"));
  addRow("General", reference<Frame>(this, s, "Output frame", "outputFrame", true));
}

FunctionSensorPropertyDialog::FunctionSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  // The factory takes this sensor and this dialog, so it is made for each dialog and not kept in
  // the shared table. The argument is named "t", and the result is declared a vector of variable
  // size, where the physics functions return a scalar.
  auto *f = new Function1ArgWidgetFactory(s, "t", 1, FunctionWidget::scalar, 1, FunctionWidget::variableVector, this, 4);
  addRow("General", functionRow("Function", f, JORVAKCONTROL % "function", false));
}

// The contact and the number of the single contact are added together, as no other dialog here
// derives from this one.
ContactSensorPropertyDialog::ContactSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  addRow("General", reference<Contact>(this, s, "Contact of reference", "contact"));
  addNumber("Single contact number", "singleContactNumber");
}

// Holds the reference that the four tyre contact sensors below have in common; a change to this
// row reaches all of them.
TyreContactSensorPropertyDialog::TyreContactSensorPropertyDialog(Element *s) : SensorPropertyDialog(s) {
  addRow("General", reference<TyreContact>(this, s, "Tyre Contact of reference", "tyreContact"));
}

// The base constructor has run by now, so the number follows the tyre contact row. The three
// dialogs below work the same way, each with its own element name.
TyreContactPositionSensorPropertyDialog::TyreContactPositionSensorPropertyDialog(Element *s)
  : TyreContactSensorPropertyDialog(s) {
  addNumber("Position number", "positionNumber");
}

TyreContactOrientationSensorPropertyDialog::TyreContactOrientationSensorPropertyDialog(Element *s)
  : TyreContactSensorPropertyDialog(s) {
  addNumber("Orientation number", "orientationNumber");
}

TyreContactVelocitySensorPropertyDialog::TyreContactVelocitySensorPropertyDialog(Element *s)
  : TyreContactSensorPropertyDialog(s) {
  addNumber("Velocity number", "velocityNumber");
}

TyreContactAngularVelocitySensorPropertyDialog::TyreContactAngularVelocitySensorPropertyDialog(Element *s)
  : TyreContactSensorPropertyDialog(s) {
  addNumber("Angular velocity number", "angularVelocityNumber");
}

namespace {
// Evaluated during static initialisation. A new sensor dialog needs its own entry here besides its
// declaration and constructor.
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(ObjectSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(RigidBodyJointForceSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(RigidBodyJointMomentSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(LinkSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(MechanicalLinkForceSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(MechanicalLinkMomentSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(MechanicalConstraintForceSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(MechanicalConstraintMomentSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(FrameSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(FunctionSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(ContactSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(TyreContactSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(TyreContactPositionSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(TyreContactOrientationSensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(TyreContactVelocitySensorPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(TyreContactAngularVelocitySensorPropertyDialog),
});
}

}
