// Text form of matrices of symbolic expressions and of independent variables, and of
// diagonal matrices: the writers' texts, the readers' results and failures, round trips.

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "matrix/matrices.h"
#include "matrix/matrix_reader.h"
#include "matrix/matrix_writer.h"
#include "matrix/symbolic_expression.h"
#include "matrix/symbolic_matrix_text.h"
#include "matrix/tests/symbolic_matrix_eval.h"

namespace talvix {
namespace {

using namespace symtest;
typedef Matrix<Rotation, Fixed<3>, Fixed<3>, SE> RotS;

// The reader appends the unread rest of the stream to this text, so a test expects parseMessage
// plus that rest. For "[1, x]" the x is already consumed and the rest is "]".
const std::string parseMessage =
    "The stream does not contain a valid scalar, vector or matrix expression. Not parsed content of stream:\n";

// The type counts as well as the value: a node holding the double 2.0 fails the cast to
// Constant<long>, so this returns false for it even when value is 2. That lets the tests tell "2"
// from "2." after reading.
bool isIntConstant(const SE& e, long value) {
  auto c = std::dynamic_pointer_cast<const AST::Constant<long>>(e);
  return c && c->getValue() == value;
}
// Gives null for integer constants, variables and operations. The result points into the node that
// e holds, so some expression must keep that node alive while the pointer is used.
const AST::Constant<double>* doubleConstant(const SE& e) { return dynamic_cast<const AST::Constant<double>*>(e.get()); }

template <class M> std::string text(const M& A) {
  std::ostringstream os;
  os << A;
  return os.str();
}

// Whatever follows the matrix in t is dropped with the local stream, so tests that look at the
// rest or at the stream flags use a stream of their own. Exceptions of the reader pass through to
// the caller.
template <class M> M readFrom(const std::string& t) {
  std::istringstream is(t);
  M A;
  is >> A;
  return A;
}

// The message of the std::runtime_error thrown by f ("" when none).
template <class F> std::string errorOf(F&& f) {
  // boost::bad_lexical_cast derives from std::bad_cast and not from std::runtime_error, so it is
  // not caught here. Tests that expect it use EXPECT_THROW instead.
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// The cast is unchecked and relies on an IV holding a Symbol node. For a general SE, whose node
// may be a constant or an operation, a dynamic_cast is needed.
std::string uuidOf(const IV& v) { return static_cast<const AST::Symbol&>(*v.get()).getUUIDStr(); }

// ---- Writing matrices of expressions -------------------------------------------------------

TEST(SymbolicMatrixWriter, LayoutOfEveryShape) {
  const IV x;
  const std::string u = uuidOf(x);
  EXPECT_EQ(text(Matrix<General, Var, Var, SE>(std::vector<std::vector<SE>>{{1, 2}, {3, 4}})), "[1, 2; 3, 4]");
  EXPECT_EQ(text(Vector<Var, SE>({SE(1), SE(2), SE(3)})), "[1; 2; 3]");
  EXPECT_EQ(text(RowVector<Var, SE>({SE(1), SE(2), SE(3)})), "[1, 2, 3]");
  EXPECT_EQ(text(RowVector<Fixed<3>, SE>({SE(1), SE(2), SE(3)})), "[1, 2, 3]");
  // Double constants are written with a mantissa and an exponent of at least two digits, integer
  // constants plainly: 0.5 gives 5.0e-01, while 1 gives 1.
  EXPECT_EQ(text(Vector<Fixed<2>, SE>({SE(0.5), SE(x)})), "[5.0e-01; " + u + "]");
  EXPECT_EQ(text(Matrix<General, Fixed<1>, Var, SE>(1, 1, INIT, sin(x))), "[sin(" + u + ")]");
  Matrix<Symmetric, Var, Var, SE> S(2);
  S(0, 0) = SE(1);
  S(1, 0) = SE(2);
  S(1, 1) = SE(3);
  // Index 1 is element (0, 1), so this shape is stored by rows. The symmetric Ref shape has (0, 1)
  // at index 2, as StoresByTheDestinationsStorage uses it.
  S.ele[1] = SE(99);  // the unstored triangle is never read
  EXPECT_EQ(text(S), "[1, 2; 2, 3]");
  EXPECT_EQ(text(Matrix<General, Var, Var, SE>()), "[]");
  EXPECT_EQ(text(Matrix<Symmetric, Ref, Ref, SE>(0)), "[]");
  // Rows without columns still get their separators, so three rows give two semicolons. This keeps
  // a 3x0 matrix distinct from one without rows, which is "[]".
  EXPECT_EQ(text(Matrix<General, Ref, Ref, SE>(3, 0)), "[; ; ]");
  EXPECT_EQ(text(Matrix<General, Var, Fixed<2>, SE>(1, 2, INIT, SE(-7))), "[-7, -7]");
  // Two matrices stand directly next to each other.
  std::ostringstream os;
  os << Vector<Fixed<2>, SE>(INIT, SE(1)) << RowVector<Fixed<2>, SE>(INIT, SE(2));
  EXPECT_EQ(os.str(), "[1; 1][2, 2]");
  // The stream's number format has no influence.
  std::ostringstream fixed;
  // With these settings a plain double 1024.0 would appear as 1024.00. The expected 1.024e03 shows
  // that the writer formats numbers independently of the caller's stream.
  fixed.precision(2);
  fixed << std::fixed << Vector<Fixed<2>, SE>({SE(1024.0), SE(1)});
  EXPECT_EQ(fixed.str(), "[1.024e03; 1]");
}

// An external function cannot be written: the text stays incomplete.
struct Twice : AST::ScalarFunctionWrapArg {
  double operator()(const Args& a) const override { return 2 * *a[0]; }
  // The function is 2x, so its derivative in the direction a[1] is 2 * a[1] wherever a[0] lies,
  // and the second derivative is 0.
  double dirDer(const Args& a) const override { return 2 * *a[1]; }
  double dirDirDer(const Args&) const override { return 0; }
};

TEST(SymbolicMatrixWriter, ExternalFunctionsCannotBeWritten) {
  const IV x;
  const SE f = AST::NativeFunction::create(std::make_shared<Twice>(), {SE(x)}, {}, {});
  const Vector<Var, SE> v({SE(1), f});
  std::ostringstream os;
  EXPECT_EQ(errorOf([&] { os << v; }), "Cannot serialize a symbolic expression containing a function.");
  // The opening bracket reaches the stream before the exception, so a caller that catches it must
  // discard what was written. The test fixes just this first character and not how much follows.
  EXPECT_EQ(os.str().substr(0, 1), "[");
}

// ---- Round trips ---------------------------------------------------------------------------------

// Written and read back into the same type: the same interned nodes.
template <class M> void roundTrip(int rows, int cols, const std::vector<SE>& pool) {
  // Sizes are passed at run time even for fixed shapes, so one template serves them all. For a
  // fixed dimension the caller has to pass the shape's own number.
  M A = detail::makeResult<M>(rows, cols);
  int k = 0;
  detail::forEach(A, A.rows(), A.cols(), [&](int i, int j) {
    if constexpr (std::is_same_v<typename M::shape_type, Symmetric>) {
      // In a symmetric matrix (i, j) and (j, i) name the same stored element. Without this return
      // a second pool entry could overwrite the first, and k would advance for elements that have
      // no storage of their own.
      if (i < j) return;
    }
    // The pool is reused from its start when the matrix has more elements than entries: with 8
    // entries, k = 8 takes pool[0] again. The pool must not be empty because of the modulo.
    A(i, j) = pool[k++ % pool.size()];
  });
  const std::string t = text(A);
  // A is still alive here and holds its variables, so the reader finds them by UUID. If they had
  // been released, it would create new variables and the pointer comparison below would fail.
  const M B = readFrom<M>(t);
  // A wrong size must end this helper, because the loops below index B with A's sizes. ASSERT
  // returns from the helper alone; the calling test goes on with its next shape.
  ASSERT_EQ(B.rows(), A.rows()) << t;
  ASSERT_EQ(B.cols(), A.cols()) << t;
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) EXPECT_EQ(B(i, j).get(), A(i, j).get()) << t << " at " << i << "," << j;
  EXPECT_EQ(text(B), t);
}

TEST(SymbolicMatrixText, EveryShapeRoundTrips) {
  const IV x, y;
  // The double constants 0.5, -0.375 and 1024.0 have exact binary values and short decimal texts,
  // so they come back bit for bit and give the same node. An arbitrary double may come back
  // slightly off, which the pointer comparison would reject; such values have their own test with
  // a tolerance.
  const std::vector<SE> pool = {SE(x), SE(3), sin(x) * SE(y), SE(0.5), pow(SE(y), SE(2)), SE(-0.375),
                                condition(SE(x), SE(1024.0), atan2(y, x)), SE(-4)};
  roundTrip<Matrix<General, Ref, Ref, SE>>(2, 3, pool);
  roundTrip<Matrix<General, Var, Var, SE>>(3, 2, pool);
  roundTrip<Matrix<General, Var, Fixed<1>, SE>>(4, 1, pool);
  roundTrip<Matrix<General, Var, Fixed<2>, SE>>(2, 2, pool);
  roundTrip<Matrix<General, Var, Fixed<3>, SE>>(3, 3, pool);
  roundTrip<Matrix<General, Fixed<1>, Var, SE>>(1, 5, pool);
  roundTrip<Matrix<General, Fixed<2>, Var, SE>>(2, 3, pool);
  roundTrip<Matrix<General, Fixed<3>, Var, SE>>(3, 1, pool);
  roundTrip<Matrix<General, Fixed<2>, Fixed<1>, SE>>(2, 1, pool);
  roundTrip<Matrix<General, Fixed<3>, Fixed<1>, SE>>(3, 1, pool);
  roundTrip<Matrix<General, Fixed<4>, Fixed<1>, SE>>(4, 1, pool);
  roundTrip<Matrix<General, Fixed<5>, Fixed<1>, SE>>(5, 1, pool);
  roundTrip<Matrix<General, Fixed<6>, Fixed<1>, SE>>(6, 1, pool);
  roundTrip<Matrix<General, Fixed<1>, Fixed<2>, SE>>(1, 2, pool);
  roundTrip<Matrix<General, Fixed<1>, Fixed<3>, SE>>(1, 3, pool);
  roundTrip<Matrix<General, Fixed<1>, Fixed<4>, SE>>(1, 4, pool);
  roundTrip<Matrix<General, Fixed<1>, Fixed<5>, SE>>(1, 5, pool);
  roundTrip<Matrix<General, Fixed<1>, Fixed<6>, SE>>(1, 6, pool);
  roundTrip<Matrix<General, Fixed<2>, Fixed<2>, SE>>(2, 2, pool);
  roundTrip<Matrix<General, Fixed<3>, Fixed<3>, SE>>(3, 3, pool);
  roundTrip<Matrix<General, Fixed<6>, Fixed<6>, SE>>(6, 6, pool);
  roundTrip<Matrix<Symmetric, Ref, Ref, SE>>(3, 3, pool);
  roundTrip<Matrix<Symmetric, Fixed<2>, Fixed<2>, SE>>(2, 2, pool);
  roundTrip<Matrix<Symmetric, Fixed<3>, Fixed<3>, SE>>(3, 3, pool);
  roundTrip<RotS>(3, 3, pool);
  roundTrip<Vector<Var, SE>>(3, 1, pool);
  roundTrip<Vector<Ref, SE>>(2, 1, pool);
  roundTrip<SquareMatrix<Var, SE>>(2, 2, pool);
}

// Floating-point constants written and read back agree within 2 ulp.
TEST(SymbolicMatrixText, FloatingConstantsRoundTripWithin2Ulp) {
  // With a mantissa below 10 and exponents from -300 to 300, magnitudes stay between about 1e-300
  // and 1e301. That is inside the normal range of double, so neither overflow nor denormal numbers
  // disturb the ulp bound.
  std::uniform_real_distribution<double> mantissa(1, 10);
  std::uniform_int_distribution<int> exponent(-300, 300);
  Vector<Var, SE> v(200);
  std::vector<double> values(v.size());
  for (int i = 0; i < v.size(); ++i) {
    values[i] = (i % 2 ? -1 : 1) * mantissa(rng()) * std::pow(10.0, exponent(rng()));
    v(i) = SE(values[i]);
  }
  const Vector<Var, SE> w = readFrom<Vector<Var, SE>>(text(v));
  for (int i = 0; i < v.size(); ++i) {
    const auto* c = doubleConstant(w(i));
    // The pointer is dereferenced next. It would be null if a value had come back as an integer
    // constant, so this also checks that doubles stay doubles.
    ASSERT_NE(c, nullptr) << i;
    // One ulp is measured as the distance to the neighbouring double towards zero. The values are
    // never 0, so this distance is positive; at a power of two it is the smaller of the two
    // neighbouring gaps, which makes the bound stricter.
    EXPECT_LE(std::abs(c->getValue() - values[i]), 2 * std::abs(std::nextafter(values[i], 0.0) - values[i]))
        << text(Vector<Fixed<1>, double>(INIT, values[i]));
  }
}

// ---- Reading matrices of expressions -----------------------------------------------------------------

TEST(SymbolicMatrixReader, ElementsAreConstantsVariablesAndSimplifiedOperations) {
  const Matrix<General, Var, Var, SE> ints = readFrom<Matrix<General, Var, Var, SE>>("[1, 2; 3, 4]");
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(isIntConstant(ints(k / 2, k % 2), k + 1));
  // A blank separates columns and a line end separates rows, just as "," and ";" do. The point
  // alone makes "2." a double constant, while 1, 3 and 4 stay integers.
  const Matrix<General, Var, Var, SE> mixed = readFrom<Matrix<General, Var, Var, SE>>("[1 2.\n3,4]");
  EXPECT_TRUE(isIntConstant(mixed(0, 0), 1));
  ASSERT_NE(doubleConstant(mixed(0, 1)), nullptr);
  EXPECT_EQ(doubleConstant(mixed(0, 1))->getValue(), 2.0);
  EXPECT_TRUE(isIntConstant(mixed(1, 1), 4));

  // Operations on constants are folded; the written text shows the constant.
  const Vector<Var, SE> folded = readFrom<Vector<Var, SE>>("[plus(1,2); mult(2,3)]");
  // Folding integers yields an integer constant: plus(1,2) becomes the long 3 and not the double
  // 3.0, which isIntConstant would reject.
  EXPECT_TRUE(isIntConstant(folded(0), 3));
  EXPECT_EQ(text(folded), "[3; 6]");

  // A bare element is a 1x1 matrix wherever one row and one column fit.
  const IV x;
  const std::string u = uuidOf(x);
  // Leading blanks are skipped and reading ends with the closing parenthesis of the element, so "
  // tail" is no error.
  const Matrix<General, Var, Var, SE> bare = readFrom<Matrix<General, Var, Var, SE>>("  sin(" + u + ") tail");
  ASSERT_EQ(bare.rows(), 1);
  EXPECT_EQ(bare(0, 0).get(), sin(x).get());
  EXPECT_EQ((readFrom<Vector<Ref, SE>>("sin(" + u + ")").rows()), 1);
  // The 1x1 result has the single column a column vector needs, so the row count is what fails.
  // For the row vector below the row count fits and the columns are reported.
  EXPECT_EQ(errorOf([&] { readFrom<Vector<Fixed<3>, SE>>("sin(" + u + ")"); }),
            "The input has 1 rows but 3 rows are required.");
  EXPECT_EQ(errorOf([&] { readFrom<RowVector<Fixed<3>, SE>>("sin(" + u + ")"); }),
            "The input has 1 columne but 3 columns are required.");
}

TEST(SymbolicMatrixReader, UuidsNameVariables) {
  const IV x;
  const std::string u = uuidOf(x);
  const Vector<Var, SE> v = readFrom<Vector<Var, SE>>("[" + u + "; plus(" + u + ",1)]");
  EXPECT_EQ(v(0).get(), x.get());
  // The reader builds operations as the operators do, so plus(x,1) from the text is the same
  // interned node as SE(x) + SE(1), and comparing pointers is enough.
  EXPECT_EQ(v(1).get(), (SE(x) + SE(1)).get());

  // A UUID that no living variable carries gives a new variable with exactly that UUID,
  // and the same one again while it is held.
  const std::string fresh = "0b3c9d2e-1f4a-4b6c-8d7e-9f0a1b2c3d4e";
  const RowVector<Var, SE> first = readFrom<RowVector<Var, SE>>("[" + fresh + ", " + fresh + "]");
  const auto* symbol = dynamic_cast<const AST::Symbol*>(first(0).get());
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->getUUIDStr(), fresh);
  EXPECT_EQ(first(1).get(), first(0).get());
  // first still holds the variable, so this separate read finds it again. The temporary vector
  // lives until the end of the full expression, so its pointer is valid during the comparison.
  EXPECT_EQ((readFrom<Vector<Fixed<2>, SE>>("[" + fresh + "; 1]")(0).get()), first(0).get());
}

TEST(SymbolicMatrixReader, FailuresLeaveTheDestinationUnchanged) {
  Matrix<General, Var, Var, SE> A(1, 1, INIT, SE(5));
  // A is captured by reference and shared by all failing reads below, so each call looks at its
  // current state. The 5 is a value that none of the texts contains.
  const auto unchanged = [&] { return A.rows() == 1 && A.cols() == 1 && isIntConstant(A(0, 0), 5); };
  // 36 characters is the length of a UUID's text. This element fails in the conversion and not in
  // the parser, hence the different exception type.
  std::istringstream digits("[" + std::string(36, '1') + "]");
  EXPECT_THROW(digits >> A, boost::bad_lexical_cast);
  EXPECT_TRUE(unchanged());
  std::istringstream dashes(std::string(36, '-'));
  EXPECT_THROW(dashes >> A, boost::bad_lexical_cast);
  std::istringstream bad("[1, x]");
  EXPECT_EQ(errorOf([&] { bad >> A; }), parseMessage + "]");
  EXPECT_TRUE(unchanged());
  std::istringstream ragged("[1, 2; 3]");
  EXPECT_EQ(errorOf([&] { ragged >> A; }), "The rows of the input have different length.");
  EXPECT_TRUE(unchanged());
  // An operation the rules refuse (a division by the constant 0).
  std::istringstream illegal("[div(1,0)]");
  EXPECT_THROW(illegal >> A, std::runtime_error);
  EXPECT_TRUE(unchanged());
}

// Nesting deeper than the bound is an error, not a stack overflow; the next read is fine.
TEST(SymbolicMatrixReader, NestingDepthIsBounded) {
  // For depth 2 this gives "sin(sin(1.5))".
  const auto nested = [](int depth) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "sin(";
    t += "1.5";
    for (int i = 0; i < depth; ++i) t += ")";
    return t;
  };
  Vector<Var, SE> v;
  // The first depth is the smallest that must fail, the second one is far beyond the bound.
  for (int depth : {maxSymbolicTextDepth + 1, 100000}) {
    // The element 1 is read before the deep one fails. That v still has size 0 afterwards shows
    // that no partial result is stored.
    std::istringstream deep("[1; " + nested(depth) + "]");
    const std::string m = errorOf([&] { deep >> v; });
    EXPECT_NE(m.find("nested deeper"), std::string::npos) << m.substr(0, 200);
    EXPECT_EQ(v.size(), 0);
  }
  // Exactly maxSymbolicTextDepth levels are accepted, so the bound is inclusive.
  std::istringstream fine("[" + nested(maxSymbolicTextDepth) + "; 2]");
  fine >> v;
  EXPECT_EQ(v.size(), 2);
}

