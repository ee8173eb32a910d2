// Storage, construction, element access, copies and the two assignments of every dense
// shape over every storage it exists for, over double and int.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>
#include <new>
#include <type_traits>

#include "matrix/matrices.h"

namespace talvix {
namespace {

// How a test builds an instance: its default sizes (r x c), a second size for the
// resizing assignment (equal for fixed dimensions), and whether the storage is shared.
template <class T> struct Case;

template <class AT> using SymI = Matrix<Symmetric, Ref, Ref, AT>;
#define TALVIX_CASE(T, R, C, R2, C2)                   \
  template <> struct Case<T> {                         \
    static constexpr int r = R, c = C, r2 = R2, c2 = C2; \
  }
TALVIX_CASE(Mat, 3, 2, 4, 5);
TALVIX_CASE(MatInt, 3, 2, 1, 4);
TALVIX_CASE(MatV, 3, 2, 2, 6);
TALVIX_CASE(MatVI, 3, 2, 5, 1);
TALVIX_CASE(MatVx3, 2, 3, 4, 3);
TALVIX_CASE(MatVx3I, 2, 3, 5, 3);
TALVIX_CASE(Mat3xV, 3, 4, 3, 2);
TALVIX_CASE(Mat3xVI, 3, 4, 3, 1);
TALVIX_CASE(Mat3x2, 3, 2, 3, 2);
using Mat3x2I = Matrix<General, Fixed<3>, Fixed<2>, int>;
TALVIX_CASE(Mat3x2I, 3, 2, 3, 2);
TALVIX_CASE(Vec, 4, 1, 6, 1);
TALVIX_CASE(VecInt, 4, 1, 2, 1);
TALVIX_CASE(VecV, 4, 1, 7, 1);
TALVIX_CASE(VecVI, 4, 1, 3, 1);
TALVIX_CASE(Vec3, 3, 1, 3, 1);
TALVIX_CASE(Vec2I, 2, 1, 2, 1);
TALVIX_CASE(RowVec, 1, 4, 1, 2);
using RowVecI = RowVector<Ref, int>;
TALVIX_CASE(RowVecI, 1, 4, 1, 5);
TALVIX_CASE(RowVecV, 1, 3, 1, 5);
TALVIX_CASE(RowVecVI, 1, 3, 1, 2);
TALVIX_CASE(RowVec3, 1, 3, 1, 3);
TALVIX_CASE(SqrMat, 3, 3, 5, 5);
TALVIX_CASE(SqrMatV, 3, 3, 2, 2);
TALVIX_CASE(SqrMat3, 3, 3, 3, 3);
using SqrMat2I = SquareMatrix<Fixed<2>, int>;
TALVIX_CASE(SqrMat2I, 2, 2, 2, 2);
TALVIX_CASE(SymMat, 3, 3, 5, 5);
TALVIX_CASE(SymI<int>, 3, 3, 2, 2);
TALVIX_CASE(SymMatV, 4, 4, 2, 2);
using SymMatVI = Matrix<Symmetric, Var, Var, int>;
TALVIX_CASE(SymMatVI, 4, 4, 3, 3);
TALVIX_CASE(SymMat3, 3, 3, 3, 3);
using SymMat2I = Matrix<Symmetric, Fixed<2>, Fixed<2>, int>;
TALVIX_CASE(SymMat2I, 2, 2, 2, 2);
TALVIX_CASE(DiagMat, 4, 4, 2, 2);
using DiagMatI = Matrix<Diagonal, Ref, Ref, int>;
TALVIX_CASE(DiagMatI, 4, 4, 6, 6);
TALVIX_CASE(RotMat3, 3, 3, 3, 3);
using RotMat3I = Matrix<Rotation, Fixed<3>, Fixed<3>, int>;
TALVIX_CASE(RotMat3I, 3, 3, 3, 3);
#undef TALVIX_CASE

template <class T> constexpr bool isRefStorage = std::is_same_v<typename T::row_type, Ref>;
template <class T> constexpr bool isSym = std::is_same_v<typename T::shape_type, Symmetric>;
template <class T> constexpr bool isDiag = std::is_same_v<typename T::shape_type, Diagonal>;

// Builds an r x c instance with a tag, whatever the family's constructor looks like.
template <class T, class Tag, class AT> T make(int r, int c, Tag tag, const AT& a) {
  constexpr auto kind = detail::KindOf<detail::Family<T>>::value;
  if constexpr (kind == detail::kVector || kind == detail::kSquare)
    return T(r, tag, a);
  else if constexpr (kind == detail::kRowVector)
    return T(c, tag, a);
  else
    return T(r, c, tag, a);
}

// Writes element (i, j) (for a diagonal matrix only i == j exists).
template <class T, class AT> void put(T& A, int i, int j, const AT& a) {
  if constexpr (isDiag<T>)
    A(i) = a;
  else
    A(i, j) = a;
}

// Writes a distinct value into every stored element: 10*i + j + 1.
template <class T> void number(T& A) {
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j)
      if ((!isSym<T> || i >= j) && (!isDiag<T> || i == j)) put(A, i, j, 10 * i + j + 1);
}

// The value element (i, j) has after number().
template <class T> int numbered(int i, int j) {
  if (isDiag<T> && i != j) return 0;
  if (isSym<T> && i < j) std::swap(i, j);
  return 10 * i + j + 1;
}

template <class T> class DenseStorage : public ::testing::Test {};
using DenseTypes =
    ::testing::Types<Mat, MatInt, MatV, MatVI, MatVx3, MatVx3I, Mat3xV, Mat3xVI, Mat3x2, Mat3x2I, Vec, VecInt, VecV, VecVI,
                     Vec3, Vec2I, RowVec, RowVecI, RowVecV, RowVecVI, RowVec3, SqrMat, SqrMatV, SqrMat3, SqrMat2I, SymMat,
                     SymI<int>, SymMatV, SymMatVI, SymMat3, SymMat2I, DiagMat, DiagMatI, RotMat3, RotMat3I>;
TYPED_TEST_SUITE(DenseStorage, DenseTypes);

TYPED_TEST(DenseStorage, InitFillsEveryElementAndEyeOnlyTheDiagonal) {
  using T = TypeParam;
  using AT = typename T::value_type;
  const int r = Case<T>::r, c = Case<T>::c;
  const T A = make<T>(r, c, INIT, AT(7));
  const T E = make<T>(r, c, EYE, AT(3));
  ASSERT_EQ(A.rows(), r);
  ASSERT_EQ(A.cols(), c);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) {
      EXPECT_EQ(A(i, j), (isDiag<T> && i != j) ? AT(0) : AT(7)) << i << "," << j;
      EXPECT_EQ(E(i, j), i == j ? AT(3) : AT(0)) << i << "," << j;
    }
}

