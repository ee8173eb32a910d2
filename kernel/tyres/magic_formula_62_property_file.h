#ifndef JORVAK_TYRES_MAGIC_FORMULA_62_PROPERTY_FILE_H
#define JORVAK_TYRES_MAGIC_FORMULA_62_PROPERTY_FILE_H

// The reader of a Magic Formula 6.2 tyre property file: sections opened by a bracketed header
// (found anywhere in a line, also in a comment), each followed directly by its entries
// "NAME = VALUE [comment]", one a line, taken by their position. A name other than the
// published one at that position is a warning (file:line); the value still counts.

#include <iosfwd>
#include <string>

#include "kernel/export.h"
#include "kernel/tyres/magic_formula_62_coefficients.h"

namespace Jorvak {

// The sections a model needs beyond those it always uses.
struct JORVAK_EXPORT MagicFormula62FileNeeds {
  bool structural{true};   // relaxation lengths computed
  bool contactPatch{true}; // reference tread width computed
  bool turnSlip{false};
};

// Fills c from the file; values that start negative in c (pressure, FNOMIN, vertical
// stiffness and damping, nine scaling factors) only when they are still negative. Throws
// std::runtime_error: "(MagicFormula62::init): Input data file does not exist." with the path
// for a file that cannot be opened; "file:line: ..." naming section and entry for a value that
// is no number (or lies out of range) or a section that ends early; the name of every needed
// section the file lacks.
JORVAK_EXPORT void readMagicFormula62PropertyFile(const std::string &file, MagicFormula62Coefficients &c,
                                                  const MagicFormula62FileNeeds &needs, std::ostream &warnings);

} // namespace Jorvak

#endif
