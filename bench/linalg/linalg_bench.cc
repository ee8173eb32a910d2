// slvLU, slvLL and facLL of the matrix library against calling LAPACK directly on the
// same data and against Eigen's dynamic-size solvers. The direct calls copy their inputs
// into preallocated arrays first, as LAPACK overwrites them; the library functions return
// new objects (up to the small-order threshold their copies live on the stack), Eigen's
// decompositions allocate theirs. The in-place forms work on preallocated copies as the
// direct calls do.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cstring>
#include <random>
#include <vector>

#include "matrix/linear_algebra.h"
#include "matrix/linear_algebra_lapack.h"

namespace {

using talvix::SqrMat;
using talvix::SymMat;
using talvix::Vec;

// A well-conditioned n × n matrix: random entries in [-1, 1] plus n on the diagonal, so
// it is symmetric positive definite when symmetrised.
SqrMat testMatrix(int n) {
  // Seeding with the order makes the matrix depend on n alone, so the library, LAPACK and Eigen
  // rows of one size all factorise the same entries.
  std::mt19937 gen(12345u + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  SqrMat A(n, talvix::NONINIT);
  // One draw serves A(i, j) and its mirror, so the result is already symmetric and every entry
  // left unset by NONINIT gets written. A diagonal entry is at least n - 1, which the other n - 1
  // entries of its row cannot exceed in total magnitude: for n = 3 the diagonal lies between 2 and
  // 4 and the other two add up to at most 2.
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) A(i, j) = A(j, i) = u(gen) + (i == j ? n : 0);
  return A;
}

// Reads only the lower triangle of A, which loses nothing because testMatrix mirrors its entries.
SymMat symmetric(const SqrMat& A) {
  SymMat S(A.size(), talvix::NONINIT);
  for (int j = 0; j < A.size(); ++j)
    for (int i = j; i < A.size(); ++i) S(i, j) = A(i, j);
  return S;
}

Vec testVector(int n) {
  Vec b(n, talvix::NONINIT);
  // The entries cycle through 1 to 7: i = 6 gives 7 and i = 7 gives 1 again.
  for (int i = 0; i < n; ++i) b(i) = 1.0 + i % 7;
  return b;
}

void slvLU_talvix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SqrMat A = testMatrix(n);
  const Vec b = testVector(n);
  for (auto _ : state) {
    Vec x = talvix::slvLU(A, b);
    benchmark::DoNotOptimize(x());
  }
}

void slvLU_lapack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SqrMat A = testMatrix(n);
  const Vec b = testVector(n);
  // Sized once outside the timed loop, so an iteration pays for the two copies and the solve but
  // for no allocation.
  std::vector<double> a(static_cast<std::size_t>(n) * n), x(n);
  std::vector<int> ipiv(n);
  const int one = 1;
  int info = 0;
  for (auto _ : state) {
    // Each pass has to restore both arrays, since dgesv_ leaves the LU factors in a and the
    // solution in x; without the copies the second pass would factorise the factors of the first.
    // The block is taken as n * n contiguous doubles, matching the leading dimension n passed
    // below.
    std::memcpy(a.data(), A(), sizeof(double) * a.size());
    std::memcpy(x.data(), b(), sizeof(double) * x.size());
    dgesv_(&n, &one, a.data(), &n, ipiv.data(), x.data(), &n, &info);
    benchmark::DoNotOptimize(x.data());
  }
}

void slvLL_talvix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SymMat A = symmetric(testMatrix(n));
  const Vec b = testVector(n);
  for (auto _ : state) {
    Vec x = talvix::slvLL(A, b);
    benchmark::DoNotOptimize(x());
  }
}

void slvLL_lapack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SymMat A = symmetric(testMatrix(n));
  const Vec b = testVector(n);
  std::vector<double> a(static_cast<std::size_t>(n) * n), x(n);
  const int one = 1;
  const char lower = 'L';
  int info = 0;
  for (auto _ : state) {
    std::memcpy(a.data(), A(), sizeof(double) * a.size());
    std::memcpy(x.data(), b(), sizeof(double) * x.size());
    // The trailing 1 is the hidden length of the Fortran character argument. With 'L' only the
    // lower triangle is read, the one that symmetric() assigns.
    dposv_(&lower, &n, &one, a.data(), &n, x.data(), &n, &info, 1);
    benchmark::DoNotOptimize(x.data());
  }
}

void facLL_talvix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SymMat A = symmetric(testMatrix(n));
  for (auto _ : state) {
    SymMat L = talvix::facLL(A);
    benchmark::DoNotOptimize(L());
  }
}

