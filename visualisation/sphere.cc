/*
 * Reads and writes a sphere's radius as a child of the element that the RigidBody base handles
 * first; reading demands the child, writing adds it unconditionally.
 */
#include "visualisation/sphere.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Sphere::Sphere() = default;
Sphere::~Sphere() = default;

void Sphere::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  radius = Detail::requiredSize(element, "radius");
}

xercesc::DOMElement *Sphere::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "radius", radius);
  return nullptr;
}

}
