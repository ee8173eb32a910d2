/*
 * Keeps a screen annotation's scene, its optional 1:1 point and its column labels, and ties the
 * labels to the data series. The labels decide whether there is a series at all and how many
 * columns it has, so they must be set before the data file is created or opened.
 */
#include "visualisation/iv_screen_annotation.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

IvScreenAnnotation::IvScreenAnnotation() = default;
IvScreenAnnotation::~IvScreenAnnotation() = default;

// Keeps three things in step: the labels, the row buffer, whose size append() passes on as the row
// length, and the environment flag. Changing `labels` alone would break append().
void IvScreenAnnotation::setColumnLabels(const std::vector<std::string> &l) {
  labels = l;
  rowBuffer.assign(labels.size(), 0.0);
  setEnvironment(labels.empty());
}

// Appending two values with three labels gives "(append: 2, columns: 3)".
void IvScreenAnnotation::throwDimension(std::size_t size) const {
  throw std::runtime_error("IvScreenAnnotation: The dimension does not match (append: " + std::to_string(size) +
                           ", columns: " + std::to_string(labels.size()) + ")");
}

void IvScreenAnnotation::createHDF5File() {
  Body::createHDF5File();
  // A series needs a column: without labels the object stays without data.
  if (!labels.empty())
    data.create(*this, static_cast<int>(labels.size()), labels);
}

void IvScreenAnnotation::openHDF5File() {
  Body::openHDF5File();
  if (!labels.empty())
    data.open(*this, static_cast<int>(labels.size()));
}

void IvScreenAnnotation::initializeUsingXML(xercesc::DOMElement *element) {
  Body::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  // The setter also turns the flag on. Without the element only the flag is cleared; a point set
  // earlier stays but is not written.
  if (auto *s = e->getFirstElementChildNamed(GLIMRA % "scale1To1At"))
    setScale1To1At(Plexary::wrapElement(s)->getText<std::vector<double>>(2));
  else
    scale1To1 = false;
  if (auto *f = e->getFirstElementChildNamed(GLIMRA % "ivFileName"))
    setIvFileName(Detail::readFileName(f));
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "ivContent"))
    setIvContent(Detail::unquoted(c));
  // Collected first and set in one call, so that buffer and flag follow the complete list. No
  // `columnLabel` gives an empty list and thus an environment object.
  std::vector<std::string> read;
  for (auto *c = element->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (Plexary::wrapElement(c)->getTagName() == GLIMRA % "columnLabel")
      read.push_back(Detail::unquoted(c));
  setColumnLabels(read);
}

xercesc::DOMElement *IvScreenAnnotation::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = Body::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  if (scale1To1)
    e->addElementText(GLIMRA % "scale1To1At", scale1To1At);
  if (!ivFileName.empty())
    e->addElementText(GLIMRA % "ivFileName", "'" + Detail::fileNameForWriting(parent, ivFileName) + "'");
  else
    e->addElementText(GLIMRA % "ivContent", "'" + ivContent + "'");
  for (const auto &l : labels)
    e->addElementText(GLIMRA % "columnLabel", "'" + l + "'");
  return element;
}

}
