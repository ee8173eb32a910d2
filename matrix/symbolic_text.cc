// Text form of symbolic expressions: prefix notation, one line, no blanks.

#include "matrix/symbolic_text.h"

#include <boost/lexical_cast.hpp>
#include <boost/phoenix.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace talvix {

namespace qi = boost::spirit::qi;
namespace karma = boost::spirit::karma;
namespace phx = boost::phoenix;

namespace {

// ---- writing ------------------------------------------------------------------

void write(std::ostream &os, const AST::Vertex *v) {
  // The order of the casts is free, as the node kinds exclude one another. Integer and floating
  // constants stay separate cases because the reader builds different node types for them.
  if (auto c = dynamic_cast<const AST::Constant<long> *>(v)) {
    os << c->getValue();
  } else if (auto d = dynamic_cast<const AST::Constant<double> *>(v)) {
    karma::generate(KarmaIterator(os), getBoostSpiritKarmaRule<double>(), d->getValue());
  } else if (auto s = dynamic_cast<const AST::Symbol *>(v)) {
    os << s->getUUIDStr();
  } else if (auto op = dynamic_cast<const AST::Operation *>(v)) {
    os << AST::Operation::opMap.at(op->getOp()).funcName << '(';
    // The separator is empty for the first argument and a comma after it, so two arguments a and b
    // give name(a,b) with no trailing comma.
    const char *separator = "";
    for (auto &a : op->getArgs()) {
      os << separator;
      write(os, a.get());
      separator = ",";
    }
    os << ')';
  } else {
    // A node that is neither a constant, a symbol nor an operation ends here, and so does a null
    // pointer, since each dynamic_cast of null yields null.
    throw std::runtime_error("Cannot serialize a symbolic expression containing a function.");
  }
}

// Collects the whole text in a stream of its own, because the Karma string generators below take a
// finished string as their attribute.
std::string textOf(const SymbolicExpression &e) {
  std::ostringstream os;
  write(os, e.get());
  return os.str();
}

// ---- parsing ------------------------------------------------------------------

thread_local int depth = 0;

// Counts before testing, so 256 nested operations pass and the 257th throws. Neither a throw nor a
// mismatch after the opening parenthesis lowers the count again, which is why each parse has to
// begin with resetSymbolicTextDepth.
bool enterOperation() {
  if (++depth > maxSymbolicTextDepth)
    throw std::runtime_error("The symbolic expression is nested deeper than " + std::to_string(maxSymbolicTextDepth) +
                             " operations.");
  return true;
}

void leaveOperation() { --depth; }

// The rule that supplies the text checks only its length and character set. Thirty-six dashes
// would match it and then make lexical_cast throw.
IndependentVariable makeVariable(const std::string &text) {
  return IndependentVariable(AST::Symbol::create(boost::lexical_cast<boost::uuids::uuid>(text)));
}

SymbolicExpression makeVariableExpression(const std::string &text) { return makeVariable(text); }

// A number is floating-point only if its text holds a point, an exponent, nan or inf.
template <class Range>
bool isFloatingText(const Range &text) {
  // "1e3" is recognised by its e, while "-3" holds none of these characters and is left to the
  // integer rule.
  for (char c : text)
    if (c == '.' || c == 'e' || c == 'E' || c == 'n' || c == 'N' || c == 'i' || c == 'I') return true;
  return false;
}

SymbolicExpression makeOperation(AST::Operation::Operator op, const std::vector<SymbolicExpression> &args) {
  return AST::Operation::create(op, args);
}

// Qi's symbol table takes the longest entry that matches, so a name that begins another name does
// not hide it.
struct OperatorNames : qi::symbols<char, AST::Operation::Operator> {
  OperatorNames() {
    for (auto &[op, entry] : AST::Operation::opMap) add(entry.funcName, op);
  }
};

// Qi rules refer to one another by reference, so this object has to stay at one address for as
// long as its rules are used. A copy would still point at the rules of the original.
template <class Iterator>
struct ExpressionRules {
  qi::rule<Iterator, SymbolicExpression()> expression, operation, floating, integer;
  qi::rule<Iterator, IndependentVariable()> variable;
  qi::rule<Iterator, std::string()> uuidText;
  qi::rule<Iterator, double()> real;
  OperatorNames names;

  ExpressionRules() {
    using qi::_1;
    using qi::_val;
    // Without deep_copy, auto would keep references to the temporaries of this Proto expression,
    // which are gone after the statement.
    const auto blank = boost::proto::deep_copy(qi::lit(' ') | qi::lit('\t'));
    real = DoubleTextParser();
    qi::int_parser<long, 10, 1, -1> longInt;

    // Expression tries this form before the numbers. Otherwise a UUID starting with "12ab" would
    // be read as the integer 12 and the rest left over.
    uuidText = qi::repeat(36)[qi::char_("0-9a-f-")];
    variable = uuidText[_val = phx::bind(&makeVariable, _1)];
    // The eps action runs after the parenthesis and before the arguments, so the depth is raised
    // before the recursion goes deeper. For "sin(plus(1,2))" the count goes 1, 2, 1, 0.
    operation = (names >> '(' >> qi::eps[phx::bind(&enterOperation)] >> (expression % ',') >> ')')
        [_val = phx::bind(&makeOperation, qi::_1, qi::_2), phx::bind(&leaveOperation)];
    // (The variable form goes through the text rule: an IndependentVariable attribute
    // would draw a new random symbol for every attempt.)
    expression = *blank >> (uuidText[_val = phx::bind(&makeVariableExpression, _1)] | operation[_val = _1] |
                            floating[_val = _1] | integer[_val = _1]);
    defineNumbers(real, longInt);
  }

