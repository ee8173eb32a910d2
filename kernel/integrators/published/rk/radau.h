// RADAU: implicit Runge-Kutta methods Radau IIA with 1, 3, 5 or 7 stages (orders 1, 5, 9,
// 13) for stiff systems and differential-algebraic systems M y' = f(x, y) of index up to 3
// with a constant, possibly singular, mass matrix M. The stage number follows the observed
// Newton contraction between IWORK(11) and IWORK(12); everything else (arguments, storage
// of Jacobian and mass matrix, second-order structure, messages, counters) is as RADAU5.
//
// Differences from RADAU5: RTOL and ATOL are only read; IWORK(3) is the base of the Newton
// limit (1..50); IWORK(11..13) the smallest, largest and first stage number (IWORK(13)
// returns the stage number in use); WORK(10..13) steer the stage selection; WORK(4) is not
// read. The solution-output routine receives y followed by the s divided-difference blocks
// of the collocation polynomial, lrc = (s + 1) n. Not re-entrant (weight_, coe3_, coe5_,
// coe7_ and linal_ are process-wide). Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RADAU_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RADAU_H

#include "kernel/export.h"
#include "kernel/integrators/published/rk/radau5.h"

extern "C" {

/// Driver. IDID: 1 end reached, 2 stopped by the output routine, -1 inconsistent input,
/// -2 more than NMAX steps, -3 step size too small, -4 matrix repeatedly singular.
JORVAK_EXPORT void radau_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
                          double* h, const double* rtol, const double* atol, const int* itol,
                          JorvakRadau5Jacobian jac, const int* ijac, int* mljac, int* mujac,
                          JorvakRadau5Mass mas, const int* imas, const int* mlmas, int* mumas,
                          JorvakRadau5Output solout, const int* iout, double* work,
                          const int* lwork, int* iwork, const int* liwork, double* rdata,
                          int* idata, int* idid);

/// Value at t of component i of the collocation polynomial of the last accepted step.
JORVAK_EXPORT double contra_(const int* i, const double* t, const double* cont, const int* lrc);

}  // extern "C"

#endif