TYPED_TEST(DenseStorage, ElementsLieWhereTheLayoutPutsThem) {
  using T = TypeParam;
  using AT = typename T::value_type;
  T A = make<T>(Case<T>::r, Case<T>::c, INIT, AT(0));
  number(A);
  const AT* ele = A();
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) {
      int offset;
      if constexpr (isDiag<T>) {
        if (i != j) continue;
        offset = i;
      } else {
        const int si = isSym<T> && i < j ? j : i, sj = isSym<T> && i < j ? i : j;
        offset = isRefStorage<T> ? si + sj * A.ldim() : si * A.ldim() + sj;
      }
      EXPECT_EQ(ele[offset], AT(numbered<T>(i, j))) << i << "," << j;
      EXPECT_EQ(A(i, j), AT(numbered<T>(i, j))) << i << "," << j;
    }
}

TYPED_TEST(DenseStorage, DefaultStateIsEmptyOrZero) {
  using T = TypeParam;
  using AT = typename T::value_type;
  const T A;
  if constexpr (isRefStorage<T>) {
    EXPECT_EQ(A.rows() * A.cols(), 0);
    EXPECT_EQ(A(), nullptr);
    EXPECT_EQ(A.memory.refCount(), 1);
  } else if constexpr (std::is_same_v<typename T::row_type, Var> || std::is_same_v<typename T::col_type, Var>) {
    EXPECT_EQ(A.rows() * A.cols(), 0);
    EXPECT_EQ(A(), nullptr);
  } else {
    for (int i = 0; i < A.rows(); ++i)
      for (int j = 0; j < A.cols(); ++j) EXPECT_EQ(A(i, j), AT(0));
  }
}

