#include "visualisation/rotation.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Rotation::Rotation() = default;
Rotation::~Rotation() = default;

void Rotation::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "startAngle"))
    startAngle = Plexary::wrapElement(s)->getText<double>();
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "endAngle"))
    endAngle = Plexary::wrapElement(s)->getText<double>();
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "contour"))
    contour = PolygonPoint::initializeUsingXML(c);
}

xercesc::DOMElement *Rotation::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = RigidBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "startAngle", startAngle);
  e->addElementText(GLIMRA % "endAngle", endAngle);
  if (contour)
    PolygonPoint::serializePolygonPointContour(element, contour);
  return nullptr;
}

}
