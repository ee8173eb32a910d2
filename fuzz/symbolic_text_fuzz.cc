// Fuzz target: the reader of the text form of symbolic expressions, alone and as matrix
// elements. Any input reads or fails with an exception; whatever reads is written, and
// that text reads back and is written again unchanged.

#include "fuzz/fuzz_input.h"
#include "matrix/matrices.h"
#include "matrix/matrix_reader.h"
#include "matrix/matrix_writer.h"
#include "matrix/symbolic_text.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  using namespace talvix;
  jorvak_fuzz::checkRoundTrip<SymbolicExpression>(text);
  jorvak_fuzz::checkRoundTrip<Matrix<General, Var, Var, SymbolicExpression>>(text);
  return 0;
}
