/*
 * Picks the viewer class for a visualisation object by its exact run-time type and builds it in
 * the item tree and the scene. One template function per viewer class wraps that class's
 * constructor in a common signature, so a single hash table can map each type to a plain function
 * pointer. The factory method looks the type up, calls the pointer found, and turns exhausted
 * memory into an error that names the object. A type without an entry ends in a status message and
 * a null result, so callers have to handle null.
 */
#include "viewer/objects/object_factory.h"

#include <QString>
#include <Inventor/nodes/SoSeparator.h>
#include <QStatusBar>
#include <new>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include "matrix/atom.h"
#include "viewer/objects/arrow.h"
#include "viewer/objects/bevel_gear.h"
#include "viewer/objects/coil_spring.h"
#include "viewer/objects/compound_rigid_body.h"
#include "viewer/objects/cylindrical_gear.h"
#include "viewer/objects/dynamic_indexed_face_set.h"
#include "viewer/objects/dynamic_indexed_line_set.h"
#include "viewer/objects/dynamic_nurbs_curve.h"
#include "viewer/objects/dynamic_nurbs_surface.h"
#include "viewer/objects/dynamic_point_set.h"
#include "viewer/objects/extrusion.h"
#include "viewer/objects/frustum.h"
#include "viewer/objects/group.h"
#include "viewer/objects/indexed_face_set.h"
#include "viewer/objects/indexed_line_set.h"
#include "viewer/objects/iv_body.h"
#include "viewer/objects/iv_screen_annotation.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/nurbs_curve.h"
#include "viewer/objects/nurbs_disk.h"
#include "viewer/objects/nurbs_surface.h"
#include "viewer/objects/path.h"
#include "viewer/objects/planar_gear.h"
#include "viewer/objects/point_set.h"
#include "viewer/objects/rack.h"
#include "viewer/objects/rotation.h"
#include "viewer/objects/shapes.h"
#include "viewer/objects/spine_extrusion.h"
#include "viewer/scene/utils.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/extrusion.h"
#include "visualisation/frame.h"
#include "visualisation/frustum.h"
#include "visualisation/gears.h"
#include "visualisation/grid.h"
#include "visualisation/group.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/invisible_body.h"
#include "visualisation/iv_body.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/path.h"
#include "visualisation/point_set.h"
#include "visualisation/rotation.h"
#include "visualisation/sphere.h"
#include "visualisation/spine_extrusion.h"