void facLL_lapack(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SymMat A = symmetric(testMatrix(n));
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  const char lower = 'L';
  int info = 0;
  for (auto _ : state) {
    // Only the matrix needs restoring here, as a factorisation has no right-hand side.
    std::memcpy(a.data(), A(), sizeof(double) * a.size());
    dpotrf_(&lower, &n, a.data(), &n, &info, 1);
    benchmark::DoNotOptimize(a.data());
  }
}

// Copies entry by entry through the index operators, so it does not depend on how either library
// lays out its storage.
Eigen::MatrixXd eigenOf(const SqrMat& A) {
  Eigen::MatrixXd E(A.size(), A.size());
  for (int j = 0; j < A.size(); ++j)
    for (int i = 0; i < A.size(); ++i) E(i, j) = A(i, j);
  return E;
}
Eigen::VectorXd eigenOf(const Vec& b) {
  Eigen::VectorXd e(b.size());
  for (int i = 0; i < b.size(); ++i) e(i) = b(i);
  return e;
}

void slvLU_eigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Converted before the loop, so the change of matrix type is not part of the measured time.
  const Eigen::MatrixXd A = eigenOf(testMatrix(n));
  const Eigen::VectorXd b = eigenOf(testVector(n));
  for (auto _ : state) {
    // The decomposition is rebuilt from the const A in every pass, with row pivoting as in dgesv_.
    Eigen::VectorXd x = A.partialPivLu().solve(b);
    benchmark::DoNotOptimize(x.data());
  }
}

void slvLL_eigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Eigen::MatrixXd A = eigenOf(testMatrix(n));
  const Eigen::VectorXd b = eigenOf(testVector(n));
  for (auto _ : state) {
    Eigen::VectorXd x = A.llt().solve(b);
    benchmark::DoNotOptimize(x.data());
  }
}

void facLL_eigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Eigen::MatrixXd A = eigenOf(testMatrix(n));
  for (auto _ : state) {
    // The constructor does the factorisation; matrixLLT() only exposes the stored result, so
    // reading its pointer adds no copy.
    Eigen::LLT<Eigen::MatrixXd> llt(A);
    benchmark::DoNotOptimize(llt.matrixLLT().data());
  }
}

void slvLU_inPlace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SqrMat A = testMatrix(n);
  const Vec b = testVector(n);
  SqrMat a(n);
  Vec x(n);
  // The pivot storage is supplied by the caller and reused across passes, like the vector given to
  // dgesv_.
  talvix::VecInt ipiv(n);
  for (auto _ : state) {
    std::memcpy(a(), A(), sizeof(double) * n * n);
    std::memcpy(x(), b(), sizeof(double) * n);
    talvix::slvLUInPlace(a, x, ipiv);
    benchmark::DoNotOptimize(x());
  }
}

void slvLL_inPlace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SymMat A = symmetric(testMatrix(n));
  const Vec b = testVector(n);
  SymMat a(n);
  Vec x(n);
  for (auto _ : state) {
    // Copies the full n * n square although A is symmetric, so this relies on SymMat storing both
    // triangles.
    std::memcpy(a(), A(), sizeof(double) * n * n);
    std::memcpy(x(), b(), sizeof(double) * n);
    talvix::slvLLInPlace(a, x);
    benchmark::DoNotOptimize(x());
  }
}

void facLL_inPlace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SymMat A = symmetric(testMatrix(n));
  SymMat L(n);
  for (auto _ : state) {
    // A is const and the factor goes into L, so each pass starts from the same input without a
    // memcpy in this loop.
    talvix::facLL(A, L);
    benchmark::DoNotOptimize(L());
  }
}

// Starts with Arg and not with an arrow, because each use below writes the arrow before the macro
// name. Sharing one list keeps the rows comparable order by order; a size added here applies to
// all the registrations below.
#define LINALG_SIZES Arg(3)->Arg(6)->Arg(12)->Arg(16)->Arg(20)->Arg(24)->Arg(30)->Arg(40)->Arg(100)->Arg(300)
BENCHMARK(slvLU_talvix)->LINALG_SIZES;
BENCHMARK(slvLU_lapack)->LINALG_SIZES;
BENCHMARK(slvLL_talvix)->LINALG_SIZES;
BENCHMARK(slvLL_lapack)->LINALG_SIZES;
BENCHMARK(facLL_talvix)->LINALG_SIZES;
BENCHMARK(facLL_lapack)->LINALG_SIZES;
BENCHMARK(slvLU_eigen)->LINALG_SIZES;
BENCHMARK(slvLL_eigen)->LINALG_SIZES;
BENCHMARK(facLL_eigen)->LINALG_SIZES;
BENCHMARK(slvLU_inPlace)->LINALG_SIZES;
BENCHMARK(slvLL_inPlace)->LINALG_SIZES;
BENCHMARK(facLL_inPlace)->LINALG_SIZES;

}  // namespace
