#ifndef JORVAK_CORE_SOLVER_H
#define JORVAK_CORE_SOLVER_H

// Solver: the base of everything that runs a system (integrators, analysers). The kernel
// defines reading the solver's XML location and the post-processing after a run.

#include "kernel/export.h"
#include "matrix/atom.h"
#include "matrix/matrices.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

class DynamicSystemSolver;

class JORVAK_EXPORT Solver : virtual public talvix::Atom {
 public:
  Solver();
  ~Solver() override;
  // Runs the system.
  virtual void execute() = 0;
  // Hands the run over to the system's post-processing (every link, constraint, observer).
  virtual void postprocessing();
  // Records the XML location of the solver's element; solvers read their settings after.
  virtual void initializeUsingXML(xercesc::DOMElement *element);
  virtual const talvix::Vec &getInitialState() const = 0;

  void setSystem(DynamicSystemSolver *s) { system = s; }
  DynamicSystemSolver *getSystem() const { return system; }
  const Plexary::DOMEvalException &getXMLLocation() const { return locationStack; }
  // Raises a JorvakError with the solver's XML location and no element path.
  [[noreturn]] void throwError(const std::string &msg) const;

 protected:
  DynamicSystemSolver *system{nullptr};
  Plexary::DOMEvalException locationStack;
};

} // namespace Jorvak

#endif
