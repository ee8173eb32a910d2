#ifndef FMI_MODEL_XML_COMMON_H
#define FMI_MODEL_XML_COMMON_H

// The system (and in co-simulation the integrator) of a flat project document, shared by the
// flat and the preprocessed variants.

#include <algorithm>
#include <memory>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator.h"

namespace JorvakFMI {

// Why a co-simulation FMU refuses a model's solver; the README lists the integrators it takes.
inline const char *const needsPiecewiseIntegrator = "a co-simulation FMU needs an integrator that runs piecewise (the README lists them)";

// The integrator of a co-simulation, from the element after the system's. An element that is
// no integrator at all (a solver of another kind, the linear system analyser) is refused at
// its place and says why; the factory's own report would only count objects not castable.
inline Jorvak::Integrator *createCoSimulationIntegrator(const xercesc::DOMElement *element) {
  try {
    return Jorvak::ObjectFactory::createAndInit<Jorvak::Integrator>(element);
  } catch (const Jorvak::DOMEvalExceptionStack &stack) {
    const auto &candidates = stack.getExceptionVector();
    const bool noIntegrator = !candidates.empty() && std::all_of(candidates.begin(), candidates.end(), [](const auto &candidate) {
      return dynamic_cast<const Jorvak::DOMEvalExceptionWrongType *>(candidate.second.get()) != nullptr;
    });
    if (!noIntegrator) throw;
    throw Plexary::DOMEvalException("element '" + Plexary::wrapElement(element)->getTagName().second + "' is no integrator: " +
                                      needsPiecewiseIntegrator + ".",
                                    element);
  }
}

inline void createSystemFromProject(talvix::Atom &log, bool cosim, xercesc::DOMElement *project,
                                    std::shared_ptr<Jorvak::DynamicSystemSolver> &systemSolver,
                                    std::shared_ptr<Jorvak::Integrator> &integrator) {
  log.msg(talvix::Atom::Debug) << "Create DynamicSystemSolver." << std::endl;
  auto *dssElement = Plexary::wrapElement(project)->getFirstElementChildNamed(Jorvak::jorvakNamespace % "DynamicSystemSolver");
  systemSolver.reset(Jorvak::ObjectFactory::createAndInit<Jorvak::DynamicSystemSolver>(dssElement));
  if (!cosim) return;
  log.msg(talvix::Atom::Debug) << "Create Integrator." << std::endl;
  integrator.reset(createCoSimulationIntegrator(dssElement ? dssElement->getNextElementSibling() : nullptr));
}

}

#endif