TEST(SymbolicMatrixReader, EmptyTexts) {
  EXPECT_EQ((readFrom<Matrix<General, Ref, Ref, SE>>("[]").rows()), 0);
  // Blanks and a line end between the brackets do not count as a row separator when there are no
  // elements.
  EXPECT_EQ((readFrom<Matrix<General, Var, Var, SE>>("[ \n ]").cols()), 0);
  // "[]" fits any shape whose row count is free, even with three fixed columns. With fixed rows it
  // is an error, and the fixed symmetric shape reports it with a message of its own.
  const Matrix<General, Var, Fixed<3>, SE> noRows = readFrom<Matrix<General, Var, Fixed<3>, SE>>("[]");
  EXPECT_EQ(noRows.rows(), 0);
  EXPECT_EQ((readFrom<Matrix<Symmetric, Ref, Ref, SE>>("[]").rows()), 0);
  EXPECT_EQ(errorOf([] { readFrom<Matrix<General, Fixed<3>, Var, SE>>("[]"); }),
            "The input has 0 rows but 3 rows are required.");
  EXPECT_EQ(errorOf([] { readFrom<RotS>("[]"); }), "The input has 0 rows but 3 rows are required.");
  EXPECT_EQ(errorOf([] { readFrom<Matrix<Symmetric, Fixed<2>, Fixed<2>, SE>>("[]"); }),
            "The number of rows does not match.");
}

