/*
 * Keeps the vertex count, the series and the index list conversion for bodies whose vertices move
 * singly. The count fixes the row width when the series is created or opened and bounds the
 * indices, so it has to be set before either is used.
 */
#include "visualisation/flexible_body.h"

#include <stdexcept>
#include <string>
#include "visualisation/xml_reading.h"

using namespace xercesc;

namespace Glimra {

FlexibleBody::FlexibleBody() = default;
FlexibleBody::~FlexibleBody() = default;

int FlexibleBody::columnCount() const {
  // Checked before multiplying: the largest count, 134217727, gives 536870909 columns, or
  // 4294967272 bytes of doubles, just below 4 GiB.
  if (numberOfVertexPositions < 0 || numberOfVertexPositions > maxVertexPositions)
    throw std::runtime_error(Detail::countWithinViolation("numberOfVertexPositions of " + name,
                                                          numberOfVertexPositions, 0, maxVertexPositions));
  return 1 + 4 * numberOfVertexPositions;
}

void FlexibleBody::createHDF5File() {
  // Throws for a bad count before the base class call creates anything.
  int cols = columnCount();
  DynamicColoredBody::createHDF5File();
  std::vector<std::string> labels;
  labels.reserve(cols);
  labels.emplace_back("Time");
  for (int i = 0; i < numberOfVertexPositions; ++i)
    for (const char *base : {"x", "y", "z", "color"})
      labels.push_back(base + std::to_string(i));
  data.create(*this, cols, labels);
}

void FlexibleBody::openHDF5File() {
  DynamicColoredBody::openHDF5File();
  // Passes the exact width, so a series made for another vertex count is refused with a warning
  // and the link stays empty.
  data.open(*this, columnCount());
}

std::vector<double> FlexibleBody::getRow(int i) {
  // A readable series ignores the width, so columnCount(), which can throw, is asked only when
  // zeros must be returned.
  return data.row(i, data.get() ? 0 : columnCount());
}

void FlexibleBody::initializeUsingXML(DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  if (auto *c = Plexary::wrapElement(element)->getFirstElementChildNamed(GLIMRA % "numberOfVertexPositions")) {
    const int n = Plexary::wrapElement(c)->getText<int>();
    // Checked before the assignment, so a refused count leaves the member unchanged.
    Detail::requireCountWithin(c, n, 0, maxVertexPositions);
    numberOfVertexPositions = n;
  }
}

DOMElement *FlexibleBody::writeXMLFile(DOMNode *parent) {
  DOMElement *element = DynamicColoredBody::writeXMLFile(parent);
  Plexary::wrapElement(element)->addElementText(GLIMRA % "numberOfVertexPositions", numberOfVertexPositions);
  return element;
}

void FlexibleBody::readIndices(DOMElement *element, std::vector<int> &indices) const {
  DOMElement *child = Detail::requiredChild(element, "indices");
  // Converted in a local list and moved out at the end, so a bad index leaves the caller's list as
  // it was.
  auto read = Plexary::wrapElement(child)->getText<std::vector<int>>();
  for (std::size_t i = 0; i < read.size(); ++i) {
    // The upper bound is inclusive because the file counts from 1: with 3 vertices, 1 2 3 0 is
    // accepted and becomes 0 1 2 -1.
    if (read[i] < 0 || read[i] > numberOfVertexPositions)
      throw Plexary::DOMEvalException("Index " + std::to_string(read[i]) + " (value " + std::to_string(i + 1) +
                                          ") names no vertex: expected 1 to " +
                                          std::to_string(numberOfVertexPositions) +
                                          " (numberOfVertexPositions), or 0 to end a polyline or polygon.",
                                      child);
    --read[i];
  }
  indices = std::move(read);
}

void FlexibleBody::writeIndices(DOMElement *element, const std::vector<int> &indices) const {
  // Works on a copy, as the stored list must stay 0-based.
  std::vector<int> written(indices);
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Needed although reading checks too: indices and vertex count can be set separately, so a
    // count lowered from 4 to 3 makes a stored 3 invalid.
    if (written[i] < -1 || written[i] >= numberOfVertexPositions)
      throw std::runtime_error("The index list of " + name + " holds " + std::to_string(written[i]) +
                               " (value " + std::to_string(i + 1) + "), which names no vertex: expected 0 to " +
                               std::to_string(numberOfVertexPositions - 1) + ", or -1 to end a polyline or polygon.");
    ++written[i];
  }
  Plexary::wrapElement(element)->addElementText(GLIMRA % "indices", written);
}

}
