/*
 * Builds the text of a failed check and throws it, so control leaves only by exception.
 */
#include "matrix/talvix_assert.h"

#include <stdexcept>
#include <string>

namespace talvix {

void talvix_assert_failed(std::string_view file, int line, std::string_view function,
                          std::string_view expression) {
  std::string message;
  // Fixed text takes 25 characters and an int at most 11, within 40.
  message.reserve(file.size() + function.size() + expression.size() + 40);
  message.append(file).append(":").append(std::to_string(line)).append(": ");
  message.append(function).append(": Assertion `").append(expression).append("' failed.");
  throw std::runtime_error(message);
}

} // namespace talvix