TEST(SymbolicMatrixReader, StoresByTheDestinationsStorage) {
  // Fixed symmetric: the whole storage is copied, the unstored triangle becomes 0.
  Matrix<Symmetric, Fixed<2>, Fixed<2>, SE> S2;
  S2.ei(0, 1) = SE(42);
  std::istringstream s2("[1, 2; 2, 3]");
  s2 >> S2;
  // ei looks at the raw storage, while operator() maps (0, 1) to the stored (1, 0). So the same
  // index gives 0 here and 2 in the next check.
  EXPECT_TRUE(isIntConstant(S2.ei(0, 1), 0));
  EXPECT_TRUE(isIntConstant(S2(0, 1), 2));
  EXPECT_TRUE(isIntConstant(S2(1, 1), 3));
  // Symmetric Ref of the same order keeps its upper triangle.
  Matrix<Symmetric, Ref, Ref, SE> SR(2);
  SR.ele[2] = SE(42);  // (0, 1) in column-major storage
  std::istringstream sr("[1, 2; 2, 3]");
  sr >> SR;
  EXPECT_TRUE(isIntConstant(SR.ele[2], 42));
  EXPECT_TRUE(isIntConstant(SR(0, 1), 2));

  // A Ref view of the same size is written through; of another size it is detached.
  Matrix<General, Ref, Ref, SE> big(3, 3, INIT, SE(9)), view;
  // The ranges include both ends, so view is 2x2 and view(i, j) is big(i + 1, j + 1). The 3 read
  // into view(1, 0) thus appears in big(2, 1).
  view.ref(big, RangeV(1, 2), RangeV(1, 2));
  std::istringstream same("[1, 2; 3, 4]");
  same >> view;
  EXPECT_TRUE(isIntConstant(big(2, 1), 3));
  std::istringstream other("[5, 6, 7]");
  // The 1x3 input does not fit the 2x2 view, so view gets storage of its own. big(1, 1) keeps the
  // 1 of the previous read and does not become 5.
  other >> view;
  EXPECT_EQ(view.cols(), 3);
  EXPECT_TRUE(isIntConstant(big(1, 1), 1));

  // A rotation takes any nine elements.
  const RotS R = readFrom<RotS>("[1, 2, 3; 4, 5, 6; 7, 8, 9]");
  EXPECT_TRUE(isIntConstant(R(2, 0), 7));
}

