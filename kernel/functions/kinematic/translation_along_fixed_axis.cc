/*
 * Registers the translation along a given axis with the object factory, for vector and for scalar
 * arguments.
 */
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongFixedAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongFixedAxis<double>)

}
