#include "kernel/core/environment.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "visualisation/object.h"
#include "visualisation/object_factory.h"

#include <stdexcept>
#include <string>

using namespace std;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, JorvakEnvironment)

void Environment::initializeUsingXML(xercesc::DOMElement *) {}

Environment::~Environment() = default;

JorvakEnvironment::JorvakEnvironment() = default;

JorvakEnvironment::~JorvakEnvironment() = default;

void JorvakEnvironment::setAccelerationOfGravity(const talvix::Vec3 &grav_) {
  // The environment has no path of its own: the setting's name says what was refused.
  const std::string problem = finiteProblem("accelerationOfGravity", grav_);
  if (!problem.empty()) throw std::invalid_argument(problem);
  grav = grav_;
}

void JorvakEnvironment::initializeUsingXML(xercesc::DOMElement *element) {
  Environment::initializeUsingXML(element);
  auto *gravity = getRequiredChild(element, jorvakNamespace % "accelerationOfGravity");
  readMatrixText(gravity, grav);
  // Refused here, where it is given: a NaN would first show in a body's state derivative.
  requireFinite(gravity, grav);

  auto objects = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "glimraObject");
  if (!objects)
    return;
  for (auto *e = objects->getFirstElementChild(); e; e = e->getNextElementSibling()) {
    shared_ptr<Glimra::Object> obj = Glimra::ObjectFactory::create<Glimra::Object>(e);
    addGlimraObject(obj);
    obj->initializeUsingXML(e);
  }
}

}
