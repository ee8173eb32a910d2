// The observer classes.
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_ELEMENT_SHELL(ContactObserver, Observer, JORVAK, "Contact observer")
JORVAKGUI_ELEMENT_SHELL(FrameObserver, Observer, JORVAK, "Frame observer")
JORVAKGUI_ELEMENT_SHELL(InverseKinematicsConstraintObserver, Observer, JORVAK, "Inverse kinematics constraint observer")
JORVAKGUI_ELEMENT_SHELL(MechanicalConstraintObserver, Observer, JORVAK, "Mechanical constraint observer")
JORVAKGUI_ELEMENT_SHELL(MechanicalLinkObserver, Observer, JORVAK, "Mechanical link observer")
JORVAKGUI_ELEMENT_SHELL(RigidBodyObserver, Observer, JORVAK, "Rigid body observer")
JORVAKGUI_ELEMENT_SHELL(SignalObserver, Observer, JORVAKCONTROL, "Signal observer")
JORVAKGUI_ELEMENT_SHELL(TyreContactObserver, Observer, JORVAK, "Tyre contact observer")
JORVAKGUI_REGISTER(UnknownObserver)

}
