#ifndef TALVIX_SYMBOLIC_CHECKS_H
#define TALVIX_SYMBOLIC_CHECKS_H

// Index and size checks of the matrix class templates over the symbolic element types.
//
//   TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "fixed_vector", "i>=0");
//
// checks the condition through talvix_assert (source name, line, function signature and
// the given condition text in the message) when AT is SymbolicExpression or
// IndependentVariable. Over double and int the check is discarded at compile time: the
// condition is not even evaluated, so element access stays one address computation.

#include "matrix/talvix_assert.h"
#include "matrix/types.h"

#define TALVIX_SYMBOLIC_ASSERT(AT, condition, source, text)                                                    \
  do {                                                                                                         \
    if constexpr (::talvix::detail::isSymbolic<AT>)                                                            \
      ::talvix::talvix_assert<true>(static_cast<bool>(condition), source, __LINE__, __PRETTY_FUNCTION__, text); \
  } while (false)

#endif
