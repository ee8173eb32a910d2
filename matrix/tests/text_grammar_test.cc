/*
 * Exercises the text grammar for numbers and matrices in both directions, over two kinds of
 * iterator. Scalar texts go through parseQi and parseStream, which have to agree on match, value
 * and unread rest; generated texts are parsed again and compared with the C library's reading. The
 * matrix tests call readNestedRows and look at the rows, the error message and the position and
 * flags of the stream afterwards. Randomly drawn doubles come from one engine shared by the tests,
 * so the values a test sees depend on the seed and on the draws made before it.
 */
#include "matrix/text_grammar.h"
#include "testsupport/test_seed.h"

#include <gtest/gtest.h>
#include <cmath>
#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using talvix::getBoostSpiritKarmaRule;
using talvix::getBoostSpiritQiRule;
using talvix::getStreamQiRule;
using talvix::StreamCharIterator;
using Rows = std::vector<std::vector<double>>;

namespace {

// Fixed start of the failure message; the tests append the text that they expect to be still
// unexamined.
const std::string kNoMatch =
    "The stream does not contain a valid scalar, vector or matrix expression. Not parsed content of stream:\n";

// Parses one scalar with the shared rule over the multi-pass stream iterator; returns
// whether it matched and, in `rest`, the text the iterator has not passed.
template <class T> bool parseQi(const std::string &text, T &value, std::string &rest) {
  std::istringstream s(text);
  // Blanks have to reach the grammar as characters: "3.5 4" must leave " 4" with its blank, and "
  // 1" must fail.
  s.unsetf(std::ios_base::skipws);
  talvix::QiIterator first(s), last;
  const bool ok = boost::spirit::qi::parse(first, last, getBoostSpiritQiRule<T>(), value);
  // The parse moves first only past matched text, so for "2e" the rest is "e" even though the e
  // was looked at.
  rest.assign(first, last);
  return ok;
}

// The same with the readers' rule over the stream character iterator.
template <class T> bool parseStream(const std::string &text, T &value, std::string &rest) {
  std::istringstream s(text);
  // Declared before the iterators built on it, so it is destroyed after them.
  StreamCharIterator::Source src(s);
  StreamCharIterator first(src), last;
  const bool ok = boost::spirit::qi::parse(first, last, getStreamQiRule<T>(), value);
  for (rest.clear(); first != last; ++first) rest.push_back(*first);
  return ok;
}

template <class T> std::string generate(const T &value) {
  std::ostringstream s;
  // An ASSERT macro returns without a value and so cannot be used in a function that returns a
  // string; a failure is recorded and the partial text is returned.
  EXPECT_TRUE(boost::spirit::karma::generate(talvix::KarmaIterator(s), getBoostSpiritKarmaRule<T>(), value));
  return s.str();
}

// For a case with match false, value and rest are placeholders that are not compared.
template <class T> struct ScalarCase {
  std::string text;
  bool match;
  T value;
  std::string rest; // what the parse has not passed
};

bool same(double a, double b) {
  // Two NaNs count as the same if their signs agree, which == could not tell. Zeros are compared
  // with ==, so 0.0 and -0.0 pass as the same here.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return a == b;
}
bool same(int a, int b) { return a == b; }
bool same(std::complex<double> a, std::complex<double> b) { return same(a.real(), b.real()) && same(a.imag(), b.imag()); }

// Runs each case through the shared rule over the multi-pass iterator and through the
// readers' rule over the stream character iterator; both must agree with the case.
template <class T> void checkScalarCases(const std::vector<ScalarCase<T>> &cases) {
  for (const auto &c : cases) {
    SCOPED_TRACE("«" + c.text + "»");
    T q{}, f{};
    std::string qRest, fRest;
    // A wrong match result ends the whole table, since value and rest would mean nothing after it.
    ASSERT_EQ(parseQi(c.text, q, qRest), c.match);
    ASSERT_EQ(parseStream(c.text, f, fRest), c.match);
    if (!c.match) continue;
    EXPECT_TRUE(same(q, c.value)) << q;
    EXPECT_TRUE(same(f, c.value)) << f;
    EXPECT_EQ(qRest, c.rest);
    EXPECT_EQ(fRest, c.rest);
  }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(ScalarRules, Doubles) {
  // An exponent without digits is not part of the number: "2e+" reads as 2 and leaves "e+". An
  // unclosed "nan(" by contrast fails as a whole instead of reading nan and leaving the
  // parenthesis.
  checkScalarCases<double>({
      {"1", true, 1, ""},
      {"+1", true, 1, ""},
      {"-1.5e-3", true, -1.5e-3, ""},
      {".5", true, 0.5, ""},
      {"5.", true, 5, ""},
      {"1E+05", true, 1e5, ""},
      {"2e", true, 2, "e"},
      {"2e+", true, 2, "e+"},
      {"3.5 4", true, 3.5, " 4"},
      {"NaN", true, kNan, ""},
      {"nan(0x1)x", true, kNan, "x"},
      {"-nan", true, -kNan, ""},
      {"-inf", true, -kInf, ""},
      {"Infinity", true, kInf, ""},
      {"INF", true, kInf, ""},
      {".", false, 0, ""},
      {"e5", false, 0, ""},
      {"nan(", false, 0, ""},
      {"- 1", false, 0, ""},
      {" 1", false, 0, ""},
      {"", false, 0, ""},
  });
}

TEST(ScalarRules, Integers) {
  // An integer stops at the first character that is not a digit, so "1.5" gives 1 and leaves ".5".
  // A value above 2147483647 is no match at all; it is neither wrapped nor cut after the digits
  // that fit.
  checkScalarCases<int>({
      {"7", true, 7, ""},
      {"007", true, 7, ""},
      {"-12", true, -12, ""},
      {"+3", true, 3, ""},
      {"1.5", true, 1, ".5"},
      {"2147483647", true, 2147483647, ""},
      {"3000000000", false, 0, ""},
      {"-", false, 0, ""},
      {"x1", false, 0, ""},
  });
  // The text refused for int above fits a 64-bit long, so the limit follows the element type.
  long l = 0;
  std::string rest;
  EXPECT_TRUE(parseQi("3000000000", l, rest));
  EXPECT_EQ(l, 3000000000L);
}

TEST(ScalarRules, Complex) {
  using C = std::complex<double>;
  // The plus between the parts is fixed and the imaginary part brings its own sign, so 1 - 2i is
  // spelled (1+-2*i) and (1-2*i) does not match. No blanks are allowed inside the parentheses.
  checkScalarCases<C>({
      {"(1+2*i)", true, C(1, 2), ""},
      {"(1+-2*i)", true, C(1, -2), ""},
      {"(1+inf*i)", true, C(1, kInf), ""},
      {"(-.5+1e3*i) ", true, C(-0.5, 1e3), " "},
      {"(1-2*i)", false, C(), ""},
      {"( 1+2*i)", false, C(), ""},
      {"(1+2i)", false, C(), ""},
      {"1", false, C(), ""},
      {"(1 +2*i)", false, C(), ""},
  });
}

TEST(ScalarGenerators, DoublesIntsAndComplex) {
  // Finite values get one digit before the point, at least one after it and an exponent of at
  // least two digits without a plus sign: 1024 becomes 1.024e03. The sign of negative zero is
  // dropped. The smallest subnormal is written 5.0e-324 because one digit is enough to identify
  // it.
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {1, "1.0e00"},        {0, "0.0e00"},        {-0.0, "0.0e00"},         {-2.5, "-2.5e00"},
      {0.5, "5.0e-01"},     {1024, "1.024e03"},   {0.00001, "1.0e-05"},     {12345678, "1.2345678e07"},
      {kNan, "nan"},         {-kNan, "-nan"},       {kInf, "inf"},             {-kInf, "-inf"},
      {1e300, "1.0e300"},   {0.1, "1.0e-01"},     {1.0 / 3.0, "3.333333333333333e-01"},
      // the fewest digits that read back: 17 significant ones only where needed
      {0.3, "3.0e-01"},     {0.1 + 0.2, "3.0000000000000004e-01"},   {123.456, "1.23456e02"},
      {-1e-100, "-1.0e-100"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::lowest(), "-1.7976931348623157e308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), "5.0e-324"},
      {std::numeric_limits<double>::epsilon(), "2.220446049250313e-16"},
  };
  for (const auto &c : cases) EXPECT_EQ(generate(c.value), c.text) << c.value;
  EXPECT_EQ(generate(-42), "-42");
  EXPECT_EQ(generate(42), "42");
  EXPECT_EQ(generate(-42L), "-42");
  EXPECT_EQ(generate(std::complex<double>(1, -2.5)), "(1.0e00+-2.5e00*i)");
}

namespace {

std::mt19937_64 &randomEngine() {
  // Seeded once, on first use. Repeating a run needs the same seed and the same tests in the same
  // order, as each draw advances this one engine.
  static std::mt19937_64 engine(jorvak_test::testSeed());
  return engine;
}

double bitsToDouble(std::uint64_t bits) {
  double d;
  // Copying the bytes reinterprets the bits without breaking the aliasing rules; it needs double
  // to be 64 bits wide.
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Doubles of every kind: uniform in ±1000, any bit pattern (finite ones), subnormals, and
// the neighbours of the extremes and of powers of ten.
std::vector<double> manyDoubles() {
  auto &rng = randomEngine();
  std::vector<double> v;
  std::uniform_real_distribution<double> uniform(-1000, 1000);
  for (int i = 0; i < 20000; ++i) v.push_back(uniform(rng));
  for (int i = 0; i < 20000; ++i) {
    const double d = bitsToDouble(rng());
    // A pattern whose exponent bits are all ones is an infinity or a NaN, about one in 2048, so
    // slightly fewer than 20000 values are added.
    if (std::isfinite(d)) v.push_back(d);
  }
  // The integers from 1 to 2^52 - 1 have a zero exponent field and a nonzero mantissa, which makes
  // them exactly the positive subnormals.
  std::uniform_int_distribution<std::uint64_t> subnormal(1, (std::uint64_t(1) << 52) - 1);
  for (int i = 0; i < 5000; ++i) v.push_back(bitsToDouble(subnormal(rng)));
  using L = std::numeric_limits<double>;
  for (double x : {L::max(), L::min(), L::denorm_min(), L::epsilon(), 1.0, 1e22, 1e23, 1e-5, 9007199254740993.0}) {
    double lo = x, hi = x;
    // The first round adds x itself, twice per sign, and the next three add its neighbours on both
    // sides. Stepping up from the largest double gives infinity, so the result contains infinities
    // that callers must filter out; stepping down from the smallest subnormal gives zero.
    for (int k = 0; k < 4; ++k) {
      v.insert(v.end(), {lo, hi, -lo, -hi});
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, L::infinity());
    }
  }
  return v;
}

// The value of a text by the C library, the reference for correct rounding.
double cRead(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

} // namespace

// Every written double reads back to the very same double, with the fewest significant
// digits that do so.
TEST(ScalarGenerators, WrittenDoublesReadBackExactlyAndShortest) {
  for (double v : manyDoubles()) {
    // The text of an infinity has neither point nor exponent, so the digit count below would not
    // work on it.
    if (std::isinf(v)) continue;
    const std::string text = generate(v);
    double back = 0;
    std::string rest;
    ASSERT_TRUE(parseStream(text, back, rest)) << text;
    ASSERT_EQ(rest, "");
    ASSERT_EQ(back, v) << std::hexfloat << v << " written as " << text;
    ASSERT_EQ(cRead(text), v) << text;
    // No shorter mantissa reads back: with one significant digit less, printf's rounding
    // lands on another double.
    const std::size_t digits = text.find('e') - (text[0] == '-') - 1 - (text.compare(text.find('.'), 3, ".0e") == 0);
    // The count takes the characters before the e, less the sign, the point and a lone zero after
    // the point: "-2.5e00" has 4 - 1 - 1 = 2 digits and "1.0e00" has 3 - 1 - 1 = 1. A single digit
    // cannot be shortened.
    if (digits > 1) {
      char shorter[64];
      // The precision counts digits after the point, so digits - 2 prints one significant digit
      // less than the text has. For -2.5 that is "-2e+00", which reads as -2.
      std::snprintf(shorter, sizeof shorter, "%.*e", static_cast<int>(digits) - 2, v);
      ASSERT_NE(cRead(shorter), v) << text << " is longer than " << shorter;
    }
  }
  std::complex<double> z;
  std::string rest;
  ASSERT_TRUE(parseQi(generate(std::complex<double>(1, -2.5)), z, rest));
  EXPECT_EQ(z, std::complex<double>(1, -2.5));
}

// Texts the C library rounds correctly read to the same double: long digit strings,
// halfway cases, subnormals, the edge of the range.
TEST(ScalarRules, DoublesAreReadCorrectlyRounded) {
  std::vector<std::string> texts = {
      "9007199254740993",          // halfway between two doubles: to the even one
      "9007199254740995",
      "1.7976931348623158e308",     // below the halfway point to the next power of two
      "2.4703282292062328e-324",    // just above half the smallest subnormal
      "2.4703282292062327e-324",    // below it: zero
      "0.1000000000000000055511151231257827021181583404541015625",
      "123456789012345678901234567890e-30",
      "0.000000000000000000000000000000000000000000000000000000001e57",
      "1e-400",
      "-1e-400",
      "4.9e-2147483648",
      "1e-99999999999999999999999999",
      "0e99999999999999999999999999",
  };
  auto &rng = randomEngine();
  for (double v : manyDoubles()) {
    char buf[64];
    // Prints 1 to 25 significant digits. With few of them the text denotes another double than v,
    // so the expected value is taken from the text by cRead and not from v.
    std::snprintf(buf, sizeof buf, "%.*e", static_cast<int>(rng() % 25), v);
    // The largest double printed with one digit is "2e+308", which the reader refuses with an
    // exception; infinities from manyDoubles are dropped here as well.
    if (std::isfinite(cRead(buf))) texts.push_back(buf); // (few digits may round beyond the range)
  }
  for (const std::string &t : texts) {
    double value = 0;
    std::string rest;
    ASSERT_TRUE(parseStream(t, value, rest)) << t;
    EXPECT_EQ(rest, "") << t;
    const double expected = cRead(t);
    ASSERT_EQ(value, expected) << std::hexfloat << t << " read as " << value << " for " << expected;
    // The comparison above treats both zeros as equal, but "-1e-400" has to underflow to negative
    // zero and keep its sign.
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << t;
  }
}

// Numbers beyond the largest double are refused with their text and position; the readers
// pass the error on.
TEST(ScalarRules, DoublesOutOfRangeAreLocatedErrors) {
  // Positions count from 1 and a tab is one character, so the number after "[1;" and a tab is at
  // 5. An empty message stands for a text too long to repeat, where only the words "out of range"
  // are looked for.
  const struct {
    std::string text, message;
  } cases[] = {
      {"1e400", "The number 1e400 at character 1 is out of range of a double."},
      {"[1, -1e400]", "The number -1e400 at character 5 is out of range of a double."},
      {"[1;\t1.7976931348623159e308]",
       "The number 1.7976931348623159e308 at character 5 is out of range of a double."},
      {"[4.9e2147483648]", "The number 4.9e2147483648 at character 2 is out of range of a double."},
      {"[0.0000001e99999999999999999999]",
       "The number 0.0000001e99999999999999999999 at character 2 is out of range of a double."},
      {"[1, 100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000]",
       ""},
  };
  for (const auto &c : cases) {
    std::istringstream s(c.text);
    try {
      talvix::readNestedRows<double>(s);
      ADD_FAILURE() << "no exception for " << c.text;
    } catch (const talvix::NumberOutOfRange &e) {
      if (!c.message.empty()) {
        EXPECT_EQ(e.what(), c.message);
      }
      EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos);
    }
  }
  // Over an iterator without positions the message has none.
  double v;
  std::string rest;
  try {
    // The exception leaves parseQi before rest is assigned, so only the exception itself is
    // examined.
    parseQi("-1e400", v, rest);
    ADD_FAILURE() << "no exception";
  } catch (const talvix::NumberOutOfRange &e) {
    EXPECT_STREQ(e.what(), "The number -1e400 is out of range of a double.");
    EXPECT_EQ(e.number(), "-1e400");
  }
}

namespace {

// Rows and rest are compared only if match is true; otherwise readNestedRows has to throw.
struct GrammarCase {
  std::string text;
  bool match;
  Rows rows;
  std::string rest; // left in the stream after a match
};

} // namespace

TEST(MatrixGrammar, RowsAndSeparators) {
  const Rows twoByTwo = {{1, 2}, {3, 4}};
  // Elements are separated by blanks, a comma or both, rows by one semicolon or one line break; a
  // semicolon followed by a line break is two separators and fails. A line break before the
  // closing bracket is tolerated, a semicolon there is not. A bare number gives a 1x1 matrix and
  // its end shows only at the next character, which is then consumed: "1 2" leaves "2", while
  // "[1,2] tail" ends at the bracket and keeps the blank.
  const std::vector<GrammarCase> cases = {
      {"[1,2;3,4]", true, twoByTwo, ""},
      {"[1 2;3 4]", true, twoByTwo, ""},
      {"[1, 2; 3, 4]", true, twoByTwo, ""},
      {"[1 , 2 ; 3 , 4]", true, twoByTwo, ""},
      {"[1,2\n3,4]", true, twoByTwo, ""},
      {"[1,2\r\n3,4]", true, twoByTwo, ""},
      {"[1,2\r3,4]", true, twoByTwo, ""},
      {"[1\t2 \n\t3,4]", true, twoByTwo, ""},
      {"[1 2, 3]", true, {{1, 2, 3}}, ""},
      {"[ 1 2 ]", true, {{1, 2}}, ""},
      {"[1 2 \n 3 4 ]", true, {{1, 2}, {3, 4}}, ""},
      {"[1 ;2]", true, {{1}, {2}}, ""},
      {"[1,2\n]", true, {{1, 2}}, ""},
      {" \n\t[ 1 ]", true, {{1}}, ""},
      {"[1.0e00, 2.0e00; 3.0e00, 4.0e00]", true, twoByTwo, ""},
      {"[]", true, {}, ""},
      {"[ ]", true, {}, ""},
      {"[\n]", true, {}, ""},
      {"  3.5", true, {{3.5}}, ""},
      {"\n-2", true, {{-2}}, ""},
      {"1 2", true, {{1}}, "2"},
      {"[1,2] tail", true, {{1, 2}}, " tail"},
      {"[1,2,]", false, {}, ""},
      {"[1,2;]", false, {}, ""},
      {"[1;;2]", false, {}, ""},
      {"[;]", false, {}, ""},
      {"[1,2;\n3,4]", false, {}, ""},
      {"[1,2\n\n3,4]", false, {}, ""},
      {"[2e]", false, {}, ""},
      {"[1,2", false, {}, ""},
      {"1,2]", true, {{1}}, "2]"},
      {"[[1]]", false, {}, ""},
      {"- 1", false, {}, ""},
      {"", false, {}, ""},
      {"[1,x]", false, {}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("«" + c.text + "»");
    std::istringstream s(c.text);
    if (!c.match) {
      EXPECT_THROW(talvix::readNestedRows<double>(s), std::runtime_error);
      continue;
    }
    Rows rows;
    ASSERT_NO_THROW(rows = talvix::readNestedRows<double>(s));
    EXPECT_EQ(rows, c.rows);
    // Reads the stream buffer directly, which keeps blanks and works even if the read before has
    // set eofbit. The extra parentheses stop the line from declaring a function.
    std::string rest((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, c.rest);
  }
}

// The grammar template works over the multi-pass iterator and the shared rules just as over
// the readers' iterator.
TEST(MatrixGrammar, SameResultOverMultiPassIterator) {
  for (const std::string text : {"[1 2, 3;4,5 6]", "[1,2;\n3]", " 7 8", "[]", "[1,]"}) {
    std::istringstream a(text), b(text);
    a.unsetf(std::ios_base::skipws);
    talvix::QiIterator first(a), last;
    Rows viaQi, viaStream;
    // This call reports a mismatch by its return value, whereas readNestedRows throws, so the
    // catch below turns the exception into a flag to compare.
    const bool okQi = talvix::parseNestedRows(first, last, getBoostSpiritQiRule<double>(), viaQi);
    bool okStream = true;
    try {
      viaStream = talvix::readNestedRows<double>(b);
    } catch (const std::runtime_error &) {
      okStream = false;
    }
    EXPECT_EQ(okQi, okStream) << text;
    if (okQi) {
      EXPECT_EQ(viaQi, viaStream) << text;
    }
  }
}

TEST(MatrixGrammar, IntegerAndComplexElements) {
  std::istringstream ints("[1, -2; 3, 007]");
  EXPECT_EQ(talvix::readNestedRows<int>(ints), (std::vector<std::vector<int>>{{1, -2}, {3, 7}}));
  std::istringstream fraction("[1.5]");
  // The int element takes the 1, and the point that follows is neither a separator nor the closing
  // bracket.
  EXPECT_THROW(talvix::readNestedRows<int>(fraction), std::runtime_error);

  using C = std::complex<double>;
  std::istringstream complex("[(1+2*i), (3+-4*i)]");
  EXPECT_EQ(talvix::readNestedRows<C>(complex), (std::vector<std::vector<C>>{{C(1, 2), C(3, -4)}}));
  std::istringstream real("[1,2]");
  EXPECT_THROW(talvix::readNestedRows<C>(real), std::runtime_error);
}

TEST(MatrixGrammar, FailureMessageShowsWhatFollowsTheExaminedText) {
  // The character that made the parse fail counts as examined and is missing from the message: in
  // "[1,x]" the x is gone and "]" remains.
  const struct {
    std::string text, after;
  } cases[] = {
      {"[1,x]", "]"},
      {"[1,2;\n3,4]", "3,4]"},
      {"", ""},
      {"[[1]]", "1]]"},
      {"abc def", "bc def"},
  };
  for (const auto &c : cases) {
    std::istringstream s(c.text);
    try {
      talvix::readNestedRows<double>(s);
      ADD_FAILURE() << "no exception for «" << c.text << "»";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(e.what(), kNoMatch + c.after) << c.text;
    }
    // Building the message has read the rest of the input, so nothing is left for a later read.
    EXPECT_TRUE(s.eof());
  }
}

TEST(MatrixGrammar, StreamFlagsAndStateAfterRead) {
  std::istringstream s("[1,2]");
  s.setf(std::ios_base::skipws | std::ios_base::hex);
  const auto flags = s.flags();
  talvix::readNestedRows<double>(s);
  EXPECT_EQ(s.flags(), flags);
  EXPECT_TRUE(s.eof()); // the examined text reached the end of the input

  std::istringstream bad("[oops]");
  bad.setf(std::ios_base::skipws | std::ios_base::scientific);
  const auto badFlags = bad.flags();
  EXPECT_THROW(talvix::readNestedRows<double>(bad), std::runtime_error);
  EXPECT_EQ(bad.flags(), badFlags);
  EXPECT_TRUE(bad.flags() & std::ios_base::skipws);

  // The first matrix ends at its bracket, so the end of input is not touched; the second read
  // skips the blank before its own bracket.
  std::istringstream more("[1] [2]");
  EXPECT_EQ(talvix::readNestedRows<double>(more), (Rows{{1}}));
  EXPECT_FALSE(more.eof());
  EXPECT_EQ(talvix::readNestedRows<double>(more), (Rows{{2}}));
}

TEST(MatrixGrammar, StreamThatIsNotGoodFailsWithBufferContent) {
  std::istringstream s("[1]");
  s.setstate(std::ios_base::failbit);
  try {
    talvix::readNestedRows<double>(s);
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    // Nothing is parsed on a stream that has already failed, so the message holds the whole text,
    // including its first character.
    EXPECT_EQ(e.what(), kNoMatch + "[1]");
  }
  EXPECT_TRUE(s.fail());
}

// Text far larger or deeper than any real input yields an error, not a crash.
TEST(MatrixGrammar, HugeAndDeepTextIsRejectedWithoutRecursion) {
  const std::string deep(1 << 20, '[');
  std::istringstream s(deep);
  try {
    talvix::readNestedRows<double>(s);
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    // The first bracket opens the matrix and the second is rejected where an element is expected;
    // both are examined, and all but those two characters follow in the message.
    EXPECT_EQ(std::string(e.what()).size(), kNoMatch.size() + deep.size() - 2);
  }

  std::string longRow = "[";
  for (int i = 0; i < 200000; ++i) longRow += "1 ";
  // The comma after 200000 good elements promises one more, so the failure comes only at the very
  // end of a long row.
  longRow += ",]";
  std::istringstream l(longRow);
  EXPECT_THROW(talvix::readNestedRows<double>(l), std::runtime_error);
}

// The shared rules are only read after their first use: parallel readers agree.
TEST(MatrixGrammar, ConcurrentReadersShareTheRules) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes an element of its own and the vector
  // does not reallocate under them.
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &ok] {
      for (int k = 0; k < 200; ++k) {
        std::istringstream s("[" + std::to_string(t) + ", 2.5; 3, 4e1]");
        if (talvix::readNestedRows<double>(s) == Rows{{double(t), 2.5}, {3, 40}}) ++ok[t];
      }
    });
  // The counts may be read only after all threads have been joined.
  for (auto &th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 200);
}

namespace {

// A stream buffer that hands out its text in get areas of `chunk` characters, or (chunk
// 0) without any get area, one character per underflow/uflow call.
class ChunkedBuf : public std::streambuf {
public:
  ChunkedBuf(std::string text, std::size_t chunk) : _text(std::move(text)), _chunk(chunk) {}

protected:
  int_type underflow() override {
    if (_next >= _text.size()) return traits_type::eof();
    // Without a get area the character is returned but not passed, so repeated peeks see the same
    // one until uflow advances.
    if (_chunk == 0) return traits_type::to_int_type(_text[_next]);
    const std::size_t n = std::min(_chunk, _text.size() - _next);
    char *p = &_text[_next];
    // The get area points into _text itself, so the string must stay unchanged while the buffer is
    // in use.
    setg(p, p, p + n);
    _next += n;
    return traits_type::to_int_type(*p);
  }
  int_type uflow() override {
    // The inherited version calls underflow and then advances within the get area, which does not
    // exist for chunk 0.
    if (_chunk != 0) return std::streambuf::uflow();
    if (_next >= _text.size()) return traits_type::eof();
    return traits_type::to_int_type(_text[_next++]);
  }

private:
  std::string _text;
  std::size_t _chunk;
  // Index of the first character not yet handed out in a get area or, for chunk 0, not yet
  // consumed.
  std::size_t _next = 0;
};

std::string restOf(std::istream &s) {
  std::string rest;
  // Unformatted get keeps blanks; on a stream that is not good it fails at once and the result is
  // empty.
  for (char c; s.get(c);) rest.push_back(c);
  return rest;
}

} // namespace

// Consecutive reads, successes and failures leave the stream exactly after the examined
// text, whatever the stream buffer's get areas look like.
TEST(MatrixGrammar, StreamPositionOverAnyStreamBuffer) {
  // Small chunks split numbers and separators across get areas, and 1000 holds each text in one.
  for (std::size_t chunk : {0, 1, 2, 3, 7, 1000}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    ChunkedBuf buf("[1,2;3,4] 5 [6]x", chunk);
    std::istream s(&buf);
    EXPECT_EQ(talvix::readNestedRows<double>(s), (Rows{{1, 2}, {3, 4}}));
    // The blank after the 5 is examined to find the end of the number, so the next read starts
    // right at "[6]".
    EXPECT_EQ(talvix::readNestedRows<double>(s), (Rows{{5}}));
    EXPECT_EQ(talvix::readNestedRows<double>(s), (Rows{{6}}));
    EXPECT_FALSE(s.eof());
    EXPECT_EQ(restOf(s), "x");

    ChunkedBuf bad("[1,2;x] tail", chunk);
    std::istream t(&bad);
    try {
      talvix::readNestedRows<double>(t);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(e.what(), kNoMatch + "] tail");
    }

    // A parser of its own over the iterator: destroying the Source consumes what was examined.
    ChunkedBuf own("12.5e+x;", chunk);
    std::istream o(&own);
    {
      // The inner block ends the Source before the stream is looked at again. What it consumes
      // follows the furthest character examined, not the position of first, which stands right
      // after 12.5.
      StreamCharIterator::Source src(o);
      StreamCharIterator first(src), last;
      double value = 0;
      EXPECT_TRUE(boost::spirit::qi::parse(first, last, getStreamQiRule<double>(), value));
      EXPECT_EQ(value, 12.5);
    }
    EXPECT_EQ(restOf(o), ";"); // "e+x" was examined: gone

    ChunkedBuf exact("[1,2]", chunk);
    std::istream u(&exact);
    EXPECT_EQ(talvix::readNestedRows<double>(u), (Rows{{1, 2}}));
    // The bracket is the last character of the input, so eofbit is expected here, unlike after
    // "[6]" above, where an x follows.
    EXPECT_TRUE(u.eof());
  }
}
