#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_SPARSE_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_SPARSE_H

// The sparse members of the ODEPACK family: DLSODES for y' = f(t, y) with a sparse
// Jacobian, and the save/restore of its records. Calling convention and message output as
// in odepack.h; the state lives in dls001_ and in the record of odepack_sparse_record.h.

#include "kernel/export.h"
#include "kernel/integrators/published/odepack/odepack.h"

extern "C" {

// Sparse Jacobian: column j of df/dy at (t, y) into pdj, which is zero on entry (only the
// structural rows need to be set). ian and jan are the structure in use (column starts and
// row indices, 1-based).
typedef void (*odepack_sparse_jac_t)(int* neq, double* t, double* y, const int* j,
                                     const int* ian, const int* jan, double* pdj);

// Sparse forms of DLSODIS's routines (residual as dlsodi_'s, odepack.h): the A-adding
// routine adds column j of A(t, y) into p; JAC loads column j of dr/dy at (t, y, s) into
// pdj (zero on entry). ian and jan as above.
typedef void (*odepack_sparse_adda_t)(int* neq, double* t, double* y, const int* j,
                                      const int* ian, const int* jan, double* p);
typedef void (*odepack_sparse_jaci_t)(int* neq, double* t, double* y, double* s, const int* j,
                                      const int* ian, const int* jan, double* pdj);

// DLSODES: MF = 100*ISTRUCT + 10*IMETH + ICORR with ISTRUCT 0 (structure from IWORK(31...)),
// 1 (from JAC) or 2 (from perturbed f), IMETH 1 Adams or 2 BDF, ICORR 0 functional
// iteration, 1 sparse chord with JAC, 2 sparse chord with grouped difference quotients,
// 3 diagonal chord. The matrix area needs about 2*NNZ + 2*N + (fill-in) reals beyond the
// minimum; a too-short RWORK is reported with the length that would suffice (IWORK(17)).
// Outputs as DLSODE plus IWORK(19..26); ISTATE -7 for a fatal sparse solver error.
JORVAK_EXPORT void dlsodes_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
                            const int* itol, const double* rtol, const double* atol,
                            const int* itask, int* istate, const int* iopt, double* rwork,
                            const int* lrw, int* iwork, const int* liw, odepack_sparse_jac_t jac,
                            const int* mf);

// DLSODIS: A(t, y) y' = g(t, y) with sparse A and dr/dy (arguments in dlsodi_'s order).
// MF = 100*ISTRUCT + 10*IMETH + ICORR, ISTRUCT 0 (A's and dr/dy's structures in IWORK(31...)),
// 1 (from the A-adding routine and JAC), 2 (from it and perturbed residuals), 3 (A's from
// IWORK, dr/dy's from JAC), 4 (A's from IWORK, dr/dy's from residuals); ICORR 1 (JAC) or 2
// (grouped difference quotients). ISTATE 0 computes the initial derivative into YDOT.
// Returns ISTATE 2, 3 (the residual routine asked for it), -1 .. -9 as dlsodi_, -9 for a
// fatal sparse solver error.
JORVAK_EXPORT void dlsodis_(odepack_res_t res, odepack_sparse_adda_t adda, odepack_sparse_jaci_t jac,
                            int* neq, double* y, double* ydot, double* t, const double* tout,
                            const int* itol, const double* rtol, const double* atol,
                            const int* itask, int* istate, const int* iopt, double* rwork,
                            const int* lrw, int* iwork, const int* liw, const int* mf);

// job = 2: restore dls001_ and the sparse record from rsav (224 reals) and isav (71
// integers); any other job saves them there.
JORVAK_EXPORT void dsrcms_(double* rsav, int* isav, const int* job);

}  // extern "C"

#endif
