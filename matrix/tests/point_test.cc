/*
 * Tests the projection of homogeneous points, the virtual destruction of points, and the resizing,
 * bounds checks and copying of a grid whose elements are themselves vectors.
 */
#include "matrix/element_grid.h"
#include "matrix/point.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace talvix;

TEST(HomogeneousPoint, ProjectDividesByTheWeight) {
  HPoint<3> h;
  h(0) = 2, h(1) = 4, h(2) = 6, h(3) = 2;
  Point<3> p = project(h);
  EXPECT_EQ(p(0), 1);
  EXPECT_EQ(p(1), 2);
  EXPECT_EQ(p(2), 3);
  HPoint<3> atInfinity;
  atInfinity(0) = atInfinity(1) = atInfinity(2) = 1, atInfinity(3) = 0;
  Point<3> q = project(atInfinity);
  // A zero weight is not refused: 1 / 0 in floating point gives positive infinity.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isinf(q(k)) && q(k) > 0);
}

namespace {
int destroyed = 0;
struct CountingPoint : Point<3> {
  ~CountingPoint() override { ++destroyed; }
};
} // namespace

TEST(HomogeneousPoint, DefaultPointIsZeroAndDestroyedVirtually) {
  Point<3> p;
  EXPECT_EQ(p(0), 0);
  EXPECT_EQ(p(1), 0);
  EXPECT_EQ(p(2), 0);
  // The object is deleted through a pointer to its base, so the counter reaches 1 only if the base
  // destructor is virtual.
  std::unique_ptr<Point<3>> owned = std::make_unique<CountingPoint>();
  owned.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(ElementGrid, ResizeAccessAndTheirErrors) {
  GeneralMatrix<Vec3> grid(2, 3);
  grid(1, 2)(0) = 5;
  // Resizing to the same dimensions keeps the elements; the change to 3 x 2 below is followed by a
  // zero.
  grid.resize(2, 3);
  EXPECT_EQ(grid(1, 2)(0), 5);
  grid.resize(3, 2);
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid(2, 1)(0), 0);
  try {
    grid.resize(0, 5);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "(GeneralMatrix::resize(): non-positive resize number of rows or columns!)");
  }
  // The refused resize has left the dimensions as they were.
  EXPECT_EQ(grid.rows(), 3);
  EXPECT_EQ(grid.cols(), 2);
  const GeneralMatrix<Vector<Fixed<4>, double>> constant(2, 3);
  // One index just past each end of the rows and columns.
  for (auto [i, j] : {std::pair{2, 0}, std::pair{0, -1}, std::pair{-1, 0}, std::pair{0, 3}}) {
    try {
      constant(i, j);
      ADD_FAILURE() << i << ", " << j;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "(GeneralMatrix::operator(): trying to access data out of range of the GeneralMatrix!)");
    }
  }
  EXPECT_THROW((GeneralMatrix<Vec3>(0, 2)), std::runtime_error);
  GeneralMatrix<Vec3> copy = grid;
  copy(0, 0)(1) = 9;
  EXPECT_EQ(grid(0, 0)(1), 0);
}
