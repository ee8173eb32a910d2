// The symbolic functions, one class per signature the kernel registers (SymbolicFunction_VecV_double
// for SymbolicFunction<VecV(double)>). Their second base, the matrix library's symbolic
// function, stays opaque: they evaluate the expression a model's XML gave them.
%module(package="jorvak", directors="1") _jorvak_part280
%include "kernel_common.i"
%import "jorvak_part050.i"
%import "jorvak_part250.i"
%import "jorvak_part275.i"
%{
#include "bindings/python/standalone_function.h"
%}
%include "kernel_ignores.i"
%include "symbolic_functions.i"
