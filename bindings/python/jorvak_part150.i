// Links and their laws.
%module(package="jorvak", directors="1") _jorvak_part150
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/links/floating_frame_link.h"
#include "kernel/links/spring_damper.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/stribeck_function.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/laws/spatial_stribeck_friction.h"
#include "kernel/links/joint.h"
#include "kernel/links/kinetic_excitation.h"
#include "kernel/links/contour_link.h"
#include "kernel/links/frictional_contact.h"
#include "kernel/links/single_contact.h"
#include "kernel/links/single_contact_group.h"
#include "kernel/links/disk_contact.h"
#include "kernel/links/contact.h"
#include "kernel/links/maxwell_contact.h"
#include "kernel/links/rigid_body_link.h"
#include "kernel/links/generalized_spring_damper.h"
#include "kernel/links/generalized_connection.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "kernel/links/elastic_joint.h"
#include "kernel/links/isotropic_rotational_spring_damper.h"
#include "kernel/links/generalized_elastic_structure.h"
#include "kernel/links/generalized_friction.h"
#include "kernel/links/tyre_contact_search.h"
#include "kernel/links/tyre_contact.h"
%}
%include "kernel_ignores.i"
// The friction laws' shared operations, by the namespace they live in.
%rename(planar_friction_project) Jorvak::planar_friction::project;
%rename(planar_friction_solve) Jorvak::planar_friction::solve;
%rename(planar_friction_diff) Jorvak::planar_friction::diff;
%rename(planar_friction_isFulfilled) Jorvak::planar_friction::isFulfilled;
%rename(planar_friction_isSticking) Jorvak::planar_friction::isSticking;
%rename(spatial_friction_project) Jorvak::spatial_friction::project;
%rename(spatial_friction_diff) Jorvak::spatial_friction::diff;
%rename(spatial_friction_isFulfilled) Jorvak::spatial_friction::isFulfilled;
namespace Jorvak { class FloatingRelativeFrame; }
%include "kernel/links/floating_frame_link.h"
%include "kernel/links/spring_damper.h"
%include "kernel/laws/constitutive_laws.h"
%include "kernel/laws/set_valued_normal_laws.h"
%include "kernel/laws/spatial_coulomb_friction.h"
%include "kernel/laws/regularized_laws.h"
%include "kernel/laws/stribeck_function.h"
%include "kernel/laws/planar_friction.h"
%include "kernel/laws/spatial_stribeck_friction.h"
%include "kernel/links/joint.h"
%include "kernel/links/kinetic_excitation.h"
%include "kernel/links/contour_link.h"
%include "kernel/links/frictional_contact.h"
%include "kernel/links/single_contact.h"
%include "kernel/links/single_contact_group.h"
%include "kernel/links/disk_contact.h"
%include "kernel/links/contact.h"
%include "kernel/links/maxwell_contact.h"
%include "kernel/links/rigid_body_link.h"
%include "kernel/links/generalized_spring_damper.h"
%include "kernel/links/generalized_connection.h"
// The velocity and acceleration excitations borrow a function of (x, t) (its giver deletes it,
// usually the constraint that made the link): the proxy keeps it, and lends it for as long as
// the excitation lives.
%typemap(argout) Jorvak::Function<talvix::VecV(talvix::VecV, double)> *f_ {
  jorvak_binding::lendUntilDeleted(swig_obj[0], $input, $descriptor(Jorvak::Element *));
}
%include "kernel/links/generalized_kinematic_excitation.h"
%clear Jorvak::Function<talvix::VecV(talvix::VecV, double)> *f_;
%include "kernel/links/elastic_joint.h"
%include "kernel/links/isotropic_rotational_spring_damper.h"
%include "kernel/links/generalized_elastic_structure.h"
%include "kernel/links/generalized_friction.h"
%include "kernel/links/tyre_contact_search.h"
%include "kernel/links/tyre_contact.h"
