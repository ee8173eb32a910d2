/*
 * Reads lists and tables of numbers with Spirit Qi rules and flags by plain comparison. Each list
 * or table form hands its rule and a noun for the message to convert, which runs parseAll and
 * throws std::runtime_error quoting the input when the text does not match. The rules are
 * function-local statics, built at the first call and shared by later ones.
 */
#include "xmlhelper/lexical_cast.h"
#include "matrix/text_grammar.h"
#include <locale>
#include <stdexcept>
#include <boost/algorithm/string/trim.hpp>
#include <boost/spirit/include/qi.hpp>

namespace qi = boost::spirit::qi;

namespace {

using Iterator = std::string::const_iterator;
// White space as the "C" locale's isspace has it. Characters are compared, never
// classified, so that any byte (a negative char too) is simply no match.
using Skipper = qi::rule<Iterator>;

const Skipper &space() {
  static const Skipper rule = qi::lit(' ') | '\t' | '\n' | '\v' | '\f' | '\r';
  return rule;
}

template<class Result> using Rule = qi::rule<Iterator, Result(), Skipper>;

template<class Result>
bool parseAll(const std::string &text, const Rule<Result> &rule, Result &result) {
  Iterator it = text.begin();
  return qi::phrase_parse(it, text.end(), rule, space(), result) && it == text.end();
}

// A double correctly rounded; beyond the largest double: talvix::NumberOutOfRange.
const qi::rule<Iterator, double()> &number() {
  // Declared without a skipper, so a number is one token: blanks before it are skipped, blanks
  // within it are not.
  static const qi::rule<Iterator, double()> rule = talvix::DoubleTextParser();
  return rule;
}

const Rule<std::vector<double>> &doubleVectorRule() {
  // The list operator needs at least one element, so "[]" fails, and so does "[1;]", whose last
  // ';' is left over where ']' must match.
  static const Rule<std::vector<double>> rule = qi::lit('[') >> (number() % ';') >> ']' >> qi::eoi;
  return rule;
}

const Rule<std::vector<std::vector<double>>> &doubleMatrixRule() {
  // Static because a Qi rule refers to the rules in its expression instead of copying them: an
  // automatic row would be gone when the outer rule runs.
  static const Rule<std::vector<double>> row = number() % ',';
  static const Rule<std::vector<std::vector<double>>> rule = qi::lit('[') >> (row % ';') >> ']' >> qi::eoi;
  return rule;
}

const Rule<std::vector<int>> &intVectorRule() {
  // int_ does not match a value beyond int, so that fails with the plain message. In "[1.5]" it
  // stops at the point, where neither ';' nor ']' matches.
  static const Rule<std::vector<int>> rule = qi::lit('[') >> (qi::int_ % ';') >> ']' >> qi::eoi;
  return rule;
}

const Rule<std::vector<std::vector<int>>> &intMatrixRule() {
  static const Rule<std::vector<int>> row = qi::int_ % ',';
  static const Rule<std::vector<std::vector<int>>> rule = qi::lit('[') >> (row % ';') >> ']' >> qi::eoi;
  return rule;
}

template<class Result>
Result convert(const std::string &arg, const Rule<Result> &rule, const char *what) {
  Result result;
  bool ok;
  try {
    ok = parseAll(arg, rule, result);
  } catch (const talvix::NumberOutOfRange &ex) {
    throw std::runtime_error("'" + arg + "' does not contain a " + what + ": the number " + ex.number() +
                             " is out of range of a double.");
  }
  if (!ok)
    throw std::runtime_error("'" + arg + "' does not contain a " + what + ".");
  return result;
}

}

namespace boost {

template<> bool lexical_cast<bool, std::string>(const std::string &arg) {
  // Trims by the global locale's white space, not by space() above. The comparisons are exact, so
  // "True" is refused.
  const std::string s = boost::algorithm::trim_copy(arg, std::locale());
  if (s == "0")
    return false;
  if (s == "1")
    return true;
  if (s == "false")
    return false;
  if (s == "true")
    return true;
  throw std::runtime_error("Input is not bool:\n" + arg);
}

template<> std::vector<double> lexical_cast<std::vector<double>, std::string>(const std::string &arg) {
  return convert(arg, doubleVectorRule(), "double vector");
}

template<>
std::vector<std::vector<double>> lexical_cast<std::vector<std::vector<double>>, std::string>(const std::string &arg) {
  return convert(arg, doubleMatrixRule(), "double matrix");
}

template<> std::vector<int> lexical_cast<std::vector<int>, std::string>(const std::string &arg) {
  return convert(arg, intVectorRule(), "int vector");
}

template<>
std::vector<std::vector<int>> lexical_cast<std::vector<std::vector<int>>, std::string>(const std::string &arg) {
  return convert(arg, intMatrixRule(), "int matrix");
}

}
