// Constraints.
%module(package="jorvak", directors="1") _jorvak_part200
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/constraints/generalized_constraint.h"
#include "kernel/constraints/generalized_position_constraint.h"
%}
%include "kernel_ignores.i"
%include "kernel/constraints/generalized_constraint.h"
%include "kernel/constraints/generalized_position_constraint.h"
