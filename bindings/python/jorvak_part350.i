// Observers.
%module(package="jorvak", directors="1") _jorvak_part350
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/observers/frame_observer.h"
#include "kernel/observers/rigid_body_observer.h"
#include "kernel/observers/mechanical_link_observer.h"
#include "kernel/observers/mechanical_constraint_observer.h"
#include "kernel/observers/single_contact_observer.h"
#include "kernel/observers/contact_observer.h"
#include "kernel/observers/tyre_contact_observer.h"
#include "kernel/observers/inverse_kinematics_constraint_observer.h"
%}
%include "kernel_ignores.i"
%include "kernel/observers/frame_observer.h"
%include "kernel/observers/rigid_body_observer.h"
%include "kernel/observers/mechanical_link_observer.h"
%include "kernel/observers/mechanical_constraint_observer.h"
%include "kernel/observers/single_contact_observer.h"
%include "kernel/observers/contact_observer.h"
%include "kernel/observers/tyre_contact_observer.h"
%include "kernel/observers/inverse_kinematics_constraint_observer.h"
