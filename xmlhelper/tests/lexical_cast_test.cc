#include <cmath>
#include <gtest/gtest.h>
#include "xmlhelper/lexical_cast.h"

namespace {

using Vec = std::vector<double>;
using Mat = std::vector<std::vector<double>>;
using IVec = std::vector<int>;
using IMat = std::vector<std::vector<int>>;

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
  for (const std::string text : {"TRUE", "yes", "", " 2 ", "true false"})
    EXPECT_EQ(errorOf<bool>(text), "Input is not bool:\n" + text);
}

TEST(LexicalCast, VectorsAndMatricesOfDouble) {
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string("[1;2;3]")), (Vec{1, 2, 3}));
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string(" [ 1 ; -2.5 ;\t3e2 ]\n")), (Vec{1, -2.5, 300}));
  EXPECT_EQ(boost::lexical_cast<Vec>(std::string("[1e3]")), (Vec{1000}));
  const Vec special = boost::lexical_cast<Vec>(std::string("[nan;inf;-inf]"));
  EXPECT_TRUE(std::isnan(special[0]));
  EXPECT_EQ(special[1], INFINITY);
  EXPECT_EQ(special[2], -INFINITY);
  EXPECT_EQ(boost::lexical_cast<Mat>(std::string("[1,2;3,4]")), (Mat{{1, 2}, {3, 4}}));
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
  for (const std::string text : {"[1.5]", "[1e3]", "[]", "[1 2]", "[99999999999]", "[1,2]"})
    EXPECT_EQ(errorOf<IVec>(text), "'" + text + "' does not contain a int vector.");
  for (const std::string text : {"[1.5]", "[]", "[1,2;3.0]"})
    EXPECT_EQ(errorOf<IMat>(text), "'" + text + "' does not contain a int matrix.");
}

TEST(LexicalCast, OtherTypesKeepBoostBehaviour) {
  EXPECT_EQ(boost::lexical_cast<double>(std::string("2.5")), 2.5);
  EXPECT_THROW(boost::lexical_cast<double>(std::string(" 2.5")), boost::bad_lexical_cast);
  EXPECT_EQ(Plexary::lexical_cast<bool>(std::string("1")), true);
}

}