TEST(SymbolicMatrixReader, StreamFlagsAndRest) {
  std::istringstream ok("[1; 2] )=rest");
  Vector<Var, SE> v;
  ok >> v;
  // skipws has to be set again on every way out: after success, after a parse error and after an
  // element that cannot be converted. Otherwise the caller's next >> would stop skipping blanks.
  EXPECT_TRUE(ok.flags() & std::ios_base::skipws);
  std::string rest;
  // getline keeps leading blanks, unlike >>, so the comparison shows that nothing after the
  // closing bracket was consumed, not even the blank.
  std::getline(ok, rest);
  EXPECT_EQ(rest, " )=rest");
  std::istringstream parse("[1,]");
  EXPECT_THROW(parse >> v, std::runtime_error);
  EXPECT_TRUE(parse.flags() & std::ios_base::skipws);
  std::istringstream element("[" + std::string(36, 'a') + "]");
  EXPECT_THROW(element >> v, boost::bad_lexical_cast);
  EXPECT_TRUE(element.flags() & std::ios_base::skipws);
}

// ---- Diagonal matrices ---------------------------------------------------------------------------

TEST(DiagonalMatrixText, WritesTheFullSquare) {
  DiagMat D(2);
  D(0) = 1;
  D(1) = -2.5;
  // Just the diagonal is set; the writer fills in the other elements as 0.0e00, so the text is
  // that of an ordinary square matrix.
  EXPECT_EQ(text(D), "[1.0e00, 0.0e00; 0.0e00, -2.5e00]");
  EXPECT_EQ(text(DiagMat()), "[]");
  const DiagMat back = readFrom<DiagMat>(text(D));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back(0), 1);
  EXPECT_EQ(back(1), -2.5);
}