  template <class Real, class Long>
  void defineNumbers(const Real &real, const Long &longInt) {
    using qi::_1;
    using qi::_val;
    // The value and the text of one number, so the text decides the kind.
    floating = &qi::raw[real][qi::_pass = phx::bind(&isFloatingText<boost::iterator_range<Iterator>>, _1)] >>
               real[_val = phx::bind(&AST::Constant<double>::create, _1)];
    // Reached when floating has refused the text: "3" also parses as a real, but isFloatingText
    // rejects it inside the lookahead, which consumes nothing, so the digits are still there to
    // read.
    integer = longInt[_val = phx::bind(&AST::Constant<long>::create, _1)];
  }
};

template <class Iterator>
ExpressionRules<Iterator> &rules() {
  // Built at the first call, once per iterator type, and kept until the program ends, so the
  // references to its rules that the accessors return stay valid.
  static ExpressionRules<Iterator> r;
  return r;
}

} // namespace

void resetSymbolicTextDepth() { depth = 0; }

template <>
qi::rule<QiIterator, SymbolicExpression()> &getBoostSpiritQiRule<SymbolicExpression>() {
  return rules<QiIterator>().expression;
}
template <>
qi::rule<QiIterator, IndependentVariable()> &getBoostSpiritQiRule<IndependentVariable>() {
  return rules<QiIterator>().variable;
}
template <>
qi::rule<StreamCharIterator, SymbolicExpression()> &getStreamQiRule<SymbolicExpression>() {
  return rules<StreamCharIterator>().expression;
}
template <>
qi::rule<StreamCharIterator, IndependentVariable()> &getStreamQiRule<IndependentVariable>() {
  return rules<StreamCharIterator>().variable;
}

template <>
karma::rule<KarmaIterator, SymbolicExpression()> &getBoostSpiritKarmaRule<SymbolicExpression>() {
  static karma::rule<KarmaIterator, SymbolicExpression()> rule = karma::string[karma::_1 = phx::bind(&textOf, karma::_val)];
  return rule;
}
namespace {
// Keeps an empty handle from reaching write, which would throw for it.
bool holdsNode(const IndependentVariable &v) { return static_cast<bool>(v); }
} // namespace

// An element whose handle holds no variable generates nothing: the list that writes it
// leaves it out together with the separator before it.
template <>
karma::rule<KarmaIterator, IndependentVariable()> &getBoostSpiritKarmaRule<IndependentVariable>() {
  static karma::rule<KarmaIterator, IndependentVariable()> rule =
      karma::eps(phx::bind(&holdsNode, karma::_val)) << karma::string[karma::_1 = phx::bind(&textOf, karma::_val)];
  return rule;
}

std::ostream &operator<<(std::ostream &os, const SymbolicExpression &e) {
  write(os, e.get());
  return os;
}

std::istream &operator>>(std::istream &is, SymbolicExpression &e) {
  NoSkipWs noSkipWs(is);
  StreamCharIterator::Source source(is);
  StreamCharIterator first(source);
  const StreamCharIterator last;
  // Parsing goes into a local, so e keeps its old value if the parse fails or throws.
  SymbolicExpression result;
  resetSymbolicTextDepth();
  if (!qi::parse(first, last, getStreamQiRule<SymbolicExpression>(), result))
    throw std::runtime_error(
        "The stream does not contain a valid SymbolicExpression. Not parsed content of stream:\n" + source.drain());
  source.finish();
  e <<= result;
  return is;
}

std::istream &operator>>(std::istream &is, IndependentVariable &v) {
  SymbolicExpression e;
  is >> e;
  // A whole expression is read before its kind is checked. Text such as "plus(1,2)" is therefore
  // consumed and then refused, with v unchanged.
  if (!std::dynamic_pointer_cast<const AST::Symbol>(e))
    throw std::runtime_error("The stream does not contain a IndependentVariable.");
  v <<= e;
  return is;
}

SymbolicExpression::SymbolicExpression(const std::string &text) : SymbolicExpression() {
  std::istringstream is(text);
  is >> *this;
}

// Starts from an empty handle, so no symbol is created merely to be replaced by the one read. Text
// of another kind of expression makes the construction throw.
IndependentVariable::IndependentVariable(const std::string &text) : SymbolicExpression(Empty()) {
  std::istringstream is(text);
  is >> *this;
}

} // namespace talvix
