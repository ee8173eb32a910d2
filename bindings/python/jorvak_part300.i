// Integrators.
%module(package="jorvak", directors="1") _jorvak_part300
%include "kernel_common.i"
%import "jorvak_part050.i"
%{
#include "kernel/integrators/integrator.h"
#include "kernel/integrators/root_finding_integrator.h"
#include "kernel/integrators/dense_output_integrators.h"
%}
%include "kernel_ignores.i"
%ignore Jorvak::IntegrationFailure;
%include "kernel/integrators/integrator.h"
%include "kernel/integrators/root_finding_integrator.h"
%include "kernel/integrators/dense_output_integrators.h"
