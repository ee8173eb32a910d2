#include "kernel/contours/gear_contour.h"

#include <cmath>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/admissible.h"
#include "visualisation/gears.h"

namespace Jorvak {

GearContour::GearContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
GearContour::~GearContour() = default;

namespace {

// Why the backlash b leaves no tooth, or "": it thins the tooth's arc thickness on the pitch
// circle, pi m_t / 2, by b, and at b = pi m_t / 2 or more nothing of the tooth is left (the
// flanks of one tooth would cross).
std::string toothlessBacklash(const GearContour &g) {
  const double b = g.getBacklash(), s = g.getToothThickness();
  if (b < s) return "";
  return "must be < " + admissibleText(s) + " (pi module / (2 cos helixAngle), the teeth's arc thickness on the "
         "pitch circle, which the backlash thins), not " + admissibleText(b);
}

} // namespace

void GearContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  numberOfTeeth = shape_xml::required<int>(element, "numberOfTeeth");
  requireAtLeast(shape_xml::child(element, "numberOfTeeth"), numberOfTeeth, 1);
  width = shape_xml::Xml::requiredAbove(element, "width", 0);
  // At ±π/2 the teeth would lie in the face plane: the pitch radius 1/cos β is infinite.
  if (shape_xml::optional(element, "helixAngle", helixAngle))
    requireStrictlyWithin(shape_xml::child(element, "helixAngle"), helixAngle, -M_PI / 2, M_PI / 2);
  if (auto *e = shape_xml::child(element, "module")) {
    module = readAbove(e, 0);
    requireFinite(e, module);
  }
  // Radians: at 0 the flanks would be radial and the mesh limits divide by sin α, at π/2
  // the base circle shrinks to the axis; 20, meant as degrees, lies far outside.
  if (shape_xml::optional(element, "pressureAngle", pressureAngle))
    requireStrictlyWithin(shape_xml::child(element, "pressureAngle"), pressureAngle, 0, M_PI / 2);
  if (auto *e = shape_xml::child(element, "backlash")) {
    backlash = readAtLeast(e, 0);
    requireFinite(e, backlash);
    const std::string why = toothlessBacklash(*this);
    if (!why.empty()) refuseAt(e, why);
  }
}

void GearContour::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const std::string why = toothlessBacklash(*this);
    if (!why.empty()) throwError("backlash " + why);
  }
  RigidContour::init(stage, config);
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
