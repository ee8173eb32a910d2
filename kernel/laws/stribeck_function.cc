/*
 * Keeps the friction function of a law and reports a missing one through the law's throwError,
 * before the null pointer is used.
 */
#include "kernel/laws/stribeck_function.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/xml_util.h"

namespace Jorvak {

// The law is passed along as the parent of the installed function.
void StribeckFunction::set(Function<double(double)> *f) { install(fmu, f, law); }

double StribeckFunction::operator()(double v) const {
  if (!fmu)
    law->throwError("No friction function given.");
  return (*fmu)(v);
}

void StribeckFunction::init(Element::InitStage stage, const InitConfigSet &config) {
  if (!fmu)
    law->throwError("No friction function given.");
  fmu->init(stage, config);
}

// The first element inside frictionFunction decides which function class is created.
void StribeckFunction::initializeUsingXML(xercesc::DOMElement *element) {
  xercesc::DOMElement *child = getRequiredChild(element, jorvakNamespace % "frictionFunction");
  set(ObjectFactory::createAndInit<Function<double(double)>>(child->getFirstElementChild()));
}

}
