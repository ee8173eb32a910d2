/*
 * Keeps three edge lengths and passes them between the XML child and the rigid body, with the base
 * part handled first.
 */
#include "visualisation/cuboid.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Cuboid::Cuboid() : length(3, 1.0) {}
Cuboid::~Cuboid() = default;

void Cuboid::setLength(const std::vector<double> &l) {
  // Readers of the vector can rely on three values, so a wrong size is rejected before the old
  // lengths are touched.
  if (l.size() != 3)
    throw std::runtime_error("the dimension does not match");
  length = l;
}

void Cuboid::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  auto *l = Detail::requiredChild(element, "length");
  length = Plexary::wrapElement(l)->getText<std::vector<double>>(3);
  Detail::warnIfNegative(l, length);
}

xercesc::DOMElement *Cuboid::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "length", length);
  return nullptr;
}

}
