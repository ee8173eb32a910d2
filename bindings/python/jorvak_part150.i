// Links and their laws.
%module(package="jorvak", directors="1") _jorvak_part150
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/links/floating_frame_link.h"
#include "kernel/links/spring_damper.h"
%}
%apply SWIGTYPE *DISOWN { Jorvak::Function<double(double, double)> *func };
%include "kernel_ignores.i"
namespace Jorvak { class FloatingRelativeFrame; }
%include "kernel/links/floating_frame_link.h"
%include "kernel/links/spring_damper.h"
