// Scalar functions, the CSparse conversion and the stopwatch.

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <suitesparse/cs.h>
#include <thread>
#include <vector>
#include "kernel/utils/stopwatch.h"
#include "kernel/utils/utils.h"

using namespace Jorvak;

namespace {

TEST(ScalarFunctions, SignAndArcTan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    double x, expected;
  } signs[] = {{2.5, 1}, {-1e-300, -1}, {0, 0}, {-0.0, 0}, {nan, 0}};
  for (auto &c : signs)
    EXPECT_EQ(sign(c.x), c.expected) << c.x;

  struct {
    double x, y, expected;
  } angles[] = {{1, 0, 0}, {0, -1, 3 * M_PI / 2}, {0, 1, M_PI / 2}, {-1, 0, M_PI}, {1, -1, 7 * M_PI / 4},
                // Negative angles closer to zero than the machine epsilon stay as they are.
                {1, -1e-17, -1e-17}};
  for (auto &c : angles)
    EXPECT_DOUBLE_EQ(ArcTan(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

// A 3 × 2 matrix in each form CSparse has.
TEST(Cs2Mat, CompressedTripletAndPattern) {
  std::vector<int> colPtr{0, 2, 3}, rows{0, 2, 1};
  std::vector<double> values{1.5, -2, 4};
  cs compressed{3, 3, 2, colPtr.data(), rows.data(), values.data(), -1};
  talvix::Mat M = cs2Mat(&compressed);
  ASSERT_EQ(M.rows(), 3);
  ASSERT_EQ(M.cols(), 2);
  double expected[3][2] = {{1.5, 0}, {0, 4}, {-2, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_EQ(M(i, j), expected[i][j]) << i << ", " << j;

  cs pattern = compressed;
  pattern.x = nullptr;
  M = cs2Mat(&pattern);
  EXPECT_EQ(M(0, 0), 1);
  EXPECT_EQ(M(1, 1), 1);
  EXPECT_EQ(M(1, 0), 0);

  // Triplets: a position listed twice keeps the last value.
  std::vector<int> cols{1, 0, 1}, tRows{2, 0, 2};
  std::vector<double> tValues{7, 3, 9};
  cs triplet{3, 3, 2, cols.data(), tRows.data(), tValues.data(), 3};
  M = cs2Mat(&triplet);
  EXPECT_EQ(M(2, 1), 9);
  EXPECT_EQ(M(0, 0), 3);
  EXPECT_EQ(M(1, 1), 0);

  triplet.nz = 0;
  M = cs2Mat(&triplet);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_EQ(M(i, j), 0);
}

TEST(StopWatch, MeasuresFromTheLastStartOrRestart) {
  StopWatch w;
  w.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  double first = w.stop(true);
  EXPECT_GE(first, 0.03);
  EXPECT_LT(first, 5);
  double sinceRestart = w.stop();
  EXPECT_GE(sinceRestart, 0);
  EXPECT_LT(sinceRestart, first);
  EXPECT_GE(w.stop(), sinceRestart); // without restart: still from the same instant
}

}
