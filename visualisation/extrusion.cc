/*
 * Reads and writes an extrusion's winding rule, height and contours as XML, where the contours are
 * recognised by position: they follow the height.
 */
#include "visualisation/extrusion.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

namespace {
// Indexed by WindingRule when writing and cast back to it when reading, so the order must match
// the enum: "positive" is entry 2 in both.
const char *const windingRuleNames[] = {"odd", "nonzero", "positive", "negative", "absGEqTwo"};
}

Extrusion::Extrusion() = default;
Extrusion::~Extrusion() = default;

void Extrusion::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  const std::string rule = Detail::quotedWord(Detail::requiredChild(element, "windingRule"));
  for (int i = 0; i < 5; ++i)
    if (rule == windingRuleNames[i])
      windingRule = static_cast<WindingRule>(i);
  auto *h = Detail::requiredChild(element, "height");
  height = Plexary::wrapElement(h)->getText<double>();
  // Elements before the height are never taken as contours, so writeXMLFile must put the height
  // directly ahead of them.
  for (auto *c = h->getNextElementSibling(); c; c = c->getNextElementSibling())
    contours.push_back(PolygonPoint::initializeUsingXML(c));
}

xercesc::DOMElement *Extrusion::writeXMLFile(xercesc::DOMNode *parent) {
  auto *e = RigidBody::writeXMLFile(parent);
  auto w = Plexary::wrapElement(e);
  w->addElementText(GLIMRA % "windingRule", std::string("'") + windingRuleNames[windingRule] + "'");
  w->addElementText(GLIMRA % "height", height);
  for (const auto &c : contours)
    PolygonPoint::serializePolygonPointContour(e, c);
  return e;
}

}
