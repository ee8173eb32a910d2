#ifndef TALVIX_ASSERT_H
#define TALVIX_ASSERT_H

#include <string_view>
#include "matrix/export.h"

namespace talvix {

// Throws std::runtime_error with "file:line: function: Assertion `expr' failed." when
// the condition is false; writes nothing to any stream. The checks of the templates
// over symbolic elements and the size checks of the readers report through it.
[[noreturn]] TALVIX_EXPORT void talvix_assert_failed(std::string_view file, int line, std::string_view function,
                                                     std::string_view expression);

template <bool enabled = true>
inline void talvix_assert(bool condition, std::string_view file, int line, std::string_view function,
                          std::string_view expression) {
  if constexpr (enabled) {
    if (!condition) talvix_assert_failed(file, line, function, expression);
  }
}

} // namespace talvix

// Convenience form that fills in the source name, the line and the function signature.
// `source` is the library's name of the source that holds the check (e.g. "fixed_general_matrix").
#define TALVIX_ASSERT(condition, source) \
  ::talvix::talvix_assert<true>(static_cast<bool>(condition), source, __LINE__, __PRETTY_FUNCTION__, #condition)

#endif
