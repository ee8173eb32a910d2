/*
 * Adds a single edge length to the rigid body's XML: it is read after the base part and written as
 * a child of the base's element.
 */
#include "visualisation/cube.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Cube::Cube() = default;
Cube::~Cube() = default;

void Cube::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  length = Detail::requiredSize(element, "length");
}

xercesc::DOMElement *Cube::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "length", length);
  return nullptr;
}

}
