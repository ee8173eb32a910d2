/*
 * Adds an index list to the XML form of a flexible body, using the base class's checks and
 * conversion.
 */
#include "visualisation/dynamic_indexed_face_set.h"

namespace Glimra {

DynamicIndexedFaceSet::DynamicIndexedFaceSet() = default;
DynamicIndexedFaceSet::~DynamicIndexedFaceSet() = default;

void DynamicIndexedFaceSet::initializeUsingXML(xercesc::DOMElement *element) {
  // Must come first: readIndices checks against the vertex count read here.
  FlexibleBody::initializeUsingXML(element);
  readIndices(element, indices);
}

xercesc::DOMElement *DynamicIndexedFaceSet::writeXMLFile(xercesc::DOMNode *parent) {
  xercesc::DOMElement *element = FlexibleBody::writeXMLFile(parent);
  writeIndices(element, indices);
  return element;
}

}
