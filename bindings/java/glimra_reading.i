// The reading side of the visualisation files, shared by the Java and the Octave binding: groups
// read from a file, their objects, every shape's getters and the bodies' data rows.

%{
#include "visualisation/object_factory.h"
#include "visualisation/object.h"
#include "visualisation/group.h"
#include "visualisation/body.h"
#include "visualisation/dynamic_colored_body.h"
#include "visualisation/rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/sphere.h"
#include "visualisation/frustum.h"
#include "visualisation/frame.h"
#include "visualisation/grid.h"
#include "visualisation/invisible_body.h"
#include "visualisation/iv_body.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/indexed_set.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/point_set.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/polygon_point.h"
#include "visualisation/extrusion.h"
#include "visualisation/rotation.h"
#include "visualisation/gears.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/path.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/spine_extrusion.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/flexible_body.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_indexed_face_set.h"
%}

// A row outside the data is an error of the caller: the series itself gives zeros for it.
%{
#include <stdexcept>
#include <string>
#include <vector>
namespace {
template<class Body> std::vector<double> checkedRow(Body &body, int i) {
  const int rows = body.getRows();
  if (i < 0 || i >= rows)
    throw std::out_of_range("getRow: there is no row " + std::to_string(i) + ", the data has " + std::to_string(rows) +
                            (rows == 1 ? " row" : " rows") + (rows > 0 ? " (0 to " + std::to_string(rows - 1) + ")" : ""));
  return body.getRow(i);
}
}
%}
%feature("action") *::getRow "result = checkedRow(*arg1, arg2);"

%include <std_string.i>
%include <std_vector.i>
%include <std_shared_ptr.i>

// Every class of the object tree is held by shared_ptr (the factory makes them so).
%shared_ptr(Glimra::Object)
%shared_ptr(Glimra::Group)
%shared_ptr(Glimra::Body)
%shared_ptr(Glimra::DynamicColoredBody)
%shared_ptr(Glimra::RigidBody)
%shared_ptr(Glimra::Cube)
%shared_ptr(Glimra::Cuboid)
%shared_ptr(Glimra::Cylinder)
%shared_ptr(Glimra::Sphere)
%shared_ptr(Glimra::Frustum)
%shared_ptr(Glimra::Frame)
%shared_ptr(Glimra::Grid)
%shared_ptr(Glimra::InvisibleBody)
%shared_ptr(Glimra::IvBody)
%shared_ptr(Glimra::CompoundRigidBody)
%shared_ptr(Glimra::IndexedSet)
%shared_ptr(Glimra::IndexedFaceSet)
%shared_ptr(Glimra::IndexedLineSet)
%shared_ptr(Glimra::PointSet)
%shared_ptr(Glimra::NurbsCurve)
%shared_ptr(Glimra::NurbsSurface)
%shared_ptr(Glimra::Extrusion)
%shared_ptr(Glimra::Rotation)
%shared_ptr(Glimra::Gear)
%shared_ptr(Glimra::CylindricalGear)
%shared_ptr(Glimra::BevelGear)
%shared_ptr(Glimra::GearWithHeight)
%shared_ptr(Glimra::Rack)
%shared_ptr(Glimra::PlanarGear)
%shared_ptr(Glimra::Arrow)
%shared_ptr(Glimra::CoilSpring)
%shared_ptr(Glimra::Path)
%shared_ptr(Glimra::IvScreenAnnotation)
%shared_ptr(Glimra::SpineExtrusion)
%shared_ptr(Glimra::NurbsDisk)
%shared_ptr(Glimra::DynamicNurbs)
%shared_ptr(Glimra::DynamicNurbsCurve)
%shared_ptr(Glimra::DynamicNurbsSurface)
%shared_ptr(Glimra::FlexibleBody)
%shared_ptr(Glimra::DynamicPointSet)
%shared_ptr(Glimra::DynamicIndexedLineSet)
%shared_ptr(Glimra::DynamicIndexedFaceSet)
// Polygon points are made by their own factory function and freed by its deleter.
%shared_ptr(Glimra::PolygonPoint)
%nodefaultdtor Glimra::PolygonPoint;
%template(ObjectVector) std::vector<std::shared_ptr<Glimra::Object>>;
%template(RigidBodyVector) std::vector<std::shared_ptr<Glimra::RigidBody>>;
%template(DoubleVector) std::vector<double>;
%template(IntVector) std::vector<int>;