TYPED_TEST(DenseStorage, CopyConstructionGetsStorageOfItsOwn) {
  using T = TypeParam;
  using AT = typename T::value_type;
  T A = make<T>(Case<T>::r, Case<T>::c, INIT, AT(0));
  number(A);
  T B(A);
  ASSERT_EQ(B.rows(), A.rows());
  ASSERT_EQ(B.cols(), A.cols());
  EXPECT_NE(B(), A());
  put(B, 0, 0, AT(-5));
  EXPECT_EQ(A(0, 0), AT(numbered<T>(0, 0)));
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j)
      if (i != 0 || j != 0) {
        EXPECT_EQ(B(i, j), A(i, j));
      }
  if constexpr (isRefStorage<T>) {
    EXPECT_EQ(A.memory.refCount(), 1);
    EXPECT_EQ(B.memory.refCount(), 1);
  }
}

TYPED_TEST(DenseStorage, AssignmentWritesIntoTheExistingStorage) {
  using T = TypeParam;
  using AT = typename T::value_type;
  T A = make<T>(Case<T>::r, Case<T>::c, INIT, AT(0));
  number(A);
  T B = make<T>(Case<T>::r, Case<T>::c, INIT, AT(9));
  const AT* before = B();
  B = A;
  EXPECT_EQ(B(), before);
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) EXPECT_EQ(B(i, j), A(i, j));
}

TYPED_TEST(DenseStorage, ResizingAssignmentTakesTheSourceSizes) {
  using T = TypeParam;
  using AT = typename T::value_type;
  T A = make<T>(Case<T>::r, Case<T>::c, INIT, AT(0));
  number(A);
  T B = make<T>(Case<T>::r2, Case<T>::c2, INIT, AT(9));
  B <<= A;
  ASSERT_EQ(B.rows(), A.rows());
  ASSERT_EQ(B.cols(), A.cols());
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) EXPECT_EQ(B(i, j), A(i, j));
  if constexpr (isRefStorage<T>) {
    EXPECT_EQ(B.memory.refCount(), 1);
  }

  // With equal sizes the storage stays.
  T C = make<T>(Case<T>::r, Case<T>::c, INIT, AT(1));
  const AT* before = C();
  C <<= A;
  EXPECT_EQ(C(), before);
  EXPECT_EQ(C(Case<T>::r - 1, Case<T>::c - 1), A(Case<T>::r - 1, Case<T>::c - 1));
}