TEST(DiagonalMatrixText, Reading) {
  EXPECT_EQ(readFrom<DiagMat>("[]").size(), 0);
  const DiagMat bare = readFrom<DiagMat>("4.5");
  ASSERT_EQ(bare.size(), 1);
  EXPECT_EQ(bare(0), 4.5);
  // Off-diagonal elements of magnitude 1e-13 pass as zero with either sign and are dropped. The
  // first failing case below, with 2e-13, marks the other side of the tolerance.
  const DiagMat tol = readFrom<DiagMat>("[1, 1e-13; -1e-13, 2]");
  EXPECT_EQ(tol(1), 2);
  // Comparisons with NaN are false, so the NaN at (0, 1) does not count as exceeding the
  // tolerance. The one on the diagonal is stored like any value.
  const DiagMat nan = readFrom<DiagMat>("[nan, nan; 0, 1]");
  EXPECT_TRUE(std::isnan(nan(0)));
  struct Case {
    const char* text;
    const char* message;
  };
  // Any input that is not square gets the row length message, even if its rows agree, as in the
  // 2x3 case. "[1, 5; 0]" breaks both rules, and the 5 in the first row is reported before the
  // short second row.
  const Case cases[] = {
      {"[1, 2e-13; 0, 1]", "The input is not diagonal."},
      {"[1, 0, 0; 0, 1, 0]", "The rows of the input have different lenght."},
      {"[1, 0; 0, 1; 0, 0]", "The rows of the input have different lenght."},
      {"[1, 5; 0]", "The input is not diagonal."},
      {"[1; 0]", "The rows of the input have different lenght."},
      {"[1, x]", "The stream does not contain a valid scalar, vector or matrix expression. Not parsed content of stream:\n]"},
  };
  for (const Case& c : cases) {
    DiagMat D(1, INIT, 7.0);
    std::istringstream is(c.text);
    EXPECT_EQ(errorOf([&] { is >> D; }), c.message) << c.text;
    ASSERT_EQ(D.size(), 1);
    EXPECT_EQ(D(0), 7.0);
  }
}

