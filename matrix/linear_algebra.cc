/*
 * Solves linear systems, builds factors and inverses, and computes eigenvalues, singular values
 * and norms by handing matrix arrays to LAPACK and CBLAS, or to plain loops for small orders. The
 * copying solvers work on a compact column-major copy and throw a non-zero info as
 * std::runtime_error; some overloads give info to the caller instead, and the in-place variants
 * overwrite the caller's arrays. Factors come first: facLU or facLL must run before slvLUFac or
 * slvLLFac, with the same pivots. Row-major Var matrices are reordered on the way in and out. The
 * raw pointer facLU pairs with Doolittle_LU_with_Pivoting_Solve alone.
 */
#include "matrix/linear_algebra.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "matrix/linear_algebra_lapack.h"
#include "matrix/linear_algebra_small.h"

namespace talvix {

namespace {

// Element pointers, leading dimensions and resizing of the matrix classes, in one place.
namespace la {
// M is deduced as a const type for a const matrix, so the same helper yields a pointer to const
// there and a writable pointer otherwise.
template <class M>
auto data(M& A) {
  return A();
}
// For a view this is the distance between columns of the viewed matrix, which can exceed the
// view's own row count; passing rows() in its place would read the wrong elements.
template <class M>
int ld(const M& A) {
  return A.ldim();
}
inline int ldOf(int rows) { return rows; }
// Fresh storage of the given size, zero-filled.
template <class M>
void resizeZero(M& A, int n) {
  A.resize(n, INIT, typename M::value_type(0));
}
template <class M>
void resizeZero(M& A, int m, int n) {
  A.resize(m, n, INIT, typename M::value_type(0));
}
template <class M>
void resizeNoinit(M& A, int n) {
  A.resize(n, NONINIT);
}
}  // namespace la

// The message ends in "info=", so info 2 from slvLU reads "Exception in slvLU: dgesv exited with
// info=2", which for dgesv means that the second pivot of U is exactly zero.
[[noreturn]] void fail(const char* message, int info) {
  throw std::runtime_error(std::string(message) + std::to_string(info));
}

// Scratch array of n elements, not initialised.
template <class T>
std::unique_ptr<T[]> scratch(long long n) {
  // At least one element is allocated, so an empty problem still has a real array to pass on.
  return std::unique_ptr<T[]>(new T[static_cast<std::size_t>(std::max(1LL, n))]);
}

// Scratch of n elements: on the stack up to what the plain loops need, on the heap above.
template <class T, long long Stack>
class SmallScratch {
 public:
  // An n equal to Stack still fits the local array; the heap block is made from Stack + 1 on. The
  // pointer from get() is valid as long as this object lives.
  explicit SmallScratch(long long n) {
    if (n > Stack) heap_.reset(new T[static_cast<std::size_t>(n)]);
  }
  T* get() { return heap_ ? heap_.get() : local_; }

