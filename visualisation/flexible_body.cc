#include "visualisation/flexible_body.h"

#include <stdexcept>
#include <string>
#include "visualisation/xml_reading.h"

using namespace xercesc;

namespace Glimra {

FlexibleBody::FlexibleBody() = default;
FlexibleBody::~FlexibleBody() = default;

int FlexibleBody::columnCount() const {
  if (numberOfVertexPositions < 0)
    throw std::runtime_error("The number of vertex positions of " + name + " is negative (" +
                             std::to_string(numberOfVertexPositions) + ").");
  return 1 + 4 * numberOfVertexPositions;
}

void FlexibleBody::createHDF5File() {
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
  data.open(*this);
}

std::vector<double> FlexibleBody::getRow(int i) {
  return data.row(i, data.get() ? 0 : columnCount());
}

void FlexibleBody::initializeUsingXML(DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  if (auto *c = Plexary::wrapElement(element)->getFirstElementChildNamed(GLIMRA % "numberOfVertexPositions")) {
    int n = Plexary::wrapElement(c)->getText<int>();
    if (n < 0)
      throw Plexary::DOMEvalException("The number of vertex positions must not be negative.", c);
    numberOfVertexPositions = n;
  }
}

DOMElement *FlexibleBody::writeXMLFile(DOMNode *parent) {
  DOMElement *element = DynamicColoredBody::writeXMLFile(parent);
  Plexary::wrapElement(element)->addElementText(GLIMRA % "numberOfVertexPositions", numberOfVertexPositions);
  return element;
}

void FlexibleBody::readIndices(DOMElement *element, std::vector<int> &indices) {
  auto read = Plexary::wrapElement(Detail::requiredChild(element, "indices"))->getText<std::vector<int>>();
  for (auto &v : read)
    --v;
  indices = std::move(read);
}

void FlexibleBody::writeIndices(DOMElement *element, const std::vector<int> &indices) {
  std::vector<int> written(indices);
  for (auto &v : written)
    ++v;
  Plexary::wrapElement(element)->addElementText(GLIMRA % "indices", written);
}

}
