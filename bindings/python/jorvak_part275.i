// The generic time and state functions (ConstantFunction, CompositeFunction, TabularFunction,
// ...): one class per signature the kernel registers, named after the class and the types of
// the signature (ConstantFunction_VecV_double for ConstantFunction<VecV(double)>). Their own
// part: with them part250 would take four times as long to compile; the symbolic functions
// are in part280.
%module(package="jorvak", directors="1") _jorvak_part275
%include "kernel_common.i"
%import "jorvak_part050.i"
%import "jorvak_part250.i"
%{
#include "bindings/python/standalone_function.h"
%}
%include "kernel_ignores.i"
%include "generic_functions.i"
