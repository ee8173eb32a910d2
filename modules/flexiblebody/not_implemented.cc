/*
 * Builds one message for both overloads, so that the two kinds of error read alike: where "X::f"
 * with mark "!" gives "(X::f): Not implemented!".
 */
#include "modules/flexiblebody/not_implemented.h"

#include <stdexcept>

#include "kernel/core/element.h"

namespace JorvakFlexibleBody {

namespace {

std::string message(const std::string &where, const char *mark) { return "(" + where + "): Not implemented" + mark; }

} // namespace

void notImplemented(const Jorvak::Element &element, const std::string &where, const char *mark) {
  element.throwError(message(where, mark));
}

void notImplemented(const std::string &where, const char *mark) { throw std::runtime_error(message(where, mark)); }

} // namespace JorvakFlexibleBody
