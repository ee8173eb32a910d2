// The contours unit: the 27 contour kinds and the fallback, in this order.
#include "editor/elements/contours.h"
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

// The levels RigidContour, FclContour and FlexibleContour have no line because they are never
// made. A class added to contours.h needs a line here as well; without it, elements of its name
// are left to the fallback, UnknownContour. The unit's other classes show the pattern: one line
// for each, with no dialog name given.
JORVAKGUI_REGISTER(BevelGear)
JORVAKGUI_REGISTER(Circle)
JORVAKGUI_REGISTER(Cylinder)
JORVAKGUI_REGISTER(Cuboid)
JORVAKGUI_REGISTER(CylindricalGear)
JORVAKGUI_REGISTER(Disk)
JORVAKGUI_REGISTER(FclBox)
JORVAKGUI_REGISTER(FclMesh)
JORVAKGUI_REGISTER(FclPlane)
JORVAKGUI_REGISTER(FclSphere)
JORVAKGUI_REGISTER(FlexiblePlanarFfrNurbsContour)
JORVAKGUI_REGISTER(FlexiblePlanarNurbsContour)
JORVAKGUI_REGISTER(FlexibleSpatialFfrNurbsContour)
JORVAKGUI_REGISTER(FlexibleSpatialNurbsContour)
JORVAKGUI_REGISTER(NodesContour)
JORVAKGUI_REGISTER(Line)
JORVAKGUI_REGISTER(LineSegment)
JORVAKGUI_REGISTER(PlanarContour)
JORVAKGUI_REGISTER(PlanarGear)
JORVAKGUI_REGISTER(PlanarNurbsContour)
JORVAKGUI_REGISTER(Plane)
JORVAKGUI_REGISTER(Point)
JORVAKGUI_REGISTER(Rack)
JORVAKGUI_REGISTER(Sphere)
JORVAKGUI_REGISTER(SpatialContour)
JORVAKGUI_REGISTER(SpatialNurbsContour)
JORVAKGUI_REGISTER(Tyre)
JORVAKGUI_REGISTER(UnknownContour)

}
