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

// job = 2: restore dls001_ and the sparse record from rsav (224 reals) and isav (71
// integers); any other job saves them there.
JORVAK_EXPORT void dsrcms_(double* rsav, int* isav, const int* job);

}  // extern "C"

#endif
