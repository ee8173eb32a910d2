/*
 * Gives the coupling coefficient of two contact points, either one constant for any pair or a
 * flexibility that applies only when both points coincide on the contour. The second law reduces
 * each point to contour parameters through the base class and compares those. Both laws take their
 * coefficient from XML.
 */
#include "kernel/functions/force/influence_functions.h"
#include <cmath>
#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/contour.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/function_utils.h"

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ConstantInfluenceFunction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, FlexibilityInfluenceFunction)

InfluenceFunction::~InfluenceFunction() = default;
ConstantInfluenceFunction::~ConstantInfluenceFunction() = default;
FlexibilityInfluenceFunction::~FlexibilityInfluenceFunction() = default;

talvix::Vec2 InfluenceFunction::evalZeta(const InfluencePoint &point) {
  // The frame supplies the position and the contour turns it into parameters. Neither pointer is
  // checked, so both must be set.
  return point.first->evalZeta(point.second->evalPosition());
}

void ConstantInfluenceFunction::initializeUsingXML(xercesc::DOMElement *element) {
  InfluenceFunction::initializeUsingXML(element);
  couplingValue = readDouble(element, "CouplingValue");
}

double FlexibilityInfluenceFunction::operator()(const InfluencePoint &first, const InfluencePoint &second) {
  const talvix::Vec2 z1 = evalZeta(first), z2 = evalZeta(second);
  const double d0 = z1(0) - z2(0), d1 = z1(1) - z2(1);
  // The distance is taken between contour parameters, not in space. Parameters (0.5, 0.2) twice
  // give 0 and so the flexibility; a shift of 0.001 in one of them gives 0.
  return std::sqrt(d0 * d0 + d1 * d1) < 2.220446049250313e-16 ? flexibility : 0;
}

void FlexibilityInfluenceFunction::initializeUsingXML(xercesc::DOMElement *element) {
  InfluenceFunction::initializeUsingXML(element);
  // A compliance: a negative one makes the contact's complementarity problem unsolvable.
  flexibility = readDouble(element, "Flexibility");
  requireAtLeast(requiredChild(element, "Flexibility"), flexibility, 0);
}

}
