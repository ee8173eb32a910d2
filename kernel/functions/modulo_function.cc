#include "kernel/functions/modulo_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name ModuloFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ModuloFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ModuloFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ModuloFunction<VecV(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ModuloFunction<Vec(Vec)>)

}
