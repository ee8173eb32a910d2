/*
 * Compiles the integrator template for four steppers and registers each instance with the object
 * factory under its own name, so the XML element name picks the stepper.
 */
#include "kernel/integrators/boost_odeint_dos.h"

#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

// The header declares these same instances extern, so files including it rely on the definitions
// emitted here; an instance declared there without its line here fails to link.
template class BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>;
template class BoostOdeintDOS<BoostOdeintHelper::BulirschStoer>;
template class BoostOdeintDOS<BoostOdeintHelper::Euler>;
// Only this instance compiles in preIntegrate's check that refuses a system with no states.
template class BoostOdeintDOS<BoostOdeintHelper::Rosenbrock4>;

// The element's name: the class name cut at its template argument, "_", the stepper.
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(jorvakNamespace, fixXMLLocalName("BoostOdeintDOS<RKDOPRI5>") + "_RKDOPRI5",
                                           BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(jorvakNamespace,
                                           fixXMLLocalName("BoostOdeintDOS<BulirschStoer>") + "_BulirschStoer",
                                           BoostOdeintDOS<BoostOdeintHelper::BulirschStoer>)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(jorvakNamespace, fixXMLLocalName("BoostOdeintDOS<Euler>") + "_Euler",
                                           BoostOdeintDOS<BoostOdeintHelper::Euler>)
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(jorvakNamespace,
                                           fixXMLLocalName("BoostOdeintDOS<Rosenbrock4>") + "_Rosenbrock4",
                                           BoostOdeintDOS<BoostOdeintHelper::Rosenbrock4>)

} // namespace Jorvak
