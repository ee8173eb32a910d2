#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

// Both variants under one element name, VecV first.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutXAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutXAxis<double>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutYAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutYAxis<double>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutZAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutZAxis<double>)

}
