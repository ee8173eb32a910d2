// The kernel's core and the bases users derive from.
%module(package="jorvak", directors="1", allprotected="0") _jorvak_part050
%include "kernel_common.i"

%{
#include "bindings/python/kernel_bases.h"
#include "bindings/python/python_registration.h"
%}

// Element too: its wrapper of initializeUsingXML, which derived classes that do not declare it
// inherit, must tell a Python override's call of the base from a virtual call.
%feature("director") Jorvak::Element;
%feature("director") Jorvak::Frame;
%feature("director") Jorvak::Contour;
%feature("director") Jorvak::Object;
%feature("director") Jorvak::Link;
%feature("director") Jorvak::FrameLink;
%feature("director") Jorvak::Constraint;
%feature("director") Jorvak::Observer;
%feature("director") Jorvak::Group;
%feature("director") Jorvak::AllocateBase;
%feature("director") Jorvak::DeallocateBase;

%include "kernel_ignores.i"

%ignore Jorvak::EnumFactory;
%ignore Jorvak::registerEnum_internal;
%ignore Jorvak::IdentityOp;
%ignore Jorvak::getPlotFeatureFromXML;
%ignore Jorvak::PlotFeatureEnumOp;
%ignore *::addGlimraObject;
%ignore *::getGlimraObjects;
%include "kernel/core/plot_feature.h"
%include "kernel/core/element.h"
%include "kernel/core/object_factory.h"
%include "kernel/core/solver.h"
// The matrix library's function is opaque: only the kernel's own bases are wrapped.
namespace talvix { template<class Sig> class Function; }
%include "kernel/core/function.h"
%include "kernel/bodies/frame.h"
%include "kernel/contours/contour.h"
%include "kernel/bodies/object.h"
%include "kernel/links/link.h"
%include "kernel/links/mechanical_link.h"
%include "kernel/links/frame_link.h"
%include "kernel/constraints/constraint.h"
%include "kernel/observers/observer.h"
%include "kernel/core/dynamic_system.h"
%include "kernel/core/group.h"
%include "kernel/core/environment.h"
%include "kernel/core/dynamic_system_solver.h"

%include "python_registration.i"

// The kernel functions' signatures that the other modules' classes take or derive from.
%define JORVAK_FUNCTION(SIG, NAME)
%nodefaultctor Jorvak::Function<SIG>;
%template(Function_ ## NAME) Jorvak::Function<SIG>;
%enddef
JORVAK_FUNCTION(talvix::Vec3(talvix::VecV), Vec3_VecV)
JORVAK_FUNCTION(talvix::Vec3(double), Vec3_double)
JORVAK_FUNCTION(talvix::RotMat3(talvix::VecV), RotMat3_VecV)
JORVAK_FUNCTION(talvix::RotMat3(double), RotMat3_double)
JORVAK_FUNCTION(double(double), double_double)
JORVAK_FUNCTION(talvix::VecV(double), VecV_double)
