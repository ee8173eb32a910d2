#include "kernel/integrators/integrator.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "kernel/integrators/integrator_xml.h"

namespace Jorvak {

Integrator::Integrator() = default;

Integrator::~Integrator() = default;

void Integrator::initializeUsingXML(xercesc::DOMElement *element) {
  Solver::initializeUsingXML(element);
  startTime = requiredNumber(element, "startTime");
  endTime = requiredNumber(element, "endTime");
  plotStepSize = requiredNumber(element, "plotStepSize");
  if (auto *e = child(element, "initialState")) initialState <<= readVector(e);
}

void Integrator::preIntegrate() { throwError("preIntegrate is not defined"); }

void Integrator::subIntegrate(double) { throwError("subIntegrate is not defined"); }

void Integrator::postIntegrate() { throwError("postIntegrate is not defined"); }

void Integrator::checkSettings() const {
  if (std::isnan(startTime)) throwError("(Integrator::debugInit): startTime is not a number");
  if (std::isnan(endTime)) throwError("(Integrator::debugInit): endTime is not a number");
  if (!std::isfinite(plotStepSize) || plotStepSize <= 0)
    throwError("(Integrator::debugInit): plotStepSize must be finite and greater than 0, not " +
               numberText(plotStepSize));
}

void Integrator::debugInit() {
  checkSettings();
  if (std::getenv("JORVAK_SET_MINIMAL_TEND")) endTime = startTime + 1.1 * plotStepSize;
}

DynamicSystemSolver &Integrator::sys() const {
  if (!system) throwError("(Integrator::integrate): no system to integrate");
  return *system;
}

void Integrator::checkInitialStateSize(const char *className) const {
  if (initialState.size() == 0) return;
  DynamicSystemSolver &s = sys();
  const int size = s.getzSize() + s.getisSize();
  if (initialState.size() != size)
    throwError(std::string("(") + className + "::integrate): size of z0 does not match, must be " +
               std::to_string(size));
}

void Integrator::setSystemInitialState() const {
  DynamicSystemSolver &s = sys();
  if (initialState.size() == 0) {
    s.evalz0();
    return;
  }
  const int n = s.getzSize();
  double *z = s.getState().begin();
  for (int i = 0; i < n; ++i) z[i] = initialState.e(i);
  talvix::Vec is(s.getisSize());
  for (int i = 0; i < is.size(); ++i) is.e(i) = initialState.e(n + i);
  s.setInternalState(is);
}

std::string numberText(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  // Prefer the shortest text that reads back to v.
  for (int p = 1; p < 17; ++p) {
    std::ostringstream t;
    t.precision(p);
    t << v;
    if (std::strtod(t.str().c_str(), nullptr) == v || std::isnan(v)) return t.str();
  }
  return s.str();
}

} // namespace Jorvak
