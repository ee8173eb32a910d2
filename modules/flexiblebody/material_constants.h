#ifndef JORVAK_FLEXIBLEBODY_MATERIAL_CONSTANTS_H
#define JORVAK_FLEXIBLEBODY_MATERIAL_CONSTANTS_H

// The material and section constants of the flexible bodies read from XML: refused at their
// element before any element matrix divides by them. Private to the module's sources.

#include <string>

#include "kernel/core/admissible.h"

namespace JorvakFlexibleBody {

//! Each entry of one element holding several (area moments, damping coefficients) > lower, or
//! ≥ lower when not strict; the message names the entry (1-based).
inline void requireEntries(const xercesc::DOMElement *e, const talvix::VecV &values, double lower, bool strict) {
  for (int k = 0; k < values.size(); ++k)
    if (!(strict ? values(k) > lower : values(k) >= lower))
      Jorvak::refuseAt(e, "entry " + std::to_string(k + 1) + " must be " + (strict ? "> " : "≥ ") +
                            Jorvak::admissibleText(lower) + ", not " + Jorvak::admissibleText(values(k)));
}

} // namespace JorvakFlexibleBody

#endif
