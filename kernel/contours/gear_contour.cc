#include "kernel/contours/gear_contour.h"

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
  shape_xml::optional(element, "helixAngle", helixAngle);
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
