#ifndef TALVIX_LINEAR_ALGEBRA_H
#define TALVIX_LINEAR_ALGEBRA_H

// Dense linear algebra over LAPACK and BLAS: linear solvers, factorisations, inverses,
// eigenvalues and eigenvectors, the singular value decomposition, the spectral radius
// and matrix and vector norms.
//
// Common contract:
// - Arguments passed by const reference are never changed; LAPACK works on fresh
//   column-major copies. Views with a leading dimension larger than their rows are read
//   through that leading dimension.
// - Symmetric matrices are read and written in their lower triangle only.
// - Results are new objects with storage of their own. Output arguments passed by
//   non-const reference get fresh storage (views elsewhere keep the old block).
// - Pivot vectors hold LAPACK's 1-based row interchanges.
// - A failing LAPACK call throws std::runtime_error "Exception in <function>: <routine>
//   exited with info=<info>", unless the function hands info back (an int& argument or
//   an int result). When a function throws, nothing of its result survives.
// - Shapes are not checked (slvLS excepted): right-hand sides have n rows, factors and
//   pivots come from the matching factorisation.
// - Each call allocates its copies and workspaces and frees them before it returns; up to
//   an order of a few dozen they live on the stack, and the solvers and facLL run plain
//   loops instead of LAPACK (results equal to rounding). The in-place forms further below
//   allocate nothing at all.

#include <complex>

#include "matrix/export.h"
#include "matrix/matrices.h"

