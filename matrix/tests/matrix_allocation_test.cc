// Heap allocations of the hot-path operations, counted by a replaced global operator new.

#include <gtest/gtest.h>

#include "matrix/linear_algebra.h"
#include "matrix/matrices.h"
#include "testsupport/allocation_counter.h"

namespace talvix {
namespace {

using jorvak_test::allocationsOf;

// Counting is left out with the sanitizers, which keep their own allocator.
class Allocation : public ::testing::Test {
protected:
  void SetUp() override {
    if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  }
};

TEST_F(Allocation, FixedStorageNeverAllocates) {
  volatile double sink = 0;
  const SqrMat3 A(EYE, 2.0);
  const Vec3 x{1, 2, 3}, y{4, 5, 6};
  const SymMat3 M(EYE, 1.0);
  const RotMat3 R(EYE);
  EXPECT_EQ(allocationsOf([&] {
              const Vec3 v = A * x;
              const SqrMat3 B = A * A;
              const Vec3 c = crossProduct(x, y);
              const SqrMat3 t = tilde(x);
              const Vec3 s = 2.0 * (x + y) - x / 3.0;
              const RotMat3 Q = R * R.T();
              const Vec3 m = M * x;
              const double d = x.T() * y;
              const SymMat3 W(R * M * R.T());
              const SymMat3 V = JTMJ(M, A);
              const SqrMat3 MA = M * A;
              Vec3 acc;
              acc += v;
              mult(A, acc, acc);
              sink = v(0) + B(1, 1) + c(2) + t(0, 1) + s(1) + Q(2, 2) + m(0) + d + nrm2(acc) + W(1, 0) + V(2, 2) + MA(0, 1);
            }),
            0);
}

TEST_F(Allocation, EqualSizedAssignmentsAndGivenResultsAllocateNothing) {
  Mat A(4, 4, INIT, 1.0), B(4, 4, INIT, 2.0), C(4, 4);
  MatV P(3, 3, INIT, 1.0), Q(3, 3, INIT, 2.0), S(3, 3);
  Vec x(4, INIT, 1.0), y(4);
  Mat3xV J(6, INIT, 1.0), K(6);
  EXPECT_EQ(allocationsOf([&] {
              A = B;
              A <<= B;
              P <<= Q;
              K <<= J;
              mult(A, B, C);
              mult(P, Q, S);
              mult(A, x, y);
              sub(A, B, C);
              add(x, y);
            }),
            0);
}

TEST_F(Allocation, SymmetricProductsAllocateTheirResultOnly) {
  const SymMat3 M(EYE, 1.0);
  for (int n : {9, 20}) {
    const Mat3xV J(n, INIT, 1.0);
    EXPECT_EQ(allocationsOf([&] { const SymMatV S = JTJ(J); }), 1) << n;
    EXPECT_EQ(allocationsOf([&] { const SymMatV S = JTMJ(M, J); }), 1) << n;
  }
}

// A body's share of the mass matrix from storage the caller owns: rotation and inertia
// times the Jacobians, J^T M J and J^T J into the body's block.
TEST_F(Allocation, PerBodyProductsIntoGivenStorageAllocateNothing) {
  for (int n : {6, 12, 20}) {
    SCOPED_TRACE(n);
    const RotMat3 R(EYE);
    const SqrMat3 A(EYE, 2.0);
    const SymMat3 M(EYE, 1.0);
    const Mat3xV J(n, INIT, 1.0);
    const MatVx3 K(n, INIT, 1.0);
    Mat3xV RJ(n), AJ(n), MJ(n);
    MatVx3 KA(n);
    SymMatV S(n);
    SymMat mass(n + 6, INIT, 0.0), block;
    block.ref(mass, RangeV(6, n + 5));
    const Matrix<General, Fixed<3>, Fixed<6>, double> J6(INIT, 1.0);
    volatile double sink = 0;
    EXPECT_EQ(allocationsOf([&] {
                mult(R, J, RJ);
                mult(A, J, AJ);
                mult(M, J, MJ);
                mult(K, A, KA);
                JTMJ(M, RJ, S);
                JTMJ(M, AJ, block);
                JTJ(J, S);
                JTJ(J6, block);
                const SymMat6 F = JTMJ(M, J6);
                const SymMat6 G = JTJ(J6);
                sink = F(5, 5) + G(0, 0) + S(0, 0);
              }),
              0);
  }
}

// The solves of every step, with the factors, pivots and right-hand sides the caller keeps:
// nothing after the pivot vector has its length, also above the order of the plain loops.
TEST_F(Allocation, InPlaceSolvesAllocateNothing) {
  for (int n : {3, 6, 12, 30}) {
    SCOPED_TRACE(n);
    SqrMat A(n, EYE, 4.0), LU(n);
    SymMat S(n, EYE, 4.0), L(n);
    Vec b(n, INIT, 1.0);
    Mat B(n, 2, INIT, 1.0);
    VecInt ipiv(n);
    EXPECT_EQ(allocationsOf([&] {
                LU = A;
                slvLUInPlace(LU, b, ipiv);
                slvLUFacInPlace(LU, B, ipiv);
                facLL(S, L);
                slvLLFacInPlace(L, b);
                slvLLFacInPlace(L, B);
                L = S;
                slvLLInPlace(L, B);
                L = S;
                facLLInPlace(L);
              }),
              0);
  }
}

// Up to the order of the plain loops the allocating solvers make only their result.
TEST_F(Allocation, SmallSolvesAllocateTheirResultOnly) {
  for (int n : {3, 12}) {
    SCOPED_TRACE(n);
    const SqrMat A(n, EYE, 4.0);
    const SymMat S(n, EYE, 4.0);
    const Vec b(n, INIT, 1.0);
    EXPECT_EQ(allocationsOf([&] { const Vec x = slvLU(A, b); }), 1);
    EXPECT_EQ(allocationsOf([&] { const Vec x = slvLL(S, b); }), 1);
    EXPECT_EQ(allocationsOf([&] { const SymMat L = facLL(S); }), 1);
  }
}

// A sized matrix is one block; an empty one none, whatever makes it empty: a model's elements
// hold dozens of members each that stay empty until they are sized (or for good).
TEST_F(Allocation, ARefObjectIsOneAllocationAndAnEmptyOneNone) {
  EXPECT_EQ(allocationsOf([&] { const Mat A(5, 5, INIT, 0.0); }), 1);
  EXPECT_EQ(allocationsOf([&] {
              const Vec v;
              const Mat M;
              const SymMat S;
              const SqrMat Q;
              const VecV w;
              const MatV W;
              const Mat3xV J;
              const Vec copy(v);
              Vec assigned;
              assigned = v;
              Vec sized(0);
              sized.resize(0);
            }),
            0);
  Mat A(5, 5);
  EXPECT_EQ(allocationsOf([&] {
              Mat view;
              view.ref(A, RangeV(1, 2), RangeV(1, 2));
            }),
            0);  // the view shares A's block
  // Emptied again, a sized one gives its block back and shares none.
  Vec v(3, INIT, 1.0);
  const Vec other(v);
  v.resize(0);
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(other.size(), 3);
  EXPECT_EQ(other(2), 1.0);
}

} // namespace
} // namespace talvix
