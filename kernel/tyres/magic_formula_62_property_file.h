#ifndef JORVAK_TYRES_MAGIC_FORMULA_62_PROPERTY_FILE_H
#define JORVAK_TYRES_MAGIC_FORMULA_62_PROPERTY_FILE_H

// The reader of a Magic Formula 6.2 tyre property file: sections opened by a bracketed header
// (found anywhere in a line, also in a comment) and ended by the next bracketed line, each
// holding its entries "NAME = VALUE [comment]" or "NAME=VALUE", one a line, between comments
// ('$', '!') and blank lines. Entries are found by their names (in any case, in any order,
// among others the model does not read); an entry whose name the section does not know, at the
// place of one the file lacks, stands for that one with a warning (file:line).
//
// The [UNITS] section (LENGTH, FORCE, ANGLE, MASS, TIME; SI where it or an entry is absent)
// gives the units of the dimensioned entries: lengths, speeds, forces, pressures, stiffnesses,
// dampings and angles are converted to SI as they are read. The Magic Formula's coefficients
// are without dimension (in SI and radians by the format) and are taken as they are.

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
// is no number (or lies out of range) at its line, for an entry the section lacks at the
// section's header and for a unit not known at its line; the name of every needed section the
// file lacks.
JORVAK_EXPORT void readMagicFormula62PropertyFile(const std::string &file, MagicFormula62Coefficients &c,
                                                  const MagicFormula62FileNeeds &needs, std::ostream &warnings);

} // namespace Jorvak

#endif
