/*
 * Builds a rigid body out of member bodies, which are created from the XML elements that follow
 * its own settings. The compound owns its members through shared pointers and each member points
 * back weakly, so they do not keep each other alive.
 */
#include "visualisation/compound_rigid_body.h"

#include "visualisation/object_factory.h"
#include "visualisation/xml_reading.h"

namespace Glimra {

CompoundRigidBody::CompoundRigidBody() : expand("false") {}
CompoundRigidBody::~CompoundRigidBody() = default;

void CompoundRigidBody::addRigidBody(const std::shared_ptr<RigidBody> &body) {
  const std::string &n = body->getName();
  if (n.empty())
    throw std::runtime_error("the object to be added must have a name");
  // The member's full name is the compound's and "/" and its own: a path-like name would
  // name another object.
  if (n.find('/') != std::string::npos || n == "." || n == "..")
    throw std::runtime_error("the name '" + n + "' of a member contains '/' or is '.' or '..'");
  for (const auto &b : rigidBody)
    if (b->getName() == n)
      throw std::runtime_error("a object of the same name already exists");
  rigidBody.push_back(body);
  // A member is reached through its compound and not through a group, so a parent set earlier is
  // cleared.
  body->parent.reset();
  body->compound = std::weak_ptr<RigidBody>(std::static_pointer_cast<RigidBody>(shared_from_this()));
}

void CompoundRigidBody::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (e->hasAttribute("expand") && Detail::isOn(e->getAttribute("expand")))
    expand = "true";
  xercesc::DOMElement *member = element->getFirstElementChild();
  // Tried from the last possible child to the first. With diffuseColor and scaleFactor both
  // present, scaleFactor must win; starting after diffuseColor would take scaleFactor for a
  // member.
  for (const char *last : {"scaleFactor", "initialRotation", "initialTranslation", "transparency", "diffuseColor",
                           "maximalColorValue", "minimalColorValue"})
    if (auto *c = e->getFirstElementChildNamed(GLIMRA % last)) {
      member = c->getNextElementSibling();
      break;
    }
  for (; member; member = member->getNextElementSibling()) {
    auto body = ObjectFactory::create<RigidBody>(member);
    // Initialized before it is added, because addRigidBody checks the member's name.
    body->initializeUsingXML(member);
    addRigidBody(body);
  }
}

xercesc::DOMElement *CompoundRigidBody::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->setAttribute("expand", expand);
  // The members go behind the rigid body's own children, where initializeUsingXML looks for them.
  for (const auto &b : rigidBody)
    b->writeXMLFile(e);
  return nullptr;
}

}
