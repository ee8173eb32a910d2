// Functions: one class per signature the kernel registers, for the kinematic functions and the
// force laws. The generic time and state functions (ConstantFunction<Ret(Arg)>, ...) are in
// part275.
%module(package="jorvak", directors="1") _jorvak_part250
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/linear_translation.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "kernel/functions/kinematic/rotation_about_fixed_axis.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/kinematic/rotation_about_two_axes.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zxz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zyx.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/functions/force/regularized_force_laws.h"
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

// The other kinematic functions, with the instances their classes derive from.
%include "kernel/functions/kinematic/in_place_forms.h"
%include "kernel/functions/kinematic/linear_translation.h"
%include "kernel/functions/kinematic/translation_along_fixed_axis.h"
%include "kernel/functions/kinematic/rotation_about_fixed_axis.h"
// The generator cannot instantiate TranslationAlongAxes<Arg, int... k> (a variadic template):
// it reads these declarations instead; the wrappers compile against the real classes, which
// derive from the same function through it.
// Their docstring is the first sentence of translation_along_axes.h, which SWIG does not read.
namespace Jorvak {
%define JORVAK_TRANSLATIONS_DOC "Translations whose components along two or three coordinate axes are generalized positions: q(j) becomes the component along the j-th named axis, the other is 0." %enddef
%feature("docstring") TranslationAlongAxesXY JORVAK_TRANSLATIONS_DOC;
%feature("docstring") TranslationAlongAxesXZ JORVAK_TRANSLATIONS_DOC;
%feature("docstring") TranslationAlongAxesYZ JORVAK_TRANSLATIONS_DOC;
%feature("docstring") TranslationAlongAxesXYZ JORVAK_TRANSLATIONS_DOC;
template<class Arg> class TranslationAlongAxesXY : public Function<talvix::Vec3(Arg)> { public: TranslationAlongAxesXY(); };
template<class Arg> class TranslationAlongAxesXZ : public Function<talvix::Vec3(Arg)> { public: TranslationAlongAxesXZ(); };
template<class Arg> class TranslationAlongAxesYZ : public Function<talvix::Vec3(Arg)> { public: TranslationAlongAxesYZ(); };
template<class Arg> class TranslationAlongAxesXYZ : public Function<talvix::Vec3(Arg)> { public: TranslationAlongAxesXYZ(); };
}
%include "kernel/functions/kinematic/rotation_about_two_axes.h"
%include "kernel/functions/kinematic/rotation_about_three_axes.h"
%include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
%include "kernel/functions/kinematic/rotation_about_axes_zxz.h"
%include "kernel/functions/kinematic/rotation_about_axes_zyx.h"
%template(LinearTranslation_VecV) Jorvak::LinearTranslation<talvix::VecV>;
%template(LinearTranslation_double) Jorvak::LinearTranslation<double>;
%template(TranslationAlongFixedAxis_VecV) Jorvak::TranslationAlongFixedAxis<talvix::VecV>;
%template(TranslationAlongFixedAxis_double) Jorvak::TranslationAlongFixedAxis<double>;
%template(RotationAboutFixedAxis_VecV) Jorvak::RotationAboutFixedAxis<talvix::VecV>;
%template(RotationAboutFixedAxis_double) Jorvak::RotationAboutFixedAxis<double>;
%template(TranslationAlongAxesXY_VecV) Jorvak::TranslationAlongAxesXY<talvix::VecV>;
%template(TranslationAlongAxesXZ_VecV) Jorvak::TranslationAlongAxesXZ<talvix::VecV>;
%template(TranslationAlongAxesYZ_VecV) Jorvak::TranslationAlongAxesYZ<talvix::VecV>;
%template(TranslationAlongAxesXYZ_VecV) Jorvak::TranslationAlongAxesXYZ<talvix::VecV>;
%template(RotationAboutTwoAxes_0_1) Jorvak::kinematic::RotationAboutTwoAxes<0, 1>;
%template(RotationAboutTwoAxes_0_2) Jorvak::kinematic::RotationAboutTwoAxes<0, 2>;
%template(RotationAboutTwoAxes_1_2) Jorvak::kinematic::RotationAboutTwoAxes<1, 2>;
%template(RotationAboutAxesXY_VecV) Jorvak::RotationAboutAxesXY<talvix::VecV>;
%template(RotationAboutAxesXZ_VecV) Jorvak::RotationAboutAxesXZ<talvix::VecV>;
%template(RotationAboutAxesYZ_VecV) Jorvak::RotationAboutAxesYZ<talvix::VecV>;
// Abstract: their angles come from the derived classes.
%ignore Jorvak::RotationAboutThreeAxes<talvix::VecV>::RotationAboutThreeAxes;
%nodefaultctor Jorvak::kinematic::ThreeAngleRotation;
%template(RotationAboutThreeAxes_VecV) Jorvak::RotationAboutThreeAxes<talvix::VecV>;
%template(ThreeAngleRotation_VecV_AnglesXYZ) Jorvak::kinematic::ThreeAngleRotation<talvix::VecV, Jorvak::kinematic::AnglesXYZ>;
%template(ThreeAngleRotation_VecV_AnglesZXZ) Jorvak::kinematic::ThreeAngleRotation<talvix::VecV, Jorvak::kinematic::AnglesZXZ>;
%template(ThreeAngleRotation_VecV_AnglesZYX) Jorvak::kinematic::ThreeAngleRotation<talvix::VecV, Jorvak::kinematic::AnglesZYX>;
%template(RotationAboutAxesXYZ_VecV) Jorvak::RotationAboutAxesXYZ<talvix::VecV>;
%template(RotationAboutAxesZXZ_VecV) Jorvak::RotationAboutAxesZXZ<talvix::VecV>;
%template(RotationAboutAxesZYX_VecV) Jorvak::RotationAboutAxesZYX<talvix::VecV>;

// The force laws of the spring-dampers and regularised contacts.
JORVAK_FUNCTION(double(double, double), double_double_double)
JORVAK_FUNCTION(talvix::Vec(talvix::Vec, double), Vec_Vec_double)
JORVAK_FUNCTION(talvix::VecV(talvix::VecV, talvix::VecV), VecV_VecV_VecV)
%include "kernel/functions/force/spring_damper_force.h"
%include "kernel/functions/force/regularized_force_laws.h"

