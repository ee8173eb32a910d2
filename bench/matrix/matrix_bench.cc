// Fixed-size kernel arithmetic of the matrix templates against hand-written loops over
// plain arrays, in the same binary and with the same operands.

#include <benchmark/benchmark.h>

#include <random>

#include "matrix/matrices.h"

using namespace talvix;

namespace {

double random01() {
  static std::mt19937 engine(12345);
  return std::uniform_real_distribution<double>(-1, 1)(engine);
}
template <class T> T randomFixed() {
  T a;
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) a(i, j) = random01();
  return a;
}

void SqrMat3TimesVec3(benchmark::State& state) {
  SqrMat3 A = randomFixed<SqrMat3>();
  Vec3 x = randomFixed<Vec3>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(x);
    Vec3 y = A * x;
    benchmark::DoNotOptimize(y);
  }
}
void SqrMat3TimesVec3Loop(benchmark::State& state) {
  double A[9], x[3];
  for (double& a : A) a = random01();
  for (double& a : x) a = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(x);
    double y[3];
    for (int i = 0; i < 3; ++i) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += A[3 * i + k] * x[k];
      y[i] = s;
    }
    benchmark::DoNotOptimize(y);
  }
}

void SqrMat3TimesSqrMat3(benchmark::State& state) {
  SqrMat3 A = randomFixed<SqrMat3>(), B = randomFixed<SqrMat3>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    SqrMat3 C = A * B;
    benchmark::DoNotOptimize(C);
  }
}
void SqrMat3TimesSqrMat3Loop(benchmark::State& state) {
  double A[9], B[9];
  for (double& a : A) a = random01();
  for (double& a : B) a = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    double C[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += A[3 * i + k] * B[3 * k + j];
        C[3 * i + j] = s;
      }
    benchmark::DoNotOptimize(C);
  }
}

void CrossProduct(benchmark::State& state) {
  Vec3 a = randomFixed<Vec3>(), b = randomFixed<Vec3>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    Vec3 c = crossProduct(a, b);
    benchmark::DoNotOptimize(c);
  }
}
void CrossProductLoop(benchmark::State& state) {
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) a[i] = random01(), b[i] = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    benchmark::DoNotOptimize(c);
  }
}

void Tilde(benchmark::State& state) {
  Vec3 a = randomFixed<Vec3>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    SqrMat3 t = tilde(a);
    benchmark::DoNotOptimize(t);
  }
}
void TildeLoop(benchmark::State& state) {
  double a[3];
  for (double& x : a) x = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    double t[9];
    t[0] = 0, t[1] = -a[2], t[2] = a[1];
    t[3] = a[2], t[4] = 0, t[5] = -a[0];
    t[6] = -a[1], t[7] = a[0], t[8] = 0;
    benchmark::DoNotOptimize(t);
  }
}
// The same with an aggregate initialiser, which the compiler turns into paired stores.
void TildeAggregate(benchmark::State& state) {
  double a[3];
  for (double& x : a) x = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    double t[9] = {0, -a[2], a[1], a[2], 0, -a[0], -a[1], a[0], 0};
    benchmark::DoNotOptimize(t);
  }
}

void JTMJ3xN(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SymMat3 M = randomFixed<SymMat3>();
  Mat3xV J(n);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < n; ++j) J(i, j) = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(M);
    benchmark::DoNotOptimize(J.ele);
    SymMatV S = JTMJ(M, J);
    benchmark::DoNotOptimize(S.ele);
  }
}
// The same algorithm by hand: result and 3 x n temporary on the heap, lower triangle only.
void JTMJ3xNLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double M[9], *J = new double[3 * n];
  for (double& a : M) a = random01();
  for (int k = 0; k < 3 * n; ++k) J[k] = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(M);
    benchmark::DoNotOptimize(J);
    double* S = new double[n * n];
    double* T = new double[3 * n];
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < n; ++c) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += (k < i ? M[3 * i + k] : M[3 * k + i]) * J[k * n + c];
        T[i * n + c] = s;
      }
    for (int c = 0; c < n; ++c)
      for (int r = c; r < n; ++r) {
        double s = 0;
        for (int l = 0; l < 3; ++l) s += J[l * n + c] * T[l * n + r];
        S[r * n + c] = s;
      }
    delete[] T;
    benchmark::DoNotOptimize(S);
    delete[] S;
  }
  delete[] J;
}

} // namespace

BENCHMARK(SqrMat3TimesVec3);
BENCHMARK(SqrMat3TimesVec3Loop);
BENCHMARK(SqrMat3TimesSqrMat3);
BENCHMARK(SqrMat3TimesSqrMat3Loop);
BENCHMARK(CrossProduct);
BENCHMARK(CrossProductLoop);
BENCHMARK(Tilde);
BENCHMARK(TildeLoop);
BENCHMARK(TildeAggregate);
BENCHMARK(JTMJ3xN)->Arg(6)->Arg(9)->Arg(12);
BENCHMARK(JTMJ3xNLoop)->Arg(6)->Arg(9)->Arg(12);
