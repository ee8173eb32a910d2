// Fixed-size kernel arithmetic of the matrix templates against hand-written loops over
// plain arrays and against Eigen's fixed-size forms, in the same binary and with the same
// operands: 3 x 3 products, the cross product, tilde, the inertia forms of a rigid body
// (S w, A S A^T, A^T w), J^T M J of a body's 3 x n Jacobian (allocating: JTMJ3xN, into a
// given SymMatV, fixed-size) and a 3 x 3 matrix times a 3 x n matrix into a given result. Built twice: with the project's flags (bench_matrix) and with
// -march=native (bench_matrix_native).

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>

#include "matrix/matrices.h"

using namespace talvix;

namespace {

// The engine is static with a fixed seed, so the callers share one sequence: the operands a
// benchmark gets depend on how many draws came before it, and a run with the same calls repeats
// them.
double random01() {
  static std::mt19937 engine(12345);
  return std::uniform_real_distribution<double>(-1, 1)(engine);
}
// Draws one value for each (i, j), row by row, and needs no more of T than a default constructor,
// rows(), cols() and a writable operator(). A symmetric type is treated alike: SymMat3 takes nine
// draws, with both (i, j) and (j, i) assigned.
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
    // Makes the compiler assume that A may have changed since the last pass. Without this it could
    // compute the product once, before the loop, and time an empty body.
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(x);
    Vec3 y = A * x;
    // Counts as a use of y, which nothing else reads; otherwise the product would be dead code.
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
      // A is stored by rows: for i = 1 the sum is A[3] * x[0] + A[4] * x[1] + A[5] * x[2]. Summing
      // in the local s leaves one store per row.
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
        // Row i of A times column j of B, both stored by rows. For i = 1, j = 2 this gives C[5] =
        // A[3] * B[2] + A[4] * B[5] + A[5] * B[8].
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
    // Component i uses the other two indices in cyclic order. With a = (1, 0, 0) and b = (0, 1, 0)
    // only a[0] * b[1] is nonzero, so c = (0, 0, 1).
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
    // The skew-symmetric matrix with t * x = a x x, stored by rows. For a = (1, 2, 3) the rows are
    // (0, -3, 2), (3, 0, -1) and (-2, 1, 0).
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
    // Passes the pointer, not the elements. The compiler must then assume that the memory behind
    // it may have been changed, so the elements are read again in each pass.
    benchmark::DoNotOptimize(J.ele);
    // The result is a new SymMatV in each pass, so its construction and destruction are part of
    // the measured time.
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
    // Both buffers are allocated and freed inside the timed loop on purpose: the counterpart
    // JTMJ(M, J) also returns a new result per pass. Moving them out would compare different work.
    double* S = new double[n * n];
    double* T = new double[3 * n];
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < n; ++c) {
        double s = 0;
        // T = M * J, with M read from its lower triangle: for k < i the entry is M[3 * i + k],
        // otherwise its mirror M[3 * k + i]. For i = 0, k = 2 that is M[6], not M[2]. The random
        // values above the diagonal are therefore ignored, and M acts as a symmetric matrix.
        for (int k = 0; k < 3; ++k) s += (k < i ? M[3 * i + k] : M[3 * k + i]) * J[k * n + c];
        T[i * n + c] = s;
      }
    // Fills S(r, c) for r >= c, which is enough because J^T M J is symmetric when M is. For n = 6
    // that is 21 of the 36 entries; those above the diagonal stay uninitialised and must not be
    // read.
    for (int c = 0; c < n; ++c)
      for (int r = c; r < n; ++r) {
        double s = 0;
        for (int l = 0; l < 3; ++l) s += J[l * n + c] * T[l * n + r];
        S[r * n + c] = s;
      }
    delete[] T;
    // Has to come before the delete: S is not read anywhere else, so the loops filling it could
    // otherwise be removed.
    benchmark::DoNotOptimize(S);
    delete[] S;
  }
  delete[] J;
}

// A symmetric 3 x 3 M (both forms) and a 3 x N J with the same values in both libraries.
template <int N> struct JTMJOperands {
  SymMat3 M = randomFixed<SymMat3>();
  Matrix<General, Fixed<3>, Fixed<N>, double> J = randomFixed<Matrix<General, Fixed<3>, Fixed<N>, double>>();
  Mat3xV JV{N};
  Eigen::Matrix3d eM;
  Eigen::Matrix<double, 3, N> eJ;
  // Runs after the member initialisers, so M and J already hold their random values here. Copying
  // element by element through operator() makes the result independent of the storage order of
  // either library.
  JTMJOperands() {
    for (int i = 0; i < 3; ++i) {
      // Reads M above the diagonal as well, because Eigen gets a full matrix and does not know
      // that it is symmetric.
      for (int k = 0; k < 3; ++k) eM(i, k) = M(i, k);
      for (int c = 0; c < N; ++c) eJ(i, c) = JV(i, c) = J(i, c);
    }
  }
};

