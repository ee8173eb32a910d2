#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_DASPK_DASPK_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_DASPK_DASPK_H

// DASPK: implicit differential-algebraic systems G(t, y, y') = 0 by the BDF method of
// orders 1..5, with a direct (full or band) or a preconditioned Krylov (GMRES) linear
// solver, optional consistent initial values, sign constraints and dense output.
//
// Calling convention as in the ODEPACK family: every argument by reference, reals are
// doubles, integers 32-bit ints, work-array slots counted from 1 in the documentation.
// The driver keeps four values derived from INFO (the number of history columns, the
// length and start of the component-type array and the non-negativity flag) in
// process-wide storage between calls: integrations must not overlap in a process.
// Messages go through jorvak_xerrwd_ (odepack.h). Nothing here allocates memory.
//
// Only ddaspk_ and ddatrp_ are exported from libjorvak; the inner routines stay private
// (daspk_internal.h).

#include "kernel/export.h"

extern "C" {

// Residual: delta = G(t, y, yprime); cj is the current leading coefficient. ires enters
// as 0; -1 asks for a smaller step, -2 stops the integration.
typedef void (*daspk_res_t)(const double* t, double* y, double* yprime, const double* cj,
                            double* delta, int* ires, double* rpar, int* ipar);

// The JAC argument has two protocols: the matrix routine of the direct method
// (daspk_matrix_jac_t, with INFO(5) = 1) and the preconditioner set-up of the Krylov
// method (daspk_precond_setup_t, with INFO(15) = 1). It is passed as daspk_jac_t.
typedef void (*daspk_jac_t)(void);

// Direct method: stores dG/dy + cj*dG/dy' into pd (zeroed by the caller over the whole
// matrix; band elements (i, j) at row i - j + ml + mu + 1 of column j, leading dimension
// 2*ml + mu + 1; full matrices by columns with leading dimension neq).
typedef void (*daspk_matrix_jac_t)(const double* t, double* y, double* yprime, double* pd,
                                   const double* cj, double* rpar, int* ipar);

// Krylov method: prepares the preconditioner data in wp/iwp at the predicted point.
typedef void (*daspk_precond_setup_t)(daspk_res_t res, int* ires, const int* neq,
                                      const double* t, double* y, double* yprime,
                                      double* rewt, double* savr, double* wk, const double* h,
                                      const double* cj, double* wp, int* iwp, int* ier,
                                      double* rpar, int* ipar);

// Krylov method: solves P~ x = b in place; ier 0 success, > 0 recoverable, < 0 fatal.
typedef void (*daspk_psol_t)(const int* neq, const double* t, double* y, double* yprime,
                             double* savr, double* wk, const double* cj, double* wght,
                             double* wp, int* iwp, double* b, const double* eplin, int* ier,
                             double* rpar, int* ipar);

// The driver. INFO has 20 entries (1..18 read). Outputs in RWORK(3..8) and IWORK(7..21);
// IWORK(17) is LENIW and IWORK(18) LENRW. Direct full method: LRW >= 50 + (w + 3)*NEQ +
// NEQ^2 with w = max(maximum order + 1, 4) (+ NEQ with INFO(16) = 1), LIW >= 40 + NEQ
// (+ NEQ with INFO(10) = 1 or 3, + NEQ with INFO(11) = 1 or INFO(16) = 1).
JORVAK_EXPORT void ddaspk_(daspk_res_t res, const int* neq, double* t, double* y,
                           double* yprime, const double* tout, int* info, double* rtol,
                           double* atol, int* idid, double* rwork, const int* lrw, int* iwork,
                           const int* liw, double* rpar, int* ipar, daspk_jac_t jac,
                           daspk_psol_t psol);

// Solution and derivative at tout from the interpolating polynomial of the last step
// (order kold, ending at t; phi and psi from the driver's work array).
JORVAK_EXPORT void ddatrp_(const double* t, const double* tout, double* yout, double* ypout,
                           const int* neq, const int* kold, const double* phi,
                           const double* psi);

}  // extern "C"

#endif
