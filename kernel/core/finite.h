#ifndef JORVAK_CORE_FINITE_H
#define JORVAK_CORE_FINITE_H

// Finiteness tests of the evaluation path, one pass each without a branch per entry, which
// the compiler turns into vector instructions (a sum of x·0 would not do: it must be added
// in order). An entry is infinite or not a number exactly when all its exponent bits are set;
// adding 1 at the lowest of them then carries into the sign bit, and only then. Callers
// that must name the entry scan again, entry by entry, once the test has failed.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "matrix/matrices.h"

namespace Jorvak {

// The carry of x: its sign bit is set exactly when x is infinite or not a number. Or-ed over
// many values, for a test fused into the loop that writes them (see finiteCarry).
inline std::uint64_t infiniteCarry(double x) {
  constexpr std::uint64_t exponent = 0x7ff0000000000000ULL, lowestExponentBit = 0x0010000000000000ULL;
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & exponent) + lowestExponentBit;
}
// Whether the or of carries came from finite values only.
inline bool finiteCarry(std::uint64_t carry) { return (carry >> 63) == 0; }

// Whether x[0 .. n) are all finite.
inline bool allFinite(const double *x, int n) {
  std::uint64_t carry = 0;
  // Four vectors a turn: the loop's own count and branch cost as much as the test.
#pragma GCC unroll 4
  for (int i = 0; i < n; ++i) carry |= infiniteCarry(x[i]);
  return finiteCarry(carry);
}

// Whether the stored (lower) triangle of A is finite.
inline bool allFinite(const talvix::SymMat &A) {
  const int n = A.size(), ld = A.ldim();
  const double *a = A.data();
  for (int j = 0; j < n; ++j)
    if (!allFinite(a + j + static_cast<std::ptrdiff_t>(j) * ld, n - j)) return false;
  return true;
}

} // namespace Jorvak

#endif
