// RADAU5: implicit Runge-Kutta method Radau IIA of order 5 (three stages) for stiff
// systems and differential-algebraic systems M y' = f(x, y) of index up to 3 with a
// constant, possibly singular, mass matrix M; simplified Newton iteration on the
// eigen-transformed stage system, predictive or classical step-size control, dense output
// by the collocation polynomial of the last accepted step.
//
// Every argument by reference; work-array positions below are 1-based. WORK(1..9) and
// IWORK(1..10) are options (0 = default); IWORK(14..20) hold the counters on return
// (f evaluations, Jacobians, steps, accepted, rejected, decompositions, solves).
// RTOL and ATOL are rewritten during the call and restored when the core has run.
// Messages always go to the standard output. Not re-entrant (conra5_ and linal_ are
// process-wide). Allocates nothing: all storage lies in the caller's work arrays.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RADAU5_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RADAU5_H

#include "kernel/export.h"
#include "kernel/integrators/published/rk/rk_records.h"

extern "C" {

/// Jacobian routine: stores df/dy into fjac (full or banded storage, leading dimension
/// ldjac).
typedef void (*JorvakRadau5Jacobian)(const int* n, const double* x, const double* y,
                                     double* fjac, const int* ldjac, double* rdata,
                                     int* idata);
/// Mass-matrix routine: stores M (order n - m1) into fmas with leading dimension ldmas.
typedef void (*JorvakRadau5Mass)(const int* n, double* fmas, const int* ldmas, double* rdata,
                                 int* idata);
/// Solution-output routine: (nr, xold, x, y, cont, lrc, n, rdata, idata, oflag), oflag 1 on
/// entry; a negative oflag stops the integration (IDID = 2); oflag 2 says the routine changed
/// y at an accepted step's end: the code goes on from it with its scale, f and Jacobian taken
/// anew there, its Newton iterations starting from the last step's polynomial as after any step.
typedef void (*JorvakRadau5Output)(int* nr, double* xold, double* x, double* y, double* cont,
                                   int* lrc, int* n, double* rdata, int* idata, int* oflag);

/// Driver. IDID: 1 end reached, 2 stopped by the output routine, -1 inconsistent input,
/// -2 more than NMAX steps, -3 step size too small, -4 matrix repeatedly singular.
JORVAK_EXPORT void radau5_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
                           double* h, double* rtol, double* atol, const int* itol, JorvakRadau5Jacobian jac,
                           const int* ijac, int* mljac, int* mujac, JorvakRadau5Mass mas, const int* imas,
                           const int* mlmas, int* mumas, JorvakRadau5Output solout, const int* iout,
                           double* work, const int* lwork, int* iwork, const int* liwork, double* rdata,
                           int* idata, int* idid);

/// Value at t of component i of the collocation polynomial of the last accepted step.
JORVAK_EXPORT double contr5_(const int* i, const double* t, const double* cont, const int* lrc);

}  // extern "C"

#endif
