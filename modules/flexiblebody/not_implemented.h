#ifndef JORVAK_FLEXIBLEBODY_NOT_IMPLEMENTED_H
#define JORVAK_FLEXIBLEBODY_NOT_IMPLEMENTED_H

// The refusal of an operation that a class of this module does not provide, never a silent
// default: "(<where>): Not implemented<mark>", where is "<Class>::<operation>". An element
// refuses with its located error; a finite element, which is no element, with a
// std::runtime_error.

#include <string>

namespace Jorvak {
class Element;
}

namespace JorvakFlexibleBody {

[[noreturn]] void notImplemented(const Jorvak::Element &element, const std::string &where, const char *mark = ".");
[[noreturn]] void notImplemented(const std::string &where, const char *mark = "");

} // namespace JorvakFlexibleBody

#endif
