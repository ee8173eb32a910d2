#include "visualisation/object_factory.h"

#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/frame.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/invisible_body.h"

namespace Glimra {

// Defined before the registrations below, so it is ready when they run.
std::string ObjectFactory::errorMsg;

ObjectFactory &ObjectFactory::instance() {
  static ObjectFactory factory;
  return factory;
}

void ObjectFactory::registerXMLNamePrivate(const Plexary::FQN &name, CreateFunction f) {
  auto &table = instance().nameTable;
  auto range = table.equal_range(name);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == f)
      return;
  table.emplace_hint(range.second, name, f);
}

void ObjectFactory::registerCopyPrivate(const std::type_info &type, CopyFunction f) {
  instance().copyTable.emplace(std::type_index(type), f);
}

ObjectFactory::CopyFunction ObjectFactory::findCopyFunction(const std::type_info &type) {
  auto &table = instance().copyTable;
  auto it = table.find(std::type_index(type));
  if (it == table.end())
    throw std::runtime_error("No class type " + Detail::typeName(type) + " found in ObjectFactory.");
  return it->second;
}

void ObjectFactory::addErrorMsg(const std::string &message) { errorMsg += message + "\n"; }

std::string ObjectFactory::getAndClearErrorMsg() {
  std::string text;
  text.swap(errorMsg);
  return text;
}

// The registered classes, in registration order: the one place that lists them. The
// element name of each class is its class name in the visualisation namespace.
namespace {
ObjectFactoryRegisterXMLNameHelper<Group> registerGroup(GLIMRA % "Group");
ObjectFactoryRegisterXMLNameHelper<InvisibleBody> registerInvisibleBody(GLIMRA % "InvisibleBody");
ObjectFactoryRegisterXMLNameHelper<Arrow> registerArrow(GLIMRA % "Arrow");
ObjectFactoryRegisterXMLNameHelper<CoilSpring> registerCoilSpring(GLIMRA % "CoilSpring");
ObjectFactoryRegisterXMLNameHelper<Cube> registerCube(GLIMRA % "Cube");
ObjectFactoryRegisterXMLNameHelper<Cuboid> registerCuboid(GLIMRA % "Cuboid");
ObjectFactoryRegisterXMLNameHelper<Frame> registerFrame(GLIMRA % "Frame");
ObjectFactoryRegisterXMLNameHelper<DynamicPointSet> registerDynamicPointSet(GLIMRA % "DynamicPointSet");
ObjectFactoryRegisterXMLNameHelper<DynamicIndexedLineSet> registerDynamicIndexedLineSet(GLIMRA % "DynamicIndexedLineSet");
ObjectFactoryRegisterXMLNameHelper<DynamicIndexedFaceSet> registerDynamicIndexedFaceSet(GLIMRA % "DynamicIndexedFaceSet");
}

}
