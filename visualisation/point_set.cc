/*
 * Moves a point cloud's vertex matrix between XML and memory, after the RigidBody base has read or
 * written its own part of the same element.
 */
#include "visualisation/point_set.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

PointSet::PointSet() = default;
PointSet::~PointSet() = default;

void PointSet::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  vertexPositions = Detail::matrixText(Detail::requiredChild(element, "vertexPositions"));
}

xercesc::DOMElement *PointSet::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "vertexPositions", vertexPositions);
  return nullptr;
}

}
