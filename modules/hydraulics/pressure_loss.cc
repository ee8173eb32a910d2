/*
 * Gives the pressure-loss laws their shared access to the line, its fluid and its gap. The
 * accessors check what they return and throw when the line is absent or of the wrong kind, so a
 * law needs setLine before its first evaluation.
 */
#include "modules/hydraulics/pressure_loss.h"

#include <string>

#include "modules/hydraulics/leakage_gap.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/hydraulics/xml_reading.h"

namespace JorvakHydraulics {

PressureLoss::~PressureLoss() = default;
LinePressureLoss::~LinePressureLoss() = default;
ClosablePressureLoss::~ClosablePressureLoss() = default;
CheckvalveClosablePressureLoss::~CheckvalveClosablePressureLoss() = default;
LeakagePressureLoss::~LeakagePressureLoss() = default;
CircularLeakagePressureLoss::~CircularLeakagePressureLoss() = default;
UnidirectionalPressureLoss::~UnidirectionalPressureLoss() = default;

void PressureLoss::noLineOfKind(const char *kind) const {
  throwError(std::string(line ? "belongs to a line that is no " : "is evaluated before it has a line; it needs a ") +
             kind + ".");
}

const HydraulicEnvironment &PressureLoss::fluid() const {
  if (!line || !line->getHydraulicEnvironment())
    throwError("is evaluated before its line knows the hydraulic environment.");
  return *line->getHydraulicEnvironment();
}

const ClosableRigidLine &ClosablePressureLoss::closableLine() {
  if (!closable) closable = &lineAs<ClosableRigidLine>("ClosableRigidLine");
  return *closable;
}

const LeakageGap &LeakagePressureLoss::bindGap() {
  // Casting a null line gives null too, so the check below also catches a missing line before
  // getJacobian is called on it.
  gap = dynamic_cast<const LeakageGap *>(line);
  if (!gap) noLineOfKind("leakage line");
  flowMode = line->getJacobian().rows() == 0;
  return *gap;
}

double LeakagePressureLoss::apply(double arg, double C, double G) const {
  const double l = gap->evalGapLength();
  // Needs bindGap to have run. The second form solves the first for the pressure and turns its
  // sign into a loss: with C = 1, G = 2 and l = 4, a pressure argument of 6 gives Q = −2, and Q =
  // −2 gives a loss of −6.
  return flowMode ? C - G / l * arg : (arg - C) * l / G;
}

void CheckvalveClosablePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  ClosablePressureLoss::initializeUsingXML(element);
  ballRadius = Xml::requiredAbove(element, "ballRadius", 0);
}

} // namespace JorvakHydraulics
