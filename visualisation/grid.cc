#include "visualisation/grid.h"

#include <boost/lexical_cast.hpp>
#include "visualisation/xml_reading.h"

namespace Glimra {

Grid::Grid() = default;
Grid::~Grid() = default;

namespace {
// The conversion to unsigned int would wrap a negative count modulo 2^32; a minus sign is
// refused like any other text that is not a count.
unsigned int lineCount(xercesc::DOMElement *element, const std::string &name) {
  std::string text = Plexary::Detail::textOf(Plexary::wrapElement(Detail::requiredChild(element, name))->getFirstTextChild());
  if (!text.empty() && text[0] == '-')
    throw boost::bad_lexical_cast(typeid(std::string), typeid(unsigned int));
  return boost::lexical_cast<unsigned int>(text);
}
}

void Grid::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  xSize = Detail::requiredDouble(element, "xSize");
  ySize = Detail::requiredDouble(element, "ySize");
  nx = lineCount(element, "nx");
  ny = lineCount(element, "ny");
}

xercesc::DOMElement *Grid::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  auto w = Plexary::wrapElement(e);
  w->addElementText(GLIMRA % "xSize", xSize);
  w->addElementText(GLIMRA % "ySize", ySize);
  w->addElementText(GLIMRA % "nx", nx);
  w->addElementText(GLIMRA % "ny", ny);
  return nullptr;
}

}
