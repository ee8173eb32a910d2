#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_SPARSE_INTERNAL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_SPARSE_INTERNAL_H

// Inner routines of the sparse members of the ODEPACK family (DLSODES, DLSODIS): the
// sparse LU kernel (minimum degree ordering, symbolic and numeric factorisation without
// pivoting, plain and transposed solves) and the structure, grouping and matrix routines
// built on it. Not installed and not exported from libjorvak; the white-box tests link the
// family's objects.
//
// Every kernel routine takes all arguments by reference and counts positions from 1; flags
// encode kind and index as kind*n + index (the callers recover the kind as (flag-1)/n).

#include <cstddef>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"
#include "kernel/integrators/published/odepack/odepack_sparse.h"
#include "kernel/integrators/published/odepack/odepack_sparse_record.h"

extern "C" {

// The process-wide record of the sparse drivers.
extern Dlss01Record dlss01_;

// --- Sparse LU kernel ----------------------------------------------------------------

// Minimum degree ordering of M + M^T (paths 1, 2, 4) and symmetric reordering (2..5).
void odrv_(const int* n, int* ia, int* ja, double* a, int* p, int* ip, const int* nsp,
           int* isp, const int* path, int* flag);
void md_(const int* n, const int* ia, const int* ja, const int* max, int* v, int* l, int* head,
         int* last, int* next, int* mark, int* flag);
void mdi_(const int* n, const int* ia, const int* ja, const int* max, int* v, int* l,
          int* head, int* last, int* next, int* mark, const int* tag, int* flag);
void mdm_(const int* vk, int* tail, int* v, int* l, int* last, int* next, int* mark);
void mdp_(int* k, const int* ek, int* tail, int* v, int* l, int* head, int* last, int* next,
          int* mark);
void mdu_(const int* ek, int* dmin, int* v, int* l, int* head, int* last, int* next, int* mark);
void sro_(const int* n, const int* ip, int* ia, int* ja, double* a, int* q, int* r,
          const int* dflag);

// P*M*Q = L*D*U without pivoting, and solves with it (paths 1..5).
void cdrv_(const int* n, int* r, const int* c, const int* ic, const int* ia, int* ja,
           double* a, const double* b, double* z, const int* nsp, int* isp, double* rsp,
           int* esp, const int* path, int* flag);
void nroc_(const int* n, const int* ic, const int* ia, int* ja, double* a, int* jar,
           double* ar, int* p, int* flag);
void nsfc_(const int* n, int* r, const int* ic, const int* ia, const int* ja,
           const int* jlmax, int* il, int* jl, int* ijl, const int* jumax, int* iu, int* ju,
           int* iju, int* q, int* ira, int* jra, int* irac, int* irl, int* jrl, int* iru,
           int* jru, int* flag);
void nnfc_(const int* n, const int* r, const int* c, const int* ic, const int* ia,
           const int* ja, const double* a, double* z, const double* b, const int* lmax,
           const int* il, const int* jl, const int* ijl, double* l, double* d,
           const int* umax, const int* iu, const int* ju, const int* iju, double* u,
           double* row, double* tmp, int* irl, int* jrl, int* flag);
void nnsc_(const int* n, const int* r, const int* c, const int* il, const int* jl,
           const int* ijl, const double* l, const double* d, const int* iu, const int* ju,
           const int* iju, const double* u, double* z, const double* b, double* tmp);
void nntc_(const int* n, const int* r, const int* c, const int* il, const int* jl,
           const int* ijl, const double* l, const double* d, const int* iu, const int* ju,
           const int* iju, const double* u, double* z, const double* b, double* tmp);

// --- Structure, grouping, matrix formation and solve -----------------------------

void dprep_(int* neq, double* y, const double* yh, double* savf, const double* ewt,
            double* ftem, const int* ia, const int* ja, double* wk, int* iwk, int* ipper,
            odepack_rhs_t f, odepack_sparse_jac_t jac);
void diprep_(int* neq, double* y, double* rwork, const int* ia, const int* ja, int* ipflag,
             odepack_rhs_t f, odepack_sparse_jac_t jac);
void dprjs_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
            double* ftem, const double* savf, double* wk, int* iwk, odepack_rhs_t f,
            odepack_jac_t jac);
