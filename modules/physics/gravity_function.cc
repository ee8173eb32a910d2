#include "modules/physics/gravity_function.h"

#include "kernel/core/object_factory.h"
#include "modules/physics/xml_reading.h"

namespace JorvakPhysics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(physicsNamespace, GravityFunction)

GravityFunction::~GravityFunction() = default;

void GravityFunction::initializeUsingXML(xercesc::DOMElement *element) {
  Function<double(double)>::initializeUsingXML(element);
  Xml::optionalAtLeast(element, "standardGravity", 0, g0);
  // The law divides by the distance from the centre, R + h.
  Xml::optionalAbove(element, "meanRadius", 0, R);
}

} // namespace JorvakPhysics
