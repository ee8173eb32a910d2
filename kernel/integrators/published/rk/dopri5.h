// DOPRI5: explicit Runge-Kutta pair of order 5(4) of Dormand and Prince (first same as
// last) with step-size control, dense output of order 4 and detection of stiffness.
//
// Every argument by reference; work-array positions below are 1-based. WORK(1..7) and
// IWORK(1..5) are options (0 = default), IWORK(17..20) the counters on return (function
// evaluations, steps, accepted, rejected), IWORK(21..) the dense-output component list.
// Needs LWORK >= 8*n + 5*ndc + 20 and LIWORK >= ndc + 20 (ndc = IWORK(5)); shorter
// arrays are reported (IDID = -1) and never read or written past their ends.
// Messages go to the unit in IWORK(3) (6 = standard output when 0, none when negative).
// Not re-entrant: condo5_ is one process-wide record. Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DOPRI5_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DOPRI5_H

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
void dopri5_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* rtol, const double* atol, const int* itol, JorvakDopri5Output solout,
             const int* iout, double* work, const int* lwork, int* iwork, const int* liwork,
             double* rdata, int* idata, int* idid);

/// Dense output of component comp at x in the last accepted step. A component without
/// dense output prints a message on unit 6 and gives NaN.
double contd5_(const int* comp, const double* x, const double* coef, const int* clist,
               const int* ndc);

/// Initial step-size estimate for a method of the given order; f0 holds f(x, y) on entry,
/// f1 and y1 are scratch vectors of n. direction is +1 or -1.
double hinit_(const int* n, JorvakRkRhs fcn, const double* x, const double* y,
              const double* xend, const double* direction, const double* f0, double* f1,
              double* y1, const int* order, const double* hmax, const double* atol,
              const double* rtol, const int* itol, double* rdata, int* idata);

/// The Dormand-Prince 5(4) coefficients, in the order c2..c5, e1, e3..e7, a21, a31, a32,
/// a41..a43, a51..a54, a61..a65, a71, a73..a76, d1, d3..d7.
void cdopri_(double* c2, double* c3, double* c4, double* c5, double* e1, double* e3,
             double* e4, double* e5, double* e6, double* e7, double* a21, double* a31,
             double* a32, double* a41, double* a42, double* a43, double* a51, double* a52,
             double* a53, double* a54, double* a61, double* a62, double* a63, double* a64,
             double* a65, double* a71, double* a73, double* a74, double* a75, double* a76,
             double* d1, double* d3, double* d4, double* d5, double* d6, double* d7);

/// The step loop, called by dopri5_ with the resolved options and the work vectors.
void dopcor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             const int* messageUnit, JorvakDopri5Output solout, const int* iout, int* idid,
             const int* nmax, const double* uround, const int* method,
             const int* stiffnessInterval, const double* safety, const double* beta,
             const double* facMin, const double* facMax, double* y1, double* k1, double* k2,
             double* k3, double* k4, double* k5, double* k6, double* ystiff, double* coef,
             int* clist, const int* ndc, double* rdata, int* idata, int* nfcn, int* nstep,
             int* naccpt, int* nrejct);

}  // extern "C"

#endif