template <int N> void JTMJ_Fixed(benchmark::State& state) {
  JTMJOperands<N> o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.M);
    benchmark::DoNotOptimize(o.J);
    const auto S = JTMJ(o.M, o.J);
    benchmark::DoNotOptimize(S);
  }
}
template <int N> void JTMJ_IntoSymMatV(benchmark::State& state) {
  JTMJOperands<N> o;
  // Sized once, before the timing, so that the loop measures the kernel without the construction
  // of its result. N must equal the number of columns of JV.
  SymMatV S(N);
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.M);
    benchmark::DoNotOptimize(o.JV.ele);
    JTMJ(o.M, o.JV, S);
    benchmark::DoNotOptimize(S.ele);
    // S.ele hands over just the pointer; the clobber makes the writes to the elements behind it
    // count as observed.
    benchmark::ClobberMemory();
  }
}
template <int N> void JTMJ_Eigen(benchmark::State& state) {
  JTMJOperands<N> o;
  Eigen::Matrix<double, N, N> S;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.eM);
    benchmark::DoNotOptimize(o.eJ);
    // The parentheses form the 3 x N product M J first, as in the hand-written loop. Eigen then
    // fills the whole N x N result, both triangles: 36 entries for N = 6 where the lower triangle
    // has 21. noalias() drops the temporary for the outer product and is allowed because S does
    // not occur on the right.
    S.noalias() = o.eJ.transpose() * (o.eM * o.eJ);
    benchmark::DoNotOptimize(S);
  }
}

void SqrMat3TimesSqrMat3_Eigen(benchmark::State& state) {
  // Random() fills with values from [-1, 1], the range of random01, and leaves the shared engine
  // untouched.
  Eigen::Matrix3d A = Eigen::Matrix3d::Random(), B = Eigen::Matrix3d::Random();
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    // The type must be spelled out: with auto, C would be an unevaluated Eigen expression and the
    // multiplication would not take place in the loop.
    Eigen::Matrix3d C = A * B;
    benchmark::DoNotOptimize(C);
  }
}

void SqrMat3TimesVec3_Eigen(benchmark::State& state) {
  Eigen::Matrix3d A = Eigen::Matrix3d::Random();
  Eigen::Vector3d x = Eigen::Vector3d::Random();
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(x);
    Eigen::Vector3d y = A * x;
    benchmark::DoNotOptimize(y);
  }
}

void CrossProduct_Eigen(benchmark::State& state) {
  Eigen::Vector3d a = Eigen::Vector3d::Random(), b = Eigen::Vector3d::Random();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    Eigen::Vector3d c = a.cross(b);
    benchmark::DoNotOptimize(c);
  }
}

void Tilde_Eigen(benchmark::State& state) {
  Eigen::Vector3d a = Eigen::Vector3d::Random();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    Eigen::Matrix3d t;
    // The comma initialiser takes the values row by row, although Matrix3d is stored by columns,
    // so -a(2) lands in t(0, 1).
    t << 0, -a(2), a(1), a(2), 0, -a(0), -a(1), a(0), 0;
    benchmark::DoNotOptimize(t);
  }
}

// The inertia forms of a rigid body: its tensor times the angular velocity, the tensor in
// world axes A S A^T (as products and as JTMJ), and a rotation's transpose times a vector.
// Eigen keeps the symmetric tensor as a full 3 x 3 matrix.
struct InertiaOperands {
  SymMat3 S = randomFixed<SymMat3>();
  // Nine independent random values, so A is not orthogonal. The forms timed with it do not need
  // that: A S A^T is symmetric for every A if S is.
  SqrMat3 A = randomFixed<SqrMat3>();
  Vec3 w = randomFixed<Vec3>();
  Eigen::Matrix3d eS, eA;
  Eigen::Vector3d ew;
  InertiaOperands() {
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) eS(i, k) = S(i, k), eA(i, k) = A(i, k);
      ew(i) = w(i);
    }
  }
};

