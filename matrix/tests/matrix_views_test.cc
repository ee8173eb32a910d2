// Views that share a reference-counted block, copies of blocks, rows, columns and
// transposes, and block writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "matrix/matrices.h"

namespace talvix {
namespace {

// A 5 x 3 matrix whose element (i, j) is 10*i + j.
template <class AT = double> Matrix<General, Ref, Ref, AT> numbered(int m = 5, int n = 3) {
  Matrix<General, Ref, Ref, AT> A(m, n);
  // The digits of an element name its place, so 21 is row 2, column 1. This is unambiguous only
  // while n is at most 10.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) A(i, j) = AT(10 * i + j);
  return A;
}

// Every shape over Ref storage makes views that share the block and keep it alive.
template <class T> class RefViews : public ::testing::Test {};
using RefTypes = ::testing::Types<Mat, MatInt, Vec, VecInt, RowVec, RowVector<Ref, int>, SqrMat, SymMat,
                                  Matrix<Symmetric, Ref, Ref, int>, DiagMat, Matrix<Diagonal, Ref, Ref, int>>;
TYPED_TEST_SUITE(RefViews, RefTypes);

// A parent of order/size 4 (1 x 4 for a row vector, 4 x 1 for a vector) and a view on its
// elements 1..2 (a diagonal block for square shapes).
template <class T> struct ViewOn {
  static T parent() {
    using AT = typename T::value_type;
    // The shape decides the constructor: a general matrix takes rows and columns, while vectors
    // and the square shapes take one size. Each parent is filled with 1, so the values 42, 43, 5
    // and 6 written by the tests stand out.
    constexpr auto kind = detail::KindOf<detail::Family<T>>::value;
    if constexpr (kind == detail::kVector || kind == detail::kSquare)
      return T(4, INIT, AT(1));
    else if constexpr (kind == detail::kRowVector)
      return T(4, INIT, AT(1));
    else if constexpr (std::is_same_v<typename T::shape_type, General>)
      return T(4, 4, INIT, AT(1));
    else
      return T(4, INIT, AT(1));
  }
  static void view(T& v, const T& p) {
    // General matrices need a row range and a column range. The other shapes take a single range,
    // which for square ones selects rows and columns alike and so keeps the block on the diagonal.
    constexpr auto kind = detail::KindOf<detail::Family<T>>::value;
    if constexpr (kind == detail::kVector)
      v.ref(p, RangeV(1, 2));
    else if constexpr (kind == detail::kRowVector)
      v.ref(p, RangeV(1, 2));
    else if constexpr (kind == detail::kSquare || !std::is_same_v<typename T::shape_type, General>)
      v.ref(p, RangeV(1, 2));
    else
      v.ref(p, RangeV(1, 2), RangeV(1, 2));
  }
  // Element k of the view / of the parent at the view's element k.
  static auto& at(T& v, int k) {
    // Vectors and diagonal matrices are read with one index, the rest on their diagonal. As the
    // view starts at 1, its element k is element k + 1 of the parent, which the tests below rely
    // on.
    constexpr auto kind = detail::KindOf<detail::Family<T>>::value;
    if constexpr (kind == detail::kVector || kind == detail::kRowVector || std::is_same_v<typename T::shape_type, Diagonal>)
      return v(k);
    else
      return v(k, k);
  }
};

TYPED_TEST(RefViews, ShareTheBlockAndOutliveTheParent) {
  using T = TypeParam;
  using AT = typename T::value_type;
  // Declared outside the inner block so that it is still there when the parent is destroyed.
  T view;
  {
    T parent = ViewOn<T>::parent();
    // The address of the counter identifies the block: a view that had copied the elements would
    // have a counter of its own.
    const std::int64_t* block = parent.memory.countPointer();
    ViewOn<T>::view(view, parent);
    EXPECT_EQ(parent.memory.refCount(), 2);
    EXPECT_EQ(view.memory.countPointer(), block);
    ViewOn<T>::at(view, 0) = AT(42);
    EXPECT_EQ(ViewOn<T>::at(parent, 1), AT(42));
    ViewOn<T>::at(parent, 2) = AT(43);
    EXPECT_EQ(ViewOn<T>::at(view, 1), AT(43));
  }
  // The parent's destruction took the count from 2 to 1, and the block with the 42 in it stays
  // alive through the view alone.
  EXPECT_EQ(view.memory.refCount(), 1);
  EXPECT_EQ(ViewOn<T>::at(view, 0), AT(42));
}

TYPED_TEST(RefViews, NarrowingItselfKeepsTheCount) {
  using T = TypeParam;
  T x = ViewOn<T>::parent();
  const auto* before = x();
  // Source and target are the same object, so the block must not be released while it is being
  // taken over. The count ends at 1 again, and the element pointer moves because the range starts
  // at 1.
  ViewOn<T>::view(x, x);
  EXPECT_EQ(x.memory.refCount(), 1);
  EXPECT_NE(x(), before);
}

TYPED_TEST(RefViews, CopyOfAViewIsCompactAndIndependent) {
  using T = TypeParam;
  using AT = typename T::value_type;
  T parent = ViewOn<T>::parent();
  T view;
  ViewOn<T>::view(view, parent);
  ViewOn<T>::at(view, 1) = AT(5);
  T copy(view);
  EXPECT_EQ(copy.memory.refCount(), 1);
  // Only the parent and the view hold this block; the copy has allocated another one.
  EXPECT_EQ(parent.memory.refCount(), 2);
  EXPECT_EQ(ViewOn<T>::at(copy, 1), AT(5));
  ViewOn<T>::at(copy, 1) = AT(6);
  EXPECT_EQ(ViewOn<T>::at(view, 1), AT(5));
}

TEST(Views, BlockOfAStridedMatrixAddressesTheWhole) {
  Mat A = numbered();  // 5 x 3, lda 5
  Mat V;
  V.ref(A, RangeV(1, 2), RangeV(0, 1));
  EXPECT_EQ(V.rows(), 2);
  EXPECT_EQ(V.cols(), 2);
  // The view keeps the parent's leading dimension. Elements are stored by columns, so V(1, 1) lies
  // 1 + 5 elements after V's first, A(1, 0), which is at offset 1; that makes offset 7, the place
  // of A(2, 1) at 2 + 5.
  EXPECT_EQ(V.ldim(), 5);
  EXPECT_EQ(V(1, 1), A(2, 1));
  EXPECT_EQ(&V(1, 1), &A(2, 1));

  // A copy of the view is compact and has its own block.
  const Mat C(V);
  EXPECT_EQ(C.ldim(), 2);
  EXPECT_EQ(C(1, 0), 20);
}

TEST(Views, CopyOfABlockOfA4x4MatrixIsCompact) {
  Mat A = numbered(4, 4);
  Mat V;
  V.ref(A, RangeV(1, 2), RangeV(1, 2));
  Mat C(V);
  EXPECT_EQ(C.ldim(), 2);
  C(0, 0) = -1;
  EXPECT_EQ(A(1, 1), 11);
}

TEST(Views, AssignmentWritesThroughAndResizingAssignmentDetaches) {
  Vec w(6, INIT, 0.0);
  Vec v;
  v.ref(w, RangeV(2, 4));
  const Vec u{1, 2, 3};
  // Plain assignment writes into the viewed elements, so u lands in w(2) to w(4).
  v = u;
  EXPECT_EQ(w(2), 1);
  EXPECT_EQ(w(4), 3);
  // Same size: stays a view.
  v <<= Vec{7, 8, 9};
  EXPECT_EQ(w(3), 8);
  EXPECT_EQ(w.memory.refCount(), 2);
  // Another size: detached, w unchanged.
  v <<= Vec{4, 5};
  // The view now has two elements in a block of its own. w keeps the 7 from the assignment before
  // and is again the only holder of its block.
  EXPECT_EQ(v.rows(), 2);
  EXPECT_EQ(v.ldim(), 2);
  EXPECT_EQ(w(2), 7);
  EXPECT_EQ(w.memory.refCount(), 1);
}

TEST(Views, ResizingAssignmentOfEqualSizeKeepsBlockAndLeadingDimension) {
  Mat A = numbered();
  Mat V;
  V.ref(A, RangeV(0, 1), RangeV(1, 2));
  const double* ele = V();
  // The sizes agree, so the elements are written in place, with A's stride of 5: V(1, 1) is A(1,
  // 2) and becomes 3.
  V <<= Mat(2, 2, INIT, 3.0);
  EXPECT_EQ(V(), ele);
  EXPECT_EQ(V.ldim(), 5);
  EXPECT_EQ(A(1, 2), 3);
}

TEST(Views, AViewDoesNotFollowTheParentsNewBlock) {
  Mat A = numbered();
  Mat V;
  V.ref(A, RangeV(0, 0), RangeV(0, 0));
  // The new size gives A another block. V stays on the old one as its last holder and still reads
  // the old 0 there.
  A <<= Mat(2, 2, INIT, 1.0);
  EXPECT_EQ(V(0, 0), 0);
  EXPECT_EQ(V.memory.refCount(), 1);
}

TEST(Views, RowOfAMatrixIsStridedAndAVectorOverAnArrayUsesIt) {
  Mat A = numbered(3, 3);
  RowVec r;
  r.ref(A, 1);
  EXPECT_EQ(r.size(), 3);
  EXPECT_EQ(r.ldim(), 3);
  EXPECT_EQ(r(2), 12);
  // Neighbouring elements of this row are three apart in memory, and begin() refuses a row with
  // such a stride.
  EXPECT_THROW(r.begin(), std::runtime_error);

  double raw[3] = {1, 2, 3};
  // The vector works on raw itself without copying, so raw must outlive x; the copy made below has
  // its own storage.
  Vec x(3, raw);
  x(1) = 5;
  EXPECT_EQ(raw[1], 5);
  const Vec copy(x);
  EXPECT_NE(copy(), raw);
}

// A row viewed in a matrix steps by the matrix's leading dimension in every vector
// operation: range copies and writes, the transpose, the conversion to std::vector.
TEST(Views, VectorOperationsOnARowViewFollowItsStride) {
  Mat A = numbered(3, 4);
  RowVec r;
  r.ref(A, 2);
  ASSERT_EQ(r.inc(), 3);
  EXPECT_EQ(r(RangeV(1, 2))(1), 22);
  // Row 2 starts as 20, 21, 22, 23. The set makes it -1, -2, 22, 23; the add takes 10 and 20 for
  // columns 1 and 2, giving 8 and 42; the sub turns 23 into 22.
  r.set(RangeV(0, 1), RowVecV{-1, -2});
  r.add(RangeV(1, 2), RowVec3{10, 20, 30});
  r.sub(RangeV(3, 3), RowVecV{1});
  EXPECT_EQ(A(2, 0), -1);
  EXPECT_EQ(A(2, 1), 8);
  EXPECT_EQ(A(2, 2), 42);
  EXPECT_EQ(A(2, 3), 22);
  EXPECT_EQ(A(1, 1), 11);  // the rows above and below stay
  EXPECT_EQ(A(0, 1), 1);
  const Vec t = r.T();
  EXPECT_EQ(t.size(), 4);
  EXPECT_EQ(t(2), 42);
  EXPECT_EQ(static_cast<std::vector<double>>(r), (std::vector<double>{-1, 8, 42, 22}));
  RowVec copy;
  copy <<= r;
  EXPECT_EQ(copy.inc(), 1);
  EXPECT_EQ(copy(3), 22);
}

TEST(Views, EmptyRangeGivesAnEmptyView) {
  Vec w(3, INIT, 1.0), v;
  // A range holds last - first + 1 elements, so one that ends at -1 after starting at 0 is empty
  // and not an error.
  v.ref(w, RangeV(0, -1));
  EXPECT_EQ(v.size(), 0);
}

TEST(Blocks, CopiesOfBlocksRowsColumnsAndTransposes) {
  const Mat A = numbered();
  const Mat B = A(RangeV(1, 3), RangeV(1, 2));
  EXPECT_EQ(B.rows(), 3);
  EXPECT_EQ(B.ldim(), 3);
  EXPECT_EQ(B(2, 1), 32);
  const RowVec r = A.row(4);
  EXPECT_EQ(r.ldim(), 1);
  EXPECT_EQ(r(2), 42);
  const Vec c = A.col(2);
  EXPECT_EQ(c(3), 32);

  Mat V;
  V.ref(const_cast<Mat&>(A), RangeV(1, 2), RangeV(0, 2));  // 2 x 3 view with lda 5
  const Mat T = V.T();
  EXPECT_EQ(T.rows(), 3);
  EXPECT_EQ(T.cols(), 2);
  EXPECT_EQ(T.ldim(), 3);
  // T(2, 1) is V(1, 2), and V begins at row 1 of A, so this is A(2, 2).
  EXPECT_EQ(T(2, 1), 22);

  const MatV M(A);
  EXPECT_EQ(M(RangeV(0, 1), RangeV(2, 2))(1, 0), 12);
  EXPECT_EQ(M.row(3)(1), 31);
  EXPECT_EQ(M.col(1)(4), 41);
  EXPECT_EQ(M.T()(2, 4), 42);

  Mat3xV J(A(RangeV(0, 2), RangeV(0, 2)));
  // The row range is fixed at compile time, so the result can have a fixed count of three rows
  // while its columns stay variable. K(2, 0) is J(2, 1).
  const Mat3xV K = J(Range<Fixed<0>, Fixed<2>>(), RangeV(1, 2));
  EXPECT_EQ(K.cols(), 2);
  EXPECT_EQ(K(2, 0), 21);
  const Vec3 jc = J.col(1);
  EXPECT_EQ(jc(2), 21);
  const MatVx3 JT = J.T();
  EXPECT_EQ(JT.rows(), 3);
  EXPECT_EQ(JT(2, 1), 12);

  const SqrMat3 S(A(RangeV(0, 2), RangeV(0, 2)));
  EXPECT_EQ(S.col(2)(1), 12);
  const RowVecV rv{1, 2, 3};
  const VecV t = rv.T();
  EXPECT_EQ(t(2), 3);

  const VecV x{1, 2, 3, 4};
  EXPECT_EQ(x(RangeV(1, 2)).size(), 2);
  EXPECT_EQ(x(RangeV(1, 2))(1), 3);
  const Vec y{5, 6, 7};
  EXPECT_EQ(y(RangeV(0, -1)).size(), 0);
  EXPECT_EQ(y(RangeV(2, 2))(0), 7);
}

TEST(Blocks, WritesIntoATargetAndThroughViews) {
  Mat A(4, 4);
  A.set(RangeV(1, 2), RangeV(2, 3), Mat(2, 2, INIT, 5.0));
  EXPECT_EQ(A(1, 2), 5);
  EXPECT_EQ(A(2, 3), 5);
  EXPECT_EQ(A(0, 2), 0);
  // Columns 0 and 1 of the first three rows go from 0 to 1, then column 0 loses 3: it ends at -2
  // and column 1 stays at 1.
  A.add(RangeV(0, 2), RangeV(0, 1), Mat3xV(2, INIT, 1.0));
  A.sub(RangeV(0, 2), RangeV(0, 0), Mat3xV(1, INIT, 3.0));
  EXPECT_EQ(A(2, 0), -2);
  EXPECT_EQ(A(2, 1), 1);

  // Written out in full from a symmetric source.
  SymMat S(2);
  S(0, 0) = 1;
  S(1, 0) = 5;
  S(1, 1) = 2;
  A.set(RangeV(2, 3), RangeV(0, 1), S);
  EXPECT_EQ(A(3, 0), 5);
  EXPECT_EQ(A(2, 1), 5);

  // Rows and columns.
  A.set(0, RowVecV{9, 8, 7, 6});
  EXPECT_EQ(A(0, 3), 6);
  // The type of the source picks the direction: a row vector replaces the row with this index, a
  // column vector the column.
  A.set(1, Vec{1, 2, 3, 4});
  EXPECT_EQ(A(3, 1), 4);

  // Through a view.
  Mat V;
  V.ref(A, RangeV(2, 3), RangeV(2, 3));
  // V starts at A(2, 2), so its element (0, 1) is A(2, 3).
  V.set(RangeV(0, 0), RangeV(0, 1), Matrix<General, Fixed<1>, Fixed<2>, double>(INIT, -1.0));
  EXPECT_EQ(A(2, 3), -1);

  Mat3xV J(3);
  J.set(RangeV(1, 2), RangeV(1, 2), Mat3xV(2, INIT, 4.0));
  EXPECT_EQ(J(2, 2), 4);
  EXPECT_EQ(J(0, 1), 0);
  J.set(RangeV(0, -1), RangeV(0, 2), Mat3xV(3, INIT, 9.0));  // empty row range: nothing
  EXPECT_EQ(J(0, 0), 0);

  Matrix<General, Var, Fixed<4>, double> H(3);
  H.set(RangeV(1, 2), RangeV(0, 3), Mat(2, 4, INIT, 2.0));
  EXPECT_EQ(H(2, 3), 2);
  EXPECT_EQ(H(0, 3), 0);

  SqrMat3 R;
  R.set(1, Vec3{1, 2, 3});
  EXPECT_EQ(R(2, 1), 3);

  MatV M(2, 3);
  M.set(1, RowVecV{4, 5, 6});
  EXPECT_EQ(M(1, 2), 6);

  Vec x(5);
  x.set(RangeV(1, 2), VecV{3, 4});
  x.set(RangeV(3, 3), Vec{7});
  EXPECT_EQ(x(2), 4);
  EXPECT_EQ(x(3), 7);
}

TEST(Blocks, SymmetricBlockWriteFillsBothPositions) {
  Mat A(4, 4);
  SymMat S(2);
  S(0, 0) = 1;
  S(1, 0) = 5;
  S(1, 1) = 2;
  // The target block is off A's diagonal, so each of its four elements is written separately: A(2,
  // 2) takes S(1, 0) and A(1, 3) takes its mirror S(0, 1), both 5.
  A.set(RangeV(1, 2), RangeV(2, 3), S);
  EXPECT_EQ(A(2, 2), 5);
  EXPECT_EQ(A(1, 3), 5);

  SymMat B(4);
  // The source holds both (1, 0) and (0, 1), yet the element they share in B must grow by 1 and
  // not by 2.
  B.add(RangeV(1, 2), SqrMat(2, INIT, 1.0));
  EXPECT_EQ(B(2, 1), 1);
  EXPECT_EQ(B(1, 2), 1);
  EXPECT_EQ(B(0, 1), 0);
}

TEST(Blocks, IndexListsSelectRows) {
  MatV M(4, 3);
  // Order matters: row 0 of the source goes to row 3 and row 1 to row 0. The ones of the 2 x 2
  // identity, shifted by the column range 1..2, therefore land at (3, 1) and (0, 2).
  Indices I{3, 0};
  M.set(I, RangeV(1, 2), MatV(2, 2, EYE, 1.0));
  EXPECT_EQ(M(3, 1), 1);
  EXPECT_EQ(M(0, 2), 1);
  EXPECT_EQ(M(3, 2), 0);
  Mat R(4, 2);
  R.set(I, 1, VecV{5, 6});
  EXPECT_EQ(R(3, 1), 5);
  EXPECT_EQ(R(0, 1), 6);
}

} // namespace
} // namespace talvix
