// ODEX: extrapolation of the explicit midpoint rule (Gragg's smoothed midpoint rule,
// polynomial extrapolation in h^2) for non-stiff systems, with variable order and step size,
// a stability check inside the midpoint steps and a dense output built from extrapolated
// derivatives at the midpoint of the step.
//
// Every argument by reference; work-array positions are 1-based. WORK(1..9) and
// IWORK(1..8) are options (0 = default): IWORK(1) NMAX (10000), IWORK(2) kmax columns (9),
// IWORK(3) step-number sequence 1..5 (1, or 4 with IOUT >= 2), IWORK(4)/IWORK(5) where the
// stability check is made (1, 2), IWORK(6) 0 to control the error of the dense output,
// IWORK(7) degree drop 1..6 (4), IWORK(8) ndc dense components; WORK(1) UROUND, WORK(2)
// HMAX, WORK(3) step factor after an abandoned step, WORK(4..9) step-size and order
// parameters. IWORK(17..20) hold the counters on return (evaluations of f, each counted
// where it is made; steps begun; accepted; rejected); IWORK(21..) the dense-component list.
// Needs LWORK >= n*(kmax+5) + 5*kmax + 20 + (2*kmax*(kmax+2)+5)*ndc and
// LIWORK >= 2*kmax + 21 + ndc; shorter arrays are reported (IDID = -1) and never read or
// written past their ends. IWORK(9) = 1 makes the step control outlast a stop by the output
// routine (IDID = -1 then, without a message): the code returns the next order in IWORK(10),
// the next step in H, its dense-output step bound in WORK(10) and its HMAX in WORK(11); a
// call with IWORK(9) = 1 and IWORK(10) > 0 takes up from there, from X, Y, H and WORK as the
// stopped call left them; IWORK(10) = 0 starts afresh. Messages go to the standard output. Not re-entrant: conodx_ is
// one process-wide record. Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_ODEX_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_ODEX_H

#include "kernel/export.h"
#include "kernel/integrators/published/rk/rk_records.h"

extern "C" {

/// Solution-output routine: (ncall, x_prev, x, y, n, coef, ncoef, clist, ndc, rdata, idata,
/// oflag), called before the first step (ncall = 1) and after every accepted step; coef
/// holds ncoef reals of dense output for the ndc components of clist (ndc is the true
/// number, 0 without dense output). A negative oflag stops the integration (IDID = -1).
typedef void (*JorvakOdexOutput)(int* ncall, double* xPrev, double* x, double* y, int* n,
                                 double* coef, int* ncoef, int* clist, int* ndc, double* rdata,
                                 int* idata, int* oflag);

/// Driver. h is the initial step guess on entry and the proposed next step on return.
/// IDID: 1 end reached; -1 inconsistent input, NMAX steps reached or stopped by the output
/// routine.
JORVAK_EXPORT void odex_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
                         double* h, const double* rtol, const double* atol, const int* itol,
                         JorvakOdexOutput solout, const int* iout, double* work, const int* lwork,
                         int* iwork, const int* liwork, double* rdata, int* idata, int* idid);

/// Dense output of component comp at x in the last accepted step. A component without
/// dense output prints a message on unit 6 and gives NaN.
JORVAK_EXPORT double contex_(const int* comp, const double* x, const double* coef, const int* ncoef,
                             const int* clist, const int* ndc);

}  // extern "C"

#endif
