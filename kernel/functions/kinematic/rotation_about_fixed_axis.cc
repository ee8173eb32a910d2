/*
 * Registers the fixed-axis rotation with the object factory for both argument types, VecV before
 * double.
 */
#include "kernel/functions/kinematic/rotation_about_fixed_axis.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutFixedAxis<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutFixedAxis<double>)

}
