#ifndef JORVAKGUI_ELEMENTS_MECHANICAL_LINKS_H
#define JORVAKGUI_ELEMENTS_MECHANICAL_LINKS_H

// The mechanical links of three families, one table each (columns of element_class.h): the
// joints with the kinetic excitation, generalized friction and gear; the physics links; the
// spring-dampers with the generalized elastic structure. Their properties stay in their
// elements; those that draw an arrow or a coil spring mark its switch in the runner's copy.

#include "editor/elements/element_class.h"
#include "editor/elements/links.h"

namespace JorvakGUI {

//! The switch of a link's arrow or coil spring, in the kernel's vocabulary.
constexpr Switches kernelLinkSwitch{JORVAK, {"enableGlimra"}};
//! The switch of a physics link's arrow, in the physics vocabulary.
constexpr Switches physicsLinkSwitch{JORVAKPHYSICS, {"enableGlimra"}};

#define JORVAKGUI_JOINTS(X)                                                                                        \
  X(Joint, FloatingFrameLink, FloatingFrameLink, JORVAK, "Joint", "JointPropertyDialog", noSwitches)               \
  X(ElasticJoint, FloatingFrameLink, FloatingFrameLink, JORVAK, "Elastic joint", "ElasticJointPropertyDialog",     \
    noSwitches)                                                                                                    \
  X(KineticExcitation, FloatingFrameLink, FloatingFrameLink, JORVAK, "Kinetic excitation",                         \
    "KineticExcitationPropertyDialog", kernelLinkSwitch)                                                           \
  X(GeneralizedFriction, DualRigidBodyLink, DualRigidBodyLink, JORVAK, "Generalized friction",                     \
    "GeneralizedFrictionPropertyDialog", noSwitches)                                                               \
  X(GeneralizedGear, RigidBodyLink, RigidBodyLink, JORVAK, "Generalized gear", "GeneralizedGearPropertyDialog",    \
    noSwitches)

#define JORVAKGUI_PHYSICS_LINKS(X)                                                                                 \
  X(UniversalGravitation, MechanicalLink, MechanicalLink, JORVAKPHYSICS, "Universal gravitation",                  \
    "UniversalGravitationPropertyDialog", physicsLinkSwitch)                                                       \
  X(Weight, MechanicalLink, MechanicalLink, JORVAKPHYSICS, "Weight", "WeightPropertyDialog", physicsLinkSwitch)    \
  X(Buoyancy, FloatingFrameLink, FloatingFrameLink, JORVAKPHYSICS, "Buoyancy", "BuoyancyPropertyDialog",           \
    physicsLinkSwitch)                                                                                             \
  X(Drag, FloatingFrameLink, FloatingFrameLink, JORVAKPHYSICS, "Drag", "DragPropertyDialog", physicsLinkSwitch)    \
  X(Aerodynamics, FloatingFrameLink, FloatingFrameLink, JORVAKPHYSICS, "Aerodynamics",                             \
    "AerodynamicsPropertyDialog", physicsLinkSwitch)

#define JORVAKGUI_SPRING_DAMPERS(X)                                                                                \
  X(SpringDamper, FixedFrameLink, FixedFrameLink, JORVAK, "Spring damper", "SpringDamperPropertyDialog",           \
    kernelLinkSwitch)                                                                                              \
  X(DirectionalSpringDamper, FloatingFrameLink, FloatingFrameLink, JORVAK, "Directional spring damper",            \
    "DirectionalSpringDamperPropertyDialog", kernelLinkSwitch)                                                     \
  X(IsotropicRotationalSpringDamper, FixedFrameLink, FixedFrameLink, JORVAK, "Isotropic rotational spring damper", \
    "IsotropicRotationalSpringDamperPropertyDialog", noSwitches)                                                   \
  X(GeneralizedSpringDamper, DualRigidBodyLink, DualRigidBodyLink, JORVAK, "Generalized spring damper",            \
    "GeneralizedSpringDamperPropertyDialog", noSwitches)                                                           \
  X(GeneralizedElasticStructure, RigidBodyLink, RigidBodyLink, JORVAK, "Generalized elastic structure",            \
    "GeneralizedElasticStructurePropertyDialog", noSwitches)

JORVAKGUI_JOINTS(JORVAKGUI_ELEMENT_ROW)
JORVAKGUI_PHYSICS_LINKS(JORVAKGUI_ELEMENT_ROW)
JORVAKGUI_SPRING_DAMPERS(JORVAKGUI_ELEMENT_ROW)

}

#endif