void dsolss_(double* wk, int* iwk, double* x, double* tem);
void diprepi_(int* neq, double* y, double* s, double* rwork, const int* ia, const int* ja,
              const int* ic, const int* jc, int* ipflag, odepack_res_t res,
              odepack_sparse_jaci_t jac, odepack_sparse_adda_t adda);
void dprepi_(int* neq, double* y, double* s, const double* yh, double* savr, const double* ewt,
             double* rtem, const int* ia, const int* ja, const int* ic, const int* jc,
             double* wk, int* iwk, int* ipper, odepack_res_t res, odepack_sparse_jaci_t jac,
             odepack_sparse_adda_t adda);
void dprjis_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
             double* rtem, double* savr, double* s, double* wk, int* iwk, odepack_res_t res,
             odepack_routine_t jac, odepack_routine_t adda);
void dainvgs_(int* neq, double* t, double* y, double* wk, int* iwk, double* tem, double* ydot,
              int* ier, odepack_res_t res, odepack_sparse_adda_t adda);
void jgroup_(const int* n, const int* ia, const int* ja, const int* maxg, int* ngrp,
             int* igp, int* jgp, int* incl, int* jdone, int* ier);
void cntnzu_(const int* n, const int* ia, const int* ja, int* nzsut);
void adjlr_(const int* n, const int* isp, int* ldif);

}  // extern "C"

namespace Jorvak {
namespace odepack {

// 1-based view of a caller vector: v(1) is p[0]. Keeps the kernel's index arithmetic in
// the numbering of its documentation without pointers before an array's start.
template <class T>
struct Vec1 {
  T* p;
  T& operator()(std::ptrdiff_t i) const { return p[i - 1]; }
  T* at(std::ptrdiff_t i) const { return p + (i - 1); }
};
template <class T>
Vec1<T> vec1(T* p) {
  return Vec1<T>{p};
}

// The part of the structure preprocessing after the structure of P is in IWK: column groups
// (ICORR = 2), ordering, symbolic factorisation and the final positions; ipper as dprep_.
void group_order_and_factor(int n, double* wk, int* iwk, int* ipper);

// Factors the values of P (kernel path 2): NLUFAC + 1, IERMAT 0, 1 for a zero pivot, -1
// for short storage, -2 for another kernel error. zero_vector (n) is work.
void factor_sparse_matrix(int n, double* wk, int* iwk, double* zero_vector);

// After a successful preprocessing: LENMAT from the requirement, the history moved down
// behind the matrix area, and the vectors behind it placed anew.
void place_history_behind_matrix(double* rwork);

inline void message60(const MessageText& msg, int nival = 0, int i1 = 0, int i2 = 0,
                      int nrval = 0, double r1 = 0.0, double r2 = 0.0) {
  print_message(msg, kTextLength60, 0, nival, i1, i2, nrval, r1, r2);
}

// The texts of a sparse driver about its structure preprocessing: RWORK too short (17 and
// the length line), the preprocessing routines short of storage (28, 29, 30, 32), the
// kernel's errors (31, 33) and the residual routine's (34, DLSODIS only: null for DLSODES).
struct PreprocessingTexts {
  const MessageText *m17, *lenrw, *m28, *m29, *m30, *m31a, *m31b, *m32, *m33a, *m33b, *m33c,
      *m33d, *m34a, *m34b;
};

// After the structure preprocessing ended with ipflag: the length it needs into IWORK(17),
// its positions into IWORK(23), (24) and the history's into IWORK(22) (each where IWORK is
// that long); illegal input, reported, when it failed or RWORK is shorter than it needs.
protocol::Next check_preprocessing(const PreprocessingTexts& texts, int ipflag, int n, int lrw,
                                   int* iwork, int liw);

}  // namespace odepack
}  // namespace Jorvak

#endif
