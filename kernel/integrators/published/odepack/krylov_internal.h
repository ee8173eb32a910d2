#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_KRYLOV_INTERNAL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_KRYLOV_INTERNAL_H

// Inner routines of the Krylov members of the ODEPACK family (hidden in libjorvak,
// reached by the white-box tests through the family's objects).
//
// Solver outcome flags: 0 converged; 1 not converged but the residual is at most 1
// (or at most the initial one on the first Newton iteration); 2 not converged or a
// singular factorisation; 3 psol failed recoverably; 4 conjugate-gradient breakdown;
// -1 psol failed fatally. Weights w are the reciprocal error weights.

#include "kernel/integrators/published/odepack/krylov.h"
#include "kernel/integrators/published/odepack/krylov_record.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

extern "C" {

extern Dlpk01Record dlpk01_;
extern Dls002Record dls002_;

// --- Solvers of (I - hl0*J) x = b ----------------------------------------------

// Incomplete orthogonalisation (SPIOM); b is destroyed, delta may be scaled.
void dspiom_(int* neq, double* tn, double* y, double* savf, double* b, double* wght,
             const int* n, const int* maxl, const int* kmp, double* delta, double* hl0,
             const int* jpre, const int* mnewt, odepack_rhs_t f, odepack_psol_t psol, int* npsl,
             double* x, double* v, double* hes, int* ipvt, int* liom, double* wp, int* iwp,
             double* wk, int* iflag);
// GMRES without restarts; b has n+1 places.
void dspigmr_(int* neq, double* tn, double* y, double* savf, double* b, double* wght,
              const int* n, const int* maxl, const int* maxlp1, const int* kmp, double* delta,
              double* hl0, const int* jpre, const int* mnewt, odepack_rhs_t f,
              odepack_psol_t psol, int* npsl, double* x, double* v, double* hes, double* q,
              int* lgmr, double* wp, int* iwp, double* wk, double* dl, int* iflag);
// Preconditioned conjugate gradients, plain and with weighted inner products.
void dpcg_(int* neq, double* tn, double* y, double* savf, double* r, double* wght, const int* n,
           const int* maxl, double* delta, double* hl0, const int* jpre, const int* mnewt,
           odepack_rhs_t f, odepack_psol_t psol, int* npsl, double* x, double* p, double* w,
           double* z, int* lpcg, double* wp, int* iwp, double* wk, int* iflag);
void dpcgs_(int* neq, double* tn, double* y, double* savf, double* r, double* wght, const int* n,
            const int* maxl, double* delta, double* hl0, const int* jpre, const int* mnewt,
            odepack_rhs_t f, odepack_psol_t psol, int* npsl, double* x, double* p, double* w,
            double* z, int* lpcg, double* wp, int* iwp, double* wk, int* iflag);
// One preconditioner solve, no iteration.
void dusol_(int* neq, double* tn, double* y, double* savf, double* b, double* wght, const int* n,
            double* delta, double* hl0, const int* mnewt, odepack_psol_t psol, int* npsl,
            double* x, double* wp, int* iwp, double* wk, int* iflag);

// --- Building blocks -------------------------------------------------------------

// z = D P_left^-1 (I - hl0 J) P_right^-1 D^-1 v by a forward difference of f at y
// (restored); n and the time come from dls001_, whose NFEVAL it counts.
void jorvak_datv_(int* neq, double* y, double* savf, double* v, double* wght, double* ftem,
                  odepack_rhs_t f, odepack_psol_t psol, double* z, double* vtem, double* wp,
                  int* iwp, double* hl0, const int* jpre, int* ier, int* npsl);
// w = (I - hl0 J) p, unscaled and unpreconditioned.
void datp_(int* neq, double* y, double* savf, double* p, double* wght, double* hl0, double* wk,
           odepack_rhs_t f, double* w);
// Modified Gram-Schmidt of vnew against the last kmp columns of v (column ll of hes).
void dorthog_(double* vnew, const double* v, double* hes, const int* n, const int* ll,
              const int* ldhes, const int* kmp, double* snormw);
// LU of an upper Hessenberg matrix (job <= 1 anew, else the last column added).
void dhefa_(double* a, const int* lda, const int* n, int* ipvt, int* info, const int* job);
void dhesl_(const double* a, const int* lda, const int* n, const int* ipvt, double* b);
// Givens QR of an upper Hessenberg matrix and the least-squares solve with it.
void jorvak_dheqr_(double* a, const int* lda, const int* n, double* q, int* info, const int* ijob);
void jorvak_dhels_(const double* a, const int* lda, const int* n, const double* q, double* b);

// --- Linear algebra of the step cores --------------------------------------------

void dsolpk_(int* neq, double* y, double* savf, double* x, double* ewt, double* wm, int* iwm,
             odepack_rhs_t f, odepack_psol_t psol);
void dpkset_(int* neq, double* y, double* ysv, double* ewt, double* ftem, double* savf,
             double* wm, int* iwm, odepack_rhs_t f, odepack_pkjac_t jac);
void dsetpk_(int* neq, double* y, double* ysv, double* ewt, double* ftem, double* savf,
             const int* jok, double* wm, int* iwm, odepack_rhs_t f, odepack_krjac_t jac);
// Starting step of DLSODKR; ier = -1 when tout is too close to t0.
void dlhin_(int* neq, const int* n, double* t0, double* y0, double* ydot0, odepack_rhs_t f,
            const double* tout, const double* uround, double* ewt, const int* itol,
            const double* atol, double* y, double* temp, double* h0, int* niter, int* ier);

// --- Step cores ------------------------------------------------------------------

void dstodpk_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
              double* savf, double* savx, double* acor, double* wm, int* iwm, odepack_rhs_t f,
              odepack_pkjac_t jac, odepack_psol_t psol);
void dstoka_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* savf, double* savx, double* acor, double* wm, int* iwm, odepack_rhs_t f,
             odepack_krjac_t jac, odepack_psol_t psol);

}  // extern "C"

#endif
