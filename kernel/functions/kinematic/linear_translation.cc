#include "kernel/functions/kinematic/linear_translation.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

// The VecV variant first (state-dependent translations), then the double variant.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearTranslation<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearTranslation<double>)

}
