// A module for the runner tests: registers a DOPRI5 integrator under its own element name
// in a namespace of its own; built twice, the second time registering the class twice.
// Also an integrator that tells the test which rows a run has made by when.
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "kernel/core/object_factory.h"
#include "kernel/integrators/dense_output_integrators.h"

namespace RunnerTestModule {

const Plexary::NamespaceURI moduleNamespace("urn:jorvak-runner-test-module");

class ModuleIntegrator : public Jorvak::DOPRI5Integrator {};

JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(moduleNamespace, "ModuleIntegrator", ModuleIntegrator)
#if REGISTER_TWICE
JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(moduleNamespace, "ModuleIntegrator", ModuleIntegrator)
#endif

// DOPRI5, writing "reached T" on standard output at most every 20 ms of wall-clock time,
// where T is the time of the plot row about to be made (every row before it is made).
class ReportingIntegrator : public Jorvak::DOPRI5Integrator {
 protected:
  void beforeGridRow(double t) override {
    DOPRI5Integrator::beforeGridRow(t);
    const auto now = std::chrono::steady_clock::now();
    if (now < nextReport) return;
    nextReport = now + std::chrono::milliseconds(20);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "reached %.17g\n", t);
    if (n > 0 && write(STDOUT_FILENO, line, static_cast<size_t>(n)) < 0) nextReport = now;  // told next time
  }

 private:
  std::chrono::steady_clock::time_point nextReport{};
};

JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(moduleNamespace, "ReportingIntegrator", ReportingIntegrator)

}
