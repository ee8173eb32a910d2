// The constraints unit: the kernel's constraint kinds and the fallback, in this order.
#include "editor/elements/constraints.h"
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER(GeneralizedAccelerationConstraint)
JORVAKGUI_REGISTER(GeneralizedConnectionConstraint)
JORVAKGUI_REGISTER(GeneralizedGearConstraint)
JORVAKGUI_REGISTER(GeneralizedPositionConstraint)
JORVAKGUI_REGISTER(GeneralizedVelocityConstraint)
JORVAKGUI_REGISTER(InverseKinematicsConstraint)
JORVAKGUI_REGISTER(JointConstraint)
JORVAKGUI_REGISTER(UnknownConstraint)

}
