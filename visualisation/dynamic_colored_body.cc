/*
 * Reads and writes the colour settings shared by the bodies with a changing colour, and maps a
 * colour value to a hue. Each XML child is optional on reading, so an absent one leaves the member
 * as it was.
 */
#include "visualisation/dynamic_colored_body.h"

#include <cmath>
#include <stdexcept>

#include "visualisation/xml_reading.h"

using namespace xercesc;

namespace Glimra {

DynamicColoredBody::DynamicColoredBody() : diffuseColor{-1, 1, 1} {}

DynamicColoredBody::~DynamicColoredBody() = default;

void DynamicColoredBody::setDiffuseColor(const std::vector<double> &hsv) {
  // writeXMLFile indexes the three entries unchecked, so no other length may be stored.
  if (hsv.size() != 3)
    throw std::runtime_error("the dimension does not match");
  diffuseColor = hsv;
}

double DynamicColoredBody::hueOfColorValue(double c) const {
  // Linear from 2/3 down to 0, clamped at both ends: with the range 0 to 1, c = 0.25 gives m =
  // 0.25 and hue 2 * 0.75 / 3 = 0.5.
  double m = (c - minimalColorValue) / (maximalColorValue - minimalColorValue);
  if (m < 0)
    return 2.0 / 3.0;
  if (m > 1)
    return 0;
  return 2 * (1 - m) / 3;
}

void DynamicColoredBody::initializeUsingXML(DOMElement *element) {
  Body::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  auto *minimal = e->getFirstElementChildNamed(GLIMRA % "minimalColorValue");
  if (minimal)
    minimalColorValue = Plexary::wrapElement(minimal)->getText<double>();
  auto *maximal = e->getFirstElementChildNamed(GLIMRA % "maximalColorValue");
  if (maximal)
    maximalColorValue = Plexary::wrapElement(maximal)->getText<double>();
  // Compared after both reads because a lone child meets the other's current value: a minimum of 2
  // alone is checked against the default maximum 1.
  if (minimal || maximal)
    Detail::warnIfUnordered(minimal, minimalColorValue, maximal, maximalColorValue);
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "diffuseColor")) {
    diffuseColor = Plexary::wrapElement(c)->getText<std::vector<double>>(3);
    Detail::warnIfNoColor(c, diffuseColor);
  }
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "transparency")) {
    transparency = Plexary::wrapElement(c)->getText<double>();
    Detail::warnIfNotFraction(c, transparency);
  }
}

DOMElement *DynamicColoredBody::writeXMLFile(DOMNode *parentNode) {
  DOMElement *element = Body::writeXMLFile(parentNode);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "minimalColorValue", minimalColorValue);
  e->addElementText(GLIMRA % "maximalColorValue", maximalColorValue);
  // Any negative hue counts as dynamic, so {-0.5, 1, 1} is left out too and a new body reading the
  // file gets -1; {-1, 0.5, 1} is written.
  bool dynamicDefault = !(diffuseColor[0] >= 0) && diffuseColor[1] == 1 && diffuseColor[2] == 1;
  if (!dynamicDefault)
    e->addElementText(GLIMRA % "diffuseColor", diffuseColor);
  e->addElementText(GLIMRA % "transparency", transparency);
  return element;
}

}
