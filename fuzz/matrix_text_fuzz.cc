// Fuzz target: the readers of the bracketed text of matrices (double, int, complex,
// symmetric and fixed shapes). Any input reads or fails with an exception; whatever reads
// is written, and that text reads back and is written again unchanged.

#include "fuzz/fuzz_input.h"
#include "matrix/matrices.h"
#include "matrix/matrix_reader.h"
#include "matrix/matrix_writer.h"

#include <complex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  using namespace talvix;
  jorvak_fuzz::checkRoundTrip<MatV>(text);
  jorvak_fuzz::checkRoundTrip<Matrix<General, Var, Var, int>>(text);
  jorvak_fuzz::checkRoundTrip<Matrix<General, Ref, Ref, std::complex<double>>>(text);
  jorvak_fuzz::checkRoundTrip<Matrix<Symmetric, Ref, Ref, double>>(text);
  jorvak_fuzz::checkRoundTrip<Vec3>(text);
  jorvak_fuzz::checkRoundTrip<Matrix<Diagonal, Ref, Ref, double>>(text);
  return 0;
}
