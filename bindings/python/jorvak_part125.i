// Contours.
%module(package="jorvak", directors="1") _jorvak_part125
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/point.h"
#include "kernel/contours/plane.h"
%}
%include "kernel_ignores.i"
%include "kernel/contours/rigid_contour.h"
%include "kernel/contours/point.h"
%include "kernel/contours/plane.h"
