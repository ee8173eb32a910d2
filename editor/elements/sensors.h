/*
 * Declares the sensor classes from one table, on top of the Signal level taken from signals.h. The
 * levels and the two plain bases come first, then JORVAKGUI_SENSORS is expanded with
 * JORVAKGUI_ELEMENT_ROW, and sensors.cc expands the same table with JORVAKGUI_REGISTER_ROW. A
 * sensor's C++ base and its place in the menus are separate columns, so a shared base need not
 * show up as a submenu. As all of them descend from Signal, an element reference that chooses
 * signals can also choose a sensor.
 */
#ifndef JORVAKGUI_ELEMENTS_SENSORS_H
#define JORVAKGUI_ELEMENTS_SENSORS_H

// The sensors of the control vocabulary: signals below Sensor (one table, columns of
// element_class.h). The frame, object, contact and tyre contact sensors have a level of their
// own (a submenu of the add menus); the link and constraint sensors share a base that adds no
// level, so their type paths continue Sensor's.

#include "editor/elements/signals.h"

namespace JorvakGUI {

// Sensor has to precede the four levels below it, and all of them have to precede the table's
// expansion, because a C++ base class must be complete where it is derived from. The levels are
// not rows of the table, so sensors.cc registers none of them and they never appear as elements
// that can be added; they only group the sensors that name them.
JORVAKGUI_ELEMENT_LEVEL(Sensor, Signal, "Sensor")
JORVAKGUI_ELEMENT_LEVEL(FrameSensor, Sensor, "Frame sensor")
JORVAKGUI_ELEMENT_LEVEL(ObjectSensor, Sensor, "Object sensor")
JORVAKGUI_ELEMENT_LEVEL(ContactSensor, Sensor, "Contact sensor")
JORVAKGUI_ELEMENT_LEVEL(TyreContactSensor, Sensor, "Tyre contact sensor")
class JORVAKGUI_EXPORT LinkSensor : public Sensor {};
// Like LinkSensor, this is an empty class without kind statics of its own, which is why it adds no
// step to a type path. The rows built on these two give Sensor as their third column:
// MechanicalLinkForceSensor derives from LinkSensor but is listed directly under Sensor. Naming
// LinkSensor in that column would refer to a level that does not exist.
class JORVAKGUI_EXPORT ConstraintSensor : public Sensor {};

// The second column is the C++ base and the third the level for the type path; they are equal
// except in the LinkSensor and ConstraintSensor rows. Dialogs may be shared: the six frame sensors
// all name FrameSensorPropertyDialog, while the two rigid body joint sensors have dialogs of their
// own although they sit below ObjectSensor like the generalized ones. The dialog is given as a
// string, so a misspelt name is not caught when this header is compiled. No sensor has a
// visualisation switch to mark, hence noSwitches in every row. FunctionSensor and
// StateMachineSensor need no group and hang directly below Sensor.
#define JORVAKGUI_SENSORS(X)                                                                                       \
  X(PositionSensor, FrameSensor, FrameSensor, JORVAKCONTROL, "Position sensor", "FrameSensorPropertyDialog",       \
    noSwitches)                                                                                                    \
  X(OrientationSensor, FrameSensor, FrameSensor, JORVAKCONTROL, "Orientation sensor", "FrameSensorPropertyDialog", \
    noSwitches)                                                                                                    \
  X(VelocitySensor, FrameSensor, FrameSensor, JORVAKCONTROL, "Velocity sensor", "FrameSensorPropertyDialog",       \
    noSwitches)                                                                                                    \
  X(AngularVelocitySensor, FrameSensor, FrameSensor, JORVAKCONTROL, "Angular velocity sensor",                     \
    "FrameSensorPropertyDialog", noSwitches)                                                                       \
  X(AccelerationSensor, FrameSensor, FrameSensor, JORVAKCONTROL, "Acceleration sensor",                            \
    "FrameSensorPropertyDialog", noSwitches)                                                                       \
  X(AngularAccelerationSensor, FrameSensor, FrameSensor, JORVAKCONTROL, "Angular acceleration sensor",             \
    "FrameSensorPropertyDialog", noSwitches)                                                                       \
  X(GeneralizedPositionSensor, ObjectSensor, ObjectSensor, JORVAKCONTROL, "Generalized position sensor",           \
    "ObjectSensorPropertyDialog", noSwitches)                                                                      \
  X(GeneralizedVelocitySensor, ObjectSensor, ObjectSensor, JORVAKCONTROL, "Generalized velocity sensor",           \
    "ObjectSensorPropertyDialog", noSwitches)                                                                      \
  X(GeneralizedAccelerationSensor, ObjectSensor, ObjectSensor, JORVAKCONTROL, "Generalized acceleration sensor",   \
    "ObjectSensorPropertyDialog", noSwitches)                                                                      \
  X(RigidBodyJointForceSensor, ObjectSensor, ObjectSensor, JORVAKCONTROL, "Rigid body joint force sensor",         \
    "RigidBodyJointForceSensorPropertyDialog", noSwitches)                                                         \
  X(RigidBodyJointMomentSensor, ObjectSensor, ObjectSensor, JORVAKCONTROL, "Rigid body joint moment sensor",       \
    "RigidBodyJointMomentSensorPropertyDialog", noSwitches)                                                        \
  X(GeneralizedRelativePositionSensor, LinkSensor, Sensor, JORVAKCONTROL, "Generalized relative position sensor",  \
    "LinkSensorPropertyDialog", noSwitches)                                                                        \
  X(GeneralizedRelativeVelocitySensor, LinkSensor, Sensor, JORVAKCONTROL, "Generalized relative velocity sensor",  \
    "LinkSensorPropertyDialog", noSwitches)                                                                        \
  X(GeneralizedForceSensor, LinkSensor, Sensor, JORVAKCONTROL, "Generalized force sensor",                         \
    "LinkSensorPropertyDialog", noSwitches)                                                                        \
  X(MechanicalLinkForceSensor, LinkSensor, Sensor, JORVAKCONTROL, "Mechanical link force sensor",                  \
    "MechanicalLinkForceSensorPropertyDialog", noSwitches)                                                         \
  X(MechanicalLinkMomentSensor, LinkSensor, Sensor, JORVAKCONTROL, "Mechanical link moment sensor",                \
    "MechanicalLinkMomentSensorPropertyDialog", noSwitches)                                                        \
  X(MechanicalConstraintForceSensor, ConstraintSensor, Sensor, JORVAKCONTROL, "Mechanical constraint force sensor", \
    "MechanicalConstraintForceSensorPropertyDialog", noSwitches)                                                   \
  X(MechanicalConstraintMomentSensor, ConstraintSensor, Sensor, JORVAKCONTROL,                                     \
    "Mechanical constraint moment sensor", "MechanicalConstraintMomentSensorPropertyDialog", noSwitches)           \
  X(GeneralizedRelativeContactPositionSensor, ContactSensor, ContactSensor, JORVAKCONTROL,                         \
    "Generalized relative contact position sensor", "ContactSensorPropertyDialog", noSwitches)                     \
  X(GeneralizedRelativeContactVelocitySensor, ContactSensor, ContactSensor, JORVAKCONTROL,                         \
    "Generalized relative contact velocity sensor", "ContactSensorPropertyDialog", noSwitches)                     \
  X(GeneralizedContactForceSensor, ContactSensor, ContactSensor, JORVAKCONTROL, "Generalized contact force sensor", \
    "ContactSensorPropertyDialog", noSwitches)                                                                     \
  X(TyreContactPositionSensor, TyreContactSensor, TyreContactSensor, JORVAKCONTROL, "Tyre contact position sensor", \
    "TyreContactPositionSensorPropertyDialog", noSwitches)                                                         \
  X(TyreContactOrientationSensor, TyreContactSensor, TyreContactSensor, JORVAKCONTROL,                             \
    "Tyre contact orientation sensor", "TyreContactOrientationSensorPropertyDialog", noSwitches)                   \
  X(TyreContactVelocitySensor, TyreContactSensor, TyreContactSensor, JORVAKCONTROL, "Tyre contact velocity sensor", \
    "TyreContactVelocitySensorPropertyDialog", noSwitches)                                                         \
  X(TyreContactAngularVelocitySensor, TyreContactSensor, TyreContactSensor, JORVAKCONTROL,                         \
    "Tyre contact angular velocity sensor", "TyreContactAngularVelocitySensorPropertyDialog", noSwitches)          \
  X(TyreModelSensor, TyreContactSensor, TyreContactSensor, JORVAKCONTROL, "Tyre model sensor",                     \
    "TyreContactSensorPropertyDialog", noSwitches)                                                                 \
  X(FunctionSensor, Sensor, Sensor, JORVAKCONTROL, "Function sensor", "FunctionSensorPropertyDialog", noSwitches)  \
  X(StateMachineSensor, Sensor, Sensor, JORVAKCONTROL, "State machine sensor", "StateMachineSensorPropertyDialog",  \
    noSwitches)

// This expansion declares the classes only. Registration is left to sensors.cc, so that including
// this header elsewhere does not register the sensors again. Both expansions read the same rows,
// which keeps the declared and the registered sensors in step.
JORVAKGUI_SENSORS(JORVAKGUI_ELEMENT_ROW)

}

#endif
