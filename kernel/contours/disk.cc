/*
 * Reads a disk's dimensions from XML, checks them, and hands them to the drawing at the plotting
 * stage. The limits on single values are checked on reading, while the order of the two radii is
 * checked both there and again at preInit.
 */
#include "kernel/contours/disk.h"

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "visualisation/frustum.h"

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Disk)

Disk::Disk(const std::string &name, Frame *R) : RigidContour(name, R) {}
Disk::~Disk() = default;

void Disk::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  outerRadius = shape_xml::Xml::requiredAbove(element, "outerRadius", 0);
  width = shape_xml::Xml::requiredAtLeast(element, "width", 0);
  // An absent element leaves innerRadius as it was, so the comparison below also covers a default
  // or earlier value.
  shape_xml::Xml::optionalAtLeast(element, "innerRadius", 0, innerRadius);
  requireOrdered(shape_xml::child(element, "innerRadius"), innerRadius, shape_xml::child(element, "outerRadius"),
                 outerRadius);
  if (auto body = shape_xml::coloredBody<Glimra::Frustum>(element)) glimraRigidBody = body;
}

void Disk::init(InitStage stage, const InitConfigSet &config) {
  // The setters check each radius alone, so only here is a pair set in code compared.
  if (stage == preInit) refuseSetting(settingOrdered("innerRadius", innerRadius, "outerRadius", outerRadius));
  if (stage == plotting) {
    if (auto drawn = drawingToAdjust<Glimra::Frustum>()) {
      drawn->setBaseRadius(outerRadius);
      drawn->setTopRadius(outerRadius);
      drawn->setInnerBaseRadius(innerRadius);
      drawn->setInnerTopRadius(innerRadius);
      drawn->setHeight(width);
      // The drawn frustum spans its local z from -height to 0: shifted by half the width, the
      // disk lies symmetric about R's x-y plane.
      drawn->setInitialTranslation(0, 0, width / 2);
    }
  }
  RigidContour::init(stage, config);
}

} // namespace Jorvak
