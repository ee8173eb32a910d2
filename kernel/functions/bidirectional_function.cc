#include "kernel/functions/bidirectional_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name BidirectionalFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BidirectionalFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BidirectionalFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BidirectionalFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BidirectionalFunction<VecV(VecV)>)

}
