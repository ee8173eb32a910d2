/*
 * Reads and writes the angles and contour of a solid of revolution on top of the rigid body's
 * part. The contour's text is handled by PolygonPoint.
 */
#include "visualisation/rotation.h"


#include "visualisation/drawing_limits.h"
#include "visualisation/xml_reading.h"
#include "matrix/to_string.h"

namespace Glimra {

Rotation::Rotation() = default;
Rotation::~Rotation() = default;

void Rotation::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "startAngle"))
    startAngle = Plexary::wrapElement(s)->getText<double>();
  // Comes after startAngle because the span needs both values. Too large a span is reported at
  // this child, but the angle has already been stored.
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "endAngle")) {
    endAngle = Plexary::wrapElement(s)->getText<double>();
    const double segments = rotationSegments(endAngle - startAngle);
    if (segments > maxRotationSegments) {
      auto text = [](double v) { return talvix::toString(v, 15); };
      Detail::warnAt(s, text(endAngle) + " gives an angle span of " + text(endAngle - startAngle) + " rad, " +
                          text(segments) + " segments (one for each pi/10), above " + text(maxRotationSegments) +
                          ", the most segments of a solid of revolution the viewer draws (it is not drawn)");
    }
  }
  // A missing child leaves the pointer as it is, null in a new object, which is different from an
  // empty contour.
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "contour"))
    contour = PolygonPoint::initializeUsingXML(c);
}

xercesc::DOMElement *Rotation::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = RigidBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "startAngle", startAngle);
  e->addElementText(GLIMRA % "endAngle", endAngle);
  // Null writes no child; a contour without points still writes one.
  if (contour)
    PolygonPoint::serializePolygonPointContour(element, contour);
  return nullptr;
}

}
