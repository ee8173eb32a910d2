/*
 * Stores a contour swept along a spine, with rows whose width depends on the number of spine
 * points. When writing, that number must be set before createHDF5File(), which labels the columns
 * and sizes the buffer append() relies on. When reading, openHDF5File() takes the number from the
 * series instead.
 */
#include "visualisation/spine_extrusion.h"

#include <string>
#include "visualisation/xml_reading.h"

namespace Glimra {

SpineExtrusion::SpineExtrusion() : initialRotation(3, 0.0) {}
SpineExtrusion::~SpineExtrusion() = default;

void SpineExtrusion::setInitialRotation(const std::vector<double> &r) {
  if (r.size() != 3)
    throw std::runtime_error("the dimension does not match");
  initialRotation = r;
}

int SpineExtrusion::columnCount() const {
  // Checked before the product, which would overflow: 536870911 points give 2147483645 columns,
  // one more would need 2147483649.
  if (numberOfSpinePoints < 0 || numberOfSpinePoints > maxSpinePoints)
    throw std::runtime_error("The number of spine points of " + name + " (" + std::to_string(numberOfSpinePoints) +
                             ") is outside 0 to " + std::to_string(maxSpinePoints) + ".");
  return 4 * numberOfSpinePoints + 1;
}

void SpineExtrusion::createHDF5File() {
  // Computed first, so a bad number throws before the base creates the group.
  int cols = columnCount();
  DynamicColoredBody::createHDF5File();
  std::vector<std::string> labels;
  labels.reserve(cols);
  labels.emplace_back("Time");
  // Two points give Time, x0, y0, z0, twist0, x1, y1, z1, twist1: 9 columns.
  for (int i = 0; i < numberOfSpinePoints; ++i)
    for (const char *base : {"x", "y", "z", "twist"})
      labels.push_back(base + std::to_string(i));
  data.create(*this, cols, labels);
  // append() takes the expected row length from this buffer and copies rows without contiguous
  // doubles into it.
  rowBuffer.assign(cols, 0.0);
}

void SpineExtrusion::openHDF5File() {
  DynamicColoredBody::openHDF5File();
  // The reader learns the number of spine points from the series.
  data.open(*this, -1);
  // Reverses 4n + 1: 9 columns give 2 points. Without a series the number stays as it was.
  if (auto *s = data.get())
    numberOfSpinePoints = static_cast<int>((s->getColumns() - 1) / 4);
}

// Without a series the width comes from columnCount(), so a number outside its range throws here
// too.
std::vector<double> SpineExtrusion::getRow(int i) { return data.row(i, data.get() ? 0 : columnCount()); }

void SpineExtrusion::initializeUsingXML(xercesc::DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "contour"))
    contour = PolygonPoint::initializeUsingXML(c);
  scaleFactor = Detail::requiredSize(element, "scaleFactor");
  initialRotation = Plexary::wrapElement(Detail::requiredChild(element, "initialRotation"))->getText<std::vector<double>>(3);
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "stateOffSet"))
    stateOffSet = Plexary::wrapElement(s)->getText<std::vector<double>>();
}

xercesc::DOMElement *SpineExtrusion::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = DynamicColoredBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  if (contour)
    PolygonPoint::serializePolygonPointContour(element, contour);
  e->addElementText(GLIMRA % "scaleFactor", scaleFactor);
  e->addElementText(GLIMRA % "initialRotation", initialRotation);
  if (!stateOffSet.empty())
    e->addElementText(GLIMRA % "stateOffSet", stateOffSet);
  return nullptr;
}

}
