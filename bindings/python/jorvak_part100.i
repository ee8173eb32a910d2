// Bodies and their frames.
%module(package="jorvak", directors="1") _jorvak_part100
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/body.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/bodies/relative_kinematics.h"
#include "kernel/bodies/contour_frame.h"
%}
%include "kernel_ignores.i"
%ignore Jorvak::KinematicFrame;
%ignore *::setGeneralRotation;
%ignore *::setRotation(Function<talvix::RotMat3(talvix::VecV, double)> *);
%ignore *::setGeneralTranslation;
%ignore *::setTranslation(Function<talvix::Vec3(talvix::VecV, double)> *);
%include "kernel/bodies/relative_kinematics.h"
// The base of FloatingRelativeFrame. (FloatingRelativeContourFrame's base is declared between
// ContourFrame and it in one header, where no instance can go: it derives from nothing here.)
%template(FloatingRelativeMotion_Frame) Jorvak::FloatingRelativeMotion<Jorvak::Frame>;
%include "kernel/bodies/fixed_relative_frame.h"
%include "kernel/bodies/body.h"
%include "kernel/bodies/rigid_body.h"
%include "kernel/bodies/contour_frame.h"
