#include "visualisation/rotation.h"

#include <sstream>

#include "visualisation/drawing_limits.h"
#include "visualisation/xml_reading.h"

namespace Glimra {

Rotation::Rotation() = default;
Rotation::~Rotation() = default;

void Rotation::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "startAngle"))
    startAngle = Plexary::wrapElement(s)->getText<double>();
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "endAngle")) {
    endAngle = Plexary::wrapElement(s)->getText<double>();
    const double segments = rotationSegments(endAngle - startAngle);
    if (segments > maxRotationSegments) {
      std::ostringstream text;
      text.precision(15);
      text << endAngle << " gives an angle span of " << endAngle - startAngle << " rad, " << segments
           << " segments (one for each pi/10), above " << maxRotationSegments
           << ", the most segments of a solid of revolution the viewer draws (it is not drawn)";
      Detail::warnAt(s, text.str());
    }
  }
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
