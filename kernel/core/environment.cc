#include "kernel/core/environment.h"

#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "visualisation/object.h"
#include "visualisation/object_factory.h"

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, JorvakEnvironment)

void Environment::initializeUsingXML(xercesc::DOMElement *) {}

Environment::~Environment() = default;

JorvakEnvironment::JorvakEnvironment() = default;

JorvakEnvironment::~JorvakEnvironment() = default;

void JorvakEnvironment::initializeUsingXML(xercesc::DOMElement *element) {
  Environment::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  auto *g = e->getFirstElementChildNamed(jorvakNamespace % "accelerationOfGravity");
  if (!g) throw Plexary::DOMEvalException("The element accelerationOfGravity is missing.", element);
  const std::vector<double> value = Plexary::wrapElement(g)->getText<std::vector<double>>(3);
  for (int i = 0; i < 3; ++i) grav(i) = value[i];
  auto *objects = e->getFirstElementChildNamed(jorvakNamespace % "glimraObject");
  if (!objects) return;
  for (auto *o = objects->getFirstElementChild(); o; o = o->getNextElementSibling()) {
    std::shared_ptr<Glimra::Object> obj = Glimra::ObjectFactory::create<Glimra::Object>(o);
    addGlimraObject(obj);
    obj->initializeUsingXML(o);
  }
}

} // namespace Jorvak
