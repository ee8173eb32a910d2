// The link classes of the units not yet of their own: friction, gear, joints, kinetic
// excitation, physics, sensors, signal processing, spring-dampers, structure, unknown link.
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_ELEMENT_SHELL(GeneralizedFriction, Link, JORVAK, "Generalized friction")
JORVAKGUI_ELEMENT_SHELL(GeneralizedGear, Link, JORVAK, "Generalized gear")
JORVAKGUI_ELEMENT_SHELL(ElasticJoint, Link, JORVAK, "Elastic joint")
JORVAKGUI_ELEMENT_SHELL(Joint, Link, JORVAK, "Joint")
JORVAKGUI_ELEMENT_SHELL(KineticExcitation, Link, JORVAK, "Kinetic excitation")
JORVAKGUI_REGISTER(UnknownLink)
// Physics
JORVAKGUI_ELEMENT_SHELL(Aerodynamics, Link, JORVAKPHYSICS, "Aerodynamics")
JORVAKGUI_ELEMENT_SHELL(Buoyancy, Link, JORVAKPHYSICS, "Buoyancy")
JORVAKGUI_ELEMENT_SHELL(Drag, Link, JORVAKPHYSICS, "Drag")
JORVAKGUI_ELEMENT_SHELL(Weight, Link, JORVAKPHYSICS, "Weight")
JORVAKGUI_ELEMENT_SHELL(UniversalGravitation, Link, JORVAKPHYSICS, "Universal gravitation")
// Sensors
JORVAKGUI_ELEMENT_SHELL(AccelerationSensor, Link, JORVAKCONTROL, "Acceleration sensor")
JORVAKGUI_ELEMENT_SHELL(AngularAccelerationSensor, Link, JORVAKCONTROL, "Angular acceleration sensor")
JORVAKGUI_ELEMENT_SHELL(AngularVelocitySensor, Link, JORVAKCONTROL, "Angular velocity sensor")
JORVAKGUI_ELEMENT_SHELL(FunctionSensor, Link, JORVAKCONTROL, "Function sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedAccelerationSensor, Link, JORVAKCONTROL, "Generalized acceleration sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedContactForceSensor, Link, JORVAKCONTROL, "Generalized contact force sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedForceSensor, Link, JORVAKCONTROL, "Generalized force sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedPositionSensor, Link, JORVAKCONTROL, "Generalized position sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedRelativeContactPositionSensor, Link, JORVAKCONTROL,
                        "Generalized relative contact position sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedRelativeContactVelocitySensor, Link, JORVAKCONTROL,
                        "Generalized relative contact velocity sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedRelativePositionSensor, Link, JORVAKCONTROL, "Generalized relative position sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedRelativeVelocitySensor, Link, JORVAKCONTROL, "Generalized relative velocity sensor")
JORVAKGUI_ELEMENT_SHELL(GeneralizedVelocitySensor, Link, JORVAKCONTROL, "Generalized velocity sensor")
JORVAKGUI_ELEMENT_SHELL(MechanicalConstraintForceSensor, Link, JORVAKCONTROL, "Mechanical constraint force sensor")
JORVAKGUI_ELEMENT_SHELL(MechanicalConstraintMomentSensor, Link, JORVAKCONTROL, "Mechanical constraint moment sensor")
JORVAKGUI_ELEMENT_SHELL(MechanicalLinkForceSensor, Link, JORVAKCONTROL, "Mechanical link force sensor")
JORVAKGUI_ELEMENT_SHELL(MechanicalLinkMomentSensor, Link, JORVAKCONTROL, "Mechanical link moment sensor")
JORVAKGUI_ELEMENT_SHELL(RigidBodyJointForceSensor, Link, JORVAKCONTROL, "Rigid body joint force sensor")
JORVAKGUI_ELEMENT_SHELL(RigidBodyJointMomentSensor, Link, JORVAKCONTROL, "Rigid body joint moment sensor")
JORVAKGUI_ELEMENT_SHELL(OrientationSensor, Link, JORVAKCONTROL, "Orientation sensor")
JORVAKGUI_ELEMENT_SHELL(PositionSensor, Link, JORVAKCONTROL, "Position sensor")
JORVAKGUI_ELEMENT_SHELL(VelocitySensor, Link, JORVAKCONTROL, "Velocity sensor")
JORVAKGUI_ELEMENT_SHELL(StateMachineSensor, Link, JORVAKCONTROL, "State machine sensor")
JORVAKGUI_ELEMENT_SHELL(TyreContactOrientationSensor, Link, JORVAKCONTROL, "Tyre contact orientation sensor")
JORVAKGUI_ELEMENT_SHELL(TyreContactPositionSensor, Link, JORVAKCONTROL, "Tyre contact position sensor")
JORVAKGUI_ELEMENT_SHELL(TyreContactVelocitySensor, Link, JORVAKCONTROL, "Tyre contact velocity sensor")
JORVAKGUI_ELEMENT_SHELL(TyreContactAngularVelocitySensor, Link, JORVAKCONTROL, "Tyre contact angular velocity sensor")
JORVAKGUI_ELEMENT_SHELL(TyreModelSensor, Link, JORVAKCONTROL, "Tyre model sensor")
// Signal processing
JORVAKGUI_ELEMENT_SHELL(Demultiplexer, Link, JORVAKCONTROL, "Demultiplexer")
JORVAKGUI_ELEMENT_SHELL(ExternSignalSink, Link, JORVAKCONTROL, "Extern signal sink")
JORVAKGUI_ELEMENT_SHELL(ExternSignalSource, Link, JORVAKCONTROL, "Extern signal source")
JORVAKGUI_ELEMENT_SHELL(LinearTransferSystem, Link, JORVAKCONTROL, "Linear transfer system")
JORVAKGUI_ELEMENT_SHELL(Multiplexer, Link, JORVAKCONTROL, "Multiplexer")
JORVAKGUI_ELEMENT_SHELL(NonlinearTransferSystem, Link, JORVAKCONTROL, "Nonlinear transfer system")
JORVAKGUI_ELEMENT_SHELL(SignalOperation, Link, JORVAKCONTROL, "Signal operation")
JORVAKGUI_ELEMENT_SHELL(Switch, Link, JORVAKCONTROL, "Switch")
JORVAKGUI_ELEMENT_SHELL(Duration, Link, JORVAKCONTROL, "Duration")
JORVAKGUI_ELEMENT_SHELL(StateMachine, Link, JORVAKCONTROL, "State machine")
// Spring-dampers and structure
JORVAKGUI_ELEMENT_SHELL(DirectionalSpringDamper, Link, JORVAK, "Directional spring damper")
JORVAKGUI_ELEMENT_SHELL(SpringDamper, Link, JORVAK, "Spring damper")
JORVAKGUI_ELEMENT_SHELL(IsotropicRotationalSpringDamper, Link, JORVAK, "Isotropic rotational spring damper")
JORVAKGUI_ELEMENT_SHELL(GeneralizedSpringDamper, Link, JORVAK, "Generalized spring damper")
JORVAKGUI_ELEMENT_SHELL(GeneralizedElasticStructure, Link, JORVAK, "Generalized elastic structure")

}