TEST(DenseStorage, ResizeGivesFreshStorageAndKeepsNothing) {
  MatV A(2, 2, INIT, 5.0);
  A.resize(2, 2, INIT, 1.0);
  EXPECT_EQ(A(1, 1), 1.0);
  A.resize(3, 1, EYE, 2.0);
  EXPECT_EQ(A.rows(), 3);
  EXPECT_EQ(A(0, 0), 2.0);
  EXPECT_EQ(A(1, 0), 0.0);

  Mat B(4, 4, INIT, 1.0), view;
  view.ref(B, RangeV(0, 1), RangeV(0, 1));
  view.resize(2, 2, INIT, 3.0);  // same size: still a fresh block
  EXPECT_EQ(B(0, 0), 1.0);
  EXPECT_EQ(view.ldim(), 2);
  EXPECT_EQ(B.memory.refCount(), 1);

  VecV x(3, INIT, 4.0);
  x.resize(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(x(i), 0.0);
}

TEST(Memory, CountPrecedesTheElementsInOneBlock) {
  Memory<double> d(4);
  Memory<int> i(4);
  EXPECT_EQ(reinterpret_cast<char*>(d.get()) - reinterpret_cast<char*>(d.countPointer()), 8);
  EXPECT_EQ(reinterpret_cast<char*>(i.get()) - reinterpret_cast<char*>(i.countPointer()), 8);
  EXPECT_EQ(d.refCount(), 1);
  Memory<double> empty;
  EXPECT_EQ(empty.get(), nullptr);
  EXPECT_EQ(empty.refCount(), 1);
  {
    Memory<double> shared(d);
    EXPECT_EQ(d.refCount(), 2);
  }
  EXPECT_EQ(d.refCount(), 1);
  d.resize(2);
  EXPECT_EQ(d.refCount(), 1);
}

TEST(Memory, NegativeSizesAreRejectedBeforeAllocating) {
  volatile int negative = -1;  // a run-time size, as in real use
  EXPECT_THROW(Memory<double> m(negative), std::bad_array_new_length);
  EXPECT_THROW(Mat A(negative, 3), std::bad_array_new_length);
  EXPECT_THROW(MatV A(3, negative), std::bad_array_new_length);
  EXPECT_THROW(VecV x(negative), std::bad_array_new_length);
  EXPECT_THROW(SymMat S(negative), std::bad_array_new_length);
  Mat3xV A(2);
  EXPECT_THROW(A.resize(negative), std::bad_array_new_length);
  EXPECT_EQ(A.cols(), 2);
}

TEST(Range, SizesAndEmptyRanges) {
  struct Row {
    int start, end, size;
  };
  for (const Row& row : {Row{3, 5, 3}, Row{3, 2, 0}, Row{0, 0, 1}, Row{0, -1, 0}})
    EXPECT_EQ(RangeV(row.start, row.end).size(), row.size) << row.start << ".." << row.end;
  EXPECT_EQ(RangeV().size(), 0);
  EXPECT_EQ((Range<Fixed<1>, Fixed<3>>::size()), 3);
}

TEST(VectorStorage, DefaultRefVectorHasOneColumn) {
  const Vec x;
  EXPECT_EQ(x.rows(), 0);
  EXPECT_EQ(x.cols(), 1);
  EXPECT_EQ(x.ldim(), 0);
  const RowVec r(4, INIT, 1.0);
  EXPECT_EQ(r.ldim(), 1);
}

TEST(SymmetricStorage, UpperElementsReadTheStoredLowerOnes) {
  SymMatV V(3, INIT, 1.0);
  SymMat R(3, INIT, 1.0);
  SymMat3 F(INIT, 1.0);
  // Poison the unstored triangle through the raw arrays.
  V()[0 * 3 + 2] = 99;
  R()[0 + 2 * R.ldim()] = 99;
  F()[0 * 3 + 2] = 99;
  V(2, 0) = 5;
  R(2, 0) = 5;
  F(2, 0) = 5;
  EXPECT_EQ(V(0, 2), 5);
  EXPECT_EQ(R(0, 2), 5);
  EXPECT_EQ(F(0, 2), 5);
  F(0, 1) = 4;  // writing the upper element writes the stored one
  EXPECT_EQ(F(1, 0), 4);
}

TEST(Conversions, BetweenStoragesKeepTheElements) {
  Mat A(3, 2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) A(i, j) = 10 * i + j;
  const MatV V(A);
  const Mat back(V);
  const Mat3xV F(A);
  const MatVx2 G(A);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(V(i, j), A(i, j));
      EXPECT_EQ(back(i, j), A(i, j));
      EXPECT_EQ(F(i, j), A(i, j));
      EXPECT_EQ(G(i, j), A(i, j));
    }
  EXPECT_EQ(back.ldim(), 3);

  const VecV x{1, 2, 3, 4};
  const Vec3 first3(x);
  EXPECT_EQ(first3(2), 3);
  const Vec r(x);
  EXPECT_EQ(r.rows(), 4);
  EXPECT_EQ(r.ldim(), 4);
  const Vec fromFixed(Vec3{7, 8, 9});
  EXPECT_EQ(fromFixed.ldim(), 3);
  EXPECT_EQ(fromFixed(2), 9);
  const Vec2 two(Mat(2, 1, INIT, 6.0));
  EXPECT_EQ(two(1), 6);
  const VecV col0(A);
  EXPECT_EQ(col0.size(), 3);
  EXPECT_EQ(col0(2), 20);
  const MatVI truncated(MatV(1, 2, INIT, -2.7));
  EXPECT_EQ(truncated(0, 1), -2);

  // A symmetric matrix written out in full, and its stored triangle taken back.
  SymMat S(2);
  S(0, 0) = 1;
  S(1, 0) = 2;
  S(1, 1) = 3;
  const SqrMat full(S);
  EXPECT_EQ(full(0, 1), 2);
  const SymMatV back2(full);
  EXPECT_EQ(back2(0, 1), 2);
  EXPECT_EQ(static_cast<std::vector<std::vector<double>>>(S), (std::vector<std::vector<double>>{{1, 2}, {2, 3}}));
}

