#include "modules/physics/gravity_function.h"

#include "kernel/core/object_factory.h"
#include "modules/physics/xml_reading.h"

namespace JorvakPhysics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(physicsNamespace, GravityFunction)

GravityFunction::~GravityFunction() = default;

void GravityFunction::initializeUsingXML(xercesc::DOMElement *element) {
  Function<double(double)>::initializeUsingXML(element);
  Xml::optionalValue(element, "standardGravity", g0);
  Xml::optionalValue(element, "meanRadius", R);
}

} // namespace JorvakPhysics
