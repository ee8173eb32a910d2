// The fixed-size products of matrix_bench.cc timed over batches: every iteration computes
// kBatch products of distinct operands held in arrays and stores each result into an array,
// so that the loop overhead, the benchmark's own barriers and where the linker put the code
// matter little against a product of a few nanoseconds. Both libraries run through the same
// harness (batch(): one loop over the items, one memory barrier per batch); the counter
// "per_op" is the time of one product.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>
#include <vector>

#include "matrix/matrices.h"

using namespace talvix;

namespace {

constexpr int kBatch = 64;

double random11() {
  static std::mt19937 engine(4711);
  return std::uniform_real_distribution<double>(-1, 1)(engine);
}

// kBatch random matrices of our kind and the same values in Eigen's.
template <class T> std::vector<T> ours() {
  std::vector<T> v(kBatch);
  for (T& a : v)
    for (int i = 0; i < a.rows(); ++i)
      for (int j = 0; j < a.cols(); ++j) a(i, j) = random11();
  return v;
}
template <class E, class T> std::vector<E> eigen(const std::vector<T>& v) {
  std::vector<E> e(kBatch);
  for (int b = 0; b < kBatch; ++b) {
    e[b].resize(v[b].rows(), v[b].cols());
    for (int i = 0; i < v[b].rows(); ++i)
      for (int j = 0; j < v[b].cols(); ++j) e[b](i, j) = v[b](i, j);
  }
  return e;
}

// Runs item(b) for b = 0 .. kBatch - 1 in every iteration. The operands and results live on
// the heap, out of the compiler's sight after the first barrier, so every batch reads and
// writes them anew. The empty volatile statement after each item keeps the compiler from
// vectorising across items (it did so for some forms and not for others), without
// touching memory or registers.
template <class F> void batch(benchmark::State& state, F&& item) {
  benchmark::ClobberMemory();
  for (auto _ : state) {
    for (int b = 0; b < kBatch; ++b) {
      item(b);
      asm volatile("");
    }
    benchmark::ClobberMemory();
  }
  state.counters["per_op"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

typedef Eigen::Matrix3d EMat3;
typedef Eigen::Vector3d EVec3;

void BatchSqrMat3TimesVec3(benchmark::State& state) {
  const auto A = ours<SqrMat3>();
  const auto x = ours<Vec3>();
  std::vector<Vec3> y(kBatch);
  batch(state, [&](int b) { y[b] = A[b] * x[b]; });
}
void BatchSqrMat3TimesVec3_Eigen(benchmark::State& state) {
  const auto A = eigen<EMat3>(ours<SqrMat3>());
  const auto x = eigen<EVec3>(ours<Vec3>());
  std::vector<EVec3> y(kBatch);
  batch(state, [&](int b) { y[b].noalias() = A[b] * x[b]; });
}

void BatchSqrMat3TimesSqrMat3(benchmark::State& state) {
  const auto A = ours<SqrMat3>(), B = ours<SqrMat3>();
  std::vector<SqrMat3> C(kBatch);
  batch(state, [&](int b) { C[b] = A[b] * B[b]; });
}
void BatchSqrMat3TimesSqrMat3_Eigen(benchmark::State& state) {
  const auto A = eigen<EMat3>(ours<SqrMat3>()), B = eigen<EMat3>(ours<SqrMat3>());
  std::vector<EMat3> C(kBatch);
  batch(state, [&](int b) { C[b].noalias() = A[b] * B[b]; });
}

// Eigen keeps the symmetric matrix as a full 3 x 3 one.
void BatchSymMat3TimesVec3(benchmark::State& state) {
  const auto S = ours<SymMat3>();
  const auto x = ours<Vec3>();
  std::vector<Vec3> y(kBatch);
  batch(state, [&](int b) { y[b] = S[b] * x[b]; });
}
void BatchSymMat3TimesVec3_Eigen(benchmark::State& state) {
  const auto S = eigen<EMat3>(ours<SymMat3>());
  const auto x = eigen<EVec3>(ours<Vec3>());
  std::vector<EVec3> y(kBatch);
  batch(state, [&](int b) { y[b].noalias() = S[b] * x[b]; });
}

void BatchTransposeTimesVec3(benchmark::State& state) {
  const auto A = ours<SqrMat3>();
  const auto x = ours<Vec3>();
  std::vector<Vec3> y(kBatch);
  batch(state, [&](int b) { y[b] = A[b].T() * x[b]; });
}
void BatchTransposeTimesVec3_Eigen(benchmark::State& state) {
  const auto A = eigen<EMat3>(ours<SqrMat3>());
  const auto x = eigen<EVec3>(ours<Vec3>());
  std::vector<EVec3> y(kBatch);
  batch(state, [&](int b) { y[b].noalias() = A[b].transpose() * x[b]; });
}

void BatchCrossProduct(benchmark::State& state) {
  const auto x = ours<Vec3>(), z = ours<Vec3>();
  std::vector<Vec3> y(kBatch);
  batch(state, [&](int b) { y[b] = crossProduct(x[b], z[b]); });
}
void BatchCrossProduct_Eigen(benchmark::State& state) {
  const auto x = eigen<EVec3>(ours<Vec3>()), z = eigen<EVec3>(ours<Vec3>());
  std::vector<EVec3> y(kBatch);
  batch(state, [&](int b) { y[b] = x[b].cross(z[b]); });
}

// The inertia tensor in world axes, A S A^T, as products and as JTMJ.
void BatchRotateInertia(benchmark::State& state) {
  const auto A = ours<SqrMat3>();
  const auto S = ours<SymMat3>();
  std::vector<SymMat3> W(kBatch);
  batch(state, [&](int b) { W[b] = SymMat3(A[b] * S[b] * A[b].T()); });
}
void BatchRotateInertiaJTMJ(benchmark::State& state) {
  const auto A = ours<SqrMat3>();
  const auto S = ours<SymMat3>();
  std::vector<SymMat3> W(kBatch);
  batch(state, [&](int b) { W[b] = JTMJ(S[b], A[b].T()); });
}
void BatchRotateInertia_Eigen(benchmark::State& state) {
  const auto A = eigen<EMat3>(ours<SqrMat3>());
  const auto S = eigen<EMat3>(ours<SymMat3>());
  std::vector<EMat3> W(kBatch);
  batch(state, [&](int b) { W[b].noalias() = A[b] * S[b] * A[b].transpose(); });
}

// J^T M J of a symmetric 3 x 3 M and a 3 x N J: ours fixed-size and into a SymMatV the
// caller owns; Eigen's fixed-size product (the whole N x N square).
template <int N> using Mat3xN = Matrix<General, Fixed<3>, Fixed<N>, double>;
template <int N> void BatchJTMJ_Fixed(benchmark::State& state) {
  const auto M = ours<SymMat3>();
  const auto J = ours<Mat3xN<N>>();
  std::vector<Matrix<Symmetric, Fixed<N>, Fixed<N>, double>> S(kBatch);
  batch(state, [&](int b) { S[b] = JTMJ(M[b], J[b]); });
}
template <int N> void BatchJTMJ_IntoSymMatV(benchmark::State& state) {
  const auto M = ours<SymMat3>();
  const auto J = ours<Mat3xN<N>>();
  std::vector<Mat3xV> JV(kBatch, Mat3xV(N));
  for (int b = 0; b < kBatch; ++b) JV[b] = J[b];
  std::vector<SymMatV> S(kBatch, SymMatV(N));
  batch(state, [&](int b) { JTMJ(M[b], JV[b], S[b]); });
}
template <int N> void BatchJTMJ_Eigen(benchmark::State& state) {
  const auto M = eigen<EMat3>(ours<SymMat3>());
  const auto J = eigen<Eigen::Matrix<double, 3, N>>(ours<Mat3xN<N>>());
  std::vector<Eigen::Matrix<double, N, N>> S(kBatch);
  batch(state, [&](int b) { S[b].noalias() = J[b].transpose() * (M[b] * J[b]); });
}

// A rotation times a body's 3 x n Jacobian into a result the caller owns.
void BatchSqrMat3TimesMat3xV(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto A = ours<SqrMat3>();
  std::vector<Mat3xV> J(kBatch, Mat3xV(n)), C(kBatch, Mat3xV(n));
  for (Mat3xV& j : J)
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < n; ++c) j(i, c) = random11();
  batch(state, [&](int b) { mult(A[b], J[b], C[b]); });
}
void BatchSqrMat3TimesMat3xV_Eigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  typedef Eigen::Matrix<double, 3, Eigen::Dynamic> EMat3xV;
  const auto A = eigen<EMat3>(ours<SqrMat3>());
  std::vector<EMat3xV> J(kBatch), C(kBatch, EMat3xV(3, n));
  for (EMat3xV& j : J) j = EMat3xV::Random(3, n);
  batch(state, [&](int b) { C[b].noalias() = A[b] * J[b]; });
}

} // namespace

