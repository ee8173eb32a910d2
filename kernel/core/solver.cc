/*
 * Hands the run over to the system's post-processing and raises solver errors that carry the XML
 * location recorded by initializeUsingXML.
 */
#include "kernel/core/solver.h"

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/jorvak_error.h"

namespace Jorvak {

Solver::Solver() = default;

Solver::~Solver() = default;

void Solver::postprocessing() {
  // The system is a borrowed pointer, null until setSystem is called.
  if (!system) throwError("(Solver::postprocessing): no system to post-process");
  system->postprocessing();
}

void Solver::initializeUsingXML(xercesc::DOMElement *element) {
  locationStack = Plexary::DOMEvalException("", element);
}

void Solver::throwError(const std::string &msg) const { throw JorvakError(this, msg); }

JorvakError::JorvakError(const Solver *solver, std::string message_)
    : JorvakError(std::move(message_), std::string(), solver->getXMLLocation()) {}

} // namespace Jorvak
