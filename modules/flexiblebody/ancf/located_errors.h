#ifndef JORVAK_FLEXIBLEBODY_ANCF_LOCATED_ERRORS_H
#define JORVAK_FLEXIBLEBODY_ANCF_LOCATED_ERRORS_H

// The beams' errors for an element or node without a direction: the element's own text
// with the body (through throwError's path), the element or node and the time.

#include <sstream>
#include <string>

#include "modules/flexiblebody/ancf/normalized_vector.h"

namespace JorvakFlexibleBody {
namespace ancf {

template <class Body>
[[noreturn]] void throwLocated(const Body &body, const std::string &where, const std::string &what) {
  std::ostringstream text;
  text.precision(17);
  text << what << " (" << where << ", t = " << body.getTime() << ")";
  body.throwError(text.str());
}

inline std::string elementName(int k) { return "element " + std::to_string(k); }

// f() with a DegenerateGeometry raised as the body's error at element k (k < 0: while
// computing the forces). Builds no text unless it fails: it runs at every evaluation.
template <class Body, class F>
auto locatedAt(const Body &body, int k, F f) -> decltype(f()) {
  try {
    return f();
  } catch (const DegenerateGeometry &e) {
    throwLocated(body, k < 0 ? std::string("computing the forces") : elementName(k), e.what());
  }
}
inline std::string nodeName(int i) { return "node index " + std::to_string(i); }

} // namespace ancf
} // namespace JorvakFlexibleBody

#endif
