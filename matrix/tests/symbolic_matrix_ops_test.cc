// Matrices and vectors of symbolic expressions and independent variables: new elements,
// element lifetimes, the index and size checks, assignment and products with a scalar.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "matrix/matrices.h"
#include "matrix/symbolic_expression.h"
#include "matrix/tests/symbolic_matrix_eval.h"

namespace talvix {
namespace {

using symtest::failsWith;
using SE = SymbolicExpression;
using IV = IndependentVariable;

// Matches a constant stored as long and nothing else. A floating 0.0 or a product that was not
// folded gives a null cast, and so false.
bool isIntConstant(const SE& e, long value) {
  auto c = std::dynamic_pointer_cast<const AST::Constant<long>>(e);
  return c && c->getValue() == value;
}

// ---- Result element types ---------------------------------------------------------------

static_assert(std::is_same_v<OperatorResult<SE, double>::Type, SE>);
// Mixed operands give an expression in either order, whichever side the number is on.
static_assert(std::is_same_v<OperatorResult<int, SE>::Type, SE>);
static_assert(std::is_same_v<OperatorResult<IV, int>::Type, SE>);
static_assert(std::is_same_v<OperatorResult<double, IV>::Type, SE>);
static_assert(std::is_same_v<OperatorResult<SE, IV>::Type, SE>);
// Two variables combine to an expression, since their sum or product is no longer a variable that
// could be set.
static_assert(std::is_same_v<OperatorResult<IV, IV>::Type, SE>);
// Plain numbers must keep their own type; the symbolic rules may not reach them.
static_assert(std::is_same_v<OperatorResult<double, double>::Type, double>);
static_assert(std::is_same_v<OperatorResult<int, int>::Type, int>);

// ---- The checks ---------------------------------------------------------------------------

struct CheckCase {
  const char* name;
  // Builds all its objects itself, so the cases share no state apart from the constant a and can
  // run in any order.
  std::function<void()> op;
  // Has to be the whole name before the first colon of the message. failsWith compares from the
  // start, so "vector" does not match a failure reported by var_vector.
  const char* source;
  // Compared character by character with the text of the assertion, blanks included: "i<M" and
  // "A.rows() == M" follow the spelling at the check.
  const char* condition;
};

class SymbolicChecks : public ::testing::TestWithParam<CheckCase> {};

// failsWith catches only std::runtime_error. If nothing is thrown or the message differs, the case
// fails, and its name tells which table entry it was.
TEST_P(SymbolicChecks, ReportSourceAndCondition) {
  const CheckCase& c = GetParam();
  EXPECT_TRUE(failsWith(c.op, c.source, c.condition)) << c.name;
}

// Reads an element and discards it (const access where the case says so).
template <class T, class... I> void read(const T& t, I... i) { (void)t(i...); }
// Taking T by non-const reference selects the writable element access, which has its own check.
// The assignment does not take place when the index is refused.
template <class T, class... I> void write(T& t, I... i) { t(i...) = SE(7); }

// Stands at namespace scope so that the lambdas in the table can use it without a capture.
const SE a(2.5);

// Index cases sit right at the edge, at -1 or at the size itself. Elsewhere all sizes but the one
// under test fit, so that the named check is the one that fires. The storage kinds spell their
// conditions differently: a size from the type or of Var storage appears as M or N, one of Ref
// storage as m or n.
const CheckCase checkCases[] = {
    {"fixed vector, index 3", [] { Vector<Fixed<3>, SE> v; write(v, 3); }, "fixed_vector", "i<M"},
    {"fixed vector, index -1", [] { Vector<Fixed<3>, SE> v; write(v, -1); }, "fixed_vector", "i>=0"},
    {"fixed vector, const index 3", [] { const Vector<Fixed<3>, SE> v; read(v, 3); }, "fixed_vector", "i<M"},
    {"fixed 2-vector of variables, const index 2", [] { const Vector<Fixed<2>, IV> v; read(v, 2); }, "fixed_vector", "i<M"},
    {"fixed vector made with 2", [] { Vector<Fixed<3>, SE> v(2, NONINIT); }, "fixed_vector", "m==M"},
    {"fixed vector made with 4 and a value", [] { Vector<Fixed<3>, SE> v(4, INIT, a); }, "fixed_vector", "m==M"},
    {"fixed row vector made with 2", [] { RowVector<Fixed<3>, SE> v(2, NONINIT); }, "fixed_row_vector", "n==N"},
    {"fixed row vector, index 3", [] { RowVector<Fixed<3>, SE> v; write(v, 3); }, "fixed_row_vector", "i<N"},
    {"fixed row vector, index -1", [] { RowVector<Fixed<3>, SE> v; write(v, -1); }, "fixed_row_vector", "i>=0"},
    {"var vector, copy of a range past its end", [] { (void)Vector<Var, SE>(3)(RangeV(2, 3)); }, "var_vector", "i<M"},
    {"fixed vector, write at a range past its end", [] { Vector<Fixed<3>, SE>().set(RangeV(2, 3), Vector<Var, SE>(2)); },
     "fixed_vector", "i<M"},
    {"fixed 3x3 made with 2x3", [] { Matrix<General, Fixed<3>, Fixed<3>, SE> A(2, 3, NONINIT); }, "fixed_general_matrix",
     "m==M && n==N"},
    {"fixed 3x2 made with 3x3 and a value", [] { Matrix<General, Fixed<3>, Fixed<2>, SE> A(3, 3, INIT, a); },
     "fixed_general_matrix", "m==M && n==N"},
    {"fixed 3x3, row 3", [] { Matrix<General, Fixed<3>, Fixed<3>, SE> A; write(A, 3, 0); }, "fixed_general_matrix", "i<M"},
    {"fixed 3x3, column -1", [] { Matrix<General, Fixed<3>, Fixed<3>, SE> A; write(A, 0, -1); }, "fixed_general_matrix",
     "j>=0"},
    {"fixed 3x3, const row -1", [] { const Matrix<General, Fixed<3>, Fixed<3>, SE> A; read(A, -1, 0); },
     "fixed_general_matrix", "i>=0"},
    {"fixed 2x2, const column 2", [] { const Matrix<General, Fixed<2>, Fixed<2>, SE> A; read(A, 0, 2); },
     "fixed_general_matrix", "j<N"},
    {"fixed 3x3 assigned a 2x3 matrix",
     [] {
       Matrix<General, Fixed<3>, Fixed<3>, SE> A;
       // The columns fit and only the rows are wrong, so the row condition has to be the one
       // reported.
       A = Matrix<General, Var, Var, SE>(2, 3);
     },
     "fixed_general_matrix", "A.rows() == M"},
    {"fixed 3x3 assigned a 3x2 matrix",
     [] {
       Matrix<General, Fixed<3>, Fixed<3>, SE> A;
       // Three rows pass the row check, which lets the column check be reached.
       A = Matrix<General, Var, Var, SE>(3, 2);
     },
     "fixed_general_matrix", "A.cols() == N"},
    {"3 x n made with 2 rows", [] { Matrix<General, Fixed<3>, Var, SE> A(2, 5, INIT, a); }, "fixed_var_general_matrix",
     "m==M"},
    {"3 x n, column 5 of 5", [] { Matrix<General, Fixed<3>, Var, SE> A(3, 5, INIT, a); write(A, 0, 5); },
     "fixed_var_general_matrix", "j<N"},
    {"3 x n, const row 3", [] { const Matrix<General, Fixed<3>, Var, SE> A(3, 5, INIT, a); read(A, 3, 0); },
     "fixed_var_general_matrix", "i<M"},
    {"3 x n, set column 5 of 5",
     [] {
       Matrix<General, Fixed<3>, Var, SE> A(3, 5, INIT, a);
       // The vector has the right three elements, so the index alone is at fault: 5 is the first
       // column past the end.
       A.set(5, Vector<Fixed<3>, SE>());
     },
     "fixed_var_general_matrix", "j<cols()"},
    {"3 x n, set a column of 2",
     [] {
       Matrix<General, Fixed<3>, Var, SE> A(3, 5, INIT, a);
       // Here the column exists and the length is wrong, the reverse of the case before.
       A.set(1, Vector<Var, SE>(2));
     },
     "fixed_var_general_matrix", "rows()==x.size()"},
    {"3 x n, set a row of 3",
     [] {
       Matrix<General, Fixed<3>, Var, SE> A(3, 5, INIT, a);
       A.set(0, RowVector<Var, SE>(3));
     },
     "fixed_var_general_matrix", "cols()==x.size()"},
    {"3 x n, set row 3 of 3",
     [] {
       Matrix<General, Fixed<3>, Var, SE> A(3, 5, INIT, a);
       // Five elements fit the five columns, which leaves row 3 of 3 as the only error.
       A.set(3, RowVector<Var, SE>(5));
     },
     "fixed_var_general_matrix", "i<rows()"},
    {"m x n, set a column of 3 into 2 rows",
     [] {
       Matrix<General, Var, Var, SE> A(2, 3);
       A.set(0, Vector<Var, SE>(3));
     },
     "var_general_matrix", "rows()==x.size()"},
    {"3 x n takes a 2 x 2 matrix",
     [] {
       Matrix<General, Fixed<3>, Var, SE> A;
       // This assignment takes over the source's size, but only in the run-time dimension. The
       // three rows belong to the type, so a source of two rows is refused.
       A <<= Matrix<General, Var, Var, SE>(2, 2);
     },
     "fixed_var_general_matrix", "M == src.rows()"},
    {"m x 3 made with 2 columns", [] { Matrix<General, Var, Fixed<3>, SE> A(4, 2, NONINIT); }, "var_fixed_general_matrix",
     "n==N"},
    {"m x 3, row 4 of 4", [] { Matrix<General, Var, Fixed<3>, SE> A(4, 3, INIT, a); write(A, 4, 0); },
     "var_fixed_general_matrix", "i<M"},
    {"m x 3 takes a 2 x 2 matrix",
     [] {
       Matrix<General, Var, Fixed<3>, SE> A;
       // The same with the roles exchanged: the rows may change, the three columns may not.
       A <<= Matrix<General, Var, Var, SE>(2, 2);
     },
     "var_fixed_general_matrix", "N == src.cols()"},
    {"m x n, row 2 of 2", [] { Matrix<General, Var, Var, SE> A(2, 3); write(A, 2, 0); }, "var_general_matrix", "i<M"},
    {"m x n, const column 3 of 3", [] { const Matrix<General, Var, Var, SE> A(2, 3); read(A, 0, 3); },
     "var_general_matrix", "j<N"},
    {"Ref matrix, row 2 of 2", [] { Matrix<General, Ref, Ref, SE> A(2, 3); write(A, 2, 0); }, "general_matrix", "i<m"},
    {"Ref matrix, const column -1", [] { const Matrix<General, Ref, Ref, SE> A(2, 3); read(A, 0, -1); },
     "general_matrix", "j>=0"},
    {"Ref view, column 2 of a 2-column view of 4",
     [] {
       Matrix<General, Ref, Ref, SE> A(4, 4), B;
       // The view covers columns 1 and 2 of A, so its column 2 would be column 3 of A, an element
       // that does exist. The check has to go by the size of the view and not by the storage
       // behind it.
       B.ref(A, RangeV(0, 3), RangeV(1, 2));
       read(B, 0, 2);
     },
     "general_matrix", "j<n"},
    {"Var vector, const index 3 of 3", [] { const Vector<Var, SE> v(3); read(v, 3); }, "var_vector", "i<M"},
    {"Var vector of variables, const index -1", [] { const Vector<Var, IV> v(2); read(v, -1); }, "var_vector", "i>=0"},
    {"Ref vector, const index 3 of 3", [] { const Vector<Ref, SE> v(3); read(v, 3); }, "vector", "i<m"},
    {"Ref vector of variables, const index 1 of 1", [] { const Vector<Ref, IV> v(1); read(v, 1); }, "vector", "i<m"},
    {"Var row vector, index 3 of 3", [] { RowVector<Var, SE> v(3); write(v, 3); }, "var_row_vector", "i<N"},
    {"Ref row vector, index 3 of 3", [] { RowVector<Ref, SE> v(3); write(v, 3); }, "row_vector", "i<n"},
    {"Ref row vector viewing a matrix row: begin",
     [] {
       Matrix<General, Ref, Ref, SE> A(3, 3);
       RowVector<Ref, SE> r;
       // Neighbours in a row of this column-major matrix lie three elements apart. begin() hands
       // out contiguous elements and so demands a stride of 1.
       r.ref(A, 1);
       (void)r.begin();
     },
     "row_vector", "lda==1"},
    {"add of vectors of 2 and 3",
     [] {
       Vector<Var, SE> x(2);
       add(x, Vector<Var, SE>(3));
     },
     "linear_algebra", "a1.size() == a2.size()"},
    {"add of row vectors of 3 and 2",
     [] {
       RowVector<Ref, SE> x(3);
       add(x, RowVector<Ref, SE>(2));
     },
     "linear_algebra", "a1.size() == a2.size()"},
    {"add of 2x2 and 3x2",
     [] {
       Matrix<General, Var, Var, SE> A(2, 2);
       // The columns agree, so the row condition is the one that fails; the next case swaps the
       // two.
       add(A, Matrix<General, Var, Var, SE>(3, 2));
     },
     "linear_algebra", "A1.rows() == A2.rows()"},
    {"add of 2x2 and 2x3",
     [] {
       Matrix<General, Var, Var, SE> A(2, 2);
       add(A, Matrix<General, Var, Var, SE>(2, 3));
     },
     "linear_algebra", "A1.cols() == A2.cols()"},
    {"sub of vectors of 3 and 2",
     [] {
       Vector<Var, SE> x(3);
       // The second operand holds variables instead of expressions. Mixed element types go through
       // the same size check.
       sub(x, Vector<Var, IV>(2));
     },
     "linear_algebra", "a1.size() == a2.size()"},
    {"sub of 2x2 and 3x2",
     [] {
       Matrix<General, Var, Var, SE> A(2, 2);
       sub(A, Matrix<General, Var, Var, SE>(3, 2));
     },
     "linear_algebra", "A1.rows() == A2.rows()"},
    {"sub of 2x2 and 2x3",
     [] {
       Matrix<General, Var, Var, SE> A(2, 2);
       sub(A, Matrix<General, Var, Var, SE>(2, 3));
     },
     "linear_algebra", "A1.cols() == A2.cols()"},
    {"2x3 matrix times a 2-vector",
     [] {
       Vector<Var, SE> y(2);
       // y has the two elements the result needs, so only the inner sizes, 3 and 2, disagree.
       mult(Matrix<General, Var, Var, SE>(2, 3), Vector<Var, SE>(2), y);
     },
     "linear_algebra", "A.cols() == x.size()"},
    {"2x3 matrix times a 2x2 matrix",
     [] {
       Matrix<General, Var, Var, SE> C(2, 2);
       mult(Matrix<General, Var, Var, SE>(2, 3), Matrix<General, Var, Var, SE>(2, 2), C);
     },
     "linear_algebra", "A1.cols() == A2.rows()"},
    {"operator* of a 3 x n matrix and a shorter vector",
     [] { (void)(Matrix<General, Fixed<3>, Var, SE>(3, 4, INIT, a) * Vector<Var, SE>(3)); }, "linear_algebra",
     "A.cols() == x.size()"},
};

// Each table entry becomes a test of its own, so one failing case does not hide the others.
INSTANTIATE_TEST_SUITE_P(Table, SymbolicChecks, ::testing::ValuesIn(checkCases));

TEST(SymbolicChecks, MessageNamesTheFunctionAndLine) {
  try {
    Vector<Fixed<3>, SE> v;
    // Index 3 is the first one past the end, and the access throws before anything is assigned.
    v(3) = a;
    FAIL() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    // "fixed_vector:<line>: <signature of operator()>: Assertion `i<M' failed."
    EXPECT_NE(m.find("fixed_vector:"), std::string::npos) << m;
    EXPECT_NE(m.find("operator()"), std::string::npos) << m;
    // The first colon ends the source name and the second the line number. In "fixed_vector:57:
    // ..." they are at 12 and 15, so the text between them starts at 13 and has 2 characters.
    const auto colon = m.find(':');
    const auto next = m.find(':', colon + 1);
    const std::string line = m.substr(colon + 1, next - colon - 1);
    // An empty text would pass the digit test below, because find_first_not_of then finds nothing
    // either.
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << m;
  }
}

// The extra parentheses keep the commas of the template arguments from splitting the macro's
// argument. The last two calls show that a run-time size of 0 is accepted beside the fixed 3.
TEST(SymbolicChecks, SizesFixedByTheTypeAndGivenAgainPass) {
  EXPECT_NO_THROW((Vector<Fixed<3>, SE>(3, NONINIT)));
  EXPECT_NO_THROW((RowVector<Fixed<3>, SE>(3, INIT, a)));
  EXPECT_NO_THROW((Matrix<General, Fixed<3>, Fixed<3>, SE>(3, 3, NONINIT)));
  EXPECT_NO_THROW((Matrix<General, Fixed<2>, Fixed<2>, SE>(2, 2, INIT, a)));
  EXPECT_NO_THROW((Matrix<General, Fixed<3>, Var, SE>(3, 0, INIT, a)));
  EXPECT_NO_THROW((Matrix<General, Var, Fixed<3>, SE>(0, 3, INIT, a)));
}

// Over double the same calls check nothing: the sizes given beside a fixed size are
// ignored, as the caller's duty.
TEST(SymbolicChecks, NumbersAreNotChecked) {
  EXPECT_NO_THROW((Vector<Fixed<3>, double>(2, NONINIT)));
  EXPECT_NO_THROW((RowVector<Fixed<3>, double>(5, INIT, 1.0)));
  EXPECT_NO_THROW((Matrix<General, Fixed<3>, Fixed<3>, double>(2, 7, INIT, 1.0)));
  // The 2 given for the rows is ignored in favour of the fixed 3, while the run-time 5 is used; B
  // below shows the same for the columns.
  const Matrix<General, Fixed<3>, Var, double> A(2, 5, INIT, 1.0);
  EXPECT_EQ(A.rows(), 3);
  EXPECT_EQ(A.cols(), 5);
  const Matrix<General, Var, Fixed<3>, int> B(4, 1, INIT, 2);
  EXPECT_EQ(B.rows(), 4);
  EXPECT_EQ(B.cols(), 3);
  // The 3 x 5 array holds 15 elements; element (1, 6) is the caller's business and lies inside it.
  EXPECT_NO_THROW((void)A(1, 6));
}

TEST(SymbolicChecks, FailedAccessLeavesTheObjectUnchanged) {
  Vector<Var, SE> v(2, INIT, a);
  // The check throws before an element is handed out, so the assignment has no target. The size
  // and both elements are compared afterwards.
  EXPECT_THROW(v(2) = SE(1), std::runtime_error);
  ASSERT_EQ(v.size(), 2);
  EXPECT_EQ(v(0), a);
  EXPECT_EQ(v(1), a);
}

// ---- New elements and their lifetimes -----------------------------------------------------

TEST(SymbolicStorage, NewElementsAreIntegerZeroOrNewVariables) {
  Vector<Var, SE> v;
  // NONINIT leaves numbers unset, but an expression has to hold some node, so new elements are the
  // integer 0. Code that fills only part of a matrix depends on this.
  v.resize(3, NONINIT);
  ASSERT_EQ(v.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(isIntConstant(v(i), 0));
  const Matrix<General, Fixed<3>, Fixed<3>, SE> F(3, 3, NONINIT);
  const Matrix<General, Ref, Ref, SE> R(2, 2, NONINIT);
  const Matrix<General, Var, Fixed<3>, SE> VF(2, 3, NONINIT);
  for (const SE& e : symtest::elementsOf(F)) EXPECT_TRUE(isIntConstant(e, 0));
  for (const SE& e : symtest::elementsOf(R)) EXPECT_TRUE(isIntConstant(e, 0));
  for (const SE& e : symtest::elementsOf(VF)) EXPECT_TRUE(isIntConstant(e, 0));

  const Vector<Fixed<3>, IV> x;
  const Vector<Var, IV> y(2);
  // Collects the nodes by address: three and two variables must give five entries, so no variable
  // is shared within a vector or between the two.
  std::set<const AST::Vertex*> symbols;
  for (int i = 0; i < 3; ++i) symbols.insert(x(i).get());
  for (int i = 0; i < 2; ++i) symbols.insert(y(i).get());
  EXPECT_EQ(symbols.size(), 5u);
  for (auto s : symbols) EXPECT_NE(dynamic_cast<const AST::Symbol*>(s), nullptr);
}

TEST(SymbolicStorage, InitFillsEveryElementWithOneNode) {
  const IV x;
  const SE e = sin(x);
  const Matrix<Rotation, Fixed<3>, Fixed<3>, SE> R(INIT, e);
  const Matrix<General, Fixed<3>, Var, SE> A(3, 4, INIT, e);
  // Filled with x, both elements are the same variable. Without INIT they would be two new ones.
  const Vector<Fixed<2>, IV> w(INIT, x);
  for (const SE& s : symtest::elementsOf(R)) EXPECT_EQ(s.get(), e.get());
  for (const SE& s : symtest::elementsOf(A)) EXPECT_EQ(s.get(), e.get());
  EXPECT_EQ(w(0).get(), x.get());
  EXPECT_EQ(w(1).get(), x.get());
}

// Elements keep their nodes alive exactly as long as the storage holding them lives.
TEST(SymbolicStorage, StorageReleasesItsNodes) {
  const IV x;
  // Watches the node without owning it, so expired() tells whether an element still holds it.
  std::weak_ptr<const AST::Vertex> node;
  // Each call points node at the expression it returns, and the local e is gone afterwards. From
  // then on only the container filled with the result keeps the node alive.
  const auto fresh = [&] {
    SE e = exp(x * SE(3.25));
    node = e;
    return e;
  };
  {
    // The temporary ends with this statement, so the four elements are the only owners left when
    // the node is checked.
    Vector<Var, SE> v(4, INIT, fresh());
    EXPECT_FALSE(node.expired());
  }
  EXPECT_TRUE(node.expired());
  {
    // Declared outside the inner block so that it outlives the matrix it looks into.
    Vector<Ref, SE> view;
    {
      Matrix<General, Ref, Ref, SE> A(3, 3, INIT, fresh());
      view.ref(A, RangeV(0, 1), 2);
    }
    EXPECT_FALSE(node.expired());  // the view keeps the block
  }
  EXPECT_TRUE(node.expired());
  {
    Matrix<General, Fixed<3>, Var, SE> A(3, 2, INIT, fresh());
    // The move passes the storage to B and leaves A with no columns. The node survives through B
    // alone and has to go when the block ends.
    Matrix<General, Fixed<3>, Var, SE> B(std::move(A));
    EXPECT_EQ(A.cols(), 0);
    EXPECT_FALSE(node.expired());
  }
  EXPECT_TRUE(node.expired());
  {
    // All three elements hold the node. Overwriting two of them leaves one owner, and the node may
    // go only with the third assignment.
    Vector<Fixed<3>, SE> f(INIT, fresh());
    f(0) = SE(1);
    f(1) = SE(1);
    EXPECT_FALSE(node.expired());
    f(2) = SE(1);
    EXPECT_TRUE(node.expired());
  }
}

TEST(SymbolicStorage, CopiesShareNodesViewsCopyCompactly) {
  Matrix<General, Ref, Ref, SE> A(4, 4);
  // Each element gets its own variable and factor, such as 23 times a new variable at (2, 3), so
  // an element copied from the wrong place would have another address.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) A(i, j) = SE(10 * i + j) * SE(IV());
  Matrix<General, Ref, Ref, SE> view;
  view.ref(A, RangeV(1, 2), RangeV(1, 2));
  const Matrix<General, Ref, Ref, SE> copy(view);
  // The view steps through storage with four elements per column, while the copy packs its two. A
  // reference count of 1 shows that it no longer shares the block with A.
  EXPECT_EQ(copy.ldim(), 2);
  EXPECT_EQ(copy.memory.refCount(), 1);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(copy(i, j).get(), A(i + 1, j + 1).get());

  const Matrix<General, Var, Var, SE> V(A);
  // The range must cover exactly three rows to fit the fixed dimension, and the columns are free.
  // G below is the same with rows and columns exchanged.
  const Matrix<General, Fixed<3>, Var, SE> F(A(RangeV(0, 2), RangeV(0, 3)));
  const Matrix<General, Var, Fixed<3>, SE> G(A(RangeV(0, 3), RangeV(0, 2)));
  const Vector<Var, SE> col(A.col(2));
  const RowVector<Var, SE> row(A.row(3));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(V(i, 3).get(), A(i, 3).get());
    EXPECT_EQ(G(i, 2).get(), A(i, 2).get());
    EXPECT_EQ(col(i).get(), A(i, 2).get());
    EXPECT_EQ(row(i).get(), A(3, i).get());
  }
  for (int j = 0; j < 4; ++j) EXPECT_EQ(F(2, j).get(), A(2, j).get());
}

TEST(SymbolicStorage, ResizingAssignmentTakesTheSourceVariables) {
  const Vector<Var, IV> source(3);
  // One target shrinks from 5 to 3 and the other grows from 1 to 3. In both, the variables they
  // were made with are replaced by those of the source, found again below by address.
  Vector<Var, IV> var(5);
  var <<= source;
  Vector<Ref, IV> ref(1);
  ref <<= source;
  Vector<Fixed<3>, IV> fixed;
  // A fixed vector cannot be resized, so it is first built from the run-time vector of matching
  // length and then assigned.
  fixed = Vector<Fixed<3>, IV>(source);
  ASSERT_EQ(var.size(), 3);
  ASSERT_EQ(ref.size(), 3);
  EXPECT_EQ(ref.ldim(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(var(i).get(), source(i).get());
    EXPECT_EQ(ref(i).get(), source(i).get());
    EXPECT_EQ(fixed(i).get(), source(i).get());
  }
}

TEST(SymbolicStorage, FixedMatrixAssignedFromARotation) {
  Matrix<Rotation, Fixed<3>, Fixed<3>, SE> R;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R(i, j) = SE(3 * i + j) + SE(IV());
  Matrix<General, Fixed<3>, Fixed<3>, SE> A;
  // The types differ in kind but not in size; the elements are taken over as nodes, without new
  // expressions being built.
  A = R;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(A(i, j).get(), R(i, j).get());
}

// ---- Products with a scalar -------------------------------------------------------------------

// Each element of A * s is the interned node of A(i, j) * s (element on the left); the
// result keeps A's storage and size.
template <class A, class S> void expectScaled(const A& x, const S& s) {
  // The scalar is passed in its own type, so the same helper covers expressions and plain
  // integers.
  const auto r = x * s;
  static_assert(std::is_same_v<typename std::decay_t<decltype(r)>::value_type, SE>);
  ASSERT_EQ(r.rows(), x.rows());
  ASSERT_EQ(r.cols(), x.cols());
  // SE(s) turns an integer into the integer constant the product is expected to use. Equal
  // expressions share one node, so comparing addresses checks both the form and the order of the
  // factors.
  for (int i = 0; i < x.rows(); ++i)
    for (int j = 0; j < x.cols(); ++j) EXPECT_EQ(r(i, j).get(), (x(i, j) * SE(s)).get()) << i << "," << j;
}

TEST(SymbolicProducts, EveryStorageScaledByAnExpression) {
  const IV x, y;
  // Uses another variable than the elements, so the factor cannot merge with anything inside them.
  const SE s = cos(y);
  const SE e = x * SE(2) + sin(x);
  expectScaled(Vector<Var, SE>(3, INIT, e), s);
  expectScaled(RowVector<Var, SE>(2, INIT, e), s);
  expectScaled(Matrix<General, Var, Var, SE>(2, 3, INIT, e), s);
  expectScaled(Vector<Fixed<3>, SE>(INIT, e), s);
  expectScaled(RowVector<Fixed<3>, SE>(INIT, e), s);
  expectScaled(Matrix<General, Fixed<3>, Var, SE>(3, 2, INIT, e), s);
  expectScaled(Matrix<General, Var, Fixed<3>, SE>(2, 3, INIT, e), s);
  expectScaled(Matrix<General, Fixed<3>, Fixed<3>, SE>(INIT, e), s);
  expectScaled(Vector<Ref, SE>(4, INIT, e), s);
  expectScaled(Matrix<General, Ref, Ref, SE>(2, 2, INIT, e), s);
  // The operands stand inside decltype and are not evaluated; only the result type matters, which
  // has to keep the storage of the left operand.
  static_assert(std::is_same_v<decltype(Vector<Ref, SE>() * s), Vector<Ref, SE>>);
  static_assert(std::is_same_v<decltype(Matrix<General, Fixed<3>, Var, SE>() * s), Matrix<General, Fixed<3>, Var, SE>>);
}

TEST(SymbolicProducts, VariablesTimesAnInteger) {
  expectScaled(Vector<Var, IV>(3), 2);
  // Fixed and run-time sizes alike have to turn variables into expressions here, since a scaled
  // variable is no longer a variable.
  expectScaled(Vector<Fixed<3>, IV>(), -1);
  expectScaled(Vector<Fixed<2>, IV>(), 5);
  expectScaled(Vector<Ref, IV>(2), 3);
  static_assert(std::is_same_v<decltype(Vector<Fixed<2>, IV>() * 2), Vector<Fixed<2>, SE>>);
  static_assert(std::is_same_v<decltype(Vector<Ref, IV>() * 2), Vector<Ref, SE>>);
  // Times 1 the engine's rules leave the variable itself.
  const Vector<Var, IV> v(2);
  const Vector<Var, SE> w = v * 1;
  EXPECT_EQ(w(0).get(), v(0).get());
}

TEST(SymbolicProducts, ConstantsFoldWithoutComputingNumbers) {
  const Vector<Fixed<3>, SE> v({SE(1), SE(2), SE(-3)});
  const Vector<Fixed<3>, SE> r = v * SE(2);
  EXPECT_TRUE(isIntConstant(r(0), 2));
  EXPECT_TRUE(isIntConstant(r(1), 4));
  EXPECT_TRUE(isIntConstant(r(2), -6));
  // A variable times the integer 0 becomes the integer 0, so no trace of the variable is left in
  // the result.
  const Matrix<General, Var, Var, SE> Z = Matrix<General, Var, Var, SE>(2, 2, INIT, SE(IV())) * SE(0);
  for (const SE& e : symtest::elementsOf(Z)) EXPECT_TRUE(isIntConstant(e, 0));
}

} // namespace
} // namespace talvix
