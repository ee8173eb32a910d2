/*
 * Implements an evaluator whose values are shared strings of literal text, parsed only when a cast
 * asks for numbers. The list casts split the trimmed text with readList and turn tokens into
 * doubles with readNumber, while the create methods write text in the same notation. Unit
 * conversion joins both directions: it classifies the text, casts it, evaluates the expression for
 * each number and writes the result again.
 */
#include "evaluators/xmlflat/xmlflat_eval.h"

#include <locale>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/lexical_cast.hpp>

#include "evaluators/xmlflat/unit_arithmetic.h"
#include "matrix/to_string.h"

using namespace std;

namespace Plexary {

namespace {

// Constructing this one global object registers the evaluator during static initialisation, so no
// other code here has to do it.
struct Register {
    Register() { Eval::registerEvaluator<XMLFlatEval>(); }
} registerXMLFlat;

// The cast is unchecked: a Value handed to this evaluator must be non-null and point to a
// std::string, as makeValue creates it.
const string &textOf(const Value &v) { return *static_cast<const string *>(v.get()); }

Value makeValue(string s) { return make_shared<string>(std::move(s)); }

string trimmed(const Value &v) { return boost::algorithm::trim_copy(textOf(v)); }

// The text of a vector ("[1;2]") and of a matrix ("[1,2;3,4]"), each number written by
// `number`.
template <class Number> string vectorText(const vector<double> &v, Number &&number) {
  string s = "[";
  for (size_t i = 0; i < v.size(); ++i)
    s += (i ? ";" : "") + number(v[i]);
  return s + "]";
}

// A matrix without rows and one with a single empty row both give "[]".
template <class Number> string matrixText(const vector<vector<double>> &m, Number &&number) {
  string s = "[";
  for (size_t r = 0; r < m.size(); ++r) {
    s += r ? ";" : "";
    for (size_t c = 0; c < m[r].size(); ++c)
      s += (c ? "," : "") + number(m[r][c]);
  }
  return s + "]";
}

string shortText(double x) { return talvix::toString(x); }

double readNumber(const string &token) {
  if (token == "true")
    return 1;
  if (token == "false")
    return 0;
  double x;
  // The whole token must convert, so "2mm" and "1+1" are refused rather than read up to the first
  // odd character.
  if (!boost::conversion::try_lexical_convert(token, x))
    // The caller places the error at its element; said here is what the text should be.
    throw runtime_error("'" + token + "' is not a number: the evaluator xmlflat of flat models reads numbers as written "
                        "(as 1 or 2.5e-3), it evaluates no expression; choose another evaluator to write one.");
  return x;
}

// The tokens of a bracketed list, after the given separators were spaced apart.
template<class Token>
void readList(string t, const char *castError, const vector<pair<string, string>> &spacing, Token &&token) {
  // Text without an opening bracket is wrapped, so a plain "5" reads as a list of one. An opening
  // bracket without a closing one, as in "[1;2", raises castError.
  if (t.empty() || t[0] != '[')
    t = "[" + t + "]";
  if (t.back() != ']')
    throw runtime_error(castError);
  // Spacing makes each bracket and separator a token of its own for the stream: "[1;2]" becomes "[
  // 1 ; 2 ]".
  for (auto &[from, to] : spacing)
    boost::algorithm::replace_all(t, from, to);
  istringstream str(t);
  // A failed extraction throws instead of leaving the loop below spinning on the last token.
  str.exceptions(ios::failbit | ios::badbit);
  string tok;
  str >> tok; // the opening bracket
  while (true) {
    str >> tok;
    if (tok == "]") {
      // Reading the last bracket may already have reached the end, where skipping white space can
      // set failbit, so throwing is switched off first. Text after the bracket, as in "[1] [2]",
      // is still refused.
      str.exceptions(ios::goodbit);
      str >> ws;
      if (!str.eof())
        throw runtime_error("Input not fully read.");
      return;
    }
    token(tok);
  }
}

}

XMLFlatEval::~XMLFlatEval() = default;

void XMLFlatEval::addImport(const string &, const xercesc::DOMElement *) { throw runtime_error("addImport not possible."); }

// The types overlap: a scalar also counts as vector and matrix, and any text starting with "["
// counts as a matrix. List elements are not parsed here, so a cast can still fail after a positive
// answer.
bool XMLFlatEval::valueIsOfType(const Value &value, ValueType type) const {
  string t = trimmed(value);
  switch (type) {
    case ScalarType:
      if (t == "true" || t == "false")
        return true;
      {
        double d;
        return boost::conversion::try_lexical_convert(t, d);
      }
    case VectorType: {
      if (valueIsOfType(value, ScalarType))
        return true;
      if (t.empty() || t[0] != '[')
        return false;
      static const regex separator(" *; *");
      // Removes the first and last characters; the size test keeps a lone "[" from wrapping the
      // length around. With the semicolons gone, a remaining space or comma means several columns:
      // "[1 ; 2]" leaves "12" and is a vector, "[1,2]" is not.
      string inner = boost::algorithm::trim_copy(t.substr(1, t.size() >= 2 ? t.size() - 2 : 0));
      inner = regex_replace(inner, separator, "");
      return inner.find_first_of(" ,") == string::npos;
    }
    case MatrixType:
      return valueIsOfType(value, ScalarType) || (!t.empty() && t[0] == '[');
    case StringType:
      return !t.empty() && (t[0] == '\'' || t[0] == '"');
    case FunctionType:
      return t.compare(0, 2, "f(") == 0;
  }
  return false;
}

const Eval::RequiredFiles &XMLFlatEval::requiredFiles() const {
  // Static, because the caller receives a reference that must outlive the call.
  static const RequiredFiles none;
  return none;
}

Value XMLFlatEval::callFunction(const string &, const vector<Value> &) const {
  throw runtime_error("callFunction not possible.");
}

Value XMLFlatEval::createFunctionIndep(int) const { return makeValue(""); }
Value XMLFlatEval::createFunctionDep(const vector<Value> &) const { return makeValue(""); }
Value XMLFlatEval::createFunctionDep(const vector<vector<Value>> &) const { return makeValue(""); }
// Function variables are just empty text here, so the function is its dependent value, returned
// unchanged.
Value XMLFlatEval::createFunction(const vector<Value> &, const Value &dep) const { return dep; }

// Nothing is checked at this point; malformed text shows up only when a cast reads it.
Value XMLFlatEval::fullStringToValue(const string &str, const xercesc::DOMElement *, bool) const { return makeValue(str); }

double XMLFlatEval::cast_double(const Value &value) const { return readNumber(trimmed(value)); }

vector<double> XMLFlatEval::cast_vector_double(const Value &value) const {
  vector<double> v;
  // A line end separates like a semicolon, and separators add no element, so "[]" gives an empty
  // vector. Commas are not spaced apart: "1,2" stays one token, which readNumber refuses.
  readList(trimmed(value), "Cannot cast to vector.", {{"[", "[ "}, {"]", " ]"}, {";", " ; "}, {"\n", " ; "}},
           [&v](const string &tok) {
             if (tok != ";")
               v.push_back(readNumber(tok));
           });
  return v;
}

vector<vector<double>> XMLFlatEval::cast_vector_vector_double(const Value &value) const {
  // Starts with one row because a semicolon opens the next: "[1,2;3,4]" fills {1,2}, then {3,4}.
  // Hence "[]" gives one empty row, and row lengths are not compared.
  vector<vector<double>> m(1);
  readList(trimmed(value), "Cannot cast to matrix.",
           {{"[", "[ "}, {"]", " ]"}, {",", " , "}, {";", " ; "}, {"\n", " ; "}}, [&m](const string &tok) {
             if (tok == ";")
               m.emplace_back();
             else if (tok != ",")
               m.back().push_back(readNumber(tok));
           });
  return m;
}

string XMLFlatEval::cast_string(const Value &value) const {
  string t = trimmed(value);
  auto quote = [](char c) { return c == '\'' || c == '"'; };
  if (t.empty() || !quote(t.front()) || !quote(t.back()))
    throw runtime_error("Cannot convert to string.");
  // A lone quote is both front and back and passes the test above; without the size check the
  // length would wrap around.
  return t.size() < 2 ? string() : t.substr(1, t.size() - 2);
}

Value XMLFlatEval::create_double(const double &v) const { return makeValue(shortText(v)); }

Value XMLFlatEval::create_vector_double(const vector<double> &v) const { return makeValue(vectorText(v, shortText)); }

Value XMLFlatEval::create_vector_vector_double(const vector<vector<double>> &v) const {
  return makeValue(matrixText(v, shortText));
}

// Inner quotes are not escaped; cast_string strips only the outer pair, so "it's" comes back
// unchanged.
Value XMLFlatEval::create_string(const string &v) const { return makeValue("'" + v + "'"); }

string XMLFlatEval::serializeFunction(const Value &x) const { return textOf(x); }

namespace {
// Seventeen digits read back as the number itself: the text finally written for the value is
// then the one an interpreter's value gives.
string exactText(double x) {
  ostringstream s;
  // The global locale could bring a decimal comma or digit grouping, which the number syntax here
  // does not allow.
  s.imbue(locale::classic());
  s.precision(17);
  s << x;
  return s.str();
}
}

// The tests run from narrowest to widest, since a scalar would also pass as a vector and come back
// in brackets. The shape is kept: with "value/1000", "[1500;250]" becomes "[1.5;0.25]".
Value XMLFlatEval::convertUnitValue(const string &conversion, const xercesc::DOMElement *e, const Value &ret) {
  return locatedAt(e, [&] {
    auto convert = [&conversion](double x) { return exactText(evaluateUnitConversion(conversion, x)); };
    if (valueIsOfType(ret, ScalarType))
      return makeValue(convert(cast_double(ret)));
    if (valueIsOfType(ret, VectorType))
      return makeValue(vectorText(cast_vector_double(ret), convert));
    if (valueIsOfType(ret, MatrixType))
      return makeValue(matrixText(cast_vector_vector_double(ret), convert));
    throw runtime_error("A unit converts numbers only, not '" + textOf(ret) + "'.");
  });
}

}
