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
// A run is one run with files of its own, as a runner's: its first row publishes them, its
// end (whole, failed, interrupted, or the thread's end by the interpreter's) closes them, so
// that the script reads them as soon as the call returns or raises; a close that fails (a full
// disk, a file-size limit) is the run's error. A run that wrote no row (refused) leaves the
// files to the next run; once closed, the next run makes new ones. A run of a system that runs
// already, started from one of its callbacks, is refused (SystemRun, run_interrupts.h). Ctrl-C
// ends the run at its next step with KeyboardInterrupt (JORVAK_INTERRUPTIBLE, kernel_common.i).
%exception integrate() {
  JORVAK_INTERRUPTIBLE(
    jorvak_binding::SystemRun run(arg1);
    try {
      $action
    } catch (abi::__forced_unwind &) {
      run.endAfterFailure();
      throw;
    } catch (...) {
      run.endAfterFailure();
      throw;
    }
    run.end();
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
