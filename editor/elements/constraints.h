/*
 * Declares the constraint classes through macros, with no data of their own: three levels that
 * only group other classes, and seven concrete classes with an XML name and a display text. The
 * macro turns the class name into the XML name, so renaming a class also changes the element name
 * it stands for.
 */
#ifndef JORVAKGUI_ELEMENTS_CONSTRAINTS_H
#define JORVAKGUI_ELEMENTS_CONSTRAINTS_H

// The constraint classes of the kernel vocabulary and their levels. Their properties stay in
// their elements (edited in their dialogs); the fallback is UnknownConstraint (core/kinds.h).

#include "editor/elements/element_class.h"

namespace JorvakGUI {

// Each level must precede the classes derived from it. GeneralizedGearConstraint sits directly
// under GeneralizedConstraint, so it does not count as a dual one.
JORVAKGUI_ELEMENT_LEVEL(MechanicalConstraint, Constraint, "Mechanical constraint")
JORVAKGUI_ELEMENT_LEVEL(GeneralizedConstraint, MechanicalConstraint, "Generalized constraint")
JORVAKGUI_ELEMENT_LEVEL(GeneralizedDualConstraint, GeneralizedConstraint, "Generalized dual constraint")

JORVAKGUI_ELEMENT_CLASS(GeneralizedAccelerationConstraint, GeneralizedDualConstraint, JORVAK,
                        "Generalized acceleration constraint")
JORVAKGUI_ELEMENT_CLASS(GeneralizedConnectionConstraint, GeneralizedDualConstraint, JORVAK,
                        "Generalized connection constraint")
JORVAKGUI_ELEMENT_CLASS(GeneralizedGearConstraint, GeneralizedConstraint, JORVAK, "Generalized gear constraint")
JORVAKGUI_ELEMENT_CLASS(GeneralizedPositionConstraint, GeneralizedDualConstraint, JORVAK,
                        "Generalized position constraint")
JORVAKGUI_ELEMENT_CLASS(GeneralizedVelocityConstraint, GeneralizedDualConstraint, JORVAK,
                        "Generalized velocity constraint")
JORVAKGUI_ELEMENT_CLASS(InverseKinematicsConstraint, Constraint, JORVAK, "Inverse kinematics constraint")
JORVAKGUI_ELEMENT_CLASS(JointConstraint, MechanicalConstraint, JORVAK, "Joint constraint")

}

#endif
