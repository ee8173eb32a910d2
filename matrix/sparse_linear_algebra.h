#ifndef TALVIX_SPARSE_LINEAR_ALGEBRA_H
#define TALVIX_SPARSE_LINEAR_ALGEBRA_H

// Direct solution of sparse symmetric systems (SPOOLES) and a few eigenpairs of the
// sparse generalised problem A·x = λ·M·x near a shift (ARPACK, shift-invert mode).
// The first stored entry of every row of a SymSparseMat is its diagonal element.

#include "matrix/matrices.h"
#include "matrix/export.h"

namespace talvix {

// x with A·x = b. Throws std::runtime_error "Singular matrix" or "Error in front" when
// the factorisation fails, and when b's length is not A's order.
TALVIX_EXPORT Vec slvLU(const SymSparseMat &A, const Vec &b);
// X with A·X = B; B must have A's order of rows ("Rows of B must be neq").
TALVIX_EXPORT Mat slvLU(const SymSparseMat &A, const Mat &B);

// The nev eigenpairs of A·x = λ·M·x nearest to sigma (0 < nev < n; M has A's pattern):
// eigenvalues in w, eigenvectors as the columns of V. Returns ARPACK's info: 0 on
// success. On a failed or unconverged iteration the non-zero info is returned and V and w
// are left unchanged.
TALVIX_EXPORT int eigvec(const SymSparseMat &A, const SymSparseMat &M, int nev, double sigma, Mat &V, Vec &w, double tol = 0);

} // namespace talvix

#endif