TEST(DiagonalMatrixText, ViewsSeeSameSizeReadsOnly) {
  DiagMat D(2, INIT, 1.0), view;
  // view shares D's storage, and here the owner is the one read into. A read of the same size
  // changes the shared elements; the 3x3 read gives D new storage and leaves view with the old two
  // elements.
  view.ref(D);
  std::istringstream same("[3, 0; 0, 4]");
  same >> D;
  EXPECT_EQ(view(1), 4);
  std::istringstream other("[5, 0, 0; 0, 6, 0; 0, 0, 7]");
  other >> D;
  EXPECT_EQ(D.size(), 3);
  EXPECT_EQ(view.size(), 2);
  EXPECT_EQ(view(1), 4);
}

// ---- Matrices of independent variables -------------------------------------------------------------

TEST(VariableMatrixText, WritesUuids) {
  // The vector can be const because its elements are variables from construction; there is nothing
  // to fill in.
  const Vector<Var, IV> x(3);
  const std::string u0 = uuidOf(x(0)), u1 = uuidOf(x(1)), u2 = uuidOf(x(2));
  EXPECT_EQ(text(x), "[" + u0 + "; " + u1 + "; " + u2 + "]");
  EXPECT_EQ(text(RowVector<Var, IV>(x.T())), "[" + u0 + ", " + u1 + ", " + u2 + "]");
  Matrix<General, Ref, Ref, IV> M(2, 2);
  M(0, 0) = x(0);
  M(0, 1) = x(1);
  M(1, 0) = x(2);
  // x(0) stands in two places, and its UUID appears twice in the text.
  M(1, 1) = x(0);
  EXPECT_EQ(text(M), "[" + u0 + ", " + u1 + "; " + u2 + ", " + u0 + "]");
  EXPECT_EQ(text(Matrix<General, Ref, Ref, IV>()), "[]");
  EXPECT_EQ(text(Matrix<General, Ref, Ref, IV>(3, 0)), "[; ; ]");
}

