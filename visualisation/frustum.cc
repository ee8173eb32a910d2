/*
 * Reads and writes a frustum as the rigid body's element followed by five number children. Reading
 * fills all five members before it compares the radii, since each inner radius is measured against
 * the outer one of its own end.
 */
#include "visualisation/frustum.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Frustum::Frustum() = default;
Frustum::~Frustum() = default;

void Frustum::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  baseRadius = Detail::requiredSize(element, "baseRadius");
  topRadius = Detail::requiredSize(element, "topRadius");
  // With the base at z = -height, the sign decides on which side of the top circle the base lies.
  height = Detail::requiredDouble(element, "height");
  innerBaseRadius = Detail::requiredSize(element, "innerBaseRadius");
  innerTopRadius = Detail::requiredSize(element, "innerTopRadius");
  // A hollow frustum's wall lies between its inner and outer radii.
  Detail::warnIfAbove(Detail::requiredChild(element, "innerBaseRadius"), innerBaseRadius, "baseRadius", baseRadius);
  // An inner top radius of 0.5 is above a top radius of 0.4, however wide the base is.
  Detail::warnIfAbove(Detail::requiredChild(element, "innerTopRadius"), innerTopRadius, "topRadius", topRadius);
}

xercesc::DOMElement *Frustum::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "baseRadius", baseRadius);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "topRadius", topRadius);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "height", height);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "innerBaseRadius", innerBaseRadius);
  Plexary::wrapElement(e)->addElementText(GLIMRA % "innerTopRadius", innerTopRadius);
  return nullptr;
}

}
