// The finiteness test of the evaluation path: every kind of value that is not finite found at
// any place of arrays of the lengths around the vector width and the four vectors of a turn,
// and no finite value refused (the largest, the smallest subnormal, signed zeros).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "kernel/core/finite.h"

namespace {

using limits = std::numeric_limits<double>;

TEST(Finite, EveryValueThatIsNotFiniteAtEveryPlace) {
  const double finite[] = {0.0, -0.0, 1.0, -limits::max(), limits::max(), limits::denorm_min(), -limits::min()};
  const double notFinite[] = {limits::infinity(), -limits::infinity(), limits::quiet_NaN(), -limits::quiet_NaN(),
                              limits::signaling_NaN()};
  for (int n = 0; n <= 19; ++n) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = finite[i % 7];
    EXPECT_TRUE(Jorvak::allFinite(x.data(), n)) << "length " << n;
    for (int at = 0; at < n; ++at)
      for (double bad : notFinite) {
        std::vector<double> y = x;
        y[at] = bad;
        EXPECT_FALSE(Jorvak::allFinite(y.data(), n)) << "length " << n << ", " << bad << " at " << at;
      }
  }
}

// A symmetric matrix: only its stored (lower) triangle counts.
TEST(Finite, LowerTriangleOfASymmetricMatrix) {
  talvix::SymMat A(4, talvix::INIT, 1.0);
  EXPECT_TRUE(Jorvak::allFinite(A));
  A.ej(0, 3) = limits::quiet_NaN();  // above the diagonal: not stored
  EXPECT_TRUE(Jorvak::allFinite(A));
  A.ej(3, 2) = limits::infinity();
  EXPECT_FALSE(Jorvak::allFinite(A));
  EXPECT_TRUE(Jorvak::allFinite(talvix::SymMat()));
}

} // namespace