// Written and read back in the same process: the very same variables.
template <class M> void variableRoundTrip(int rows, int cols) {
  // No pool is needed as in roundTrip, since new elements are already variables. A must outlive
  // the read so that the UUIDs lead back to the same nodes.
  const M A = detail::makeResult<M>(rows, cols);
  const M B = readFrom<M>(text(A));
  ASSERT_EQ(B.rows(), A.rows());
  ASSERT_EQ(B.cols(), A.cols());
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) EXPECT_EQ(B(i, j).get(), A(i, j).get());
}

TEST(VariableMatrixText, EveryShapeRoundTrips) {
  variableRoundTrip<Matrix<General, Ref, Ref, IV>>(2, 3);
  variableRoundTrip<Matrix<General, Var, Fixed<1>, IV>>(3, 1);
  variableRoundTrip<Matrix<General, Fixed<1>, Var, IV>>(1, 4);
  variableRoundTrip<Matrix<General, Fixed<2>, Fixed<1>, IV>>(2, 1);
  variableRoundTrip<Matrix<General, Fixed<3>, Fixed<1>, IV>>(3, 1);
  variableRoundTrip<Matrix<General, Fixed<4>, Fixed<1>, IV>>(4, 1);
  variableRoundTrip<Matrix<General, Fixed<5>, Fixed<1>, IV>>(5, 1);
  variableRoundTrip<Matrix<General, Fixed<6>, Fixed<1>, IV>>(6, 1);
  variableRoundTrip<Matrix<General, Fixed<1>, Fixed<2>, IV>>(1, 2);
  variableRoundTrip<Matrix<General, Fixed<1>, Fixed<3>, IV>>(1, 3);
  variableRoundTrip<Matrix<General, Fixed<1>, Fixed<4>, IV>>(1, 4);
  variableRoundTrip<Matrix<General, Fixed<1>, Fixed<5>, IV>>(1, 5);
  variableRoundTrip<Matrix<General, Fixed<1>, Fixed<6>, IV>>(1, 6);
  variableRoundTrip<Matrix<Rotation, Fixed<3>, Fixed<3>, IV>>(3, 3);
  variableRoundTrip<Vector<Var, IV>>(2, 1);
  variableRoundTrip<Vector<Ref, IV>>(3, 1);
  variableRoundTrip<Vector<Fixed<3>, IV>>(3, 1);
}

