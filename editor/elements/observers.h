/*
 * Declares the observer classes and the lists of switches their rows name. JORVAKGUI_OBSERVERS is
 * expanded twice: here with JORVAKGUI_ELEMENT_ROW for the classes, and in observers.cc with
 * JORVAKGUI_REGISTER_ROW for the registrations. A new observer therefore needs one row, plus a
 * switch list if none of those below fits.
 */
#ifndef JORVAKGUI_ELEMENTS_OBSERVERS_H
#define JORVAKGUI_ELEMENTS_OBSERVERS_H

// The observers (one table, columns of element_class.h). Each marks the visualisation switches
// of its row in the runner's copy; the tyre contact observer first those of the mechanical
// link observer, its base, whose level its type path skips. The fallback is UnknownObserver
// (core/kinds.h).

#include "editor/elements/element_class.h"

namespace JorvakGUI {

constexpr Switches forceSwitches{JORVAK, {"enableGlimraForce", "enableGlimraMoment"}};
constexpr Switches contactSwitches{JORVAK,
                                   {"enableGlimraForce", "enableGlimraMoment", "enableGlimraContactPoints",
                                    "enableGlimraNormalForce", "enableGlimraTangentialForce"}};
// The force and moment switches that contactSwitches starts with are left out here, because the
// tyre contact observer gets them from its base through forceSwitches. With the two from the base,
// its element has nine switches marked.
constexpr Switches tyreContactSwitches{JORVAK,
                                       {"enableGlimraContactPoints", "enableGlimraNormalForce",
                                        "enableGlimraLongitudinalForce", "enableGlimraLateralForce",
                                        "enableGlimraOverturningMoment", "enableGlimraRollingResistanceMoment",
                                        "enableGlimraAligningMoment"}};
constexpr Switches frameSwitches{JORVAK,
                                 {"enableGlimraPosition", "enableGlimraVelocity", "enableGlimraAngularVelocity",
                                  "enableGlimraAcceleration", "enableGlimraAngularAcceleration"}};
// The momentum switches of the rigid body observer's dialog get no ID.
constexpr Switches rigidBodySwitches{JORVAK,
                                     {"enableGlimraWeight", "enableGlimraJointForce", "enableGlimraJointMoment",
                                      "enableGlimraAxisOfRotation"}};
constexpr Switches kernelSwitch{JORVAK, {"enableGlimra"}};
// Same switch name as kernelSwitch but in the control vocabulary, matching the namespace column of
// SignalObserver. A list's namespace has to agree with the element that carries the switches.
constexpr Switches controlSwitch{JORVAKCONTROL, {"enableGlimra"}};

// The second column is the C++ base, the third the level that the type path continues. They differ
// only for TyreContactObserver, which derives from MechanicalLinkObserver yet is placed directly
// below Observer. Its row must stay after that of its base, since the classes are declared in row
// order.
#define JORVAKGUI_OBSERVERS(X)                                                                                     \
  X(MechanicalLinkObserver, Observer, Observer, JORVAK, "Mechanical link observer",                                \
    "MechanicalLinkObserverPropertyDialog", forceSwitches)                                                         \
  X(MechanicalConstraintObserver, Observer, Observer, JORVAK, "Mechanical constraint observer",                    \
    "MechanicalConstraintObserverPropertyDialog", forceSwitches)                                                   \
  X(ContactObserver, Observer, Observer, JORVAK, "Contact observer", "ContactObserverPropertyDialog",               \
    contactSwitches)                                                                                               \
  X(TyreContactObserver, MechanicalLinkObserver, Observer, JORVAK, "Tyre contact observer",                        \
    "TyreContactObserverPropertyDialog", tyreContactSwitches)                                                      \
  X(FrameObserver, Observer, Observer, JORVAK, "Frame observer", "FrameObserverPropertyDialog", frameSwitches)     \
  X(RigidBodyObserver, Observer, Observer, JORVAK, "Rigid body observer", "RigidBodyObserverPropertyDialog",       \
    rigidBodySwitches)                                                                                             \
  X(InverseKinematicsConstraintObserver, Observer, Observer, JORVAK, "Inverse kinematics constraint observer",     \
    "InverseKinematicsConstraintObserverPropertyDialog", kernelSwitch)                                             \
  X(SignalObserver, Observer, Observer, JORVAKCONTROL, "Signal observer", "SignalObserverPropertyDialog",           \
    controlSwitch)

JORVAKGUI_OBSERVERS(JORVAKGUI_ELEMENT_ROW)

}

#endif
