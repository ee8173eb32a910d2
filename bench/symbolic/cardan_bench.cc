// A Cardan rotation of three angles and its Jacobian (the axial vectors of dR/dq_j R^T),
// evaluated three ways with the same angles each iteration:
//   ByteCode  - the expressions compiled once (talvix::Eval), values written into the
//               variables, steps run (counter allocs: heap allocations per evaluation)
//   Hand      - R and J written in C++ in closed form (J: the x axis, the y axis turned by
//               Rx(a), the z axis turned by Rx(a) Ry(b))
//   HandSameFormulas - the model's own formulas written in C++ (products of the elementary
//               rotations and of their derivatives)
//   TreeWalk  - the expression trees walked recursively on every evaluation
//   SymPyC    - the same formulas as SymPy's C printer writes them after common-subexpression
//               elimination (cardan_sympy.c, compiled with -O2)
// Run with --benchmark_counters_tabular=true; each is timed over 10^6 evaluations.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <limits>
#include <stdexcept>

#include "matrix/byte_code_eval.h"
#include "matrix/symbolic_derivatives.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
long allocations = 0;
}

extern "C" void cardanSympy(const double *q, double *R, double *J);

void *operator new(std::size_t size) {
  ++allocations;
  // No object is larger than PTRDIFF_MAX; saying so keeps GCC from warning about a malloc of
  // SIZE_MAX on a path it inlined from a container's overflow check.
  if (size > std::size_t(std::numeric_limits<std::ptrdiff_t>::max())) throw std::bad_alloc();
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

using namespace talvix;

namespace {

using SE = SymbolicExpression;
using IV = IndependentVariable;
typedef Matrix<Rotation, Fixed<3>, Fixed<3>, SE> RotS;
typedef Matrix<General, Fixed<3>, Var, SE> JacS;

RotS elementary(int axis, const SE &a) {
  RotS R;
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  R(axis, axis) = SE(1);
  R(i, i) = cos(a);
  R(j, j) = cos(a);
  R(i, j) = -sin(a);
  R(j, i) = sin(a);
  return R;
}

RotS product(const RotS &A, const RotS &B) {
  RotS C;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      SE s(0);
      for (int j = 0; j < 3; ++j) s += A(i, j) * B(j, k);
      C(i, k) = s;
    }
  return C;
}

// The symbolic model: R = Rx(a) Ry(b) Rz(c) and J = d(R)/d(a, b, c) by the rotation rule.
struct Model {
  Vector<Var, IV> q{3};
  RotS R;
  JacS J;
  Model() {
    R = product(product(elementary(0, q(0)), elementary(1, q(1))), elementary(2, q(2)));
    J <<= talvix::parDer(R, q);
  }
  void set(const double *angles) {
    for (int k = 0; k < 3; ++k) detail::symbolValue(q(k)) = angles[k];
  }
};

Model &model() {
  static Model m;
  return m;
}

const double angles[3] = {0.3, -0.7, 1.1};

// The same formulas by hand: R row by row, J column by column (x axis, the y axis turned by
// Rx(a), the z axis turned by Rx(a) Ry(b)).
void handWritten(const double *q, double *R, double *J) {
  const double sa = std::sin(q[0]), ca = std::cos(q[0]);
  const double sb = std::sin(q[1]), cb = std::cos(q[1]);
  const double sc = std::sin(q[2]), cc = std::cos(q[2]);
  R[0] = cb * cc;
  R[1] = -cb * sc;
  R[2] = sb;
  R[3] = ca * sc + sa * sb * cc;
  R[4] = ca * cc - sa * sb * sc;
  R[5] = -sa * cb;
  R[6] = sa * sc - ca * sb * cc;
  R[7] = sa * cc + ca * sb * sc;
  R[8] = ca * cb;
  // J is 3 x 3, row by row.
  J[0] = 1, J[1] = 0, J[2] = sb;
  J[3] = 0, J[4] = ca, J[5] = -sa * cb;
  J[6] = 0, J[7] = sa, J[8] = ca * cb;
}

// The model's own formulas by hand: R = Rx(a) Ry(b) Rz(c) as matrix products, column j of J
// the axial vector of (dR/dq_j) R^T with dR/dq_j the product with one rotation differentiated.
void mult3(const double *A, const double *B, double *C) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) C[3 * i + k] = A[3 * i] * B[k] + A[3 * i + 1] * B[3 + k] + A[3 * i + 2] * B[6 + k];
}
void elementaryByHand(int axis, double s, double c, double *E, double *dE) {
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  for (int k = 0; k < 9; ++k) E[k] = dE[k] = 0;
  E[4 * axis] = 1;
  E[4 * i] = E[4 * j] = c;
  E[3 * i + j] = -s;
  E[3 * j + i] = s;
  dE[4 * i] = dE[4 * j] = -s;
  dE[3 * i + j] = -c;
  dE[3 * j + i] = c;
}
void sameFormulas(const double *q, double *R, double *J) {
  double X[9], dX[9], Y[9], dY[9], Z[9], dZ[9];
  elementaryByHand(0, std::sin(q[0]), std::cos(q[0]), X, dX);
  elementaryByHand(1, std::sin(q[1]), std::cos(q[1]), Y, dY);
  elementaryByHand(2, std::sin(q[2]), std::cos(q[2]), Z, dZ);
  double XY[9], T[9], dR[3][9];
  mult3(X, Y, XY);
  mult3(XY, Z, R);
  mult3(dX, Y, T);
  mult3(T, Z, dR[0]);
  mult3(X, dY, T);
  mult3(T, Z, dR[1]);
  mult3(XY, dZ, dR[2]);
  auto W = [&](const double *D, int i, int k) {
    return D[3 * i] * R[3 * k] + D[3 * i + 1] * R[3 * k + 1] + D[3 * i + 2] * R[3 * k + 2];
  };
  for (int j = 0; j < 3; ++j) {
    J[j] = W(dR[j], 2, 1);
    J[3 + j] = W(dR[j], 0, 2);
    J[6 + j] = W(dR[j], 1, 0);
  }
}

