// Integrators.
%module(package="jorvak", directors="1") _jorvak_part300
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/integrators/integrator.h"
#include "kernel/integrators/root_finding_integrator.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/phem56_integrator.h"
#include "kernel/integrators/daspk_integrator.h"
#include "kernel/integrators/rksuite_integrator.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/fixed_step_integrator.h"
#include "kernel/integrators/explicit_euler_integrator.h"
#include "kernel/integrators/implicit_euler_integrator.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/integrators/theta_time_stepping_integrator.h"
#include "kernel/integrators/quasi_static_integrator.h"
#include "kernel/integrators/hets2_integrator.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"
%}
%include "kernel_ignores.i"
%ignore Jorvak::IntegrationFailure;
// The published codes' guards and call tables (C arrays of function pointers) are internals.
%ignore Jorvak::odePackInUse;
%ignore Jorvak::linearAlgebraCodesInUse;
%ignore Jorvak::LSODIIntegrator::res;
%ignore Jorvak::DASPKIntegrator::delta;
// A run ends its files, as the runner does: a close that fails (a full disk, the last rows
// still cached) is the run's error here, not a warning of a destructor at teardown. A failed
// run closes them too before its error goes on: the error's traceback keeps the proxies (and
// with them the system) alive as long as it lives, but not the files. Ctrl-C ends the run at
// its next step with KeyboardInterrupt (JORVAK_INTERRUPTIBLE, kernel_common.i).
%exception integrate() {
  JORVAK_INTERRUPTIBLE(
    Jorvak::DynamicSystemSolver *system = arg1->getSystem();
    try {
      $action
    } catch (...) {
      // Before its first row a failed run keeps the last run's files, as the runners do.
      if (system) {
        try {
          system->closePlotFilesAfterFailure();
        } catch (...) {
        }
      }
      throw;
    }
    if (system) system->closePlotFiles();
  )
}
%include "kernel/integrators/integrator.h"
%include "kernel/integrators/root_finding_integrator.h"
%include "kernel/integrators/dense_output_integrators.h"
%include "kernel/integrators/odepack_integrators.h"
%include "kernel/integrators/phem56_integrator.h"
%include "kernel/integrators/daspk_integrator.h"
%include "kernel/integrators/rksuite_integrator.h"
%include "kernel/integrators/radau_integrators.h"
%include "kernel/integrators/fixed_step_integrator.h"
%include "kernel/integrators/explicit_euler_integrator.h"
%include "kernel/integrators/implicit_euler_integrator.h"
%include "kernel/integrators/time_stepping_integrator.h"
%include "kernel/integrators/theta_time_stepping_integrator.h"
%include "kernel/integrators/quasi_static_integrator.h"
%include "kernel/integrators/hets2_integrator.h"
%include "kernel/integrators/lsodi_integrator.h"
%include "kernel/integrators/linearly_implicit_integrators.h"
%include "kernel/integrators/time_stepping_ssc_integrator.h"
