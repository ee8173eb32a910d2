#include "kernel/contours/disk.h"

#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Disk)

Disk::Disk(const std::string &name, Frame *R) : RigidContour(name, R) {}
Disk::~Disk() = default;

void Disk::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  outerRadius = shape_xml::required<double>(element, "outerRadius");
  width = shape_xml::required<double>(element, "width");
  shape_xml::optional(element, "innerRadius", innerRadius);
}

} // namespace Jorvak
