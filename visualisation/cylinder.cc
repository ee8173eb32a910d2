/*
 * Adds radius and height to the rigid body's XML. Both are required children, read by name after
 * the base part, so their order relative to each other does not matter when reading.
 */
#include "visualisation/cylinder.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Cylinder::Cylinder() = default;
Cylinder::~Cylinder() = default;

void Cylinder::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  radius = Detail::requiredSize(element, "radius");
  height = Detail::requiredSize(element, "height");
}

xercesc::DOMElement *Cylinder::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "radius", radius);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "height", height);
  return nullptr;
}

}
