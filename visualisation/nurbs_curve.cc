/*
 * Reads and writes NURBS curves and surfaces as plain lists and counts, each in a child element of
 * its own after the rigid body's part. Nothing is computed from the geometry here. The reading and
 * writing methods of a class must use the same element names, or a written file could not be read
 * back.
 */
#include "visualisation/nurbs_curve.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

namespace {
// Shared by both classes for their counts, which are as required as the lists.
int intChild(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(Detail::requiredChild(element, name))->getText<int>();
}
}

NurbsCurve::NurbsCurve() = default;
NurbsCurve::~NurbsCurve() = default;

void NurbsCurve::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  controlPoints = Detail::matrixText(Detail::requiredChild(element, "controlPoints"));
  // Taken from the file as a value of its own, not derived from the rows of `controlPoints`.
  numberOfControlPoints = intChild(element, "numberOfControlPoints");
  knotVector = Detail::vectorText(Detail::requiredChild(element, "knotVector"));
}

xercesc::DOMElement *NurbsCurve::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = RigidBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "controlPoints", controlPoints);
  e->addElementText(GLIMRA % "numberOfControlPoints", numberOfControlPoints);
  e->addElementText(GLIMRA % "knotVector", knotVector);
  return nullptr;
}

NurbsSurface::NurbsSurface() = default;
NurbsSurface::~NurbsSurface() = default;

void NurbsSurface::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  // The rows form one flat list with u running fastest: with 3 points along u, the point at u
  // index 1 and v index 1 is row 1 + 1 * 3 = 4, counted from 0. Swapping the two counts would
  // therefore change which point a row stands for.
  controlPoints = Detail::matrixText(Detail::requiredChild(element, "controlPoints"));
  numberOfUControlPoints = intChild(element, "numberOfUControlPoints");
  numberOfVControlPoints = intChild(element, "numberOfVControlPoints");
  uKnotVector = Detail::vectorText(Detail::requiredChild(element, "uKnotVector"));
  vKnotVector = Detail::vectorText(Detail::requiredChild(element, "vKnotVector"));
}

xercesc::DOMElement *NurbsSurface::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = RigidBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "controlPoints", controlPoints);
  e->addElementText(GLIMRA % "numberOfUControlPoints", numberOfUControlPoints);
  e->addElementText(GLIMRA % "numberOfVControlPoints", numberOfVControlPoints);
  e->addElementText(GLIMRA % "uKnotVector", uKnotVector);
  e->addElementText(GLIMRA % "vKnotVector", vKnotVector);
  // Null as for the curve, so a caller gets no element to add children to.
  return nullptr;
}

}
