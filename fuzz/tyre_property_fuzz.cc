// Fuzz target: the reader of Magic Formula 6.2 tyre property files, with every section
// needed (structural, contact patch and turn slip). Any input is read or fails with
// std::runtime_error; warnings go nowhere.

#include "fuzz/fuzz_input.h"
#include "kernel/tyres/magic_formula_62_property_file.h"

#include <sstream>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string file = jorvak_fuzz::inputFile(data, size, "tyre.tir");
  Jorvak::MagicFormula62Coefficients c;
  std::ostringstream warnings;
  try {
    Jorvak::readMagicFormula62PropertyFile(file, c, {true, true, true}, warnings);
  } catch (const std::runtime_error &ex) {
    ex.what();
  }
  return 0;
}