// Recursive evaluation of an expression tree, every path anew.
double walk(const AST::Vertex *v) {
  if (auto s = dynamic_cast<const AST::Symbol *>(v)) return s->value();
  if (auto c = dynamic_cast<const AST::Constant<double> *>(v)) return c->getValue();
  if (auto c = dynamic_cast<const AST::Constant<long> *>(v)) return static_cast<double>(c->getValue());
  auto op = static_cast<const AST::Operation *>(v);
  const auto &args = op->getArgs();
  const double a = walk(args[0].get());
  const double b = args.size() > 1 ? walk(args[1].get()) : 0;
  switch (op->getOp()) {
  case AST::Operation::Plus: return a + b;
  case AST::Operation::Minus: return a - b;
  case AST::Operation::Mult: return a * b;
  case AST::Operation::Div: return a / b;
  case AST::Operation::Pow: return std::pow(a, b);
  case AST::Operation::Neg: return -a;
  case AST::Operation::Sin: return std::sin(a);
  case AST::Operation::Cos: return std::cos(a);
  default: throw std::runtime_error("operator not used by the model");
  }
}

// Checks once that the three ways agree.
void checkAgreement() {
  static bool done = false;
  if (done) return;
  done = true;
  Model &m = model();
  m.set(angles);
  Eval<RotS> evalR(m.R);
  Eval<JacS> evalJ(m.J);
  const RotMat3 &R = evalR.evaluate();
  const Mat3xV &J = evalJ.evaluate();
  double Rh[9], Jh[9], Rs[9], Js[9], Rp[9], Jp[9];
  handWritten(angles, Rh, Jh);
  sameFormulas(angles, Rs, Js);
  cardanSympy(angles, Rp, Jp);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double diffs[] = {R(i, j) - Rh[3 * i + j],
                              J(i, j) - Jh[3 * i + j],
                              Rs[3 * i + j] - Rh[3 * i + j],
                              Js[3 * i + j] - Jh[3 * i + j],
                              Rp[3 * i + j] - Rh[3 * i + j],
                              Jp[3 * i + j] - Jh[3 * i + j],
                              walk(m.R(i, j).get()) - Rh[3 * i + j],
                              walk(m.J(i, j).get()) - Jh[3 * i + j]};
      for (double d : diffs)
        if (std::abs(d) > 1e-14) {
          std::fprintf(stderr, "cardan benchmark: the evaluations disagree at (%d,%d): %g\n", i, j, d);
          std::abort();
        }
    }
}

void ByteCode(benchmark::State &state) {
  checkAgreement();
  Model &m = model();
  Eval<RotS> evalR(m.R);
  Eval<JacS> evalJ(m.J);
  double q[3] = {angles[0], angles[1], angles[2]};
  const long before = allocations;
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    m.set(q);
    const RotMat3 &R = evalR.evaluate();
    const Mat3xV &J = evalJ.evaluate();
    benchmark::DoNotOptimize(R.ele[0]);
    benchmark::DoNotOptimize(J.ele[0]);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
  state.counters["steps"] = static_cast<double>(evalR.byteCode().size() + evalJ.byteCode().size());
}

// R and J in one program: the sines and cosines are computed once for both.
void ByteCodeOneProgram(benchmark::State &state) {
  checkAgreement();
  Model &m = model();
  Eval<RotS, JacS> eval(m.R, m.J);
  double q[3] = {angles[0], angles[1], angles[2]};
  const long before = allocations;
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    m.set(q);
    const auto &RJ = eval.evaluate();
    benchmark::DoNotOptimize(std::get<0>(RJ).ele[0]);
    benchmark::DoNotOptimize(std::get<1>(RJ).ele[0]);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
  state.counters["steps"] = static_cast<double>(eval.byteCode().size());
}




// R and J by compiled C++ code: F is handWritten, sameFormulas or cardanSympy.
template <void (*F)(const double *, double *, double *)> void Compiled(benchmark::State &state) {
  checkAgreement();
  double q[3] = {angles[0], angles[1], angles[2]};
  double R[9], J[9];
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    F(q, R, J);
    benchmark::DoNotOptimize(R);
    benchmark::DoNotOptimize(J);
  }
}

void TreeWalk(benchmark::State &state) {
  checkAgreement();
  Model &m = model();
  double q[3] = {angles[0], angles[1], angles[2]};
  RotMat3 R;
  Mat3xV J(3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    m.set(q);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        R(i, j) = walk(m.R(i, j).get());
        J(i, j) = walk(m.J(i, j).get());
      }
    benchmark::DoNotOptimize(R.ele[0]);
    benchmark::DoNotOptimize(J.ele[0]);
  }
}

BENCHMARK(ByteCode)->Iterations(1000000);
BENCHMARK(ByteCodeOneProgram)->Iterations(1000000);
BENCHMARK(Compiled<handWritten>)->Name("Hand")->Iterations(1000000);
BENCHMARK(Compiled<sameFormulas>)->Name("HandSameFormulas")->Iterations(1000000);
BENCHMARK(Compiled<cardanSympy>)->Name("SymPyC")->Iterations(1000000);
BENCHMARK(TreeWalk)->Iterations(1000000);

} // namespace
