/*
 * Stores moving NURBS control points as rows of one series and reads and writes the fixed counts
 * and knot vectors. The base class derives the row width from controlPoints(), which the curve and
 * the surface each supply, so the counts must be set before createHDF5File.
 */
#include "visualisation/dynamic_nurbs.h"

#include <string>
#include "visualisation/xml_reading.h"

namespace Glimra {

DynamicNurbs::DynamicNurbs() = default;
DynamicNurbs::~DynamicNurbs() = default;

int DynamicNurbs::columnCount() const {
  // Kept in 64 bits until checked, as a surface of 50000 by 50000 points exceeds an int. The
  // largest accepted count, 429496729, gives 2147483646 columns.
  const long long n = controlPoints();
  if (n < 0 || n > maxControlPoints)
    throw std::runtime_error("The number of control points of " + name + " (" + std::to_string(n) +
                             ") is outside 0 to " + std::to_string(maxControlPoints) + ".");
  return static_cast<int>(1 + 5 * n);
}

void DynamicNurbs::createHDF5File() {
  // Taken before the base class call, so a refused count throws before anything is created.
  const int cols = columnCount();
  DynamicColoredBody::createHDF5File();
  std::vector<std::string> labels;
  labels.reserve(cols);
  labels.emplace_back("Time");
  // Recovers the point count from the width: 11 columns give k = 0 and 1, hence Time, x0 to
  // color0, x1 to color1.
  for (int k = 0; k < (cols - 1) / 5; ++k)
    for (const char *base : {"x", "y", "z", "w", "color"})
      labels.push_back(base + std::to_string(k));
  data.create(*this, cols, labels);
  // The buffer's size is the row length that append hands to the series, so it must equal the
  // column count.
  rowBuffer.assign(cols, 0.0);
}

void DynamicNurbs::openHDF5File() {
  DynamicColoredBody::openHDF5File();
  // The width in the file is accepted as it is, so it need not agree with the current counts.
  data.open(*this, -1);
}

int DynamicNurbs::readCount(xercesc::DOMElement *element, const char *name) {
  auto *child = Detail::requiredChild(element, name);
  const int n = Plexary::wrapElement(child)->getText<int>();
  // Zero passes: a body without control points has rows of the time alone.
  Detail::requireCountAtLeast(child, n, 0);
  return n;
}

DynamicNurbsCurve::DynamicNurbsCurve() = default;
DynamicNurbsCurve::~DynamicNurbsCurve() = default;

void DynamicNurbsCurve::initializeUsingXML(xercesc::DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  numberOfControlPoints = readCount(element, "numberOfControlPoints");
  knotVector = Detail::vectorText(Detail::requiredChild(element, "knotVector"));
}

xercesc::DOMElement *DynamicNurbsCurve::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = DynamicColoredBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "numberOfControlPoints", numberOfControlPoints);
  e->addElementText(GLIMRA % "knotVector", knotVector);
  // Null, unlike the base class call above, so a caller gets no element to add children to.
  return nullptr;
}

DynamicNurbsSurface::DynamicNurbsSurface() = default;
DynamicNurbsSurface::~DynamicNurbsSurface() = default;

void DynamicNurbsSurface::initializeUsingXML(xercesc::DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  numberOfUControlPoints = readCount(element, "numberOfUControlPoints");
  numberOfVControlPoints = readCount(element, "numberOfVControlPoints");
  uKnotVector = Detail::vectorText(Detail::requiredChild(element, "uKnotVector"));
  vKnotVector = Detail::vectorText(Detail::requiredChild(element, "vKnotVector"));
}

xercesc::DOMElement *DynamicNurbsSurface::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = DynamicColoredBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "numberOfUControlPoints", numberOfUControlPoints);
  e->addElementText(GLIMRA % "numberOfVControlPoints", numberOfVControlPoints);
  e->addElementText(GLIMRA % "uKnotVector", uKnotVector);
  e->addElementText(GLIMRA % "vKnotVector", vKnotVector);
  return nullptr;
}

}