TEST(Assignment, MoveFormsHandOverTheArray) {
  Mat3xV A(4, INIT, 1.0);
  Mat3xV B(4, INIT, 2.0);
  const double* array = B();
  A = std::move(B);
  EXPECT_EQ(A(), array);
  EXPECT_EQ(B.cols(), 0);
  EXPECT_EQ(B(), nullptr);

  Mat3xV C(1);
  C <<= std::move(A);
  EXPECT_EQ(C.cols(), 4);
  EXPECT_EQ(C(), array);
  EXPECT_EQ(A(), nullptr);

  VecV x(3, INIT, 1.0), y(5, INIT, 2.0);
  x <<= std::move(y);
  EXPECT_EQ(x.size(), 5);
  EXPECT_EQ(y.size(), 0);
}

TEST(Assignment, ResizingAssignmentOfFixedRowsChecksTheRowCount) {
  Mat3xV A;
  const MatV wrong(2, 3, INIT, 1.0);
  try {
    A <<= wrong;
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("fixed_var_general_matrix:", 0), 0u) << what;
    EXPECT_NE(what.find(": Assertion `M == src.rows()' failed."), std::string::npos) << what;
  }
  EXPECT_EQ(A.cols(), 0);
  MatVx3 B;
  EXPECT_THROW(B <<= MatV(2, 2), std::runtime_error);
  SymMat S;
  EXPECT_THROW(S <<= Mat(2, 3), std::runtime_error);
}

TEST(Assignment, SizeChecksOfTheReadersAssignmentsNameSourceAndCondition) {
  struct Case {
    const char* what;
    std::function<void()> assign;
    std::string source, condition;
  };
  const std::vector<Case> table = {
      {"fixed 3x3 from 2x3", [] { Mat3x3 A; A = Mat(2, 3); }, "fixed_general_matrix", "A.rows() == M"},
      {"fixed 3x3 from 3x2", [] { Mat3x3 A; A = MatV(3, 2); }, "fixed_general_matrix", "A.cols() == N"},
      {"run-time rows x 3 from 4 columns", [] { MatVx3 A; A <<= MatV(1, 4); }, "var_fixed_general_matrix",
       "N == src.cols()"},
      {"3 x run-time columns from 2 rows", [] { Mat3xV A; A <<= Mat(2, 4); }, "fixed_var_general_matrix",
       "M == src.rows()"},
      {"symmetric from 2x3", [] { SymMat A; A <<= Mat(2, 3); }, "symmetric_matrix", "A.rows() == A.cols()"},
  };
  for (const Case& c : table) {
    try {
      c.assign();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(c.source + ":", 0), 0u) << what;
      EXPECT_NE(what.find(": Assertion `" + c.condition + "' failed."), std::string::npos) << what;
    }
  }
  Mat3x3 ok;
  ok = RotMat3(EYE);
  EXPECT_EQ(ok(2, 2), 1);
  const SqrMat empty(0, INIT, 1.0);
  EXPECT_EQ(empty.rows(), 0);
  EXPECT_EQ(empty.cols(), 0);
}