 private:
  T local_[Stack];
  std::unique_ptr<T[]> heap_;
};
// Sized so that the order at which the solvers leave the plain loops is also the order at which
// scratch moves to the heap: a small solve allocates no scratch for its matrix or its pivots.
constexpr long long kSmallSquare = static_cast<long long>(small::kMaxOrder) * small::kMaxOrder;
typedef SmallScratch<double, kSmallSquare> SquareScratch;
typedef SmallScratch<int, small::kMaxOrder> PivotScratch;

// The LAPACK routines, or their plain loops up to small::kMaxOrder (square matrices only);
// same arguments, same info. facLU and the solvers take the same path, so that a solve with
// the factors of facLU gives slvLU's result bit for bit.
int gesv(int n, int k, double* a, int lda, int* ipiv, double* b, int ldb) {
  if (n <= small::kMaxOrder) return small::dgesv(n, k, a, lda, ipiv, b, ldb);
  return lapack::dgesv(n, k, a, lda, ipiv, b, ldb);
}
int getrf(int m, int n, double* a, int lda, int* ipiv) {
  // The plain loops take one order only, so a rectangular matrix goes to LAPACK however small it
  // is.
  if (m == n && n <= small::kMaxOrder) return small::dgetrf(n, a, lda, ipiv);
  return lapack::dgetrf(m, n, a, lda, ipiv);
}
int getrs(int n, int k, const double* a, int lda, const int* ipiv, double* b, int ldb) {
  if (n > small::kMaxOrder) return lapack::dgetrs(CblasNoTrans, n, k, a, lda, ipiv, b, ldb);
  // The plain loops report no info, so success is returned as 0 to keep one signature for both
  // paths.
  small::dgetrs(n, k, a, lda, ipiv, b, ldb);
  return 0;
}
// Both paths use the lower triangle, which is why callers may fill just that half with copyLower.
// The threshold must stay the same here, in potrf and in potrs.
int posv(int n, int k, double* a, int lda, double* b, int ldb) {
  if (n <= small::kMaxOrder) return small::dposv(n, k, a, lda, b, ldb);
  return lapack::dposv(CblasLower, n, k, a, lda, b, ldb);
}
int potrf(int n, double* a, int lda) {
  if (n <= small::kMaxOrder) return small::dpotrf(n, a, lda);
  return lapack::dpotrf(CblasLower, n, a, lda);
}
int potrs(int n, int k, const double* a, int lda, double* b, int ldb) {
  if (n > small::kMaxOrder) return lapack::dpotrs(CblasLower, n, k, a, lda, b, ldb);
  small::dpotrs(n, k, a, lda, b, ldb);
  return 0;
}

// Copies an m × n column-major block (leading dimension lds) into dst (leading
// dimension ldd).
void copyColumns(int m, int n, const double* src, int lds, double* dst, int ldd) {
  // A negative m would turn into a huge byte count in the cast to size_t, and m = 0 leaves nothing
  // to copy. Copying column by column lets lds and ldd differ, so a view can be packed.
  if (m <= 0) return;
  for (int j = 0; j < n; ++j)
    std::memcpy(dst + static_cast<long>(j) * ldd, src + static_cast<long>(j) * lds,
                sizeof(double) * static_cast<std::size_t>(m));
}

// Copies the lower triangle (diagonal included) of an n × n column-major block.
void copyLower(int n, const double* src, int lds, double* dst, int ldd) {
  // Column j starts at its diagonal element and has n - j elements: for n = 3 the copies are 3, 2
  // and 1 long. Elements above the diagonal of dst are not written, so in fresh scratch they stay
  // undefined and must not be read.
  for (int j = 0; j < n; ++j)
    std::memcpy(dst + static_cast<long>(j) * ldd + j, src + static_cast<long>(j) * lds + j,
                sizeof(double) * static_cast<std::size_t>(n - j));
}

// Row-major m × n array to column-major (leading dimension m), and back.
void rowToColumnMajor(int m, int n, const double* src, double* dst) {
  // For a 2 × 3 matrix stored by rows as 1 2 3 4 5 6, dst becomes 1 4 2 5 3 6. The two arrays must
  // not overlap, since elements are written before others are read.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i)
      dst[i + static_cast<long>(j) * m] = src[static_cast<long>(i) * n + j];
}
void columnToRowMajor(int m, int n, const double* src, double* dst) {
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      dst[static_cast<long>(i) * n + j] = src[i + static_cast<long>(j) * m];
}

// A dense column-major copy of a general Ref matrix (leading dimension = rows).
Mat compactCopy(const Mat& A) {
  // The result has rows() as its leading dimension even when A is a view with a larger one; the
  // solvers rely on this when they pass the order of the matrix as ldb.
  Mat R(A.rows(), A.cols(), NONINIT);
  copyColumns(A.rows(), A.cols(), la::data(A), la::ld(A), la::data(R), la::ldOf(A.rows()));
  return R;
}

Vec compactCopy(const Vec& x) {
  Vec r(x.size(), NONINIT);
  if (x.size() > 0) std::memcpy(la::data(r), la::data(x), sizeof(double) * x.size());
  return r;
}

// Gives a pivot vector the needed length: fresh zero-filled storage when the length
// differs, the existing storage otherwise.
template <class PivotVector>
void preparePivots(PivotVector& ipiv, int n) {
  // Reusing storage of the right length spares an allocation when a caller factors again and again
  // with one pivot vector. Old pivots then stay in it until the factorisation overwrites them.
  if (ipiv.size() != n) la::resizeZero(ipiv, n);
}

// Solves A·X = B by dgesv for a column-major right-hand side with n rows and k columns.
int solveLU(const double* A, int ldA, int n, double* B, int k) {
  // dgesv replaces its matrix by the factors, so it gets a copy and the caller's A stays as it
  // was. B is solved in place with leading dimension n and so must be compact with n rows.
  SquareScratch a(static_cast<long long>(n) * n);
  PivotScratch ipiv(n);
  copyColumns(n, n, A, ldA, a.get(), n);
  return gesv(n, k, a.get(), n, ipiv.get(), B, n);
}

// Solves A·X = B by dposv from the lower triangle of A.
int solveLL(const double* A, int ldA, int n, double* B, int k) {
  // The upper half of the scratch stays unset, which is fine because posv is bound to the lower
  // triangle.
  SquareScratch a(static_cast<long long>(n) * n);
  copyLower(n, A, ldA, a.get(), n);
  return posv(n, k, a.get(), n, B, n);
}

// Solves A·X = B by dgels for a square A of order n.
int solveQR(const double* A, int ldA, int n, double* B, int k) {
  // There is no plain-loop path for QR, so the scratch comes from the heap for every order.
  auto a = scratch<double>(static_cast<long long>(n) * n);
  copyColumns(n, n, A, ldA, a.get(), n);
  return lapack::dgels(CblasNoTrans, n, n, k, a.get(), n, B, n);
}

const char* const slvLUMessage = "Exception in slvLU: dgesv exited with info=";

// Solves in a compact copy of the right-hand side X (a Mat or a Vec): solve(b, k) works
// in place on the k columns of b and returns LAPACK's info, which is thrown after
// message when it is not 0. An empty right-hand side is returned as a copy unsolved.
// (One named result, so that it is returned without a copy: Ref objects have no move.)
template <class RHS, class Solve>
RHS solvedCopy(const RHS& X, const char* message, Solve&& solve) {
  // The right-hand side must have as many rows as the matrix: solve is given the matrix order as
  // leading dimension, while this copy is laid out with X.rows().
  RHS B = compactCopy(X);
  if (X.rows() == 0 || X.cols() == 0) return B;
  const int info = solve(la::data(B), B.cols());
  if (info != 0) fail(message, info);
  return B;
}

}  // namespace

// ---- Linear systems --------------------------------------------------------------

Mat slvLU(const SqrMat& A, const Mat& X) {
  return solvedCopy(X, slvLUMessage, [&](double* b, int k) {
    return solveLU(la::data(A), la::ld(A), A.size(), b, k);
  });
}

Vec slvLU(const SqrMat& A, const Vec& b) {
  return solvedCopy(b, slvLUMessage, [&](double* x, int k) {
    return solveLU(la::data(A), la::ld(A), A.size(), x, k);
  });
}

Vec slvLU(const SqrMat& A, const Vec& b, int& info) {
  // An empty right-hand side returns before info is assigned, so info keeps the value the caller
  // gave it.
  if (b.size() == 0) return b;
  Vec x = compactCopy(b);
  info = solveLU(la::data(A), la::ld(A), A.size(), la::data(x), 1);
  return x;
}

VecV slvLU(const SqrMatV& A, const VecV& b, int& info) {
  if (b.size() == 0) return b;
  const int n = A.size();
  SquareScratch a(static_cast<long long>(n) * n);
  // The matrix has to be reordered because the Var storage is row-major; the vector is a single
  // column and is the same in either order.
  rowToColumnMajor(n, n, la::data(A), a.get());
  VecV x(b);
  PivotScratch ipiv(n);
  info = gesv(n, 1, a.get(), n, ipiv.get(), la::data(x), n);
  return x;
}

MatV slvLU(const SqrMatV& A, const MatV& X, int& info) {
  if (X.rows() == 0 || X.cols() == 0) return X;
  const int n = A.size(), k = X.cols();
  auto b = scratch<double>(static_cast<long long>(n) * k);
  rowToColumnMajor(n, k, la::data(X), b.get());
  SquareScratch a(static_cast<long long>(n) * n);
  rowToColumnMajor(n, n, la::data(A), a.get());
  PivotScratch ipiv(n);
  // Nothing is thrown here: the caller must test info, since a singular matrix still produces a
  // returned R that is not a solution.
  info = gesv(n, k, a.get(), n, ipiv.get(), b.get(), n);
  MatV R(n, k, NONINIT);
  columnToRowMajor(n, k, b.get(), la::data(R));
  return R;
}

Vector<Ref, std::complex<double>> slvLU(const SquareMatrix<Ref, std::complex<double>>& A,
                                        const Vector<Ref, std::complex<double>>& b) {
  typedef std::complex<double> Z;
  if (b.size() == 0) return b;
  const int n = A.size();
  // The complex solver has no plain-loop path. The matrix is read through A(i, j), so its storage
  // order and leading dimension do not matter here.
  auto a = scratch<Z>(static_cast<long long>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a[i + static_cast<long>(j) * n] = A(i, j);
  Vector<Ref, Z> x(b.size(), NONINIT);
  for (int i = 0; i < b.size(); ++i) x(i) = b(i);
  auto ipiv = scratch<int>(n);
  const int info = lapack::zgesv(n, 1, a.get(), n, ipiv.get(), la::data(x), n);
  if (info != 0) fail(slvLUMessage, info);
  return x;
}

// LU and ipiv must come from the same facLU call. The factors are read but not changed, so one
// factorisation can serve many right-hand sides.
Mat slvLUFac(const SqrMat& LU, const Mat& X, const VecInt& ipiv) {
  return solvedCopy(X, "Exception in slvLUFac: dgetrs exited with info=", [&](double* b, int k) {
    return getrs(LU.size(), k, la::data(LU), la::ld(LU), la::data(ipiv), b, LU.size());
  });
}

Vec slvLUFac(const SqrMat& LU, const Vec& b, const VecInt& ipiv) {
  return solvedCopy(b, "Exception in slvLUFac: dgetrs exited with info=", [&](double* x, int k) {
    return getrs(LU.size(), k, la::data(LU), la::ld(LU), la::data(ipiv), x, LU.size());
  });
}

MatV slvLUFac(const SqrMatV& LU, const MatV& X, const VecVI& ipiv) {
  if (X.rows() == 0 || X.cols() == 0) return X;
  const int n = LU.size(), k = X.cols();
  auto b = scratch<double>(static_cast<long long>(n) * k);
  rowToColumnMajor(n, k, la::data(X), b.get());
  // The Var factor already holds LAPACK's column-major layout in its array.
  const int info = getrs(n, k, la::data(LU), n, la::data(ipiv), b.get(), n);
  if (info != 0) fail("Exception in slvLUFac: dgetrs exited with info=", info);
  MatV R(n, k, NONINIT);
  columnToRowMajor(n, k, b.get(), la::data(R));
  return R;
}

VecV slvLUFac(const SqrMatV& LU, const VecV& b, const VecVI& ipiv) {
  if (b.size() == 0) return b;
  const int n = LU.size();
  // A copy is solved in place, so b is unchanged; no reordering is needed for one column.
  VecV x(b);
  const int info = getrs(n, 1, la::data(LU), n, la::data(ipiv), la::data(x), n);
  if (info != 0) fail("Exception in slvLUFac: dgetrs exited with info=", info);
  return x;
}

Mat slvQR(const SqrMat& A, const Mat& X) {
  return solvedCopy(X, "Exception in slvQR: dgels exited with info=", [&](double* b, int k) {
    return solveQR(la::data(A), la::ld(A), A.size(), b, k);
  });
}

Vec slvQR(const SqrMat& A, const Vec& b) {
  return solvedCopy(b, "Exception in slvQR: dgels exited with info=", [&](double* x, int k) {
    return solveQR(la::data(A), la::ld(A), A.size(), x, k);
  });
}

namespace {

// dgels on an m × n matrix and an m × k right-hand side; the result has n rows.
Mat leastSquaresQR(const Mat& A, const double* B, int ldB, int k) {
  const int m = A.rows(), n = A.cols(), rows = std::max(m, n);
  // dgels returns its solution in the array of the right-hand side, so that array needs room for
  // the longer of the two. With A of 2 × 5, B fills rows 0 and 1 of a 5-row W and the solution
  // comes back in all 5 rows; with A of 5 × 2 it is in the top 2.
  Mat W(rows, k, INIT, 0.0);
  // Reads m rows from each column of B, so the right-hand side must have at least as many rows as
  // A.
  copyColumns(m, k, B, ldB, la::data(W), rows);
  auto a = scratch<double>(static_cast<long long>(m) * n);
  copyColumns(m, n, la::data(A), la::ld(A), a.get(), m);
  const int info = lapack::dgels(CblasNoTrans, m, n, k, a.get(), m, la::data(W), rows);
  if (info != 0) fail("Exception in slvQRLQ: dgels exited with info=", info);
  // Keeps the first n rows; for m > n the rows below hold residual data, not part of the solution.
  Mat R(n, k, NONINIT);
  copyColumns(n, k, la::data(W), rows, la::data(R), n);
  return R;
}

// dgelss on an m × n matrix and an m × k right-hand side; the result has n rows.
Mat leastSquaresSVD(const Mat& A, const double* B, int ldB, int k, double rcond) {
  const int m = A.rows(), n = A.cols(), rows = std::max(m, n);
  Mat W(rows, k, INIT, 0.0);
  copyColumns(m, k, B, ldB, la::data(W), rows);
  auto a = scratch<double>(static_cast<long long>(m) * n);
  copyColumns(m, n, la::data(A), la::ld(A), a.get(), m);
  // The singular values and the rank are required outputs of dgelss but are dropped here. A
  // rank-deficient A is accepted, unlike in the QR variant: rcond sets how small a singular value,
  // relative to the largest, counts as zero.
  auto s = scratch<double>(std::min(m, n));
  int rank = 0;
  const int info = lapack::dgelss(m, n, k, a.get(), m, la::data(W), rows, s.get(), rcond, &rank);
  if (info != 0) fail("Exception in slvLS: dgelss exited with info=", info);
  Mat R(n, k, NONINIT);
  copyColumns(n, k, la::data(W), rows, la::data(R), n);
  return R;
}

Vec firstColumn(const Mat& R) {
  Vec x(R.rows(), NONINIT);
  if (R.rows() > 0) std::memcpy(la::data(x), la::data(R), sizeof(double) * R.rows());
  return x;
}

}  // namespace

Vec slvQRLQ(const Mat& A, const Vec& b) {
  // With no equations the zero vector is the solution of smallest norm, so it is returned at the
  // length of the unknowns, A.cols(), without calling LAPACK.
  if (b.size() == 0) return Vec(A.cols(), INIT, 0.0);
  return firstColumn(leastSquaresQR(A, la::data(b), b.size(), 1));
}

Mat slvQRLQ(const Mat& A, const Mat& B) {
  if (B.rows() == 0) return Mat(A.cols(), B.cols(), INIT, 0.0);
  return leastSquaresQR(A, la::data(B), la::ld(B), B.cols());
}

// Reads the lower triangle of A. The matrix must be positive definite: otherwise the Cholesky step
// stops with a positive info and this throws.
Vec slvLL(const SymMat& A, const Vec& b) {
  return solvedCopy(b, "Exception in slvLL: dposv exited with info=", [&](double* x, int k) {
    return solveLL(la::data(A), la::ld(A), A.size(), x, k);
  });
}

Mat slvLL(const SymMat& A, const Mat& X) {
  return solvedCopy(X, "Exception in slvLL: dposv exited with info=", [&](double* b, int k) {
    return solveLL(la::data(A), la::ld(A), A.size(), b, k);
  });
}

Vec slvLLFac(const SymMat& L, const Vec& b) {
  return solvedCopy(b, "Exception in slvLLFac: dpotrs exited with info=", [&](double* x, int k) {
    return potrs(L.size(), k, la::data(L), la::ld(L), x, L.size());
  });
}

Mat slvLLFac(const SymMat& L, const Mat& X) {
  return solvedCopy(X, "Exception in slvLLFac: dpotrs exited with info=", [&](double* b, int k) {
    return potrs(L.size(), k, la::data(L), la::ld(L), b, L.size());
  });
}

namespace {
// dgelss reads as many rows of the right-hand side as A has: a shorter one would be read past
// its end, a longer one cut off without a word.
void requireRows(const Mat& A, int rows) {
  if (rows != A.rows())
    throw std::runtime_error("Exception in slvLS: the right-hand side has " + std::to_string(rows) +
                             " rows, the matrix " + std::to_string(A.rows()));
}
}  // namespace

Mat slvLS(const Mat& A, const Mat& B, double rcond) {
  // Runs before any element of B is copied, so a size mismatch ends in an exception and not in a
  // stray read.
  requireRows(A, B.rows());
  return leastSquaresSVD(A, la::data(B), la::ld(B), B.cols(), rcond);
}

Vec slvLS(const Mat& A, const Vec& b, double rcond) {
  requireRows(A, b.size());
  return firstColumn(leastSquaresSVD(A, la::data(b), b.size(), 1, rcond));
}

// ---- Factorisations and inverses ---------------------------------------------------

Mat facLU(const Mat& A, VecInt& ipiv) {
  // An empty matrix is returned with ipiv untouched, so its length may then not match A.
  if (A.rows() == 0 || A.cols() == 0) return A;
  Mat R = compactCopy(A);
  // There is one row exchange per elimination step, hence the smaller dimension: a 3 × 5 matrix
  // gives 3 pivots.
  preparePivots(ipiv, std::min(A.rows(), A.cols()));
  const int info = getrf(R.rows(), R.cols(), la::data(R), R.rows(), la::data(ipiv));
  if (info != 0) fail("Exception in facLU: dgetrf exited with info=", info);
  return R;
}

SqrMat facLU(const SqrMat& A, VecInt& ipiv) {
  const int n = A.size();
  if (n == 0) return A;
  SqrMat R(n, NONINIT);
  copyColumns(n, n, la::data(A), la::ld(A), la::data(R), n);
  preparePivots(ipiv, n);
  const int info = getrf(n, n, la::data(R), n, la::data(ipiv));
  if (info != 0) fail("Exception in facLU: dgetrf exited with info=", info);
  return R;
}

SqrMatV facLU(const SqrMatV& A, VecVI& ipiv) {
  const int n = A.size();
  if (n == 0) return A;
  SqrMatV R(n, NONINIT);
  // R's array is filled in column-major order although its type is row-major, so R(i, j) reads
  // element (j, i) of the factors. Treat the result as input for slvLUFac, not as a matrix to
  // index.
  rowToColumnMajor(n, n, la::data(A), la::data(R));
  preparePivots(ipiv, n);
  const int info = getrf(n, n, la::data(R), n, la::data(ipiv));
  if (info != 0) fail("Exception in facLU: dgetrf exited with info=", info);
  return R;
}

SymMat facLL(const SymMat& A) {
  const int n = A.size();
  SymMat L(n, NONINIT);  // one named result: returned without a copy
  if (n == 0) return L;
  // The half above the diagonal of L's array is not set. A is left alone; a matrix that is not
  // positive definite ends in an exception below.
  copyLower(n, la::data(A), la::ld(A), la::data(L), n);
  const int info = potrf(n, la::data(L), n);
  if (info != 0) fail("Exception in facLL: dpotrf exited with info=", info);
  return L;
}

SqrMat inv(const SqrMat& A) {
  const int n = A.size();
  if (n == 0) return A;
  SqrMat R(n, NONINIT);
  copyColumns(n, n, la::data(A), la::ld(A), la::data(R), n);
  auto ipiv = scratch<int>(n);
  // Calls LAPACK directly for every order, so the factors used here need not match those of facLU
  // bit for bit.
  const int info = lapack::dgetrf(n, n, la::data(R), n, ipiv.get());
  if (info != 0) fail("Exception in inv: dgetrf exited with info=", info);
  // After a successful dgetrf every pivot of U is non-zero, so dgetri cannot fail.
  lapack::dgetri(n, la::data(R), n, ipiv.get());
  return R;
}

SymMat inv(const SymMat& A) {
  const int n = A.size();
  if (n == 0) return A;
  SymMat R(n, NONINIT);
  // The inverse is built in the lower triangle of R's array, and nothing is written above the
  // diagonal.
  copyLower(n, la::data(A), la::ld(A), la::data(R), n);
  const int info = lapack::dpotrf(CblasLower, n, la::data(R), n);
  if (info != 0) fail("Exception in inv: dpotrf exited with info=", info);
  // The diagonal of a successful Cholesky factor is positive, so dpotri cannot fail.
  lapack::dpotri(CblasLower, n, la::data(R), n);
  return R;
}

DiagMat inv(const DiagMat& A) {
  DiagMat R(A.size(), NONINIT);
  // No singularity check is made: under IEEE arithmetic a zero entry yields an infinity, where the
  // other inv overloads throw.
  for (int i = 0; i < A.size(); ++i) R(i) = 1.0 / A(i);
  return R;
}

// ---- In place -----------------------------------------------------------------------

namespace {
// A right-hand side of n rows in place: its array, leading dimension and columns (none
// when it is empty).
struct InPlace {
  double* b;
  int ldb, k;
};
// The leading dimension is at least 1 because LAPACK rejects 0 even for an empty system.
InPlace rhs(Vec& b, int n) { return {la::data(b), std::max(1, n), b.size() == 0 ? 0 : 1}; }
// A view keeps the larger leading dimension of its parent, so the solve writes straight into the
// viewed elements; for an empty X the value is raised to n, which LAPACK demands.
InPlace rhs(Mat& X, int n) { return {la::data(X), std::max(la::ld(X), n), X.rows() == 0 ? 0 : X.cols()}; }

template <class RHS>
void luInPlace(SqrMat& A, RHS& X, VecInt& ipiv) {
  const int n = A.size();
  if (n == 0) return;
  preparePivots(ipiv, n);
  const InPlace r = rhs(X, n);
  // Also called when r.k is 0, so an empty right-hand side still leaves the factors in A and the
  // row exchanges in ipiv, ready for slvLUFacInPlace. If it throws, A has already been
  // overwritten.
  const int info = gesv(n, r.k, la::data(A), la::ld(A), la::data(ipiv), r.b, r.ldb);
  if (info != 0) fail(slvLUMessage, info);
}

template <class RHS>
void llInPlace(SymMat& A, RHS& X) {
  const int n = A.size();
  if (n == 0) return;
  const InPlace r = rhs(X, n);
  // As with the LU variant, r.k = 0 still factors A, and its lower triangle then serves
  // slvLLFacInPlace.
  const int info = posv(n, r.k, la::data(A), la::ld(A), r.b, r.ldb);
  if (info != 0) fail("Exception in slvLL: dposv exited with info=", info);
}

template <class RHS>
void luFacInPlace(const SqrMat& LU, RHS& X, const VecInt& ipiv) {
  const int n = LU.size();
  const InPlace r = rhs(X, n);
  // With no columns there is nothing to do here, since the matrix is already factored.
  if (n == 0 || r.k == 0) return;
  const int info = getrs(n, r.k, la::data(LU), la::ld(LU), la::data(ipiv), r.b, r.ldb);
  if (info != 0) fail("Exception in slvLUFac: dgetrs exited with info=", info);
}

template <class RHS>
void llFacInPlace(const SymMat& L, RHS& X) {
  const int n = L.size();
  const InPlace r = rhs(X, n);
  if (n == 0 || r.k == 0) return;
  const int info = potrs(n, r.k, la::data(L), la::ld(L), r.b, r.ldb);
  if (info != 0) fail("Exception in slvLLFac: dpotrs exited with info=", info);
}
}  // namespace

void slvLUInPlace(SqrMat& A, Vec& b, VecInt& ipiv) { luInPlace(A, b, ipiv); }
void slvLUInPlace(SqrMat& A, Mat& X, VecInt& ipiv) { luInPlace(A, X, ipiv); }

void slvLUFacInPlace(const SqrMat& LU, Vec& b, const VecInt& ipiv) { luFacInPlace(LU, b, ipiv); }
void slvLUFacInPlace(const SqrMat& LU, Mat& X, const VecInt& ipiv) { luFacInPlace(LU, X, ipiv); }

void slvLLInPlace(SymMat& A, Vec& b) { llInPlace(A, b); }
void slvLLInPlace(SymMat& A, Mat& X) { llInPlace(A, X); }

void slvLLFacInPlace(const SymMat& L, Vec& b) { llFacInPlace(L, b); }
void slvLLFacInPlace(const SymMat& L, Mat& X) { llFacInPlace(L, X); }

void facLLInPlace(SymMat& A) {
  const int n = A.size();
  if (n == 0) return;
  // On failure the exception leaves the lower triangle partly overwritten, so a caller who needs A
  // afterwards must keep a copy.
  const int info = potrf(n, la::data(A), la::ld(A));
  if (info != 0) fail("Exception in facLL: dpotrf exited with info=", info);
}

void facLL(const SymMat& A, SymMat& L) {
  const int n = A.size();
  if (n == 0) return;
  // L is not resized: it must already have order n. Its own leading dimension is used, so it may
  // be a view.
  copyLower(n, la::data(A), la::ld(A), la::data(L), la::ld(L));
  facLLInPlace(L);
}

// ---- Raw pivoted LU ---------------------------------------------------------------

int facLU(double* A, int* pivot, int n) {
  // Works on a row-major n × n array with partial pivoting. For the rows (1, 2) and (3, 4),
  // pivot[0] = 1 swaps them, the multiplier 1/3 is stored below the diagonal, and the last element
  // becomes 2 - 1/3 · 4 = 2/3. The unit diagonal of L is implied, not stored.
  for (int k = 0; k < n; ++k) {
    double* rowK = A + static_cast<long>(k) * n;
    pivot[k] = k;
    double largest = std::fabs(rowK[k]);
    for (int j = k + 1; j < n; ++j) {
      const double candidate = std::fabs(A[static_cast<long>(j) * n + k]);
      // The strict comparison keeps the upper row on a tie, so equal candidates cause no exchange.
      if (candidate > largest) {
        largest = candidate;
        pivot[k] = j;
      }
    }
    // Whole rows are exchanged, including the multipliers already stored left of column k; the
    // solver depends on this when it applies the exchanges to B one step at a time.
    if (pivot[k] != k) std::swap_ranges(rowK, rowK + n, A + static_cast<long>(pivot[k]) * n);
    // The limit is absolute, so it depends on the scale of A: a matrix with all entries near 1e-11
    // counts as singular. On -1 the array and pivot are only partly processed.
    if (std::fabs(rowK[k]) < 1e-10) return -1;
    for (int i = k + 1; i < n; ++i) A[static_cast<long>(i) * n + k] /= rowK[k];
    for (int i = k + 1; i < n; ++i) {
      double* rowI = A + static_cast<long>(i) * n;
      for (int j = k + 1; j < n; ++j) rowI[j] -= rowI[k] * rowK[j];
    }
  }
  return 0;
}

int Doolittle_LU_with_Pivoting_Solve(const double* LU, double* B, const int* pivot, double* x,
                                     int n) {
  // Forward substitution with the unit lower factor. Step k can already use B[k], because later
  // exchanges touch only positions after k. With the factors of rows (1, 2), (3, 4) and B = (5,
  // 11), B becomes (11, 5) and x = (11, 4/3).
  for (int k = 0; k < n; ++k) {
    if (pivot[k] != k) std::swap(B[k], B[pivot[k]]);
    x[k] = B[k];
    const double* rowK = LU + static_cast<long>(k) * n;
    for (int i = 0; i < k; ++i) x[k] -= x[i] * rowK[i];
  }
  for (int k = n - 1; k >= 0; --k) {
    // Repeating the exchanges in reverse order undoes those of the first loop, so B has its
    // original order again on return 0. After -1 the exchanges of the steps before k are still in
    // place.
    if (pivot[k] != k) std::swap(B[k], B[pivot[k]]);
    const double* rowK = LU + static_cast<long>(k) * n;
    // Continues the example: x[1] = (4/3) / (2/3) = 2, then x[0] = (11 - 2 · 4) / 3 = 1. Going
    // downwards is essential, since x[k] needs the finished values after it.
    for (int i = k + 1; i < n; ++i) x[k] -= x[i] * rowK[i];
    if (std::fabs(rowK[k]) < 1e-10) return -1;
    x[k] /= rowK[k];
  }
  return 0;
}

// ---- Eigenvalues, singular values, spectral radius -------------------------------

Vector<Ref, std::complex<double>> eigval(const SqrMat& A) {
  const int n = A.size();
  auto a = scratch<double>(static_cast<long long>(n) * n);
  copyColumns(n, n, la::data(A), la::ld(A), a.get(), n);
  auto wr = scratch<double>(n), wi = scratch<double>(n);
  // dgeev destroys its matrix, hence the copy. Null eigenvector arrays are passed because only the
  // values are wanted, and they come back as separate real and imaginary parts.
  const int info = lapack::dgeev(n, a.get(), n, wr.get(), wi.get(), nullptr, n, nullptr, n);
  if (info != 0) fail("Exception in eigval: dgeev exited with info=", info);
  Vector<Ref, std::complex<double>> w(n, NONINIT);
  for (int i = 0; i < n; ++i) w(i) = std::complex<double>(wr[i], wi[i]);
  return w;
}

int eigvec(const SqrMat& A, SquareMatrix<Ref, std::complex<double>>& V,
           Vector<Ref, std::complex<double>>& w) {
  typedef std::complex<double> Z;
  const int n = A.size();
  auto a = scratch<double>(static_cast<long long>(n) * n);
  copyColumns(n, n, la::data(A), la::ld(A), a.get(), n);
  auto wr = scratch<double>(n), wi = scratch<double>(n);
  auto vr = scratch<double>(static_cast<long long>(n) * n);
  std::fill_n(vr.get(), static_cast<long long>(n) * n, 0.0);
  const int info = lapack::dgeev(n, a.get(), n, wr.get(), wi.get(), nullptr, n, vr.get(), n);
  // V and w get their size whatever info says, and info is returned rather than thrown, so the
  // caller must test it before using either.
  la::resizeZero(V, n);
  la::resizeZero(w, n);
  for (int i = 0; i < n; ++i) w(i) = Z(wr[i], wi[i]);
  auto VR = [&](int i, int j) { return vr[i + static_cast<long>(j) * n]; };
  for (int j = 0; j < n;) {
    const bool pair =
        j + 1 < n && w(j + 1).real() == w(j).real() && w(j + 1).imag() == -w(j).imag();
    if (!pair) {
      for (int i = 0; i < n; ++i) V(i, j) = Z(VR(i, j), 0.0);
      j += 1;
    } else {
      for (int i = 0; i < n; ++i) {
        V(i, j) = Z(VR(i, j), VR(i, j + 1));
        V(i, j + 1) = Z(VR(i, j), -VR(i, j + 1));
      }
      j += 2;
    }
  }
  return info;
}

Vec eigval(const SymMat& A) {
  const int n = A.size();
  auto a = scratch<double>(static_cast<long long>(n) * n);
  copyLower(n, la::data(A), la::ld(A), a.get(), n);
  Vec w(n, NONINIT);
  // The false argument leaves out the eigenvectors; the values are written directly into w, and
  // the triangle destroyed on the way is the scratch copy.
  const int info = lapack::dsyev(false, CblasLower, n, a.get(), n, la::data(w));
  if (info != 0) fail("Exception in eigval: dsyev exited with info=", info);
  return w;
}

Vec eigvalSel(const SymMat& A, int il, int iu, double abstol) {
  const int n = A.size();
  auto a = scratch<double>(static_cast<long long>(n) * n);
  copyLower(n, la::data(A), la::ld(A), a.get(), n);
  // Holds n values because the number found is not known beforehand; the result is then cut to
  // that count. The bounds il and iu are passed on unchanged.
  auto w = scratch<double>(n);
  int found = 0;
  const int info = lapack::dsyevx(CblasLower, n, a.get(), n, il, iu, abstol, &found, w.get());
  if (info != 0) fail("Exception in eigvalSel: dsyevx exited with info=", info);
  Vec r(found, NONINIT);
  if (found > 0) std::memcpy(la::data(r), w.get(), sizeof(double) * found);
  return r;
}

// Solves A·x = λ·B·x for symmetric A and B, with B positive definite. The eigenvectors become the
// columns of V and the eigenvalues go to w; a failure is reported through the returned info, not
// by an exception.
int eigvec(const SymMat& A, const SymMat& B, SqrMat& V, Vec& w) {
  const int n = A.size();
  la::resizeNoinit(V, n);
  la::resizeNoinit(w, n);
  auto b = scratch<double>(static_cast<long long>(n) * n);
  double* v = la::data(V);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) {
      // V's own array serves as the working copy of A, since dsygv overwrites its matrix with the
      // eigenvectors. Reading from the lower triangle and writing both halves gives a full
      // symmetric matrix.
      v[i + static_cast<long>(j) * n] = v[j + static_cast<long>(i) * n] = A(i, j);
      b[i + static_cast<long>(j) * n] = b[j + static_cast<long>(i) * n] = B(i, j);
    }
  const int info = lapack::dsygv(1, true, CblasLower, n, v, n, b.get(), n, la::data(w));
  for (int j = 0; j < n; ++j) {
    double* column = v + static_cast<long>(j) * n;
    // dsygv scales each vector x so that xᵀ·B·x = 1; this rescales it to Euclidean length 1, and
    // the B scaling no longer holds. The test below avoids dividing by the length of a zero
    // column.
    const double length = cblas_dnrm2(n, column, 1);
    if (length > 0) cblas_dscal(n, 1.0 / length, column, 1);
  }
  return info;
}

// A is handed over without a copy and its contents are lost. VT receives the transposed right
// singular vectors, and the returned info must be checked by the caller.
int svd(Mat& A, Mat& S, SqrMat& U, SqrMat& VT, int selector) {
  const int m = A.rows(), n = A.cols();
  la::resizeZero(U, m);
  la::resizeZero(S, m, n);
  la::resizeZero(VT, n);
  // The singular values land in the first min(m, n) elements of S's array, which always fit in
  // column 0, as that column has m elements.
  const int info = lapack::dgesvd(m, n, la::data(A), la::ld(A), la::data(S), la::data(U), la::ld(U),
                                  la::data(VT), la::ld(VT));
  // Spreads the values from column 0 onto the diagonal: for m = 3, n = 2 and values 5 and 2, S(1,
  // 0) = 2 moves to S(1, 1) and S(0, 0) = 5 is already in place. With another selector they stay
  // in column 0.
  if (selector == 1) {
    for (int i = 1; i < std::min(m, n); ++i) {
      S(i, i) = S(i, 0);
      S(i, 0) = 0;
    }
  }
  return info;
}

double rho(const SqrMat& A) {
  const Vector<Ref, std::complex<double>> w = eigval(A);
  double largest = 0;
  // std::abs of a complex number is its modulus, so an eigenvalue 3 + 4i counts as 5.
  for (int i = 0; i < w.size(); ++i) largest = std::max(largest, std::abs(w(i)));
  return largest;
}

double rho(const SymMat& A) {
  const Vec w = eigval(A);
  double largest = 0;
  // Eigenvalues can be negative, so the largest absolute value is needed: for -5 and 3 the result
  // is 5.
  for (int i = 0; i < w.size(); ++i) largest = std::max(largest, std::fabs(w(i)));
  return largest;
}

// ---- Norms -----------------------------------------------------------------------

double nrm1(const Vec& x) { return x.size() == 0 ? 0.0 : cblas_dasum(x.size(), la::data(x), 1); }

double nrm2(const Vec& x) { return x.size() == 0 ? 0.0 : cblas_dnrm2(x.size(), la::data(x), 1); }

double nrmInf(const Vec& x) {
  // Needed before the lookup below, which would otherwise index into an array without elements.
  if (x.size() == 0) return 0.0;
  // cblas_idamax counts from 0.
  return std::fabs(la::data(x)[cblas_idamax(x.size(), la::data(x), 1)]);
}

// Largest column sum of absolute values: for the rows (1, -2) and (3, 4) the sums are 4 and 6, so
// the result is 6.
double nrm1(const Mat& A) {
  if (A.rows() == 0 || A.cols() == 0) return 0.0;
  return lapack::dlange('1', A.rows(), A.cols(), la::data(A), la::ld(A));
}

// Largest row sum of absolute values: the rows (1, -2) and (3, 4) give 3 and 7, so the result is
// 7.
double nrmInf(const Mat& A) {
  if (A.rows() == 0 || A.cols() == 0) return 0.0;
  return lapack::dlange('I', A.rows(), A.cols(), la::data(A), la::ld(A));
}

// Square root of the sum of all squared elements: the rows (1, -2) and (3, 4) give the root of 30.
double nrmFro(const Mat& A) {
  if (A.rows() == 0 || A.cols() == 0) return 0.0;
  return lapack::dlange('F', A.rows(), A.cols(), la::data(A), la::ld(A));
}

double nrmInf(const SymMat& A) {
  if (A.size() == 0) return 0.0;
  // Reads the lower triangle and counts each element off the diagonal for its mirrored position
  // too, so the sums are those of the full matrix.
  return lapack::dlansy('I', CblasLower, A.size(), la::data(A), la::ld(A));
}

// The spectral norm is the root of the largest eigenvalue of AᵀA. A single column (3, 4) gives AᵀA
// = 25 and the norm 5.
double nrm2(const Mat& A) {
  const int m = A.rows(), n = A.cols();
  if (m == 0 || n == 0) return 0.0;
  SymMat AtA(n, NONINIT);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double sum = 0;
      for (int r = 0; r < m; ++r) sum += A(r, j) * A(r, i);
      // With j ≥ i this writes the lower triangle, the half that eigval copies when rho calls it.
      AtA(j, i) = sum;
    }
  return std::sqrt(rho(AtA));
}

}  // namespace talvix
