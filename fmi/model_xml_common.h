#ifndef FMI_MODEL_XML_COMMON_H
#define FMI_MODEL_XML_COMMON_H

// The system (and in co-simulation the integrator) of a flat project document, shared by the
// flat and the preprocessed variants.

#include <memory>

#include <xercesc/dom/DOMElement.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator.h"

namespace JorvakFMI {

inline void createSystemFromProject(talvix::Atom &log, bool cosim, xercesc::DOMElement *project,
                                    std::shared_ptr<Jorvak::DynamicSystemSolver> &systemSolver,
                                    std::shared_ptr<Jorvak::Integrator> &integrator) {
  log.msg(talvix::Atom::Debug) << "Create DynamicSystemSolver." << std::endl;
  auto *dssElement = Plexary::wrapElement(project)->getFirstElementChildNamed(Jorvak::jorvakNamespace % "DynamicSystemSolver");
  systemSolver.reset(Jorvak::ObjectFactory::createAndInit<Jorvak::DynamicSystemSolver>(dssElement));
  if (!cosim) return;
  log.msg(talvix::Atom::Debug) << "Create Integrator." << std::endl;
  integrator.reset(Jorvak::ObjectFactory::createAndInit<Jorvak::Integrator>(dssElement ? dssElement->getNextElementSibling() : nullptr));
}

}

#endif
