/*
 * Keeps one record per qualified XML name in a map that owns it, and per-kind lists that point at
 * the same records. insert fills both, find reads the map, and the two throw helpers end a failed
 * create. No record is removed or replaced, so the raw pointers stay valid.
 */
#include "editor/core/object_factory.h"

namespace JorvakGUI {

// Built on the first call, so registrations running during static initialisation in other units
// find it ready.
ObjectFactory *ObjectFactory::getInstance() {
  static ObjectFactory instance;
  return &instance;
}

const ObjectFactory::Funcs *ObjectFactory::find(const Plexary::FQN &name) const {
  auto it = classes.find(name);
  return it == classes.end() ? nullptr : it->second.get();
}

const ObjectFactory::Funcs *ObjectFactory::insert(std::unique_ptr<Funcs> funcs, const std::vector<int> &kindsOf) {
  const Plexary::FQN name = funcs->getXMLType();
  if (classes.count(name))
    throw std::runtime_error("The object factory already contains a XML type {" + name.first + "}" + name.second + ".");
  // Taken before the move below, which leaves funcs null.
  const Funcs *record = funcs.get();
  classes.emplace(name, std::move(funcs));
  // QString compares by UTF-16 code unit; ties go after the entries present.
  const QString type = record->getType();
  for (int k : kindsOf) {
    Kinds &list = kinds[k];
    auto it = list.begin();
    while (it != list.end() && !((*it)->getType() > type))
      ++it;
    list.insert(it, record);
  }
  return record;
}

void ObjectFactory::throwNotOfType(const std::string &kind) {
  throw std::runtime_error("This XML element is not of type " + kind + ".");
}

void ObjectFactory::throwNoClass(const xercesc::DOMElement *element, const std::string &kind) {
  const Plexary::FQN name = Plexary::wrapElement(element)->getTagName();
  throw std::runtime_error("No class found for XML element {" + name.first + "}" + name.second +
                           " and no \"unknown\" class exists for the type " + kind);
}

}
