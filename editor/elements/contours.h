/*
 * Declares the contour classes through macros, which give each concrete class its base, its XML
 * namespace and name, and its display text, but no data. The base decides where a class stands in
 * the type paths, while the namespace decides which elements it stands for, so the two are chosen
 * separately. The XML name is the class name itself: renaming a class changes the element it
 * matches, whereas the display text can be altered without touching the XML name.
 */
#ifndef JORVAKGUI_ELEMENTS_CONTOURS_H
#define JORVAKGUI_ELEMENTS_CONTOURS_H

// The contour classes and their levels: the rigid kinds, the contours on flexible bodies (a
// level of their own beside the rigid one) and the collision shapes. Their properties stay in
// their elements; Contour marks their visualisation switch in the runner's copy.

#include "editor/elements/element_class.h"

namespace JorvakGUI {

// FclContour derives from RigidContour, so an FclBox is also a RigidContour in C++ and in its type
// path. FlexibleContour starts directly at Contour, so code that handles RigidContour does not
// cover the flexible kinds. The levels must stay above the classes that name them as base.
JORVAKGUI_ELEMENT_LEVEL(RigidContour, Contour, "Rigid contour")
JORVAKGUI_ELEMENT_LEVEL(FclContour, RigidContour, "Fcl contour")
JORVAKGUI_ELEMENT_LEVEL(FlexibleContour, Contour, "Flexible contour")

JORVAKGUI_ELEMENT_CLASS(BevelGear, RigidContour, JORVAK, "Bevel gear")
JORVAKGUI_ELEMENT_CLASS(Circle, RigidContour, JORVAK, "Circle")
JORVAKGUI_ELEMENT_CLASS(Cylinder, RigidContour, JORVAK, "Cylinder")
JORVAKGUI_ELEMENT_CLASS(Cuboid, RigidContour, JORVAK, "Cuboid")
JORVAKGUI_ELEMENT_CLASS(CylindricalGear, RigidContour, JORVAK, "Cylindrical gear")
JORVAKGUI_ELEMENT_CLASS(Disk, RigidContour, JORVAK, "Disk")
JORVAKGUI_ELEMENT_CLASS(FclBox, FclContour, JORVAKFCL, "Fcl box")
JORVAKGUI_ELEMENT_CLASS(FclMesh, FclContour, JORVAKFCL, "Fcl mesh")
JORVAKGUI_ELEMENT_CLASS(FclPlane, FclContour, JORVAKFCL, "Fcl plane")
JORVAKGUI_ELEMENT_CLASS(FclSphere, FclContour, JORVAKFCL, "Fcl sphere")
JORVAKGUI_ELEMENT_CLASS(FlexiblePlanarFfrNurbsContour, FlexibleContour, JORVAKFLEX, "Flexible planar ffr nurbs contour")
JORVAKGUI_ELEMENT_CLASS(FlexiblePlanarNurbsContour, FlexibleContour, JORVAKFLEX, "Flexible planar nurbs contour")
JORVAKGUI_ELEMENT_CLASS(FlexibleSpatialFfrNurbsContour, FlexibleContour, JORVAKFLEX, "Flexible spatial ffr nurbs contour")
JORVAKGUI_ELEMENT_CLASS(FlexibleSpatialNurbsContour, FlexibleContour, JORVAKFLEX, "Flexible spatial nurbs contour")
JORVAKGUI_ELEMENT_CLASS(NodesContour, FlexibleContour, JORVAKFLEX, "Nodes contour")
JORVAKGUI_ELEMENT_CLASS(Line, RigidContour, JORVAK, "Line")
JORVAKGUI_ELEMENT_CLASS(LineSegment, RigidContour, JORVAK, "Line segment")
JORVAKGUI_ELEMENT_CLASS(PlanarContour, RigidContour, JORVAK, "Planar contour")
JORVAKGUI_ELEMENT_CLASS(PlanarGear, RigidContour, JORVAK, "Planar gear")
JORVAKGUI_ELEMENT_CLASS(PlanarNurbsContour, RigidContour, JORVAK, "Planar nurbs contour")
JORVAKGUI_ELEMENT_CLASS(Plane, RigidContour, JORVAK, "Plane")
JORVAKGUI_ELEMENT_CLASS(Point, RigidContour, JORVAK, "Point")
JORVAKGUI_ELEMENT_CLASS(Rack, RigidContour, JORVAK, "Rack")
JORVAKGUI_ELEMENT_CLASS(Sphere, RigidContour, JORVAK, "Sphere")
JORVAKGUI_ELEMENT_CLASS(SpatialContour, RigidContour, JORVAK, "Spatial contour")
JORVAKGUI_ELEMENT_CLASS(SpatialNurbsContour, RigidContour, JORVAK, "Spatial nurbs contour")
JORVAKGUI_ELEMENT_CLASS(Tyre, RigidContour, JORVAK, "Tyre")

}

#endif
