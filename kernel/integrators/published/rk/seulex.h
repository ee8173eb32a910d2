// SEULEX: extrapolation of the linearly implicit Euler method for stiff systems and
// differential-algebraic systems M y' = f(x, y) with a constant, possibly singular, mass
// matrix M. Each line j of the tableau takes n_j linearly implicit Euler substeps, each one
// solve with (n_j/h) M - J; order and step size follow the estimated work per unit step; the
// Jacobian is kept while a contractivity estimate stays below WORK(3); dense output for the
// components listed in IWORK(21 ...) when IOUT = 2. Its error is not estimated by the step's:
// with IWORK(7) = 1 a step whose dense output would stray beyond the tolerance is done again
// shorter (the output's own estimate: its slopes at both ends of the step against f there,
// one more evaluation a step), so that what is read between the step ends is as accurate as
// the ends, and a force that sets in late in a step, where no line of a low order evaluates
// f, is not stepped over; with a mass matrix the estimate reads the rows that have a
// derivative (a row of M without an entry is algebraic and has none to compare).
//
// Every argument by reference; work-array positions below are 1-based. IWORK(1..7),
// IWORK(9..10) and WORK(1..13) are options (0 = default); IWORK(14..20) hold the counters on
// return (f evaluations, Jacobians, steps, accepted, rejected, factorisations, solves). RTOL
// and ATOL are only read. Messages always go to the standard output. Not re-entrant (coseu_
// and linal_ are process-wide). Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_SEULEX_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_SEULEX_H

#include "kernel/export.h"
#include "kernel/integrators/published/rk/radau5.h"

extern "C" {

/// Solution-output routine: (ncall, x_prev, x, y, dout, ldout, clist, ndc1, n, rdata, idata,
/// oflag); y is a copy of the solution; a negative oflag stops the integration (IDID = -1).
typedef void (*JorvakSeulexOutput)(int* ncall, double* xPrev, double* x, double* y, double* dout,
                                   int* ldout, int* clist, int* ndc1, int* n, double* rdata,
                                   int* idata, int* oflag);

/// Driver. ifcn = 0: f does not depend on x. The Jacobian and mass-matrix routines are those
/// of RADAU5. IDID: 1 end reached, -1 inconsistent input, NMAX steps reached or stopped by
/// the output routine.
JORVAK_EXPORT void seulex_(const int* n, JorvakRkRhs fcn, const int* ifcn, double* x, double* y,
                           const double* xend, double* h, const double* rtol, const double* atol,
                           const int* itol, JorvakRadau5Jacobian jac, const int* ijac, int* mljac,
                           int* mujac, JorvakRadau5Mass mas, const int* imas, const int* mlmas,
                           const int* mumas, JorvakSeulexOutput solout, const int* iout,
                           double* work, const int* lwork, int* iwork, const int* liwork,
                           double* rdata, int* idata, int* idid);

/// Dense output of component comp at x within the last accepted step. A component without
/// dense output gets the message " NO DENSE OUTPUT AVAILABLE FOR COMP." and a NaN.
JORVAK_EXPORT double contsx_(const int* comp, const double* x, const double* dout, const int* ldout,
                             const int* clist, const int* lclist);

}  // extern "C"

#endif