namespace GlimraGUI {

namespace {

using Creator = Object *(*)(const std::shared_ptr<Glimra::Object> &, QTreeWidgetItem *, SoGroup *, int);

// A constructor has no address, so each instantiation supplies an ordinary function with the
// Creator signature that the table can store. T must derive from the viewer's Object and accept
// these four arguments, otherwise its table row does not compile.
template<class T>
Object *make(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind) {
  // The raw pointer is not leaked: the new object is a tree item that belongs to parentItem. If
  // the constructor throws, the language destroys the bases and members already built and frees
  // the memory.
  return new T(obj, parentItem, soParent, ind);
}

// Exact run-time class of the visualisation object to its viewer class. Only classes that have
// a viewer class are listed; every other one is reported as unknown.
const std::unordered_map<std::type_index, Creator> &table() {
  // Built on the first call and kept until the program ends, so later lookups cost one hash
  // access. A new viewer class needs a row here and its two headers above, or its objects are
  // reported as unknown. The order of rows has no meaning, because lookup goes by type alone, and
  // a type listed twice would count once.
  static const std::unordered_map<std::type_index, Creator> creators = {
    {typeid(Glimra::Group), &make<Group>},
    {typeid(Glimra::Arrow), &make<Arrow>},
    {typeid(Glimra::CompoundRigidBody), &make<CompoundRigidBody>},
    {typeid(Glimra::Cube), &make<Cube>},
    {typeid(Glimra::Cuboid), &make<Cuboid>},
    {typeid(Glimra::Grid), &make<Grid>},
    {typeid(Glimra::Frame), &make<Frame>},
    {typeid(Glimra::InvisibleBody), &make<InvisibleBody>},
    {typeid(Glimra::Sphere), &make<Sphere>},
    {typeid(Glimra::Cylinder), &make<Cylinder>},
    // Rigid shapes with meshes of their own, Inventor scenes, point sets, NURBS and gears.
    {typeid(Glimra::Frustum), &make<Frustum>},
    {typeid(Glimra::Extrusion), &make<Extrusion>},
    {typeid(Glimra::Rotation), &make<Rotation>},
    {typeid(Glimra::PointSet), &make<PointSet>},
    {typeid(Glimra::IndexedLineSet), &make<IndexedLineSet>},
    {typeid(Glimra::IndexedFaceSet), &make<IndexedFaceSet>},
    {typeid(Glimra::IvBody), &make<IvBody>},
    {typeid(Glimra::NurbsCurve), &make<NurbsCurve>},
    {typeid(Glimra::NurbsSurface), &make<NurbsSurface>},
    {typeid(Glimra::CylindricalGear), &make<CylindricalGear>},
    {typeid(Glimra::PlanarGear), &make<PlanarGear>},
    {typeid(Glimra::Rack), &make<Rack>},
    {typeid(Glimra::BevelGear), &make<BevelGear>},
    // Deformable and dynamic bodies
    {typeid(Glimra::CoilSpring), &make<CoilSpring>},
    {typeid(Glimra::Path), &make<Path>},
    {typeid(Glimra::SpineExtrusion), &make<SpineExtrusion>},
    {typeid(Glimra::DynamicPointSet), &make<DynamicPointSet>},
    {typeid(Glimra::DynamicIndexedLineSet), &make<DynamicIndexedLineSet>},
    {typeid(Glimra::DynamicIndexedFaceSet), &make<DynamicIndexedFaceSet>},
    {typeid(Glimra::DynamicNurbsCurve), &make<DynamicNurbsCurve>},
    {typeid(Glimra::DynamicNurbsSurface), &make<DynamicNurbsSurface>},
    {typeid(Glimra::NurbsDisk), &make<NurbsDisk>},
    {typeid(Glimra::IvScreenAnnotation), &make<IvScreenAnnotation>},
  };
  return creators;
}

}

// The steps are lookup, construction, and, for a type without an entry, the report. Nothing has
// been added to the tree or the scene when null is returned, whereas an exception comes from a
// constructor that had already started.
Object *ObjectFactory::create(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                              SoGroup *soParent, int ind) {
  // obj must not be null, as it is dereferenced here without a check. The reference matters:
  // typeid of the object itself gives its run-time class, while typeid of obj would give the
  // shared_ptr type.
  const Glimra::Object &o = *obj;
  // The match is exact, with no walk up the base classes. An object whose class merely derives
  // from Glimra::Cube, for instance, finds no entry and is not drawn as a Cube.
  auto it = table().find(std::type_index(typeid(o)));
  if (it != table().end()) {
    // Memory that runs out while an object builds its drawing ends the opening of its file,
    // which then names the object, not the whole program.
    try {
      return it->second(obj, parentItem, soParent, ind);
    } catch (const std::bad_alloc &ex) {
      // A runtime_error is not a bad_alloc, so when a child built through this method fails inside
      // its parent's constructor, the parent's handler lets the message pass. The text therefore
      // names the innermost object that ran out of memory, not its ancestors.
      throw std::runtime_error(obj->getFullName() + ": its drawing cannot be allocated (" + ex.what() + ")");
    }
  }
  // The raw name is kept just to compare it with the readable one below.
  const char *raw = typeid(o).name();
  std::type_info const &type = typeid(o);
  // Demangled; a leading '*' of the raw name is not part of the class name.
  std::string name = Glimra::Detail::typeName(type);
  // The asterisk is removed only if typeName gave back the raw name unchanged. A name it did
  // convert is left as it is, and the empty check protects the access to the first character.
  if (name == raw && !name.empty() && name[0] == '*')
    name.erase(0, 1);
  const QString text = QString("Unknown Glimra::Object: %1").arg(QString::fromStdString(name));
  Utils::statusBarAndWarn(text, 10000);
  return nullptr;
}

}
