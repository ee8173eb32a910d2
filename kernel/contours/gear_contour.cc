#include "kernel/contours/gear_contour.h"

#include <cmath>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_xml.h"
#include "visualisation/gears.h"

namespace Jorvak {

GearContour::GearContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
GearContour::~GearContour() = default;

void GearContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  numberOfTeeth = shape_xml::required<int>(element, "numberOfTeeth");
  requireAtLeast(shape_xml::child(element, "numberOfTeeth"), numberOfTeeth, 1);
  width = shape_xml::Xml::requiredAbove(element, "width", 0);
  // At ±π/2 the teeth would lie in the face plane: the pitch radius 1/cos β is infinite.
  if (shape_xml::optional(element, "helixAngle", helixAngle))
    requireStrictlyWithin(shape_xml::child(element, "helixAngle"), helixAngle, -M_PI / 2, M_PI / 2);
  shape_xml::Xml::optionalAbove(element, "module", 0, module);
  shape_xml::optional(element, "pressureAngle", pressureAngle);
  shape_xml::optional(element, "backlash", backlash);
}

void GearContour::copySettingsTo(Glimra::Gear &drawing) const {
  drawing.setNumberOfTeeth(numberOfTeeth);
  drawing.setWidth(width);
  drawing.setHelixAngle(helixAngle);
  drawing.setModule(module);
  drawing.setPressureAngle(pressureAngle);
  drawing.setBacklash(backlash);
}

} // namespace Jorvak
