// A module for the runner tests: registers a DOPRI5 integrator under its own element name
// in a namespace of its own; built twice, the second time registering the class twice.
#include "kernel/core/object_factory.h"
#include "kernel/integrators/dense_output_integrators.h"

namespace RunnerTestModule {

const Plexary::NamespaceURI moduleNamespace("urn:jorvak-runner-test-module");

class ModuleIntegrator : public Jorvak::DOPRI5Integrator {};

JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(moduleNamespace, "ModuleIntegrator", ModuleIntegrator)
#if REGISTER_TWICE
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(moduleNamespace, "ModuleIntegrator", ModuleIntegrator)
#endif

}
