/*
 * Pins how boost::lexical_cast turns text into bool and into vectors and matrices of double and
 * int, by the values it returns and by the exact wording of its errors. Accepted texts are
 * compared with a literal; refused ones go through errorOf, which turns the exception into a
 * string so that a table of bad texts can share one loop. The tests share no state and can run in
 * any order.
 */
#include <cmath>
#include <gtest/gtest.h>
#include "xmlhelper/lexical_cast.h"

namespace {

using Vec = std::vector<double>;
using Mat = std::vector<std::vector<double>>;
using IVec = std::vector<int>;
using IMat = std::vector<std::vector<int>>;

// Catches std::runtime_error alone: boost::bad_lexical_cast derives from std::bad_cast, so a
// conversion that ended in Boost's own error would escape and fail the test.
template<class T> std::string errorOf(const std::string &input) {
  try {
    boost::lexical_cast<T>(input);
  } catch (const std::runtime_error &ex) {
    return ex.what();
  }
  return "no error";
}

TEST(LexicalCast, Bool) {
  const std::pair<std::string, bool> good[] = {{"0", false}, {"1", true}, {"false", false},
                                               {"true", true}, {"  true \n", true}, {"\t0", false}};
  for (auto &[text, value] : good)
    EXPECT_EQ(boost::lexical_cast<bool>(text), value) << text;
  // The message quotes the text with its blanks, so " 2 " is reported untrimmed.
  for (const std::string text : {"TRUE", "yes", "", " 2 ", "true false"})
    EXPECT_EQ(errorOf<bool>(text), "Input is not bool:\n" + text);
}

TEST(LexicalCast, VectorsAndMatricesOfDouble) {
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string("[1;2;3]")), (Vec{1, 2, 3}));
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string(" [ 1 ; -2.5 ;\t3e2 ]\n")), (Vec{1, -2.5, 300}));
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string("[1e3]")), (Vec{1000}));
  const Vec special = boost::lexical_cast<Vec>(std::string("[nan;inf;-inf]"));
  // NaN is unequal to itself, so this vector is checked element by element.
  EXPECT_TRUE(std::isnan(special[0]));
  EXPECT_EQ(special[1], INFINITY);
  EXPECT_EQ(special[2], -INFINITY);
  EXPECT_EQ(boost::lexical_cast<Mat>(std::string("[1,2;3,4]")), (Mat{{1, 2}, {3, 4}}));
  // Rows may differ in length.
  EXPECT_EQ(boost::lexical_cast<Mat>(std::string("[1,2;3]")), (Mat{{1, 2}, {3}}));
  EXPECT_EQ(boost::lexical_cast<Mat>(std::string("[1;2]")), (Mat{{1}, {2}}));
  EXPECT_EQ(boost::lexical_cast<Mat>(std::string(" [ 1 , 2 ; 3 , 4 ] ")), (Mat{{1, 2}, {3, 4}}));

  for (const std::string text : {"[1,2,3]", "1;2;3", "1", "[]", "[1 2]", "[1;2]x", "[1;]", "[;1]", "", "[1;2"})
    EXPECT_EQ(errorOf<Vec>(text), "'" + text + "' does not contain a double vector.");
  for (const std::string text : {"[]", "[1 2]", "[1,2;]", "[1,,2]", "1,2", "[1,2] ;"})
    EXPECT_EQ(errorOf<Mat>(text), "'" + text + "' does not contain a double matrix.");
}

TEST(LexicalCast, VectorsAndMatricesOfInt) {
  EXPECT_EQ(boost::lexical_cast<IVec>(std::string("[1; -2 ;+3]")), (IVec{1, -2, 3}));
  EXPECT_EQ(boost::lexical_cast<IMat>(std::string("[1,2;3]\n")), (IMat{{1, 2}, {3}}));
  // An int that is too large gets the same message as a malformed one, while a double out of range
  // is named in its error.
  for (const std::string text : {"[1.5]", "[1e3]", "[]", "[1 2]", "[99999999999]", "[1,2]"})
    EXPECT_EQ(errorOf<IVec>(text), "'" + text + "' does not contain a int vector.");
  for (const std::string text : {"[1.5]", "[]", "[1,2;3.0]"})
    EXPECT_EQ(errorOf<IMat>(text), "'" + text + "' does not contain a int matrix.");
}

// Any byte, any exponent: a clear error or the correctly rounded value, never a crash.
TEST(LexicalCast, AnyByteAndAnyExponent) {
  // Bytes from 0x80 up are negative where char is signed, and isspace and its kin are undefined
  // for negative values other than EOF.
  for (const std::string text : {"[1;\xc3\xa9]", "[\xff]", "[\x80;1]", "[1;2]\xa0", "\xa0[1]", "[1;2\xe2\x80\xaf]"}) {
    EXPECT_EQ(errorOf<Vec>(text), "'" + text + "' does not contain a double vector.");
    EXPECT_EQ(errorOf<IVec>(text), "'" + text + "' does not contain a int vector.");
  }
  EXPECT_EQ(errorOf<Mat>("[1,\xc3\xa9]"), "'[1,\xc3\xa9]' does not contain a double matrix.");
  // Too small a number becomes 0 without an error. The exponent -2147483648 is the lowest 32-bit
  // int, which cannot be negated in that type.
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string("[4.9e-2147483648;1e-400]")), (Vec{0, 0}));
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string("[1.7976931348623157e308;4.9e-324]")),
            (Vec{1.7976931348623157e308, 4.9e-324}));
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string("[0.1000000000000000055511151231257827]")), (Vec{0.1}));
  EXPECT_EQ(errorOf<Vec>("[1e400]"), "'[1e400]' does not contain a double vector: the number 1e400 is out of range of a double.");
  EXPECT_EQ(errorOf<Mat>("[1,2;-4.9e2147483648,3]"),
            "'[1,2;-4.9e2147483648,3]' does not contain a double matrix: the number -4.9e2147483648 is out of range of a double.");
}

TEST(LexicalCast, OtherTypesKeepBoostBehaviour) {
  EXPECT_EQ(boost::lexical_cast<double>(std::string("2.5")), 2.5);
  // A leading blank is refused here, though the bool and vector conversions accept it.
  EXPECT_THROW(boost::lexical_cast<double>(std::string(" 2.5")), boost::bad_lexical_cast);
  EXPECT_EQ(Plexary::lexical_cast<bool>(std::string("1")), true);
}

}
