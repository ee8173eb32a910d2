#include "visualisation/cube.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Cube::Cube() = default;
Cube::~Cube() = default;

void Cube::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  length = Plexary::wrapElement(Detail::requiredChild(element, "length"))->getText<double>();
}

xercesc::DOMElement *Cube::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "length", length);
  return nullptr;
}

}
