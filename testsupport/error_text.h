#ifndef TESTSUPPORT_ERROR_TEXT_H
#define TESTSUPPORT_ERROR_TEXT_H

#include <exception>
#include <string>
#include "kernel/core/jorvak_error.h"

namespace jorvak_test {

// The message of the error f raises ("" when none): a JorvakError's message without its
// path decoration, any other exception's what().
template <class F>
std::string errorOf(F f) {
  try {
    f();
  } catch (const Jorvak::JorvakError &e) {
    return e.getErrorMessage();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "";
}

} // namespace jorvak_test

#endif