namespace talvix {

// ---- Linear systems --------------------------------------------------------------
// An empty right-hand side (length 0, no rows or no columns) is returned as a copy
// without calling LAPACK; the int& variants then leave info as it was.

// A·X = B by LU decomposition with partial pivoting (dgesv).
TALVIX_EXPORT Mat slvLU(const SqrMat& A, const Mat& X);
TALVIX_EXPORT Vec slvLU(const SqrMat& A, const Vec& b);
// As above, but LAPACK's info is written to info instead of being thrown; for info > 0
// (singular A) the result is what dgesv left in the right-hand side.
TALVIX_EXPORT Vec slvLU(const SqrMat& A, const Vec& b, int& info);
TALVIX_EXPORT VecV slvLU(const SqrMatV& A, const VecV& b, int& info);
TALVIX_EXPORT MatV slvLU(const SqrMatV& A, const MatV& X, int& info);
// Complex systems (zgesv); throws the message of the real form,
// "Exception in slvLU: dgesv exited with info=", followed by zgesv's info.
TALVIX_EXPORT Vector<Ref, std::complex<double>> slvLU(const SquareMatrix<Ref, std::complex<double>>& A,
                                                      const Vector<Ref, std::complex<double>>& b);

// Solves with the factors and pivots of facLU (dgetrs); the factor is not copied.
// The Var forms expect the layout that facLU over Var storage returns.
TALVIX_EXPORT Mat slvLUFac(const SqrMat& LU, const Mat& X, const VecInt& ipiv);
TALVIX_EXPORT Vec slvLUFac(const SqrMat& LU, const Vec& b, const VecInt& ipiv);
TALVIX_EXPORT MatV slvLUFac(const SqrMatV& LU, const MatV& X, const VecVI& ipiv);
TALVIX_EXPORT VecV slvLUFac(const SqrMatV& LU, const VecV& b, const VecVI& ipiv);

// A·X = B for a square A of full rank by QR decomposition (dgels).
TALVIX_EXPORT Mat slvQR(const SqrMat& A, const Mat& X);
TALVIX_EXPORT Vec slvQR(const SqrMat& A, const Vec& b);

// Least-squares solution of an overdetermined, minimum-norm solution of an
// underdetermined full-rank m × n system (dgels); the result has n rows. An empty
// right-hand side (no rows) gives zeros of the result's shape.
TALVIX_EXPORT Vec slvQRLQ(const Mat& A, const Vec& b);
TALVIX_EXPORT Mat slvQRLQ(const Mat& A, const Mat& B);

// A·X = B for a symmetric positive definite A by Cholesky decomposition (dposv).
TALVIX_EXPORT Vec slvLL(const SymMat& A, const Vec& b);
TALVIX_EXPORT Mat slvLL(const SymMat& A, const Mat& X);

// Solves with the Cholesky factor of facLL (dpotrs); the factor is not copied.
TALVIX_EXPORT Vec slvLLFac(const SymMat& L, const Vec& b);
TALVIX_EXPORT Mat slvLLFac(const SymMat& L, const Mat& X);

// Minimum-norm least-squares solution of an m × n system by the singular value
// decomposition (dgelss); singular values below rcond times the largest count as zero
// (rcond < 0: machine precision). The result has n rows; also for empty arguments. A
// right-hand side of other than m rows throws "Exception in slvLS: the right-hand side has
// <rows> rows, the matrix <m>".
TALVIX_EXPORT Mat slvLS(const Mat& A, const Mat& B, double rcond = -1);
TALVIX_EXPORT Vec slvLS(const Mat& A, const Vec& b, double rcond = -1);

// ---- Factorisations and inverses ---------------------------------------------------
// A matrix of order 0 (a Mat without rows or columns) is returned as a copy without
// calling LAPACK; the pivot vector is then left untouched. Otherwise the pivot vector
// gets fresh zero-filled storage when its length differs from the needed one and is
// overwritten in place when it agrees.

// LU factors of A with row pivoting (dgetrf): L unit lower below the diagonal, U on and
// above it; pivots of length min(m, n). Throws also for an exactly singular U.
TALVIX_EXPORT Mat facLU(const Mat& A, VecInt& ipiv);
TALVIX_EXPORT SqrMat facLU(const SqrMat& A, VecInt& ipiv);
// The Var form stores the factors column-major in its row-major array: element (i, j)
// of the result is LAPACK's (j, i). slvLUFac over Var storage expects exactly that.
TALVIX_EXPORT SqrMatV facLU(const SqrMatV& A, VecVI& ipiv);

// Lower Cholesky factor L with A = L·Lᵀ (dpotrf).
TALVIX_EXPORT SymMat facLL(const SymMat& A);

// Inverses (dgetrf + dgetri; dpotrf + dpotri for the symmetric positive definite
// case). The diagonal inverse takes reciprocals and never throws (0 gives infinity).
TALVIX_EXPORT SqrMat inv(const SqrMat& A);
TALVIX_EXPORT SymMat inv(const SymMat& A);
TALVIX_EXPORT DiagMat inv(const DiagMat& A);

// Pivoted LU decomposition in place of an n × n row-major array; pivot receives 0-based
// row indices. Returns 0, or -1 when a pivot below 1e-10 in modulus is met (singular).
TALVIX_EXPORT int facLU(double* A, int* pivot, int n);
// Solves LU·x = B with the output of the raw facLU. B is scratch: after a successful
// solve it holds its original values again. Returns 0, or -1 for a pivot below 1e-10.
TALVIX_EXPORT int Doolittle_LU_with_Pivoting_Solve(const double* LU, double* B, const int* pivot, double* x,
                                                   int n);

// ---- In place, for the small systems of every step -------------------------------
// These work on the caller's storage and allocate nothing (a pivot vector only when its
// length is not n; a view is read through its leading dimension). Up to an order of a few
// dozen they run plain loops, above it LAPACK on the same storage; the results agree with
// the forms above to rounding. Errors are thrown with the messages of the forms above;
// the arguments then hold partial results. Order 0 does nothing.

// A·X = B by LU with partial pivoting: A becomes its factors (facLU's layout), ipiv the
// pivots, b (the columns of X) the solution.
TALVIX_EXPORT void slvLUInPlace(SqrMat& A, Vec& b, VecInt& ipiv);
TALVIX_EXPORT void slvLUInPlace(SqrMat& A, Mat& X, VecInt& ipiv);
// Solves with the factors and pivots of facLU in place of b (the columns of X).
TALVIX_EXPORT void slvLUFacInPlace(const SqrMat& LU, Vec& b, const VecInt& ipiv);
TALVIX_EXPORT void slvLUFacInPlace(const SqrMat& LU, Mat& X, const VecInt& ipiv);
// A·X = B for a symmetric positive definite A: its lower triangle becomes the Cholesky
// factor, b (the columns of X) the solution.
TALVIX_EXPORT void slvLLInPlace(SymMat& A, Vec& b);
TALVIX_EXPORT void slvLLInPlace(SymMat& A, Mat& X);
// Solves with the Cholesky factor of facLL in place of b (the columns of X).
TALVIX_EXPORT void slvLLFacInPlace(const SymMat& L, Vec& b);
TALVIX_EXPORT void slvLLFacInPlace(const SymMat& L, Mat& X);
// The Cholesky factor in place of A's lower triangle, or into L's storage (order of A).
TALVIX_EXPORT void facLLInPlace(SymMat& A);
TALVIX_EXPORT void facLL(const SymMat& A, SymMat& L);

// ---- Eigenvalues, singular values, spectral radius -------------------------------

// Eigenvalues of a general real matrix in LAPACK's order (dgeev); conjugate pairs are
// neighbours, the one with positive imaginary part first.
// Throws "Exception in eigval: dgeev exited with info=" when dgeev fails.
TALVIX_EXPORT Vector<Ref, std::complex<double>> eigval(const SqrMat& A);
// Eigenvalues w and right eigenvectors V (columns, unit Euclidean length) of a general
// real matrix (dgeev). Returns dgeev's info; V and w hold what LAPACK left.
TALVIX_EXPORT int eigvec(const SqrMat& A, SquareMatrix<Ref, std::complex<double>>& V,
                         Vector<Ref, std::complex<double>>& w);

// Eigenvalues of a symmetric matrix in ascending order (dsyev).
// Throws "Exception in eigval: dsyev exited with info=" when dsyev fails.
TALVIX_EXPORT Vec eigval(const SymMat& A);
// Eigenvalues il to iu (1-based positions in ascending order) of a symmetric matrix
// (dsyevx); abstol as LAPACK's (0: its default tolerance). The result holds the
// eigenvalues found. Throws "Exception in eigvalSel: dsyevx exited with info=".
TALVIX_EXPORT Vec eigvalSel(const SymMat& A, int il, int iu, double abstol = 0);
// Generalised problem A·x = λ·B·x, B positive definite (dsygv): w the eigenvalues in
// ascending order, V the eigenvectors as columns scaled to unit Euclidean length.
// Returns dsygv's info.
TALVIX_EXPORT int eigvec(const SymMat& A, const SymMat& B, SqrMat& V, Vec& w);

// Singular value decomposition A = U·Σ·VT (dgesvd, all singular vectors). A is
// overwritten. U becomes m × m, S m × n, VT n × n. The singular values (decreasing) are
// in the first column of S, or on its diagonal when selector is 1. Returns dgesvd's info.
TALVIX_EXPORT int svd(Mat& A, Mat& S, SqrMat& U, SqrMat& VT, int selector);

// Spectral radius: the largest modulus of the eigenvalues; throws as eigval.
TALVIX_EXPORT double rho(const SqrMat& A);
TALVIX_EXPORT double rho(const SymMat& A);

// ---- Norms -----------------------------------------------------------------------
// Empty arguments give 0. Matrices are read in place through their leading dimension.

TALVIX_EXPORT double nrm1(const Vec& x);    // sum of moduli
TALVIX_EXPORT double nrm2(const Vec& x);    // Euclidean norm
TALVIX_EXPORT double nrmInf(const Vec& x);  // largest modulus
TALVIX_EXPORT double nrm1(const Mat& A);    // largest column sum of moduli
TALVIX_EXPORT double nrmInf(const Mat& A);  // largest row sum of moduli
TALVIX_EXPORT double nrmFro(const Mat& A);  // Frobenius norm
TALVIX_EXPORT double nrmInf(const SymMat& A);
TALVIX_EXPORT double nrm2(const Mat& A);  // spectral norm: sqrt(rho(Aᵀ·A))

}  // namespace talvix

#endif
