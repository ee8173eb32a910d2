/*
 * Reads and writes the vertex and index lists, in both directions after the rigid body's part.
 */
#include "visualisation/indexed_set.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

IndexedSet::IndexedSet() = default;
IndexedSet::~IndexedSet() = default;

void IndexedSet::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  vertexPositions = Detail::matrixText(Detail::requiredChild(element, "vertexPositions"));
  // Converted to the form held in memory: 1 2 3 0 in the file becomes 0 1 2 -1 here.
  indices = Detail::oneBasedIndexText(Detail::requiredChild(element, "indices"));
}

xercesc::DOMElement *IndexedSet::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "vertexPositions", vertexPositions);
  Detail::addOneBasedIndices(e, "indices", indices);
  return nullptr;
}

}
