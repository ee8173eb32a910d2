// DOP853: explicit Runge-Kutta method of order 8 of Dormand and Prince (twelve stages, an
// error estimate that combines embedded solutions of orders 5 and 3) with step-size
// control, dense output of order 7 and detection of stiffness. The sibling of DOPRI5: the
// same call, option slots, counters and return codes, with these differences:
//
// - WORK(3) and WORK(4) default to 0.333 and 6.0, WORK(5) (BETA) to 0.
// - IWORK(2) accepts only the coefficient choice 1 (0 selects it); other choices are
//   reported as inconsistent input (IDID = -1).
// - The solution-output routine is called only when IOUT >= 1; dense output is prepared
//   when IOUT >= 2.
// - Needs LWORK >= 11*n + 8*ndc + 20 and LIWORK >= ndc + 20 (ndc = IWORK(5)); shorter
//   arrays are reported and never read or written past their ends.
// - A step whose error test passed more than twice beyond the stability boundary (h times
//   the Jacobian's largest rate, measured as the stiffness test measures it, past 12.2) is
//   taken again at the boundary, once between accepted steps: on a solution at rest the error
//   test sees only rounding errors, which such a step's stages amplify beyond what it reads.
// - IWORK(6) = 1 makes the step control outlast a stop by the output routine, as DOPRI5's:
//   the next step in WORK(7), the controller memory in WORK(8), taken up by a call with
//   WORK(8) > 0 from X, Y and WORK as the stopped call left them (f at (X, Y) in
//   WORK(21..20+n)).
//
// Every argument by reference; work-array positions are 1-based. IWORK(17..20) hold the
// counters on return (evaluations, steps, accepted, rejected) and WORK(7) the proposed
// next step. Messages go to the unit in IWORK(3) (6 when 0, none when negative). Not
// re-entrant: condo8_ is one process-wide record. Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DOP853_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DOP853_H

#include "kernel/export.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/rk_records.h"

extern "C" {

/// Solution-output routine, the same as DOPRI5's: (ncall, x_prev, x, y, n, coef, clist,
/// ndc, rdata, idata, oflag).
typedef JorvakDopri5Output JorvakDop853Output;

/// Driver. IDID: 1 end reached, 2 stopped by the output routine, -1 inconsistent input,
/// -2 more than NMAX steps, -3 step size too small, -4 stiff (only with messages off).
JORVAK_EXPORT void dop853_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
                           const double* rtol, const double* atol, const int* itol, JorvakDop853Output solout,
                           const int* iout, double* work, const int* lwork, int* iwork, const int* liwork,
                           double* rdata, int* idata, int* idid);

/// Dense output of component comp at x in the last accepted step. A component without
/// dense output prints a message on unit 6 and gives NaN.
JORVAK_EXPORT double contd8_(const int* comp, const double* x, const double* coef, const int* clist,
                             const int* ndc);

}  // extern "C"

namespace Jorvak {
namespace rk {

// The dense output of the components 1..nd of the last step, coefficients from a full
// component list, into y[0..nd-1]: each value as contd8_ computes it, in one pass.
JORVAK_EXPORT void contd8All(double x, const double* coef, int nd, double* y);

}  // namespace rk
}  // namespace Jorvak

#endif
