#ifndef TALVIX_SYMBOLIC_MATRIX_TEXT_H
#define TALVIX_SYMBOLIC_MATRIX_TEXT_H

// Reading matrices of symbolic expressions and of independent variables: the nested rows
// of the bracketed matrix format with the expression text as the element
// («[sin(<uuid>), 2; 1.5e00, plus(<uuid>,1)]») or the 36-character UUID of a variable
// («[<uuid>; <uuid>]»). The stream operators themselves are those of matrix_reader.h and
// matrix_writer.h.
//
// Each element is built as soon as its text has matched: numbers become constants, a
// UUID the variable that still exists with that UUID (else a new variable with it), an
// operation the simplified, interned node. Operations may nest at most
// maxSymbolicTextDepth deep; the matrix readers count the depth afresh for every read
// (resetSymbolicTextDepth before readNestedRows).
//
// Failures: the parse message of readNestedRows; "The symbolic expression is nested
// deeper than ..." for too deep a text; boost::bad_lexical_cast for 36 UUID characters
// that are no UUID; the errors of the expression operations. The characters examined
// up to a failure are consumed; the stream's format flags are restored.
//
// Builds the shared expression graph: one thread at a time.

#include <istream>
#include <vector>

#include "matrix/symbolic_expression.h"
#include "matrix/symbolic_text.h"
#include "matrix/text_grammar.h"

namespace talvix {

extern template std::vector<std::vector<SymbolicExpression>> readNestedRows<SymbolicExpression>(std::istream &s);
extern template std::vector<std::vector<IndependentVariable>> readNestedRows<IndependentVariable>(std::istream &s);

} // namespace talvix

#endif
