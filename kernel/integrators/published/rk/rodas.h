// RODAS: Rosenbrock method of order 4 (embedded order 3, six stages, stiffly accurate) for
// stiff systems and index-1 differential-algebraic systems M y' = f(x, y) with a constant,
// possibly singular, mass matrix M. One factorisation of (1/(gamma h)) M - J and six solves per
// attempt, no Newton iteration; the Jacobian (and df/dx unless the problem is autonomous) is
// formed at the start of every step. Dense output of degree 3.
//
// Every argument by reference; work-array positions below are 1-based. IWORK(1..3),
// IWORK(9..10) and WORK(1..5) are options (0 = default); IWORK(14..20) hold the counters on
// return (f evaluations, Jacobians, steps, accepted, rejected, decompositions, solves). RTOL
// and ATOL are only read. Messages always go to the standard output. Not re-entrant (conros_
// and linal_ are process-wide). Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RODAS_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RODAS_H

#include "kernel/export.h"
#include "kernel/integrators/published/rk/radau5.h"

extern "C" {

/// Partial derivative of f with respect to x: stores df/dx (n reals) into fx.
typedef void (*JorvakRodasDfx)(const int* n, const double* x, const double* y, double* fx,
                               double* rdata, int* idata);

/// Driver. ifcn = 0: f does not depend on x. The Jacobian, mass-matrix and solution-output
/// routines are those of RADAU5. IDID: 1 end reached, 2 stopped by the output routine, -1
/// inconsistent input, -2 more than NMAX steps, -3 step size too small, -4 matrix
/// repeatedly singular.
JORVAK_EXPORT void rodas_(const int* n, JorvakRkRhs fcn, const int* ifcn, double* x, double* y,
                          const double* xend, double* h, const double* rtol, const double* atol,
                          const int* itol, JorvakRadau5Jacobian jac, const int* ijac, int* mljac,
                          int* mujac, JorvakRodasDfx dfx, const int* idfx, JorvakRadau5Mass mas,
                          const int* imas, const int* mlmas, const int* mumas,
                          JorvakRadau5Output solout, const int* iout, double* work,
                          const int* lwork, int* iwork, const int* liwork, double* rdata,
                          int* idata, int* idid);

/// Value at t of component i of the dense output of the last accepted step.
JORVAK_EXPORT double contro_(const int* i, const double* t, const double* cont, const int* lrc);

}  // extern "C"

#endif