BENCHMARK(BatchSqrMat3TimesVec3);
BENCHMARK(BatchSqrMat3TimesVec3_Eigen);
BENCHMARK(BatchSqrMat3TimesSqrMat3);
BENCHMARK(BatchSqrMat3TimesSqrMat3_Eigen);
BENCHMARK(BatchSymMat3TimesVec3);
BENCHMARK(BatchSymMat3TimesVec3_Eigen);
BENCHMARK(BatchTransposeTimesVec3);
BENCHMARK(BatchTransposeTimesVec3_Eigen);
BENCHMARK(BatchCrossProduct);
BENCHMARK(BatchCrossProduct_Eigen);
BENCHMARK(BatchRotateInertia);
BENCHMARK(BatchRotateInertiaJTMJ);
BENCHMARK(BatchRotateInertia_Eigen);
BENCHMARK_TEMPLATE(BatchJTMJ_Fixed, 6);
BENCHMARK_TEMPLATE(BatchJTMJ_IntoSymMatV, 6);
BENCHMARK_TEMPLATE(BatchJTMJ_Eigen, 6);
BENCHMARK_TEMPLATE(BatchJTMJ_Fixed, 12);
BENCHMARK_TEMPLATE(BatchJTMJ_IntoSymMatV, 12);
BENCHMARK_TEMPLATE(BatchJTMJ_Eigen, 12);
BENCHMARK(BatchSqrMat3TimesMat3xV)->Arg(6)->Arg(12);
BENCHMARK(BatchSqrMat3TimesMat3xV_Eigen)->Arg(6)->Arg(12);
