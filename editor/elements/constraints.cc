// The constraint classes.
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_ELEMENT_SHELL(GeneralizedAccelerationConstraint, Constraint, JORVAK, "Generalized acceleration constraint")
JORVAKGUI_ELEMENT_SHELL(GeneralizedConnectionConstraint, Constraint, JORVAK, "Generalized connection constraint")
JORVAKGUI_ELEMENT_SHELL(GeneralizedGearConstraint, Constraint, JORVAK, "Generalized gear constraint")
JORVAKGUI_ELEMENT_SHELL(GeneralizedPositionConstraint, Constraint, JORVAK, "Generalized position constraint")
JORVAKGUI_ELEMENT_SHELL(GeneralizedVelocityConstraint, Constraint, JORVAK, "Generalized velocity constraint")
JORVAKGUI_ELEMENT_SHELL(InverseKinematicsConstraint, Constraint, JORVAK, "Inverse kinematics constraint")
JORVAKGUI_ELEMENT_SHELL(JointConstraint, Constraint, JORVAK, "Joint constraint")
JORVAKGUI_REGISTER(UnknownConstraint)

}
