// DOPRI5: explicit Runge-Kutta pair of order 5(4) of Dormand and Prince (first same as
// last) with step-size control, dense output of order 4 and detection of stiffness.
//
// Every argument by reference; work-array positions below are 1-based. WORK(1..7) and
// IWORK(1..5) are options (0 = default), IWORK(17..20) the counters on return (function
// evaluations, steps, accepted, rejected), IWORK(21..) the dense-output component list.
// Needs LWORK >= 8*n + 5*ndc + 20 and LIWORK >= ndc + 20 (ndc = IWORK(5)); shorter
// arrays are reported (IDID = -1) and never read or written past their ends.
// IWORK(6) = 1 makes the step control outlast a stop by the output routine (IDID = 2): the
// code then returns the step it would take next in WORK(7) and its controller memory in
// WORK(8). A call with IWORK(6) = 1 and WORK(8) > 0 takes up from there: that memory, and
// f at (X, Y) from WORK(21+n..20+2n) as the last call left it, so X, Y and WORK must be as
// that call returned them; WORK(8) = 0 starts afresh. With IWORK(6) = 0 WORK(8) is ignored.
// Messages go to the unit in IWORK(3) (6 = standard output when 0, none when negative).
// Not re-entrant: condo5_ is one process-wide record. Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DOPRI5_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DOPRI5_H

#include "kernel/export.h"
#include "kernel/integrators/published/rk/rk_records.h"

extern "C" {

/// Solution-output routine: (ncall, x_prev, x, y, n, coef, clist, ndc, rdata, idata, oflag).
/// A negative oflag stops the integration (IDID = 2); oflag >= 2 tells the code that y was
/// changed, so that f is evaluated afresh before the next step.
typedef void (*JorvakDopri5Output)(int* ncall, double* xPrev, double* x, double* y, int* n,
                                   double* coef, int* clist, int* ndc, double* rdata,
                                   int* idata, int* oflag);

/// Driver. IDID: 1 end reached, 2 stopped by the output routine, -1 inconsistent input,
/// -2 more than NMAX steps, -3 step size too small, -4 stiff (only with messages off).
JORVAK_EXPORT void dopri5_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
                           const double* rtol, const double* atol, const int* itol, JorvakDopri5Output solout,
                           const int* iout, double* work, const int* lwork, int* iwork, const int* liwork,
                           double* rdata, int* idata, int* idid);

/// Dense output of component comp at x in the last accepted step. A component without
/// dense output prints a message on unit 6 and gives NaN.
JORVAK_EXPORT double contd5_(const int* comp, const double* x, const double* coef, const int* clist,
                             const int* ndc);

}  // extern "C"

namespace Jorvak {
namespace rk {

// The dense output of the components 1..nd of the last step, coefficients from a full
// component list, into y[0..nd-1]: each value as contd5_ computes it, in one pass.
JORVAK_EXPORT void contd5All(double x, const double* coef, int nd, double* y);

}  // namespace rk
}  // namespace Jorvak

#endif
