// Observers.
%module(package="jorvak", directors="1") _jorvak_part350
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/observers/frame_observer.h"
%}
%include "kernel_ignores.i"
%include "kernel/observers/frame_observer.h"
