// The control module: signals and their sources.
%module(package="jorvak", directors="1") jorvakControl
%include "kernel_common.i"
%import "jorvak_part050.i"
#define JORVAK_CONTROL_EXPORT
%{
#include "modules/control/signal.h"
%}
%feature("director") JorvakControl::Signal;
%include "kernel_ignores.i"
%include "modules/control/signal.h"
