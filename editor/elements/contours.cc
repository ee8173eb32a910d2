// The contour classes of the contours unit.
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_ELEMENT_SHELL(BevelGear, Contour, JORVAK, "Bevel gear")
JORVAKGUI_ELEMENT_SHELL(Circle, Contour, JORVAK, "Circle")
JORVAKGUI_ELEMENT_SHELL(Cylinder, Contour, JORVAK, "Cylinder")
JORVAKGUI_ELEMENT_SHELL(Cuboid, Contour, JORVAK, "Cuboid")
JORVAKGUI_ELEMENT_SHELL(CylindricalGear, Contour, JORVAK, "Cylindrical gear")
JORVAKGUI_ELEMENT_SHELL(Disk, Contour, JORVAK, "Disk")
JORVAKGUI_ELEMENT_SHELL(FclBox, Contour, JORVAKFCL, "Fcl box")
JORVAKGUI_ELEMENT_SHELL(FclMesh, Contour, JORVAKFCL, "Fcl mesh")
JORVAKGUI_ELEMENT_SHELL(FclPlane, Contour, JORVAKFCL, "Fcl plane")
JORVAKGUI_ELEMENT_SHELL(FclSphere, Contour, JORVAKFCL, "Fcl sphere")
JORVAKGUI_ELEMENT_SHELL(FlexiblePlanarFfrNurbsContour, Contour, JORVAKFLEX, "Flexible planar ffr nurbs contour")
JORVAKGUI_ELEMENT_SHELL(FlexiblePlanarNurbsContour, Contour, JORVAKFLEX, "Flexible planar nurbs contour")
JORVAKGUI_ELEMENT_SHELL(FlexibleSpatialFfrNurbsContour, Contour, JORVAKFLEX, "Flexible spatial ffr nurbs contour")
JORVAKGUI_ELEMENT_SHELL(FlexibleSpatialNurbsContour, Contour, JORVAKFLEX, "Flexible spatial nurbs contour")
JORVAKGUI_ELEMENT_SHELL(NodesContour, Contour, JORVAKFLEX, "Nodes contour")
JORVAKGUI_ELEMENT_SHELL(Line, Contour, JORVAK, "Line")
JORVAKGUI_ELEMENT_SHELL(LineSegment, Contour, JORVAK, "Line segment")
JORVAKGUI_ELEMENT_SHELL(PlanarContour, Contour, JORVAK, "Planar contour")
JORVAKGUI_ELEMENT_SHELL(PlanarGear, Contour, JORVAK, "Planar gear")
JORVAKGUI_ELEMENT_SHELL(PlanarNurbsContour, Contour, JORVAK, "Planar nurbs contour")
JORVAKGUI_ELEMENT_SHELL(Plane, Contour, JORVAK, "Plane")
JORVAKGUI_ELEMENT_SHELL(Point, Contour, JORVAK, "Point")
JORVAKGUI_ELEMENT_SHELL(Rack, Contour, JORVAK, "Rack")
JORVAKGUI_ELEMENT_SHELL(Sphere, Contour, JORVAK, "Sphere")
JORVAKGUI_ELEMENT_SHELL(SpatialContour, Contour, JORVAK, "Spatial contour")
JORVAKGUI_ELEMENT_SHELL(SpatialNurbsContour, Contour, JORVAK, "Spatial nurbs contour")
JORVAKGUI_ELEMENT_SHELL(Tyre, Contour, JORVAK, "Tyre")
JORVAKGUI_REGISTER(UnknownContour)

}
