/*
 * Registers the z, y, x rotation with the object factory, for VecV only.
 */
#include "kernel/functions/kinematic/rotation_about_axes_zyx.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutAxesZYX<VecV>)

}
