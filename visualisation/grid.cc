#include "visualisation/grid.h"

#include <boost/lexical_cast.hpp>
#include "visualisation/drawing_limits.h"
#include "visualisation/xml_reading.h"

namespace Glimra {

Grid::Grid() = default;
Grid::~Grid() = default;

namespace {
// The conversion to unsigned int would wrap a negative count modulo 2^32; a minus sign is
// refused like any other text that is not a count.
unsigned int lineCount(xercesc::DOMElement *element, const std::string &name) {
  auto *child = Detail::requiredChild(element, name);
  std::string text = Plexary::Detail::textOf(Plexary::wrapElement(child)->getFirstTextChild());
  unsigned int n = 0;
  if ((!text.empty() && text[0] == '-') || !boost::conversion::try_lexical_convert(text, n))
    throw Plexary::DOMEvalException("The text '" + text + "' of element " + name +
                                      " is not a number of lines: a whole number in decimal digits, as 10.",
                                    child);
  // The first and the last line lie on the borders: fewer than two leave the extent undrawn.
  if (n < 2)
    Detail::warnAt(child, std::to_string(n) + " is below 2: a grid's lines run from border to border (it is drawn "
                                              "as given)");
  Detail::warnIfAboveDrawable(child, n, maxGridLines, "lines of a grid");
  return n;
}
}

void Grid::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  xSize = Detail::requiredSize(element, "xSize");
  ySize = Detail::requiredSize(element, "ySize");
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
