/*
 * Registers the two- and three-axis translations over VecV with the object factory, one
 * registration for each combination of axes in increasing order.
 */
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongAxesXY<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongAxesXYZ<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongAxesXZ<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongAxesYZ<VecV>)

}
