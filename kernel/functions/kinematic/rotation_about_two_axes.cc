/*
 * Registers the three two-angle rotations with the object factory in the Jorvak namespace, so that
 * XML elements can create them.
 */
#include "kernel/functions/kinematic/rotation_about_two_axes.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

using talvix::VecV;

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutAxesXY<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutAxesXZ<VecV>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RotationAboutAxesYZ<VecV>)

}
