#ifndef TALVIX_SYMBOLIC_TEXT_H
#define TALVIX_SYMBOLIC_TEXT_H

// The parser rules and generators of the text form of symbolic expressions, for the
// readers and writers of matrices of symbolic elements. The stream operators themselves
// are declared in symbolic_expression.h.
//
//   «sin(plus(1,2.5e00))»   operation: name, "(", arguments separated by ",", ")"
//   «5.0e-01», «.5», «1e3»  floating-point constant (needs a point or an exponent)
//   «-3»                    integer constant
//   «0b3c…(36 chars)»       variable: its UUID
//
// Blanks may stand before an expression, also before each argument, nowhere else.

#include "matrix/symbolic_expression.h"
#include "matrix/text_grammar.h"
#include "matrix/export.h"

namespace talvix {

// Operations may nest at most this deep in a text; deeper texts are refused with an error
// instead of exhausting the stack.
constexpr int maxSymbolicTextDepth = 256;

template <> boost::spirit::qi::rule<QiIterator, SymbolicExpression()> &getBoostSpiritQiRule<SymbolicExpression>();
template <> boost::spirit::qi::rule<QiIterator, IndependentVariable()> &getBoostSpiritQiRule<IndependentVariable>();
template <>
boost::spirit::qi::rule<StreamCharIterator, SymbolicExpression()> &getStreamQiRule<SymbolicExpression>();
template <>
boost::spirit::qi::rule<StreamCharIterator, IndependentVariable()> &getStreamQiRule<IndependentVariable>();
template <>
boost::spirit::karma::rule<KarmaIterator, SymbolicExpression()> &getBoostSpiritKarmaRule<SymbolicExpression>();
template <>
boost::spirit::karma::rule<KarmaIterator, IndependentVariable()> &getBoostSpiritKarmaRule<IndependentVariable>();

// Starts the count of nesting depth for one parse with the rules above (the stream
// operators do this themselves).
TALVIX_EXPORT void resetSymbolicTextDepth();

} // namespace talvix

#endif
