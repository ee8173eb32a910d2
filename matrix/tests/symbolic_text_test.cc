/*
 * Checks how symbolic expressions are read from text and written back, through string
 * constructors, stream operators and a generator rule. The read tests feed in a text and look at
 * the node, value or error that comes out; the write tests compare the text itself. Variables
 * appear in texts as their UUID, so inputs are built from live variables. Equality is checked on
 * node addresses, so equal expressions have to share one node.
 */
#include "matrix/matrices.h"
#include "matrix/matrix_writer.h"
#include "matrix/symbolic_text.h"

#include <gtest/gtest.h>
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <sstream>

using talvix::IndependentVariable;
using talvix::SymbolicExpression;
namespace AST = talvix::AST;

namespace {

std::string text(const SymbolicExpression &e) {
  std::ostringstream os;
  os << e;
  return os.str();
}

std::string uuidOf(const IndependentVariable &v) {
  return std::static_pointer_cast<const AST::Symbol>(v)->getUUIDStr();
}

} // namespace

TEST(SymbolicTextRead, NumbersOfBothKinds) {
  struct Case {
    std::string in;
    bool integer;
    double value;
  };
  // A point, an exponent or a word such as nan makes the constant a double; bare digits with an
  // optional sign make it a long. So 3 and 3. differ in node type though not in value.
  const Case cases[] = {
      {"3", true, 3},      {"-3", true, -3},       {"+3", true, 3},       {"  7", true, 7},  {"3.", false, 3},
      {"3.0", false, 3},   {".5", false, 0.5},     {"1e3", false, 1000},  {"1E+03", false, 1000},
      {"-inf", false, -INFINITY}, {"Infinity", false, INFINITY}, {"nan", false, NAN}, {"nan(xyz)", false, NAN},
      {"99999999999999999999.0", false, 1e20},
      {"1.7976931348623157e308", false, 1.7976931348623157e308}, {"4.9e-324", false, 4.9e-324},
      {"4.9e-2147483648", false, 0}, // below the smallest subnormal: zero
  };
  for (const auto &c : cases) {
    SymbolicExpression e(c.in);
    if (c.integer) {
      auto i = std::dynamic_pointer_cast<const AST::Constant<long>>(e);
      ASSERT_TRUE(i) << c.in;
      EXPECT_EQ(i->getValue(), long(c.value)) << c.in;
    } else {
      auto d = std::dynamic_pointer_cast<const AST::Constant<double>>(e);
      ASSERT_TRUE(d) << c.in;
      // NaN compares unequal to itself, so EXPECT_EQ would fail on a right result.
      if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(d->getValue())) << c.in;
      else
        EXPECT_EQ(d->getValue(), c.value) << c.in;
    }
  }
}

TEST(SymbolicTextRead, OperationsAreSimplifiedWhileRead) {
  EXPECT_EQ(SymbolicExpression("plus(1,2)").get(), SymbolicExpression(3).get());
  // A long times a double gives 1.0 here, which has to end up as the node of the integer constant
  // 1.
  EXPECT_EQ(SymbolicExpression("mult(2,0.5)").get(), SymbolicExpression(1).get());
  EXPECT_EQ(text(SymbolicExpression("plus(1,2)")), "3");
  // Blanks are accepted right after the opening parenthesis and the comma; before a parenthesis or
  // a comma they make the text malformed, as the next test shows.
  EXPECT_EQ(SymbolicExpression("plus( 1,\t2)").get(), SymbolicExpression(3).get());
  IndependentVariable x;
  EXPECT_EQ(SymbolicExpression("sinh(" + uuidOf(x) + ")").get(), sinh(x).get());
  EXPECT_EQ(SymbolicExpression("atan2(" + uuidOf(x) + ",1)").get(), atan2(x, SymbolicExpression(1)).get());
}

TEST(SymbolicTextRead, MalformedTextsFailWithTheRestOfTheStream) {
  const std::string prefix = "The stream does not contain a valid SymbolicExpression. Not parsed content of stream:\n";
  // Twenty nines exceed the range of long and do not fall back to double, while the same digits
  // with .0 appended read as 1e20 above. A leading newline is refused although leading blanks are
  // skipped.
  for (std::string bad : {"plus (1,2)", "plus(1 ,2)", "plus(1, 2 )", "plus()", "PLUS(1,2)", "\n7",
                          "99999999999999999999", "", "x"}) {
    std::istringstream is(bad);
    is.setf(std::ios::skipws | std::ios::dec);
    const auto flags = is.flags();
    SymbolicExpression target(42);
    try {
      is >> target;
      ADD_FAILURE() << "read «" << bad << "»";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    }
    EXPECT_EQ(target.get(), SymbolicExpression(42).get()) << bad;
    EXPECT_EQ(is.flags(), flags) << bad;
  }
  // The P has been examined and rejected, so it is gone from the stream and the message goes on
  // with LUS.
  std::istringstream rest("PLUS(1,2) tail");
  try {
    SymbolicExpression e;
    rest >> e;
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), prefix + "LUS(1,2) tail");
  }
}

