/*
 * Declares the sensor dialogs as a shallow tree. SignalPropertyDialog and SensorPropertyDialog
 * inherit their constructors and add no rows; the classes below them get theirs from a macro that
 * declares nothing but a constructor. A class that only groups sensors by the kind of measured
 * element stands between SensorPropertyDialog and the dialogs that add a number.
 */
#ifndef JORVAKGUI_DIALOGS_ELEMENTS_SENSOR_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_SENSOR_DIALOGS_H

// The sensors' dialogs: each names the measured element by its path (mandatory, `ref` of its
// element) and most pick one entry of the measured quantity by its number (optional, "1").
// Every row stands on "General" in the control vocabulary.

#include "editor/dialogs/elements/link_dialogs.h"

namespace JorvakGUI {

// A named step between the link dialogs and the signals, with no rows of its own. The multiplexer,
// switch and other signal dialogs derive directly from it, so a row added here would show in those
// and in the sensors alike.
class JORVAKGUI_EXPORT SignalPropertyDialog : public LinkPropertyDialog {
    Q_OBJECT
  public:
    using LinkPropertyDialog::LinkPropertyDialog;
};

// Adds only the protected helper for number rows. It is written out by hand because the macro
// below has no room for further members.
class JORVAKGUI_EXPORT SensorPropertyDialog : public SignalPropertyDialog {
    Q_OBJECT
  public:
    using SignalPropertyDialog::SignalPropertyDialog;

  protected:
    //! The optional number "1" of that label and element.
    void addNumber(const QString &label, const char *xml);
};

// Each use needs a matching constructor in the source file. The macro ends the class with its own
// semicolon, so the uses below carry none.
#define JORVAKGUI_SENSOR_DIALOG(Class, Base)                                                                       \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
      Q_OBJECT                                                                                                     \
    public:                                                                                                        \
      explicit Class(Element *sensor);                                                                             \
  };

// The order matters: a base must be fully defined before a class derives from it, so each group's
// common class precedes its members.
JORVAKGUI_SENSOR_DIALOG(ObjectSensorPropertyDialog, SensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(RigidBodyJointForceSensorPropertyDialog, ObjectSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(RigidBodyJointMomentSensorPropertyDialog, ObjectSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(LinkSensorPropertyDialog, SensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(MechanicalLinkForceSensorPropertyDialog, LinkSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(MechanicalLinkMomentSensorPropertyDialog, LinkSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(ConstraintSensorPropertyDialog, SensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(MechanicalConstraintForceSensorPropertyDialog, ConstraintSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(MechanicalConstraintMomentSensorPropertyDialog, ConstraintSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(FrameSensorPropertyDialog, SensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(FunctionSensorPropertyDialog, SensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(ContactSensorPropertyDialog, SensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(TyreContactSensorPropertyDialog, SensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(TyreContactPositionSensorPropertyDialog, TyreContactSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(TyreContactOrientationSensorPropertyDialog, TyreContactSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(TyreContactVelocitySensorPropertyDialog, TyreContactSensorPropertyDialog)
JORVAKGUI_SENSOR_DIALOG(TyreContactAngularVelocitySensorPropertyDialog, TyreContactSensorPropertyDialog)

#undef JORVAKGUI_SENSOR_DIALOG

}

#endif
