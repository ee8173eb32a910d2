/*
 * Reads and writes gear parameters through one loop in the base class. A derived class supplies
 * its list of fields and the number of required ones; the field then picks the element name, the
 * member and the conversion. Both directions walk the same list.
 */
#include "visualisation/gears.h"

#include "visualisation/drawing_limits.h"
#include "visualisation/xml_reading.h"
#include "xmlhelper/lexical_cast.h"

namespace Glimra {

namespace {
// Indexed by Field, so the order must match the enum: heightField is 1 and gives "height".
const char *const fieldNames[] = {"numberOfTeeth", "height",   "width",   "helixAngle",      "pitchAngle",
                                  "module",        "pressureAngle", "backlash", "externalToothed", "outsideRadius"};
}

Gear::Gear() = default;
Gear::~Gear() = default;

void Gear::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  // Also indexed by Field. The two null entries belong to teeth and external, an int and a bool,
  // which take their own branches below.
  double *doubles[] = {nullptr, &height, &width, &helixAngle, &pitchAngle, &module, &pressureAngle, &backlash,
                       nullptr, &outsideRadius};
  int index = 0;
  for (Field f : fields()) {
    const std::string name = fieldNames[f];
    // The index advances for an absent field too. In a cylindrical gear with two required fields,
    // numberOfTeeth and width at 0 and 1 must exist, while helixAngle at 2 may be missing.
    auto *child = index++ < requiredFields() ? Detail::requiredChild(element, name)
                                             : Plexary::wrapElement(element)->getFirstElementChildNamed(GLIMRA % name);
    if (!child)
      continue;
    if (f == teeth) {
      numberOfTeeth = Plexary::wrapElement(child)->getText<int>();
      Detail::warnIfAboveDrawable(child, numberOfTeeth, maxGearTeeth, "teeth of a gear");
    } else if (f == external) {
      try {
        externalToothed = boost::lexical_cast<bool>(Plexary::Detail::textOf(Plexary::wrapElement(child)->getFirstTextChild()));
      } catch (const std::exception &ex) {
        throw Plexary::DOMEvalException(ex.what(), child);
      }
    } else
      *doubles[f] = Plexary::wrapElement(child)->getText<double>();
  }
}

xercesc::DOMElement *Gear::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = RigidBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  const double values[] = {0, height, width, helixAngle, pitchAngle, module, pressureAngle, backlash, 0, outsideRadius};
  for (Field f : fields()) {
    if (f == teeth)
      e->addElementText(GLIMRA % fieldNames[f], numberOfTeeth);
    else if (f == external)
      e->addElementText(GLIMRA % fieldNames[f], externalToothed);
    else
      e->addElementText(GLIMRA % fieldNames[f], values[f]);
  }
  return nullptr;
}

CylindricalGear::CylindricalGear() = default;
CylindricalGear::~CylindricalGear() = default;
GearWithHeight::GearWithHeight() = default;
GearWithHeight::~GearWithHeight() = default;
Rack::Rack() = default;
Rack::~Rack() = default;
BevelGear::BevelGear() = default;
BevelGear::~BevelGear() = default;
PlanarGear::PlanarGear() = default;
PlanarGear::~PlanarGear() = default;

}