TEST(SymbolicTextRead, ThirtySixDigitsAreAVariableThatDoesNotConvert) {
  // A UUID text has 36 characters, so this input is taken for a variable and not for a number too
  // large for long, and the UUID conversion reports the error.
  EXPECT_THROW(SymbolicExpression(std::string(36, '1')), boost::bad_lexical_cast);
}

TEST(SymbolicTextRead, VariablesRoundTripAndStopAfterTheirText) {
  IndependentVariable x;
  std::istringstream is(uuidOf(x) + "#");
  // Starts as a different variable, so the comparison below holds only if the read replaced it.
  IndependentVariable read(uuidOf(IndependentVariable()));
  is >> read;
  EXPECT_EQ(read.get(), x.get());
  EXPECT_EQ(is.get(), '#');
  std::istringstream op("plus(" + uuidOf(x) + ",1)#");
  SymbolicExpression e;
  op >> e;
  EXPECT_EQ(e.get(), (x + SymbolicExpression(1)).get());
  EXPECT_EQ(op.get(), '#');
  try {
    IndependentVariable v(std::string("plus(1,2)"));
    FAIL();
  } catch (const std::runtime_error &err) {
    EXPECT_STREQ(err.what(), "The stream does not contain a IndependentVariable.");
  }
}

TEST(SymbolicTextRead, WrittenExpressionsReadBackAsTheSameNode) {
  IndependentVariable x, y;
  // One rounded digit would make another constant and therefore another node: 0.1 + 0.2 has to
  // come back as 0.30000000000000004, not as 0.3.
  const SymbolicExpression cases[] = {
      SymbolicExpression(3.0),  SymbolicExpression(-3), SymbolicExpression(0.1) * x, sin(x) * pow(y, SymbolicExpression(2.5)),
      condition(x - y, exp(x), -y), atan2(y, x) / (x + SymbolicExpression(1e-300)), SymbolicExpression(-0.0) + x,
      // constants keep every bit through the text
      SymbolicExpression(0.1 + 0.2) * x, SymbolicExpression(1.0 / 3.0) + y, SymbolicExpression(1.7976931348623157e308) * x,
      SymbolicExpression(4.9e-324) + x, SymbolicExpression(-2.2250738585072009e-308) * y,
  };
  for (const auto &e : cases) {
    SymbolicExpression back(text(e));
    EXPECT_EQ(back.get(), e.get()) << text(e) << " read back as " << text(back);
  }
}

TEST(SymbolicTextRead, NumbersBeyondTheLargestDoubleAreLocatedErrors) {
  // Positions count from 1: in plus(2,-4.9e2147483648) the minus sign is character 8. That
  // exponent is one more than a 32-bit int can hold.
  for (const auto &[text, message] : {
           std::pair<std::string, std::string>{"1e400", "The number 1e400 at character 1 is out of range of a double."},
           {"plus(2,-4.9e2147483648)", "The number -4.9e2147483648 at character 8 is out of range of a double."},
       }) {
    try {
      SymbolicExpression e(text);
      ADD_FAILURE() << "read " << text;
    } catch (const talvix::NumberOutOfRange &e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(SymbolicTextRead, DeepNestingIsAnErrorNotAStackOverflow) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "neg(";
  deep += "1";
  EXPECT_THROW(SymbolicExpression{deep}, std::runtime_error);
  // Nesting within the limit reads.
  std::string ok;
  IndependentVariable x;
  for (int i = 0; i < talvix::maxSymbolicTextDepth; ++i) ok += "sin(";
  ok += uuidOf(x) + std::string(talvix::maxSymbolicTextDepth, ')');
  EXPECT_NO_THROW(SymbolicExpression{ok});
}

TEST(SymbolicTextWrite, GeneratorRulesWriteTheTextForm) {
  IndependentVariable x;
  std::ostringstream os;
  boost::spirit::karma::generate(talvix::KarmaIterator(os), talvix::getBoostSpiritKarmaRule<SymbolicExpression>(),
                                 SymbolicExpression(x * SymbolicExpression(0.5)));
  EXPECT_EQ(os.str(), "mult(" + uuidOf(x) + ",5.0e-01)");
}

TEST(SymbolicTextWrite, VariablesWithoutANodeAreLeftOutWithTheirSeparator) {
  talvix::RowVector<talvix::Var, IndependentVariable> v(3, talvix::NONINIT);
  // Moving the element out leaves v(1) without a node; the output must then join the other two
  // with a single separator.
  IndependentVariable taken(std::move(v(1)));
  std::ostringstream os;
  os << v;
  EXPECT_EQ(os.str(), "[" + uuidOf(v(0)) + ", " + uuidOf(v(2)) + "]");
}