#define GLIMRA_EXPORT
namespace xercesc { class DOMElement; class DOMNode; }
%ignore *::initializeUsingXML;
%ignore *::writeXMLFile;
%ignore *::getHDF5File;
%ignore *::getHDF5Group;
%ignore *::getDataFile;
%ignore *::setCloseRequestCallback;
%ignore *::setRefreshCallback;
%ignore *::append;
%ignore Glimra::ObjectFactory;
%ignore Glimra::GLIMRA;
%ignore *::getParent;
%ignore Glimra::PolygonPoint::deleter;
%ignore Glimra::PolygonPoint::serializePolygonPointContour;
%include "visualisation/object.h"
%include "visualisation/group.h"
%include "visualisation/body.h"
%include "visualisation/dynamic_colored_body.h"
%include "visualisation/rigid_body.h"
%include "visualisation/cube.h"
%include "visualisation/cuboid.h"
%include "visualisation/cylinder.h"
%include "visualisation/sphere.h"
%include "visualisation/frustum.h"
%include "visualisation/frame.h"
%include "visualisation/grid.h"
%include "visualisation/invisible_body.h"
%include "visualisation/iv_body.h"
%include "visualisation/compound_rigid_body.h"
%include "visualisation/indexed_set.h"
%include "visualisation/indexed_face_set.h"
%include "visualisation/indexed_line_set.h"
%include "visualisation/point_set.h"
%include "visualisation/nurbs_curve.h"
%include "visualisation/polygon_point.h"
%include "visualisation/extrusion.h"
%include "visualisation/rotation.h"
%include "visualisation/gears.h"
%include "visualisation/arrow.h"
%include "visualisation/coil_spring.h"
%include "visualisation/path.h"
%include "visualisation/iv_screen_annotation.h"
%include "visualisation/spine_extrusion.h"
%include "visualisation/nurbs_disk.h"
%include "visualisation/dynamic_nurbs.h"
%include "visualisation/flexible_body.h"
%include "visualisation/dynamic_point_set.h"
%include "visualisation/dynamic_indexed_line_set.h"
%include "visualisation/dynamic_indexed_face_set.h"

// Making a group to read into, and the casts from an object to its class (null for another class).
%define GLIMRA_CAST(CLASS)
%inline %{
namespace Glimra {
std::shared_ptr<CLASS> to ## CLASS(const std::shared_ptr<Object> &o) { return std::dynamic_pointer_cast<CLASS>(o); }
}
%}
%enddef
%inline %{
namespace Glimra {
std::shared_ptr<Group> createGroup() { return ObjectFactory::create<Group>(); }
}
%}
GLIMRA_CAST(Group)
GLIMRA_CAST(Body)
GLIMRA_CAST(DynamicColoredBody)
GLIMRA_CAST(RigidBody)
GLIMRA_CAST(Cube)
GLIMRA_CAST(Cuboid)
GLIMRA_CAST(Cylinder)
GLIMRA_CAST(Sphere)
GLIMRA_CAST(Frustum)
GLIMRA_CAST(Frame)
GLIMRA_CAST(Grid)
GLIMRA_CAST(InvisibleBody)
GLIMRA_CAST(IvBody)
GLIMRA_CAST(CompoundRigidBody)
GLIMRA_CAST(IndexedSet)
GLIMRA_CAST(IndexedFaceSet)
GLIMRA_CAST(IndexedLineSet)
GLIMRA_CAST(PointSet)
GLIMRA_CAST(NurbsCurve)
GLIMRA_CAST(NurbsSurface)
GLIMRA_CAST(Extrusion)
GLIMRA_CAST(Rotation)
GLIMRA_CAST(Gear)
GLIMRA_CAST(CylindricalGear)
GLIMRA_CAST(BevelGear)
GLIMRA_CAST(GearWithHeight)
GLIMRA_CAST(Rack)
GLIMRA_CAST(PlanarGear)
GLIMRA_CAST(Arrow)
GLIMRA_CAST(CoilSpring)
GLIMRA_CAST(Path)
GLIMRA_CAST(IvScreenAnnotation)
GLIMRA_CAST(SpineExtrusion)
GLIMRA_CAST(NurbsDisk)
GLIMRA_CAST(DynamicNurbs)
GLIMRA_CAST(DynamicNurbsCurve)
GLIMRA_CAST(DynamicNurbsSurface)
GLIMRA_CAST(FlexibleBody)
GLIMRA_CAST(DynamicPointSet)
GLIMRA_CAST(DynamicIndexedLineSet)
GLIMRA_CAST(DynamicIndexedFaceSet)
