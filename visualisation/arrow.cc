/*
 * Stores the arrow's settings as XML and its time rows in an HDF5 series. Each override runs the
 * base class first, because the series is attached to the body's group and the XML children are
 * added to the element the base returns. The two enum settings travel as quoted words, looked up
 * in name tables when read and when written.
 */
#include "visualisation/arrow.h"

#include <iterator>
#include <string>
#include <vector>

#include "visualisation/xml_reading.h"

using namespace xercesc;

namespace Glimra {

namespace {
// The position in the table is the enum value, so the order must match Arrow::Type: "toHead" at
// index 2 is toHead = 2. The table below is tied to ReferencePoint in the same way.
const char *const typeNames[] = {"line", "fromHead", "toHead", "bothHeads", "fromDoubleHead", "toDoubleHead",
                                 "bothDoubleHeads"};
const char *const referencePointNames[] = {"toPoint", "fromPoint", "midPoint"};

// The array size N is deduced from the table, so a longer table needs no change here. An unknown
// word gives a warning and leaves value as it was.
template<class Enum, std::size_t N> void readWord(const DOMElement *element, const char *const (&names)[N], Enum &value) {
  std::string word = Detail::quotedWord(element);
  for (std::size_t i = 0; i < N; ++i)
    if (word == names[i]) {
      value = static_cast<Enum>(i);
      return;
    }
  Detail::warnOfUnknownWord(element, word, std::vector<std::string>(std::begin(names), std::end(names)));
}

// Writes the quotes that readWord expects around the word; a value outside the table gives an
// empty pair of quotes instead of reading past its end.
template<std::size_t N> std::string quoted(const char *const (&names)[N], int value) {
  return std::string("'") + (value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "") + "'";
}
}

Arrow::Arrow() : path("false") {}
Arrow::~Arrow() = default;

void Arrow::createHDF5File() {
  DynamicColoredBody::createHDF5File();
  // The eight labels must agree in number with columns and in order with the rows passed to
  // append.
  data.create(*this, columns,
              {"Time", "toPoint x", "toPoint y", "toPoint z", "delta x", "delta y", "delta z", "color"});
}

void Arrow::openHDF5File() {
  DynamicColoredBody::openHDF5File();
  data.open(*this, columns);
}

void Arrow::initializeUsingXML(DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  // Only an "on" value changes the setting; a missing attribute or other text keeps the current
  // one.
  if (e->hasAttribute("path") && Detail::isOn(e->getAttribute("path")))
    path = "true";
  diameter = Detail::requiredSize(element, "diameter");
  headDiameter = Detail::requiredSize(element, "headDiameter");
  headLength = Detail::requiredSize(element, "headLength");
  readWord(Detail::requiredChild(element, "type"), typeNames, type);
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "referencePoint"))
    readWord(c, referencePointNames, referencePoint);
  // A negative scale length draws the arrow reversed.
  scaleLength = Detail::requiredFinite(element, "scaleLength");
}

DOMElement *Arrow::writeXMLFile(DOMNode *parent) {
  auto e = Plexary::wrapElement(DynamicColoredBody::writeXMLFile(parent));
  e->setAttribute("path", path);
  e->addElementText(GLIMRA % "diameter", diameter);
  e->addElementText(GLIMRA % "headDiameter", headDiameter);
  e->addElementText(GLIMRA % "headLength", headLength);
  e->addElementText(GLIMRA % "type", quoted(typeNames, type));
  e->addElementText(GLIMRA % "referencePoint", quoted(referencePointNames, referencePoint));
  e->addElementText(GLIMRA % "scaleLength", scaleLength);
  return nullptr;
}

}