TEST(VariableMatrixText, ReadingSizesAndFailures) {
  const Vector<Fixed<4>, IV> x;
  const std::string u1 = uuidOf(x(0)), u2 = uuidOf(x(1)), u3 = uuidOf(x(2)), u4 = uuidOf(x(3));
  // Every case reads into a different matrix type, so the read is held as a std::function that
  // hides the type.
  struct Case {
    std::string text;
    std::function<void(const std::string&)> read;
    std::string message;
  };
  // std::common_type<T> serves as an empty tag whose member type is T again. The type thus reaches
  // the lambda without a matrix being constructed.
  const auto reader = [](auto tag) {
    return [](const std::string& t) { readFrom<typename decltype(tag)::type>(t); };
  };
  using ColV = Matrix<General, Var, Fixed<1>, IV>;
  using RowV = Matrix<General, Fixed<1>, Var, IV>;
  using Col3 = Matrix<General, Fixed<3>, Fixed<1>, IV>;
  using Row3 = Matrix<General, Fixed<1>, Fixed<3>, IV>;
  using RefM = Matrix<General, Ref, Ref, IV>;
  using RotV = Matrix<Rotation, Fixed<3>, Fixed<3>, IV>;
  // On a parse error the offending character is already consumed: "xyz" leaves "yz", and the run
  // of A leaves one A less. After ";" it is the line end that is refused, so the rest starts with
  // u2. Size errors come after parsing, and rows of unequal length are reported even when the row
  // count fits.
  const std::vector<Case> cases = {
      {u1, reader(std::common_type<Col3>()), "The input has 1 rows but 3 rows are required."},
      {u1, reader(std::common_type<Row3>()), "The input has 1 columne but 3 columns are required."},
      {u1, reader(std::common_type<RotV>()), "The input has 1 rows but 3 rows are required."},
      {"[]", reader(std::common_type<RowV>()), "The input has 0 rows but 1 rows are required."},
      {"[]", reader(std::common_type<Matrix<General, Fixed<2>, Fixed<1>, IV>>()),
       "The input has 0 rows but 2 rows are required."},
      {"[" + u1 + ", " + u2 + ", " + u3 + "]", reader(std::common_type<ColV>()),
       "The input has 3 columns but 1 columns are required."},
      {"[" + u1 + ", " + u2 + "; " + u3 + "]", reader(std::common_type<RefM>()),
       "The rows of the input have different length."},
      {"[" + u1 + "; " + u2 + " " + u3 + "; " + u4 + "]", reader(std::common_type<Col3>()),
       "The rows of the input have different length."},
      {"[" + u1 + ";\n" + u2 + "]", reader(std::common_type<ColV>()), parseMessage + u2 + "]"},
      {"[" + std::string(u1.size(), 'A') + "]", reader(std::common_type<ColV>()),
       parseMessage + std::string(u1.size() - 1, 'A') + "]"},
      {"xyz", reader(std::common_type<ColV>()), parseMessage + "yz"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf([&] { c.read(c.text); }), c.message) << c.text;

  // Accepted forms: blanks as separators, a line end as a row separator, blanks around.
  const RefM M = readFrom<RefM>("\n [ " + u1 + "\t" + u2 + "\n" + u3 + ",   " + u4 + " ]");
  ASSERT_EQ(M.rows(), 2);
  EXPECT_EQ(M(1, 1).get(), x(3).get());
  EXPECT_EQ(readFrom<ColV>(" \n" + u2)(0, 0).get(), x(1).get());
  EXPECT_EQ(readFrom<RowV>(u2).cols(), 1);
  EXPECT_EQ(readFrom<ColV>("[]").rows(), 0);
  // Dashes are accepted as characters of a UUID, so this element fails in the conversion. The run
  // of A above is refused earlier, as a parse error.
  std::istringstream bad("[" + std::string(36, '-') + "]");
  ColV c;
  EXPECT_THROW(bad >> c, boost::bad_lexical_cast);
}

TEST(VariableMatrixText, ReaderStopsAfterTheMatrix) {
  const Vector<Var, IV> x(2);
  std::istringstream is("f(" + text(x) + ")=plus(1,2)");
  // Skips "f(" so that the stream stands at the opening bracket. The reader must then leave the
  // text behind the matrix for whoever parses the surrounding expression.
  is.ignore(2);
  Vector<Var, IV> y;
  is >> y;
  ASSERT_EQ(y.size(), 2);
  EXPECT_EQ(y(1).get(), x(1).get());
  std::string rest;
  is >> rest;
  EXPECT_EQ(rest, ")=plus(1,2)");
}

TEST(VariableMatrixText, RefReadWritesThroughOrDetaches) {
  const Vector<Fixed<2>, IV> x;
  Matrix<General, Ref, Ref, IV> A(2, 2), view;
  // view is the whole first row of A, a 1x2 matrix, so the first read replaces A(0, 0) and A(0,
  // 1).
  view.ref(A, RangeV(0, 0), RangeV(0, 1));
  std::istringstream same("[" + uuidOf(x(0)) + ", " + uuidOf(x(1)) + "]");
  same >> view;
  EXPECT_EQ(A(0, 1).get(), x(1).get());
  // The copy keeps the node of A(1, 0) alive, so the pointer comparison at the end is meaningful.
  // It checks that the second row, outside the view, is untouched.
  const SE before = A(1, 0);
  std::istringstream other("[" + uuidOf(x(0)) + "]");
  other >> view;
  EXPECT_EQ(view.cols(), 1);
  EXPECT_EQ(A(0, 1).get(), x(1).get());
  EXPECT_EQ(A(1, 0).get(), before.get());
}

} // namespace
} // namespace talvix
