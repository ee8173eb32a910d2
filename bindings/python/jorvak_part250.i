// Functions: one class per signature the kernel registers.
%module(package="jorvak", directors="1") _jorvak_part250
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
%}
%include "kernel_ignores.i"
%include "kernel/functions/kinematic/translation_along_axis.h"
%include "kernel/functions/kinematic/rotation_about_axis.h"
%define JORVAK_TRANSLATION(K, AXIS, ARG, NAME)
%template(TranslationAlongAxis_ ## K ## _ ## NAME) Jorvak::kinematic::TranslationAlongAxis<K, ARG>;
%template(TranslationAlong ## AXIS ## Axis_ ## NAME) Jorvak::TranslationAlong ## AXIS ## Axis<ARG>;
%enddef
JORVAK_TRANSLATION(0, X, talvix::VecV, VecV)
JORVAK_TRANSLATION(1, Y, talvix::VecV, VecV)
JORVAK_TRANSLATION(2, Z, talvix::VecV, VecV)
JORVAK_TRANSLATION(0, X, double, double)
JORVAK_TRANSLATION(1, Y, double, double)
JORVAK_TRANSLATION(2, Z, double, double)
%define JORVAK_ROTATION(K, AXIS, ARG, NAME)
%template(RotationAboutAxis_ ## K ## _ ## NAME) Jorvak::kinematic::RotationAboutAxis<K, ARG>;
%template(RotationAbout ## AXIS ## Axis_ ## NAME) Jorvak::RotationAbout ## AXIS ## Axis<ARG>;
%enddef
JORVAK_ROTATION(0, X, talvix::VecV, VecV)
JORVAK_ROTATION(1, Y, talvix::VecV, VecV)
JORVAK_ROTATION(2, Z, talvix::VecV, VecV)
JORVAK_ROTATION(0, X, double, double)
JORVAK_ROTATION(1, Y, double, double)
JORVAK_ROTATION(2, Z, double, double)