TEST(NonZeroElements, CountsTheDiagonalAndTheElementsAboveTheThreshold) {
  struct Row {
    const char* what;
    int m, n;
    std::vector<std::tuple<int, int, double>> entries;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Row> table = {
      {"3x3 zero", 3, 3, {}, 3},
      {"2x3 with 1e-15 at (0,2)", 2, 3, {{0, 2, 1e-15}}, 3},
      {"1e-16 off the diagonal", 2, 3, {{0, 1, 1e-16}}, 2},
      {"negative values count by magnitude", 2, 2, {{1, 0, -1e-15}}, 3},
      {"NaN off the diagonal", 2, 2, {{0, 1, nan}}, 2},
  };
  for (const Row& row : table) {
    Mat A(row.m, row.n);
    for (const auto& [i, j, a] : row.entries) A(i, j) = a;
    EXPECT_EQ(A.nonZeroElements(), row.expected) << row.what;
  }
}

// Both compressed-row shapes over double and int: the caller's index arrays, sharing by
// reference assignment, copies of their own, the copying assignment.
template <class T> class SparseStorage : public ::testing::Test {};
using SparseTypes = ::testing::Types<SparseMat, Matrix<Sparse, Ref, Ref, int>, SymSparseMat,
                                     Matrix<SymmetricSparse, Ref, Ref, int>>;
TYPED_TEST_SUITE(SparseStorage, SparseTypes);

// Order-3 pattern: rows {0: 0, 2} {1: 1} {2: 2} (valid for both shapes: diagonal first).
struct Pattern {
  int I[4] = {0, 2, 3, 4};
  int J[4] = {0, 2, 1, 2};
  template <class T, class AT> T make(const AT& a) {
    if constexpr (std::is_same_v<typename T::shape_type, Sparse>)
      return T(3, 3, 4, I, J, INIT, a);
    else
      return T(3, 4, I, J, INIT, a);
  }
};

TYPED_TEST(SparseStorage, UsesTheCallersIndexArraysAndSharesOnReference) {
  using T = TypeParam;
  using AT = typename T::value_type;
  Pattern p;
  T A = p.make<T>(AT(2));
  EXPECT_EQ(A.Ip(), p.I);
  EXPECT_EQ(A.Jp(), p.J);
  EXPECT_EQ(A(0, 2), AT(2));
  EXPECT_EQ(A(0, 1), AT(0));
  p.J[1] = 1;  // the entry moves to column 1
  EXPECT_EQ(A(0, 1), AT(2));
  p.J[1] = 2;

  const T empty;
  EXPECT_EQ(empty.rows(), 0);
  EXPECT_EQ(empty(), nullptr);
  EXPECT_EQ(empty.Ip(), nullptr);

  T B;
  B &= A;
  EXPECT_EQ(A.memEle.refCount(), 2);
  EXPECT_EQ(B(), A());
  B()[0] = AT(7);
  EXPECT_EQ(A(0, 0), AT(7));

  const T C(A);  // storage of its own for all three arrays
  EXPECT_NE(C(), A());
  EXPECT_NE(C.Ip(), A.Ip());
  EXPECT_EQ(C(0, 2), AT(2));
  EXPECT_EQ(C(0, 0), AT(7));
  EXPECT_EQ(C.nonZeroElements(), 4);

  T D;
  D = A;  // other sizes: new storage, then the three arrays are copied
  EXPECT_EQ(D.rows(), 3);
  EXPECT_EQ(D.cols(), 3);
  EXPECT_EQ(D(2, 2), AT(2));
  const AT* before = D();
  D = C;
  EXPECT_EQ(D(), before);
  EXPECT_THROW(A.blasOrder(), std::runtime_error);

  // Empty matrices (no arrays at all) copy and assign as the empty matrix of order 0.
  T E, F;
  E = F;
  EXPECT_EQ(E.rows(), 0);
  ASSERT_NE(E.Ip(), nullptr);
  EXPECT_EQ(E.Ip()[0], 0);
  const T G(F);
  EXPECT_EQ(G.rows(), 0);
}

TEST(SparseStorage, AssignmentKeepsTheTargetColumnCountForEqualRowsAndEntries) {
  int I[] = {0, 1, 2}, J[] = {0, 1};
  SparseMat A(2, 5, 2, I, J, INIT, 1.0), B(2, 3, 2, NONINIT);
  B = A;
  EXPECT_EQ(B.cols(), 3);
  SparseMat C;
  C = A;
  EXPECT_EQ(C.cols(), 5);
  try {
    A.blasOrder();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Matrix<Sparse, Ref, Ref, AT>::blasOrder() cannot be called.");
  }
}

} // namespace
} // namespace talvix
