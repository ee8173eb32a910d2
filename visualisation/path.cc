/*
 * Stores a path as an HDF5 series of time and position, with its colour kept in the XML element.
 */
#include "visualisation/path.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

Path::Path() : color(3, 1.0) {}
Path::~Path() = default;

void Path::setColor(const std::vector<double> &c) {
  // Rejects a wrong size before assigning, so the old colour survives a failed call.
  if (c.size() != 3)
    throw std::runtime_error("the dimension does not match");
  color = c;
}

void Path::createHDF5File() {
  Body::createHDF5File();
  data.create(*this, columns, {"Time", "x", "y", "z"});
}

void Path::openHDF5File() {
  Body::openHDF5File();
  // Unlike NurbsDisk, the width is fixed, so the same count serves creating and opening.
  data.open(*this, columns);
}

void Path::initializeUsingXML(xercesc::DOMElement *element) {
  Body::initializeUsingXML(element);
  setColor(Plexary::wrapElement(Detail::requiredChild(element, "color"))->getText<std::vector<double>>(3));
}

xercesc::DOMElement *Path::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = Body::writeXMLFile(parent);
  Plexary::wrapElement(element)->addElementText(GLIMRA % "color", color);
  return nullptr;
}

}
