#ifndef TALVIX_LINEAR_ALGEBRA_SMALL_H
#define TALVIX_LINEAR_ALGEBRA_SMALL_H

// Plain-loop counterparts of the LAPACK routines behind the dense solvers, for the orders a
// multibody system solves at every step. At these orders a LAPACK call costs more in its
// own set-up than in arithmetic; these loops do the same eliminations (the same pivots,
// the same info values) and agree with LAPACK to rounding. Arrays are column-major with a
// leading dimension, as LAPACK's; nothing is allocated.

namespace talvix {
namespace small {

// Up to this order the dense solvers and facLL run the loops below; above it, LAPACK.
// Chosen by measurement against OpenBLAS's dgesv, dposv and dpotrf (bench_linalg).
constexpr int kMaxOrder = 16;

// dgetrf: LU factors with partial pivoting (the first row of largest modulus), unit L below
// the diagonal, U on and above it; ipiv gets 1-based row interchanges. Returns 0, or j + 1
// for the first exactly zero pivot U(j, j) (the factorisation is completed regardless).
int dgetrf(int n, double* a, int lda, int* ipiv);
// dgetrs without transposition: solves with the factors of dgetrf for nrhs columns of b.
void dgetrs(int n, int nrhs, const double* a, int lda, const int* ipiv, double* b, int ldb);
// dgesv: dgetrf, then dgetrs when it succeeded; b is left as it was otherwise.
int dgesv(int n, int nrhs, double* a, int lda, int* ipiv, double* b, int ldb);

// dpotrf over the lower triangle: A = L·Lᵀ in place. Returns 0, or j + 1 when the leading
// minor of order j + 1 is not positive definite (columns before j are then factored).
int dpotrf(int n, double* a, int lda);
// dpotrs with the lower factor of dpotrf, for nrhs columns of b.
void dpotrs(int n, int nrhs, const double* a, int lda, double* b, int ldb);
// dposv: dpotrf, then dpotrs when it succeeded.
int dposv(int n, int nrhs, double* a, int lda, double* b, int ldb);

}  // namespace small
}  // namespace talvix

#endif
