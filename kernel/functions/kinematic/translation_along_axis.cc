#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

// The VecV variant first: the wanted type picks the variant, the order decides only how
// many throw-away candidates the factory builds.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongXAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongXAxis<double>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongYAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongYAxis<double>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongZAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TranslationAlongZAxis<double>)

}
