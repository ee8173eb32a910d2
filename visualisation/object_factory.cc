/*
 * Holds the tables from which visualisation objects are made by element name or copied by dynamic
 * type, and fills them. The static helper objects at the end run during static initialisation, and
 * each one enters a creation and a copy function for its class. The create() templates of the
 * header then look these functions up. Errors during registration are collected as text, because
 * an exception thrown at that stage could not be caught by the program.
 */
#include "visualisation/object_factory.h"

#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/frame.h"
#include "visualisation/frustum.h"
#include "visualisation/gears.h"
#include "visualisation/grid.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/sphere.h"
#include "visualisation/spine_extrusion.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/extrusion.h"
#include "visualisation/group.h"
#include "visualisation/invisible_body.h"
#include "visualisation/iv_body.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/path.h"
#include "visualisation/point_set.h"
#include "visualisation/rotation.h"

namespace Glimra {

// Defined before the registrations below, so it is ready when they run.
std::string ObjectFactory::errorMsg;

// A function-local static is built on the first call, so a registration can use the tables
// whatever the order in which translation units are initialised.
ObjectFactory &ObjectFactory::instance() {
  static ObjectFactory factory;
  return factory;
}

// One name may carry several classes, and create<T>() takes the first whose object is a T, so the
// order of entries matters.
void ObjectFactory::registerXMLNamePrivate(const Plexary::FQN &name, CreateFunction f) {
  auto &table = instance().nameTable;
  auto range = table.equal_range(name);
  // Compares the function as well as the name: registering the same class twice under one name
  // adds nothing, while a second class under that name gets its own entry.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == f)
      return;
  // The hint is the end of the entries of this name, so the new one goes behind them and
  // registration order is kept.
  table.emplace_hint(range.second, name, f);
}

// emplace() does nothing when the type is already present, so a class registered under two names
// still has one copy function, the first.
void ObjectFactory::registerCopyPrivate(const std::type_info &type, CopyFunction f) {
  instance().copyTable.emplace(std::type_index(type), f);
}

// The lookup needs the exact dynamic type and does not fall back to a base class. Copying an
// unregistered subclass therefore throws instead of slicing it down to its registered base.
ObjectFactory::CopyFunction ObjectFactory::findCopyFunction(const std::type_info &type) {
  auto &table = instance().copyTable;
  auto it = table.find(std::type_index(type));
  if (it == table.end())
    throw std::runtime_error("No class type " + Detail::typeName(type) + " found in ObjectFactory.");
  return it->second;
}

void ObjectFactory::addErrorMsg(const std::string &message) { errorMsg += message + "\n"; }

// Swapping with an empty string hands over the text and clears the collection in one step, so each
// message is reported once.
std::string ObjectFactory::getAndClearErrorMsg() {
  std::string text;
  text.swap(errorMsg);
  return text;
}

// The registered classes, in registration order: the one place that lists them. The
// element name of each class is its class name in the visualisation namespace.
namespace {
// The name given here must equal the class name, because Object::writeXMLFile() derives the
// element name from the class. If they differed, a written element would not be found again under
// its own name.
ObjectFactoryRegisterXMLNameHelper<Group> registerGroup(GLIMRA % "Group");
ObjectFactoryRegisterXMLNameHelper<InvisibleBody> registerInvisibleBody(GLIMRA % "InvisibleBody");
ObjectFactoryRegisterXMLNameHelper<Arrow> registerArrow(GLIMRA % "Arrow");
ObjectFactoryRegisterXMLNameHelper<CoilSpring> registerCoilSpring(GLIMRA % "CoilSpring");
ObjectFactoryRegisterXMLNameHelper<Cube> registerCube(GLIMRA % "Cube");
ObjectFactoryRegisterXMLNameHelper<Cuboid> registerCuboid(GLIMRA % "Cuboid");
ObjectFactoryRegisterXMLNameHelper<Frame> registerFrame(GLIMRA % "Frame");
ObjectFactoryRegisterXMLNameHelper<Sphere> registerSphere(GLIMRA % "Sphere");
ObjectFactoryRegisterXMLNameHelper<Frustum> registerFrustum(GLIMRA % "Frustum");
ObjectFactoryRegisterXMLNameHelper<Grid> registerGrid(GLIMRA % "Grid");
ObjectFactoryRegisterXMLNameHelper<Cylinder> registerCylinder(GLIMRA % "Cylinder");
ObjectFactoryRegisterXMLNameHelper<Extrusion> registerExtrusion(GLIMRA % "Extrusion");
ObjectFactoryRegisterXMLNameHelper<CompoundRigidBody> registerCompoundRigidBody(GLIMRA % "CompoundRigidBody");
ObjectFactoryRegisterXMLNameHelper<PointSet> registerPointSet(GLIMRA % "PointSet");
ObjectFactoryRegisterXMLNameHelper<IndexedLineSet> registerIndexedLineSet(GLIMRA % "IndexedLineSet");
ObjectFactoryRegisterXMLNameHelper<IndexedFaceSet> registerIndexedFaceSet(GLIMRA % "IndexedFaceSet");
ObjectFactoryRegisterXMLNameHelper<IvBody> registerIvBody(GLIMRA % "IvBody");
ObjectFactoryRegisterXMLNameHelper<IvScreenAnnotation> registerIvScreenAnnotation(GLIMRA % "IvScreenAnnotation");
ObjectFactoryRegisterXMLNameHelper<Rotation> registerRotation(GLIMRA % "Rotation");
ObjectFactoryRegisterXMLNameHelper<Path> registerPath(GLIMRA % "Path");
ObjectFactoryRegisterXMLNameHelper<SpineExtrusion> registerSpineExtrusion(GLIMRA % "SpineExtrusion");
// create<DynamicColoredBody>() on a NurbsDisk element also ends here: the name selects the entry,
// and the cast to the base class succeeds.
ObjectFactoryRegisterXMLNameHelper<NurbsDisk> registerNurbsDisk(GLIMRA % "NurbsDisk");
ObjectFactoryRegisterXMLNameHelper<NurbsCurve> registerNurbsCurve(GLIMRA % "NurbsCurve");
ObjectFactoryRegisterXMLNameHelper<NurbsSurface> registerNurbsSurface(GLIMRA % "NurbsSurface");
ObjectFactoryRegisterXMLNameHelper<DynamicNurbsCurve> registerDynamicNurbsCurve(GLIMRA % "DynamicNurbsCurve");
ObjectFactoryRegisterXMLNameHelper<DynamicNurbsSurface> registerDynamicNurbsSurface(GLIMRA % "DynamicNurbsSurface");
ObjectFactoryRegisterXMLNameHelper<CylindricalGear> registerCylindricalGear(GLIMRA % "CylindricalGear");
ObjectFactoryRegisterXMLNameHelper<Rack> registerRack(GLIMRA % "Rack");
ObjectFactoryRegisterXMLNameHelper<BevelGear> registerBevelGear(GLIMRA % "BevelGear");
ObjectFactoryRegisterXMLNameHelper<PlanarGear> registerPlanarGear(GLIMRA % "PlanarGear");
ObjectFactoryRegisterXMLNameHelper<DynamicPointSet> registerDynamicPointSet(GLIMRA % "DynamicPointSet");
ObjectFactoryRegisterXMLNameHelper<DynamicIndexedLineSet> registerDynamicIndexedLineSet(GLIMRA % "DynamicIndexedLineSet");
// The names in this list all differ, so the order of its lines does not decide which class is
// picked.
ObjectFactoryRegisterXMLNameHelper<DynamicIndexedFaceSet> registerDynamicIndexedFaceSet(GLIMRA % "DynamicIndexedFaceSet");
}

}
