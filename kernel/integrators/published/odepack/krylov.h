#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_KRYLOV_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_KRYLOV_H

// The preconditioned Krylov members of the ODEPACK family: DLSODPK and DLSODKR
// (DLSODPK with automatic switching between functional and Newton-Krylov iteration
// and root finding), their save/restore routines and the caller routines they take.
// The calling convention is that of odepack.h. The Newton systems (I - hl0*J) x = b
// are never formed: the codes solve them with Krylov methods on difference-quotient
// products and the caller's preconditioner.

#include "kernel/export.h"
#include "kernel/integrators/published/odepack/odepack.h"

extern "C" {

// Preconditioner solve: overwrites b by P^-1 b for the request lr (0 whole, 1 left,
// 2 right, 3 whole for the conjugate-gradient methods). y and fty are the current
// state and f(t, y), wk a work vector of n reals, wp/iwp the caller's areas in the
// work arrays. ier: 0 success, > 0 recoverable (the step is retried), < 0 fatal.
typedef void (*odepack_psol_t)(int* neq, double* t, double* y, double* fty, double* wk,
                               double* hl0, double* wp, int* iwp, double* b, int* lr, int* ier);

// Preconditioner set-up of DLSODPK: evaluates and stores in wp/iwp what psol needs
// for P ~ I - hl0*J at (t, y). ysv equals y, rewt holds the reciprocal error
// weights, fty = f(t, y), v is a work vector. ier != 0 reports failure.
typedef void (*odepack_pkjac_t)(odepack_rhs_t f, int* neq, double* t, double* y, double* ysv,
                                double* rewt, double* fty, double* v, double* hl0, double* wp,
                                int* iwp, int* ier);

// Set-up of DLSODKR: as above with jok = 1 (saved Jacobian data may be reused) or
// -1 (fresh data required) in the tenth place.
typedef void (*odepack_krjac_t)(odepack_rhs_t f, int* neq, double* t, double* y, double* ysv,
                                double* rewt, double* fty, double* v, double* hl0, int* jok,
                                double* wp, int* iwp, int* ier);

// DLSODPK: as DLSODE with MF = 10*method + iteration type (0 functional, 1 SPIOM,
// 2 GMRES, 3 PCG, 4 scaled PCG, 9 preconditioner only). IWORK(1..2): lengths of the
// caller's real and integer preconditioner areas, IWORK(3): preconditioner side
// 0..3, IWORK(4): nonzero lets jac be called. Optional IWORK(8) MAXL, IWORK(9) KMP,
// RWORK(8) KRYTOL. Extra outputs IWORK(19..23); ISTATE -7 for a fatal psol error.
JORVAK_EXPORT void dlsodpk_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
                            const int* itol, const double* rtol, const double* atol,
                            const int* itask, int* istate, const int* iopt, double* rwork,
                            const int* lrw, int* iwork, const int* liw, odepack_pkjac_t jac,
                            odepack_psol_t psol, const int* mf);

// DLSODKR: DLSODPK with switching iteration and root finding on ng functions g;
// ISTATE 3 reports a root, jroot(i) = 1 for the functions that vanished.
JORVAK_EXPORT void dlsodkr_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
                            const int* itol, const double* rtol, const double* atol,
                            const int* itask, int* istate, const int* iopt, double* rwork,
                            const int* lrw, int* iwork, const int* liw, odepack_krjac_t jac,
                            odepack_psol_t psol, const int* mf, odepack_root_t g,
                            const int* ng, int* jroot);

// job = 2: save areas into the records; otherwise records into the save areas.
// dsrcpk_: 222 reals and 50 integers; dsrckr_: 228 reals and 63 integers.
JORVAK_EXPORT void dsrcpk_(double* rsav, int* isav, const int* job);
JORVAK_EXPORT void dsrckr_(double* rsav, int* isav, const int* job);

}  // extern "C"

#endif
