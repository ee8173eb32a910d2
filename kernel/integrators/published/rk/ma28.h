// Sparse LU factorization of unsymmetric matrices (the MA28 interface): ma28ad_ chooses a
// pivot sequence by threshold Markowitz pivoting and factorizes, ma28bd_ refactorizes a
// matrix of the same pattern with that sequence, ma28cd_ solves with the factors.
//
// Storage of the factors (all within A and ICN of length LICN): the rows of the factors
// in pivot order, each a contiguous segment that starts at IKEEP(k, 5); IKEEP(k, 1) is its
// length, IKEEP(k, 4) the number of its L multipliers, which come first, sorted, followed
// by the pivot (when it is structurally present) and the U entries; ICN holds column
// numbers in pivot order. IKEEP(k, 2) and IKEEP(k, 3) are the original row and column of
// pivot k. Row segments may lie anywhere in A: ma28bd_ places the new values, read from
// the front of A, into the stored pattern in place.
//
// The settings and statistics are the process-wide records below (not re-entrant). The
// routines are implemented in Jorvak::rk; the ma28?d_ symbols are exported shims.
// Nothing here allocates.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_MA28_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_MA28_H

#include <cstddef>

#include "kernel/export.h"

extern "C" {

// Logicals are 32-bit integers, 0 false, 1 true.
struct JorvakMa28eRecord {
  int lp, mp, lblock, grow;
};
struct JorvakMa28fRecord {
  double eps, rmin, resid;
  int irncp, icncp, minirn, minicn, irank, abort1, abort2;
};
struct JorvakMa28gRecord {
  int idisp[2];
};
struct JorvakMa28hRecord {
  double tol, themax, big, dxmax, errmax, dres, cgce;
  int ndrop, maxit, noiter, nsrch, istart, lbig;
};
struct JorvakMa30eRecord {
  int lp, abort1, abort2, abort3;
};
struct JorvakMa30fRecord {
  int irncp, icncp, irank, minirn, minicn;
};
struct JorvakMa30gRecord {
  double eps, rmin;
};
struct JorvakMa30hRecord {
  double resid;
};
struct JorvakMa30iRecord {
  double tol, big;
  int ndrop, nsrch, lbig;
};
struct JorvakMc23bRecord {
  int lp, numnz, num, large, abort;
};

static_assert(sizeof(JorvakMa28eRecord) == 16, "ma28ed_ is four integers");
static_assert(offsetof(JorvakMa28fRecord, irncp) == 24 && sizeof(JorvakMa28fRecord) == 56,
              "ma28fd_ is three reals and seven integers");
static_assert(offsetof(JorvakMa28hRecord, ndrop) == 56 && sizeof(JorvakMa28hRecord) == 80,
              "ma28hd_ is seven reals and six integers");
static_assert(sizeof(JorvakMa30iRecord) == 32, "ma30id_ is two reals and three integers");
static_assert(sizeof(JorvakMc23bRecord) == 20, "mc23bd_ is five integers");

extern JorvakMa28eRecord ma28ed_;
extern JorvakMa28fRecord ma28fd_;
extern JorvakMa28gRecord ma28gd_;
extern JorvakMa28hRecord ma28hd_;
extern JorvakMa30eRecord ma30ed_;
extern JorvakMa30fRecord ma30fd_;
extern JorvakMa30gRecord ma30gd_;
extern JorvakMa30hRecord ma30hd_;
extern JorvakMa30iRecord ma30id_;
extern JorvakMc23bRecord mc23bd_;

/// Analyse and factorize: N, NZ, A(LICN), LICN, IRN(LIRN), LIRN, ICN(LICN), U,
/// IKEEP(N,5), IW(N,8), W(N), IFLAG.
JORVAK_EXPORT void ma28ad_(const int* n, const int* nz, double* a, const int* licn, int* irn,
                           const int* lirn, int* icn, double* u, int* ikeep, int* iw,
                           double* w, int* iflag);

/// Refactorize with the pivot sequence of the last ma28ad_: N, NZ, A(LICN), LICN,
/// IVECT(NZ), JVECT(NZ), ICN, IKEEP, IW(N,5), W(N), IFLAG.
JORVAK_EXPORT void ma28bd_(const int* n, const int* nz, double* a, const int* licn,
                           const int* ivect, const int* jvect, int* icn,
                           const int* ikeep, int* iw, double* w, int* iflag);

/// Solve: N, A, LICN, ICN, IKEEP, RHS(N), W(N), MTYPE (1: A x = b, else A^T x = b).
JORVAK_EXPORT void ma28cd_(const int* n, const double* a, const int* licn, const int* icn,
                           const int* ikeep, double* rhs, double* w, const int* mtype);

}  // extern "C"

namespace Jorvak {
namespace rk {

void ma28a(int n, int nz, double* a, int licn, int* irn, int lirn, int* icn, double& u,
           int* ikeep, int* iw, double* w, int& iflag);
void ma28b(int n, int nz, double* a, int licn, const int* ivect, const int* jvect, int* icn,
           const int* ikeep, int* iw, double* w, int& iflag);
void ma28c(int n, const double* a, const int* icn, const int* ikeep, double* rhs, double* w,
           int mtype);

}  // namespace rk
}  // namespace Jorvak

#endif
