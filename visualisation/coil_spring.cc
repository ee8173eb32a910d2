/*
 * Stores the settings of a spring as XML and its end points over time in an HDF5 series. The base
 * class runs first in each override, since it provides the group for the series and the element
 * for the children. Optional children that are absent leave the member values untouched.
 */
#include "visualisation/coil_spring.h"

#include "visualisation/drawing_limits.h"
#include "visualisation/xml_reading.h"

using namespace xercesc;

namespace Glimra {

namespace {
// The order must match CoilSpring::Type, because the index is cast to the enum when reading and
// the enum is used as index when writing.
const char *const typeNames[] = {"tube", "scaledTube", "polyline"};
}

CoilSpring::CoilSpring() = default;
CoilSpring::~CoilSpring() = default;

void CoilSpring::createHDF5File() {
  DynamicColoredBody::createHDF5File();
  // The labels must match columns in number and the rows of append in order: time, three start
  // coordinates, three end coordinates, color.
  data.create(*this, columns,
              {"Time", "fromPoint x", "fromPoint y", "fromPoint z", "toPoint x", "toPoint y", "toPoint z", "color"});
}

void CoilSpring::openHDF5File() {
  DynamicColoredBody::openHDF5File();
  data.open(*this, columns);
}

void CoilSpring::initializeUsingXML(DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "type")) {
    std::string word = Detail::quotedWord(c);
    for (int i = 0; i < 3; ++i)
      if (word == typeNames[i])
        type = static_cast<Type>(i);
    Detail::warnOfUnknownWord(c, word, {typeNames[0], typeNames[1], typeNames[2]});
  }
  numberOfCoils = Detail::requiredSize(element, "numberOfCoils");
  // The child is fetched again because the warning needs the element, while requiredSize returned
  // only its number.
  Detail::warnIfAboveDrawable(Detail::requiredChild(element, "numberOfCoils"), numberOfCoils, maxCoils,
                              "coils of a spring");
  springRadius = Detail::requiredSize(element, "springRadius");
  // A negative cross-section radius or nominal length is derived by the viewer.
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "crossSectionRadius")) {
    crossSectionRadius = Plexary::wrapElement(c)->getText<double>();
    // Only finiteness is checked, since the default of -1 is itself a valid setting here and for
    // nominalLength. A negative scaleFactor, by contrast, draws a warning below.
    Detail::warnIfNotFinite(c, crossSectionRadius);
  }
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "nominalLength")) {
    nominalLength = Plexary::wrapElement(c)->getText<double>();
    Detail::warnIfNotFinite(c, nominalLength);
  }
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "scaleFactor")) {
    scaleFactor = Plexary::wrapElement(c)->getText<double>();
    Detail::warnIfNegative(c, scaleFactor);
  }
}

DOMElement *CoilSpring::writeXMLFile(DOMNode *parent) {
  auto e = Plexary::wrapElement(DynamicColoredBody::writeXMLFile(parent));
  e->addElementText(GLIMRA % "type",
                    std::string("'") + (type >= tube && type <= polyline ? typeNames[type] : "") + "'");
  e->addElementText(GLIMRA % "numberOfCoils", numberOfCoils);
  e->addElementText(GLIMRA % "springRadius", springRadius);
  // A negative value is written as it stands, so a radius left at -1 is still derived after the
  // file is read again.
  e->addElementText(GLIMRA % "crossSectionRadius", crossSectionRadius);
  e->addElementText(GLIMRA % "nominalLength", nominalLength);
  e->addElementText(GLIMRA % "scaleFactor", scaleFactor);
  return nullptr;
}

}
