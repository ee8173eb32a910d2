#ifndef JORVAK_FLEXIBLEBODY_MATERIAL_CONSTANTS_H
#define JORVAK_FLEXIBLEBODY_MATERIAL_CONSTANTS_H

// The material and section constants of the flexible bodies read from XML: refused at their
// element before any element matrix divides by them. Private to the module's sources.

#include <string>

#include "kernel/core/admissible.h"

namespace JorvakFlexibleBody {

//! E and G of one isotropic material: its Poisson ratio ν = E/(2G) − 1 lies in (−1, 0.5), else
//! no material has both (the refusal is located at the shear modulus). Both must be > 0 already.
inline void requireIsotropicModuli(double E, const xercesc::DOMElement *shearModulus, double G) {
  const double nu = E / (2 * G) - 1;
  if (!(nu > -1 && nu < 0.5))
    Jorvak::refuseAt(shearModulus, "gives the Poisson ratio youngsModulus/(2·shearModulus) − 1 = " +
                                     Jorvak::admissibleText(nu) +
                                     ", which no isotropic material has: it must lie in (-1, 0.5)");
}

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
