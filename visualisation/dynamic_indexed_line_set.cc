/*
 * Adds the polyline index list to the XML form of a flexible body, converted by the base class.
 */
#include "visualisation/dynamic_indexed_line_set.h"

namespace Glimra {

DynamicIndexedLineSet::DynamicIndexedLineSet() = default;
DynamicIndexedLineSet::~DynamicIndexedLineSet() = default;

void DynamicIndexedLineSet::initializeUsingXML(xercesc::DOMElement *element) {
  // Sets the vertex count that readIndices checks against, so it goes first.
  FlexibleBody::initializeUsingXML(element);
  readIndices(element, indices);
}

xercesc::DOMElement *DynamicIndexedLineSet::writeXMLFile(xercesc::DOMNode *parent) {
  xercesc::DOMElement *element = FlexibleBody::writeXMLFile(parent);
  writeIndices(element, indices);
  return element;
}

}