void SymMat3TimesVec3(benchmark::State& state) {
  InertiaOperands o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.S);
    benchmark::DoNotOptimize(o.w);
    Vec3 y = o.S * o.w;
    benchmark::DoNotOptimize(y);
  }
}
void SymMat3TimesVec3_Eigen(benchmark::State& state) {
  InertiaOperands o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.eS);
    benchmark::DoNotOptimize(o.ew);
    Eigen::Vector3d y = o.eS * o.ew;
    benchmark::DoNotOptimize(y);
  }
}
void RotateInertia(benchmark::State& state) {
  InertiaOperands o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.S);
    benchmark::DoNotOptimize(o.A);
    // Evaluated from left to right as two full 3 x 3 products; the conversion to SymMat3 comes
    // last.
    SymMat3 W(o.A * o.S * o.A.T());
    benchmark::DoNotOptimize(W);
  }
}
void RotateInertiaJTMJ(benchmark::State& state) {
  InertiaOperands o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.S);
    benchmark::DoNotOptimize(o.A);
    // With J = A^T the form J^T S J becomes A S A^T, the same tensor as in RotateInertia, but
    // reached by the kernel that knows the result is symmetric.
    SymMat3 W = JTMJ(o.S, o.A.T());
    benchmark::DoNotOptimize(W);
  }
}
void RotateInertia_Eigen(benchmark::State& state) {
  InertiaOperands o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.eS);
    benchmark::DoNotOptimize(o.eA);
    Eigen::Matrix3d W;
    // The inner product A S still goes through a temporary; noalias() saves the one for the outer
    // product. W is a full matrix, so both triangles are computed.
    W.noalias() = o.eA * o.eS * o.eA.transpose();
    benchmark::DoNotOptimize(W);
  }
}
void TransposeTimesVec3(benchmark::State& state) {
  InertiaOperands o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.A);
    benchmark::DoNotOptimize(o.w);
    Vec3 y = o.A.T() * o.w;
    benchmark::DoNotOptimize(y);
  }
}
void TransposeTimesVec3_Eigen(benchmark::State& state) {
  InertiaOperands o;
  for (auto _ : state) {
    benchmark::DoNotOptimize(o.eA);
    benchmark::DoNotOptimize(o.ew);
    // transpose() is a view in Eigen: no transposed matrix is stored, the product reads eA with
    // its indices exchanged.
    Eigen::Vector3d y = o.eA.transpose() * o.ew;
    benchmark::DoNotOptimize(y);
  }
}

// A rotation or inertia times a body's 3 x n Jacobian, into a result the caller owns.
void SqrMat3TimesMat3xV(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SqrMat3 A = randomFixed<SqrMat3>();
  // C gets its n columns here, outside the timing, and is overwritten in each pass.
  Mat3xV J(n), C(n);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < n; ++j) J(i, j) = random01();
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(J.ele);
    mult(A, J, C);
    benchmark::DoNotOptimize(C.ele);
    benchmark::ClobberMemory();
  }
}
void SqrMat3TimesMat3xV_Eigen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Eigen::Matrix3d A = Eigen::Matrix3d::Random();
  Eigen::Matrix<double, 3, Eigen::Dynamic> J = Eigen::Matrix<double, 3, Eigen::Dynamic>::Random(3, n), C(3, n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(J.data());
    // With a dynamic number of columns the temporary of a plain assignment would live on the heap,
    // so without noalias() each pass would also time an allocation.
    C.noalias() = A * J;
    benchmark::DoNotOptimize(C.data());
    benchmark::ClobberMemory();
  }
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
// Here n is a run-time argument, read through state.range(0).
BENCHMARK(JTMJ3xN)->Arg(6)->Arg(9)->Arg(12);
BENCHMARK(JTMJ3xNLoop)->Arg(6)->Arg(9)->Arg(12);
BENCHMARK(SqrMat3TimesSqrMat3_Eigen);
BENCHMARK(SqrMat3TimesVec3_Eigen);
BENCHMARK(CrossProduct_Eigen);
// N is a template argument, so each size is a separate instantiation whose loop bounds are known
// at compile time. A new size needs its own line here for each of the three variants.
BENCHMARK_TEMPLATE(JTMJ_Fixed, 6);
BENCHMARK_TEMPLATE(JTMJ_IntoSymMatV, 6);
BENCHMARK_TEMPLATE(JTMJ_Eigen, 6);
BENCHMARK_TEMPLATE(JTMJ_Fixed, 12);
BENCHMARK_TEMPLATE(JTMJ_IntoSymMatV, 12);
BENCHMARK_TEMPLATE(JTMJ_Eigen, 12);
BENCHMARK(Tilde_Eigen);
BENCHMARK(SymMat3TimesVec3);
BENCHMARK(SymMat3TimesVec3_Eigen);
BENCHMARK(RotateInertia);
BENCHMARK(RotateInertiaJTMJ);
BENCHMARK(RotateInertia_Eigen);
BENCHMARK(TransposeTimesVec3);
BENCHMARK(TransposeTimesVec3_Eigen);
BENCHMARK(SqrMat3TimesMat3xV)->Arg(6)->Arg(12);
BENCHMARK(SqrMat3TimesMat3xV_Eigen)->Arg(6)->Arg(12);
