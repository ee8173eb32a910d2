#ifndef EVALUATORS_XMLFLAT_UNIT_ARITHMETIC_H
#define EVALUATORS_XMLFLAT_UNIT_ARITHMETIC_H

// The conversion expressions of the unit table evaluated without an interpreter, for
// documents whose evaluator has no language of its own.

#include <string>

namespace Plexary {

//! The expression evaluated for the number `value`. It may hold decimal numbers, the name
//! `value`, + - * /, unary signs and parentheses; operators bind and associate as in Octave and
//! Python, each step in double precision, so the result is the one those evaluators compute.
//! Anything else is a std::runtime_error naming the expression and the position.
double evaluateUnitConversion(const std::string &expression, double value);

}

#endif
